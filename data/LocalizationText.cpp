#include "data/LocalizationText.h"

#include "engine/Layers.h"
#include "engine/Player.h"
#include "engine/ui/RectTransform.h"
#include "framework/Framework.h"

namespace RKGame {

void LocalizationText::Reflect(eng::Reflector<LocalizationText>& r) {
    r.Field("KeyString", &LocalizationText::KeyString).Field("IsOpenLocalize", &LocalizationText::IsOpenLocalize);
}

const std::string& LocalizationText::text() const {
    if (IsOpenLocalize && !KeyString.empty() && eng::Player::Current()) {
        if (auto* localization = gf::Framework::GetComponent<gf::LocalizationComponent>()) {
            // Reading is what refreshes the widget, so the lookup writes through a const read.
            const_cast<LocalizationText*>(this)->set_text(localization->GetString(KeyString));
        }
    }
    return text_;
}

void LocalizationManager::InitValue(LocalizationText& txt) {
    txt.set_color(eng::Color(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1.0f));
    if (auto* rect = txt.rectTransform()) rect->set_sizeDelta({160, 30});
    txt.gameObject()->set_layer(eng::LayerMask::NameToLayer("UI"));
}

void RegisterLocalizationTypes() { eng::RegisterType<LocalizationText>(); }

}  // namespace RKGame
