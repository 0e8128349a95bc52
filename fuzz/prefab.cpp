// The prefab and scene loader over every component type of the game. Input: a prefab or a scene file.
#include "FuzzWorld.h"
#include "engine/PrefabLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World::Get();
    const std::string_view text = fuzz::Text(data, size);
    (void)eng::PrefabLoader::ParsePrefab(text, "Fuzz.prefab");
    (void)eng::PrefabLoader::ParseScene(text, "Fuzz.scene");
    return 0;
}
