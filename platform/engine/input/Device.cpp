/*
 * Supplies the device and app facts the game can query, held in one DeviceState that is reached
 * through the current player's services. Construction starts from the built-in defaults, lets
 * device.json replace them field by field, and settles the device id last, because the stored id
 * is consulted when the settings gave none. The static accessors at the end read that state, and
 * the string ones return references into it. Bad settings are logged and skipped one by one, so
 * one wrong field does not discard the others.
 */
#include "engine/input/Device.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <random>
#include <stdexcept>

#include "engine/AtomicFile.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Player.h"

namespace eng {
namespace {

constexpr std::array<std::pair<const char*, RuntimePlatform>, 5> kPlatforms{{
    {"LinuxPlayer", RuntimePlatform::LinuxPlayer},
    {"WindowsPlayer", RuntimePlatform::WindowsPlayer},
    {"OSXPlayer", RuntimePlatform::OSXPlayer},
    {"Android", RuntimePlatform::Android},
    {"IPhonePlayer", RuntimePlatform::IPhonePlayer},
}};

constexpr std::array<std::pair<const char*, NetworkReachability>, 3> kReachability{{
    {"NotReachable", NetworkReachability::NotReachable},
    {"ReachableViaCarrierDataNetwork", NetworkReachability::ReachableViaCarrierDataNetwork},
    {"ReachableViaLocalAreaNetwork", NetworkReachability::ReachableViaLocalAreaNetwork},
}};

// Applied both to the id in device.json and to the one in device_id. The lambda takes unsigned
// char because std::isalnum is undefined for negative values, which plain char can hold.
bool ValidId(const std::string& id) {
    return !id.empty() && id.size() <= 128 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

// Four 32-bit draws give 128 bits, written as 32 hex digits, which ValidId accepts.
std::string NewId() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        uint32_t v = rd();
        // Takes the lowest byte first, high digit before low: 0x12345678 becomes "78563412".
        for (int j = 0; j < 4; ++j, v >>= 8) {
            id += hex[(v >> 4) & 15];
            id += hex[v & 15];
        }
    }
    return id;
}

struct DeviceState : PlayerService {
    std::string model = "Desktop", name = "Tarnwick Desktop", os = "Linux", uniqueId;
    std::string version = "1.0.0", identifier = "com.tarnwick.game", product = "Tarnwick";
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;

    DeviceState() {
        const auto dir = Player::Get().options().userDataDir;
        ReadSettings(dir / "device.json");
        // An id from device.json wins, and device_id is then neither read nor created.
        if (uniqueId.empty()) uniqueId = StoredId(dir / "device_id");
    }

    void ReadSettings(const std::filesystem::path& path) {
        auto text = AtomicFile::Read(path);
        if (!text) return;
        Json j;
        try {
            j = ParseJson(*text);
        } catch (const std::exception& e) {
            Debug::LogError("device.json is not valid JSON, using the defaults: " + std::string(e.what()));
            return;
        }
        if (!j.is_object()) {
            Debug::LogError("device.json must hold an object, using the defaults");
            return;
        }
        // A missing key is silent, while a wrong type or an empty string is logged; in both cases
        // out keeps its value. With {"version": 3} the version stays "1.0.0".
        auto text_field = [&](const char* key, std::string& out) {
            auto it = j.find(key);
            if (it == j.end()) return;
            if (it->is_string() && !it->get<std::string>().empty())
                out = it->get<std::string>();
            else
                Debug::LogWarning(std::string("device.json: '") + key + "' must be a non-empty string, got " +
                                  it->dump());
        };
        text_field("deviceModel", model);
        text_field("deviceName", name);
        text_field("operatingSystem", os);
        text_field("version", version);
        text_field("identifier", identifier);
        text_field("productName", product);
        // Read into a local first, so an id that fails ValidId leaves uniqueId empty and the
        // constructor falls back to the stored one.
        std::string id;
        text_field("deviceUniqueIdentifier", id);
        if (!id.empty()) {
            if (ValidId(id))
                uniqueId = id;
            else
                Debug::LogWarning("device.json: 'deviceUniqueIdentifier' may hold only letters, digits, '-' and '_'");
        }
        std::string word;
        text_field("platform", word);
        Choose(kPlatforms, "platform", word, platform);
        // text_field leaves word alone when the key is missing, so without this a platform of
        // "Android" would be looked up as a reachability and reported as unknown.
        word.clear();
        text_field("reachability", word);
        Choose(kReachability, "reachability", word, reachability);
    }

    template <class E, size_t N>
    static void Choose(const std::array<std::pair<const char*, E>, N>& table, const char* key, const std::string& word,
                       E& out) {
        // Empty means that the key was absent or that text_field has already reported it. The
        // comparison below is case-sensitive, so "android" is unknown and out keeps its default.
        if (word.empty()) return;
        for (auto& [label, value] : table)
            if (word == label) {
                out = value;
                return;
            }
        std::string known;
        for (auto& entry : table) known += std::string(known.empty() ? "" : ", ") + entry.first;
        Debug::LogWarning(std::string("device.json: unknown ") + key + " '" + word + "' (one of " + known + ")");
    }

    static std::string StoredId(const std::filesystem::path& path) {
        std::string id;
        AtomicFile::ReadOrQuarantine(path, [&](const std::string& content) {
            // The file is written with a newline after the id, so trailing whitespace has to go
            // before ValidId sees it.
            std::string s = content;
            while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
            // Throwing rejects the content before id is assigned, so a new id is made below.
            if (!ValidId(s)) throw std::runtime_error("not a device id");
            id = s;
            return true;
        });
        if (id.empty()) {
            id = NewId();
            AtomicFile::Write(path, id + "\n");
        }
        return id;
    }
};

DeviceState& State() { return Player::Get().Service<DeviceState>(); }

}  // namespace

const std::string& SystemInfo::deviceModel() { return State().model; }
const std::string& SystemInfo::deviceName() { return State().name; }
const std::string& SystemInfo::operatingSystem() { return State().os; }
const std::string& SystemInfo::deviceUniqueIdentifier() { return State().uniqueId; }

const std::string& AppInfo::version() { return State().version; }
const std::string& AppInfo::identifier() { return State().identifier; }
const std::string& AppInfo::productName() { return State().product; }
RuntimePlatform AppInfo::platform() { return State().platform; }
bool AppInfo::isMobilePlatform() {
    return State().platform == RuntimePlatform::Android || State().platform == RuntimePlatform::IPhonePlayer;
}

NetworkReachability Network::reachability() { return State().reachability; }
// Changes the state in memory; device.json is not rewritten.
void Network::SetReachability(NetworkReachability r) { State().reachability = r; }

}  // namespace eng
