// Runtime permissions on the desktop: granted at once, every request kept in order.
#include <gtest/gtest.h>

#include "android/Permission.h"

using eng::Permission;

// Requests go into static state shared by the whole process, so the test resets it before its
// first check and again at the end; one request both grants its permissions and adds one entry to
// the history.
TEST(PermissionTest, RequestsAreKeptAndGranted) {
    Permission::Reset();
    EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::FineLocation));
    Permission::RequestUserPermissions({Permission::ExternalStorageWrite, Permission::FineLocation});
    // Asking again for a granted permission still adds an entry of its own.
    Permission::RequestUserPermissions({Permission::FineLocation});
    EXPECT_TRUE(Permission::HasUserAuthorizedPermission("android.permission.ACCESS_FINE_LOCATION"));
    EXPECT_FALSE(Permission::HasUserAuthorizedPermission(Permission::CoarseLocation));
    EXPECT_EQ(Permission::Requests(),
              (std::vector<std::vector<std::string>>{
                  {"android.permission.WRITE_EXTERNAL_STORAGE", "android.permission.ACCESS_FINE_LOCATION"},
                  {"android.permission.ACCESS_FINE_LOCATION"}}));
    Permission::Reset();
    EXPECT_TRUE(Permission::Requests().empty());
}
