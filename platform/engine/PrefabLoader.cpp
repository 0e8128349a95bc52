/*
 * Turns JSON into trees of game objects for prefabs and scenes. TreeBuilder walks the JSON
 * recursively, creating each object with its transform, then its components and children, and
 * fills fields through the registered type information. References between objects are only
 * collected on the way and resolved once the whole tree, or every root of a scene, exists. Most
 * problems are logged with their place in the source and skipped, so the rest still loads. A
 * scene's trees are attached, flagged active and woken in a separate step, AttachAndWake.
 */
#include "engine/PrefabLoader.h"

#include <algorithm>
#include <functional>

#include "engine/AtomicFile.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneGraph.h"
#include "engine/Transform.h"

namespace eng {

/// Builds trees and is the LoadContext their fields load through.
class PrefabLoader::TreeBuilder final : public LoadContext {
public:
    explicit TreeBuilder(std::string source) : source_(std::move(source)) {}

    // Returns null only when the JSON is not an object; other faults are logged and the object is
    // built without the faulty part.
    std::unique_ptr<GameObject> Build(const Json& j, bool isRoot) {
        if (!j.is_object()) {
            Error("expected an object, got " + Brief(j));
            return nullptr;
        }
        std::string name = "GameObject";
        if (auto it = j.find("name"); it != j.end()) {
            if (it->is_string())
                name = it->get<std::string>();
            else
                Error("\"name\" must be a string");
        }
        path_.push_back(name);
        std::unique_ptr<GameObject> go(new GameObject());
        go->set_name(name);
        // Children leave root_ alone, so references found at any depth are looked up from the top
        // of their own tree.
        if (isRoot) root_ = go.get();

        const TypeInfo* transformType = TypeOf<Transform>();
        if (auto it = j.find("rectTransform"); it != j.end() && it->is_boolean() && it->get<bool>()) {
            const TypeInfo* rect = TypeRegistry::Find("RectTransform");
            if (rect && rect->create && rect->IsA(transformType))
                transformType = rect;
            else
                Warn("RectTransform is not registered; a plain Transform is used");
        }
        std::unique_ptr<Component> t = transformType->create();
        t->go_ = go.get();
        go->transform_ = static_cast<Transform*>(t.get());
        go->components_.push_back(std::move(t));

        for (auto& [key, value] : j.items()) {
            if (key == "name" || key == "rectTransform" || key == "components" || key == "children") continue;
            if (key == "tag") {
                if (value.is_string())
                    go->set_tag(value.get<std::string>());
                else
                    Error("\"tag\" must be a string");
            } else if (key == "layer") {
                LoadLayer(*go, value);
            } else if (key == "active") {
                // Only the object's own flag; MarkActive combines it with the parents' state when
                // the tree enters a scene.
                if (value.is_boolean())
                    go->activeSelf_ = value.get<bool>();
                else
                    Error("\"active\" must be true or false");
            } else if (key == "transform") {
                if (value.is_object())
                    LoadFields(*go->transform_, *go->transform_->GetTypeInfo(), value);
                else
                    Error("\"transform\" must be an object");
            } else {
                Warn("unknown key \"" + key + "\" ignored");
            }
        }

        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array())
                Error("\"components\" must be an array");
            else
                for (const Json& c : *it) LoadComponent(*go, c);
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) {
                Error("\"children\" must be an array");
            } else {
                for (const Json& cj : *it)
                    if (auto child = Build(cj, false)) {
                        child->parent_ = go.get();
                        go->children_.push_back(std::move(child));
                    }
            }
        }
        path_.pop_back();
        return go;
    }

    /// Resolves every deferred "@path"; in a scene a path may also start at another root's name.
    void ResolveReferences(const std::vector<GameObject*>& sceneRoots) {
        // Taken out first, so a callback that defers another reference cannot disturb this loop.
        auto refs = std::move(refs_);
        for (auto& r : refs) {
            GameObject* target = Lookup(r.path, r.root, sceneRoots);
            if (!target) Debug::LogError(r.where + ": reference '" + r.path + "' found no object; left empty");
            // Runs even with a null target, so the callback learns that the lookup failed; an
            // exception costs only this one reference.
            try {
                r.resolve(target);
            } catch (const std::exception& e) {
                Debug::LogError(r.where + ": reference '" + r.path + "': " + e.what());
            }
        }
    }

    // ---- LoadContext ----
    void DeferReference(const std::string& path, std::function<void(GameObject*)> resolve) override {
        // The root and the place text are captured now, because both may have moved on by the time
        // references are resolved.
        refs_.push_back({path, std::move(resolve), root_, Where()});
    }

    std::shared_ptr<Asset> LoadAsset(const std::string& name, std::type_index type) override {
        auto asset = Resources::Load(name, type);
        if (!asset) Error("missing asset '" + name + "'");
        return asset;
    }

    void Error(const std::string& message) override { Debug::LogError(Where() + ": " + message); }

private:
    struct Deferred {
        std::string path;
        std::function<void(GameObject*)> resolve;
        GameObject* root;
        std::string where;
    };

    void Warn(const std::string& message) { Debug::LogWarning(Where() + ": " + message); }

    static std::string Brief(const Json& j) {
        std::string s = j.dump();
        return s.size() > 60 ? s.substr(0, 57) + "..." : s;
    }

    // Gives, for example, "hud.json: object 'Hud/Score', component Label, field 'text'"; parts not
    // set at the moment are left out.
    std::string Where() const {
        std::string w = source_;
        if (!path_.empty()) {
            w += ": object '";
            for (size_t i = 0; i < path_.size(); ++i) w += (i ? "/" : "") + path_[i];
            w += "'";
        }
        if (!component_.empty()) w += ", component " + component_;
        if (!field_.empty()) w += ", field '" + field_ + "'";
        return w;
    }

    void LoadLayer(GameObject& go, const Json& value) {
        if (value.is_number()) {
            int l = -1;
            if (JsonToNumber(value, l) && l >= 0 && l < LayerMask::kLayerCount)
                go.set_layer(l);
            else
                Error("layer " + value.dump() + " is out of range");
        } else if (value.is_string()) {
            int l = LayerMask::NameToLayer(value.get<std::string>());
            if (l >= 0)
                go.set_layer(l);
            else
                Error("no layer named '" + value.get<std::string>() + "'");
        } else {
            Error("\"layer\" must be a number or a layer name");
        }
    }

    void LoadComponent(GameObject& go, const Json& cj) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            Error("a component must be an object with a \"type\" name, got " + Brief(cj));
            return;
        }
        const std::string typeName = cj["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type) {
            Error("unknown component type '" + typeName + "'; skipped");
            return;
        }
        Component* c = nullptr;
        const TypeInfo* current = go.transform_->GetTypeInfo();
        // A transform type equal to the present one only adds settings. If the present one is
        // already a derived type, any other is refused; if it is a plain Transform, a derived type
        // falls through to Attach. So with "rectTransform": true, a "RectTransform" entry fills
        // the existing transform and a "Transform" entry is an error.
        if (type->IsA(TypeOf<Transform>()) && current == type) {
            c = go.transform_;  // settings for the transform it already has
        } else if (type->IsA(TypeOf<Transform>()) && current != TypeOf<Transform>()) {
            // Replacing it would drop fields already loaded into it.
            Error("the object already has a " + current->name + "; " + typeName + " skipped");
            return;
        } else if (!type->create) {
            Error("component type '" + typeName + "' is abstract; skipped");
            return;
        } else {
            c = go.Attach(type->create());  // off-scene, so nothing wakes
        }
        LoadFields(*c, *type, cj);
    }

    // Loads each field that has a key in obj; the others keep the value they already had.
    // component_ and field_ only tell Where() the place, and are cleared again afterwards.
    void LoadFields(Component& c, const TypeInfo& type, const Json& obj) {
        component_ = type.name;
        // Base fields first, in registration order; a derived field of the same name wins.
        std::vector<const TypeInfo*> chain;
        for (const TypeInfo* t = &type; t; t = t->base) chain.push_back(t);
        std::vector<const FieldInfo*> fields;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            for (auto& f : (*it)->fields) {
                // Base fields {a, b} and derived {a, c} give b, derived a, c: the shadowed field
                // is dropped, so a loads once.
                std::erase_if(fields, [&](const FieldInfo* g) { return g->name == f.name; });
                fields.push_back(&f);
            }
        for (const FieldInfo* f : fields) {
            auto v = obj.find(f->name);
            if (v == obj.end()) continue;
            field_ = f->name;
            try {
                f->load(c, *v, *this);
            } catch (const std::exception& e) {
                Error(e.what());
            }
            field_.clear();
        }
        // Reports misspelt keys, which the loop above passes over because it looks up only known
        // names.
        for (auto& item : obj.items()) {
            const std::string& key = item.key();
            if (key == "type") continue;
            bool known = std::any_of(fields.begin(), fields.end(), [&](const FieldInfo* f) { return f->name == key; });
            if (!known) Error("no field '" + key + "' on " + type.name + "; skipped");
        }
        component_.clear();
    }

    // "@" alone is the root itself. "@Hud/Score" is first searched below the root, then split into
    // "Hud", matched against the scene roots' names, and "Score", searched below that root. Null
    // when nothing matches or the '@' is missing.
    static GameObject* Lookup(const std::string& path, GameObject* root, const std::vector<GameObject*>& sceneRoots) {
        if (path.empty() || path[0] != '@' || !root) return nullptr;
        std::string_view rest(path);
        rest.remove_prefix(1);
        if (rest.empty()) return root;
        if (Transform* t = root->transform()->Find(rest)) return t->gameObject();
        const size_t slash = rest.find('/');
        const std::string_view first = rest.substr(0, slash);
        for (GameObject* r : sceneRoots) {
            if (r->name() != first) continue;
            if (slash == std::string_view::npos) return r;
            // On a miss the loop goes on, since another root may have the same name.
            if (Transform* t = r->transform()->Find(rest.substr(slash + 1))) return t->gameObject();
        }
        return nullptr;
    }

    std::string source_;
    std::vector<std::string> path_;
    std::string component_;
    std::string field_;
    GameObject* root_ = nullptr;
    std::vector<Deferred> refs_;
};

namespace {
// Object trees nest: each level of children costs two levels of JSON.
constexpr int kMaxDepth = 256;

// Turns a parse exception into a logged nullopt, so callers only need to return. The depth limit
// also bounds the recursion in Build: 256 levels at two each allow about 128 nested objects.
std::optional<Json> Parse(std::string_view text, const std::string& source) {
    try {
        return ParseJson(text, kMaxDepth);
    } catch (const std::exception& e) {
        Debug::LogError(source + ": malformed JSON: " + e.what());
        return std::nullopt;
    }
}
}  // namespace

// No scene roots are passed, so references reach only objects inside this tree.
std::unique_ptr<GameObject> PrefabLoader::BuildTree(const Json& object, const std::string& source) {
    TreeBuilder builder(source);
    auto root = builder.Build(object, true);
    if (root) builder.ResolveReferences({});
    return root;
}

std::shared_ptr<Prefab> PrefabLoader::ParsePrefab(std::string_view text, const std::string& source) {
    auto j = Parse(text, source);
    if (!j) return nullptr;
    if (!j->is_object()) {
        Debug::LogError(source + ": a prefab must be one JSON object");
        return nullptr;
    }
    auto root = BuildTree(*j, source);
    return root ? std::make_shared<Prefab>(std::move(root)) : nullptr;
}

std::shared_ptr<Prefab> PrefabLoader::LoadPrefabFile(const std::filesystem::path& path, const std::string& name) {
    auto text = AtomicFile::Read(path);
    if (!text) {
        Debug::LogError("cannot read prefab " + path.string());
        return nullptr;
    }
    // For the name "ui/Menu" and a .json file, messages say "ui/Menu.json" and the prefab is
    // called "Menu".
    auto prefab = ParsePrefab(*text, name + path.extension().string());
    if (prefab) prefab->set_name(std::filesystem::path(name).filename().string());
    return prefab;
}

// One builder serves all roots and references are resolved after the last one, so a root may refer
// to a later one. A root that is not an object is dropped; an empty array gives a scene without
// objects.
std::optional<PrefabLoader::SceneData> PrefabLoader::ParseScene(std::string_view text, const std::string& source) {
    auto j = Parse(text, source);
    if (!j) return std::nullopt;
    if (!j->is_object() || !j->contains("roots") || !(*j)["roots"].is_array()) {
        Debug::LogError(source + ": a scene must be an object with a \"roots\" array");
        return std::nullopt;
    }
    SceneData data;
    if (auto it = j->find("name"); it != j->end() && it->is_string()) data.name = it->get<std::string>();
    TreeBuilder builder(source);
    std::vector<GameObject*> raw;
    for (const Json& r : (*j)["roots"])
        if (auto root = builder.Build(r, true)) {
            raw.push_back(root.get());
            data.roots.push_back(std::move(root));
        }
    builder.ResolveReferences(raw);
    return data;
}

// Sets flags only and runs no hooks. An inactive parent makes the whole subtree inactive, whatever
// the children's own flags say.
void PrefabLoader::MarkActive(GameObject* go, bool parentActive) {
    go->activeInHierarchy_ = parentActive && go->activeSelf_ && !go->destroyQueued_;
    for (auto& ch : go->children_) MarkActive(ch.get(), go->activeInHierarchy_);
}

// Needs MarkActive to have run, since it wakes only where activeInHierarchy_ is set. An object's
// components wake before its children.
void PrefabLoader::WakeTree(GameObject* go) {
    // Hooks may deactivate, destroy or add to objects not yet woken, so every step is checked again.
    Ref<GameObject> self(go);
    // Goes by index and rereads the size, because a hook may add components and so invalidate
    // iterators.
    for (size_t i = 0; i < go->components_.size() && self && go->activeInHierarchy_; ++i)
        SceneGraph::WakeComponent(go->components_[i].get());
    if (!self || !go->activeInHierarchy_) return;
    // The list is copied because hooks may change children_; a child destroyed or moved to another
    // parent meanwhile is skipped, and one added during the loop is not visited here.
    std::vector<Ref<GameObject>> kids;
    for (auto& ch : go->children_) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (GameObject* child = k.get(); child && child->parent_ == go) WakeTree(child);
}

// Works in separate passes, so that all roots are attached and flagged before the first hook runs
// and can look at them.
std::vector<GameObject*> PrefabLoader::AttachAndWake(SceneData& data, Scene& scene) {
    std::vector<GameObject*> roots;
    for (auto& r : data.roots) {
        roots.push_back(r.get());
        SceneGraph::AttachTo(std::move(r), nullptr, &scene);
    }
    data.roots.clear();
    // In a scene that is not loaded every flag becomes false, and WakeTree then wakes nothing.
    for (GameObject* r : roots) MarkActive(r, scene.isLoaded());
    std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
    // An earlier root's hooks may have destroyed this one, given it a parent or moved it to
    // another scene; it is then skipped.
    for (auto& r : refs)
        if (GameObject* go = r.get(); go && !go->parentObject() && go->scene() == &scene) WakeTree(go);
    return roots;
}

}  // namespace eng
