/*
 * Turns asset names into files under the resources root, and files into cached assets. Load tidies
 * the name, looks in the current player's ResourceCache and, on a miss, picks a file with that
 * leaf name and runs the loader registered for the type. LoadAsync only queues a request, which
 * Pump resolves through the same Load at the end of a later frame. The loader table is one static
 * map shared by all players. A type needs a registered loader before its first load; TextAsset and
 * Prefab have one built in.
 */
#include "engine/Resources.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/PrefabLoader.h"

namespace eng {
namespace {

struct LoaderEntry {
    std::vector<std::string> extensions;  ///< lower case, with the dot
    bool anyExtension = false;            ///< also takes files no other loader claims
    Resources::Loader load;
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::unordered_map<std::type_index, LoaderEntry>& Loaders() {
    static std::unordered_map<std::type_index, LoaderEntry> loaders = [] {
        std::unordered_map<std::type_index, LoaderEntry> m;
        m.emplace(typeid(TextAsset),
                  LoaderEntry{{".txt", ".json", ".bytes", ".xml", ".csv", ".yaml", ".html", ".md"},
                              true,
                              [](const std::filesystem::path& path, const std::string&) -> std::shared_ptr<Asset> {
                                  auto text = AtomicFile::Read(path);
                                  if (!text) return nullptr;
                                  return std::make_shared<TextAsset>(std::move(*text));
                              }});
        m.emplace(typeid(Prefab),
                  LoaderEntry{{".prefab"}, false, [](const std::filesystem::path& path, const std::string& name) {
                                  return std::shared_ptr<Asset>(PrefabLoader::LoadPrefabFile(path, name));
                              }});
        return m;
    }();
    return loaders;
}

// __cxa_demangle allocates its result with malloc, hence the free; after a failure the pointer is
// null and freeing it does nothing. "eng::Prefab" shortens to "Prefab" for log messages.
std::string TypeLabel(std::type_index type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string s = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    if (s.rfind("eng::", 0) == 0) s.erase(0, 5);
    return s;
}

bool ClaimedByOther(const std::string& ext, std::type_index self) {
    for (auto& [type, entry] : Loaders())
        if (type != self && std::find(entry.extensions.begin(), entry.extensions.end(), ext) != entry.extensions.end())
            return true;
    return false;
}

/// Files "<leaf>.<ext>" beside the name, sorted so the choice does not depend on the directory order.
std::vector<std::filesystem::path> Candidates(const std::string& name) {
    const std::filesystem::path rel(name);
    const std::string leaf = rel.filename().string();
    const std::filesystem::path dir = Resources::Root() / rel.parent_path();
    std::vector<std::filesystem::path> out;
    if (leaf.empty()) return out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string file = it->path().filename().string();
        // The length test demands at least one character after the dot and keeps the index in
        // range: for leaf "Boss", "Boss." (5 characters) fails and "Boss.x" passes, while
        // "Boss2.prefab" fails on the '2'.
        if (file.size() <= leaf.size() + 1 || file.compare(0, leaf.size(), leaf) != 0 || file[leaf.size()] != '.')
            continue;
        if (file.find('.', leaf.size() + 1) != std::string::npos) continue;  // "a.b.png" is not "a"
        out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

/// Checks and tidies a name from outside: it must stay inside its folder.
std::optional<std::string> SafeName(std::string_view name, std::string_view what) {
    auto refuse = [&](std::string_view why) {
        Debug::LogError(std::string(what) + ": refused name '" + std::string(name) + "': " + std::string(why));
        return std::nullopt;
    };
    if (name.empty()) return refuse("it is empty");
    if (name.find('\0') != std::string_view::npos) return refuse("it holds a NUL character");
    const std::filesystem::path p{std::string(name)};
    // Joining an absolute path to the root with `/` would replace the root altogether.
    if (p.has_root_path()) return refuse("absolute paths are not allowed");
    // Tested before normalising, which would fold "a/../b" into "b" and hide the '..'; such a name
    // is refused even though it would end up inside.
    for (const auto& part : p)
        if (part == "..") return refuse("'..' would leave the folder");
    // One spelling per name keeps the cache from holding an asset twice: "Configs//A/./B/" becomes
    // "Configs/A/B".
    std::string tidy = p.lexically_normal().generic_string();
    while (!tidy.empty() && tidy.back() == '/') tidy.pop_back();
    if (tidy.empty() || tidy == ".") return refuse("it names no file");
    return tidy;
}

struct ResourceCache : PlayerService {
    struct Pending {
        std::shared_ptr<ResourceRequest> request;
        std::string name;
        std::type_index type;
        int64_t frame;
    };

    ResourceCache() {
        Player::Get().AddSystem(FramePhase::EndOfFrame, [this] { Pump(); });
    }

    // A request queued in frame 10 is skipped at the end of frame 10, since 10 < 10 is false, and
    // served at the end of frame 11. Due entries leave `pending` before any is loaded, because a
    // loader or callback that calls LoadAsync appends to that vector and could invalidate an
    // iterator into it.
    void Pump() {
        const int64_t now = Player::Get().time().frameCount;
        std::vector<Pending> due;
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->frame < now) {
                due.push_back(std::move(*it));
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
        // Completion callbacks may queue further loads; those wait for a later frame.
        for (auto& p : due) {
            // The asset is set before Complete so that callbacks can read it. A load that returns
            // null still completes, so waiters are released.
            p.request->set_asset(Resources::Load(p.name, p.type));
            p.request->Complete();
        }
    }

    // Keyed by tidied name and type, so "Boss" can be cached both as a Prefab and as a TextAsset.
    // Failed loads are not stored and are tried again on the next call.
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<Asset>> assets;
    std::set<std::pair<std::string, std::type_index>> loading;
    std::vector<Pending> pending;
};

}  // namespace

void Resources::RegisterTextLoader(
    std::type_index type, std::vector<std::string> extensions,
    std::function<std::shared_ptr<Asset>(const std::string&, const std::string&)> parse) {
    RegisterLoader(type, std::move(extensions),
                   [parse = std::move(parse)](const std::filesystem::path& path,
                                              const std::string& name) -> std::shared_ptr<Asset> {
                       auto text = AtomicFile::Read(path);
                       return text ? parse(*text, name) : nullptr;
                   });
}

void Resources::RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader) {
    for (auto& e : extensions) {
        // Brings "PNG" and ".Png" to ".png", since lookups compare with a lower-cased extension
        // that has its dot.
        e = Lower(std::move(e));
        if (!e.empty() && e[0] != '.') e.insert(e.begin(), '.');
    }
    auto& entry = Loaders()[type];
    entry.extensions = std::move(extensions);
    entry.load = std::move(loader);
    // Set again here so that a replacement TextAsset loader stays the catch-all for unclaimed
    // files.
    entry.anyExtension = type == std::type_index(typeid(TextAsset));
}

std::filesystem::path Resources::Root() { return Player::Get().options().resourcesRoot; }

namespace {
// The loader's extension order outranks the files' sort order: with "A.json" and "A.txt" on disk,
// the built-in TextAsset loader lists ".txt" first and takes "A.txt". Only when no listed
// extension matches may a catch-all loader take a file, and then not one such as "A.prefab" that
// another type claims.
std::filesystem::path Pick(const std::vector<std::filesystem::path>& files, std::type_index type,
                           const LoaderEntry& entry) {
    for (auto& ext : entry.extensions)
        for (auto& f : files)
            if (Lower(f.extension().string()) == ext) return f;
    if (entry.anyExtension)
        for (auto& f : files)
            if (!ClaimedByOther(Lower(f.extension().string()), type)) return f;
    return {};
}

/// The loader type that claims a file, for loads that ask for any asset.
std::type_index TypeForFile(const std::filesystem::path& file) {
    const std::string ext = Lower(file.extension().string());
    for (auto& [type, entry] : Loaders())
        if (std::find(entry.extensions.begin(), entry.extensions.end(), ext) != entry.extensions.end()) return type;
    return typeid(TextAsset);
}
}  // namespace

std::filesystem::path Resources::FindFile(std::string_view rawName, std::type_index type) {
    auto name = SafeName(rawName, "Resources");
    if (!name) return {};
    auto it = Loaders().find(type);
    if (it == Loaders().end()) return {};
    return Pick(Candidates(*name), type, it->second);
}

bool Resources::Exists(std::string_view rawName) {
    auto name = SafeName(rawName, "Resources");
    return name && !Candidates(*name).empty();
}

std::shared_ptr<Asset> Resources::Load(std::string_view rawName, std::type_index type) {
    auto name = SafeName(rawName, "Resources");
    if (!name) return nullptr;
    // Asking for plain Asset lets the first file in sorted order decide the type; the asset is
    // then cached under that type, not under Asset.
    if (type == std::type_index(typeid(Asset))) {
        auto files = Candidates(*name);
        if (files.empty()) {
            Debug::LogError("Resources: no asset named '" + *name + "' under " + Root().string());
            return nullptr;
        }
        return Load(*name, TypeForFile(files.front()));
    }
    auto& cache = Player::Get().Service<ResourceCache>();
    const auto key = std::make_pair(*name, type);
    if (auto hit = cache.assets.find(key); hit != cache.assets.end()) return hit->second;

    auto entry = Loaders().find(type);
    if (entry == Loaders().end()) {
        Debug::LogError("Resources: no loader for assets of type " + TypeLabel(type) + " (loading '" + *name + "')");
        return nullptr;
    }
    const std::filesystem::path file = Pick(Candidates(*name), type, entry->second);
    if (file.empty()) {
        Debug::LogError("Resources: no " + TypeLabel(type) + " named '" + *name + "' under " + Root().string());
        return nullptr;
    }
    // The insert fails when this key is already being loaded further up the call stack, as when A
    // loads B and B loads A; without this check the recursion would not end.
    if (!cache.loading.insert(key).second) {
        Debug::LogError("Resources: '" + *name + "' refers to itself while loading");
        return nullptr;
    }
    std::shared_ptr<Asset> asset;
    // Catching the exception lets the erase below run; a key left in `loading` would make each
    // later load of this asset look like a self-reference.
    try {
        asset = entry->second.load(file, *name);
    } catch (const std::exception& e) {
        Debug::LogError("Resources: loading " + file.string() + " failed: " + e.what());
    }
    cache.loading.erase(key);
    if (!asset) {
        Debug::LogError("Resources: could not load " + TypeLabel(type) + " '" + *name + "' from " + file.string());
        return nullptr;
    }
    // An asset its loader left unnamed gets the last part of the path: "Configs/GlobalConfig"
    // gives "GlobalConfig".
    if (asset->name().empty()) asset->set_name(std::filesystem::path(*name).filename().string());
    cache.assets[key] = asset;
    return asset;
}

// Neither checks the name nor looks in the cache: a refusal is logged when Pump calls Load, and a
// cached asset also waits for a later frame.
std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string_view name, std::type_index type) {
    auto request = std::make_shared<ResourceRequest>();
    auto& cache = Player::Get().Service<ResourceCache>();
    cache.pending.push_back({request, std::string(name), type, Player::Get().time().frameCount});
    return request;
}

}  // namespace eng
