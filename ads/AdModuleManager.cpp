#include "ads/AdModuleManager.h"

#include "framework/Log.h"

namespace RKGame {

void AdModuleManager::Init() {
    if (m_Inited) return;
    m_Inited = true;
    gf::Log::Info("AdModuleManager Init");
}

}  // namespace RKGame
