#include "shell/GC.h"

#include "engine/GameObject.h"

namespace RKGame {

GC* GC::Collect(std::function<void()> callback) {
    auto* gc = eng::GameObject::Create("GC")->AddComponent<GC>();
    gc->UnloadUnusedAssets(std::move(callback));
    return gc;
}

void GC::UnloadUnusedAssets(std::function<void()> callback) {
    m_Callback = std::move(callback);
    // Loaded assets are shared pointers: whatever nothing holds is gone already, so the release is
    // done by the next frame.
    m_Running = true;
}

void GC::Update() {
    if (!m_Running) return;
    m_Running = false;
    auto callback = std::move(m_Callback);
    m_Callback = nullptr;
    if (callback) callback();
    eng::Destroy(gameObject());
}

}  // namespace RKGame
