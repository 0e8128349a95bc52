/*
 * Passes a progress value and its description on to the slider and text that a prefab assigns
 * through the reflected fields.
 */
#include "ui/UpdateResourceForm.h"

#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace RKGame {

void UpdateResourceForm::Reflect(eng::Reflector<UpdateResourceForm>& r) {
    r.Field("m_DescriptionText", &UpdateResourceForm::m_DescriptionText)
        .Field("m_ProgressSlider", &UpdateResourceForm::m_ProgressSlider);
}

void UpdateResourceForm::SetProgress(float progress, const std::string& description) {
    // Either reference may be empty, in which case the other part is still updated.
    if (eng::Slider* s = m_ProgressSlider.get()) s->set_value(progress);
    if (eng::Text* t = m_DescriptionText.get()) t->set_text(description);
}

}  // namespace RKGame
