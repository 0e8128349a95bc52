// Every file the game writes, damaged in every way we know of, and saving that fails: the packaged game
// starts, keeps the damaged file aside, tells the player in their language, and plays on from defaults.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <algorithm>
#include <string>
#include <vector>

#include "PlaythroughDriver.h"
#include "world/actors/CarryItemHelper.h"
#include "data/GameText.h"
#include "data/records/DataSavingHelper.h"
#include "data/records/UserProxy.h"
#include "engine/AtomicFile.h"
#include "engine/Json.h"
#include "engine/StoreHealth.h"
#include "engine/WallClock.h"
#include "engine/ui/Text.h"
#include "framework/LocalizationComponent.h"
#include "framework/SettingComponent.h"
#include "game/SaveWatch.h"
#include "ui/GlobalToast.h"
#include "ui/UIComponentExtend.h"
#include "world/Building.h"
#include "world/GoodsStorage.h"
#include "world/Producer.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using namespace RKGame;

class DamagedStores : public PlaythroughDriver {
protected:
    // The bot's frames move the wall clock as real play would; the gap between file writes follows it,
    // so a write that fails is tried within the seconds these tests play.
    void SetUp() override {
        PlaythroughDriver::SetUp();
        DataSavingHelper::SetFlushGap(DataSavingHelper::kFlushGapMillis, [] { return eng::WallClock::UnixMillis(); });
    }
    void TearDown() override {
        DataSavingHelper::SetFlushGap(DataSavingHelper::kFlushGapMillis);
        eng::AtomicFile::SetWriteErrorForTest(0);
        std::error_code ec;
        fs::permissions(userDir.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        PlaythroughDriver::TearDown();
    }

    /// Empties the user folder and plays a little, so that every store exists and holds a record.
    void PlayAFewSeconds() {
        StopPlayer();
        for (auto& e : fs::directory_iterator(userDir.path())) fs::remove_all(e.path());
        ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
        ASSERT_TRUE(PlayUntil([] { return Coins() > 0; }, 120)) << Report();
        PlayFor(2);
        StopPlayer();
    }
    void PlayFor(float seconds) {
        const float until = eng::Time::time() + seconds;
        PlayUntil(
            [&] {
                WatchToasts();
                return eng::Time::time() >= until;
            },
            seconds + 1);
    }
    void IdleFor(float seconds) {
        const float until = eng::Time::time() + seconds;
        Wait(
            [&] {
                WatchToasts();
                return eng::Time::time() >= until;
            },
            int(seconds / kDt) + 2);
    }
    /// Keeps the text of every toast shown, once per showing.
    void WatchToasts() {
        auto* toast = UIComponentExtend::GetUIForm<GlobalToast>(GameEntry::UI(), UIFormType::GlobalToast);
        const std::string text = toast && toast->TextLab() ? toast->TextLab()->text() : std::string();
        if (!text.empty() && text != shownNow) toasts.push_back(text);
        shownNow = text;
    }
    /// Starts the game on the (damaged) folder, taps play and plays on for a while.
    void StartAndPlay() {
        toasts.clear();
        shownNow.clear();
        ReleaseFinger();
        InterAdUtils::Reset();
        Boot();
        for (int i = 0; i < 400 && !PlayButton() && !InPlay(); ++i) {
            Frame();
            WatchToasts();
        }
        if (PlayButton()) {
            TapObject(PlayButton());
            ReleaseFinger();
        }
        ASSERT_TRUE(Wait(
            [&] {
                WatchToasts();
                return InPlay();
            },
            900))
            << Report();
        PlayFor(8);
    }
    static std::string Text(std::string_view key) { return GameText::Get(key); }
    int Told(std::string_view key) const { return int(std::count(toasts.begin(), toasts.end(), Text(key))); }

    std::vector<fs::path> Aside() const {
        std::vector<fs::path> out;
        for (auto& e : fs::recursive_directory_iterator(userDir.path()))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
        return out;
    }
    /// Nothing absurd on the floor: a real level, a bounded count of units, a stack that fits.
    void ExpectSaneFloor() {
        UserProxy* user = ProxyManager::UserProxy();
        ASSERT_NE(user, nullptr);
        EXPECT_GE(user->Level(), 1);
        EXPECT_LE(user->Level(), user->LevelCount());
        EXPECT_EQ(GM().currentLevelNumber(), user->Level());
        EXPECT_LT(GM().allElements().size(), 2000u);
        if (Boss* boss = TheBoss()) {
            if (auto* stack = boss->GetComponent<CarryItemHelper>()) {
                EXPECT_LE(stack->Count(), CarryItemHelper::MaxRestoredStack);
            }
        }
        EXPECT_EQ(logs->Count(eng::LogType::Exception), 0) << Report();
    }
    std::string Read(const std::string& name) const {
        return eng::AtomicFile::Read(userDir.path() / name).value_or("");
    }
    void Write(const std::string& name, const std::string& text) const {
        fs::remove_all(userDir.path() / name);
        userDir.Write(name, text);
    }
    /// The settings file with one record replaced by `text`.
    void ReplaceRecord(const std::string& record, const std::string& text) const {
        eng::Json settings = eng::Json::parse(Read("settings.json"));
        settings[record] = text;
        Write("settings.json", settings.dump(2));
    }

    std::vector<std::string> toasts;
    std::string shownNow;
};

std::string Deep(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

// Damage to whole files: each is moved aside and the player hears that the saved progress was kept aside.
TEST_F(DamagedStores, DamagedFilesAreKeptAsideAndThePlayerIsTold) {
    struct Case {
        const char* what;
        const char* file;
        std::function<std::string(const std::string&)> damage;  ///< from the good content; empty: a folder
    };
    auto text = [](std::string t) { return [t](const std::string&) { return t; }; };
    const Case cases[] = {
        {"settings cut short", "settings.json", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
        {"settings of garbage", "settings.json", text(std::string("\x00\xff\x13garbage\x80", 11))},
        {"empty settings", "settings.json", text("")},
        {"settings not an object", "settings.json", text("[1, 2, 3]")},
        {"settings with NaN", "settings.json", text(R"({"EULA": NaN})")},
        {"settings nested deep", "settings.json", text(Deep(100000))},
        {"settings: a folder in its place", "settings.json", nullptr},
        {"prefs cut short", "prefs.json", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
        {"prefs of garbage", "prefs.json", text("\x7f\x45garbage")},
        {"prefs not an object", "prefs.json", text("\"prefs\"")},
        {"prefs: a folder in its place", "prefs.json", nullptr},
        {"device id of control characters", "device_id", text(std::string("\x01\x02\x03", 3))},
        {"device id: a folder in its place", "device_id", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(PlayAFewSeconds());
        if (!fs::exists(userDir.path() / c.file)) {
            ADD_FAILURE() << c.file << " was not written by a short play";
            continue;
        }
        const std::string good = Read(c.file);
        if (c.damage) {
            Write(c.file, c.damage(good));
        } else {
            fs::remove_all(userDir.path() / c.file);
            userDir.Write(std::string(c.file) + "/inside", "x");
        }
        logs->Clear();
        ASSERT_NO_FATAL_FAILURE(StartAndPlay());
        const auto aside = Aside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0].parent_path(), userDir.path());
        if (c.damage)
            EXPECT_EQ(*eng::AtomicFile::Read(aside[0]), c.damage(good));
        else
            EXPECT_TRUE(fs::is_directory(aside[0]));
        EXPECT_TRUE(Told(GameText::SaveKeptAside)) << Report();
        EXPECT_FALSE(Told(GameText::CannotSave));
        ExpectSaneFloor();
        // The game saves over the defaults again.
        DataSavingHelper::FlushAll();
        GameEntry::Setting()->Save();
        EXPECT_TRUE(fs::is_regular_file(userDir.path() / "settings.json"));
        EXPECT_FALSE(eng::StoreHealth::Failing());
    }
}

// Damage inside the settings: a record that does not read is kept under a side key, the others stay,
// and values that read but make no sense are bounded.
TEST_F(DamagedStores, DamagedRecordsAreKeptAsideOrBounded) {
    struct Case {
        const char* what;
        const char* record;
        const char* text;
        bool keptAside;
    };
    const Case cases[] = {
        {"wrong type", "UserProxy", R"({"Level":"three"})", true},
        {"number as a string", "ItemProxy", R"({"items":[{"itemId":1,"count":"40"}]})", true},
        {"null list", "ItemProxy", R"({"items":null})", true},
        {"not JSON", "BuildingProxy", "{\"m_buildings\":[", true},
        {"nested deep", "RecruitmentProxy",
         "{\"AiPorterDataList\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]"
         "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]}",
         true},
        {"negative level", "UserProxy", R"({"Level":-7})", false},
        {"huge level", "UserProxy", R"({"Level":2000000000})", false},
        {"huge stack", "ItemProxy", R"({"items":[{"itemId":1,"count":10},{"itemId":12,"count":2000000000}]})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(PlayAFewSeconds());
        ReplaceRecord(c.record, c.text);
        logs->Clear();
        ASSERT_NO_FATAL_FAILURE(StartAndPlay());
        const std::string side = std::string(c.record) + BaseProxy::DamagedSuffix;
        EXPECT_EQ(GameEntry::Setting()->HasSetting(side), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(GameEntry::Setting()->GetString(side), c.text);
            EXPECT_TRUE(Told(GameText::SaveKeptAside)) << Report();
        }
        ExpectSaneFloor();
    }
}

// A huge saved count in a storage builds what fits, not one unit per count.
TEST_F(DamagedStores, AHugeStoredStorageCountBuildsWhatFits) {
    ASSERT_NO_FATAL_FAILURE(PlayAFewSeconds());
    eng::Json settings = eng::Json::parse(Read("settings.json"));
    eng::Json floor = eng::Json::parse(settings["BuildingProxy"].get<std::string>());
    int changed = 0;
    for (const char* list : {"Buildings", "m_buildings"})
        for (auto& b : floor[list])
            if (b.is_object() && !b["resourceCount"].empty()) {
                for (auto& n : b["resourceCount"]) n = 2000000000;
                ++changed;
            }
    ASSERT_GT(changed, 0);
    settings["BuildingProxy"] = floor.dump();
    Write("settings.json", settings.dump(2));
    ASSERT_NO_FATAL_FAILURE(StartAndPlay());
    for (const auto& ref : GM().GoodsStorages()) {
        if (GoodsStorage* storage = ref.get()) {
            EXPECT_LE(storage->ItemCount(), std::max(storage->capacity(), Producer::MaxRestoredItems));
        }
    }
    ExpectSaneFloor();
}

// Saving that fails (a read-only folder, a full disk): the player is told once, play goes on, the record
// stays in memory, and the first retry after the fault clears writes it all.
TEST_F(DamagedStores, SavesThatFailAreToldOnceRetriedAndLoseNothing) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> fault;
    };
    const Case cases[] = {
        {"read-only folder",
         [](const fs::path& dir) {
             // Root writes anywhere: the refusal is simulated as the kernel would give it.
             if (::geteuid() == 0)
                 eng::AtomicFile::SetWriteErrorForTest(EACCES);
             else
                 fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
         }},
        {"full disk", [](const fs::path&) { eng::AtomicFile::SetWriteErrorForTest(ENOSPC); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(PlayAFewSeconds());
        ASSERT_NO_FATAL_FAILURE(StartAndPlay());
        c.fault(userDir.path());
        toasts.clear();
        // The boss stands still, so only the record's own changes and the floor's production save.
        ReleaseFinger();
        const int coins = Coins();
        ProxyManager::ItemProxy()->AddItem(ItemProxy::kCoinId, 123);
        IdleFor(30);
        EXPECT_TRUE(eng::StoreHealth::Failing());
        EXPECT_EQ(Told(GameText::CannotSave), 1) << "not told, or told more than once\n" << Report();
        EXPECT_TRUE(InPlay());
        EXPECT_GT(Coins(), coins + 100);  // kept in memory (the idle boss may still pay a pad a little)
        auto storedCoins = [&] {
            const auto items =
                eng::Json::parse(eng::Json::parse(Read("settings.json"))["ItemProxy"].get<std::string>());
            for (auto& item : items["items"])
                if (item["itemId"] == ItemProxy::kCoinId) return item["count"].get<int>();
            return -1;
        };
        EXPECT_LT(storedCoins(), coins + 100);  // nothing could be written

        // The fault clears: the next retry writes what is in memory.
        eng::AtomicFile::SetWriteErrorForTest(0);
        fs::permissions(userDir.path(), fs::perms::owner_all, fs::perm_options::add);
        IdleFor(float(SaveWatch::RetryMillis) / 1000.0f + 1.0f);
        EXPECT_FALSE(eng::StoreHealth::Failing());
        EXPECT_GT(storedCoins(), coins + 100);
        ExpectSaneFloor();
    }
}

}  // namespace
}  // namespace test
