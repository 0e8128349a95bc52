// The touch-only bot's clock per floor: each floor played from a record standing on it, from its start
// pile to the paid lift. The README's figures come from here:
//   build/release/tests/world_tests --gtest_filter='Floors/FloorPace.*'
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PlaythroughDriver.h"
#include "data/records/UserProxy.h"
#include "engine/Json.h"
#include "world/NewUserGuideManager.h"

namespace test {
namespace {

using namespace RKGame;

class FloorPace : public PlaythroughDriver, public ::testing::WithParamInterface<int> {};

TEST_P(FloorPace, TheBotPaysEveryPadAndTheLift) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "minutes of a full floor take too long with sanitizers";
#endif
    const int floor = GetParam();
    // The tutorial's step as the floors before leave it.
    const int guide = floor == 1 ? 0 : floor == 2 ? 3 : 5;
    const eng::Json settings = {{"UserProxy", eng::Json({{"Level", floor}}).dump()},
                                {NewUserGuideManager::CurrentGuideIndexKey, guide}};
    userDir.Write("settings.json", settings.dump());
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    ASSERT_EQ(GM().currentLevelNumber(), floor) << Report();
    const float start = eng::Time::time();
    ASSERT_TRUE(PlayUntil([&] { return road.liftPaid; }, 40 * 60)) << Report();
    const float took = eng::Time::time() - start;
    std::printf("[ pace ] floor %d took %.0f game seconds (%.1f min), %d pads, %d goods sold, %d upgrades\n", floor,
                took, took / 60, road.padsPaid, road.sold, upgradesBought);
    // The floors grow gently from about 4 minutes on the first to about 10 on the tenth.
    const float goal = 4.0f + 6.0f * float(floor - 1) / 9.0f;
    EXPECT_GT(took / 60, 0.7f * goal);
    EXPECT_LT(took / 60, 1.3f * goal);
}

INSTANTIATE_TEST_SUITE_P(Floors, FloorPace, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<int>& i) { return "Floor" + std::to_string(i.param); });

}  // namespace
}  // namespace test
