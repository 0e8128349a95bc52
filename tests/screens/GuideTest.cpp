// The tutorial guide form from its packaged asset: ordered guide points, the bobbing marker, the edge
// arrow and the one-time sleeping-worker hint; and the two level result forms.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/Packaged.h"
#include "ui/UiFixture.h"
#include "world/actors/Boss.h"
#include "android/JavaRuntime.h"
#include "data/DRLevel.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/SettingComponent.h"
#include "services/TLog.h"
#include "ui/TransformUtility.h"
#include "ui/UIComponentExtend.h"
#include "ui/SuccessDialog.h"
#include "screens/ScreenTypes.h"
#include "screens/UINormalGuide.h"
#include "world/GameManager.h"

namespace RKGame {
namespace {

// Seconds per frame: ten frames make half a second.
constexpr float kDt = 0.05f;

// Opens the packaged guide form over a bare level with a boss and a camera looking down, then
// feeds it guide points through its static or member calls. Results are read from the form's
// public fields and from the log.
class GuideTest : public test::UiFixture {
protected:
    // The Java runtime and the screen types are in place before the UI fixture starts. The
    // sleeper's name is static and would carry over from an earlier test, so it is emptied here.
    void SetUp() override {
        eng::java::JavaRuntime::Start({userDir.path(), "com.tarnwick.test"});
        RKGame::RegisterScreenTypes();
        UiFixture::SetUp();
        UINormalGuide::firstWokerSleepGuideName.clear();
        AddForm(10007, "UIGuideForm", test::FormRow{}, test::PackagedResource("Prefabs/UI/UIGuideForm#10007.prefab"));
        CommitContent();

        auto* level = eng::GameObject::Create("GameManager")->AddComponent<GameManager>();
        boss = eng::GameObject::Create("Boss")->AddComponent<Boss>();
        level->m_boss = boss;
        // Looking straight down on the floor around the origin.
        auto* camera = eng::GameObject::Create("Main Camera")->AddComponent<eng::Camera>();
        camera->transform()->set_position({0, 20, 0});
        camera->transform()->set_eulerAngles({90, 0, 0});
        TransformUtility::ScenceCamera = camera;
    }
    // Undoes SetUp in reverse. The scene camera is a static reference, so it is dropped before the
    // fixture takes the objects down.
    void TearDown() override {
        TransformUtility::ScenceCamera.reset();
        UiFixture::TearDown();
        eng::java::JavaRuntime::Shutdown();
    }

    // Two frames let the opening finish before the form is looked up. Callers still check the
    // result for null.
    UINormalGuide* Open() {
        UIComponentExtend::OpenUIForm(ui(), UIFormType::UINormalGuide);
        RunFrames(2, kDt);
        return UIComponentExtend::GetUIForm<UINormalGuide>(ui(), UIFormType::UINormalGuide);
    }
    static bool MarkerShown(UINormalGuide* g) { return g->GuideSceneTransf->gameObject()->activeSelf(); }
    static bool ArrowShown(UINormalGuide* g) { return g->ArrowRectT->gameObject()->activeSelf(); }
    // Counts log entries that start with the record mark. The comma after the event name keeps a
    // longer name with the same beginning from being counted.
    int Tracked(const std::string& event) const {
        int n = 0;
        for (auto& e : logs->entries())
            n += e.message.rfind("【RECORD】", 0) == 0 && e.message.find("event=" + event + ",") != std::string::npos;
        return n;
    }

    // The arrow's angle is measured from this object's position.
    Boss* boss = nullptr;
};

// Walks one form through a chain of adds and removes. Each step builds on the points left by the
// one before, so the order of the rows matters.
TEST_F(GuideTest, ShowsTheFirstPointInSlotOrder) {
    UINormalGuide::SetGuidePointS(1, {1, 0, 1});  // not open yet: lost
    UINormalGuide* guide = Open();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->DicGuidePoints.Count(), 0);
    EXPECT_EQ(guide->GuideSceneTransf->parent(), nullptr);  // the marker lives in the world
    EXPECT_TRUE(guide->isStop);
    EXPECT_FALSE(MarkerShown(guide));

    // One add or remove, with the key that must be shown afterwards.
    struct Step {
        bool add;
        int key;
        int shown;  ///< -1: stopped
    };
    // A key added after removals takes the slot freed last, so it can come before older keys.
    for (const Step& s : {Step{true, 4, 4}, Step{true, 666, 4}, Step{false, 4, 666}, Step{false, 666, -1},
                          Step{true, 0, 0}, Step{true, 1, 0}, Step{true, 2, 0}, Step{false, 0, 1},
                          Step{true, 5, 1}, Step{false, 1, 5}, Step{false, 7, 5}, Step{false, 5, 2}}) {
        // The point's x is its key, so a stored position also tells which call it came from.
        if (s.add) UINormalGuide::SetGuidePointS(s.key, {float(s.key), 0, 0});
        else UINormalGuide::RemoveGuidePointS(s.key);
        // A shown point stays until it is removed: adding 5 leaves 1 on show. Once 1 goes, 5 comes
        // before the older 2 because it took a freed slot. Removing the absent 7 changes nothing.
        EXPECT_EQ(guide->currentKey, s.shown) << (s.add ? "add " : "remove ") << s.key;
        EXPECT_EQ(guide->isStop, s.shown == -1) << s.key;
        EXPECT_EQ(MarkerShown(guide), s.shown != -1) << s.key;
    }
    EXPECT_EQ(guide->DicGuidePoints.Keys(), (std::vector<int>{2}));

    // A second point under a present key is ignored, its position too.
    UINormalGuide::SetGuidePointS(2, {9, 9, 9});
    EXPECT_EQ(guide->DicGuidePoints.Get(2)->x, 2.0f);
    EXPECT_EQ(guide->guidePonit.x, 2.0f);
}

// The marker starts 4 above the point, at 1 + 4 = 5, and swings between 5 and 4 once per second.
TEST_F(GuideTest, MarkerBobsAboveThePointAndTheLiftPointIsTracked) {
    UINormalGuide* guide = Open();
    ASSERT_NE(guide, nullptr);
    guide->AddNewGuidePoint(666, {2, 1, 3});
    eng::Transform* marker = guide->GuideSceneTransf.get();
    EXPECT_FLOAT_EQ(marker->position().y, 5.0f);
    EXPECT_FLOAT_EQ(marker->position().x, 2.0f);
    RunFrames(10, kDt);
    EXPECT_NEAR(marker->position().y, 4.0f, 1e-3f);  // down by 1 in 0.5 s
    RunFrames(10, kDt);
    EXPECT_NEAR(marker->position().y, 5.0f, 1e-3f);  // and back

    // Adding a key that is already present is not a new showing, so the count stays at 1. After a
    // removal the same key counts again.
    guide->AddNewGuidePoint(666, {2, 1, 3});
    EXPECT_EQ(Tracked("pass_guide_show"), 1);
    guide->RemoveGuidePoint(666);
    EXPECT_FALSE(MarkerShown(guide));
    EXPECT_FALSE(ArrowShown(guide));
    guide->AddNewGuidePoint(666, {2, 1, 3});
    EXPECT_EQ(Tracked("pass_guide_show"), 2);
}

// Checks the angle on its own first, then the arrow built from it.
TEST_F(GuideTest, EdgeArrowTurnsTowardThePointAndShowsOnlyWhileItIsOffScreen) {
    struct Angle {
        eng::Vector3 point;
        float degrees;
    };
    // The angle follows the slope z / x, with 180 added when x is negative: {-5, 0, -5} has the
    // slope of 45 degrees and gives 45 + 180 = 225. With x at zero there is no slope and the table
    // fixes the values itself. Height plays no part, as {0, 7, 0} shows.
    for (const Angle& c : {Angle{{0, 0, 5}, 270}, Angle{{0, 0, -5}, 90}, Angle{{5, 0, 0}, 0}, Angle{{-5, 0, 0}, 180},
                           Angle{{5, 0, 5}, 45}, Angle{{5, 0, -5}, -45}, Angle{{-5, 0, 5}, 135}, Angle{{-5, 0, -5}, 225},
                           Angle{{0, 7, 0}, 0}}) {
        EXPECT_NEAR(UINormalGuide::GetAngle(c.point, {0, 0, 0}), c.degrees, 1e-3f) << c.point.x << "," << c.point.z;
    }

    UINormalGuide* guide = Open();
    ASSERT_NE(guide, nullptr);
    // Which side's resting place the arrow takes, and whether it is visible. A point with x at
    // zero goes to the left.
    struct Case {
        eng::Vector3 point;
        bool right;
        bool arrow;
    };
    for (const Case& c : {Case{{1, 0, 1}, true, false}, Case{{400, 0, 30}, true, true}, Case{{-400, 0, -30}, false, true},
                          Case{{0, 0, 400}, false, true}}) {
        guide->AddNewGuidePoint(1, c.point);
        RunFrames(1, kDt);
        const float angle = UINormalGuide::GetAngle(c.point, boss->transform()->position());
        const eng::Vector2 rest = (c.right ? guide->RightPoint : guide->LeftPoint)->anchoredPosition();
        EXPECT_EQ(guide->ArrowRectT->anchoredPosition().x, rest.x) << c.point.x;
        // The remainder folds the difference into -180 to 180, so an angle of -45 that reads back
        // as 315 still matches.
        EXPECT_NEAR(std::remainder(guide->ArrowRectT->localEulerAngles().z - angle, 360.0f), 0.0f, 1e-2f) << c.point.x;
        EXPECT_EQ(ArrowShown(guide), c.arrow) << c.point.x;
        EXPECT_TRUE(MarkerShown(guide));
        // Needed before the next row, since adding a point under a present key is ignored.
        guide->RemoveGuidePoint(1);
    }
}

// The hint is guarded twice: a saved flag makes it a one-time thing, and the remembered worker
// name decides who may stop it.
TEST_F(GuideTest, SleepHintGoesToTheFirstSleeperOnly) {
    gf::SettingComponent* settings = GameEntry::Setting();
    UINormalGuide* guide = Open();
    ASSERT_NE(guide, nullptr);
    const int hint = static_cast<int>(GuideType::HitSleepWorker);

    UINormalGuide::SetWorkerSleepGuidePoint({3, 0, 3}, "Worker_1");
    EXPECT_TRUE(settings->GetBool(UINormalGuide::FirstWokerSleepGuideKey));
    EXPECT_EQ(guide->currentKey, hint);
    // The flag is already spent, so the second worker does not move the hint: its x stays at 3.
    UINormalGuide::SetWorkerSleepGuidePoint({6, 0, 6}, "Worker_2");
    EXPECT_EQ(guide->DicGuidePoints.Get(hint)->x, 3.0f);
    UINormalGuide::StopWorkerSleepGuidePoint("Worker_2");  // not the one pointed at
    EXPECT_EQ(guide->currentKey, hint);
    UINormalGuide::StopWorkerSleepGuidePoint("Worker_1");
    EXPECT_TRUE(guide->isStop);
    UINormalGuide::SetWorkerSleepGuidePoint({6, 0, 6}, "Worker_1");
    EXPECT_TRUE(guide->isStop);  // once per install

    // Given while the form is closed, the hint is spent and shows nowhere.
    settings->SetBool(UINormalGuide::FirstWokerSleepGuideKey, false);
    UIComponentExtend::CloseUIForm(ui(), UIFormType::UINormalGuide);
    RunFrames(2, kDt);
    UINormalGuide::SetWorkerSleepGuidePoint({3, 0, 3}, "Worker_3");
    EXPECT_TRUE(settings->GetBool(UINormalGuide::FirstWokerSleepGuideKey));
    guide = Open();
    ASSERT_NE(guide, nullptr);
    EXPECT_FALSE(guide->DicGuidePoints.Contains(hint));
}

// Presses the button of the success form and then of the fail form. The level is compared once
// after both, so a rise of exactly one also shows that the fail form adds nothing.
TEST_F(GuideTest, LevelResultFormsCloseAndTheSuccessOneRaisesTheLevel) {
    auto* tables = Get<gf::DataTableComponent>();
    auto* levels = tables->CreateDataTable<DRLevel>();
    // Five levels, so there is a next level to rise to.
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(levels->AddDataRow(std::string_view("|" + std::to_string(i) + "|0")));
    // Set up after the level table has been filled, so the player record starts with its levels in
    // place.
    ProxyManager::InitProxy();
    AddForm(10005, "SuccessDialog", test::FormRow{}, test::PackagedResource("Prefabs/UI/SuccessDialog#10005.prefab"));
    AddForm(10006, "FailDialog", test::FormRow{}, test::PackagedResource("Prefabs/UI/FailDialog#10006.prefab"));
    CommitContent();
    const int before = ProxyManager::UserProxy()->Level();
    for (int id : {10005, 10006}) {
        UIComponentExtend::OpenUIForm(ui(), id);
        RunFrames(2, kDt);
        UGuiForm* form = UIComponentExtend::GetUIForm(ui(), id);
        ASSERT_NE(form, nullptr) << id;
        form->transform()->Find("Panel/Button")->GetComponent<eng::Button>()->onClick.Invoke();
        RunFrames(2, kDt);
        EXPECT_FALSE(UIComponentExtend::HasUIForm(ui(), id)) << id;
    }
    EXPECT_EQ(ProxyManager::UserProxy()->Level(), before + 1);
}

}  // namespace
}  // namespace RKGame
