#pragma once
// A progress panel template: a bar and a line of text.
#include <string>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace eng {
class Slider;
class Text;
}  // namespace eng

namespace RKGame {

class UpdateResourceForm : public eng::Component {
    ENG_TYPE(UpdateResourceForm, eng::Component)

public:
    static void Reflect(eng::Reflector<UpdateResourceForm>& r);
    void SetProgress(float progress, const std::string& description);

private:
    eng::Ref<eng::Text> m_DescriptionText;
    eng::Ref<eng::Slider> m_ProgressSlider;
};

}  // namespace RKGame
