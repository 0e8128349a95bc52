#include "framework/Fsm.h"

#include "engine/Log.h"
#include "engine/Player.h"

namespace gf {

FsmBase* FsmComponent::GetFsm(std::type_index ownerType, std::string_view name) const {
    for (auto& f : fsms_)
        if (f->OwnerType() == ownerType && f->Name() == name) return f.get();
    return nullptr;
}

std::vector<FsmBase*> FsmComponent::GetAllFsms() const {
    std::vector<FsmBase*> out;
    for (auto& f : fsms_) out.push_back(f.get());
    return out;
}

bool FsmComponent::DestroyFsm(FsmBase* fsm) {
    auto it =
        std::find_if(fsms_.begin(), fsms_.end(), [&](const std::unique_ptr<FsmBase>& f) { return f.get() == fsm; });
    if (!fsm || it == fsms_.end()) return false;
    // Out of the list first, so that its name is free again even while its hooks run; kept alive
    // until no hook of it can still be running.
    destroyed_.push_back(std::move(*it));
    fsms_.erase(it);
    eng::SafeInvoke([&] { fsm->Shutdown(); });
    return true;
}

void FsmComponent::Update() {
    const float elapse = eng::Time::deltaTime();
    const float realElapse = eng::Time::unscaledDeltaTime();
    std::vector<FsmBase*> snapshot;
    snapshot.reserve(fsms_.size());
    for (auto& f : fsms_) snapshot.push_back(f.get());
    for (FsmBase* f : snapshot) {
        if (f->IsDestroyed()) continue;
        eng::SafeInvoke([&] { f->Update(elapse, realElapse); });
    }
    destroyed_.clear();
}

void FsmComponent::OnDestroy() {
    while (!fsms_.empty()) DestroyFsm(fsms_.back().get());
    destroyed_.clear();
    FrameworkComponent::OnDestroy();
}

}  // namespace gf
