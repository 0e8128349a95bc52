/*
 * Stores the media source text in the preferences and reads it back on each query, so no copy is
 * held in the component; Reflect registers the setter by name, and Awake makes the component
 * available through Instance.
 */
#include "services/AttributionManager.h"

#include "engine/PlayerPrefs.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {
eng::Ref<AttributionManager> g_instance;
}

void AttributionManager::Reflect(eng::Reflector<AttributionManager>& r) {
    r.Method("SetMediaSource", &AttributionManager::SetMediaSource);
}

AttributionManager* AttributionManager::Instance() { return g_instance.get(); }

void AttributionManager::Awake() { g_instance = eng::Ref<AttributionManager>(this); }

void AttributionManager::SetMediaSource(const std::string& mediaSource) {
    eng::PlayerPrefs::SetString(kAttributionMediaSource, mediaSource);
    GameLog().Info("AttributionManage_SetMediaSource:" + mediaSource);
}

std::string AttributionManager::MediaSource() const { return eng::PlayerPrefs::GetString(kAttributionMediaSource); }

}  // namespace RKGame
