#pragma once
// Per-level colours of porters, settlement fences, packages and trucks ("LevelColorConfig" table).
#include <optional>
#include <string_view>

#include "engine/Math.h"
#include "shell/Singleton.h"

namespace RKGame {

enum class LevelColorType { RecruitmentPorter = 0, SettlementFench = 1, SettlementPiece = 2, SettlementCar = 3 };

class LevelColorMgr : public Singleton<LevelColorMgr> {
public:
    /// The colour of the player's level; grey when the row is missing or its text does not parse.
    eng::Color GetColor(LevelColorType type) const;

    /// "#RGB", "#RRGGBB", "#RGBA", "#RRGGBBAA" or a basic colour name; none when the text does not parse.
    static std::optional<eng::Color> ParseHtmlColor(std::string_view text);
};

}  // namespace RKGame
