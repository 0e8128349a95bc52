// Addresses handed to the system and the crash reporter.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/CrashReporter.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "support/Headless.h"

using namespace eng;

TEST(SystemServicesTest, AddressesGoToTheInstalledOpenerOrTheLog) {
    test::LogCapture logs;
    Application::SetOpenURLHandler(nullptr);
    Application::OpenURL("https://example.com/a");
    EXPECT_TRUE(logs.Contains("OpenURL: https://example.com/a"));

    std::vector<std::string> opened;
    // The address arrives as a view and is stored as a copy. It is recorded before the throw, so
    // the failing call is still counted.
    Application::SetOpenURLHandler([&](std::string_view url) {
        opened.emplace_back(url);
        if (url == "mailto:boom") throw std::runtime_error("no mail app");
    });
    Application::OpenURL("mailto:help@example.com");
    Application::OpenURL("");
    Application::OpenURL("mailto:boom");
    // The handler refers to the local list, so it is removed before that list goes away.
    Application::SetOpenURLHandler(nullptr);
    // The empty address never reached the handler, and the exception from the last one was logged
    // instead of leaving OpenURL.
    EXPECT_EQ(opened, (std::vector<std::string>{"mailto:help@example.com", "mailto:boom"}));
    EXPECT_TRUE(logs.Contains("no mail app"));
}

TEST(SystemServicesTest, TheCrashReporterKeepsCaughtAndUnhandledExceptionsOnceStarted) {
    CrashReporter::Reset();
    // Logged before Start, so it is not kept, while the direct report on the next line is kept
    // even then.
    Debug::LogException("before start");
    CrashReporter::ReportException("parse config", "bad json");
    CrashReporter::Start();
    // A second Start must not listen twice, or the exception below would be reported twice.
    CrashReporter::Start();
    // SafeInvoke catches the exception, and the reporter files it as "unhandled".
    SafeInvoke([] { throw std::runtime_error("escaped a hook"); });
    Debug::LogError("an error is not an exception");

    const auto reports = CrashReporter::Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].label, "parse config");
    EXPECT_EQ(reports[0].message, "bad json");
    EXPECT_EQ(reports[1].label, "unhandled");
    // Searched for, not compared whole, so the message may carry more text.
    EXPECT_NE(reports[1].message.find("escaped a hook"), std::string::npos);
    CrashReporter::Reset();
    EXPECT_FALSE(CrashReporter::IsStarted());
    EXPECT_TRUE(CrashReporter::Reports().empty());
}
