// The desktop opener: the address reaches xdg-open as one argument, never through a shell.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/SystemOpener.h"
#include "support/Headless.h"

namespace {

class SystemOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
    }
    void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }

    /// A fake xdg-open that writes each argument it gets on its own line.
    void InstallFakeOpener() {
        const auto script = bin.Write("xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                                      (out.path() / "args").string() + ".tmp\"\nmv \"" +
                                                      (out.path() / "args").string() + ".tmp\" \"" +
                                                      (out.path() / "args").string() + "\"\n");
        chmod(script.c_str(), 0755);
        // The usual tools stay reachable, so a shell would have run the command in the address.
        setenv("PATH", (bin.path().string() + ":/usr/bin:/bin").c_str(), 1);
    }
    std::string WaitForArgs() {
        const auto file = out.path() / "args";
        for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string oldPath;
    test::TempDir bin, out;
};

TEST_F(SystemOpenerTest, TheAddressIsOneArgumentWithNothingRunByAShell) {
    InstallFakeOpener();
    EXPECT_EQ(host::FindDesktopOpener(), (bin.path() / "xdg-open").string());
    const std::string address = "mailto:a@b.c?subject=x y&body=$(touch " + (out.path() / "pwned").string() + ");`id`";
    ASSERT_TRUE(host::OpenWithDesktop(address));
    EXPECT_EQ(WaitForArgs(), address + "\n");
    EXPECT_FALSE(std::filesystem::exists(out.path() / "pwned"));
}

TEST_F(SystemOpenerTest, WithoutAnOpenerNothingStarts) {
    setenv("PATH", bin.path().c_str(), 1);  // an empty folder
    EXPECT_EQ(host::FindDesktopOpener(), "");
    EXPECT_FALSE(host::OpenWithDesktop("https://example.com/"));
}

}  // namespace
