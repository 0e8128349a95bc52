#pragma once
// "Sound" table: id is the sound id of every sound and music request.
#include <cstdint>
#include <string>

#include "data/DataRowBase.h"

namespace RKGame {

class DRSound final : public DataRowBase<DRSound> {
public:
    int32_t AssetId() const { return m_AssetId; }                   ///< asset id of the audio clip
    const std::string& SoundGroup() const { return m_SoundGroup; }  ///< "Music", "Sound", "UISound" or "SleepBGMusic"
    float SpatialBlend() const { return m_SpatialBlend; }           ///< 0 flat, 1 fully positional
    float Time() const { return m_Time; }                           ///< start offset in the clip, seconds
    float Volume() const { return m_Volume; }                       ///< volume within the group
    int32_t Priority() const { return m_Priority; }                 ///< play priority
    float MaxDistance() const { return m_MaxDistance; }             ///< distance limit of positional sound
    float DopplerLevel() const { return m_DopplerLevel; }           ///< Doppler factor
    float Pitch() const { return m_Pitch; }                         ///< pitch
    bool Loop() const { return m_Loop; }                            ///< plays in a loop

    template <class V, class R>
    static void VisitColumns(V& v, R& r) {
        v(r.m_AssetId);
        v(r.m_SoundGroup);
        v(r.m_SpatialBlend);
        v(r.m_Time);
        v(r.m_Volume);
        v(r.m_Priority);
        v(r.m_MaxDistance);
        v(r.m_DopplerLevel);
        v(r.m_Pitch);
        v(r.m_Loop);
    }

private:
    int32_t m_AssetId{};
    std::string m_SoundGroup{};
    float m_SpatialBlend{};
    float m_Time{};
    float m_Volume{};
    int32_t m_Priority{};
    float m_MaxDistance{};
    float m_DopplerLevel{};
    float m_Pitch{};
    bool m_Loop{};
};

}  // namespace RKGame
