#pragma once
// A per-sound throttle for sounds that gameplay would start many times a second.
#include <map>

#include "shell/Singleton.h"

namespace RKGame {

struct SoundPlayRecord {
    SoundPlayRecord(int id, float time) : soundId(id), lastPlayTime(time) {}
    int soundId = 0;
    float lastPlayTime = 0;  ///< game time of the last start, seconds
    int playCount = 1;
};

class SoundManager : public Singleton<SoundManager> {
public:
    /// Plays the sound unless the same id started less than `maxInterval` seconds of game time ago;
    /// true when it was started.
    bool PlaySoundFast(int soundId, float maxInterval);

    const std::map<int, SoundPlayRecord>& SoundPoolMap() const { return soundPoolMap; }

private:
    friend class Singleton<SoundManager>;
    SoundManager() = default;

    std::map<int, SoundPlayRecord> soundPoolMap;
};

}  // namespace RKGame
