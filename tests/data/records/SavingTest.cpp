// The debounced save on the game clock, the flush on pause and quit, and the proxy registry.
#include "RecordsFixture.h"

#include <functional>
#include <iterator>

#include "engine/Player.h"

using namespace RKGame;

namespace {

using Saving = test::Records;

// Runs without Init(), so no proxy asks for saves of its own and each counter shows only the
// requests made here.
TEST_F(Saving, RequestsForOneKeyCollapseIntoOneWriteHalfASecondAfterTheLast) {
    auto* helper = DataSavingHelper::Instance();
    ASSERT_NE(helper, nullptr);
    int writes = 0;
    for (int i = 0; i < 10; ++i) {  // ten requests within 0.3 s
        helper->Save("A", [&writes] { ++writes; });
        RunFrames(1, 0.03f);
    }
    // The last request has already had a frame of 0.03 s, so this stops short of the 0.5 s
    // debounce and the next step takes it to 0.53 s.
    Advance(0.4f);  // 0.43 s after the last request
    EXPECT_EQ(writes, 0);
    Advance(0.1f);
    EXPECT_EQ(writes, 1);
    // The nine earlier callbacks were replaced and not queued; a queue would raise the count here.
    Advance(2.0f);
    EXPECT_EQ(writes, 1);

    // Two keys run independently.
    int a = 0, b = 0;
    helper->Save("A", [&a] { ++a; });
    Advance(0.2f);
    helper->Save("B", [&b] { ++b; });
    // A is now 0.55 s old and B 0.35 s, so a timer shared by both keys would fail one of the two
    // checks.
    Advance(0.35f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    Advance(0.2f);
    EXPECT_EQ(b, 1);

    // A request every 0.4 s keeps postponing the write until the requests pause.
    int c = 0;
    for (int i = 0; i < 5; ++i) {
        helper->Save("C", [&c] { ++c; });
        Advance(0.4f);
    }
    // Two seconds have passed since the first request, but a new one always came before 0.5 s were
    // up. There is no upper limit on the postponement.
    EXPECT_EQ(c, 0);
    Advance(0.15f);
    EXPECT_EQ(c, 1);

    // While game time stands still the write waits.
    int d = 0;
    helper->Save("D", [&d] { ++d; });
    // Frames keep running at time scale 0 but add no game time, so the 3 s below count as nothing
    // for the debounce.
    eng::Time::set_timeScale(0.0f);
    Advance(3.0f);
    EXPECT_EQ(d, 0);
    // Must be back at 1 before the next Advance, or the request for D would never come due.
    eng::Time::set_timeScale(1.0f);
    Advance(0.6f);
    EXPECT_EQ(d, 1);
}

TEST_F(Saving, TenInventoryChangesGiveOneWriteWithTheLastState) {
    Init();
    // Lets the saves that a new player's start asks for run out, so that what reaches the file
    // later comes from the changes below.
    Advance(0.6f);
    for (int i = 0; i < 10; ++i) {
        Items().AddItem(2, 1);
        RunFrames(1, 0.03f);
    }
    Advance(0.4f);
    // The closing brace is part of the search text, so 10 cannot match a longer number such as
    // 100.
    EXPECT_EQ(OnDisk("ItemProxy").find(R"({"itemId":2,"count":10})"), std::string::npos);
    Advance(0.1f);
    EXPECT_NE(OnDisk("ItemProxy").find(R"({"itemId":2,"count":10})"), std::string::npos);

    // The user and the inventory changed in the same frame: two records, each 0.5 s later.
    User().AddDiamond(5);
    // Asked for in the same frame as the diamonds but under another key, so neither request
    // replaces or delays the other.
    Items().AddItem(1, 9);
    Advance(0.4f);
    EXPECT_EQ(OnDisk("UserProxy").find(R"("Diamond":5)"), std::string::npos);
    Advance(0.15f);
    EXPECT_NE(OnDisk("UserProxy").find(R"("Diamond":5)"), std::string::npos);
    EXPECT_NE(OnDisk("ItemProxy").find(R"({"itemId":1,"count":9})"), std::string::npos);
}

TEST_F(Saving, PauseAndQuitWriteWhatIsWaiting) {
    Init();
    Advance(0.6f);
    Items().AddItem(1, 33);
    User().AddDiamond(2);
    // No frame runs between the changes and the checks, so the texts can only have reached the
    // file through the pause itself.
    player->Pause(true);  // the app goes to the background; the system may kill it now
    EXPECT_NE(OnDisk("ItemProxy").find(R"({"itemId":1,"count":33})"), std::string::npos);
    EXPECT_NE(OnDisk("UserProxy").find(R"("Diamond":2)"), std::string::npos);
    // The requests were used up by the pause, so the debounce has nothing left to run after the
    // resume.
    EXPECT_EQ(DataSavingHelper::Instance()->PendingCount(), 0u);
    player->Pause(false);

    Porters().SavePaidPrice(1, 45);
    player->Quit();
    EXPECT_NE(OnDisk("RecruitmentProxy").find(R"("PaidPrice":45)"), std::string::npos);

    // The factory upgrades are stored under the key "FlowLineProxy", which is why the check below
    // looks there.
    Factory().SetDataLevelUp(1, FactoryUpgradeType::WorkerSpeed);
    DataSavingHelper::FlushAll();
    EXPECT_NE(OnDisk("FlowLineProxy").find(R"("LevelWorkerProductSpeed":1)"), std::string::npos);
    Advance(1.0f);  // the flushed write does not run a second time
    EXPECT_EQ(DataSavingHelper::Instance()->PendingCount(), 0u);
}

// Milliseconds, read through FakeClock. It stands at namespace scope so that the cases below can
// move it without a capture, and it moves only when a test changes it.
int64_t g_fakeNow = 0;
int64_t FakeClock() { return g_fakeNow; }

// Saving has two stages here. The debounce on game time writes a record into the settings store,
// and the file follows at most once per gap, measured on the clock given to SetFlushGap. TearDown
// puts the normal gap back.
TEST_F(Saving, TheFileIsReplacedAtMostOncePerGapAndWhatIsOwedReachesItOnPauseAndQuit) {
    g_fakeNow = 50'000;
    DataSavingHelper::SetFlushGap(1000, FakeClock);
    Init();
    Advance(0.6f);
    // The start's records may still be owed to the file. One full gap and one frame bring it up to
    // date, which the two asserts confirm before the cases begin.
    g_fakeNow += 1000;
    RunFrames(1, kDt);
    ASSERT_FALSE(OnDisk("ItemProxy").empty());
    ASSERT_FALSE(DataSavingHelper::FlushOwed());

    // `then` is what happens while a write is owed, and `onDisk` tells whether the file must have
    // caught up one frame later.
    struct Case {
        const char* what;
        std::function<void()> then;
        bool onDisk;
    };
    // 999 and 1000 stand on both sides of the gap. In the third case the clock falls from 52,999
    // to -7,001; a plain "now minus last flush" would then hold the file back for a minute, so a
    // clock that runs backwards has to count as a gap that is over.
    const Case cases[] = {
        {"less than the gap passes", [] { g_fakeNow += 999; }, false},
        {"the gap passes", [] { g_fakeNow += 1000; }, true},
        {"the clock goes back", [] { g_fakeNow -= 60'000; }, true},
        {"the app pauses",
         [this] {
             // Resumed at once, so that the frame after it and the later cases have a running
             // player.
             player->Pause(true);
             player->Pause(false);
         },
         true},
        {"the app quits", [this] { player->Quit(); }, true},
        {"everything is flushed", [] { DataSavingHelper::FlushAll(); }, true},
    };
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // Each case adds one coin, so the count is new every time (1 in the first case, 6 in the
        // last) and cannot match a text left by an earlier case.
        const std::string count = test::Cat({R"({"itemId":1,"count":)", std::to_string(i + 1), "}"});
        Items().AddItem(1, 1);
        Advance(0.6f);  // the write ran into the store's memory, the file waits for the gap
        ASSERT_NE(Stored("ItemProxy").find(count), std::string::npos);
        ASSERT_EQ(OnDisk("ItemProxy").find(count), std::string::npos);
        ASSERT_TRUE(DataSavingHelper::FlushOwed());
        c.then();
        // A flush that depends on the clock is only noticed in a frame, so moving g_fakeNow alone
        // would change nothing.
        RunFrames(1, kDt);
        EXPECT_EQ(OnDisk("ItemProxy").find(count) != std::string::npos, c.onDisk);
        EXPECT_EQ(DataSavingHelper::FlushOwed(), !c.onDisk);
        if (!c.onDisk) DataSavingHelper::FlushAll();  // each case starts just after a flush
        ASSERT_NE(OnDisk("ItemProxy").find(count), std::string::npos);
    }

    // A player that ends without a quit writes what is owed too.
    Items().AddItem(1, 1);
    Advance(0.6f);
    ASSERT_TRUE(DataSavingHelper::FlushOwed());
    // Restart() stops the player without Quit(). The seventh coin has to be in the file by then,
    // because the new player reads its records from there.
    Restart();
    EXPECT_NE(OnDisk("ItemProxy").find(R"({"itemId":1,"count":7})"), std::string::npos);
    EXPECT_EQ(Items().ItemCount(1), 7);
}

// A minimal proxy that counts the calls of its two hooks.
class NamedProxy final : public BaseProxy {
public:
    // `removed` belongs to the caller and must outlive the proxy; null means that removals are not
    // counted.
    explicit NamedProxy(std::string name, int* removed = nullptr) : BaseProxy(std::move(name)), removed_(removed) {}
    void OnRegister() override { ++registered; }
    void OnRemove() override {
        if (removed_) ++*removed_;
    }
    int registered = 0;

private:
    int* removed_;
};

TEST_F(Saving, RegistryByName) {
    auto& m = ProxyManager::Instance();
    // The typed getters give null until InitProxy has run, so code that runs earlier has to check.
    EXPECT_EQ(ProxyManager::UserProxy(), nullptr);  // before InitProxy
    EXPECT_EQ(m.RetrieveProxy("Nobody"), nullptr);
    EXPECT_EQ(m.RemoveProxy("Nobody"), nullptr);
    EXPECT_FALSE(m.HasProxy("Nobody"));
    EXPECT_EQ(NamedProxy("").ProxyName(), "Proxy");

    int removedFirst = 0, removedSecond = 0;
    auto first = std::make_shared<NamedProxy>("Extra", &removedFirst);
    auto second = std::make_shared<NamedProxy>("Extra", &removedSecond);
    m.RegisterProxy(first);
    m.RegisterProxy(second);
    EXPECT_EQ(first->registered, 1);
    EXPECT_EQ(second->registered, 1);
    EXPECT_EQ(removedFirst, 0);  // replaced without OnRemove
    EXPECT_EQ(m.RetrieveProxy("Extra"), second.get());
    // Asking for a registered name with the wrong type gives null and not a badly cast pointer.
    EXPECT_EQ(m.RetrieveProxy<UserProxy>("Extra"), nullptr);
    // Removal calls OnRemove and hands the proxy back, so the caller can keep it alive after the
    // registry has let go.
    EXPECT_EQ(m.RemoveProxy("Extra"), second);
    EXPECT_EQ(removedSecond, 1);
    EXPECT_FALSE(m.HasProxy("Extra"));

    Init();
    // This proxy's registered name differs from its class name. A lookup by text must use
    // "FlowLineProxy".
    EXPECT_EQ(ProxyManager::FactoryImprovementProxy(), m.RetrieveProxy("FlowLineProxy"));
    EXPECT_NE(ProxyManager::AdProxy(), nullptr);
}

}  // namespace
