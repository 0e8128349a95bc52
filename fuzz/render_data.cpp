// The render data files of the packaged resources: "atlas\n<.spriteatlas>", "material\n<.mat>",
// "mesh\n<.mesh>" or "animator\n<animator controller>".
#include "FuzzWorld.h"
#include "engine/animation/AnimatorController.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Sprite.h"

// Takes the input's first line as the kind and passes the rest to one parser, under a made-up name
// whose extension fits that kind. The parsed result is dropped, so only the parsing is exercised.
// An unknown kind returns -1, which keeps the input out of libFuzzer's corpus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World::Get();
    auto [kind, body] = fuzz::SplitHeader(fuzz::Text(data, size));
    if (kind == "atlas")
        (void)eng::SpriteAtlas::Parse(body, "Fuzz.spriteatlas");
    else if (kind == "material")
        (void)eng::MaterialAsset::Parse(body, "Fuzz.mat");
    else if (kind == "mesh")
        (void)eng::Mesh::Parse(body, "Fuzz.mesh");
    else if (kind == "animator")
        (void)eng::AnimatorController::Parse(body, "Fuzz.controller");
    else
        return -1;
    return 0;
}
