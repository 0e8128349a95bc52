// The game's log: the tag, the format, and a broken format that still logs.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "shell/GameLog.h"
#include "support/Headless.h"

namespace RKGame {
namespace {

TEST(GameLog, LinesCarryTheTagAndTheFormattedMessageAtTheirLevel) {
    test::LogCapture logs;
    eng::Debug::SetEchoToStderr(false);
    const GameLog treasury("Treasury"), untagged;
    treasury.Error("negative sale {0} ignored", -4);
    untagged.Info("DravoTuCache {0} begin delay show interstitial ad", "Treasury");
    treasury.Warning("{\"kept\": {0}}");     // no arguments: logged as it stands
    untagged.Warning("pool {0} of {1}", 3);  // a missing argument keeps the format
    treasury.Exception(std::runtime_error("boom"));
    eng::Debug::SetEchoToStderr(true);

    struct Line {
        eng::LogType type;
        std::string text;
    };
    const Line expected[] = {
        {eng::LogType::Error, "Treasury: negative sale -4 ignored"},
        {eng::LogType::Log, "DravoTuCache Treasury begin delay show interstitial ad"},
        {eng::LogType::Warning, "Treasury: {\"kept\": {0}}"},
        {eng::LogType::Warning, "pool {0} of {1} ("},
        {eng::LogType::Exception, "Treasury: boom"},
    };
    const auto lines = logs.entries();
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(lines[i].type, expected[i].type) << i;
        EXPECT_EQ(lines[i].message.rfind(expected[i].text, 0), 0u) << lines[i].message;
    }
}

}  // namespace
}  // namespace RKGame
