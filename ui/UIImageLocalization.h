#pragma once
// Localised look of a UI object, resolved once: a sprite from LocalizationImage/<language>/<key>,
// or a label from the dictionary.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace eng {
class Text;
}

namespace RKGame {

class UIImageLocalization : public eng::Component {
    ENG_TYPE(UIImageLocalization, eng::Component)

public:
    static constexpr const char* PathFormat = "LocalizationImage/{0}/{1}";

    static void Reflect(eng::Reflector<UIImageLocalization>& r);
    bool ReceivesUpdates() const override { return false; }
    /// Replaces the image's sprite by the current language's one; a missing sprite keeps the asset's.
    void Awake() override;
    /// The resources path of `key` in the current language.
    static std::string SpritePath(const std::string& key);

    std::string localizationKey;
};

class LocalizationForUndeal : public eng::Component {
    ENG_TYPE(LocalizationForUndeal, eng::Component)

public:
    static void Reflect(eng::Reflector<LocalizationForUndeal>& r);
    bool ReceivesUpdates() const override { return false; }
    void Awake() override;
    void Start() override;

    std::string localizationKey;

private:
    eng::Ref<eng::Text> text;
};

}  // namespace RKGame
