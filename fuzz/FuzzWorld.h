#pragma once
// What every fuzz target shares: one headless player for the whole run on a temporary user folder and
// the packaged resources, the game's types registered, the framework's components on a root object
// with the game's table, configuration and dictionary readers installed. Log lines are not echoed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "framework/Framework.h"

namespace fuzz {

class World {
public:
    /// Made on first use and kept until the process ends.
    static World& Get();

    /// A new player (and framework root) on the same user folder: stores are read again.
    void Restart();
    void RunFrames(int n);
    /// Writes a file below the user folder.
    void WriteUserFile(const std::string& name, std::string_view content) const;
    void RemoveUserFile(const std::string& name) const;
    /// Removes whatever a store moved aside, so the folder does not fill up during a long run.
    void ClearUserFolder() const;

    const std::filesystem::path& userDir() const { return userDir_; }
    template <class T>
    T* Component() const {
        return gf::Framework::GetComponent<T>();
    }

private:
    World();
    void MakeRoot();

    std::filesystem::path userDir_;
    std::unique_ptr<eng::Player> player_;
};

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// "first line\nrest" split at the first newline; the whole text is the rest when there is none.
inline std::pair<std::string_view, std::string_view> SplitHeader(std::string_view s) {
    const size_t nl = s.find('\n');
    if (nl == std::string_view::npos) return {{}, s};
    return {s.substr(0, nl), s.substr(nl + 1)};
}

}  // namespace fuzz
