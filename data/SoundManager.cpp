#include "data/SoundManager.h"

#include "data/SoundExtension.h"
#include "engine/Player.h"
#include "framework/SoundComponent.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {
void Play(int soundId) {
    if (auto* sound = gf::Framework::GetComponent<gf::SoundComponent>())
        SoundExtension::PlaySound(*sound, soundId);
    else
        GameLog().Warning("Sound component is invalid.");
}
}  // namespace

bool SoundManager::PlaySoundFast(int soundId, float maxInterval) {
    const float now = eng::Time::time();
    auto it = soundPoolMap.find(soundId);
    if (it == soundPoolMap.end()) {
        Play(soundId);
        soundPoolMap.emplace(soundId, SoundPlayRecord(soundId, now));
        return true;
    }
    SoundPlayRecord& record = it->second;
    // A clock behind the record belongs to a new player: the old start is long past.
    if (now >= record.lastPlayTime && now - record.lastPlayTime < maxInterval) return false;
    record.lastPlayTime = now;
    ++record.playCount;
    Play(soundId);
    return true;
}

}  // namespace RKGame
