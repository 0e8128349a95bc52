// The form assets' mesh effects (gradient, outlines, underline) and the link text.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/GameServices.h"
#include "support/Headless.h"
#include "ui/Gradient.h"
#include "ui/HyperlinkText.h"
#include "ui/ModifiedShadow.h"
#include "ui/Underline.h"

using namespace eng;
using namespace RKGame;

namespace {

// The outline effects rewrite the mesh as a triangle stream, where the quad's 4 shared corners
// become 6 vertices. The gradient keeps the 4 corners, so its test does not use this constant.
constexpr int kQuadStream = 6;  // a plain graphic is one quad: two triangles

class MeshEffectTest : public test::WithGameServices<test::Headless> {
protected:
    template <class G>
    G* Make(Vector2 size) {
        // The RectTransform type has to be requested at creation, because the cast on the next
        // line is unchecked.
        GameObject* go = GameObject::Create("Widget", nullptr, *TypeOf<RectTransform>());
        static_cast<RectTransform*>(go->transform())->set_sizeDelta(size);
        return go->AddComponent<G>();
    }
    /// The offset of stream vertex i from the same vertex of the untouched mesh at the end.
    static Vector2 OffsetOf(const VertexHelper& mesh, int i, int n) {
        const auto& v = mesh.vertices();
        const Vector3 a = v[size_t(i)].position, b = v[v.size() - size_t(n) + size_t(i % n)].position;
        return {a.x - b.x, a.y - b.y};
    }
};

}  // namespace

TEST_F(MeshEffectTest, GradientBlendsFromBottomOrLeftToTopOrRight) {
    struct Case {
        bool leftToRight;
    };
    for (Case c : {Case{false}, Case{true}}) {
        Graphic* quad = Make<Graphic>({100, 40});
        auto* gradient = quad->gameObject()->AddComponent<Gradient>();
        gradient->topColor = Color32{255, 0, 0, 255};
        gradient->bottomColor = Color32{0, 0, 255, 0};
        gradient->IsLeftToRight = c.leftToRight;
        // The gradient's settings are plain fields that notify nobody, so the graphic is told to
        // rebuild by hand.
        quad->SetVerticesDirty();

        const auto& verts = quad->GetModifiedMesh().vertices();
        ASSERT_EQ(verts.size(), 4u);
        for (const UIVertex& v : verts) {
            // The quad lies around its origin, so the sign of the coordinate tells the edge: y
            // above 0 is the top, x above 0 the right. Left to right, topColor belongs to the
            // right edge.
            const float along = c.leftToRight ? v.position.x : v.position.y;
            EXPECT_EQ(v.color, along > 0 ? gradient->topColor : gradient->bottomColor) << c.leftToRight;
        }
    }
}

TEST_F(MeshEffectTest, GradientOnAFlatMeshOrWhenDisabledKeepsTheMeshSound) {
    Graphic* flat = Make<Graphic>({0, 0});
    auto* gradient = flat->gameObject()->AddComponent<Gradient>();
    // A mesh of zero height has no range to blend over. The vertices must then take bottomColor
    // instead of the result of a division by zero.
    for (const UIVertex& v : flat->GetModifiedMesh().vertices()) EXPECT_EQ(v.color, gradient->bottomColor);

    Graphic* quad = Make<Graphic>({100, 40});
    // A disabled effect is left out of the mesh build, so the vertices keep the graphic's own
    // white.
    quad->gameObject()->AddComponent<Gradient>()->set_enabled(false);
    for (const UIVertex& v : quad->GetModifiedMesh().vertices()) EXPECT_EQ(v.color, Color32::white());
}

TEST_F(MeshEffectTest, OutlinesPutTheirShadowsAheadOfTheUntouchedMesh) {
    struct Case {
        const char* name;
        int copies;
    };
    // The counts include the original mesh. A 3 x 3 grid without its centre gives 8 shadows, plus
    // 1 is 9; circles of 4 and 6 samples give 10, plus 1 is 11. In stream vertices that is 54, 66
    // and 54.
    const Case cases[] = {{"BoxOutline", 9}, {"CircleOutline", 11}, {"Outline8", 9}};
    for (const Case& c : cases) {
        Graphic* quad = Make<Graphic>({100, 40});
        ModifiedShadow* effect = nullptr;
        if (std::string(c.name) == "BoxOutline")
            effect = quad->gameObject()->AddComponent<BoxOutline>();
        else if (std::string(c.name) == "CircleOutline")
            effect = quad->gameObject()->AddComponent<CircleOutline>();
        else
            effect = quad->gameObject()->AddComponent<Outline8>();
        effect->set_effectColor(Color::black());
        // With the graphic's alpha left out, the expected shadow colour is the effect colour
        // alone.
        effect->set_useGraphicAlpha(false);
        effect->set_effectDistance({4, 6});

        const VertexHelper& mesh = quad->GetModifiedMesh();
        ASSERT_EQ(mesh.currentVertCount(), kQuadStream * c.copies) << c.name;
        const auto& v = mesh.vertices();
        for (int i = 0; i < mesh.currentVertCount(); ++i) {
            // Triangles are drawn in mesh order, so the shadows have to come first to lie beneath
            // the graphic. With 9 copies, vertices 0 to 47 are shadow and 48 to 53 the original.
            const bool shadow = i < kQuadStream * (c.copies - 1);
            EXPECT_EQ(v[size_t(i)].color, shadow ? Color32(0, 0, 0, 255) : Color32::white()) << c.name << " " << i;
        }
    }
}

TEST_F(MeshEffectTest, BoxOutlineSamplesItsGridAndClampsItsCounts) {
    Graphic* quad = Make<Graphic>({100, 40});
    auto* box = quad->gameObject()->AddComponent<BoxOutline>();
    box->set_effectDistance({4, 6});
    const VertexHelper& mesh = quad->GetModifiedMesh();
    const int n = kQuadStream;
    // The grid runs x outer, y inner, from (-1, -1), skipping the centre.
    EXPECT_EQ(OffsetOf(mesh, 0, n), (Vector2{-4, -6}));
    EXPECT_EQ(OffsetOf(mesh, n, n), (Vector2{-4, 0}));
    // Copy k starts at vertex k * n. Skipping the centre leaves 8 shadows, so the last corner (1,
    // 1) is copy 7 and moves by the full distance (4, 6).
    EXPECT_EQ(OffsetOf(mesh, 7 * n, n), (Vector2{4, 6}));

    // Both values lie outside the allowed range: 25 is cut to the maximum and 0 raised to 1. The
    // setters also mark the graphic dirty, so the next GetModifiedMesh builds the new grid.
    box->set_halfSampleCountX(25);
    box->set_halfSampleCountY(0);
    EXPECT_EQ(box->halfSampleCountX(), BoxOutline::maxHalfSampleCount);
    EXPECT_EQ(box->halfSampleCountY(), 1);
    EXPECT_TRUE(quad->verticesDirty());
    // A half count h gives 2h + 1 samples on its axis: 41 for the maximum of 20, and 3 for 1. The
    // untouched mesh takes the place of the skipped centre, so 41 * 3 = 123 copies of 6 vertices
    // make 738.
    EXPECT_EQ(quad->GetModifiedMesh().currentVertCount(), n * 41 * 3);
}

TEST_F(MeshEffectTest, CircleOutlineStaggersItsCircles) {
    Graphic* quad = Make<Graphic>({100, 40});
    auto* circle = quad->gameObject()->AddComponent<CircleOutline>();
    circle->set_effectDistance({8, 8});
    const VertexHelper& mesh = quad->GetModifiedMesh();
    const int n = kQuadStream;
    // Defaults: an inner circle of 4 samples at half the distance starting at 45 degrees, then an
    // outer one of 6 at the full distance starting at 0.
    const float half = 4 * std::cos(std::numbers::pi_v<float> / 4);
    // The inner circle fills copies 0 to 3, so the outer one begins at copy 4.
    const Vector2 inner = OffsetOf(mesh, 0, n), outer = OffsetOf(mesh, 4 * n, n);
    EXPECT_NEAR(inner.x, half, 1e-4f);
    EXPECT_NEAR(inner.y, half, 1e-4f);
    EXPECT_NEAR(outer.x, 8, 1e-4f);
    EXPECT_NEAR(outer.y, 0, 1e-4f);

    // Each value is one below its minimum and has to be raised to it: at least 1 circle, 2 samples
    // in the first one and 1 more per further circle.
    circle->set_circleCount(0);
    circle->set_firstSample(1);
    circle->set_sampleIncrement(0);
    EXPECT_EQ(circle->circleCount(), 1);
    EXPECT_EQ(circle->firstSample(), 2);
    EXPECT_EQ(circle->sampleIncrement(), 1);
}

TEST_F(MeshEffectTest, UnderlineSpansTheTextBelowItsGlyphs) {
    Text* text = Make<Text>({1000, 100});
    text->set_fontSize(20);
    text->set_text("Tap here");
    auto* underline = text->gameObject()->AddComponent<Underline>();
    underline->UnderlineColor = Color(0, 1, 0, 1);
    underline->LineOffset = 3;
    underline->LineThickness = 2;
    text->SetVerticesDirty();

    const VertexHelper& mesh = text->GetModifiedMesh();
    // The space counts too: 8 characters with 4 vertices each give 32, and the underline adds one
    // quad at the end.
    const int glyphVerts = 8 * 4;
    ASSERT_EQ(mesh.currentVertCount(), glyphVerts + 4);
    const auto& v = mesh.vertices();
    // A quad's corners run top left, top right, bottom right, bottom left. Vertex 3 is therefore
    // the bottom left of the first glyph, and vertex 30, two before the end, the bottom right of
    // the last. The line's own quad keeps the same order.
    const UIVertex& firstBottomLeft = v[3];
    const UIVertex& lastBottomRight = v[size_t(glyphVerts - 2)];
    const UIVertex* line = &v[size_t(glyphVerts)];
    EXPECT_FLOAT_EQ(line[0].position.x, firstBottomLeft.position.x);
    EXPECT_FLOAT_EQ(line[1].position.x, lastBottomRight.position.x);
    // "T" stands on the baseline; round letters dip a little below it.
    EXPECT_NEAR(line[0].position.y, firstBottomLeft.position.y - 3, 1.0f);
    // LineOffset sets the top edge and the thickness grows downwards from it, so the bottom edge
    // is 2 lower.
    EXPECT_FLOAT_EQ(line[2].position.y, line[0].position.y - 2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(line[i].color, Color32(0, 255, 0, 255));
}

TEST_F(MeshEffectTest, UnderlineStaysOnTheBaselineUnderMarksAboveTheLetters) {
    // Three letters on the baseline y = 0, then a tone mark above the last one, drawn last, as
    // Thai text ends; and a mark below a letter.
    struct Box {
        float x0, x1, y0, y1;
    };
    // The traps are the second box, which reaches down to -6, and the last one, which starts at 12
    // and ends at x = 29. Taking the lowest glyph, or simply the last one, would put the line at
    // the wrong height or end it short of 30.
    const std::vector<Box> glyphs = {
        {0, 10, 0, 10}, {10, 20, -6, -1}, {10, 20, 0, 10}, {20, 30, 0, 10}, {23, 29, 12, 16}};
    Text* text = Make<Text>({1000, 100});
    auto* underline = text->gameObject()->AddComponent<Underline>();
    underline->LineOffset = 3;
    underline->LineThickness = 2;
    VertexHelper mesh;
    for (const Box& b : glyphs) {
        std::array<UIVertex, 4> q{};
        q[0].position = {b.x0, b.y1, 0};
        q[1].position = {b.x1, b.y1, 0};
        q[2].position = {b.x1, b.y0, 0};
        q[3].position = {b.x0, b.y0, 0};
        mesh.AddUIVertexQuad(q);
    }
    // Calls the effect directly on the hand-made mesh, so the result rests on these boxes and not
    // on a font's metrics.
    underline->ModifyMesh(mesh);

    ASSERT_EQ(mesh.currentVertCount(), int(glyphs.size() + 1) * 4);
    const UIVertex* line = &mesh.vertices()[glyphs.size() * 4];
    EXPECT_FLOAT_EQ(line[0].position.x, 0);
    EXPECT_FLOAT_EQ(line[1].position.x, 30);
    // The baseline is 0, so the line's top is 0 - 3 = -3 and its bottom -3 - 2 = -5, whatever the
    // marks do.
    EXPECT_FLOAT_EQ(line[0].position.y, -3);
    EXPECT_FLOAT_EQ(line[2].position.y, -5);
}

TEST_F(MeshEffectTest, UnderlineLeavesATextWithoutAFont) {
    Text* text = Make<Text>({1000, 100});
    text->set_font(nullptr);
    text->gameObject()->AddComponent<Underline>();
    // The underline removes itself when its text has no font. A frame is run first because
    // destroying a component takes effect later than the call.
    RunFrames(1);
    EXPECT_EQ(text->GetComponent<Underline>(), nullptr);
}

TEST_F(MeshEffectTest, LinkTagsBecomeVertexRangesOfTheShownCharacters) {
    struct Case {
        std::string text;
        std::string shown;
        // First vertex, last vertex (inclusive) and address of each link, at 4 vertices per
        // visible character. "abcd" puts the start at 16 and the 5 letters of "hello" end it at 16
        // + 20 - 1 = 35. The <b> tag stays in the shown text but takes no vertices, a line break
        // takes 4, and a Chinese character counts once, not once per byte.
        std::vector<std::tuple<int, int, std::string>> links;
    };
    const Case cases[] = {
        {"abcd<a href=https://a.b/c><b>hello</b></a>!", "abcd<b>hello</b>!", {{16, 35, "https://a.b/c"}}},
        {"<color=#fff>同意</color><a href=u1>协议</a>和<a href=u2>隐私</a>",
         "<color=#fff>同意</color>协议和隐私",
         {{8, 15, "u1"}, {20, 27, "u2"}}},
        {"<a href=x>two\nlines</a>", "two\nlines", {{0, 35, "x"}}},
        {"no links <a>here</a>", "no links <a>here</a>", {}},
    };
    // One widget serves all cases, so each call has to replace the links of the one before. The
    // last case proves it: it expects none after a case that left one.
    HyperlinkText* link = Make<HyperlinkText>({1000, 100});
    for (const Case& c : cases) {
        EXPECT_EQ(link->GetOutputText(c.text), c.shown);
        // Stops the test on a wrong count, since the loop below indexes HrefInfos by the expected
        // size.
        ASSERT_EQ(link->HrefInfos().size(), c.links.size()) << c.text;
        for (size_t i = 0; i < c.links.size(); ++i) {
            EXPECT_EQ(link->HrefInfos()[i].startIndex, std::get<0>(c.links[i])) << c.text;
            EXPECT_EQ(link->HrefInfos()[i].endIndex, std::get<1>(c.links[i])) << c.text;
            EXPECT_EQ(link->HrefInfos()[i].name, std::get<2>(c.links[i])) << c.text;
        }
    }
}

TEST_F(MeshEffectTest, ATapNearALinkRaisesItsAddress) {
    HyperlinkText* link = Make<HyperlinkText>({1000, 100});
    link->set_fontSize(14);
    link->set_text("Read <a href=https://site/terms>.</a> and also our <a href=https://site/privacy>privacy</a>");
    std::vector<std::string> clicked;
    link->OnHrefClick.AddListener([&](std::string url) { clicked.push_back(std::move(url)); });
    // Link boxes come from glyph positions, so the mesh is built before any box is read.
    const auto& mesh = link->GetModifiedMesh();
    ASSERT_EQ(link->OutputText(), "Read . and also our privacy");
    ASSERT_GT(mesh.currentVertCount(), 0);
    ASSERT_EQ(link->HrefInfos().size(), 2u);
    ASSERT_EQ(link->HrefInfos()[0].boxes.size(), 1u);
    const Rect dot = link->HrefInfos()[0].boxes[0];
    // The dot has to be narrower than 30, or the first tap below would land inside its box and
    // prove nothing about the margin around it.
    ASSERT_LT(dot.width, 30.0f);

    // The widget sits at the origin without a canvas, so screen pixels are its local units.
    auto tap = [&](Vector2 at) {
        PointerEventData e;
        e.position = at;
        link->OnPointerClick(e);
    };
    test::LogCapture logs;
    tap({dot.xMin() + 30, dot.yMin() + 1});
    // Of the three taps around the dot only the first, 30 to the right, is close enough. This one
    // is 6 further out and the next is 45 up, so the first address appears once in the list.
    tap({dot.xMin() + 36, dot.yMin() + 1});
    tap({dot.xMin() + 1, dot.yMin() + 45});
    const Rect privacy = link->HrefInfos()[1].boxes[0];
    tap(privacy.center());
    EXPECT_EQ(clicked, (std::vector<std::string>{"https://site/terms", "https://site/privacy"}));
    EXPECT_TRUE(logs.Contains("herf:https://site/terms"));
}

TEST_F(MeshEffectTest, LayoutMeasuresALinkTextWithoutItsTags) {
    HyperlinkText* link = Make<HyperlinkText>({1000, 100});
    Text* plain = Make<Text>({1000, 100});
    link->set_fontSize(28);
    plain->set_fontSize(28);
    link->set_text("<a href=https://www.example.com/a/very/long/address.html>Privacy Policy</a>");
    plain->set_text("Privacy Policy");
    // Widths are read without building a mesh first, so the tags must already be left out when
    // layout asks. Counting the long address would make the link text far wider than the plain
    // one.
    EXPECT_FLOAT_EQ(link->preferredWidth(), plain->preferredWidth());
    EXPECT_FLOAT_EQ(link->preferredHeight(), plain->preferredHeight());
}
