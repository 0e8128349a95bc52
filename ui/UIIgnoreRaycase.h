#pragma once
// Lets touches that start on this widget's graphics still reach the game world.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace eng {
class Graphic;
}

namespace RKGame {

class UIIgnoreRaycase : public eng::Component {
    ENG_TYPE(UIIgnoreRaycase, eng::Component)

public:
    void Start() override;
    void OnDestroy() override;

    std::vector<eng::Ref<eng::Graphic>> maskableGraphics;  ///< collected at start, inactive ones too

private:
    std::vector<eng::Ref<eng::GameObject>> registered_;
};

}  // namespace RKGame
