/*
 * Fetches dictionary strings for two kinds of label that differ in when they ask. LocalizationText
 * looks its key up on each read of text(), while LocalizationLabel does so once in Awake. Both go
 * through the static Lookup, whose nullopt means "keep the text already there".
 */
#include "data/LocalizationText.h"

#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Player.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "framework/Framework.h"
#include "framework/LocalizationComponent.h"

namespace RKGame {

void LocalizationText::Reflect(eng::Reflector<LocalizationText>& r) {
    r.Field("KeyString", &LocalizationText::KeyString).Field("IsOpenLocalize", &LocalizationText::IsOpenLocalize);
}

std::optional<std::string> LocalizationText::Lookup(const std::string& key) {
    // Without a current player the framework is not asked for its component at all.
    if (!eng::Player::Current()) return std::nullopt;
    auto* localization = gf::Framework::GetComponent<gf::LocalizationComponent>();
    if (!localization) return std::nullopt;
    return localization->GetString(key);
}

std::optional<std::string> LocalizationText::Lookup(const std::string& key, std::span<const gf::FormatArg> args) {
    if (!eng::Player::Current()) return std::nullopt;
    auto* localization = gf::Framework::GetComponent<gf::LocalizationComponent>();
    if (!localization) return std::nullopt;
    return localization->GetStringWith(key, args);
}

// The returned reference is to the stored string, which a later read may replace, so copy it to
// keep it. With an empty key, IsOpenLocalize off or no lookup result, the stored text comes back
// unchanged.
const std::string& LocalizationText::text() const {
    if (IsOpenLocalize && !KeyString.empty()) {
        // Reading is what refreshes the widget, so the lookup writes through a const read.
        if (auto s = Lookup(KeyString)) const_cast<LocalizationText*>(this)->set_text(std::move(*s));
    }
    return text_;
}

void LocalizationLabel::Reflect(eng::Reflector<LocalizationLabel>& r) {
    r.Field("KeyString", &LocalizationLabel::KeyString);
}

// A KeyString assigned after waking has no effect on the label.
void LocalizationLabel::Awake() {
    auto* label = GetComponent<eng::TextLabel3D>();
    if (!label || KeyString.empty()) return;
    if (auto s = LocalizationText::Lookup(KeyString)) label->text = std::move(*s);
}

void LocalizationManager::InitValue(LocalizationText& txt) {
    // Color channels run from 0 to 1, so 50 of 255 becomes about 0.196.
    txt.set_color(eng::Color(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1.0f));
    if (auto* rect = txt.rectTransform()) rect->set_sizeDelta({160, 30});
    txt.gameObject()->set_layer(eng::LayerMask::NameToLayer("UI"));
}

void RegisterLocalizationTypes() {
    eng::RegisterType<LocalizationText>();
    eng::RegisterType<LocalizationLabel>();
}

}  // namespace RKGame
