#pragma once
// Percent-encoding of URI data strings (every byte but the unreserved characters).
#include <string>
#include <string_view>

namespace RKGame {

class WebUtility {
public:
    static std::string EscapeString(std::string_view text);
    /// Malformed escapes stay as they are.
    static std::string UnescapeString(std::string_view text);
};

}  // namespace RKGame
