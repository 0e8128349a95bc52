/*
 * The Play methods only set up a run, and Update spends it frame by frame, sending the pulses.
 * Starting again replaces the current run. The single strong and weak pulses bypass this state and
 * go straight to the vibrator.
 */
#include "services/VibrateManager.h"

#include <cmath>
#include <limits>

#include "engine/Player.h"
#include "engine/WallClock.h"
#include "framework/SettingComponent.h"
#include "services/NativeSample.h"
#include "shell/GameEntry.h"

namespace RKGame {

void VibrateManager::PlayVibrate(float duration) {
    isPlaying = true;
    timer = 0;
    // A short remainder earns no extra pulse: 1.1 leaves 0.06 over two periods, so it becomes 0.85
    // and gives one pulse, not two.
    const float d = std::fmod(duration, VibrateOnceTime) < 0.25f ? duration - 0.25f : duration;
    totalTime = std::max(d, VibrateOnceTime);
}

void VibrateManager::PlayVibrateLoop() {
    isPlaying = true;
    timer = 0;
    // Subtracting 0.52 from so large a float changes nothing, so the run lasts until it is stopped
    // or replaced.
    totalTime = std::numeric_limits<float>::max();
}

void VibrateManager::PlayOnce() {
    isPlaying = true;
    timer = 0;
    totalTime = 0.53f;
}

void VibrateManager::PlayOnceIfNotPlaying() {
    if (!isPlaying) PlayOnce();
}

void VibrateManager::StopVibrate() {
    isPlaying = false;
    timer = 0;
    totalTime = 0;
}

bool VibrateManager::Muted() {
    gf::SettingComponent* setting = GameEntry::Setting();
    return setting && setting->GetBool(kVibrationMuted, false);
}

void VibrateManager::ViberateStronglyOnce() {
    if (Muted()) return;
    NativeSample::Vibrate(100, 50);
}

void VibrateManager::ViberateWeaklyOnce() {
    if (Muted()) return;
    const int64_t now = eng::WallClock::UnixMillis();
    if (now - lastTryVibrateTimeStamp < tryVibrateInterval) return;
    lastTryVibrateTimeStamp = now;
    NativeSample::Vibrate(50, 10);
}

void VibrateManager::Update() {
    if (!isPlaying) return;
    if (timer > 0) {
        timer -= eng::Time::deltaTime();
        return;
    }
    timer = VibrateOnceTime;
    totalTime -= VibrateOnceTime;
    if (totalTime < 0) {
        isPlaying = false;
        return;
    }
    NativeSample::Vibrate(500, 10);
}

}  // namespace RKGame
