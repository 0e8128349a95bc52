// The simulated SDK's settings files: "ads\n<kelbo_ads.json>" or "device\n<device.json>".
#include "FuzzWorld.h"
#include "android/JavaRuntime.h"
#include "android/KelboAds.h"
#include "engine/input/Device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzz::World::Get();
    auto [file, body] = fuzz::SplitHeader(fuzz::Text(data, size));
    world.ClearUserFolder();
    if (file == "device") {
        world.WriteUserFile("device.json", body);
        world.Restart();
        (void)eng::SystemInfo::deviceModel();
        (void)eng::SystemInfo::deviceUniqueIdentifier();
        return 0;
    }
    if (file != "ads") return -1;
    world.WriteUserFile("kelbo_ads.json", body);
    eng::java::JavaRuntime::Start({world.userDir(), "com.tarnwick.fuzz"});
    (void)eng::java::KelboAds::Snapshot();
    eng::java::JavaRuntime::Shutdown();
    return 0;
}
