#include "ads/AdModuleManager.h"
#include "shell/GameLog.h"

namespace RKGame {

void AdModuleManager::Init() {
    if (m_Inited) return;
    m_Inited = true;
    GameLog().Info("AdModuleManager Init");
}

}  // namespace RKGame
