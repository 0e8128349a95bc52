#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/Routine.h"

namespace eng {

class GameObject;
class Transform;
class Collider;

/// Base of every component. Hooks are called by the frame loop in the order the Player documents.
class Component : public Object {
public:
    using BaseType = void;
    static const char* StaticTypeName() { return "Component"; }
    virtual const TypeInfo* GetTypeInfo() const;
    static void Reflect(Reflector<Component>& r);

    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return go_; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool e);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    /// Runs the routine to its first wait at once; stopped when this object is deactivated or destroyed.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle& handle);
    void StopAllCoroutines();

    /// Calls a message method on every component of this object that has it.
    void SendMessage(std::string_view method, MessageArg arg = {}) const;

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}

    /// Whether the frame loop calls Update/FixedUpdate/LateUpdate (not for transforms and other data);
    /// Start runs either way.
    virtual bool ReceivesUpdates() const { return true; }

private:
    friend class GameObject;
    friend class Player;
    friend class SceneGraph;
    friend class TreeCloner;
    friend class PrefabLoader;
    GameObject* go_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  ///< OnEnable ran and OnDisable has not
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyQueued_ = false;
    int updateSlot_ = -1;
    int routineCount_ = 0;
};

}  // namespace eng
