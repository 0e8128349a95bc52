// The host's messages on the packaged game: the launch scene's receivers hear them while the launch
// page loads and on the floor, delivered on the main thread from the host's own thread.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "GameBoot.h"
#include "android/HostActivity.h"
#include "engine/PlayerPrefs.h"
#include "services/AndroidCallHelper.h"
#include "services/AttributionManager.h"
#include "services/BridgeHelper.h"

namespace RKGame {
namespace {

// Messages are sent by object and method name from a second thread, and a frame then runs before
// their effects are read from the receivers and the log. The same kind of push is sent on the
// launch page and on the floor, where it takes different paths.
constexpr float kDt = 1.0f / 45.0f;

class HostReceiversTest : public test::GameBoot {
protected:
    static void FromHost(const char* object, const char* method, std::optional<std::string> arg) {
        // The join makes sure the message has been handed over before the next frame runs, and
        // keeps the captured references valid while the thread uses them.
        std::thread([&] { eng::java::HostActivity::SendMessageToScene(object, method, arg); }).join();
    }
};

TEST_F(HostReceiversTest, TheLaunchSceneCarriesTheReceiversIntoPlay) {
    Boot();
    RunFrames(2, kDt);
    FromHost(HostReceivers::kGameMain, "HandlePush", "push_spin");
    FromHost(HostReceivers::kCallHelper, "LaunchAdLoadFinish_A2U", "1");
    RunFrames(1, kDt);
    EXPECT_TRUE(logs->Contains("push - still loading - pushType:push_spin"));
    ASSERT_NE(BridgeHelper::Instance(), nullptr);
    EXPECT_EQ(BridgeHelper::Instance()->pushType, "push_spin");
    ASSERT_NE(AndroidCallHelper::Instance(), nullptr);
    EXPECT_TRUE(AndroidCallHelper::Instance()->LaunchAdLoadSuccess());

    // This boots again with a new player, so the receivers are fetched through Instance() afresh
    // below.
    BootToFloor(kDt);
    FromHost(HostReceivers::kGameMain, "SetMediaSource", "mintegral_int");
    FromHost(HostReceivers::kGameMain, "HandlePush", "push_connectword");
    // The empty optional sends the message with no argument at all, which is not the same as an
    // empty string.
    FromHost(HostReceivers::kGameMain, "showRedeemEntrance", std::nullopt);
    RunFrames(1, kDt);
    ASSERT_NE(AttributionManager::Instance(), nullptr);
    EXPECT_TRUE(AttributionManager::Instance()->FromMintegral());
    EXPECT_TRUE(logs->Contains("push - not loading - pushType:push_connectword"));
    EXPECT_TRUE(BridgeHelper::isNonOrganic());
    EXPECT_FALSE(logs->Contains("missing object"));
}

}  // namespace
}  // namespace RKGame
