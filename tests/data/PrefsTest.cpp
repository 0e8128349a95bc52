// The day record and the text collections in the preferences, read back after a restart.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "data/GameUtil.h"
#include "data/PlatformPrefs.h"
#include "data/UserPrefs.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "support/GameServices.h"
#include "support/Headless.h"

using namespace RKGame;
using Strings = std::vector<std::string>;

namespace {

class PrefsTest : public test::WithGameServices<test::Headless> {
protected:
    // Does not save the preferences first, so a value survives if the test or the code under test
    // has flushed it.
    void Restart() { StartPlayer(); }  // the same user folder
};

TEST_F(PrefsTest, DayRecordSurvivesARestart) {
    {
        // The object registers itself as Instance while it lives and clears that on destruction.
        // The inner scope ends its life before the restart, so the second object has to read the
        // stored record.
        PlatformPrefs prefs;
        EXPECT_EQ(PlatformPrefs::Instance, &prefs);
        prefs.SetOnlineDate(1768400000);
        prefs.SetOnlineTime(4321);
        EXPECT_EQ(prefs.Serialize(), R"({"OnlineDate":1768400000,"OnlineTime":4321})");
        prefs.Save();
    }
    EXPECT_EQ(PlatformPrefs::Instance, nullptr);
    Restart();
    PlatformPrefs again;
    again.Init();
    EXPECT_EQ(again.OnlineDate(), 1768400000);
    EXPECT_EQ(again.OnlineTime(), 4321);
}

TEST_F(PrefsTest, StoredRecordVariants) {
    // The missing date falls back to this moment in whole seconds: 1768400000123 ms becomes
    // 1768400000.
    eng::WallClock::SetFixed(1768400000123);
    struct Case {
        const char* text;
        int64_t date;
        int time;
        bool warned;
    };
    // The two fields are judged separately. A time of 1.5 becomes 0 while the date 12 is kept, and
    // an unusable date becomes 0 while the time 7 is kept. A record without a date, or one that
    // cannot be parsed at all, gets the current time instead. A date stored as text gives 0
    // without a warning.
    const Case cases[] = {
        {"", 1768400000, 0, false},                                  // never written: today
        {"{}", 1768400000, 0, false},
        {R"({"OnlineDate":"2026-01-14","OnlineTime":5})", 0, 5, false},  // the earliest day
        {R"({"OnlineDate":3000000000,"OnlineTime":7})", 3000000000, 7, false},
        {R"({"OnlineDate":12,"OnlineTime":1.5})", 12, 0, true},
        {R"({"OnlineDate":1000000000000000000,"OnlineTime":7})", 0, 7, true},  // would overflow in milliseconds
        {R"({"OnlineDate":1e18,"OnlineTime":7})", 0, 7, true},
        {R"({"OnlineDate":-5,"OnlineTime":7})", 0, 7, true},
        {R"({"OnlineDate":253402300799,"OnlineTime":7})", 253402300799, 7, false},  // the last second of 9999
        {"not json", 1768400000, 0, true},
    };
    for (auto& c : cases) {
        // Removes the warnings of the previous case, which would otherwise count for this one.
        logs->Clear();
        PlatformPrefs prefs;
        prefs.Deserialize(c.text);
        EXPECT_EQ(prefs.OnlineDate(), c.date) << c.text;
        EXPECT_EQ(prefs.OnlineTime(), c.time) << c.text;
        EXPECT_EQ(logs->Count(eng::LogType::Warning) > 0, c.warned) << c.text;
    }
}

TEST_F(PrefsTest, CollectionsRoundTripAcrossARestart) {
    const Strings fallback{"default"};
    // The fallback applies to a key that has not been written. A stored empty collection has to
    // read back as empty instead.
    EXPECT_EQ(UserPrefs::GetCollectionAsList("urls", fallback), fallback);

    UserPrefs::SetCollection("urls", Strings{"http://a/1.png", "http://b/2.png"});
    UserPrefs::SetCollection("empty", Strings{});
    UserPrefs::SetCollection("linked", std::list<std::string>{"x", "y"});
    // A null collection is stored like an empty one, so it later reads as empty and does not bring
    // back the fallback.
    const Strings* missing = nullptr;
    UserPrefs::SetCollection("missing", missing);
    EXPECT_EQ(eng::PlayerPrefs::GetString("urls"), "http://a/1.png,http://b/2.png");
    // Empty collections are stored as a marker text, which keeps them apart from a key without a
    // value.
    EXPECT_EQ(eng::PlayerPrefs::GetString("empty"), UserPrefs::EmptyCollectionValue);
    EXPECT_EQ(std::string(UserPrefs::EmptyCollectionValue).size(), 47u);
    eng::PlayerPrefs::Save();  // SetCollection itself leaves flushing to the caller

    Restart();
    EXPECT_TRUE(UserPrefs::HasKey("urls"));
    EXPECT_EQ(UserPrefs::GetCollectionAsList("urls", fallback), (Strings{"http://a/1.png", "http://b/2.png"}));
    EXPECT_TRUE(UserPrefs::GetCollectionAsList("empty", fallback).empty());
    EXPECT_TRUE(UserPrefs::GetCollectionAsList("missing", fallback).empty());
    EXPECT_EQ(UserPrefs::GetCollectionAsLinkedList("linked"), (std::list<std::string>{"x", "y"}));
    EXPECT_EQ(UserPrefs::GetCollectionAsLinkedList("never", {"d"}), (std::list<std::string>{"d"}));
}

TEST_F(PrefsTest, AccountCreationTime) {
    EXPECT_EQ(GameUtil::GetCreateAccountTime(), 0);
    // Text that is not a number, the largest 64-bit value and a negative number all read as 0, the
    // same as no record.
    for (const char* bad : {"abc", "9223372036854775807", "-1"}) {
        eng::PlayerPrefs::SetString(GameUtil::CreateAccountTimeKey, bad);
        EXPECT_EQ(GameUtil::GetCreateAccountTime(), 0) << bad;
    }
    // The 999 ms are cut off and not rounded up, so the stored second stays 1768400000.
    eng::WallClock::SetFixed(1768400000999);
    GameUtil::RecordCreateAccountTime();  // flushes by itself
    Restart();
    EXPECT_EQ(eng::PlayerPrefs::GetString(GameUtil::CreateAccountTimeKey), "1768400000");
    EXPECT_EQ(GameUtil::GetCreateAccountTime(), 1768400000);
}

}  // namespace
