/*
 * Builds the procedure machine from given objects and from registered type names, then starts it
 * on the entrance procedure. Start gathers the states, passes them to the Fsm component and leaves
 * the first change to a coroutine. The current-procedure queries read that machine and answer null
 * or zero while there is none. Procedures must be set before Start, which reads them once.
 */
#include "framework/Procedure.h"

#include "engine/Player.h"
#include "engine/Routine.h"

namespace gf {

void ProcedureComponent::Reflect(eng::Reflector<ProcedureComponent>& r) {
    r.Field("m_AvailableProcedureTypeNames", &ProcedureComponent::availableProcedureTypeNames_)
        .Field("m_EntranceProcedureTypeName", &ProcedureComponent::entranceProcedureTypeName_);
}

std::map<std::string, ProcedureComponent::Factory, std::less<>>& ProcedureComponent::ProcedureTypes() {
    static std::map<std::string, Factory, std::less<>> types;
    return types;
}

void ProcedureComponent::SetProcedureTypeNames(std::vector<std::string> available, std::string entrance) {
    availableProcedureTypeNames_ = std::move(available);
    entranceProcedureTypeName_ = std::move(entrance);
}

// Procedures from an earlier call that Start has not yet taken go back to the pool before the new
// list replaces them.
void ProcedureComponent::SetProcedures(std::vector<ProcedureBase*> procedures, std::type_index entrance) {
    for (auto* p : givenProcedures_) ReferencePool::Release(p);
    givenProcedures_ = std::move(procedures);
    givenEntrance_ = entrance;
}

void ProcedureComponent::Start() {
    if (givenProcedures_.empty() && availableProcedureTypeNames_.empty()) return;  // nothing to run
    auto* fsm = Framework::GetComponent<FsmComponent>();
    if (!fsm) {
        Log::Fatal("The framework root has no state machine component.");
        return;
    }
    std::vector<FsmState<ProcedureManager>*> states;
    std::optional<std::type_index> entrance = givenEntrance_;
    for (auto* p : givenProcedures_) states.push_back(p);
    // The states list holds these objects now; without the clear, OnDestroy would release them a
    // second time.
    givenProcedures_.clear();
    for (const std::string& name : availableProcedureTypeNames_) {
        auto it = ProcedureTypes().find(name);
        if (it == ProcedureTypes().end()) {
            Log::Error("Unknown procedure type '{0}'.", name);
            continue;
        }
        ProcedureBase* p = it->second();
        // typeid(*p) gives the dynamic type, the key by which the machine is started. With names
        // "A" and "B" and entrance "B", both objects are made and B's type becomes the entrance,
        // even over one given through SetProcedures.
        if (name == entranceProcedureTypeName_) entrance = std::type_index(typeid(*p));
        states.push_back(p);
    }
    if (!entrance) {
        Log::Error("Entrance procedure '{0}' is not among the procedures.", entranceProcedureTypeName_);
        // No machine will take the states, so they go back to the pool.
        for (auto* s : states) ReferencePool::Release(s);
        return;
    }
    manager_ = std::make_unique<ProcedureManager>(*this);
    machine_ = fsm->CreateFsm<ProcedureManager>({}, manager_.get(), std::move(states));
    if (!machine_) return;
    entrance_ = entrance;
    StartCoroutine(StartEntrance());
}

eng::Routine ProcedureComponent::StartEntrance() {
    co_await eng::WaitEndOfFrame{};
    // OnDestroy may have cleared machine_ during the wait, or the machine may already be running,
    // so both are tested after it.
    if (machine_ && entrance_ && !machine_->IsRunning()) machine_->Start(*entrance_);
}

ProcedureBase* ProcedureComponent::CurrentProcedure() const {
    return machine_ ? static_cast<ProcedureBase*>(machine_->CurrentState()) : nullptr;
}

float ProcedureComponent::CurrentProcedureTime() const { return machine_ ? machine_->CurrentStateTime() : 0.0f; }

void ProcedureComponent::OnDestroy() {
    if (machine_)
        if (auto* fsm = Framework::GetComponent<FsmComponent>()) fsm->DestroyFsm(machine_);
    machine_ = nullptr;
    // Still filled when Start did not take them over, for example because it found no Fsm
    // component.
    for (auto* p : givenProcedures_) ReferencePool::Release(p);
    givenProcedures_.clear();
    FrameworkComponent::OnDestroy();
}

}  // namespace gf
