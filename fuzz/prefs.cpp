// The preferences store as read from prefs.json, then used and saved; the input is also read as the
// stored play-time record. The store belongs to the player, so each input gets a new player, without
// the framework, which the preferences do not use.
#include "FuzzWorld.h"
#include "data/PlatformPrefs.h"
#include "engine/PlayerPrefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzz::World::Get();
    world.ClearUserFolder();
    world.WriteUserFile("prefs.json", fuzz::Text(data, size));
    world.RestartBare();
    (void)eng::PlayerPrefs::GetInt("Fuzz");
    (void)eng::PlayerPrefs::GetString(RKGame::PlatformPrefs::PrefKey);
    RKGame::PlatformPrefs prefs;
    prefs.Read();
    prefs.Deserialize(fuzz::Text(data, size));
    eng::PlayerPrefs::SetInt("Fuzz", 1);
    prefs.Save();
    return 0;
}
