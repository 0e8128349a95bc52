/*
 * Measures bracket depth by scanning the raw characters, so the parse helpers can refuse a text
 * before building any value from it.
 */
#include "engine/Json.h"

#include "engine/Log.h"

namespace eng {

bool JsonNestsDeeper(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the escaped character keeps \" from ending the string, whose brackets must
            // not count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

void LogJsonTooDeep(int limit) { Debug::LogWarning(JsonTooDeep(limit).what() + std::string("; the text is refused")); }

}  // namespace eng
