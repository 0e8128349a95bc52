#pragma once
#include <nlohmann/json.hpp>

namespace eng {
using Json = nlohmann::json;               ///< sorted keys
using OrderedJson = nlohmann::ordered_json;  ///< keys in insertion order, for records whose field order matters
}  // namespace eng
