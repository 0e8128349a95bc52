/*
 * Turns the colour texts of the level table into engine colours. GetColor takes the row of the
 * player's current level, picks one text by kind and hands it to ParseHtmlColor, which reads it as
 * a name or as hex digits. Bad text travels as an empty optional and becomes grey in GetColor, so
 * a direct caller of the parser can still tell it from a real grey. No result is kept, so a level
 * change shows at the next call.
 */
#include "world/LevelColorMgr.h"

#include <cctype>
#include <string>

#include "data/DRLevelColorConfig.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "framework/DataTable.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII text.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

std::optional<eng::Color> LevelColorMgr::ParseHtmlColor(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    if (text.front() != '#') {
        std::string name(text);
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        static const std::pair<const char*, eng::Color> kNames[] = {
            {"red", {1, 0, 0, 1}},           {"green", {0, 1, 0, 1}},   {"blue", {0, 0, 1, 1}},
            {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},   {"yellow", {1, 0.92f, 0.016f, 1}},
            {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
            {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"clear", {0, 0, 0, 0}}};
        for (auto& [n, c] : kNames)
            if (name == n) return c;
        return std::nullopt;
    }
    text.remove_prefix(1);
    const size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    const bool shortForm = n <= 4;
    // Alpha starts at 1 and is overwritten just when the text carries a fourth channel, so "#RGB"
    // and "#RRGGBB" come out opaque.
    float channels[4] = {1, 1, 1, 1};
    const size_t count = shortForm ? n : n / 2;
    for (size_t i = 0; i < count; ++i) {
        int v;
        if (shortForm) {
            const int d = HexDigit(text[i]);
            if (d < 0) return std::nullopt;
            // A short digit counts as itself doubled, since d * 17 equals d * 16 + d: "f" gives
            // 255 and "8" gives 136, the same as "88".
            v = d * 17;
        } else {
            const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            v = hi * 16 + lo;
        }
        channels[i] = static_cast<float>(v) / 255.0f;
    }
    return eng::Color{channels[0], channels[1], channels[2], channels[3]};
}

eng::Color LevelColorMgr::GetColor(LevelColorType type) const {
    const eng::Color fallback = eng::Color::gray();
    UserProxy* user = ProxyManager::UserProxy();
    auto* tables = GameEntry::DataTable();
    auto* colours = tables ? tables->GetDataTable<DRLevelColorConfig>() : nullptr;
    const DRLevelColorConfig* row = user && colours ? colours->GetDataRow(user->Level()) : nullptr;
    if (!row) {
        GameLog("LevelColorMgr").Warning("no colours for level {0}", user ? user->Level() : 0);
        return fallback;
    }
    std::string_view text;
    switch (type) {
        case LevelColorType::RecruitmentPorter: text = row->RecruitmentPorter(); break;
        case LevelColorType::SettlementFench: text = row->SettlementFench(); break;
        case LevelColorType::SettlementPiece: text = row->SettlementPiece(); break;
        case LevelColorType::SettlementCar: text = row->SettlementCar(); break;
        // An unknown kind leaves the text empty, which the parser rejects, so the result is the
        // fallback.
        default: break;
    }
    return ParseHtmlColor(text).value_or(fallback);
}

}  // namespace RKGame
