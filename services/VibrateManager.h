#pragma once
// Turns vibration requests into pulses of the host's vibrator: one 500 ms pulse every 0.52 s of frame
// time while a run lasts, and single strong or weak pulses that follow the vibration mute.
#include <cstdint>

#include "shell/MonoSingleton.h"

namespace RKGame {

class VibrateManager : public MonoSingleton<VibrateManager> {
    ENG_TYPE(VibrateManager, MonoSingleton<VibrateManager>)
public:
    static constexpr float VibrateOnceTime = 0.52f;
    static constexpr const char* kVibrationMuted = "Setting.VibrationMuted";

    void PlayVibrate(float duration);
    void PlayVibrateLoop();
    void PlayOnce();
    void PlayOnceIfNotPlaying();
    void StopVibrate();
    void ViberateStronglyOnce();
    /// At most one pulse per `tryVibrateInterval` ms of the wall clock.
    void ViberateWeaklyOnce();

    bool IsPlaying() const { return isPlaying; }
    float TotalTime() const { return totalTime; }

    int tryVibrateInterval = 50;

protected:
    void Update() override;

private:
    static bool Muted();

    bool isPlaying = false;
    float timer = 0;
    float totalTime = 0;
    int64_t lastTryVibrateTimeStamp = 0;
};

}  // namespace RKGame
