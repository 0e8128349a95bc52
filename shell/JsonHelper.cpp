/*
 * Refuses every conversion by runtime type by throwing std::logic_error, whatever the arguments.
 */
#include "shell/JsonHelper.h"

namespace RKGame {

void JsonHelper::ToObject(const std::string&, std::string_view) {
    throw std::logic_error("ToObject(Type objectType, string json)");
}

}  // namespace RKGame
