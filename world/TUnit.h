#pragma once
// Base of everything on the factory floor that comes and goes during a level. A unit is a pooled
// instance: it is never destroyed in play, only handed out and taken back. Whatever a unit hands out
// for its current life (recycle subscriptions, timers) is dropped when it goes back to its pool.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Player.h"
#include "shell/PoolPrefabBase.h"

namespace eng {
class Collider;
}

namespace RKGame {

class TUnit;
using TUnitRecycle = std::function<void(TUnit&)>;

class TUnit : public ActivatablePoolPrefabBase {
    ENG_TYPE(TUnit, ActivatablePoolPrefabBase)

public:
    static void Reflect(eng::Reflector<TUnit>& r);

    bool recyled = false;  ///< raised its recycle since the last hand-out

    int Index() const { return index_; }
    void SetIndex(int index) { index_ = index; }

    /// Subscribes for this life of the unit; returns a key for RemoveOnRecycle.
    int AddOnRecycle(TUnitRecycle callback);
    void RemoveOnRecycle(int key);
    int OnRecycleCount() const { return static_cast<int>(onRecycle_.size()); }

    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;

    virtual void OnUpdate(float delta) { (void)delta; }
    virtual void TriggerEnter(eng::Collider& other) { (void)other; }
    virtual void TriggerExit(eng::Collider& other) { (void)other; }
    virtual void TriggerStay(eng::Collider& other) { (void)other; }
    virtual void OnChildTriggerEnter(eng::Collider& other) { (void)other; }

    /// A unit hears lasting contacts only when it overrides TriggerStay (or OnTriggerStay itself).
    template <class U>
    static constexpr bool HearsTriggerStay() {
        if constexpr (requires { &U::OnTriggerStay; }) {
            if constexpr (requires { &U::TriggerStay; })
                return !std::is_same_v<decltype(&U::OnTriggerStay), void (TUnit::*)(eng::Collider&)> ||
                       !std::is_same_v<decltype(&U::TriggerStay), void (TUnit::*)(eng::Collider&)>;
        }
        return true;  // an override out of reach
    }

    /// A unit takes frame hooks only when it overrides OnUpdate, or Update, FixedUpdate or LateUpdate.
    template <class U>
    static constexpr bool TakesFrameHooks() {
        if constexpr (requires {
                          &U::OnUpdate;
                          &U::Update;
                          &U::FixedUpdate;
                          &U::LateUpdate;
                      })
            return !std::is_same_v<decltype(&U::OnUpdate), void (TUnit::*)(float)> ||
                   !std::is_same_v<decltype(&U::Update), void (TUnit::*)()> ||
                   !std::is_same_v<decltype(&U::FixedUpdate), void (eng::Component::*)()> ||
                   !std::is_same_v<decltype(&U::LateUpdate), void (eng::Component::*)()>;
        return true;  // an override out of reach
    }

    /// Asks to be removed from the level; once per life.
    virtual void DoRecycle();

    /// A one-shot timer of this life: it does nothing once the unit went back to its pool.
    eng::TimerHandle Later(float delay, std::function<void()> fn);

protected:
    void Update() override { OnUpdate(eng::Time::deltaTime()); }
    void OnTriggerEnter(eng::Collider& other) override { TriggerEnter(other); }
    void OnTriggerStay(eng::Collider& other) override { TriggerStay(other); }
    void OnTriggerExit(eng::Collider& other) override { TriggerExit(other); }

private:
    std::vector<std::pair<int, TUnitRecycle>> onRecycle_;
    std::vector<eng::TimerHandle> timers_;
    std::vector<int> removedWhileRaising_;
    int raising_ = 0;
    int nextKey_ = 1;
    int index_ = 0;
};

/// A scene node that groups units; no behaviour.
class UnitGroup : public eng::Component {
    ENG_TYPE(UnitGroup, eng::Component)

public:
    bool ReceivesUpdates() const override { return false; }
};

}  // namespace RKGame
