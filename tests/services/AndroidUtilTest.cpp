/*
 * Checks what OpenUrl hands to the system by reading back the opener's list of addresses, the
 * intents the activity started and the captured log. The fixture resets the opener and puts PATH
 * back around each test, since both outlive a single test. One test follows two addresses to their
 * intents, the other makes opening fail.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "android/HostActivity.h"
#include "engine/SystemOpener.h"
#include "services/AndroidUtil.h"
#include "services/ServicesFixture.h"

using namespace RKGame;
using eng::SystemOpener;
using eng::java::HostActivity;

namespace {

class AndroidUtilTest : public test::Services {
protected:
    void SetUp() override {
        Services::SetUp();
        SystemOpener::Reset();
        // getenv gives null for an unset variable, which std::string can't take; the text is
        // copied because setenv may replace the storage.
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    }
    void TearDown() override {
        SystemOpener::Reset();
        setenv("PATH", oldPath.c_str(), 1);
        Services::TearDown();
    }
    std::string oldPath;
    test::TempDir emptyBin;
};

TEST_F(AndroidUtilTest, AddressesGoToTheSystemAsViewIntentsAndTheirQueriesStayOutOfTheLog) {
    const std::string mail = "mailto:help@example.com?subject=Hi&body=secret%20token";
    EXPECT_TRUE(AndroidUtil::OpenUrl("https://example.com/merrowlin/privacy_policy.html"));
    EXPECT_TRUE(AndroidUtil::OpenUrl(mail));
    EXPECT_EQ(SystemOpener::Opened(),
              (std::vector<std::string>{"https://example.com/merrowlin/privacy_policy.html", mail}));
    const auto started = HostActivity::Snapshot().startedActivities;
    // Asserted, not expected, because the lines below index the second intent.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].action, "android.intent.action.VIEW");
    EXPECT_EQ(started[1].data, mail);
    EXPECT_EQ(started[1].flags, 0x10000000);
    EXPECT_FALSE(logs->Contains("secret"));

    // An empty address is refused and leaves no record, so the count stays at two.
    EXPECT_FALSE(AndroidUtil::OpenUrl(""));
    EXPECT_EQ(SystemOpener::Opened().size(), 2u);
}

TEST_F(AndroidUtilTest, AnAddressNothingOpensFailsWithoutShowingItsQuery) {
    SystemOpener::UseDesktop(true);
    setenv("PATH", emptyBin.path().c_str(), 1);  // a desktop without xdg-open
    EXPECT_FALSE(AndroidUtil::OpenUrl("mailto:help@example.com?subject=Hi&body=secret"));
    // The logged address stops before the question mark.
    EXPECT_TRUE(logs->Contains("nothing opens mailto:help@example.com"));
    EXPECT_FALSE(logs->Contains("secret"));
}

}  // namespace
