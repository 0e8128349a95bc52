// The packaged game from a fresh install, played by touches only: the first floor from the start pile
// to the exit lift, with a restart half-way, up to the second floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "PlaythroughDriver.h"
#include "engine/render/Renderer.h"
#include "shell/ResourceExtension.h"

namespace test {
namespace {

using namespace RKGame;

class PlaythroughTest : public PlaythroughDriver {};

TEST_F(PlaythroughTest, FloorOneFromTheStartPileToTheSecondFloorWithARestart) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a whole floor of play is too slow with sanitizers";
#endif
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    const float start = eng::Time::time();
    ASSERT_EQ(GM().currentLevelNumber(), 1);
    EXPECT_TRUE(GM().goUpLift && GM().goUpLift->isLocking);

    // Up to the first truck gone and the money collected from the treasury.
    ASSERT_TRUE(PlayUntil([&] { return road.truckLeft && road.collected > 0 && road.padsPaid >= 3; }))
        << Report();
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
    std::printf("[ playthrough ] floor 1 took %.0f game seconds (%.1f min), %d pads, %d goods sold\n", total, total / 60,
                road.padsPaid, road.sold);
    EXPECT_GT(total, 60.0f);       // a few minutes of play,
    EXPECT_LT(total, 15 * 60.0f);  // not hours
    EXPECT_EQ(logs->Count(eng::LogType::Exception), 0);
    // Offline there is no server to report to; nothing else may go wrong on the road.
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
        EXPECT_TRUE(box->isTrigger);
        if (lift->countUI) {
            EXPECT_EQ(lift->countUI->gameObject()->name(), "Label");
            EXPECT_NE(lift->countUI->text.get(), nullptr);
        }
        if (lift->comingSoonCollider) {
            eng::GameObject* trigger = lift->comingSoonCollider->gameObject();
            EXPECT_EQ(trigger->name(), "ComingSoonTrigger");
            EXPECT_FALSE(trigger->activeSelf());
            EXPECT_TRUE(lift->comingSoonCollider->isTrigger);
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
