/*
 * Two event classes follow one pattern: a static Create takes an object from New, fills in every
 * field and returns a raw pointer, and Clear puts the fields back to their defaults. Both carry
 * the serial id, the asset name and the caller's user data, so a listener can match the outcome to
 * its request.
 */
#pragma once
// What the sound component reports once a requested sound starts or cannot start.
#include <any>
#include <string>

#include "framework/FrameworkEvents.h"
#include "framework/SoundGroup.h"

namespace gf {

class PlaySoundSuccessEventArgs : public FrameworkEventArgs<PlaySoundSuccessEventArgs> {
public:
    static constexpr int EventId = EventIdOf("PlaySoundSuccessEventArgs");
    int serialId = 0;
    std::string soundAssetName;
    /// The agent that plays it; it may have moved on to another sound by the time this arrives.
    SoundAgent* soundAgent = nullptr;
    float duration = 0;
    std::any userData;
    static PlaySoundSuccessEventArgs* Create(int serialId, std::string assetName, SoundAgent* agent, float duration,
                                             std::any userData) {
        auto* e = New();
        e->serialId = serialId;
        e->soundAssetName = std::move(assetName);
        e->soundAgent = agent;
        e->duration = duration;
        e->userData = std::move(userData);
        return e;
    }
    // Assigning a default-made object resets all fields at once, so a field added later needs a
    // default value but no extra line here. The held user data is let go as well.
    void Clear() override { *this = {}; }
};

class PlaySoundFailureEventArgs : public FrameworkEventArgs<PlaySoundFailureEventArgs> {
public:
    static constexpr int EventId = EventIdOf("PlaySoundFailureEventArgs");
    int serialId = 0;
    std::string soundAssetName;
    std::string soundGroupName;
    PlaySoundParams playSoundParams;
    PlaySoundErrorCode errorCode = PlaySoundErrorCode::Unknown;
    std::string errorMessage;
    std::any userData;
    static PlaySoundFailureEventArgs* Create(int serialId, std::string assetName, std::string groupName,
                                             const PlaySoundParams& params, PlaySoundErrorCode code,
                                             std::string errorMessage, std::any userData) {
        auto* e = New();
        e->serialId = serialId;
        e->soundAssetName = std::move(assetName);
        e->soundGroupName = std::move(groupName);
        // The settings are copied, so the event does not depend on the caller's own parameters
        // staying alive.
        e->playSoundParams = params;
        e->errorCode = code;
        e->errorMessage = std::move(errorMessage);
        e->userData = std::move(userData);
        return e;
    }
    void Clear() override { *this = {}; }
};

}  // namespace gf
