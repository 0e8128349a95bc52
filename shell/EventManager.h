#pragma once
// The game's own event bus: listeners per integer event id, called synchronously from the newest to
// the oldest. The bus does not own its listeners; whoever registers one removes it again (forms do so
// when they close). A form-owned listener whose form is gone is never called.
#include <any>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"
#include "shell/Singleton.h"

namespace gf {
class UIFormLogic;
}

namespace RKGame {

/// The arguments of one post: boxed values, as the event's table entry lists them.
using EventArgs = std::vector<std::any>;

/// A listener with an identity: two delegates are equal when they call the same method on the same
/// object (or the same free function, or were made with the same owner and key).
class EventDelegate {
public:
    using Fn = std::function<void(const EventArgs&)>;

    EventDelegate() = default;

    template <class T, class U>
    requires std::is_base_of_v<U, T> EventDelegate(T* target, void (U::*method)(const EventArgs&)) {
        BindMember(target, method);
        fn_ = [target, method](const EventArgs& a) { (target->*method)(a); };
    }
    template <class T, class U>
    requires std::is_base_of_v<U, T> EventDelegate(const T* target, void (U::*method)(const EventArgs&) const) {
        BindMember(target, method);
        fn_ = [target, method](const EventArgs& a) { (target->*method)(a); };
    }
    EventDelegate(void (*function)(const EventArgs&));
    /// A callable whose identity is (owner, key): for lambdas, which have no method to compare.
    EventDelegate(const void* owner, std::string key, Fn fn);

    explicit operator bool() const { return static_cast<bool>(fn_); }
    void operator()(const EventArgs& args) const {
        if (fn_) fn_(args);
    }
    bool operator==(const EventDelegate& o) const;
    /// A readable form for logs: the target's type and address and the method's identity.
    std::string ToString() const;
    const void* Target() const { return target_; }

private:
    template <class T, class M>
    void BindMember(const T* target, M method) {
        if constexpr (std::is_polymorphic_v<T>)
            target_ = dynamic_cast<const void*>(target);  // one identity whatever base the caller holds
        else
            target_ = target;
        static_assert(sizeof(M) <= sizeof(method_), "member pointer too large");
        std::memcpy(method_.data(), &method, sizeof(M));
        methodType_ = &typeid(M);
        targetType_ = &typeid(T);
        if constexpr (std::is_polymorphic_v<T>)
            if (target) targetType_ = &typeid(*target);
    }

    Fn fn_;
    const void* target_ = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> method_{};
    const std::type_info* methodType_ = nullptr;  ///< null for free functions and keyed callables
    const std::type_info* targetType_ = nullptr;
    std::string key_;
};

/// One registration: the listener and the form that owns it (none for a plain listener).
struct EventEntity {
    EventDelegate func;
    eng::Ref<eng::Object> uiGui;  ///< the owning form; empty for a plain listener
    bool hasForm = false;         ///< registered with a form (which may since have died)
    uint64_t serial = 0;          ///< registration order, increasing along the list
};

class EventManager : public Singleton<EventManager> {
public:
    using EventDelegate = RKGame::EventDelegate;

    void AddEventListener(int eventId, EventDelegate eventFunc);
    void AddUIEventListener(gf::UIFormLogic* uiGui, int eventId, EventDelegate eventFunc);
    void RemoveEventListener(int eventId, const EventDelegate& eventFunc);
    void RemoveUIEventListener(gf::UIFormLogic* uiGui, int eventId, const EventDelegate& eventFunc);
    /// Calls the id's listeners, newest first, each with the same `args`. A listener added meanwhile
    /// waits for the next post; one removed before its turn is not called.
    void NotifyEvent(int eventId, const EventArgs& args);

    /// The one empty argument array shared by every post without arguments.
    static const EventArgs& EmptyArgs();

    /// Registrations for the id (0 when it has none).
    size_t ListenerCount(int eventId) const;
    bool HasListener(int eventId, const EventDelegate& eventFunc) const;

private:
    friend class Singleton<EventManager>;
    EventManager() = default;

    void AddEventListenerImpl(int eventId, EventDelegate eventFunc, gf::UIFormLogic* uiGui);
    void RemoveEventListenerImpl(int eventId, const EventDelegate& eventFunc, gf::UIFormLogic* uiGui);
    static bool IsHasEventDelegate(const std::vector<EventEntity>& list, const EventDelegate& eventFunc,
                                   const eng::Object* uiGui);
    bool RemoveEventDelegate(int eventId, std::vector<EventEntity>& list, const EventDelegate& eventFunc,
                             const eng::Object* uiGui);

    std::unordered_map<int, std::vector<EventEntity>> eventHash;
    uint64_t nextSerial_ = 1;
};

}  // namespace RKGame
