#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "android/HostActivity.h"
#include "services/AndroidUtil.h"
#include "services/ServicesFixture.h"

using namespace RKGame;
using eng::java::HostActivity;

namespace {

class AndroidUtilTest : public test::Services {
protected:
    void TearDown() override {
        HostActivity::SetSystemOpener(nullptr);
        Services::TearDown();
    }
};

TEST_F(AndroidUtilTest, AddressesGoToTheHostAsViewIntents) {
    const std::string mail = "mailto:help@example.com?subject=Hi&body=secret%20token";
    EXPECT_TRUE(AndroidUtil::OpenUrl("https://example.com/merrowlin/privacy_policy.html"));
    EXPECT_TRUE(AndroidUtil::OpenUrl(mail));
    EXPECT_EQ(HostActivity::OpenedAddresses(),
              (std::vector<std::string>{"https://example.com/merrowlin/privacy_policy.html", mail}));
    const auto started = HostActivity::Snapshot().startedActivities;
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].action, "android.intent.action.VIEW");
    EXPECT_EQ(started[1].flags, AndroidUtil::FlagActivityNewTask);
    EXPECT_FALSE(logs->Contains("secret"));  // a mail body never reaches the log

    EXPECT_FALSE(AndroidUtil::OpenUrl(""));
    EXPECT_EQ(HostActivity::OpenedAddresses().size(), 2u);
}

TEST_F(AndroidUtilTest, AnAddressNothingOpensIsReportedWithoutItsQuery) {
    std::vector<std::string> offered;
    HostActivity::SetSystemOpener([&](const std::string& address) {
        offered.push_back(address);
        return false;
    });
    EXPECT_FALSE(AndroidUtil::OpenUrl("mailto:help@example.com?subject=Hi&body=secret"));
    EXPECT_EQ(offered, std::vector<std::string>{"mailto:help@example.com?subject=Hi&body=secret"});
    EXPECT_TRUE(HostActivity::OpenedAddresses().empty());
    EXPECT_TRUE(logs->Contains("nothing opens mailto:help@example.com"));
    EXPECT_FALSE(logs->Contains("secret"));

    HostActivity::SetSystemOpener([](const std::string&) { return true; });
    EXPECT_TRUE(AndroidUtil::OpenUrl("https://example.com/"));
}

TEST_F(AndroidUtilTest, SystemAppSettingOpensThisAppsDetails) {
    AndroidUtil::OpenSystemAppSetting();
    const auto started = HostActivity::Snapshot().startedActivities;
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].action, "android.settings.SETTINGS");
    EXPECT_EQ(started[0].data, "package:com.tarnwick.test");
    EXPECT_EQ(started[0].component, "com.android.settings/com.android.settings.applications.InstalledAppDetails");
    EXPECT_EQ(started[0].categories, std::vector<std::string>{"android.intent.category.DEFAULT"});
    EXPECT_EQ(started[0].flags, 0x10000000);
}

}  // namespace
