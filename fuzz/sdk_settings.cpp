// The simulated SDK's settings files: "ads\n<kelbo_ads.json>", "device\n<device.json>" or
// "device_id\n<device_id>" (the identifier kept from the first start). The device files are read by
// a player service, so those inputs get a new player without the framework.
#include "FuzzWorld.h"
#include "android/KelboAds.h"
#include "engine/input/Device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzz::World::Get();
    auto [file, body] = fuzz::SplitHeader(fuzz::Text(data, size));
    world.ClearUserFolder();
    if (file == "device" || file == "device_id") {
        world.WriteUserFile(file == "device" ? "device.json" : "device_id", body);
        world.RestartBare();
        (void)eng::SystemInfo::deviceModel();
        (void)eng::SystemInfo::deviceUniqueIdentifier();
        return 0;
    }
    if (file != "ads") return -1;
    world.WriteUserFile("kelbo_ads.json", body);
    world.StartJava();
    (void)eng::java::KelboAds::Snapshot();
    world.SettleJava();
    return 0;
}
