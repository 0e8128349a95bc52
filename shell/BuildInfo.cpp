/*
 * Parses JSON text into a BuildInfo, turning a thrown std::exception into nullopt for the caller.
 */
#include "shell/BuildInfo.h"

#include <stdexcept>

#include "shell/JsonHelper.h"

namespace RKGame {

std::optional<BuildInfo> BuildInfo::Parse(std::string_view json) {
    try {
        return JsonHelper::ToObject<BuildInfo>(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace RKGame
