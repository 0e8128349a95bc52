// The bot plays each of the ten floors for a while from a record standing on it.
#include <gtest/gtest.h>

#include <string>

#include "PlaythroughDriver.h"
#include "data/records/UserProxy.h"
#include "engine/Json.h"

namespace test {
namespace {

using namespace RKGame;

// Starts the game from a saved record standing on the parameter's floor, lets the bot play until
// 90 seconds of game time have passed, then checks the level, the number of live elements and the
// log.
class Soak : public PlaythroughDriver, public ::testing::WithParamInterface<int> {};

TEST_P(Soak, TheBotPlaysTheFloorWithoutAFault) {
    const int floor = GetParam();
    // The record is a JSON string inside the settings JSON, hence the two dumps; it has to be on
    // disk before the launch.
    const eng::Json settings = {{"UserProxy", eng::Json({{"Level", floor}}).dump()}};
    userDir.Write("settings.json", settings.dump());
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    ASSERT_EQ(GM().currentLevelNumber(), floor) << Report();
    const float start = eng::Time::time();
    PlayUntil([&] { return eng::Time::time() - start > 90; }, 100);
    EXPECT_GE(ProxyManager::UserProxy()->Level(), floor);
    EXPECT_LT(GM().allElements().size(), 2000u);
    EXPECT_EQ(logs->Count(eng::LogType::Exception), 0) << Report();
    int errors = 0;
    for (const auto& e : logs->entries())
        if (e.type == eng::LogType::Error && e.message.rfind("[http]", 0) != 0) ++errors;
    EXPECT_EQ(errors, 0) << Report();
}

// Range leaves out its end: floors 1 to 10.
INSTANTIATE_TEST_SUITE_P(Floors, Soak, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<int>& i) { return "Floor" + std::to_string(i.param); });

}  // namespace
}  // namespace test
