#pragma once
// Finite-state machines: one machine per owner and name, one state object per state class. A state
// changes the machine from inside its own hooks; the change is immediate (the old state leaves, the
// new one enters) and the rest of the calling hook still runs.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "framework/FrameworkComponent.h"
#include "framework/Log.h"
#include "framework/ReferencePool.h"
#include "framework/TypeName.h"
#include "framework/Variables.h"

namespace gf {

class FsmComponent;

class FsmBase {
public:
    FsmBase(std::string name, std::type_index ownerType) : name_(std::move(name)), ownerType_(ownerType) {}
    virtual ~FsmBase() = default;
    FsmBase(const FsmBase&) = delete;
    FsmBase& operator=(const FsmBase&) = delete;

    const std::string& Name() const { return name_; }
    /// The owner type's name, with "." and the machine's name when it has one.
    std::string FullName() const { return name_.empty() ? TypeName(ownerType_) : TypeName(ownerType_) + "." + name_; }
    std::type_index OwnerType() const { return ownerType_; }
    virtual size_t FsmStateCount() const = 0;
    virtual std::string CurrentStateName() const = 0;
    bool IsRunning() const { return running_; }
    bool IsDestroyed() const { return destroyed_; }
    /// Seconds of scaled time since the current state was entered.
    float CurrentStateTime() const { return currentStateTime_; }

    // Named data, read back with the type it was written with.
    bool HasData(std::string_view name) const { return data_.Has(name); }
    template <class V>
    V GetData(std::string_view name, V defaultValue = V{}) const {
        return data_.Get<V>(name, std::move(defaultValue));
    }
    template <class V>
    std::optional<V> TryGetData(std::string_view name) const {
        return data_.TryGet<V>(name);
    }
    template <class V>
    void SetData(std::string_view name, V value) {
        data_.Set(name, std::move(value));
    }
    bool RemoveData(std::string_view name) { return data_.Remove(name); }
    const Variables& Data() const { return data_; }

protected:
    friend class FsmComponent;
    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    /// Leave (shutting down) and destroy hooks; the data goes.
    virtual void Shutdown() = 0;

    std::string name_;
    std::type_index ownerType_;
    Variables data_;
    float currentStateTime_ = 0;
    bool running_ = false;
    bool destroyed_ = false;
};

template <class T>
class Fsm;

/// A state of a machine owned by a T. States come from the reference pool and go back to it when
/// their machine is destroyed.
template <class T>
class FsmState : public IReference {
public:
    virtual void OnInit(Fsm<T>& fsm) { (void)fsm; }
    virtual void OnEnter(Fsm<T>& fsm) { (void)fsm; }
    virtual void OnUpdate(Fsm<T>& fsm, float elapseSeconds, float realElapseSeconds) {
        (void)fsm, (void)elapseSeconds, (void)realElapseSeconds;
    }
    virtual void OnLeave(Fsm<T>& fsm, bool isShutdown) { (void)fsm, (void)isShutdown; }
    virtual void OnDestroy(Fsm<T>& fsm) { (void)fsm; }
    void Clear() override {}

protected:
    template <class S>
    void ChangeState(Fsm<T>& fsm) {
        fsm.template ChangeState<S>();
    }
    void ChangeState(Fsm<T>& fsm, std::type_index stateType) { fsm.ChangeState(stateType); }
};

template <class T>
class Fsm final : public FsmBase {
public:
    using State = FsmState<T>;

    ~Fsm() override {
        for (State* s : states_) ReferencePool::Release(s);
    }

    T* Owner() const { return owner_; }
    State* CurrentState() const { return current_; }
    size_t FsmStateCount() const override { return states_.size(); }
    std::string CurrentStateName() const override { return current_ ? TypeName(typeid(*current_)) : std::string(); }

    template <class S>
    bool HasState() const {
        return GetState(typeid(S)) != nullptr;
    }
    template <class S>
    S* GetState() const {
        return static_cast<S*>(GetState(typeid(S)));
    }
    State* GetState(std::type_index stateType) const {
        for (State* s : states_)
            if (std::type_index(typeid(*s)) == stateType) return s;
        return nullptr;
    }
    const std::vector<State*>& GetAllStates() const { return states_; }

    template <class S>
    void Start() {
        Start(typeid(S));
    }
    void Start(std::type_index stateType) {
        if (destroyed_) {
            Log::Error("State machine '{0}' is destroyed; it does not start.", FullName());
            return;
        }
        if (running_) {
            Log::Error("State machine '{0}' runs already; it does not start again.", FullName());
            return;
        }
        State* s = GetState(stateType);
        if (!s) {
            Log::Error("State machine '{0}' has no state '{1}' to start in.", FullName(), TypeName(stateType));
            return;
        }
        currentStateTime_ = 0;
        current_ = s;
        running_ = true;
        s->OnEnter(*this);
    }

    template <class S>
    void ChangeState() {
        ChangeState(typeid(S));
    }
    void ChangeState(std::type_index stateType) {
        if (destroyed_) {
            Log::Error("State machine '{0}' is destroyed; its state does not change.", FullName());
            return;
        }
        if (!current_) {
            Log::Error("State machine '{0}' has not started; there is no state to change from.", FullName());
            return;
        }
        State* s = GetState(stateType);
        if (!s) {
            Log::Error("State machine '{0}' has no state '{1}' to change to.", FullName(), TypeName(stateType));
            return;
        }
        current_->OnLeave(*this, false);
        currentStateTime_ = 0;
        current_ = s;
        s->OnEnter(*this);
    }

private:
    friend class FsmComponent;
    Fsm(std::string name, T* owner, std::vector<State*> states)
        : FsmBase(std::move(name), typeid(T)), owner_(owner), states_(std::move(states)) {}

    void Update(float elapseSeconds, float realElapseSeconds) override {
        if (!current_ || destroyed_) return;
        currentStateTime_ += elapseSeconds;
        current_->OnUpdate(*this, elapseSeconds, realElapseSeconds);
    }

    void Shutdown() override {
        if (destroyed_) return;
        destroyed_ = true;  // refuses changes from the hooks below
        if (current_) current_->OnLeave(*this, true);
        for (State* s : states_) s->OnDestroy(*this);
        current_ = nullptr;
        running_ = false;
        currentStateTime_ = 0;
        data_.Clear();
    }

    T* owner_;
    std::vector<State*> states_;
    State* current_ = nullptr;
};

template <class T>
using IFsm = Fsm<T>;

class FsmComponent : public FrameworkComponent {
    ENG_TYPE(FsmComponent, FrameworkComponent)

public:
    /// A machine for `owner` with `states` (ownership passes to the machine; each state's OnInit runs
    /// in list order). Refused with an error, and the states returned to the pool, for a null owner,
    /// no states, a repeated state class or a name that a live machine of the same owner type has.
    template <class T>
    Fsm<T>* CreateFsm(std::string_view name, T* owner, std::vector<FsmState<T>*> states) {
        const std::string full = name.empty() ? TypeName<T>() : TypeName<T>() + "." + std::string(name);
        auto refuse = [&](std::string_view message, std::string_view detail = {}) -> Fsm<T>* {
            Log::Error(message, full, detail);
            std::vector<FsmState<T>*> unique;
            for (auto* s : states)
                if (s && std::find(unique.begin(), unique.end(), s) == unique.end()) unique.push_back(s);
            for (auto* s : unique) ReferencePool::Release(s);
            return nullptr;
        };
        if (!owner) return refuse("State machine '{0}' needs an owner.");
        if (states.empty() || std::find(states.begin(), states.end(), nullptr) != states.end())
            return refuse("State machine '{0}' needs states, none of them null.");
        for (size_t i = 0; i < states.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (typeid(*states[i]) == typeid(*states[j]))
                    return refuse("State machine '{0}' lists state '{1}' twice.", TypeName(typeid(*states[i])));
        if (HasFsm(typeid(T), name)) return refuse("State machine '{0}' exists already.");

        auto* fsm = new Fsm<T>(std::string(name), owner, std::move(states));
        fsms_.emplace_back(fsm);
        for (auto* s : fsm->GetAllStates()) s->OnInit(*fsm);
        return fsm;
    }
    template <class T>
    Fsm<T>* CreateFsm(T* owner, std::vector<FsmState<T>*> states) {
        return CreateFsm<T>({}, owner, std::move(states));
    }
    /// The states taken from the reference pool, in the order given.
    template <class T, class... S>
    requires(sizeof...(S) > 0) Fsm<T>
    *CreateFsm(std::string_view name, T* owner) {
        return CreateFsm<T>(name, owner, std::vector<FsmState<T>*>{ReferencePool::Acquire<S>()...});
    }

    template <class T>
    bool HasFsm(std::string_view name = {}) const {
        return HasFsm(typeid(T), name);
    }
    bool HasFsm(std::type_index ownerType, std::string_view name = {}) const {
        return GetFsm(ownerType, name) != nullptr;
    }
    template <class T>
    Fsm<T>* GetFsm(std::string_view name = {}) const {
        return static_cast<Fsm<T>*>(GetFsm(typeid(T), name));
    }
    FsmBase* GetFsm(std::type_index ownerType, std::string_view name = {}) const;
    std::vector<FsmBase*> GetAllFsms() const;
    size_t Count() const { return fsms_.size(); }

    /// Leave (shutting down) and destroy hooks run now and the data goes; the states return to the
    /// pool at the end of the current or next update. False when there is no such machine.
    template <class T>
    bool DestroyFsm(std::string_view name = {}) {
        return DestroyFsm(GetFsm(typeid(T), name));
    }
    bool DestroyFsm(FsmBase* fsm);

protected:
    /// Every live machine with a current state, in creation order; a machine destroyed during the
    /// pass is skipped, one created during it first updates next frame.
    void Update() override;
    void OnDestroy() override;

private:
    std::vector<std::unique_ptr<FsmBase>> fsms_;
    std::vector<std::unique_ptr<FsmBase>> destroyed_;
};

}  // namespace gf
