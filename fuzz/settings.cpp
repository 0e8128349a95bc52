// The settings store as read at start from settings.json, then used and saved. Each input gets a
// fresh store on the same player, which reads the file as at start.
#include "FuzzWorld.h"
#include "framework/SettingComponent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzz::World::Get();
    world.ClearUserFolder();
    world.WriteUserFile("settings.json", fuzz::Text(data, size));
    auto* setting = world.Renew<gf::SettingComponent>();
    for (const std::string& name : setting->GetAllSettingNames()) {
        (void)setting->GetInt(name);
        (void)setting->GetFloat(name);
        (void)setting->GetString(name);
        (void)setting->GetObjectJson(name);
    }
    setting->SetInt("Fuzz", 1);
    setting->Save();
    return 0;
}
