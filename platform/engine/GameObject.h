#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/ComponentCast.h"
#include "engine/Math.h"

namespace eng {

class Scene;
class Transform;

/// An object in the scene graph. It owns its components (the transform first) and its children;
/// a scene owns its roots.
class GameObject final : public Object {
public:
    /// Creates an active object under `parent`, or as a root of the active scene.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    /// As Create, with a transform of another kind (a RectTransform) in place of the plain one.
    static GameObject* Create(std::string name, Transform* parent, const TypeInfo& transformType);

    ~GameObject() override;

    Transform* transform() const { return transform_; }
    GameObject* parentObject() const { return parent_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    /// Changes whenever this object or one of its ancestors is attached under another parent.
    uint64_t chainStamp() const { return chainStamp_; }
    void set_layer(int l) {
        if (l == layer_) return;
        layer_ = l;
        TellPhysics();
    }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(Attach(std::unique_ptr<Component>(new T(std::forward<Args>(args)...))));
    }
    /// Adds a component by its registered type; nullptr (with an error) for an abstract type.
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    /// Depth-first, this object first, children in order; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (includeInactive || g->activeInHierarchy_)
                if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }

    void SendMessage(std::string_view method, MessageArg arg = {}) const;

    /// An active object by name, or by path ("Root/Child/Leaf", "/Root" for roots only).
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Transform;
    friend class PhysicsWorld;
    friend class SceneGraph;
    friend class Scene;
    friend class Player;
    friend class TreeCloner;
    friend class PrefabLoader;
    GameObject() = default;

    Component* Attach(std::unique_ptr<Component> c);
    /// A collider of this object may rest out of the physics step: its placement or layer changed.
    void TellPhysics() {
        if (physicsColliders_ > 0) s_physicsChanged(*this);
    }
    static inline void (*s_physicsChanged)(GameObject&) = nullptr;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->CollectInChildren<T>(out, includeInactive);
    }

    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  ///< null for prefab assets, which never wake
    Transform* transform_ = nullptr;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    uint64_t chainStamp_ = 0;
    int physicsColliders_ = 0;  ///< colliders of this object in a physics world
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyQueued_ = false;
};

/// Copies an object tree: every component's registered fields, with references into the tree
/// pointing at the copies. The copy wakes if it lands active in a live scene.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
template <class T>
T* Instantiate(const T& originalComponent, Transform* parent = nullptr) {
    GameObject* copy = Instantiate(*originalComponent.gameObject(), parent);
    return copy ? copy->template GetComponent<T>() : nullptr;
}

/// Destroys at the end of the frame (after `delay` seconds of scaled time when given);
/// OnDisable and OnDestroy run first.
void Destroy(Object* object, float delay = 0.0f);
/// Destroys now; for teardown and tools, not for game code in the middle of a frame.
void DestroyImmediate(Object* object);
/// Moves a root object to the scene that survives scene unloads.
void DontDestroyOnLoad(GameObject* object);

// ---- Component's lookups, defined here where GameObject is complete ----
template <class T>
T* Component::GetComponent() const {
    return go_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool i) const {
    return go_->GetComponentInChildren<T>(i);
}
template <class T>
T* Component::GetComponentInParent(bool i) const {
    return go_->GetComponentInParent<T>(i);
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return go_->GetComponents<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool i) const {
    return go_->GetComponentsInChildren<T>(i);
}

}  // namespace eng
