// The global configuration reader. Input: "text\n<rows>" or "binary\n<pairs of strings>".
#include "FuzzWorld.h"
#include "framework/ConfigComponent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzz::World::Get();
    auto [form, body] = fuzz::SplitHeader(fuzz::Text(data, size));
    auto* config = world.Component<gf::ConfigComponent>();
    // Entries of the previous input could otherwise still be there, and the result would depend on
    // the order of inputs.
    config->RemoveAllConfigs();
    // Any first line but "binary" means text, including an input without a newline.
    if (form == "binary")
        config->ParseData(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
    else
        config->ParseData(body);
    (void)config->GetInt("Scene.Game");
    (void)config->GetFloat("Scene.Game");
    return 0;
}
