// Saving a store that has not changed leaves its file alone; any change is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/AtomicFile.h"
#include "FrameworkFixture.h"

namespace {

class SettingSave : public test::FrameworkTest {
protected:
    gf::SettingComponent* store() const { return Get<gf::SettingComponent>(); }
    std::string File() const { return *eng::AtomicFile::Read(store()->FilePath()); }
};

TEST_F(SettingSave, UnchangedStoreKeepsItsFile) {
    store()->SetInt("Setting.QualityLevel", 3);
    store()->SetFloat("Setting.MusicVolume", 1.0f);
    ASSERT_TRUE(store()->Save());
    const auto path = store()->FilePath();
    const auto written = std::filesystem::last_write_time(path);

    // The same values again, then a save: nothing to write.
    std::filesystem::last_write_time(path, written - std::chrono::hours(1));
    store()->SetInt("Setting.QualityLevel", 3);
    store()->SetFloat("Setting.MusicVolume", 1.0f);
    ASSERT_TRUE(store()->Save());
    EXPECT_EQ(std::filesystem::last_write_time(path), written - std::chrono::hours(1));

    // A value of another kind is a change, and so is a removed file.
    store()->SetInt("Setting.MusicVolume", 1);
    ASSERT_TRUE(store()->Save());
    EXPECT_NE(std::filesystem::last_write_time(path), written - std::chrono::hours(1));
    EXPECT_EQ(store()->GetInt("Setting.MusicVolume"), 1);
    std::filesystem::remove(path);
    ASSERT_TRUE(store()->Save());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(File().find("Setting.QualityLevel"), std::string::npos);
}

}  // namespace
