#pragma once
// The floor bot on the test fixture's player: boots the packaged game on the test's user folder and
// adds what the log saw to the bot's report.
#include <gtest/gtest.h>

#include <string>

#include "ads/InterAdUtils.h"
#include "game/GameBoot.h"
#include "support/FloorBot.h"

namespace test {

class PlaythroughDriver : public GameBoot, public FloorBot {
protected:
    void SetUp() override {
        GameBoot::SetUp();
        MakeRepeatable();
    }

    /// Starts the game on the test's user folder and taps play on the launch page.
    void LaunchAndTapPlay() {
        ReleaseFinger();
        // Each launch is a new process to the interstitial gate's memory.
        RKGame::InterAdUtils::Reset();
        Boot();
        const std::string failure = TapPlayAndWaitForTheFloor();
        ASSERT_TRUE(failure.empty()) << failure << "\n" << Report();
    }

    std::string Report() const {
        std::string out = FloorBot::Report();
        for (const auto& e : logs->entries())
            if (e.type != eng::LogType::Log) out.append("\n").append(e.message);
        return out;
    }
};

}  // namespace test
