// The form manager: groups under every instance root, depth, pause and cover, the instance pool,
// loading, failures and shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "SoundUIFixture.h"
#include "engine/Layers.h"
#include "engine/PrefabLoader.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace gf;

namespace {

// Forms are made from prefabs by the component, so they report through these globals, which
// Configure resets for each test.
std::vector<std::string> g_journal;
std::map<std::string, int> g_updates;
// Lets a test act in the middle of a form's closing; an empty function means nothing extra
// happens.
std::function<void()> g_onClose;

/// Notes every hook as "<object>:<hook>".
class ProbeForm : public UIFormLogic {
    ENG_TYPE(ProbeForm, UIFormLogic)
public:
    /// The asset's name: the instance's less the copy suffix.
    std::string Name() const { return gameObject()->name().substr(0, gameObject()->name().find('(')); }
    void Note(const std::string& what) { g_journal.push_back(Name() + ":" + what); }
    // Each hook calls the base version first and then notes itself, so the journal adds to the
    // normal behaviour and does not replace it.
    void OnInit(const std::any& d) override {
        UIFormLogic::OnInit(d);
        Note("init");
    }
    void OnRecycle() override {
        UIFormLogic::OnRecycle();
        Note("recycle");
    }
    void OnOpen(const std::any& d) override {
        UIFormLogic::OnOpen(d);
        Note("open");
    }
    void OnClose(bool shutdown, const std::any& d) override {
        UIFormLogic::OnClose(shutdown, d);
        Note(shutdown ? "close shutdown" : "close");
        // Runs after the note, so anything the test does here follows the close in the journal.
        if (g_onClose) g_onClose();
    }
    void OnPause() override {
        UIFormLogic::OnPause();
        Note("pause");
    }
    void OnResume() override {
        UIFormLogic::OnResume();
        Note("resume");
    }
    void OnCover() override {
        UIFormLogic::OnCover();
        Note("cover");
    }
    void OnReveal() override {
        UIFormLogic::OnReveal();
        Note("reveal");
    }
    void OnRefocus(const std::any& d) override {
        UIFormLogic::OnRefocus(d);
        Note("refocus");
    }
    void OnUpdate(float e, float r) override {
        UIFormLogic::OnUpdate(e, r);
        // Counted apart from the journal, because a note for each frame would drown the order of
        // the other hooks.
        ++g_updates[Name()];
    }
    void OnDepthChanged(int group, int depth) override {
        UIFormLogic::OnDepthChanged(group, depth);
        // Writes group depth, then place in the group, as in "depth 1/3". Take sorts these notes
        // out by the text ":depth".
        Note("depth " + std::to_string(group) + "/" + std::to_string(depth));
    }
};

class DepthHelper : public UIGroupHelper {
    ENG_TYPE(DepthHelper, UIGroupHelper)
public:
    void SetDepth(int d) override { depth = d; }
    // The -1 shows that no depth has been received yet.
    int depth = -1;
};

class UITest : public test::SoundUITest {
protected:
    // Called before the components start, because they read the roots, helper type and groups at
    // that point.
    void Configure() override {
        // The types are registered first, since the prefab text and the group helper setting refer
        // to them by name.
        eng::RegisterType<ProbeForm>();
        eng::RegisterType<DepthHelper>();
        g_journal.clear();
        g_updates.clear();
        g_onClose = nullptr;
        for (const char* name : {"A", "B", "C"})
            assets.assets[Asset(name)] = eng::PrefabLoader::ParsePrefab(
                std::string(R"({"name": ")") + name +
                    R"(", "rectTransform": true, "components": [{"type": "ProbeForm"}]})",
                name);
        // An asset that loads but cannot be instantiated, for the failure test.
        assets.assets[Asset("Text")] = std::make_shared<eng::TextAsset>("not a prefab");

        // Root 0 is the scene's canvas, root 1 is left for the component to make.
        auto* cameraObject = eng::GameObject::Create("UICamera");
        camera = cameraObject->AddComponent<eng::Camera>();
        auto* canvasObject = eng::GameObject::Create("MainCanvas", nullptr, *eng::TypeOf<eng::RectTransform>());
        canvas = canvasObject->AddComponent<eng::Canvas>();
        canvas->set_worldCamera(camera);
        ui->SetInstanceRoots({static_cast<eng::RectTransform*>(canvasObject->transform()), nullptr});
        ui->SetUIGroupHelperTypeName("DepthHelper");
        // Each group is made once under each of the two roots with the root's index added, which
        // gives four: Default-0, Default-1, Loading-0 and Loading-1.
        ui->SetConfiguredUIGroups({{"Default", 1}, {"Loading", 5}});
    }
    void TearDown() override {
        // The function may refer to local variables of a test that has ended, so it is dropped
        // before the teardown closes forms that are still open.
        g_onClose = nullptr;
        SoundUITest::TearDown();
    }

    static std::string Asset(const std::string& name) { return "Assets/GameMain/UI/UIForms/" + name + ".prefab"; }
    int Open(const std::string& name, bool pauseCovered = false, const std::string& group = "Default-0") {
        return ui->OpenUIForm(Asset(name), group, 50, pauseCovered);
    }
    // One frame is enough for a loading form to open.
    int OpenNow(const std::string& name, bool pauseCovered = false, const std::string& group = "Default-0") {
        const int id = Open(name, pauseCovered, group);
        RunFrames(1);
        return id;
    }
    /// Takes the hook notes (or with `depth`, the depth notes) out of the journal, oldest first.
    static std::vector<std::string> Take(bool depth = false) {
        std::vector<std::string> out, rest;
        // Notes of the kind not asked for go back into the journal in their old order, so a later
        // call can still take them.
        for (auto& s : g_journal) ((s.find(":depth") != std::string::npos) == depth ? out : rest).push_back(s);
        g_journal = std::move(rest);
        return out;
    }
    using Lines = std::vector<std::string>;

    eng::Camera* camera = nullptr;
    eng::Canvas* canvas = nullptr;
};

TEST_F(UITest, EveryConfiguredGroupExistsUnderEachInstanceRoot) {
    ASSERT_EQ(ui->InstanceRootCount(), 2);
    EXPECT_EQ(ui->InstanceRoot(0), canvas->transform());
    EXPECT_EQ(ui->InstanceRoot(1)->gameObject()->name(), "UI Form Instances");
    EXPECT_EQ(ui->InstanceRoot(1)->parent(), root->transform());
    EXPECT_EQ(ui->MainCanvas(0), canvas);
    // The root that the component made has no canvas of its own.
    EXPECT_EQ(ui->MainCanvas(1), nullptr);
    EXPECT_EQ(ui->UICamera(), camera);

    struct Case {
        const char* name;
        int depth, root;
    };
    for (const Case c :
         {Case{"Default-0", 1, 0}, Case{"Default-1", 1, 1}, Case{"Loading-0", 5, 0}, Case{"Loading-1", 5, 1}}) {
        UIGroup* g = ui->GetUIGroup(c.name);
        ASSERT_NE(g, nullptr) << c.name;
        EXPECT_EQ(g->Depth(), c.depth);
        auto* helper = dynamic_cast<DepthHelper*>(g->Helper());
        ASSERT_NE(helper, nullptr) << c.name;
        EXPECT_EQ(helper->depth, c.depth);
        EXPECT_EQ(helper->gameObject()->name(), std::string("UI Group - ") + c.name);
        EXPECT_EQ(helper->transform()->parent(), ui->InstanceRoot(c.root));
        EXPECT_EQ(helper->gameObject()->layer(), eng::LayerMask::NameToLayer("UI"));
        EXPECT_EQ(g->UIFormCount(), 0);
        EXPECT_EQ(g->CurrentUIForm(), nullptr);
    }
    EXPECT_EQ(ui->UIGroupCount(), 4);
    // Only names with a root index exist for the configured groups; the bare name does not.
    EXPECT_FALSE(ui->HasUIGroup("Default"));
    EXPECT_FALSE(ui->AddUIGroup("Default-1"));

    // A group needs its helper, so an unknown helper type makes the call fail and leaves the count
    // at four.
    ui->SetUIGroupHelperTypeName("NoSuchHelper");
    EXPECT_FALSE(ui->AddUIGroup("Popup"));
    EXPECT_TRUE(logs->Contains("Can not create UI group helper."));
    EXPECT_EQ(ui->UIGroupCount(), 4);
}

TEST_F(UITest, EveryFormHearsItsPlaceWheneverTheGroupChanges) {
    OpenNow("A");
    OpenNow("B");
    // Throws away the depth notes from opening A and B, so the next check sees only what C caused.
    Take(true);
    const int c = OpenNow("C");
    // The top form is told first. In a group of depth 1 with three forms, C has place 3 and A
    // place 1.
    EXPECT_EQ(Take(true), (Lines{"C:depth 1/3", "B:depth 1/2", "A:depth 1/1"}));
    UIGroup* g = ui->GetUIGroup("Default-0");
    EXPECT_EQ(g->UIFormCount(), 3);
    EXPECT_EQ(g->CurrentUIForm(), ui->GetUIForm(c));
    EXPECT_EQ(ui->GetUIForm(c)->DepthInUIGroup(), 3);

    ui->CloseUIForm(ui->GetUIForm(Asset("B")));
    // Closing the middle form moves C down from 3 to 2, and A is told its place again although it
    // did not move.
    EXPECT_EQ(Take(true), (Lines{"C:depth 1/2", "A:depth 1/1"}));
    EXPECT_EQ(g->UIFormCount(), 2);

    g->SetDepth(4);
    EXPECT_EQ(dynamic_cast<DepthHelper*>(g->Helper())->depth, 4);
    // The places stay as they were, but a new group depth is still passed on to both forms.
    EXPECT_EQ(Take(true), (Lines{"C:depth 4/2", "A:depth 4/1"}));

    Take();
    ui->RefocusUIForm(ui->GetUIForm(Asset("A")));
    EXPECT_EQ(Take(true), (Lines{"A:depth 4/2", "C:depth 4/1"}));
    EXPECT_EQ(g->CurrentUIForm(), ui->GetUIForm(Asset("A")));
    // A hears of the refocus before it is uncovered, and only then is the former top form covered.
    EXPECT_EQ(Take(), (Lines{"A:refocus", "A:reveal", "C:cover"}));
}

TEST_F(UITest, APausingFormPausesThoseBelowAndEveryFormBelowTheTopIsCovered) {
    OpenNow("A");
    EXPECT_EQ(Take(), (Lines{"A:init", "A:open", "A:resume", "A:reveal"}));
    OpenNow("B", true);
    // B is fully open before A is covered and then paused. The pause also hides A and switches its
    // object off.
    EXPECT_EQ(Take(), (Lines{"B:init", "B:open", "B:resume", "B:reveal", "A:cover", "A:pause"}));
    UIForm* a = ui->GetUIForm(Asset("A"));
    EXPECT_FALSE(a->Logic()->Visible());
    EXPECT_FALSE(a->gameObject()->activeSelf());
    OpenNow("C");
    // C does not pause what it covers, so B is only covered. A was paused already and hears
    // nothing.
    EXPECT_EQ(Take(), (Lines{"C:init", "C:open", "C:resume", "C:reveal", "B:cover"}));

    g_updates.clear();
    RunFrames(2);
    // B is covered but still gets its updates, since only a pause stops them.
    EXPECT_EQ(g_updates, (std::map<std::string, int>{{"B", 2}, {"C", 2}}));  // a paused form gets none

    ui->CloseUIForm(ui->GetUIForm(Asset("C")));
    // The closing form goes through cover, pause and close, then the forms below are brought up to
    // date, and the recycling comes last. B was never paused, so it gets a reveal without a
    // resume.
    EXPECT_EQ(Take(), (Lines{"C:cover", "C:pause", "C:close", "B:reveal", "C:recycle"}));
    ui->CloseUIForm(ui->GetUIForm(Asset("B")));
    // A was paused by B, so this time it is resumed before it is revealed.
    EXPECT_EQ(Take(), (Lines{"B:cover", "B:pause", "B:close", "A:resume", "A:reveal", "B:recycle"}));
    EXPECT_TRUE(a->Logic()->Visible());
    EXPECT_TRUE(a->gameObject()->activeSelf());
}

TEST_F(UITest, AClosedInstanceIsReusedWithoutASecondInit) {
    const int first = OpenNow("A");
    // Kept to prove later that the same object comes back from the pool.
    eng::GameObject* instance = ui->GetUIForm(first)->gameObject();
    ui->CloseUIForm(first);
    EXPECT_FALSE(ui->HasUIForm(first));
    EXPECT_EQ(ui->PooledInstanceCount(), 1);
    EXPECT_FALSE(instance->activeSelf());
    Take();

    // From the pool the form opens at once: nothing loads.
    const int second = Open("A", false, "Loading-1");
    // A serial id belongs to one opening, not to the instance, so the reused object gets a new
    // one.
    EXPECT_NE(second, first);
    EXPECT_FALSE(ui->IsLoadingUIForm(second));
    ASSERT_TRUE(ui->HasUIForm(second));
    UIForm* form = ui->GetUIForm(second);
    EXPECT_EQ(form->gameObject(), instance);
    EXPECT_EQ(form->UIGroup(), ui->GetUIGroup("Loading-1"));
    // The instance was last used in Default-0 and has to move under the helper of its new group.
    EXPECT_EQ(instance->transform()->parent(), ui->GetUIGroup("Loading-1")->Helper()->transform());
    EXPECT_TRUE(instance->activeSelf());
    // No init here: that hook belongs to a new instance, while open, resume and reveal come with
    // each opening.
    EXPECT_EQ(Take(), (Lines{"A:open", "A:resume", "A:reveal"}));
    EXPECT_EQ(ui->PooledInstanceCount(), 0);

    // A second open of the same asset while one is open makes another instance.
    const int third = OpenNow("A");
    ASSERT_TRUE(ui->HasUIForm(third));
    EXPECT_NE(ui->GetUIForm(third)->gameObject(), instance);
    EXPECT_EQ(ui->GetUIForms(Asset("A")).size(), 2u);
    EXPECT_EQ(Take(), (Lines{"A:init", "A:open", "A:resume", "A:reveal"}));

    // Over capacity, the longest unused instance is released.
    ui->CloseAllLoadedUIForms();
    EXPECT_EQ(ui->PooledInstanceCount(), 2);
    // Earlier steps may have unloaded assets, so only the difference is checked: one instance
    // released, one asset given back.
    const int unloads = assets.unloads;
    ui->SetInstanceCapacity(1);
    EXPECT_EQ(ui->PooledInstanceCount(), 1);
    EXPECT_EQ(assets.unloads, unloads + 1);
}

TEST_F(UITest, AFormIsLoadingForAFrameAndCanBeDroppedMeanwhile) {
    auto opened = Collect<OpenUIFormSuccessEventArgs>();
    int owner = 0;
    const int id = ui->OpenUIForm(Asset("A"), "Default-0", 50, false, &owner);
    // The fixture's resource manager has already answered inside the call, yet the form counts as
    // loading until the next frame.
    EXPECT_TRUE(ui->IsLoadingUIForm(id));
    EXPECT_TRUE(ui->IsLoadingUIForm(Asset("A")));
    EXPECT_EQ(ui->GetAllLoadingUIFormSerialIds(), std::vector<int>{id});
    EXPECT_FALSE(ui->HasUIForm(id));
    RunFrames(1);
    EXPECT_FALSE(ui->IsLoadingUIForm(id));
    ASSERT_TRUE(ui->HasUIForm(id));
    UIForm* form = ui->GetUIForm(id);
    EXPECT_EQ(form->SerialId(), id);
    EXPECT_EQ(form->UIFormAssetName(), Asset("A"));
    EXPECT_NE(dynamic_cast<ProbeForm*>(form->Logic()), nullptr);
    EXPECT_EQ(form->Logic()->UIForm(), form);
    EXPECT_EQ(ui->GetUIForm(Asset("A")), form);
    EXPECT_EQ(ui->GetAllLoadedUIForms(), std::vector<UIForm*>{form});
    // A further frame gives the success event time to arrive.
    RunFrames(1);
    ASSERT_EQ(opened->size(), 1u);
    EXPECT_EQ((*opened)[0].uiForm, form);
    EXPECT_TRUE(UserDataIs((*opened)[0].userData, &owner));

    // Closed while loading: it never opens, and its asset goes back.
    Take();
    const int dropped = Open("B");
    ui->CloseUIForm(dropped);
    EXPECT_FALSE(ui->IsLoadingUIForm(dropped));
    RunFrames(2);
    EXPECT_FALSE(ui->HasUIForm(dropped));
    // Not even an init was noted, so the dropped request never became a form.
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(assets.unloads, 1);
    EXPECT_EQ(opened->size(), 1u);
}

TEST_F(UITest, AFormThatCannotOpenIsReported) {
    auto failed = Collect<OpenUIFormFailureEventArgs>();
    // The two failures come at different stages: the first asset cannot be loaded, the second
    // loads but is not a prefab.
    const std::pair<const char*, const char*> cases[] = {{"Missing", "asset not exist"},
                                                         {"Text", "Can not instantiate"}};
    for (auto [name, why] : cases) {
        logs->Clear();
        failed->clear();
        int owner = 0;
        const int id = ui->OpenUIForm(Asset(name), "Loading-0", 50, true, &owner);
        // The failure happens as the frames run and is reported as an event, so two frames are
        // allowed for both steps.
        RunFrames(2);
        ASSERT_EQ(failed->size(), 1u) << name;
        const auto& e = failed->front();
        EXPECT_EQ(e.serialId, id);
        EXPECT_EQ(e.uiFormAssetName, Asset(name));
        EXPECT_EQ(e.uiGroupName, "Loading-0");
        EXPECT_TRUE(e.pauseCoveredUIForm);
        EXPECT_TRUE(UserDataIs(e.userData, &owner));
        EXPECT_NE(e.errorMessage.find(why), std::string::npos) << e.errorMessage;
        EXPECT_TRUE(logs->Contains(Asset(name))) << name;
        EXPECT_FALSE(ui->HasUIForm(id));
        EXPECT_FALSE(ui->IsLoadingUIForm(id));
    }

    // Requests that cannot even start get no serial id.
    EXPECT_EQ(ui->OpenUIForm(Asset("A"), "NoSuchGroup"), 0);
    EXPECT_TRUE(logs->Contains("UI group 'NoSuchGroup' is not exist."));
    EXPECT_EQ(ui->OpenUIForm("", "Default-0"), 0);
}

TEST_F(UITest, ShutdownClosesEveryOpenFormAndRefusesNewOnes) {
    OpenNow("A");
    OpenNow("B", true, "Loading-1");
    ui->CloseUIForm(OpenNow("C"));                      // pooled: not open any more
    // The only B instance is open, so the pool has none to offer and this request has to load.
    const int loading = Open("B", false, "Default-1");  // a second B: it loads
    EXPECT_TRUE(ui->IsLoadingUIForm(loading));
    Take();
    std::vector<int> reopened;
    // C has a pooled instance and could open at once, so it is a strict test that nothing opens
    // during shutdown.
    g_onClose = [&] { reopened.push_back(ui->OpenUIForm(Asset("C"), "Default-0")); };
    player->Quit();
    auto closes = Take();
    // Sorted because the order in which the groups close is not what is checked here.
    std::sort(closes.begin(), closes.end());
    // The two open forms get the full closing sequence; the pooled C and the B that is still
    // loading get no hook.
    EXPECT_EQ(closes, (Lines{"A:close shutdown", "A:cover", "A:pause", "A:recycle", "B:close shutdown", "B:cover",
                             "B:pause", "B:recycle"}));
    // Each of the two closes tried to open C, and both calls returned 0.
    EXPECT_EQ(reopened, (std::vector<int>{0, 0}));
    EXPECT_NE(loading, 0);
    // Gives the pending load a chance to finish, to show that it opens nothing after the shutdown.
    RunFrames(2);
    EXPECT_FALSE(ui->HasUIForm(loading));
    StopPlayer();  // nothing is left to close
    EXPECT_TRUE(Take().empty());
}

}  // namespace
