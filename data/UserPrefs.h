#pragma once
// Collections of texts kept in the preferences as one comma-joined string.
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace RKGame {

class UserPrefs {
public:
    /// The stored text that stands for an empty collection (an empty join would read back as one
    /// empty item).
    static constexpr const char* EmptyCollectionValue = "Tovan,Hel,ppikDaRune,oBvK,aTelu,mo,rGas,Fenli,q";

    static bool HasKey(std::string_view key);
    /// The default when the key is absent; an empty list for the empty marker.
    static std::vector<std::string> GetCollectionAsList(std::string_view key,
                                                        const std::vector<std::string>& defaultCollection = {});
    static std::list<std::string> GetCollectionAsLinkedList(std::string_view key,
                                                            const std::list<std::string>& defaultCollection = {});
    /// Joined with "," (no escaping); does not flush the preferences.
    template <class C>
    static void SetCollection(std::string_view key, const C& collection) {
        Store(key, collection.empty() ? std::string(EmptyCollectionValue) : Join(collection));
    }
    template <class C>
    static void SetCollection(std::string_view key, const C* collection) {
        if (collection)
            SetCollection(key, *collection);
        else
            Store(key, EmptyCollectionValue);
    }

private:
    template <class C>
    static std::string Join(const C& c) {
        std::string out;
        bool first = true;
        for (const auto& s : c) {
            if (!first) out += ',';
            first = false;
            out += s;
        }
        return out;
    }
    static void Store(std::string_view key, const std::string& text);
};

}  // namespace RKGame
