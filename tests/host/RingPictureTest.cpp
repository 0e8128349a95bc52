// A progress ring (a sprite whose material carries "_Angle") as the window draws it: the filled arc
// runs clockwise from the top as far as its share, a faint track shows the rest. Needs a display.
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

// Draws one ring, a quarter filled, and reads the frame back to compare brightness at chosen
// points. The window opens before the renderer starts, the ring goes into a camera pass, the pass
// into a frame list, and the list to the renderer. The same view and projection then turn ring
// coordinates into pixel positions, so the probes follow the drawing at whatever pixel size the
// window reports.
TEST(RingPictureTest, TheArcFillsClockwiseFromTheTopAsFarAsItsShare) {
    if (const std::string why = test::VirtualDisplay::WhyNoGlWindow(); !why.empty()) GTEST_SKIP() << why;
    host::HostWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(200, 200, error)) << error;
    const int w = window.pixelWidth(), h = window.pixelHeight();
    host::GlRenderer renderer;
    ASSERT_TRUE(renderer.Init(error)) << error;

    host::FrameDrawList list;
    list.width = w;
    list.height = h;
    host::CameraPass pass;
    pass.viewport = eng::Rect(0, 0, float(w), float(h));
    pass.background = eng::Color(0.2f, 0.2f, 0.2f, 1);
    Matrix4x4 flip;
    flip.m[2][2] = -1;  // camera space faces -Z
    pass.view = flip * Matrix4x4::TRS({0, 0, -5}, Quaternion::identity(), Vector3::one()).inverse();
    pass.projection = Matrix4x4::Perspective(30, float(w) / float(h), 0.3f, 100);
    host::MeshDraw ring;
    ring.mesh = eng::Mesh::Primitive(eng::PrimitiveType::Quad);
    ring.model = Matrix4x4::TRS({}, Quaternion::identity(), {2, 2, 1});
    ring.unlit = true;
    ring.casts = false;
    // A quarter share reaches from twelve to three o'clock. The upper right probe, at 45 degrees,
    // falls inside it; the lower left at 225 and the upper left at 315 do not.
    ring.ring = 0.25f;
    pass.transparent.push_back(ring);
    list.passes.push_back(pass);

    host::GlyphAtlas atlas{256};
    renderer.Draw(list, atlas, w, h);
    const std::vector<uint8_t> px = renderer.ReadPixels(w, h);
    ASSERT_EQ(px.size(), size_t(w) * h * 4);
    const Matrix4x4 viewProj = pass.projection * pass.view;
    // Projects a point on the quad's plane to a pixel. Rows count from the bottom, so y is not
    // flipped: at a height of 200, y = 0.98 gives 0.98 / (5 tan 15°) = 0.73, which is row 173.
    auto luma = [&](float x, float y) {
        const eng::Vector4 p = viewProj * eng::Vector4(x, y, 0, 1);
        const int sx = int((p.x / p.w * 0.5f + 0.5f) * float(w)), sy = int((p.y / p.w * 0.5f + 0.5f) * float(h));
        const size_t i = (size_t(sy) * w + sx) * 4;
        return 0.299f * px[i] + 0.587f * px[i + 1] + 0.114f * px[i + 2];
    };
    const float background = 0.2f * 255, onRing = 0.86f / std::sqrt(2.0f);  // halfway across the band
    const float filled = luma(onRing, onRing), track = luma(-onRing, -onRing);
    EXPECT_GT(filled, 200) << "the first quarter, clockwise from the top";
    EXPECT_GT(track, background + 20) << "the faint track";
    EXPECT_LT(track, filled - 80);
    EXPECT_LT(luma(-onRing, onRing), filled - 80) << "the last quarter is not filled";
    EXPECT_NEAR(luma(0, 0), background, 2) << "the middle stays open";
    EXPECT_NEAR(luma(0.98f, 0.98f), background, 2) << "the quad's corner is outside the ring";
}

}  // namespace
