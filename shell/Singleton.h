#pragma once
// A plain manager class that lives as a service of the running player. The game's launch makes every
// manager once, in its documented order (App::StartServices), and the player destroys them in the
// reverse order when it goes; Instance() only looks the instance up and never makes one.
#include <memory>
#include <typeinfo>

#include "engine/Player.h"

namespace RKGame {

namespace detail {
/// Logs that a manager was asked for before it was made or after it was destroyed, then stops the
/// program: such a lookup is a fault of the start or quit order, never something to paper over.
[[noreturn]] void ManagerMissing(const char* mangledName);

/// The running player's service of that type, or null (no player, or not made).
template <class S>
S* RunningService() {
    eng::Player* player = eng::Player::Current();
    return player ? player->FindService<S>() : nullptr;
}
}  // namespace detail

template <class T>
class Singleton {
public:
    /// The running player's instance; a logged error and a stop when there is none.
    static T& Instance() {
        if (T* t = Find()) return *t;
        detail::ManagerMissing(typeid(T).name());
    }
    /// Makes the instance on the running player (the launch order does this); an existing one is kept.
    static T& CreateInstance() {
        Holder& h = eng::Player::Get().Service<Holder>();
        if (!h.instance) h.instance.reset(new T());
        return *h.instance;
    }
    /// Drops the instance before its player goes; the game itself leaves that to the player.
    static void DestroyInstance() {
        if (Holder* h = detail::RunningService<Holder>()) h->instance.reset();
    }
    /// Whether the running player has the instance.
    static bool HasInstance() { return Find() != nullptr; }

protected:
    Singleton() = default;
    ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    struct Holder : eng::PlayerService {
        std::unique_ptr<T> instance;
    };
    static T* Find() {
        Holder* h = detail::RunningService<Holder>();
        return h ? h->instance.get() : nullptr;
    }
};

}  // namespace RKGame
