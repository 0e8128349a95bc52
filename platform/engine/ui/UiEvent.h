#pragma once
// Widget events (a button's click, a slider's value): listeners added from code, plus calls stored in
// prefabs that name a target object and a message method, e.g.
//   "onClick": [{"target": "@Dialog", "method": "OnClickClose"},
//               {"target": "@", "component": "MenuForm", "method": "OpenForm", "argument": 10001}]
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Reflection.h"

namespace eng {

/// A stored call: `method` on `target` (on its component of type `component` when given, else on
/// every component that has it). Without an argument the event's own value is passed when it is a
/// number, a bool (as 0 or 1) or a string.
struct PersistentCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    MessageArg argument;

    void Invoke(const MessageArg& eventValue) const;
};

namespace detail {
template <class A>
MessageArg EventValue1(const A& a) {
    if constexpr (std::is_same_v<A, bool>)
        return MessageArg(int(a));
    else if constexpr (std::is_integral_v<A> || std::is_enum_v<A>)
        return MessageArg(int(a));
    else if constexpr (std::is_floating_point_v<A>)
        return MessageArg(float(a));
    else if constexpr (std::is_convertible_v<const A&, std::string>)
        return MessageArg(std::string(a));
    else
        return MessageArg();
}
template <class... Args>
MessageArg EventValue(const Args&... args) {
    if constexpr (sizeof...(Args) == 1)
        return (EventValue1(args), ...);
    else
        return MessageArg();
}
}  // namespace detail

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    /// Returns an id for RemoveListener.
    int AddListener(Listener fn) {
        if (!fn) return 0;
        listeners_.emplace_back(nextId_, std::move(fn));
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    /// Drops the listeners added from code; the stored calls stay.
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return int(listeners_.size()); }
    int GetPersistentEventCount() const { return int(persistentCalls.size()); }

    /// Stored calls first, then listeners in the order added; a listener added or removed meanwhile
    /// takes effect from the next call.
    void Invoke(Args... args) const {
        if (!persistentCalls.empty()) {
            MessageArg value = detail::EventValue<Args...>(args...);
            for (const PersistentCall& call : std::vector<PersistentCall>(persistentCalls)) call.Invoke(value);
        }
        auto snapshot = listeners_;
        for (auto& l : snapshot) SafeInvoke([&] { l.second(args...); });
    }

    std::vector<PersistentCall> persistentCalls;

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

void LoadPersistentCalls(std::vector<PersistentCall>& calls, const Json& j, LoadContext& ctx);

template <class... Args>
struct FieldCodec<UiEvent<Args...>> {
    static void Load(UiEvent<Args...>& e, const Json& j, LoadContext& ctx) {
        LoadPersistentCalls(e.persistentCalls, j, ctx);
    }
    /// Listeners added from code stay with the original.
    static void Copy(const UiEvent<Args...>& s, UiEvent<Args...>& d, const CloneContext& ctx) {
        d.persistentCalls = s.persistentCalls;
        for (auto& c : d.persistentCalls) c.target = static_cast<GameObject*>(ctx.Remap(c.target.get()));
    }
};

}  // namespace eng
