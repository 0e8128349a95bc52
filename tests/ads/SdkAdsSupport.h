#pragma once
// What the SDK-side ad tests share: the Java calls the simulated ad module noted, and a step that
// waits for the Java threads between frames.
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "android/KelboAds.h"

namespace test {

class SdkAdsTest : public AdsTest {
protected:
    /// The module's notes of `method`, in order.
    static std::vector<eng::java::AdCall> Noted(const std::string& method) {
        std::vector<eng::java::AdCall> out;
        for (auto& c : eng::java::KelboAds::Snapshot().calls)
            if (c.method == method) out.push_back(c);
        return out;
    }
    /// The units of every load request the module received, in order.
    static std::vector<int> Requested() {
        std::vector<int> out;
        for (auto& c : Noted("requestMaterialBySourceName")) out.push_back(c.args.at(0).As<int32_t>());
        return out;
    }
    /// Frames of `dt` (at most the engine's longest frame, 1/3 s) for `seconds` of game time,
    /// letting the Java threads finish after each.
    void Step(float seconds, float dt = 0.1f) {
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) {
            RunFrames(1, dt);
            eng::java::KelboAds::WaitIdle();
        }
    }
    /// Steps until the SDK, the main-thread queue and the ads queue are idle.
    void Settle(float maxSeconds = 30) {
        for (float t = 0; t < maxSeconds; t += kDt) {
            eng::java::KelboAds::WaitIdle();
            if (!eng::java::KelboAds::Busy() && eng::MainThreadQueue::Pending() == 0 &&
                RKGame::AdManager::PendingActions() == 0)
                return;
            RunFrames(1, kDt);
        }
    }
};

}  // namespace test
