// The host's command line: scripted actions and their times, and refusals with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/HostOptions.h"

namespace {

// Puts a program name in front, since a real argument list starts with one. The list is taken by
// value, so the caller's copy stays as it was and can still label a failure.
std::optional<host::HostOptions> Parse(std::vector<const char*> args, std::string& error) {
    args.insert(args.begin(), "tarnwick");
    return host::ParseHostOptions(int(args.size()), args.data(), error);
}

// One long command line mixes plain settings with scripted actions. Only the actions enter the
// list, in the order they were typed, which is why they can be checked by index.
TEST(HostOptions, ReadsScriptedActionsWithAbsoluteAndMarkRelativeTimes) {
    std::string error;
    auto o = Parse({"--fast",
                    "--frames",
                    "900",
                    "--size",
                    "720x1280",
                    "--until-ui",
                    "CoinCell/Count",
                    "--click",
                    "270,900@12",
                    "--click-ui",
                    "FirstLaunch/PlayButton@5",
                    "--resize",
                    "600x1000@+3",
                    "--screenshot",
                    "a.png@+10",
                    "--dump-ui",
                    "end.json",
                    "--drag",
                    "10,20,30,40@7",
                    "--floor",
                    "10"},
                   error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->fast);
    EXPECT_EQ(o->frames, 900);
    EXPECT_EQ(o->width, 720);
    EXPECT_EQ(o->height, 1280);
    EXPECT_EQ(o->untilUi, "CoinCell/Count");
    EXPECT_EQ(o->floor, 10);
    // Click, click-ui, resize, screenshot, dump-ui and drag make six. The size, frame count, floor
    // and --until-ui go into fields of their own.
    ASSERT_EQ(o->actions.size(), 6u);
    using K = host::ScriptedAction::Kind;
    EXPECT_EQ(o->actions[0].kind, K::Click);
    EXPECT_FLOAT_EQ(o->actions[0].x, 270);
    EXPECT_FLOAT_EQ(o->actions[0].y, 900);
    EXPECT_EQ(o->actions[0].at.frame, 12);
    EXPECT_FALSE(o->actions[0].at.afterMark);
    EXPECT_EQ(o->actions[1].kind, K::ClickUi);
    EXPECT_EQ(o->actions[1].target, "FirstLaunch/PlayButton");
    EXPECT_EQ(o->actions[2].kind, K::Resize);
    EXPECT_EQ(o->actions[2].width, 600);
    // The plus sign makes the time relative: "@+3" is 3 frames after the --until-ui mark, whereas
    // "@12" above is frame 12 of the run.
    EXPECT_TRUE(o->actions[2].at.afterMark);
    EXPECT_EQ(o->actions[2].at.frame, 3);
    EXPECT_EQ(o->actions[3].target, "a.png");
    EXPECT_EQ(o->actions[4].kind, K::DumpUi);
    // No "@" was given, so the frame is -1 instead of a count. The run has an end to wait for
    // because --frames is set.
    EXPECT_EQ(o->actions[4].at.frame, -1);  // at the end
    EXPECT_EQ(o->actions[5].kind, K::Drag);
    EXPECT_FLOAT_EQ(o->actions[5].toX, 30);
    EXPECT_FLOAT_EQ(o->actions[5].toY, 40);
}

TEST(HostOptions, LanguageByNameOrLocale) {
    struct Case {
        const char* value;
        gf::Language expected;
    };
    // Covers full names as well as locale codes, with and without region and encoding:
    // "th_TH.UTF-8" is recognised as Thai and a bare "ar" as Arabic.
    for (Case c : {Case{"Japanese", gf::Language::Japanese}, Case{"th_TH.UTF-8", gf::Language::Thai},
                   Case{"ar", gf::Language::Arabic}, Case{"PortuguesePortugal", gf::Language::PortuguesePortugal}}) {
        std::string error;
        auto o = Parse({"--language", c.value}, error);
        ASSERT_TRUE(o) << c.value << ": " << error;
        EXPECT_EQ(o->language, c.expected) << c.value;
    }
    std::string error;
    // An empty command line must parse too, as the result is dereferenced directly. The language
    // then stays Unspecified.
    EXPECT_EQ(Parse({}, error)->language, gf::Language::Unspecified);
}

TEST(HostOptions, RefusesWhatItCannotDo) {
    // Each entry breaks one rule, either in a single value or in a combination: a relative time
    // needs a mark to count from, and a headless run has no picture to save.
    const std::vector<std::vector<const char*>> bad = {
        {"--frames"},  // no value
        {"--frames", "-3"},
        {"--size", "0x100"},
        {"--click", "12@4"},                        // no y
        {"--click", "1,2"},                         // no time
        {"--drag", "1,2,3@4"},                      // no end y
        {"--resize", "100x100@+2"},                 // +N without --until-ui
        {"--headless", "--screenshot", "a.png@3"},  // nothing to read back
        {"--screenshot", "a.png"},                  // never ends
        {"--floor", "0"},
        {"--floor", "3b"},
        {"--bogus"},
        {"--language", "Klingon"},
        {"--language"},
    };
    for (const auto& args : bad) {
        // Fresh for every entry, so a message left by an earlier refusal cannot pass for this
        // one's reason.
        std::string error;
        EXPECT_FALSE(Parse(args, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

}  // namespace
