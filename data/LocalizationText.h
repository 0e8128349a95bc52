#pragma once
// A text widget that shows the current language's string for its dictionary key.
#include <string>

#include "engine/ui/Text.h"

namespace RKGame {

class LocalizationText : public eng::Text {
    ENG_TYPE(LocalizationText, eng::Text)
    static void Reflect(eng::Reflector<LocalizationText>& r);

    /// With IsOpenLocalize and a key, the stored text is first replaced by the dictionary string.
    const std::string& text() const override;

    std::string KeyString;
    bool IsOpenLocalize = true;
};

class LocalizationManager {
public:
    /// Gives a new localised text its defaults: dark grey, 160 x 30 canvas units, on the "UI" layer.
    static void InitValue(LocalizationText& txt);
};

void RegisterLocalizationTypes();

}  // namespace RKGame
