#pragma once
// The framework fixture with the sound and form components on the root, and a resource manager
// that serves ready-made assets (clips, prefabs) at once or, when held, on Answer().
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FrameworkFixture.h"
#include "framework/SoundComponent.h"
#include "framework/UIComponent.h"

namespace test {

class AssetResources : public MemoryResources {
public:
    using MemoryResources::LoadAsset;

    std::map<std::string, gf::AssetPtr> assets;
    bool hold = false;  ///< keep requests until Answer()
    int unloads = 0;

    void LoadAsset(const std::string& name, gf::AssetType, int, std::shared_ptr<gf::LoadAssetCallbacks> cb,
                   const std::any& userData) override {
        pending_.push_back({name, std::move(cb), userData});
        if (!hold) Answer();
    }
    void UnloadAsset(const gf::AssetPtr&) override { ++unloads; }

    void Answer() {
        auto due = std::move(pending_);
        pending_.clear();
        for (auto& p : due) {
            auto it = assets.find(p.name);
            if (it != assets.end())
                p.cb->success(p.name, it->second, 0.0f, p.userData);
            else
                p.cb->failure(p.name, gf::LoadResourceStatus::NotReady, "asset not exist", p.userData);
        }
    }

private:
    struct Pending {
        std::string name;
        std::shared_ptr<gf::LoadAssetCallbacks> cb;
        std::any userData;
    };
    std::vector<Pending> pending_;
};

class SoundUITest : public FrameworkTest {
protected:
    void BeforeStart() final {
        Get<gf::BaseComponent>()->SetResourceHelper(&assets);
        sound = Get<gf::SoundComponent>();
        ui = Get<gf::UIComponent>();
        Configure();
    }
    /// Settings that the sound and form components read when they start.
    virtual void Configure() {}

    /// Collects the events of type E delivered from now on.
    template <class E>
    std::shared_ptr<std::vector<E>> Collect() {
        auto out = std::make_shared<std::vector<E>>();
        Get<gf::EventComponent>()->Subscribe<E>([out](const void*, const E& e) { out->push_back(e); });
        return out;
    }

    AssetResources assets;
    gf::SoundComponent* sound = nullptr;
    gf::UIComponent* ui = nullptr;
};

}  // namespace test
