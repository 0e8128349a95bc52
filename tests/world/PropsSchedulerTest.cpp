// The scheduler of timed reward events: completion on the third-frame tick that reaches the duration,
// the remaining time heard meanwhile, re-registration, and the sound of a new event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DRSound.h"
#include "data/SoundExtension.h"
#include "data/SoundManager.h"
#include "engine/Player.h"
#include "engine/audio/AudioSource.h"
#include "support/GameServices.h"
#include "framework/DataTable.h"
#include "framework/SoundUIFixture.h"
#include "shell/GameEntry.h"
#include "world/RewardedPropsManager.h"

namespace test {
namespace {

using namespace RKGame;
using Ev = RewardedPropsEventType;
using Kind = eng::NullAudioBackend::Event::Kind;

// Runs the scheduler on frames of fixed length with a silent audio backend, so that completion
// times can be compared with durations and the sound of a new event can be counted.
class PropsSchedulerTest : public WithGameServices<SoundUITest> {
protected:
    // Ticks come on every third frame, so one tick covers 0.3 s here and a completion can lag its
    // duration by less than that.
    static constexpr float kDt = 0.1f;

    void Configure() override {
        GameEntry::InitBuiltinComponents();
        sound->AddSoundGroup("Sound", 4);
        auto* table = Get<gf::DataTableComponent>()->CreateDataTable<DRSound>();
        // The row leads from sound 2014 to asset 9014. The lookup below turns 9014 into the path
        // under which the clip is stored, so all three must use the same number.
        ASSERT_TRUE(table->AddDataRow(std::string_view("|2014|9014|Sound|0|0|1|0|100|1|1|False")));
        assets.assets["Assets/GameMain/Sounds/clip#9014.wav"] = eng::AudioClip::Create("9014", std::vector<float>(100, 0.0f), 1, 100);
        SoundExtension::SetAssetPathLookup([](int asset) -> std::optional<std::string> {
            return std::string("Assets/GameMain/Sounds/clip#").append(std::to_string(asset)).append(".wav");
        });
    }
    static RewardedPropsManager& M() { return *RewardedPropsManager::Instance(); }
    // The backend's log keeps growing, so tests compare this count with an earlier one. Each
    // comparison adds 0 or 1.
    static size_t Chimes() {
        size_t n = 0;
        for (auto& e : eng::Audio::nullBackend()->EventsOf(Kind::Play)) n += e.clip == "9014";
        return n;
    }
};

TEST_F(PropsSchedulerTest, AnEventCompletesOnTheFirstTickThatReachesItsDurationAndHearsItsTimeFall) {
    struct Case {
        Ev type;
        float duration;
    };
    // The four events run one after another on the same scheduler, each with its own duration.
    for (Case c : {Case{Ev::InfiniteStackItemShow, 30}, Case{Ev::BoxOfCashItemShowInterval, 120}, Case{Ev::OverseerActivate, 180},
                   Case{Ev::BoxOfDiamondShowInterval, 300}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_FLOAT_EQ(M().Duration(c.type), c.duration);
        std::vector<float> remaining;
        float heardTotal = 0;
        int completions = 0;
        float completedAt = -1;
        const float start = eng::Time::time();
        // The callbacks hold references to this iteration's locals, so the event has to be over
        // before the iteration ends.
        M().RegistRewardedPropsEvent(
            c.type,
            [&](float left, float total) {
                remaining.push_back(left);
                heardTotal = total;
            },
            [&] {
                ++completions;
                completedAt = eng::Time::time() - start;
                EXPECT_TRUE(M().IsRewardedPropsEventActive(c.type));  // still in while its completion runs
            });
        EXPECT_TRUE(M().IsRewardedPropsEventActive(c.type));
        while (completions == 0 && eng::Time::time() - start < c.duration + 5) RunFrames(1, kDt);
        EXPECT_EQ(completions, 1);
        // The small margin absorbs float error in the summed frame times; an early completion
        // would still fail.
        EXPECT_GE(completedAt, c.duration - 1e-3f);
        EXPECT_LE(completedAt, c.duration + 3 * kDt + 1e-3f);  // at most two frames late
        EXPECT_FALSE(M().IsRewardedPropsEventActive(c.type));
        ASSERT_FALSE(remaining.empty());
        EXPECT_FLOAT_EQ(heardTotal, c.duration);
        // The first report comes with a tick, when some time has already passed, so it is below
        // the full duration.
        EXPECT_LT(remaining.front(), c.duration);
        // The tick that completes the event reports no zero or negative time beforehand.
        EXPECT_GT(remaining.back(), 0.0f);
        for (size_t i = 1; i < remaining.size(); ++i) EXPECT_LT(remaining[i], remaining[i - 1]);
        // Ten more ticks, enough to show that a finished event does not complete again.
        RunFrames(30, kDt);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(PropsSchedulerTest, RegisteringARunningEventOnlyRestartsItsTimeAndKeepsItsCallbacks) {
    std::vector<std::string> heard;
    M().RegistRewardedPropsEvent(Ev::BoxOfDiamondShowInterval, nullptr, [&] { heard.push_back("first"); });
    // The baseline is taken after the first registration, which has already made its sound.
    const size_t chimes = Chimes();
    EXPECT_GE(chimes, 1u);
    RunFrames(2000, kDt);  // 200 s
    // The event is still running, so this callback is dropped and the first one stays in place.
    M().RegistRewardedPropsEvent(Ev::BoxOfDiamondShowInterval, nullptr, [&] { heard.push_back("second"); });
    EXPECT_EQ(Chimes(), chimes);  // no sound for a restart
    // That makes 490 s since the first registration, well past the 300 s duration, so silence here
    // proves that the clock was restarted.
    RunFrames(2900, kDt);  // 290 s since the restart
    EXPECT_TRUE(heard.empty());
    // 300 s less 290 s leaves 10 s; the tolerance is wider than one 0.3 s tick.
    EXPECT_NEAR(M().Remaining(Ev::BoxOfDiamondShowInterval), 10.0f, 0.5f);
    // Another 12 s passes the 10 s that were left.
    RunFrames(120, kDt);
    EXPECT_EQ(heard, std::vector<std::string>{"first"});

    // Gone: registering again is a new event with its own callbacks and its sound.
    M().RegistRewardedPropsEvent(Ev::BoxOfDiamondShowInterval, nullptr, [&] { heard.push_back("third"); });
    EXPECT_EQ(Chimes(), chimes + 1);
    // 302 s, just past the full duration of the new event.
    RunFrames(3020, kDt);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "third"}));
}

TEST_F(PropsSchedulerTest, UnregisteringDropsAnEventSilentlyAndCallbacksMayScheduleOthers) {
    int calls = 0;
    M().RegistRewardedPropsEvent(Ev::DoubleRevenue, [&](float, float) { ++calls; }, [&] { ++calls; });
    // Six frames hold two ticks, so the progress callback is heard at least once.
    RunFrames(6, kDt);
    const int heard = calls;
    EXPECT_GT(heard, 0);
    M().UnregistRewardedPropsEvent(Ev::DoubleRevenue);
    // Removing an event that is not registered has to be harmless.
    M().UnregistRewardedPropsEvent(Ev::DoubleRevenue);  // nothing there any more
    EXPECT_FALSE(M().IsRewardedPropsEventActive(Ev::DoubleRevenue));
    // Ten ticks in which neither callback may run, the completion included.
    RunFrames(30, kDt);
    EXPECT_EQ(calls, heard);

    // A completion that starts the next event, as the double-revenue button does.
    bool intervalDone = false;
    M().RegistRewardedPropsEvent(Ev::InfiniteStackItemShow, nullptr, [&] {
        // Registers from inside a completion, while the finishing event is still listed, so the
        // scheduler must cope with its events changing during a tick.
        M().RegistRewardedPropsEvent(Ev::InfiniteStackItemShowInterval, nullptr, [&] { intervalDone = true; });
    });
    // 31 s: the first event ends at about 30 s and the next has then run for about one.
    RunFrames(310, kDt);
    EXPECT_FALSE(M().IsRewardedPropsEventActive(Ev::InfiniteStackItemShow));
    ASSERT_TRUE(M().IsRewardedPropsEventActive(Ev::InfiniteStackItemShowInterval));
    EXPECT_GT(M().Remaining(Ev::InfiniteStackItemShowInterval), 118.0f);
    // A further 121 s carries the second event past its end.
    RunFrames(1210, kDt);
    EXPECT_TRUE(intervalDone);
}

TEST_F(PropsSchedulerTest, OnlyEveryThirdFrameTicksButNoTimeIsLost) {
    float last = -1;
    M().RegistRewardedPropsEvent(Ev::BoxOfCashItemShow, [&](float left, float) { last = left; }, nullptr);
    int ticks = 0;
    float prev = -1;
    for (int i = 0; i < 30; ++i) {
        RunFrames(1, kDt);
        // The reported time falls with each tick, so a changed value marks a tick: 30 frames give
        // 10.
        if (last != prev) ++ticks;
        prev = last;
    }
    EXPECT_EQ(ticks, 10);
    // About 27 s must be left. If a tick counted only its own frame's time, ten ticks would take
    // off 1 s and leave 29.
    EXPECT_NEAR(M().Remaining(Ev::BoxOfCashItemShow), 30.0f - 30 * kDt, 3 * kDt + 1e-3f);
}

}  // namespace
}  // namespace test
