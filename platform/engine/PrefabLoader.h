#pragma once
// Object trees from JSON, for prefabs and scenes. One object reads:
//   {"name": "Boss", "tag": "Player", "layer": 0 or "UI", "active": true,
//    "transform": {"localPosition": [0,1,0], "localRotation": [0,90,0], "localScale": [1,1,1]},
//    "rectTransform": true,
//    "components": [{"type": "BoxCollider", "enabled": true, "size": [1,1,1], "target": "@Body/Hand"}],
//    "children": [ ... ]}
// A scene file is {"name": "Launch", "roots": [objects...]}.
// Trees are built off-scene, so nothing wakes while loading; "@path" references are resolved once the
// whole tree exists. Bad parts are logged (naming file and object) and skipped; the rest still loads.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Asset.h"
#include "engine/Json.h"

namespace eng {

class Scene;

class PrefabLoader {
public:
    /// A prefab from JSON text; null (after an error naming `source`) when the JSON is malformed.
    static std::shared_ptr<Prefab> ParsePrefab(std::string_view text, const std::string& source);
    /// The loader behind Resources for ".prefab" files.
    static std::shared_ptr<Prefab> LoadPrefabFile(const std::filesystem::path& path, const std::string& name);
    /// One object's tree, off-scene, references resolved; null when `object` is not a JSON object.
    static std::unique_ptr<GameObject> BuildTree(const Json& object, const std::string& source);

    struct SceneData {
        std::string name;
        std::vector<std::unique_ptr<GameObject>> roots;  ///< off-scene until attached
    };
    /// A scene file's roots with references resolved; nullopt when the JSON is malformed.
    static std::optional<SceneData> ParseScene(std::string_view text, const std::string& source);
    /// Moves the roots into `scene`, then wakes them: every object is active before the first Awake,
    /// so Awake may find the scene's other objects.
    static std::vector<GameObject*> AttachAndWake(SceneData& data, Scene& scene);

private:
    class TreeBuilder;
    static void WakeTree(GameObject* go);
    static void MarkActive(GameObject* go, bool parentActive);
};

}  // namespace eng
