#pragma once
// The player's small key-value store of ints, floats and strings, kept in "<user data>/prefs.json".
// Loaded on first use; written atomically by Save() and when the player ends.
#include <string>
#include <string_view>

namespace eng {

class PlayerPrefs {
public:
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    /// The stored value, or `defaultValue` when the key is missing or holds another type.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Writes the store now; false (logged) when the file could not be written.
    static bool Save();
};

}  // namespace eng
