#pragma once
// A text widget that shows the current language's string for its dictionary key.
#include <optional>
#include <span>
#include <string>

#include "engine/Component.h"
#include "engine/ui/Text.h"
#include "framework/Text.h"

namespace RKGame {

class LocalizationText : public eng::Text {
    ENG_TYPE(LocalizationText, eng::Text)
public:
    static void Reflect(eng::Reflector<LocalizationText>& r);

    /// With IsOpenLocalize and a key, the stored text is first replaced by the dictionary string.
    const std::string& text() const override;

    std::string KeyString;
    bool IsOpenLocalize = true;

    /// The dictionary string of `key` ("[key]" when missing) while a player runs with a localisation
    /// component; nullopt otherwise.
    static std::optional<std::string> Lookup(const std::string& key);
    /// The same, filled with `args` as a composite format.
    static std::optional<std::string> Lookup(const std::string& key, std::span<const gf::FormatArg> args);
};

/// Puts the dictionary string of its key on the world label (`TextLabel3D`) of its object when it
/// wakes; the language does not change while the game runs.
class LocalizationLabel : public eng::Component {
    ENG_TYPE(LocalizationLabel, eng::Component)
public:
    static void Reflect(eng::Reflector<LocalizationLabel>& r);

    void Awake() override;

    std::string KeyString;
};

class LocalizationManager {
public:
    /// Gives a new localised text its defaults: dark grey, 160 x 30 canvas units, on the "UI" layer.
    static void InitValue(LocalizationText& txt);
};

void RegisterLocalizationTypes();

}  // namespace RKGame
