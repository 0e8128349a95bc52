/*
 * Reads comma-joined preference texts back into collections; the linked-list form reuses the
 * vector form.
 */
#include "data/UserPrefs.h"

#include "data/StringUtils.h"
#include "engine/PlayerPrefs.h"

namespace RKGame {

bool UserPrefs::HasKey(std::string_view key) { return eng::PlayerPrefs::HasKey(key); }

std::vector<std::string> UserPrefs::GetCollectionAsList(std::string_view key,
                                                        const std::vector<std::string>& defaultCollection) {
    if (!eng::PlayerPrefs::HasKey(key)) return defaultCollection;
    const std::string stored = eng::PlayerPrefs::GetString(key);
    // Tested before the split, because the marker contains commas itself and would come back as
    // several items.
    if (stored == EmptyCollectionValue) return {};
    return StringUtils::CommaDelimitedListToStringList(stored);
}

std::list<std::string> UserPrefs::GetCollectionAsLinkedList(std::string_view key,
                                                            const std::list<std::string>& defaultCollection) {
    // Checked here as well, since the call below passes no default and would turn an absent key
    // into an empty list.
    if (!eng::PlayerPrefs::HasKey(key)) return defaultCollection;
    auto items = GetCollectionAsList(key);
    return {items.begin(), items.end()};
}

void UserPrefs::Store(std::string_view key, const std::string& text) { eng::PlayerPrefs::SetString(key, text); }

}  // namespace RKGame
