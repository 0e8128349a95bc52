// The prefab and scene loader over every component type of the game. Input: a prefab or a scene file.
// A text with a "roots" member is read as a scene, any other as a prefab: each input is parsed once.
#include "FuzzWorld.h"
#include "engine/PrefabLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World::Get();
    const std::string_view text = fuzz::Text(data, size);
    if (text.find("\"roots\"") != std::string_view::npos)
        (void)eng::PrefabLoader::ParseScene(text, "Fuzz.scene");
    else
        (void)eng::PrefabLoader::ParsePrefab(text, "Fuzz.prefab");
    return 0;
}
