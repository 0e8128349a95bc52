// The vibration mute: single pulses follow the setting, the pulses of a run do not.
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "android/HostActivity.h"
#include "framework/SettingComponent.h"
#include "services/VibrateManager.h"
#include "shell/GameEntry.h"

namespace {

using RKGame::VibrateManager;

class VibrationMuteTest : public test::DialogFixture {
protected:
    // Pulses are recorded on the host's UI thread, so its queue must drain first or a recent pulse
    // could be missed. The count is a running total and is not reset between steps.
    static size_t Pulses() {
        eng::java::HostActivity::WaitForUiThread();
        return eng::java::HostActivity::Snapshot().vibrations.size();
    }
};

TEST_F(VibrationMuteTest, SinglePulsesFollowTheMuteAndARunIgnoresIt) {
    VibrateManager* v = VibrateManager::Instance();
    ASSERT_NE(v, nullptr) << "made at launch";
    RKGame::GameEntry::Setting()->SetBool(VibrateManager::kVibrationMuted, true);
    v->ViberateStronglyOnce();
    v->ViberateWeaklyOnce();
    EXPECT_EQ(Pulses(), 0u);
    // The run adds its one pulse within 30 x 0.02 = 0.6 s although the mute is still on.
    v->PlayOnce();
    RunFrames(30, 0.02f);
    EXPECT_EQ(Pulses(), 1u);

    RKGame::GameEntry::Setting()->SetBool(VibrateManager::kVibrationMuted, false);
    v->ViberateStronglyOnce();
    EXPECT_EQ(Pulses(), 2u);
}

}  // namespace
