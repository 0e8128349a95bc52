#pragma once
// The picture that introduces a newly unlocked shop button; the main screen grows it in and flies it
// to the button.
#include "engine/Component.h"

namespace eng {
class Transform;
}

namespace RKGame {

class TransportGuideUI : public eng::Component {
    ENG_TYPE(TransportGuideUI, eng::Component)

public:
    static void Reflect(eng::Reflector<TransportGuideUI>& r);
    bool ReceivesUpdates() const override { return false; }

    /// Grows the icon in from nothing.
    void Show();

    eng::Ref<eng::Transform> iconImage;
};

}  // namespace RKGame
