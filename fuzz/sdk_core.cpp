// The SDK core's own files, read at its start after consent: "token\n<kelbo_token>" (the token kept
// from an earlier start) or "device\n<device.json>" (a fixed token and the install channel).
#include "FuzzWorld.h"
#include "android/AndroidJava.h"
#include "android/Kelbo.h"
#include "services/Dravo.h"
#include "services/Utility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using K = eng::java::KelboClasses;
    auto& world = fuzz::World::Get();
    auto [file, body] = fuzz::SplitHeader(fuzz::Text(data, size));
    const char* name = file == "token" ? "kelbo_token" : file == "device" ? "device.json" : nullptr;
    if (!name) return -1;
    world.ClearUserFolder();
    world.WriteUserFile(name, body);
    world.StartJava();
    (void)RKGame::Utility::GetChannelCode();
    eng::AndroidJavaClass(K::kKelbo).CallStatic("setPrivacyPolicyState", true);
    eng::AndroidJavaClass(K::kKelboExt).CallStatic("initAfterPrivacyPolicyAccepted");
    (void)RKGame::Dravo::Instance().usage.getToken();
    world.SettleJava();
    return 0;
}
