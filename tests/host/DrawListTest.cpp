// What a frame draws, gathered without a window: camera passes with their meshes and interface
// triangles in screen pixels, in the order the event system hits them, reversed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/MeshEffects.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "host/DrawList.h"
#include "host/GlyphAtlas.h"
#include "support/Headless.h"
#include "support/PixelRects.h"

using namespace eng;

namespace {

// Fixture for building a small scene, running a frame and inspecting the resulting draw list. The
// scene helpers place canvases and graphics by screen pixel, Collect turns the scene into a list,
// and RedsInOrder reduces interface triangles to a sequence of red values that identifies who drew
// when. One atlas and one collector serve all the collections within a test.
class DrawListTest : public test::Headless {
protected:
    // The base set-up goes first, then the screen gets a fixed size. The expected viewports and
    // the positions measured from the top edge rely on these 540 by 1200 pixels.
    void SetUp() override {
        Headless::SetUp();
        Screen::SetSize(540, 1200);
    }

    Canvas* MakeCanvas(const char* name, int order) {
        auto* go = GameObject::Create(name, nullptr, *TypeOf<RectTransform>());
        auto* c = go->AddComponent<Canvas>();
        c->set_sortingOrder(order);
        return c;
    }
    /// A graphic at `px` (screen pixels from the bottom-left) under `parent`.
    template <class G>
    G* Put(const char* name, Transform* parent, Rect px) {
        RectTransform* rt = test::PlaceInPixels(name, parent, px);
        GameObject* go = rt->gameObject();
        // A placed object already has its RectTransform, so that one is returned instead of adding
        // a component. The choice must be made at compile time: with a plain if, returning rt
        // would not compile for a G such as Image.
        if constexpr (std::is_same_v<G, RectTransform>)
            return rt;
        else
            return go->AddComponent<G>();
    }
    // Runs one frame before gathering, so component updates and layout have had their turn. Each
    // call therefore moves the player on by a frame, and a test about the state between frames
    // must call the collector directly.
    host::FrameDrawList Collect() {
        RunFrames(1);
        host::FrameDrawList list;
        collector.Collect(*player, list, true);
        return list;
    }
    /// The colour of the first vertex of the interface triangles that came from record `i`'s order.
    static std::vector<uint8_t> RedsInOrder(const host::UiLayer& layer) {
        std::vector<uint8_t> reds;
        // Walks the indices, not the vertices, because they give the drawing order. Neighbouring
        // repeats collapse, so 10, 10, 20, 20 becomes 10, 20, while a red that returns later is
        // listed again. Each graphic under test therefore needs a red of its own.
        for (uint32_t i : layer.indices)
            if (reds.empty() || reds.back() != layer.vertices[i].r) reds.push_back(layer.vertices[i].r);
        return reds;
    }

    // Must stay declared before the collector, which is built from it: members are constructed in
    // declaration order and destroyed in reverse. The side of 512 is also used as a number in the
    // glyph test below.
    host::GlyphAtlas atlas{512};
    host::FrameCollector collector{atlas};
};

// Five cubes differ in one respect each, so the counts in the two lists show which rule kept,
// sorted or dropped them. Red is opaque, two are see-through, one is on another layer and one is
// inactive.
TEST_F(DrawListTest, CamerasDrawTheirLayersMeshesInMaterialColoursAndSeeThroughOnesLast) {
    auto* camGo = GameObject::Create("Main Camera");
    camGo->set_tag("MainCamera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {0.2f, 0.3f, 0.4f, 1};
    cam->cullingMask = 1;  // layer 0 only
    camGo->transform()->set_position({0, 0, -10});

    auto cube = [&](const char* name, Vector3 at, Color color, int layer) {
        auto* go = GameObject::Create(name);
        go->set_layer(layer);
        go->transform()->set_position(at);
        go->AddComponent<MeshFilter>()->set_sharedMesh(Mesh::Primitive(PrimitiveType::Cube));
        auto m = std::make_shared<Material>("m");
        m->set_color(color);
        go->AddComponent<MeshRenderer>()->set_sharedMaterial(m);
        return go;
    };
    cube("red", {0, 0, 0}, {1, 0, 0, 1}, 0);
    // The near cube is created before the far one, so a list left in creation order would fail.
    // From the camera at z -10 they lie 8 and 15 units away.
    cube("near glass", {0, 0, -2}, {0, 1, 0, 0.5f}, 0);
    cube("far glass", {0, 0, 5}, {0, 0, 1, 0.5f}, 0);
    // Layer 5 is bit 32 of a culling mask, and 1 & 32 is 0, so this camera skips the cube.
    cube("other layer", {1, 0, 0}, {1, 1, 1, 1}, 5);
    cube("hidden", {2, 0, 0}, {1, 1, 1, 1}, 0)->SetActive(false);

    auto list = Collect();
    ASSERT_EQ(list.passes.size(), 1u);
    const auto& pass = list.passes[0];
    EXPECT_EQ(pass.viewport, Rect(0, 0, 540, 1200));
    EXPECT_FLOAT_EQ(pass.background.b, 0.4f);
    ASSERT_EQ(pass.opaque.size(), 1u);
    EXPECT_FLOAT_EQ(pass.opaque[0].color.r, 1.0f);
    ASSERT_EQ(pass.transparent.size(), 2u);
    EXPECT_FLOAT_EQ(pass.transparent[0].color.b, 1.0f);  // the far one first
    EXPECT_FLOAT_EQ(pass.transparent[1].color.g, 1.0f);
}

// A sprite and a 3D label share one pass but end up in different places: the sprite becomes an
// unlit quad among the opaque draws, the label becomes glyph vertices already in world space.
TEST_F(DrawListTest, WorldSpritesAndLabelsDrawWhereTheirObjectsStand) {
    GameObject::Create("Main Camera")->AddComponent<Camera>()->transform()->set_position({0, 0, -10});
    auto* spriteGo = GameObject::Create("Sprite");
    spriteGo->transform()->set_position({3, 0, 0});
    auto* sprite = spriteGo->AddComponent<SpriteRenderer>();
    sprite->size = {2, 4};
    sprite->color = {0, 1, 0, 1};
    auto* labelGo = GameObject::Create("Label");
    labelGo->transform()->set_position({-5, 2, 0});
    auto* label = labelGo->AddComponent<TextLabel3D>();
    label->text = "Price 12";
    label->characterSize = 1;

    auto list = Collect();
    ASSERT_EQ(list.passes.size(), 1u);
    const auto& pass = list.passes[0];
    ASSERT_EQ(pass.opaque.size(), 1u);
    const auto& quad = pass.opaque[0];
    EXPECT_TRUE(quad.unlit);
    EXPECT_FLOAT_EQ(quad.color.g, 1);
    // The model matrix carries both size and position, so the corner lands at x 3 + 0.5 * 2 = 4
    // and y 0 + 0.5 * 4 = 2.
    const Vector3 corner = quad.model.MultiplyPoint3x4({0.5f, 0.5f, 0});  // the unit quad's corner
    EXPECT_NEAR(corner.x, 4, 1e-4);
    EXPECT_NEAR(corner.y, 2, 1e-4);

    ASSERT_FALSE(pass.labels.empty());
    EXPECT_TRUE(pass.labels.commands[0].glyphs);
    // "Price 12" has eight characters; the space yields no quad, which leaves 7 quads of 4
    // vertices, 28 in all.
    EXPECT_EQ(pass.labels.vertices.size(), 7u * 4);  // inked characters only
    // Both start beyond any real position, so the first vertex replaces them. The midpoint of the
    // extremes is then the middle of the drawn text.
    float x0 = 1e9f, x1 = -1e9f;
    for (const auto& v : pass.labels.vertices) {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        EXPECT_NEAR(v.y, 2, 1.5f);
        EXPECT_NEAR(v.z, 0, 1e-4);
    }
    EXPECT_NEAR((x0 + x1) * 0.5f, -5, 0.3f);  // centred on the object
}

// The plain sprite stays in the scene as a control, showing that only the sprite whose material
// has the angle turns into a ring.
TEST_F(DrawListTest, ASpriteWhoseMaterialHasAnAngleIsAProgressRingFilledByIt) {
    GameObject::Create("Main Camera")->AddComponent<Camera>()->transform()->set_position({0, 0, -10});
    GameObject::Create("Plain")->AddComponent<SpriteRenderer>()->sprite = "coin";
    auto* ring = GameObject::Create("Ring")->AddComponent<SpriteRenderer>();
    ring->sprite = "ring";
    ring->set_sharedMaterial(std::make_shared<Material>());
    // Pairs of angle and expected share: the angle over 360, held between 0 and 1. So 90 gives
    // 0.25, while 720 stops at 1 and -30 at 0.
    const std::pair<float, float> cases[] = {{0, 0}, {90, 0.25f}, {360, 1}, {720, 1}, {-30, 0}};
    for (const auto& [angle, share] : cases) {
        ring->material()->SetFloat("_Angle", angle);
        auto list = Collect();
        ASSERT_EQ(list.passes.size(), 1u);
        const auto& pass = list.passes[0];
        ASSERT_EQ(pass.transparent.size(), 1u) << angle;  // a ring has holes, so it blends
        EXPECT_FLOAT_EQ(pass.transparent[0].ring, share) << angle;
        ASSERT_EQ(pass.opaque.size(), 1u);
        // A share of 0 is a valid, empty ring, so "not a ring" has to be a negative value.
        EXPECT_LT(pass.opaque[0].ring, 0) << "a plain sprite is a full quad";
    }
}

// Follows one picture through the list: the preview camera's pass fills the target, and the sprite
// of the same name refers to it by index. Switching the camera off must undo both ends.
TEST_F(DrawListTest, ACameraWithARenderTargetDrawsFirstIntoItAndASpriteNamedAfterItShowsIt) {
    GameObject::Create("Main Camera")->AddComponent<Camera>()->transform()->set_position({0, 0, -10});
    auto* previewGo = GameObject::Create("Preview");
    previewGo->transform()->set_position({0, -200, -7});
    auto* preview = previewGo->AddComponent<Camera>();
    preview->depth = 5;  // still first: the window's passes show its picture
    preview->fieldOfView = 35;
    preview->targetTexture = "bubble";
    auto* stand = GameObject::Create("Stand");
    stand->transform()->set_position({0, -200, 0});
    stand->AddComponent<MeshFilter>()->set_sharedMesh(Mesh::Primitive(PrimitiveType::Cube));
    // No material is set here, yet the stand is still expected among the opaque draws.
    stand->AddComponent<MeshRenderer>();
    auto* bubble = GameObject::Create("Bubble")->AddComponent<SpriteRenderer>();
    bubble->sprite = "bubble";
    GameObject::Create("Plain")->AddComponent<SpriteRenderer>()->sprite = "coin";

    auto list = Collect();
    ASSERT_EQ(list.passes.size(), 2u);
    ASSERT_EQ(list.targets, std::vector<std::string>{"bubble"});
    const auto& into = list.passes[0];
    // The target is an index into list.targets, so 0 means "bubble". The window's own pass has -1
    // instead.
    EXPECT_EQ(into.target, 0);
    EXPECT_EQ(into.viewport, Rect(0, 0, host::kTargetSize, host::kTargetSize));
    // The two scale terms of a perspective matrix are equal only at an aspect ratio of 1. The
    // window's 540 / 1200 = 0.45 would make them differ.
    EXPECT_FLOAT_EQ(into.projection.m[0][0], into.projection.m[1][1]);  // square, whatever the window's shape
    EXPECT_TRUE(into.canvases.empty());
    const auto& window = list.passes[1];
    EXPECT_EQ(window.target, -1);
    ASSERT_EQ(window.transparent.size(), 1u);
    // The same index as the target above: this sprite shows the picture of targets[0]. A picture
    // of -1, as on the opaque draws below, means there is none.
    EXPECT_EQ(window.transparent[0].picture, 0);
    EXPECT_FALSE(window.transparent[0].casts);
    // The stand is listed although it is 200 units below this camera's axis, so a pass holds what
    // the layers admit and is not trimmed to the view.
    ASSERT_EQ(window.opaque.size(), 2u);  // the stand and the plain sprite
    for (const auto& d : window.opaque) EXPECT_EQ(d.picture, -1);

    previewGo->SetActive(false);
    list = Collect();
    ASSERT_EQ(list.passes.size(), 1u);
    EXPECT_TRUE(list.targets.empty());
    EXPECT_EQ(list.passes[0].transparent.size(), 0u);  // a bubble with no camera is a plain sprite
}

// Compares the same effect before and after Play, then checks every quad for colour, facing and
// order. The camera is tilted by 45 degrees so that quads left facing along a world axis would
// fail.
TEST_F(DrawListTest, PlayingEffectsDrawSoftQuadsFacingTheCameraInTheirColours) {
    auto* camGo = GameObject::Create("Main Camera");
    camGo->transform()->set_position({0, 10, -10});
    camGo->transform()->set_eulerAngles({45, 0, 0});
    camGo->AddComponent<Camera>();
    auto* fx = GameObject::Create("Sparkles");
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->loop = false;
    // A burst with a maximum of 6 puts the whole set out at once, so the count after a single
    // frame is exact.
    ps->burst = true;
    ps->maxParticles = 6;
    ps->startColor = {1, 0.8f, 0.2f, 1};
    auto m = std::make_shared<Material>("Sparks");
    // The particle colour is multiplied by the material's: green stays 0.8 * 1 = 0.8, and alpha
    // cannot exceed 1 * 0.5.
    m->set_color({1, 1, 1, 0.5f});
    fx->AddComponent<ParticleSystemRenderer>()->set_sharedMaterial(m);
    ps->Stop();

    EXPECT_TRUE(Collect().passes[0].transparent.empty());  // not playing
    ps->Play();
    auto list = Collect();
    const auto& drawn = list.passes[0].transparent;
    ASSERT_EQ(drawn.size(), 6u);
    // All quads are compared with this one direction, the reverse of the view direction, not with
    // a line from each particle to the camera.
    const Vector3 toCamera = -camGo->transform()->forward();
    for (const auto& d : drawn) {
        EXPECT_TRUE(d.soft && d.unlit && !d.casts);
        EXPECT_FLOAT_EQ(d.color.g, 0.8f);
        EXPECT_LE(d.color.a, 0.5f);
        // Subtracting the position leaves the quad's local z axis in world space, and normalising
        // removes its scale. The absolute value below accepts either side of the quad towards the
        // camera.
        const Vector3 normal = (d.model.MultiplyPoint3x4({0, 0, 1}) - d.model.GetPosition()).normalized();
        EXPECT_NEAR(std::fabs(Vector3::Dot(normal, toCamera)), 1.0f, 1e-3f);
    }
    for (size_t i = 1; i < drawn.size(); ++i) EXPECT_GE(drawn[i - 1].distance, drawn[i].distance);  // far first
}

// Every graphic has its own red, so the whole drawing order can be compared as one list: Low's
// tree with parents before children, then High at 5, then the nested canvas at 9.
TEST_F(DrawListTest, InterfaceFollowsSortingOrderAndHierarchyAndFadesWithCanvasGroups) {
    Canvas* low = MakeCanvas("Low", 0);
    Canvas* high = MakeCanvas("High", 5);
    auto* back = Put<Image>("Back", low->transform(), {0, 0, 100, 100});
    back->set_color(Color::FromBytes(10, 0, 0));
    auto* front = Put<Image>("Front", low->transform(), {50, 50, 100, 100});
    front->set_color(Color::FromBytes(20, 0, 0));
    auto* top = Put<Image>("Top", high->transform(), {0, 0, 10, 10});
    top->set_color(Color::FromBytes(30, 0, 0));
    // A nested canvas that overrides sorting draws above the higher root canvas.
    auto* nested = Put<Image>("Nested", low->transform(), {0, 0, 20, 20});
    nested->set_color(Color::FromBytes(40, 0, 0));
    auto* nc = nested->gameObject()->AddComponent<Canvas>();
    // Without the override the nested canvas would be sorted with Low, its root, and the order of
    // 9 would not lift it above High.
    nc->set_overrideSorting(true);
    nc->set_sortingOrder(9);
    // Groups multiply their alphas down the tree.
    auto* faded = Put<Image>("Faded", front->transform(), {60, 60, 10, 10});
    faded->set_color(Color::FromBytes(50, 0, 0));
    front->gameObject()->AddComponent<CanvasGroup>()->set_alpha(0.5f);
    faded->gameObject()->AddComponent<CanvasGroup>()->set_alpha(0.5f);

    auto list = Collect();
    EXPECT_EQ(RedsInOrder(list.overlay), (std::vector<uint8_t>{10, 20, 50, 30, 40}));
    // The order check above expects a red of 50, so this loop cannot pass unnoticed by matching no
    // vertex. Two groups at 0.5 give 0.25, and 255 * 0.25 = 63.75 rounds to 64.
    for (auto& v : list.overlay.vertices)
        if (v.r == 50) {
            EXPECT_EQ(v.a, 64);  // 0.25 of opaque
        }

    const host::UiRecord* r = list.FindRecord("Front/Faded");
    ASSERT_NE(r, nullptr);
    // The graphic reaches from 60 to 70 pixels above the bottom edge, so measured from the top it
    // begins at 1200 - 70 = 1130.
    EXPECT_EQ(r->rect, Rect(60, 1200 - 70, 10, 10));  // from the top edge
    EXPECT_EQ(list.FindRecord("Faded"), r);
    EXPECT_EQ(list.FindRecord("aded"), nullptr);  // only whole names match
}

// Two kinds of mask are nested around a graphic that covers the whole screen, so the visible part
// is decided by the masks alone.
TEST_F(DrawListTest, MasksClipWhatLiesBelowAndHiddenMaskGraphicsAreNotDrawn) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    auto* window = Put<Image>("Window", canvas->transform(), {100, 100, 200, 200});
    window->gameObject()->AddComponent<Mask>()->set_showMaskGraphic(false);
    auto* inner = Put<RectTransform>("Inner", window->transform(), {150, 150, 300, 300});
    inner->gameObject()->AddComponent<RectMask2D>();
    auto* content = Put<Image>("Content", inner->transform(), {0, 0, 540, 1200});
    content->set_color(Color::FromBytes(77, 0, 0));

    auto list = Collect();
    ASSERT_EQ(list.overlay.commands.size(), 1u);  // the window itself is not drawn
    const auto& cmd = list.overlay.commands[0];
    ASSERT_TRUE(cmd.clip);
    // The clip is the overlap of both masks: the window spans 100 to 300 and the inner one 150 to
    // 450, which leaves 150 to 300 on each axis.
    EXPECT_EQ(cmd.clipRect, Rect(150, 150, 150, 150));
    // A command names a range of indices, so the vertex is reached in two steps. The red of 77
    // proves that the single command belongs to the content.
    EXPECT_EQ(list.overlay.vertices[list.overlay.indices[cmd.firstIndex]].r, 77);
}

// Outlined text takes another path than plain text: it arrives as loose triangles with six
// vertices per glyph, not as quads with four, and must keep its atlas coordinates on the way.
TEST_F(DrawListTest, TextGlyphsMapIntoTheAtlasEvenThroughMeshEffects) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    auto* text = Put<Text>("Label", canvas->transform(), {0, 0, 400, 100});
    text->set_fontSize(30);
    text->set_text("Ab 7");
    text->gameObject()->AddComponent<Outline>();

    auto list = Collect();
    ASSERT_FALSE(list.overlay.commands.empty());
    EXPECT_TRUE(list.overlay.commands[0].glyphs);
    const size_t glyphs = 4;
    // The outline works on the triangle stream: four shifted copies and the original.
    EXPECT_EQ(list.overlay.vertices.size(), glyphs * 6 * 5);
    // Every inked vertex samples inside the atlas, away from the solid corner block.
    int inked = 0;
    for (const auto& v : list.overlay.vertices) {
        if (v.a == 0) continue;  // the space
        ++inked;
        EXPECT_GT(v.u + v.v, 2.0f / 512.0f);
        EXPECT_LE(v.u, 1.0f);
        EXPECT_LE(v.v, 1.0f);
    }
    // Three of the four characters have ink. The stream holds 4 * 6 * 5 = 120 vertices, so 120 * 3
    // / 4 = 90 must be visible.
    EXPECT_EQ(inked, int(list.overlay.vertices.size() * 3 / glyphs));
    EXPECT_GE(atlas.glyphCount(), 3u);
    const auto* r = list.FindRecord("Label");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->text, "Ab 7");
}

}  // namespace

namespace {

/// The coverage a rasteriser shows for the quad at `first` (four vertices, top-left first, axis
/// aligned): every pixel centre inside samples the atlas bilinearly, as the window's shader does.
float DrawnCoverage(const host::UiLayer& layer, size_t first, const host::GlyphAtlas& atlas) {
    // Vertices 0 and 2 are opposite corners, enough to describe an axis-aligned quad. Y grows
    // upwards here, so tl.y is the larger one.
    const host::UiVertex &tl = layer.vertices[first], &br = layer.vertices[first + 2];
    const int size = atlas.size();
    // Coordinates outside the atlas are clamped to its edge, so the bilinear lookup may ask for a
    // neighbour beyond the last row or column.
    auto texel = [&](int x, int y) {
        x = std::clamp(x, 0, size - 1);
        y = std::clamp(y, 0, size - 1);
        return float(atlas.pixels()[size_t(y) * size_t(size) + size_t(x)]) / 255.0f;
    };
    float sum = 0;
    for (int py = int(std::floor(br.y)); py <= int(std::ceil(tl.y)); ++py)
        for (int px = int(std::floor(tl.x)); px <= int(std::ceil(br.x)); ++px) {
            const float cx = float(px) + 0.5f, cy = float(py) + 0.5f;
            // The loops run a little past the quad, and this test decides. Its half-open range
            // gives a centre on a shared edge to one quad only: from 10.3 to 12.3 the centres 10.5
            // and 11.5 count. A quad without width or height admits no centre, so the divisions
            // below never see zero.
            if (cx < tl.x || cx >= br.x || cy < br.y || cy >= tl.y) continue;
            const float u = tl.u + (br.u - tl.u) * (cx - tl.x) / (br.x - tl.x);
            const float v = br.v + (tl.v - br.v) * (cy - br.y) / (tl.y - br.y);
            // Texel centres lie at half steps, hence the 0.5. With a size of 512, u = 10.5 / 512
            // gives tx = 10, which is exactly texel 10 with no blending.
            const float tx = u * float(size) - 0.5f, ty = v * float(size) - 0.5f;
            const int x0 = int(std::floor(tx)), y0 = int(std::floor(ty));
            const float fx = tx - float(x0), fy = ty - float(y0);
            sum += (texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx) * (1 - fy) +
                   (texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx) * fy;
        }
    return sum;
}

}  // namespace

// Small labels on a canvas scaled down: thin stems such as the "i" must reach the screen wherever the
// layout puts them, not fall between pixel centres.
TEST_F(DrawListTest, SmallTextOnAScaledCanvasDrawsEveryGlyphsInkWhereverItLands) {
    auto* fonts = FontLibrary::Current();
    ASSERT_NE(fonts, nullptr);
    const auto face = fonts->FindFamily("DejaVu Sans");
    ASSERT_FALSE(face.empty());
    Canvas* canvas = MakeCanvas("Canvas", 0);
    struct Case {
        const char* text;
        int fontSize;  // drawn at half that
    };
    const Case cases[] = {{"Lucky Spin", 24}, {"Pick a Chest", 24}, {"Big Treasure", 24}, {"il1!", 20},
                          {"Lucky Spin", 22}, {"Pick a Chest", 26}, {"flip it", 28}};
    int checked = 0;
    for (const Case& c : cases)
        for (float shift : {0.0f, 0.2f, 0.45f, 0.7f, 0.9f}) {
            SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.fontSize) + " shifted " +
                         std::to_string(shift));
            auto* holder = Put<RectTransform>("Holder", canvas->transform(), {100.0f + shift, 600.3f, 172, 36});
            holder->set_localScale({0.5f, 0.5f, 1});
            auto* text = Put<Text>("Label", holder, {0, 0, 172, 36});
            text->set_fontSize(c.fontSize);
            text->set_alignment(TextAnchor::MiddleCenter);
            text->set_color(Color(0.1f, 0.1f, 0.1f, 1));  // dark: no rim, so quads are the glyphs in order
            text->set_text(c.text);

            auto list = Collect();
            const auto& glyphs = text->glyphs();
            // Invisible characters keep their quad too, so glyph k always owns the four vertices
            // from k * 4. The lookup below depends on this.
            ASSERT_EQ(list.overlay.vertices.size(), glyphs.size() * 4);
            // The holder halves everything, so the glyph is rendered at half the font size: 24
            // becomes 12 and 22 becomes 11. The atlas must be asked for that size to get the
            // picture that was drawn.
            const int px = int(std::lround(float(c.fontSize) * 0.5f));
            for (size_t k = 0; k < glyphs.size(); ++k) {
                if (!glyphs[k].visible) continue;
                const host::AtlasGlyph g = atlas.Get(face, glyphs[k].character, px, false);
                float ink = 0;
                const int x0 = int(std::lround(g.u0 * float(atlas.size())));
                const int y0 = int(std::lround(g.v0 * float(atlas.size())));
                for (int y = y0; y < y0 + g.height; ++y)
                    for (int x = x0; x < x0 + g.width; ++x)
                        ink += float(atlas.pixels()[size_t(y) * size_t(atlas.size()) + size_t(x)]) / 255.0f;
                // Guards the comparison that follows: with no ink in the atlas, a share of 0.8
                // would be a bar of zero.
                ASSERT_GT(ink, 1.0f) << char(glyphs[k].character);
                EXPECT_GT(DrawnCoverage(list.overlay, k * 4, atlas), ink * 0.8f) << char(glyphs[k].character);
                ++checked;
            }
            // Removed at once, so the next round's list holds only its own label and the vertex
            // count stays comparable.
            DestroyImmediate(holder->gameObject());
        }
    // The labels have 59 visible characters, which makes 295 checks over five shifts. The bound
    // catches a run in which most glyphs were skipped as invisible.
    EXPECT_GT(checked, 200);
}

// The row is hidden during the only frame that runs, then shown and collected with no frame in
// between. The collector itself must therefore bring the layout up to date.
TEST_F(DrawListTest, APanelShownSinceTheLastFrameIsLaidOutBeforeItIsDrawn) {
    Canvas* canvas = MakeCanvas("Canvas", 0);
    auto* row = Put<RectTransform>("Row", canvas->transform(), {20, 500, 500, 50});
    auto* group = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
    group->set_spacing(8);
    group->set_childControlWidth(true);
    group->set_childForceExpandWidth(false);
    for (const char* name : {"First", "Second", "Third"}) {
        // Each label starts 10 wide at the same x, so the later checks on width and on
        // left-to-right order fail if the group has not arranged them.
        auto* text = Put<Text>(name, row, {20, 500, 10, 50});
        text->set_fontSize(28);
        text->set_text(name);
    }
    row->gameObject()->SetActive(false);
    RunFrames(1);

    // Shown by game code after this frame's layout pass, as a form opening does.
    row->gameObject()->SetActive(true);
    host::FrameDrawList list;
    // Called directly, because the fixture's Collect would run a frame first and lay the row out
    // by the normal path.
    collector.Collect(*player, list, true);
    const host::UiRecord* first = list.FindRecord("Row/First");
    const host::UiRecord* second = list.FindRecord("Row/Second");
    const host::UiRecord* third = list.FindRecord("Row/Third");
    ASSERT_TRUE(first && second && third);
    EXPECT_GT(first->rect.width, 10.0f);
    EXPECT_GE(second->rect.x, first->rect.x + first->rect.width);
    EXPECT_GE(third->rect.x, second->rect.x + second->rect.width);
}
