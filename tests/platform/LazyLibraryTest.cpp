// Libraries opened on first use: the first file that opens is kept, a missing library or function
// is one logged error and a null, never a crash.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/LazyLibrary.h"
#include "support/Headless.h"

using namespace eng;

TEST(LazyLibraryTest, BindsFromTheFirstFileThatOpensAndSaysWhatIsMissing) {
    test::LogCapture log;
    LazyLibrary math({"libtw-no-such-library.so.1", "libm.so.6"});
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(math.Bind(cosine, "cos"));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(log.Count(LogType::Error), 0);

    int (*missing)() = nullptr;
    EXPECT_FALSE(math.Bind(missing, "tw_no_such_function"));
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(log.Contains("has no tw_no_such_function"));

    log.Clear();
    LazyLibrary absent({"libtw-no-such-library.so.1"});
    EXPECT_FALSE(absent.Open());
    EXPECT_FALSE(absent.Bind(missing, "cos"));
    EXPECT_FALSE(absent.Open());
    EXPECT_EQ(log.Count(LogType::Error), 1) << "the missing library is said once";
    EXPECT_TRUE(log.Contains("libtw-no-such-library.so.1"));
}
