#include "ads/AdManager.h"

#include "engine/Log.h"

namespace RKGame {

void AdManager::Init() {
    m_Initiated = true;
    eng::Debug::Log("AdManager Init");
}

}  // namespace RKGame
