/*
 * Two components resolve their localizationKey once as they come up and do not follow a later
 * language change. One builds a language-specific resource path and swaps the image's sprite; the
 * other caches its label in Awake and fills it from the dictionary in Start. In both, a failed
 * lookup leaves what the asset already shows.
 */
#include "ui/UIImageLocalization.h"

#include <exception>

#include "data/LocalizationText.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "framework/Language.h"
#include "framework/LocalizationComponent.h"
#include "framework/Text.h"
#include "shell/GameEntry.h"

namespace RKGame {

void UIImageLocalization::Reflect(eng::Reflector<UIImageLocalization>& r) {
    r.Field("localizationKey", &UIImageLocalization::localizationKey);
}

std::string UIImageLocalization::SpritePath(const std::string& key) {
    gf::LocalizationComponent* localization = GameEntry::Localization();
    // Without a localization component the path is built for English.
    const gf::Language language = localization ? localization->GetLanguage() : gf::Language::English;
    return gf::Text::Format(PathFormat, std::string(gf::LanguageName(language)), key);
}

void UIImageLocalization::Awake() {
    eng::Image* image = GetComponent<eng::Image>();
    if (!image) return;
    try {
        const std::string path = SpritePath(localizationKey);
        // Testing for existence first lets a key without art in this language end before any load.
        if (!eng::Resources::Exists(path)) return;
        if (auto sprite = eng::Resources::Load<eng::Sprite>(path)) image->set_sprite(sprite);
    } catch (const std::exception&) {
        // The asset's own sprite stays.
    }
}

void LocalizationForUndeal::Reflect(eng::Reflector<LocalizationForUndeal>& r) {
    r.Field("localizationKey", &LocalizationForUndeal::localizationKey);
}

void LocalizationForUndeal::Awake() { text = GetComponent<eng::Text>(); }

void LocalizationForUndeal::Start() {
    eng::Text* label = text.get();
    if (!label) return;
    if (auto value = LocalizationText::Lookup(localizationKey)) label->set_text(*value);
}

}  // namespace RKGame
