#pragma once
// What every fuzz target shares: one headless player for the whole run on a temporary user folder and
// the packaged resources, the game's types registered, the framework's components on a root object
// with the game's table, configuration and dictionary readers installed. Log lines are not echoed.
// The user folder is in memory where the system has one: stores write and sync for every input.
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

/// A new folder of its own, in memory where the system has one.
std::filesystem::path MakeScratchFolder(const std::string& prefix);

class World {
public:
    /// Made on first use and kept until the process ends.
    static World& Get();

    /// A new player (and framework root) on the same user folder: stores are read again.
    void Restart();
    /// A new player alone, without the game's services and the framework root, for what lives in the
    /// player itself (the preferences, the device).
    void RestartBare();
    /// Replaces the framework component T by a fresh one, which reads its store again.
    template <class T>
    T* Renew() {
        if (T* old = Component<T>()) eng::DestroyImmediate(old);
        T* fresh = root_->AddComponent<T>();
        Relink();
        return fresh;
    }
    /// The Java side as freshly started on the user folder (its state dropped, its threads kept).
    void StartJava() const;
    /// Waits until the Java side's threads have run what the input queued.
    void SettleJava() const;
    void RunFrames(int n);
    /// Reads the packaged data tables the player records are built over (once per player).
    void LoadPackagedTables();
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
    void MakePlayer(bool services);
    void MakeRoot();
    void Relink();

    std::filesystem::path userDir_;
    std::unique_ptr<eng::Player> player_;
    eng::GameObject* root_ = nullptr;
    bool tablesLoaded_ = false;
};

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

/// "first line\nrest" split at the first newline; the whole text is the rest when there is none.
inline std::pair<std::string_view, std::string_view> SplitHeader(std::string_view s) {
    const size_t nl = s.find('\n');
    if (nl == std::string_view::npos) return {{}, s};
    return {s.substr(0, nl), s.substr(nl + 1)};
}

}  // namespace fuzz
