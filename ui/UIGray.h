#pragma once
// Greys out every active image on and below the object with the shared grey material.
#include <memory>

#include "engine/Component.h"

namespace eng {
class Material;
}

namespace RKGame {

class UIGray : public eng::Component {
    ENG_TYPE(UIGray, eng::Component)

public:
    static void Reflect(eng::Reflector<UIGray>& r);
    bool ReceivesUpdates() const override { return false; }

    bool IsGray() const { return isGray; }
    /// A different value is stored and applied; the same value does nothing.
    void SetIsGray(bool gray);
    /// Grey material on every active image below when true, the default material when false.
    void SetGray(bool gray);
    /// The process-wide material of the "UI/Gray" shader, made on first use.
    static std::shared_ptr<eng::Material> GrayMaterial();

    bool isGray = false;

private:
    static std::shared_ptr<eng::Material> _defaultGrayMaterial;
};

}  // namespace RKGame
