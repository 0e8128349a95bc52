// The shadow map drawn a frame ahead on a second context in a thread of its own: a still scene must
// come out exactly as when the drawing thread draws its own map, shadow and all. Needs a display.
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"
#include "host/GlRenderer.h"
#include "host/GlyphAtlas.h"
#include "host/HostWindow.h"
#include "support/VirtualDisplay.h"

namespace {

using eng::Matrix4x4;
using eng::Quaternion;
using eng::Vector3;

// A cube on a ground plane, seen from above and in front, lit from above at a slant.
host::FrameDrawList StillScene(int width, int height) {
    host::FrameDrawList list;
    list.width = width;
    list.height = height;
    list.lightDirection = Vector3(0.4f, -1.0f, 0.3f).normalized();
    host::CameraPass pass;
    pass.viewport = eng::Rect(0, 0, float(width), float(height));
    pass.background = eng::Color(0.5f, 0.6f, 0.7f, 1);
    Matrix4x4 flip;
    flip.m[2][2] = -1;  // camera space faces -Z
    pass.view = flip * Matrix4x4::TRS({0, 7, -7}, Quaternion::Euler(45, 0, 0), Vector3::one()).inverse();
    pass.projection = Matrix4x4::Perspective(50, float(width) / float(height), 0.3f, 100);
    host::MeshDraw ground;
    ground.mesh = eng::Mesh::Primitive(eng::PrimitiveType::Plane);
    ground.color = eng::Color(0.8f, 0.8f, 0.8f, 1);
    ground.casts = false;
    pass.opaque.push_back(ground);
    host::MeshDraw cube;
    cube.mesh = eng::Mesh::Primitive(eng::PrimitiveType::Cube);
    cube.model = Matrix4x4::TRS({0, 1.5f, 0}, Quaternion::identity(), {1.5f, 1.5f, 1.5f});
    cube.color = eng::Color(0.9f, 0.3f, 0.2f, 1);
    pass.opaque.push_back(cube);
    list.passes.push_back(pass);
    return list;
}

float Luma(const std::vector<uint8_t>& px, int width, int x, int y) {
    const size_t i = (size_t(y) * width + x) * 4;
    return 0.299f * px[i] + 0.587f * px[i + 1] + 0.114f * px[i + 2];
}

TEST(ShadowThreadTest, AStillSceneLooksAsWhenTheDrawingThreadDrawsItsOwnMap) {
    if (const std::string why = test::VirtualDisplay::WhyNoGlWindow(); !why.empty()) GTEST_SKIP() << why;
    host::HostWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(240, 320, error)) << error;
    const int w = window.pixelWidth(), h = window.pixelHeight();
    const host::FrameDrawList list = StillScene(w, h);
    host::GlyphAtlas atlas{256};
    auto picture = [&](bool ahead) {
        host::GlRenderer renderer;
        EXPECT_TRUE(renderer.Init(error)) << error;
        if (ahead) EXPECT_TRUE(window.LendSharedContext(renderer));
        // The first frame draws its own map; later ones read the map drawn for the frame before.
        std::vector<uint8_t> px;
        for (int frame = 0; frame < 4; ++frame) {
            renderer.Draw(list, atlas, w, h);
            px = renderer.ReadPixels(w, h);
        }
        return px;
    };
    const std::vector<uint8_t> one = picture(false), ahead = picture(true);
    ASSERT_EQ(one.size(), size_t(w) * h * 4);
    ASSERT_EQ(ahead.size(), one.size());
    size_t differ = 0;
    for (size_t i = 0; i < one.size(); ++i) differ += one[i] != ahead[i];
    EXPECT_EQ(differ, 0u) << "bytes that differ between the two pictures";

    // The shadow is there: the ground beside the cube, away from the light, is darker than out in the light.
    const Matrix4x4 viewProj = list.passes[0].projection * list.passes[0].view;
    auto groundLuma = [&](float x, float z) {
        const eng::Vector4 p = viewProj * eng::Vector4(x, 0, z, 1);
        const int px = int((p.x / p.w * 0.5f + 0.5f) * float(w)), py = int((p.y / p.w * 0.5f + 0.5f) * float(h));
        EXPECT_TRUE(px >= 0 && px < w && py >= 0 && py < h) << x << ", " << z;
        return px >= 0 && px < w && py >= 0 && py < h ? Luma(ahead, w, px, py) : 0.0f;
    };
    EXPECT_LT(groundLuma(1.2f, 1.0f), groundLuma(-2.0f, -1.0f) * 0.85f);
}

}  // namespace
