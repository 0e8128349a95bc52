/*
 * Holds typed preference values in memory and mirrors them to a JSON file. The first call creates
 * the store as a player service, and its constructor reads the file; setters and deletes change
 * only memory and mark the store dirty. The file is written by an explicit save, or when the
 * player destroys a store that is still dirty. Entries that cannot be decoded are kept apart in
 * raw form and merged back on each write, so saving does not lose them.
 */
#include "engine/PlayerPrefs.h"

#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <variant>

#include "engine/AtomicFile.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/StoreHealth.h"

namespace eng {
namespace {

// On disk: {"key": {"t": "i" | "f" | "s", "v": value}, ...}. Non-finite floats are written as strings.
using Value = std::variant<int, float, std::string>;

// The type tag keeps int 1 and float 1.0 apart on reading, where both are plain JSON numbers.
Json Encode(const Value& v) {
    if (auto* i = std::get_if<int>(&v)) return {{"t", "i"}, {"v", *i}};
    if (auto* f = std::get_if<float>(&v)) {
        if (std::isfinite(*f)) return {{"t", "f"}, {"v", *f}};
        // JSON has no literal for these values; Decode matches the same three spellings, so change
        // both together.
        return {{"t", "f"}, {"v", std::isnan(*f) ? "NaN" : (*f > 0 ? "Infinity" : "-Infinity")}};
    }
    return {{"t", "s"}, {"v", std::get<std::string>(v)}};
}

// Checks the JSON type before each conversion and returns nullopt for a form it does not know; the
// constructor then keeps the raw entry.
std::optional<Value> Decode(const Json& e) {
    if (!e.is_object() || !e.contains("t") || !e.contains("v") || !e["t"].is_string()) return std::nullopt;
    const std::string t = e["t"].get<std::string>();
    const Json& v = e["v"];
    if (t == "i" && v.is_number_integer()) {
        auto n = v.get<int64_t>();
        // 3000000000 fits int64_t but not int, so it is refused here instead of being narrowed to
        // a wrong number.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
        return Value(static_cast<int>(n));
    }
    if (t == "f" && v.is_number()) return Value(v.get<float>());
    if (t == "f" && v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s == "NaN") return Value(std::numeric_limits<float>::quiet_NaN());
        if (s == "Infinity") return Value(std::numeric_limits<float>::infinity());
        if (s == "-Infinity") return Value(-std::numeric_limits<float>::infinity());
        return std::nullopt;
    }
    if (t == "s" && v.is_string()) return Value(v.get<std::string>());
    return std::nullopt;
}

struct PrefsStore : PlayerService {
    PrefsStore() : path(Player::Get().options().userDataDir / "prefs.json") {
        const bool loaded = AtomicFile::ReadOrQuarantine(path, [this](const std::string& text) {
            Json j = ParseJson(text);  // throws with the position of the damage
            if (!j.is_object()) throw std::runtime_error("the top level is not an object");
            for (auto& [key, entry] : j.items()) {
                if (auto v = Decode(entry))
                    values[key] = std::move(*v);
                else {
                    Debug::LogWarning(path.string() + ": entry '" + key + "' is unreadable; kept as it is");
                    unreadable[key] = entry;
                }
            }
            return true;
        });
        // A file that could be neither read nor moved aside is left alone rather than overwritten.
        std::error_code ec;
        blocked = !loaded && std::filesystem::exists(path, ec);
    }
    ~PrefsStore() override {
        if (dirty) Save();
    }

    // Writes even when nothing changed. dirty is cleared only after a successful write, so the
    // destructor tries again after a failed one.
    bool Save() {
        if (blocked) {
            Debug::LogError(path.string() + " could not be read or moved aside; it is not overwritten");
            StoreHealth::WriteFailed(path);
            return false;
        }
        Json j = unreadable;
        for (auto& [key, v] : values) j[key] = Encode(v);
        // Strings that are not UTF-8 cannot go into JSON as they are; they keep a replacement mark.
        const std::string text = j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
        if (!AtomicFile::Write(path, text)) return false;
        dirty = false;
        return true;
    }

    template <class T>
    void Set(std::string_view key, T v) {
        std::string k(key);
        // The new value replaces an unreadable entry of the same key, which keeps the two
        // collections disjoint; this must come before k is moved from.
        unreadable.erase(k);
        values[std::move(k)] = Value(std::move(v));
        dirty = true;
    }
    template <class T>
    const T* Get(std::string_view key) const {
        // There is no conversion between types: after SetInt("a", 1), GetFloat("a", 5) finds an
        // int, gets null here and returns 5.
        auto it = values.find(key);
        return it == values.end() ? nullptr : std::get_if<T>(&it->second);
    }

    std::filesystem::path path;
    std::map<std::string, Value, std::less<>> values;
    Json unreadable = Json::object();  ///< entries of a form this build does not know, written back untouched
    bool dirty = false;
    bool blocked = false;
};

PrefsStore& Store() { return Player::Get().Service<PrefsStore>(); }

}  // namespace

void PlayerPrefs::SetInt(std::string_view key, int value) { Store().Set(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { Store().Set(key, value); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Store().Set(key, std::string(value)); }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const int* v = Store().Get<int>(key);
    return v ? *v : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    const float* v = Store().Get<float>(key);
    return v ? *v : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* v = Store().Get<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

// True for a value of any type, so GetInt may still return its default; unreadable entries are not
// counted.
bool PlayerPrefs::HasKey(std::string_view key) { return Store().values.contains(key); }

// Clears both collections, since an entry left in unreadable would be written back by the next
// save.
void PlayerPrefs::DeleteKey(std::string_view key) {
    auto& s = Store();
    if (auto it = s.values.find(key); it != s.values.end()) {
        s.values.erase(it);
        s.dirty = true;
    }
    if (s.unreadable.erase(std::string(key)) > 0) s.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    auto& s = Store();
    // Must be decided before the clearing below, after which both are empty.
    if (!s.values.empty() || !s.unreadable.empty()) s.dirty = true;
    s.values.clear();
    s.unreadable = Json::object();
}

bool PlayerPrefs::Save() { return Store().Save(); }

}  // namespace eng
