#include "ads/DravoTuCache.h"

#include "engine/Component.h"
#include "engine/Log.h"

namespace RKGame {

void DravoTuCache::Init(eng::Component* runner) {
    if (!runner) eng::Debug::LogWarning("DravoTuCache Init without a host for its routines");
    m_Runner = runner;
    m_Initiated = true;
    eng::Debug::Log("DravoTuCache Init");
}

}  // namespace RKGame
