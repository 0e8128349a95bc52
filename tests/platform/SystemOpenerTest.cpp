// The desktop opener: addresses recorded, and with the desktop on handed to xdg-open as one argument.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Player.h"
#include "engine/SystemOpener.h"
#include "support/Headless.h"

using eng::SystemOpener;

namespace {

// The opener's state and PATH both belong to the whole process, so each test starts from a reset
// opener and puts PATH back afterwards.
class SystemOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SystemOpener::Reset();
        // Copied into a string because setenv may invalidate the pointer getenv returned. An unset
        // PATH becomes an empty one.
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    }
    void TearDown() override {
        SystemOpener::Reset();
        setenv("PATH", oldPath.c_str(), 1);
    }
    /// A stand-in xdg-open that writes each argument it got on a line of `argsFile`.
    void FakeOpenerOnPath() {
        // The arguments go to a .tmp file that is then renamed, so ArgsSeen, which waits for the
        // final name, never reads a half-written list. mv is called by its full path because PATH
        // will hold only the bin folder.
        const auto script = bin.Write("xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                                      argsFile().string() + ".tmp\"\n/bin/mv \"" + argsFile().string() +
                                                      ".tmp\" \"" + argsFile().string() + "\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        // PATH is replaced, not extended, so a real xdg-open on the machine cannot be started.
        setenv("PATH", bin.path().c_str(), 1);
    }
    std::filesystem::path argsFile() const { return out.path() / "args"; }
    // The opener runs as a process of its own, so this waits up to 5 s (500 times 10 ms) for its
    // file. If none appears the result is empty. An address split at a space would show up as two
    // lines.
    std::vector<std::string> ArgsSeen() {
        for (int i = 0; i < 500 && !std::filesystem::exists(argsFile()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        std::ifstream in(argsFile());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    test::TempDir bin, out;
    std::string oldPath;
};

TEST_F(SystemOpenerTest, TestsRecordAndTheDesktopGetsTheAddressAsOneArgument) {
    test::LogCapture logs;
    FakeOpenerOnPath();
    EXPECT_TRUE(SystemOpener::Open("https://example.com/a"));
    EXPECT_FALSE(std::filesystem::exists(argsFile())) << "nothing is started while the desktop is off";

    SystemOpener::UseDesktop(true);
    // The space, semicolon, ampersand and $(id) all mean something to a shell, which would split
    // the address and create the file "pwned".
    const std::string tricky = "https://example.com/a b;touch " + (out.path() / "pwned").string() + "&$(id)";
    EXPECT_TRUE(SystemOpener::Open(tricky));
    EXPECT_EQ(ArgsSeen(), (std::vector<std::string>{tricky}));
    // Checked after ArgsSeen, when the opener has already run.
    EXPECT_FALSE(std::filesystem::exists(out.path() / "pwned")) << "no shell reads the address";
    EXPECT_EQ(SystemOpener::Opened(), (std::vector<std::string>{"https://example.com/a", tricky}));
}

TEST_F(SystemOpenerTest, RefusedAddressesAndAMissingOpener) {
    test::LogCapture logs;
    SystemOpener::UseDesktop(true);
    // FakeOpenerOnPath was not called, so the folder is empty.
    setenv("PATH", bin.path().c_str(), 1);  // no xdg-open there
    EXPECT_FALSE(SystemOpener::Open(""));
    EXPECT_FALSE(SystemOpener::Open("--help"));
    EXPECT_FALSE(SystemOpener::Open("https://example.com/"));
    EXPECT_TRUE(logs.Contains("no xdg-open on the PATH"));
    EXPECT_EQ(logs.Count(eng::LogType::Error), 2);
    // The last address is recorded although starting the opener failed; the two refused ones are
    // not.
    EXPECT_EQ(SystemOpener::Opened(), (std::vector<std::string>{"https://example.com/"}));

    // Without an installed handler a page goes to the same opener.
    SystemOpener::UseDesktop(false);
    // With the desktop off the address is only recorded, so no mail program starts.
    eng::Application::SetOpenURLHandler(nullptr);
    eng::Application::OpenURL("mailto:help@example.com");
    EXPECT_EQ(SystemOpener::Opened().back(), "mailto:help@example.com");
}

}  // namespace
