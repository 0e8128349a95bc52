// The packaged game from a fresh install, played by touches only: the first floor from the start pile
// to the exit lift, with a restart half-way, up to the second floor; and floors 1-3 with the tutorial.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PlaythroughDriver.h"
#include "world/actors/AIPorter.h"
#include "ads/AdManager.h"
#include "ads/InterAdUtils.h"
#include "android/Kelbo.h"
#include "android/KelboAds.h"
#include "engine/Json.h"
#include "engine/render/Renderer.h"
#include "framework/SettingComponent.h"
#include "shell/ResourceExtension.h"
#include "world/NewUserGuideManager.h"

namespace test {
namespace {

using namespace RKGame;

class PlaythroughTest : public PlaythroughDriver {};

TEST_F(PlaythroughTest, FloorOneFromTheStartPileToTheSecondFloorWithARestart) {
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    const float start = eng::Time::time();
    ASSERT_EQ(GM().currentLevelNumber(), 1);
    EXPECT_TRUE(GM().goUpLift && GM().goUpLift->isLocking);

    // Up to the first truck gone and the money collected from the treasury.
    ASSERT_TRUE(PlayUntil([&] { return road.truckLeft && road.collected > 0 && road.padsPaid >= 3; })) << Report();
    EXPECT_TRUE(road.pileCollected);
    EXPECT_GT(road.sold, 0);
    const int padsBefore = road.padsPaid;
    const float played = eng::Time::time() - start;

    // A restart in the middle of the floor: the paid pads and the coins come back.
    const int coins = Coins();
    const size_t buildings = GM().buildings().size();
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    ASSERT_EQ(GM().currentLevelNumber(), 1);
    EXPECT_EQ(Coins(), coins);
    EXPECT_EQ(GM().buildings().size(), buildings);
    EXPECT_EQ(Unlocked(), padsBefore);
    const float resumed = eng::Time::time();

    // On to the lift and up.
    ASSERT_TRUE(PlayUntil([&] { return GM().currentLevelNumber() == 2 && GM().gameState() == GameState::Playing; }))
        << Report();
    EXPECT_GT(road.padsPaid, padsBefore);
    EXPECT_TRUE(road.liftPaid);
    EXPECT_EQ(ProxyManager::UserProxy()->Level(), 2);
    const float total = played + (eng::Time::time() - resumed);
    std::printf("[ playthrough ] floor 1 took %.0f game seconds (%.1f min), %d pads, %d goods sold\n", total,
                total / 60, road.padsPaid, road.sold);
    EXPECT_GT(total, 60.0f);       // a few minutes of play,
    EXPECT_LT(total, 15 * 60.0f);  // not hours
    EXPECT_EQ(logs->Count(eng::LogType::Exception), 0);
    // Offline there is no server to report to; nothing else may go wrong on the road.
    int errors = 0;
    for (const auto& e : logs->entries())
        if (e.type == eng::LogType::Error && e.message.rfind("[http]", 0) != 0) ++errors;
    EXPECT_EQ(errors, 0) << Report();
}

/// What the tutorial, the tours and the hired porters did on the road, looked at every frame.
struct Watch {
    std::vector<int> steps;  ///< the guide step each time it changed
    int tours = 0;           ///< camera tours begun
    int porterLoads = 0, porterDeliveries = 0;
    bool recruitment = false, hired = false;
    std::map<int, int> carried;  ///< per hired porter, its stack at the last look
    int lastRunning = 0;

    void Look() {
        const int step = GameEntry::Setting()->GetInt("kCurrentGuideIndex", 0);
        if (steps.empty() || steps.back() != step) steps.push_back(step);
        GameManager& gm = FloorBot::GM();
        const int running = NewUserGuideManager::Instance()->runningTours();
        if (running > 0 && lastRunning == 0) {
            ++tours;
            EXPECT_EQ(gm.gameState(), GameState::Guide);
        }
        lastRunning = running;
        if (gm.Recruitment()) recruitment = true;
        for (const auto& p : gm.AiPorterPlatforms()) {
            AIPorter* porter = p.get() ? p->AiPorter.get() : nullptr;
            if (!porter || porter->AiPorterData().IsLock) continue;
            hired = true;
            const int now = porter->GetResourceItemsCount();
            int& before = carried[porter->AiId];
            if (now > before) porterLoads += now - before;
            if (now < before) porterDeliveries += before - now;  // only a counter takes from a porter
            before = now;
        }
    }
    /// The steps seen since the last call, the current one first.
    std::vector<int> TakeSteps() {
        std::vector<int> out = steps;
        steps = {steps.back()};
        return out;
    }
};

/// The usage file's records of one event, their parameters in order.
std::vector<eng::OrderedJson> UsageRecords(const std::string& event) {
    std::vector<eng::OrderedJson> found;
    std::ifstream in(eng::java::KelboSdk::UsageFile());
    for (std::string line; std::getline(in, line);) {
        const auto record = eng::OrderedJson::parse(line, nullptr, false);
        if (record.is_object() && record.contains("params") && record["params"].value("event", "") == event)
            found.push_back(record);
    }
    return found;
}

TEST_F(PlaythroughTest, FloorsOneToThreeWithTheTutorialUpToTheFourthFloor) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "three floors of play take minutes with sanitizers; floor 1 and the soak run there";
#endif
    userDir.Write("kelbo_ads.json", R"({"seed": 7})");
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    Watch watch;
    watch.Look();
    EXPECT_EQ(watch.steps, std::vector<int>{0});
    auto upTo = [&](int level) {
        return [&, level] {
            watch.Look();
            return GM().currentLevelNumber() == level && GM().gameState() == GameState::Playing;
        };
    };
    float start = eng::Time::time();
    std::vector<float> took;
    auto lap = [&] {
        took.push_back(eng::Time::time() - start);
        start = eng::Time::time();
    };

    // Floor 1: the start pile and the two guide pads; the settlement and lift tours.
    ASSERT_TRUE(PlayUntil(upTo(2))) << Report();
    lap();
    EXPECT_EQ(watch.TakeSteps(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(watch.tours, 2);

    // Floor 2: pad 1003 brings the recruitment building and its tour; hiring a porter ends step 4.
    watch.tours = 0;
    ASSERT_TRUE(PlayUntil(upTo(3))) << Report();
    lap();
    EXPECT_EQ(watch.TakeSteps(), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(watch.tours, 2);  // recruitment, lift
    EXPECT_TRUE(watch.recruitment);
    EXPECT_TRUE(watch.hired);
    EXPECT_GT(watch.porterLoads, 0);
    EXPECT_GT(watch.porterDeliveries, 0);
    std::printf("[ playthrough ] hired porters on floor 2 loaded %d goods and delivered %d\n", watch.porterLoads,
                watch.porterDeliveries);

    // Floor 3: the first walk into a treasury with the gate open brings an interstitial a second later.
    watch.tours = 0;
    int shownBefore = InterAdUtils::GetAdShowTimes();
    float lastShown = -1e9f;
    auto gateOpen = [&] {
        if (InterAdUtils::GetAdShowTimes() != shownBefore) {
            shownBefore = InterAdUtils::GetAdShowTimes();
            lastShown = eng::Time::time();
        }
        return eng::Time::time() - lastShown > float(InterAdUtils::GetAdConfig().Cd) + 2 &&
               !eng::java::KelboAds::CurrentShow() && !eng::java::KelboAds::Busy() && AdManager::PendingActions() == 0;
    };
    std::set<const Treasury*> inside;
    auto walkedIn = [&] {
        bool entered = false;
        for (const Treasury* t : Treasuries()) {
            if (t->isBossInsideTreasury && !inside.count(t)) entered = true;
            if (t->isBossInsideTreasury)
                inside.insert(t);
            else
                inside.erase(t);
        }
        return entered;
    };
    ASSERT_TRUE(PlayUntil([&] {
        watch.Look();
        const bool admitted = gateOpen();  // looked at every frame, to see each shown one
        return walkedIn() && admitted;
    })) << Report();
    const float entered = eng::Time::time();
    const size_t seen = logs->entries().size();
    auto asked = [&] {
        const auto lines = logs->entries();
        for (size_t i = seen; i < lines.size(); ++i)
            if (lines[i].message == "DravoTuCache Treasury do show interstitial ad") return true;
        return false;
    };
    const int shown = InterAdUtils::GetAdShowTimes();
    ASSERT_TRUE(Wait(asked, int(2 / kDt))) << Report();
    EXPECT_NEAR(eng::Time::time() - entered, Treasury::InterstitialDelay, 2 * kDt);
    ASSERT_TRUE(Wait([&] { return InterAdUtils::GetAdShowTimes() > shown; }, int(10 / kDt))) << Report();
    // Tracking goes out on the next pause.
    player->Pause(true);
    Frame();
    player->Pause(false);
    Frame();
    eng::java::KelboSdk::WaitForSends();
    const auto records = UsageRecords("get_reward");
    ASSERT_FALSE(records.empty()) << "no get_reward record in " << eng::java::KelboSdk::UsageFile();
    bool shownRecord = false;
    for (const auto& r : records) {
        EXPECT_EQ(r["path"], "path_tarnwick");
        const auto& p = r["params"];
        if (p.value("show_if", "") == "1") {
            shownRecord = true;
            EXPECT_TRUE(p["adtype"] == "interstitial" || p["adtype"] == "fullscreen") << p.dump();
            EXPECT_TRUE(p.contains("tu") && p.contains("ecpm")) << p.dump();
        }
    }
    EXPECT_TRUE(shownRecord);

    // On through the factory office, the gear line and the car part to the lift.
    ASSERT_TRUE(PlayUntil(upTo(4))) << Report();
    lap();
    const std::vector<int> steps = watch.TakeSteps();
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    for (int step : {5, 6, 8, 9, 10, 11, 12})
        EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << step;
    EXPECT_EQ(watch.tours, 3);  // factory office, car part, lift
    EXPECT_GE(upgradesBought, 1);
    EXPECT_EQ(ProxyManager::UserProxy()->Level(), 4);
    for (size_t i = 0; i < took.size(); ++i)
        std::printf("[ playthrough ] floor %zu took %.0f game seconds (%.1f min)\n", i + 1, took[i], took[i] / 60);

    EXPECT_EQ(logs->Count(eng::LogType::Exception), 0);
    int errors = 0;
    for (const auto& e : logs->entries())
        if (e.type == eng::LogType::Error && e.message.rfind("[http]", 0) != 0) ++errors;
    EXPECT_EQ(errors, 0) << Report();
}

// Every floor's scenery carries a wired exit lift.
TEST_F(PlaythroughTest, TheSceneryOfEachFloorWiresItsExitLift) {
    Boot();
    ASSERT_TRUE(RunUntil([] { return PlayButton() != nullptr; }, 900, kDt));
    for (int asset : {13001, 13002, 13003}) {
        SCOPED_TRACE(asset);
        auto* scenery = ResourceExtension::LoadAssetSync<eng::GameObject>(GameEntry::Resource(), asset);
        ASSERT_NE(scenery, nullptr);
        eng::Transform* exit = scenery->transform()->Find("ExitLift");
        ASSERT_NE(exit, nullptr);
        auto* lift = exit->gameObject()->GetComponent<Lift>();
        ASSERT_NE(lift, nullptr);
        EXPECT_TRUE(lift->countUI && lift->floor && lift->inside && lift->parent && lift->lockIcon && lift->liftFrame &&
                    lift->UpDownBox && lift->ComingSoonBox && lift->comingSoonCollider);
        auto* box = exit->gameObject()->GetComponent<eng::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger());
        if (lift->countUI) {
            EXPECT_EQ(lift->countUI->gameObject()->name(), "Label");
            EXPECT_NE(lift->countUI->text.get(), nullptr);
        }
        if (lift->comingSoonCollider) {
            eng::GameObject* trigger = lift->comingSoonCollider->gameObject();
            EXPECT_EQ(trigger->name(), "ComingSoonTrigger");
            EXPECT_FALSE(trigger->activeSelf());
            EXPECT_TRUE(lift->comingSoonCollider->isTrigger());
            EXPECT_NE(trigger->GetComponent<ComingSoonCollider>(), nullptr);
        }
        if (lift->floor) {
            EXPECT_TRUE(lift->floor->IsChildOf(lift->parent.get()));
        }
        if (lift->liftFrame) {
            EXPECT_TRUE(lift->liftFrame->transform()->IsChildOf(lift->parent.get()));
        }
    }
    // Offline there is no server to report to; nothing else may go wrong on the road.
    int errors = 0;
    for (const auto& e : logs->entries())
        if (e.type == eng::LogType::Error && e.message.rfind("[http]", 0) != 0) ++errors;
    EXPECT_EQ(errors, 0) << Report();
}

}  // namespace
}  // namespace test
