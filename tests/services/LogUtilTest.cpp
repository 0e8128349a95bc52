/*
 * Checks LogUtil's console line, its optional file writer and the roll of the daily file, all
 * inside a temporary directory. The clock is fixed at UTC offset 0, so the time in a line and the
 * date in the file name are known beforehand. Lines reach the file through a writer that runs
 * apart from the caller, so a test calls Flush() before it reads the file.
 */
#include <fstream>

#include "engine/WallClock.h"
#include "services/LogUtil.h"
#include "support/Headless.h"

using RKGame::LogUtil;

namespace {

class LogUtilFile : public test::Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        eng::WallClock::SetUtcOffsetMinutes(0);
        eng::WallClock::SetFixed(1714554187000);  // 2024-05-01 09:03:07 UTC
        LogUtil::SetLogDirectory(logDir.path() / "logs");
    }
    void TearDown() override {
        LogUtil::SetEnableLog2File(false);
        LogUtil::Shutdown();
        eng::WallClock::SetUtcOffsetMinutes(std::nullopt);
        Headless::TearDown();
    }
    std::filesystem::path File() const { return logDir.path() / "logs" / "2024-05-01-plinth.log"; }
    void Prefill(uintmax_t bytes) {
        std::filesystem::create_directories(File().parent_path());
        // Opening the stream truncates the file, so it ends up with exactly `bytes` bytes whatever
        // it held before.
        std::ofstream(File(), std::ios::binary) << std::string(bytes, 'x');
    }
    test::TempDir logDir;
};

const std::string kLine = "2024-05-01 09:03:07 I/Ads: OnRewardAdFetchCallback onSuccess";

TEST_F(LogUtilFile, OffByDefaultWithoutWriterOrFile) {
    LogUtil::LogInfo("Ads", "OnRewardAdFetchCallback onSuccess");
    EXPECT_TRUE(logs->Contains(kLine));
    EXPECT_FALSE(LogUtil::WriterRunning());
    EXPECT_FALSE(std::filesystem::exists(logDir.path() / "logs"));
}

TEST_F(LogUtilFile, LinesGoToTheDailyFileWhenOn) {
    LogUtil::SetEnableLog2File(true);
    LogUtil::LogInfo("Ads", "OnRewardAdFetchCallback onSuccess");
    LogUtil::LogInfo("AdsLog", "second");
    LogUtil::Flush();
    EXPECT_TRUE(LogUtil::WriterRunning());
    std::ifstream in(File());
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_EQ(a, kLine);
    EXPECT_EQ(b, "2024-05-01 09:03:07 I/AdsLog: second");
    LogUtil::Shutdown();
    EXPECT_FALSE(LogUtil::WriterRunning());
}

TEST_F(LogUtilFile, RollsOnlyPastTheSizeLimit) {
    // MAXSIZE counts KiB, and the added 1 is the newline. kLine has 60 characters, so a line takes
    // 61 bytes and the first Prefill() writes 5242880 - 61 = 5242819.
    const uintmax_t limit = uintmax_t(LogUtil::MAXSIZE) * 1024, lineBytes = kLine.size() + 1;
    LogUtil::SetEnableLog2File(true);

    Prefill(limit - lineBytes);  // the line brings the file to exactly 5120 KiB
    LogUtil::LogInfo("Ads", "OnRewardAdFetchCallback onSuccess");
    LogUtil::Flush();
    EXPECT_EQ(std::filesystem::file_size(File()), limit);
    EXPECT_FALSE(std::filesystem::exists(File().string() + ".1.BAK"));

    Prefill(limit + 1024 - lineBytes);  // now to 5121 KiB: rolled
    std::ofstream(File().string() + ".1.BAK") << "an older backup";
    LogUtil::LogInfo("Ads", "OnRewardAdFetchCallback onSuccess");
    LogUtil::LogInfo("Ads", "after the roll");
    LogUtil::Flush();
    // The backup includes the line that crossed the limit, so the roll follows that write and the
    // next line opens a new file. With .1.BAK taken, the roll uses the next number and leaves the
    // older backup in place.
    EXPECT_EQ(std::filesystem::file_size(File().string() + ".2.BAK"), limit + 1024);
    std::ifstream in(File());
    std::string only;
    std::getline(in, only);
    EXPECT_EQ(only, "2024-05-01 09:03:07 I/Ads: after the roll");
}

}  // namespace
