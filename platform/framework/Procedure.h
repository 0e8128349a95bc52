#pragma once
// The procedure machine: the application's top-level states. Exactly one procedure is current; the
// machine is a state machine of the Fsm component, so procedures change from inside their own
// update and keep named procedure data.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "framework/Fsm.h"

namespace gf {

class ProcedureComponent;

/// The owner type of the procedure machine.
class ProcedureManager {
public:
    explicit ProcedureManager(ProcedureComponent& component) : component_(component) {}
    ProcedureComponent& Component() const { return component_; }

private:
    ProcedureComponent& component_;
};

using ProcedureOwner = Fsm<ProcedureManager>;

/// Hooks: OnInit, OnEnter, OnUpdate(owner, elapse, realElapse), OnLeave(owner, isShutdown),
/// OnDestroy; ChangeState<TProcedure>(owner) changes at once.
class ProcedureBase : public FsmState<ProcedureManager> {};

class ProcedureComponent : public FrameworkComponent {
    ENG_TYPE(ProcedureComponent, FrameworkComponent)

public:
    static void Reflect(eng::Reflector<ProcedureComponent>& r);

    /// Lets the launch scene name a procedure type.
    template <class T>
    static void RegisterProcedureType(std::string typeName) {
        ProcedureTypes()[std::move(typeName)] = [] { return static_cast<ProcedureBase*>(ReferencePool::Acquire<T>()); };
    }

    /// The procedures by registered type name, and the one to start with (both read from the launch
    /// scene; SetProcedures replaces them before the component starts).
    const std::vector<std::string>& AvailableProcedureTypeNames() const { return availableProcedureTypeNames_; }
    const std::string& EntranceProcedureTypeName() const { return entranceProcedureTypeName_; }
    void SetProcedureTypeNames(std::vector<std::string> available, std::string entrance);
    /// Procedures given as objects (ownership passes), with the entrance type among them.
    void SetProcedures(std::vector<ProcedureBase*> procedures, std::type_index entrance);

    /// Null until the machine starts.
    ProcedureBase* CurrentProcedure() const;
    float CurrentProcedureTime() const;
    template <class T>
    bool HasProcedure() const {
        return GetProcedure<T>() != nullptr;
    }
    template <class T>
    T* GetProcedure() const {
        return machine_ ? machine_->GetState<T>() : nullptr;
    }
    ProcedureOwner* Machine() const { return machine_; }

    // Procedure data, shared by every procedure.
    template <class V>
    void SetData(std::string_view name, V value) {
        if (machine_) machine_->SetData(name, std::move(value));
    }
    template <class V>
    V GetData(std::string_view name, V defaultValue = V{}) const {
        return machine_ ? machine_->GetData<V>(name, std::move(defaultValue)) : defaultValue;
    }
    bool HasData(std::string_view name) const { return machine_ && machine_->HasData(name); }
    bool RemoveData(std::string_view name) { return machine_ && machine_->RemoveData(name); }

protected:
    /// Creates the machine (each procedure's OnInit) and starts the entrance procedure at the end of
    /// the first frame, once every other component has started.
    void Start() override;
    void OnDestroy() override;

private:
    using Factory = std::function<ProcedureBase*()>;
    static std::map<std::string, Factory, std::less<>>& ProcedureTypes();
    eng::Routine StartEntrance();

    std::vector<std::string> availableProcedureTypeNames_;
    std::string entranceProcedureTypeName_;
    std::vector<ProcedureBase*> givenProcedures_;
    std::optional<std::type_index> givenEntrance_;

    std::unique_ptr<ProcedureManager> manager_;
    ProcedureOwner* machine_ = nullptr;
    std::optional<std::type_index> entrance_;
};

}  // namespace gf
