/*
 * Builds, wakes, searches, copies and destroys trees of game objects. Each tree is owned through
 * unique_ptr by its parent's child list or its scene's root list, and Detach and AttachTo move
 * that ownership. Creation and copying attach the tree first and then call UpdateActivation, which
 * works out who is active and runs the hooks. Hooks are game code that may destroy or move
 * objects, so Ref handles are checked again after they run.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/SceneGraph.h"
#include "engine/Transform.h"

namespace eng {

// ---- creation ----

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Create(std::move(name), parent, *TypeOf<Transform>());
}

GameObject* GameObject::Create(std::string name, Transform* parent, const TypeInfo& transformType) {
    std::unique_ptr<GameObject> go(new GameObject());
    go->name_ = std::move(name);
    // A type that is not a transform, or has no factory, falls back to a plain Transform, so the
    // object always has one.
    std::unique_ptr<Component> t = transformType.IsA(TypeOf<Transform>()) && transformType.create
                                       ? transformType.create()
                                       : std::unique_ptr<Component>(new Transform());
    t->go_ = go.get();
    go->transform_ = static_cast<Transform*>(t.get());
    // The transform goes in first; Attach counts on finding it at components_[0].
    go->components_.push_back(std::move(t));
    GameObject* raw = go.get();
    Scene* scene = parent ? parent->gameObject()->scene_ : Player::Get().activeScene();
    SceneGraph::AttachTo(std::move(go), parent ? parent->gameObject() : nullptr, scene);
    // Comes after attaching, so that hooks already see the object under its parent and in its
    // scene.
    SceneGraph::UpdateActivation(raw);
    return raw;
}

GameObject::~GameObject() {
    // Children first, then components in reverse order of addition.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
    if (auto* t = dynamic_cast<Transform*>(c.get())) {
        // A transform of another kind replaces the plain one and keeps its placement.
        t->localPosition_ = transform_->localPosition_;
        t->localRotation_ = transform_->localRotation_;
        t->localScale_ = transform_->localScale_;
        c->go_ = this;
        // Marked as awoken so that WakeComponent does not call Awake on the replacement.
        c->awoken_ = true;
        // This destroys the old transform, so its placement had to be copied before and transform_
        // must be repointed right after.
        components_[0] = std::move(c);
        transform_ = t;
        SceneGraph::ShapeChanged();
        t->MarkDirty();
        TellPhysics();  // the new transform starts dirty, so MarkDirty said nothing
        return t;
    }
    c->go_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    SceneGraph::ShapeChanged();
    // On an inactive object Awake waits until UpdateActivation first turns the object on.
    if (activeInHierarchy_) SceneGraph::WakeComponent(raw);
    return raw;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) {
        Debug::LogError("cannot add component of abstract type " + type.name);
        return nullptr;
    }
    return Attach(type.create());
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Under an inactive parent only the flag changes: UpdateActivation finds the same effective
    // state and runs no hook.
    SceneGraph::UpdateActivation(this);
}

void GameObject::SendMessage(std::string_view method, MessageArg arg) const {
    // Works on a snapshot, since an invoked method may add or remove components. Those destroyed
    // meanwhile read as null and are skipped; those added do not get the message.
    std::vector<Ref<Component>> targets;
    for (auto& c : components_) targets.emplace_back(c.get());
    for (auto& r : targets) {
        Component* c = r.get();
        if (!c) continue;
        if (const MethodInfo* m = c->GetTypeInfo()->FindMethod(method)) SafeInvoke([&] { m->invoke(*c, arg); });
    }
}

// ---- lookups ----

namespace {
// Depth first, the object before its children. An inactive object hides its whole subtree.
template <class Fn>
GameObject* FindInTree(GameObject* go, Fn&& pred) {
    if (!go->activeInHierarchy()) return nullptr;
    if (pred(go)) return go;
    for (size_t i = 0; i < go->childCount(); ++i)
        if (GameObject* hit = FindInTree(go->child(i), pred)) return hit;
    return nullptr;
}
// Visits ordinary scenes first and the persistent one last, so the former win when a search takes
// the first hit. It cannot be stopped early; callers ignore further roots themselves.
template <class Fn>
void ForEachLiveRoot(Fn&& fn) {
    Player& p = Player::Get();
    for (auto& s : p.scenes())
        for (GameObject* root : s->GetRootGameObjects()) fn(root);
    for (GameObject* root : p.persistentScene()->GetRootGameObjects()) fn(root);
}
}  // namespace

// Splits off the first name and leaves the rest to Transform::Find: "/Ui/Panel/Title" looks only
// at roots, for "Ui", and then for "Panel/Title" below it. Without the leading slash the first
// name may match at any depth.
GameObject* GameObject::Find(std::string_view path) {
    bool rootsOnly = !path.empty() && path[0] == '/';
    if (rootsOnly) path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    GameObject* found = nullptr;
    auto matches = [&](GameObject* g) {
        if (g->name() != first) return false;
        if (rest.empty()) return true;
        Transform* t = g->transform()->Find(rest);
        // The object at the end of the path must be active too, or the search goes on to the next
        // object with the first name.
        return t && t->gameObject()->activeInHierarchy();
    };
    ForEachLiveRoot([&](GameObject* root) {
        if (found) return;
        if (rootsOnly) {
            if (root->activeInHierarchy() && matches(root)) found = root;
        } else {
            found = FindInTree(root, matches);
        }
    });
    // found is the object matching the first name; matches has already shown that the rest
    // resolves, so this lookup is not null.
    if (found && !rest.empty()) return found->transform()->Find(rest)->gameObject();
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    ForEachLiveRoot([&](GameObject* root) {
        if (!found) found = FindInTree(root, [&](GameObject* g) { return g->tag_ == tag; });
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        if (!g->activeInHierarchy()) return;
        if (g->tag_ == tag) out.push_back(g);
        for (auto& ch : g->children_) walk(ch.get());
    };
    ForEachLiveRoot(walk);
    return out;
}

// ---- activation ----

void SceneGraph::WakeComponent(Component* c) {
    Ref<Component> ref(c);
    if (!c->awoken_) {
        // Set before the call, so an Awake that switches enabled off and on again does not run a
        // second time.
        c->awoken_ = true;
        SafeInvoke([&] { c->Awake(); });
        // Awake may have destroyed the component or deactivated its object; then OnEnable must not
        // follow.
        if (!ref || !c->go_->activeInHierarchy_) return;
    }
    // A disabled component still gets Awake, but no OnEnable. The second test covers an Awake that
    // already enabled it.
    if (c->enabled_ && !c->enableCalled_) EnableComponent(c);
}

void SceneGraph::EnableComponent(Component* c) {
    // Set before the hook so that an OnEnable which disables its own component gets a matching
    // OnDisable; the check after the call then keeps it out of the player's lists.
    c->enableCalled_ = true;
    ShapeChanged();
    Ref<Component> ref(c);
    SafeInvoke([&] { c->OnEnable(); });
    if (!ref || !c->enableCalled_) return;
    // Before its first Start a component goes to the start queue; when enabled again later it
    // returns straight to the updates.
    if (!c->started_)
        Player::Get().QueueStart(c);
    else if (c->ReceivesUpdates())
        Player::Get().AddToUpdates(c);
}

void SceneGraph::DisableComponent(Component* c, bool objectDeactivated) {
    // Comes before the enableCalled_ test because a disabled component can still have coroutines
    // running.
    if (objectDeactivated && c->routineCount_ > 0) Player::Get().StopRoutinesOf(c);
    if (!c->enableCalled_) return;
    // Cleared before OnDisable, so a nested disable from within the hook returns early.
    c->enableCalled_ = false;
    ShapeChanged();
    Player::Get().RemoveFromUpdates(c);
    SafeInvoke([&] { c->OnDisable(); });
}

void SceneGraph::UpdateActivation(GameObject* go) {
    // A root has no parent to ask, so its scene being loaded takes that place.
    bool parentActive = go->parent_ ? go->parent_->activeInHierarchy_ : (go->scene_ && go->scene_->loaded_);
    bool now = go->activeSelf_ && parentActive && !go->destroyQueued_;
    // Children depend on this object's state, so when it is unchanged the subtree needs no visit.
    if (now == go->activeInHierarchy_) return;
    // Stored before any hook runs. A hook that toggles the object re-enters this function, and the
    // loop below stops once the state no longer equals now.
    go->activeInHierarchy_ = now;
    ShapeChanged();
    Ref<GameObject> self(go);
    // Hooks may add components or re-parent children, so walk by index and snapshot the children.
    for (size_t i = 0; i < go->components_.size() && self && go->activeInHierarchy_ == now; ++i) {
        Component* c = go->components_[i].get();
        if (now)
            WakeComponent(c);
        else
            DisableComponent(c, true);
    }
    if (!self) return;
    std::vector<Ref<GameObject>> kids;
    for (auto& ch : go->children_) kids.emplace_back(ch.get());
    for (auto& k : kids) {
        GameObject* child = k.get();
        // Skips children that a hook destroyed or moved to another parent.
        if (child && child->parent_ == go) UpdateActivation(child);
    }
}

// Hands ownership to the caller; dropping the result deletes the whole tree. scene_ keeps its old
// value, which AttachTo compares with the new scene.
std::unique_ptr<GameObject> SceneGraph::Detach(GameObject* go) {
    auto take = [go](std::vector<std::unique_ptr<GameObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [go](auto& p) { return p.get() == go; });
        if (it == list.end()) return std::unique_ptr<GameObject>();
        auto owned = std::move(*it);
        list.erase(it);
        return owned;
    };
    ShapeChanged();
    std::unique_ptr<GameObject> owned;
    if (go->parent_)
        owned = take(go->parent_->children_);
    else if (go->scene_)
        owned = take(go->scene_->roots_);
    go->parent_ = nullptr;
    return owned;
}

void SceneGraph::SetSceneRecursive(GameObject* go, Scene* scene) {
    go->scene_ = scene;
    for (auto& ch : go->children_) SetSceneRecursive(ch.get(), scene);
}

// Moves ownership only and leaves activation to the caller. With a parent, the parent's scene
// overrides the one passed in.
void SceneGraph::AttachTo(std::unique_ptr<GameObject> owned, GameObject* parent, Scene* scene) {
    GameObject* go = owned.get();
    ShapeChanged();
    go->parent_ = parent;
    if (parent) {
        parent->children_.push_back(std::move(owned));
        scene = parent->scene_;
    } else {
        // With every scene unloaded, new roots go to a fresh one rather than nowhere.
        if (!scene)
            scene =
                SceneManager::GetActiveScene() ? SceneManager::GetActiveScene() : SceneManager::CreateScene("Untitled");
        scene->roots_.push_back(std::move(owned));
    }
    // The walk over the whole subtree is skipped when the scene stays the same.
    if (go->scene_ != scene) SetSceneRecursive(go, scene);
    go->transform_->MarkDirty();
    static uint64_t s_chain = 0;
    // Each attach draws a new number and gives it to the moved object and all its descendants: the
    // third attach stamps the whole tree with 3.
    ++s_chain;
    auto stamp = [](auto& self, GameObject* o) -> void {
        o->chainStamp_ = s_chain;
        for (auto& ch : o->children_) self(self, ch.get());
    };
    stamp(stamp, go);
}

// ---- destruction ----

void SceneGraph::DestroyObjectNow(GameObject* go) {
    Ref<GameObject> self(go);
    // Makes UpdateActivation compute an inactive state whatever activeSelf_ says, so the tree gets
    // OnDisable before any OnDestroy.
    go->destroyQueued_ = true;
    UpdateActivation(go);  // OnDisable below, children included
    if (!self) return;
    std::function<void(GameObject*)> notify = [&](GameObject* g) {
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            // Needed for objects that were inactive already, where UpdateActivation returned
            // without touching the components.
            if (c->routineCount_ > 0) Player::Get().StopRoutinesOf(c);
            Player::Get().RemoveFromUpdates(c);
            // OnDestroy goes only to components that had Awake, and the flag keeps it to one call.
            // Parents are told before their children.
            if (c->awoken_ && !c->destroyQueued_) {
                c->destroyQueued_ = true;
                SafeInvoke([&] { c->OnDestroy(); });
            }
        }
        std::vector<Ref<GameObject>> kids;
        for (auto& ch : g->children_) kids.emplace_back(ch.get());
        for (auto& k : kids)
            if (GameObject* ch = k.get()) {
                ch->destroyQueued_ = true;
                notify(ch);
            }
    };
    notify(go);
    if (self) Detach(go);  // the returned owner deletes the tree here
}

void SceneGraph::DestroyComponentNow(Component* c) {
    GameObject* go = c->go_;
    if (c == go->transform_) {
        Debug::LogError("a transform cannot be destroyed; destroy its object instead");
        return;
    }
    Ref<Component> ref(c);
    // True also stops the coroutines, although the object itself stays active.
    DisableComponent(c, true);
    if (!ref) return;
    Player::Get().RemoveFromUpdates(c);
    if (c->awoken_) SafeInvoke([&] { c->OnDestroy(); });
    if (!ref) return;
    // Searched only now, as the hooks above may have changed the list and made an earlier iterator
    // invalid.
    auto it = std::find_if(go->components_.begin(), go->components_.end(), [c](auto& p) { return p.get() == c; });
    if (it != go->components_.end()) go->components_.erase(it);
    ShapeChanged();
}

void Destroy(Object* object, float delay) {
    if (!object) return;
    Player::Get().QueueDestroy(object, delay);
}

// Acts at once, hooks included, where Destroy queues the request with the player. An object of
// another kind is ignored.
void DestroyImmediate(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object))
        SceneGraph::DestroyObjectNow(go);
    else if (auto* c = dynamic_cast<Component*>(object))
        SceneGraph::DestroyComponentNow(c);
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    if (object->parentObject()) {
        Debug::LogWarning("DontDestroyOnLoad only works for root objects: " + object->name());
        return;
    }
    Scene* target = Player::Get().persistentScene();
    if (object->scene() == target) return;
    auto owned = SceneGraph::Detach(object);
    // No UpdateActivation follows, so the move itself runs no OnEnable or OnDisable.
    SceneGraph::AttachTo(std::move(owned), nullptr, target);
}

// ---- copying ----

class TreeCloner final : public CloneContext {
public:
    // A reference to something inside the copied tree becomes its counterpart in the copy; one
    // pointing outside stays with the original.
    Object* Remap(Object* original) const override {
        if (!original) return nullptr;
        auto it = map_.find(original);
        return it == map_.end() ? original : it->second;
    }

    /// Objects and components of the copy, not yet in any scene (so nothing wakes).
    std::unique_ptr<GameObject> CloneStructure(const GameObject& src) {
        std::unique_ptr<GameObject> go(new GameObject());
        go->name_ = src.name_;
        go->tag_ = src.tag_;
        go->layer_ = src.layer_;
        // Only the object's own flag is copied; the effective state is worked out after the copy
        // has been attached.
        go->activeSelf_ = src.activeSelf_;
        map_[const_cast<GameObject*>(&src)] = go.get();
        for (auto& sc : src.components_) {
            const TypeInfo* type = sc->GetTypeInfo();
            std::unique_ptr<Component> c = type->create ? type->create() : nullptr;
            if (!c) {
                Debug::LogError("cannot copy component " + type->name + " of " + src.name_ + ": no factory");
                continue;
            }
            c->go_ = go.get();
            c->enabled_ = sc->enabled_;
            // The copy's transform_ must point at its own component, found by matching the
            // source's.
            if (sc.get() == src.transform_) go->transform_ = static_cast<Transform*>(c.get());
            pairs_.emplace_back(sc.get(), c.get());
            map_[sc.get()] = c.get();
            go->components_.push_back(std::move(c));
        }
        for (auto& ch : src.children_) {
            auto child = CloneStructure(*ch);
            child->parent_ = go.get();
            go->children_.push_back(std::move(child));
        }
        return go;
    }

    // Must run after CloneStructure has finished the whole tree: a field may refer to an object
    // copied later, and Remap would still return the original for it.
    void CopyFields() {
        for (auto& pair : pairs_) {
            const Component* src = pair.first;
            Component* dst = pair.second;
            std::vector<const TypeInfo*> chain;
            for (const TypeInfo* t = src->GetTypeInfo(); t; t = t->base) chain.push_back(t);
            // Walks from the base class down to the component's own type, so inherited fields are
            // copied before derived ones.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                for (auto& f : (*it)->fields) SafeInvoke([&] { f.copy(*src, *dst, *this); });
        }
    }

private:
    std::unordered_map<Object*, Object*> map_;
    std::vector<std::pair<const Component*, Component*>> pairs_;
};

namespace {
/// The copy, attached under `parent` (or to the active scene) but not yet awake.
GameObject* CloneAttached(const GameObject& original, Transform* parent) {
    TreeCloner cloner;
    std::unique_ptr<GameObject> copy = cloner.CloneStructure(original);
    cloner.CopyFields();
    GameObject* raw = copy.get();
    raw->set_name(original.name() + "(Clone)");
    Scene* scene = parent ? parent->gameObject()->scene() : Player::Get().activeScene();
    SceneGraph::AttachTo(std::move(copy), parent ? parent->gameObject() : nullptr, scene);
    return raw;
}
}  // namespace

GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    GameObject* copy = CloneAttached(original, parent);
    // An original outside any scene, such as a prefab, has no world placement to keep; its copy
    // retains the local one under the new parent.
    if (worldPositionStays && original.scene())
        copy->transform()->SetPositionAndRotation(original.transform()->position(), original.transform()->rotation());
    // Wakes the copy last, when fields, name and placement are final, so Awake sees them.
    SceneGraph::UpdateActivation(copy);
    return copy;
}

GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
    GameObject* copy = CloneAttached(original, parent);
    copy->transform()->SetPositionAndRotation(position, rotation);  // before waking, so Awake sees it
    SceneGraph::UpdateActivation(copy);
    return copy;
}

}  // namespace eng
