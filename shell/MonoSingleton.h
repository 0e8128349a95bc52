#pragma once
// A manager that is a component on a persistent object of its own, named after its type. The game's launch
// makes it once, in its documented order (App::StartServices); the player destroys it with the other
// persistent objects, after every scene. Instance() only looks it up and never makes one.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Player.h"
#include "shell/GameLog.h"
#include "shell/Singleton.h"

namespace RKGame {

template <class T>
class MonoSingleton : public eng::Component {
public:
    using BaseType [[maybe_unused]] = eng::Component;
    static const char* StaticTypeName() {
        static const std::string name = std::string("MonoSingleton<").append(T::StaticTypeName()).append(">");
        return name.c_str();
    }
    const eng::TypeInfo* GetTypeInfo() const override { return eng::TypeOf<MonoSingleton<T>>(); }

    /// The running player's instance; null, with an error, before the launch made it or after it is gone.
    static T* Instance() {
        if (T* t = Find()) return t;
        GameLog().Error("{0} is asked for, but the running player has none: it is made at launch and goes at quit.",
                        T::StaticTypeName());
        return nullptr;
    }
    /// Makes the instance on a new persistent object (the launch order does this); an existing one is
    /// kept. Null, with an error, without a running player.
    static T* CreateInstance() {
        eng::Player* player = eng::Player::Current();
        if (!player) {
            GameLog().Error("{0} needs a running player; none runs.", T::StaticTypeName());
            return nullptr;
        }
        Holder& h = player->Service<Holder>();
        if (T* existing = h.instance.get()) return existing;
        eng::GameObject* holder = eng::GameObject::Create(T::StaticTypeName());
        eng::DontDestroyOnLoad(holder);
        T* component = holder->AddComponent<T>();
        h.instance = component;
        return component;
    }
    /// Destroys the instance's object before its player goes; the game itself leaves that to the player.
    static void DestoryInstance() {
        T* t = Find();
        if (Holder* h = detail::RunningService<Holder>()) h->instance.reset();
        if (t) eng::Destroy(t->gameObject());
    }
    /// Whether the running player has the instance.
    static bool HasInstance() { return Find() != nullptr; }

protected:
    MonoSingleton() = default;
    void OnDestroy() override {
        if (Holder* h = detail::RunningService<Holder>(); h && h->instance == static_cast<T*>(this)) h->instance.reset();
    }

private:
    struct Holder : eng::PlayerService {
        eng::Ref<T> instance;
    };
    static T* Find() {
        Holder* h = detail::RunningService<Holder>();
        return h ? h->instance.get() : nullptr;
    }
};

}  // namespace RKGame
