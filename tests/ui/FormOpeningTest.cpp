// Opening forms by id: the mutex queue, refused requests, groups per instance root, and records that
// never outlive their forms.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "framework/UIForm.h"
#include "ui/UGuiGroupHelper.h"
#include "ui/UIComponentExtend.h"
#include "UiFixture.h"

using RKGame::UIComponentExtend;
using test::ProbeForm;

namespace {

// A, B and C get mutex rows in AddMutexForms and Plain gets an ordinary one, so the ids also tell
// which requests can be made to wait.
constexpr int A = 10001, B = 10005, C = 10006, Plain = 10004;

// Each test registers its rows, assets and prefabs and calls CommitContent before its first open
// request. Committing twice is allowed: the failed-load test appends to formRows and assetRecords
// after AddMutexForms has already committed, then commits again.
class FormOpeningTest : public test::UiFixture {
protected:
    void AddMutexForms() {
        // Only the first element names std::pair. Its type is deduced for the whole list and the
        // bare braces convert to it, so the first element must stay spelled out.
        for (auto [id, name] : {std::pair{A, "UISettingForm"}, {B, "UILevelSuccessForm"}, {C, "UILevelFailForm"}})
            AddForm(id, name, test::FormRow{.mutex = true}, FormPrefab(name, "ProbeForm"));
        AddForm(Plain, "UIToastForm", test::FormRow{}, FormPrefab("UIToastForm", "ProbeForm"));
        CommitContent();
    }
    // The cast lets tests use plain table ids where the typed lookup takes the enum. A null result
    // stands for "not open", so tests run frames before expecting a form that has just been
    // requested.
    ProbeForm* Form(int id) {
        return UIComponentExtend::GetUIForm<ProbeForm>(ui(), static_cast<RKGame::UIFormType>(id));
    }
    // Copies the waiting ids in queue order, so one comparison checks content and order together.
    // User data is not part of it; that is checked through UserText once a form is open.
    std::vector<int> Queue() {
        std::vector<int> ids;
        for (auto& i : ui()->CacheUIInfo()) ids.push_back(i.uiType);
        return ids;
    }
};

TEST_F(FormOpeningTest, MutexFormsWaitInOrderAndOpenOneAtATimeWithTheirFirstUserData) {
    AddMutexForms();
    // A refusal is an empty optional and a queued request is -1. With value_or(0) a refusal
    // becomes 0, so "greater than 0" rejects both and accepts only a real serial.
    ASSERT_GT(UIComponentExtend::OpenUIForm(ui(), A).value_or(0), 0);
    EXPECT_EQ(UIComponentExtend::OpenUIForm(ui(), B, std::string("first")), -1);
    // The repeated request for B also reports -1, but it adds no second entry and its user data is
    // dropped: the queue below holds B once, and B later shows "first".
    EXPECT_EQ(UIComponentExtend::OpenUIForm(ui(), B, std::string("second")), -1);
    EXPECT_EQ(UIComponentExtend::OpenUIForm(ui(), C, std::string("c")), -1);
    EXPECT_EQ(Queue(), (std::vector<int>{B, C}));
    // A form that is not mutex opens at once beside the shown mutex form.
    EXPECT_GT(UIComponentExtend::OpenUIForm(ui(), Plain).value_or(0), 0);
    // Forms load over frames, so a form is looked up only after the frames have run, even when its
    // request returned a positive number.
    RunFrames(2);
    ASSERT_NE(Form(A), nullptr);
    ASSERT_NE(Form(Plain), nullptr);

    UIComponentExtend::CloseUIForm(ui(), Plain);  // A still shown: nothing released
    EXPECT_EQ(Queue(), (std::vector<int>{B, C}));

    UIComponentExtend::CloseUIForm(ui(), A);
    // B leaves the queue inside the close call, before it has loaded. That is why C is alone here
    // although Form(B) is only expected two frames later.
    EXPECT_EQ(Queue(), (std::vector<int>{C}));
    RunFrames(2);
    ASSERT_NE(Form(B), nullptr);
    EXPECT_EQ(Form(B)->UserText(), "first");
    EXPECT_EQ(Form(C), nullptr);

    // Opens the ordinary form again, this time beside B, to show that closing it is also no
    // release when the mutex form shown came from the queue.
    UIComponentExtend::OpenUIForm(ui(), Plain);
    RunFrames(2);
    UIComponentExtend::CloseUIForm(ui(), Plain);  // B still shown: C keeps waiting
    EXPECT_EQ(Queue(), (std::vector<int>{C}));

    UIComponentExtend::CloseUIForm(ui(), B);
    RunFrames(2);
    ASSERT_NE(Form(C), nullptr);
    EXPECT_EQ(Form(C)->UserText(), "c");
    EXPECT_TRUE(Queue().empty());
}

TEST_F(FormOpeningTest, RefusedRequestsOpenNothingAndLeaveNoRecord) {
    AddForm(10009, "UISkinShopForm");
    AddForm(10200, "UICommonDialogForm", test::FormRow{.multiInstance = true});
    AddForm(10203, "UIOverseerForm", test::FormRow{.group = "Nowhere"});
    // AddAsset alone registers the asset without a table row. Each of the three refused ids lacks
    // just one thing, a row, an asset or a group, so each refusal has a single cause.
    AddAsset(10204, "UIEndlessStackForm", "Prefabs/UI", "prefab", FormPrefab("UIEndlessStackForm"));
    formRows += "|10205|UIBoxRewardForm|Default|0|False|False|False\n";  // a row without an asset
    CommitContent();

    EXPECT_FALSE(UIComponentExtend::OpenUIForm(ui(), 10204).has_value());  // no row
    EXPECT_TRUE(logs->Contains("Can not load UI form '10204' from data table."));
    EXPECT_FALSE(UIComponentExtend::OpenUIForm(ui(), 10205).has_value());  // no asset
    EXPECT_FALSE(UIComponentExtend::OpenUIForm(ui(), 10203).has_value());  // no such group
    EXPECT_EQ(ui()->GetUIInfo(10203), nullptr);

    // A single-instance form asked for twice in one frame: the first is still loading.
    EXPECT_TRUE(UIComponentExtend::OpenUIForm(ui(), 10009).has_value());
    EXPECT_FALSE(UIComponentExtend::OpenUIForm(ui(), 10009).has_value());
    // A multi-instance form opens twice under one record.
    EXPECT_TRUE(UIComponentExtend::OpenUIForm(ui(), 10200).has_value());
    EXPECT_TRUE(UIComponentExtend::OpenUIForm(ui(), 10200).has_value());
    // The log line shows that the second request met the record of the first and still went
    // through, as a multi-instance row permits.
    EXPECT_TRUE(logs->Contains("AddUIInfo already exist ui  uitype = 10200"));
    RunFrames(2);
    // Instances are counted by asset path: the folder, then the name, "#", the id and the
    // extension.
    EXPECT_EQ(ui()->GetUIForms("Assets/GameMain/Resources/Prefabs/UI/UICommonDialogForm#10200.prefab").size(), 2u);
    EXPECT_EQ(ui()->GetUIForms("Assets/GameMain/Resources/Prefabs/UI/UISkinShopForm#10009.prefab").size(), 1u);
    // Three forms are open, two dialogs and one shop, but records are kept per id, so the two
    // dialogs share one and the count is 2.
    EXPECT_EQ(ui()->ShowedUIInfo().size(), 2u);

    UIComponentExtend::CloseUIForm(ui(), 12345);  // not open: nothing happens
    EXPECT_EQ(ui()->ShowedUIInfo().size(), 2u);
}

TEST_F(FormOpeningTest, AMutexFormThatFailsToLoadOrIsClosedByTheFrameworkReleasesTheQueue) {
    AddMutexForms();
    // Form 10008 has its row and asset record, but its prefab file is missing.
    formRows += "|10008|UITransportationShopForm|Default|0|False|True|True\n";
    // NWE, RPA and EXT are the name with its id, the folder and the extension, the same parts that
    // make up the asset path used to find forms.
    assetRecords +=
        "  <AssetInfo AID=\"10008\" NWE=\"UITransportationShopForm#10008\" GID=\"g\" BDN=\"b\" "
        "RPA=\"Assets/GameMain/Resources/Prefabs/UI\" EXT=\"prefab\"/>\n";
    CommitContent();

    // The request is accepted because row and asset record both exist; the failure only shows
    // while loading. Until then 10008 holds the mutex, which is why B gets -1 on the next line.
    ASSERT_TRUE(UIComponentExtend::OpenUIForm(ui(), 10008).has_value());
    EXPECT_EQ(UIComponentExtend::OpenUIForm(ui(), B, std::string("b")), -1);
    // Polls instead of running two frames, because the failed load has to end before B can even
    // start its own.
    ASSERT_TRUE(RunUntil([&] { return Form(B) != nullptr; }, 10));
    EXPECT_EQ(ui()->GetUIInfo(10008), nullptr);
    EXPECT_EQ(Form(B)->UserText(), "b");

    // B is closed behind the form layer's back (as a shutdown of its group would); C still opens.
    EXPECT_EQ(UIComponentExtend::OpenUIForm(ui(), C), -1);
    ui()->CloseUIForm(Form(B)->UIForm());
    // The record must be gone as soon as the framework's close returns, with no frame run in
    // between.
    EXPECT_EQ(ui()->GetUIInfo(B), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Form(C) != nullptr; }, 10));
    // C is itself a mutex form and now open, so this holds although nobody else is waiting.
    EXPECT_TRUE(UIComponentExtend::HasMutexUI(ui()));
}

class TwoRootsTest : public FormOpeningTest {
protected:
    // The constructor runs before gtest calls SetUp, so the count is already 2 when set-up code
    // starts.
    TwoRootsTest() { instanceRootCount = 2; }
};

TEST_F(TwoRootsTest, EveryGroupExistsUnderEveryRootAndARowPicksItsRoot) {
    // The row's group and resolution combine into the group name: "Default" with 1 gives
    // "Default-1", which the form's own group confirms below.
    AddForm(10007, "UIGuideForm", test::FormRow{.group = "Default", .resolution = 1});
    CommitContent();
    for (const char* name : {"Default-0", "Default-1", "Loading-0", "Loading-1"}) {
        gf::UIGroup* group = ui()->GetUIGroup(name);
        ASSERT_NE(group, nullptr) << name;
        EXPECT_EQ(group->Helper()->gameObject()->name(), std::string("UI Group - ") + name);
    }
    for (const char* name : {"Loading-0", "Loading-1"}) {
        auto* helper = dynamic_cast<RKGame::UGuiGroupHelper*>(ui()->GetUIGroup(name)->Helper());
        ASSERT_NE(helper, nullptr);
        // Both Loading groups have the same sorting order, so it does not depend on the root they
        // hang under.
        EXPECT_EQ(helper->CachedCanvas()->sortingOrder(), 50000) << name;
    }

    UIComponentExtend::OpenUIForm(ui(), 10007);
    RunFrames(2);
    RKGame::UGuiForm* guide = UIComponentExtend::GetUIForm(ui(), 10007);
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->UIForm()->UIGroup()->Name(), "Default-1");
    EXPECT_TRUE(guide->transform()->IsChildOf(ui()->InstanceRoot(1)));
    EXPECT_EQ(UIComponentExtend::GetUIForm(ui(), 10007, "Default-1"), guide);
    // A group name narrows the lookup to exactly that group. The wrong root and an unknown group
    // both give null; there is no fallback to the other root.
    EXPECT_EQ(UIComponentExtend::GetUIForm(ui(), 10007, "Default-0"), nullptr);
    EXPECT_EQ(UIComponentExtend::GetUIForm(ui(), 10007, "Missing-0"), nullptr);
}

}  // namespace
