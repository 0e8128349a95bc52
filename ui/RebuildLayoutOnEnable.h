#pragma once
// Rebuilds the layouts below it at the end of the frame it is enabled in, so sizes that depend on
// texts set during that frame come out right.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace RKGame {

class RebuildLayoutOnEnable : public eng::Component {
    ENG_TYPE(RebuildLayoutOnEnable, eng::Component)

public:
    static void Reflect(eng::Reflector<RebuildLayoutOnEnable>&) {}
    bool ReceivesUpdates() const override { return false; }
    void OnEnable() override;
    void OnDestroy() override;

private:
    eng::Routine RebuildAtEndOfFrame();
};

}  // namespace RKGame
