// The event component: later-frame delivery, immediate delivery, pooled arguments.
#include <gtest/gtest.h>

#include "FrameworkFixture.h"

using namespace gf;
using test::FrameworkTest;

namespace {

// Pooled arguments with a number to recognise them by. The count of clears is shared by all
// instances and is not reset between tests, so a test compares it with a value taken earlier.
struct Ping : GameEventArgs {
    static constexpr int EventId = EventIdOf("Ping");
    int Id() const override { return EventId; }
    int value = 0;
    // Runs when the object goes back to the pool, so the next user does not see the old value.
    void Clear() override {
        value = 0;
        ++clears;
    }
    static inline int clears = 0;
    // The object comes from the pool, and firing it hands it over: the event component returns it
    // after delivery, so the caller must not release it as well.
    static Ping* Make(int v) {
        auto* p = ReferencePool::Acquire<Ping>();
        p->value = v;
        return p;
    }
};

struct ConfigLines : IConfigHelper {
    bool ReadData(ConfigComponent& c, const std::string&, const eng::Asset& a, const std::any& d) override {
        return ParseData(c, static_cast<const eng::TextAsset&>(a).text(), d);
    }
    bool ReadData(ConfigComponent& c, const std::string&, std::span<const uint8_t> b, const std::any& d) override {
        // The bytes are the text itself, so they are viewed in place without a copy and both kinds
        // of load end in the same parser.
        return ParseData(c, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), d);
    }
    bool ParseData(ConfigComponent& c, std::string_view text, const std::any&) override {
        for (auto line : Text::SplitLines(text)) {
            auto cells = Text::Split(line, "|");
            // A line needs exactly two cells, and nothing is skipped: a blank line or a name
            // already in the store fails the whole read.
            if (cells.size() != 2 || !c.AddConfig(cells[0], cells[1])) return false;
        }
        return true;
    }
    bool ParseData(ConfigComponent&, std::span<const uint8_t>, const std::any&) override { return false; }
};

}  // namespace

TEST_F(FrameworkTest, EventsArriveOnALaterFrameSoLateSubscribersHearThem) {
    auto* ev = Get<EventComponent>();
    std::vector<int> heard;
    ev->Fire(this, Ping::Make(1));
    ev->Subscribe<Ping>([&](const void* sender, const Ping& p) {
        EXPECT_EQ(sender, this);
        heard.push_back(p.value);
        if (p.value == 1) ev->Fire(this, Ping::Make(2));  // fired during delivery: next frame
    });
    EXPECT_TRUE(heard.empty());
    RunFrames(1);
    // The event fired by the handler is not part of this pass; otherwise 2 would be in the list
    // already.
    EXPECT_EQ(heard, std::vector<int>{1});
    RunFrames(1);
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
    EXPECT_EQ(ev->EventCount(), 0u);

    // A framework load reports the same way: the request first, the subscription after it.
    Get<ConfigComponent>()->SetConfigHelper(std::make_unique<ConfigLines>());
    files.files["Assets/GameMain/Resources/Configs/GlobalConfig.csv"] = "Scene.TarnwickScene|1";
    // Without a bar the line splits into a single cell, so the helper returns false and the load
    // reports a failure.
    files.files["Assets/GameMain/Resources/Configs/Broken.csv"] = "no separator";
    for (bool binary : {true, false}) {
        files.binaryOnDisk = binary;
        // The store refuses a name it already holds, so the second round would fail to load the
        // good file if the first round's entry stayed.
        Get<ConfigComponent>()->RemoveAllConfigs();
        int owner = 0;
        Get<ConfigComponent>()->ReadData("Assets/GameMain/Resources/Configs/GlobalConfig.csv", 100, &owner);
        Get<ConfigComponent>()->ReadData("Assets/GameMain/Resources/Configs/Broken.csv", 100, &owner);
        std::vector<std::string> ok, failed;
        // The handlers are registered under the address of owner, which lets one call remove them
        // both at the end of the round.
        ev->Subscribe<LoadConfigSuccessEventArgs>(
            [&](const void*, const LoadConfigSuccessEventArgs& e) {
                EXPECT_TRUE(UserDataIs(e.userData, &owner));
                ok.push_back(e.configAssetName);
            },
            &owner);
        ev->Subscribe<LoadConfigFailureEventArgs>(
            [&](const void*, const LoadConfigFailureEventArgs& e) {
                failed.push_back(e.configAssetName + ": " + e.errorMessage);
            },
            &owner);
        EXPECT_TRUE(ok.empty());
        RunFrames(1);
        EXPECT_EQ(ok, std::vector<std::string>{"Assets/GameMain/Resources/Configs/GlobalConfig.csv"}) << binary;
        ASSERT_EQ(failed.size(), 1u) << binary;
        EXPECT_NE(failed[0].find("Broken.csv: The config helper refused"), std::string::npos) << failed[0];
        EXPECT_EQ(Get<ConfigComponent>()->GetInt("Scene.TarnwickScene"), 1);
        // The handlers refer to locals of this round, so they must be gone before those locals
        // are.
        ev->UnsubscribeAll(&owner);
        EXPECT_EQ(ev->Count(LoadConfigSuccessEventArgs::EventId), 0u);
    }
}

TEST_F(FrameworkTest, FireNowDeliversAtOnceAndReturnsTheArgumentsToThePool) {
    auto* ev = Get<EventComponent>();
    std::vector<std::string> calls;
    // Declared ahead of the first handler, which captures it by reference and reads it only when
    // the event fires, after the second subscription has filled it in.
    SubscriptionId second = 0;
    ev->Subscribe(Ping::EventId, [&](const void*, const GameEventArgs& e) {
        calls.push_back("first " + std::to_string(static_cast<const Ping&>(e).value));
        ev->Unsubscribe(Ping::EventId, second);  // removed during delivery: not called any more
    });
    // Subscribed after the first handler, so its turn has not come yet when that one removes it.
    second = ev->Subscribe(Ping::EventId, [&](const void*, const GameEventArgs&) { calls.push_back("second"); });

    Ping* p = Ping::Make(7);
    const int clearsBefore = Ping::clears;
    // Counted while p is out of the pool, so its return must raise the number by exactly one.
    const size_t freeBefore = ReferencePool::UnusedCount<Ping>();
    ev->FireNow(nullptr, p);
    EXPECT_EQ(calls, std::vector<std::string>{"first 7"});
    EXPECT_EQ(Ping::clears, clearsBefore + 1);
    EXPECT_EQ(ReferencePool::UnusedCount<Ping>(), freeBefore + 1);
    EXPECT_EQ(ReferencePool::Acquire<Ping>(), p);  // the same object, cleared, serves again
    EXPECT_EQ(p->value, 0);
    // The Acquire above took p out again, so this release is in order and the next one is the
    // duplicate.
    ReferencePool::Release(p);

    logs->Clear();
    ReferencePool::Release(p);  // twice
    EXPECT_TRUE(logs->Contains("handed back to the pool twice"));
    // The id was already removed from inside the first handler, so there is nothing left to
    // remove.
    EXPECT_FALSE(ev->Unsubscribe(Ping::EventId, second));
}
