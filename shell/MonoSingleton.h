#pragma once
// A manager that is a component on a persistent object of its own, named after its type. The object is
// made on first use (and again after it was destroyed); it needs a running player, and without one
// Instance() answers null with an error.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Player.h"
#include "shell/GameLog.h"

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

    /// The instance this base made itself; a new holder when the old one (or its component) is gone.
    /// Null without a player.
    static T* Instance() {
        if (!s_holder || !s_instance) {
            DestoryInstance();
            CreateInstance();
        }
        return s_instance.get();
    }
    static T* CreateInstance() {
        if (s_instance) return s_instance.get();
        if (!eng::Player::Current()) {
            GameLog().Error("{0} needs a running player; none runs.", T::StaticTypeName());
            return nullptr;
        }
        eng::GameObject* holder = eng::GameObject::Create(T::StaticTypeName());
        eng::DontDestroyOnLoad(holder);
        T* component = holder->AddComponent<T>();
        s_holder = holder;
        s_instance = component;
        return component;
    }
    /// Forgets the instance and destroys its holder when that is still alive.
    static void DestoryInstance() {
        s_instance.reset();
        if (eng::GameObject* holder = s_holder.get()) eng::Destroy(holder);
        s_holder.reset();
    }
    static bool HasInstance() { return s_holder && s_instance; }

protected:
    MonoSingleton() = default;
    void OnDestroy() override {
        if (s_instance == static_cast<T*>(this)) s_instance.reset();
    }

private:
    static inline eng::Ref<T> s_instance;
    static inline eng::Ref<eng::GameObject> s_holder;
};

}  // namespace RKGame
