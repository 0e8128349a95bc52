/*
 * Runs the framework's components without real files: a test fills a map with names and contents,
 * and loads are answered from it. Assets, binaries and scene unloads are answered inside the call,
 * while scene loads are only recorded until a test answers them. Each test starts with a root
 * object that has its components, the resource manager attached and one frame already run. The
 * order matters: components are added, then given the manager, then set up by the derived fixture,
 * and only then started by that frame.
 */
#pragma once
// A player with the framework's components on a root object and a resource manager over in-memory
// files.
#include <map>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "framework/Framework.h"
#include "support/Headless.h"

namespace test {

// The overrides would hide the base class's other overloads of the same names, so the using
// declarations bring those back.
class MemoryResources : public gf::IResourceManager {
public:
    using gf::IResourceManager::LoadAsset;
    using gf::IResourceManager::LoadBinary;
    using gf::IResourceManager::LoadScene;
    using gf::IResourceManager::UnloadScene;

    // One entry serves both ways of loading: its content becomes a text asset or is passed on as
    // raw bytes.
    std::map<std::string, std::string> files;
    bool binaryOnDisk = true;  ///< HasAsset's answer for a non-empty name: binary, else asset
    // Keeps what is needed to answer a scene load later, so a test can look at the state in
    // between and choose the outcome.
    struct PendingScene {
        std::string name;
        std::shared_ptr<gf::LoadSceneCallbacks> callbacks;
        std::any userData;
    };
    std::vector<PendingScene> pendingScenes;
    std::vector<std::string> unloadedScenes;

    gf::AssetPtr LoadAssetSync(const std::string& name, gf::AssetType) override {
        auto it = files.find(name);
        return it == files.end() ? nullptr : std::make_shared<eng::TextAsset>(it->second);
    }
    // The callback runs before this call returns, so whatever it uses must be ready beforehand.
    void LoadAsset(const std::string& name, gf::AssetType, int, std::shared_ptr<gf::LoadAssetCallbacks> cb,
                   const std::any& userData) override {
        auto it = files.find(name);
        if (it != files.end())
            cb->success(name, std::make_shared<eng::TextAsset>(it->second), 0.0f, userData);
        else
            cb->failure(name, gf::LoadResourceStatus::NotReady, "asset not exist", userData);
    }
    void UnloadAsset(const gf::AssetPtr&) override {}
    // Does not consult the map, so a name without an entry still counts as present and its load
    // ends in the failure callback.
    gf::HasAssetResult HasAsset(const std::string& name) override {
        if (name.empty()) return gf::HasAssetResult::NotExist;
        return binaryOnDisk ? gf::HasAssetResult::BinaryOnDisk : gf::HasAssetResult::AssetOnDisk;
    }
    void LoadBinary(const std::string& name, std::shared_ptr<gf::LoadBinaryCallbacks> cb,
                    const std::any& userData) override {
        auto it = files.find(name);
        if (it == files.end()) {
            cb->failure(name, gf::LoadResourceStatus::AssetError, "no text asset", userData);
            return;
        }
        const std::string& s = it->second;
        // The span points into the string held in the map, so it is good only as long as that
        // entry is not changed or removed.
        cb->success(name, {reinterpret_cast<const uint8_t*>(s.data()), s.size()}, 0.0f, userData);
    }
    std::string GetBinaryPath(const std::string& name) override { return name; }
    void LoadScene(const std::string& name, int, std::shared_ptr<gf::LoadSceneCallbacks> cb,
                   const std::any& userData) override {
        pendingScenes.push_back({name, cb, userData});
    }
    // Succeeds for any name, loaded or not; a test checks the recorded names instead.
    void UnloadScene(const std::string& name, std::shared_ptr<gf::UnloadSceneCallbacks> cb,
                     const std::any& userData) override {
        unloadedScenes.push_back(name);
        cb->success(name, userData);
    }
    const std::string& ReadOnlyPath() const override { return readOnly_; }
    const std::string& ReadWritePath() const override { return readWrite_; }
    void SetReadOnlyPath(const std::string& p) override { readOnly_ = p; }
    void SetReadWritePath(const std::string& p) override { readWrite_ = p; }

private:
    std::string readOnly_, readWrite_;
};

class FrameworkTest : public Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        MakeRoot();
    }
    /// The root object with every component, started; again after a restart of the player.
    void MakeRoot() {
        root = eng::GameObject::Create("Framework");
        gf::AddFrameworkComponents(root);
        // Only the address is passed, so files must stay alive as long as the components use it.
        gf::Framework::GetComponent<gf::BaseComponent>()->SetResourceHelper(&files);
        // The components exist by now but have not started, so this is the last point at which
        // settings can reach their start.
        BeforeStart();
        RunFrames(1);
    }
    /// Settings that the components read when they start.
    virtual void BeforeStart() {}
    template <class T>
    T* Get() const {
        return gf::Framework::GetComponent<T>();
    }

    MemoryResources files;
    eng::GameObject* root = nullptr;
};

}  // namespace test
