// UI graphics: text metrics and meshes, image fills, mesh effects, textures, sprites and atlases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/MeshEffects.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Texture2D.h"
#include "support/Headless.h"

using namespace eng;

namespace {

// Exercises UI drawing without a window: tests build widgets in a headless scene, set their
// properties and check the resulting meshes, sizes, pixels and log entries. Expected values come
// from independent arithmetic, such as triangle areas, sums of glyph advances or four vertices per
// character, so they don't rely on the code under test for the total. Asking a graphic for its
// modified mesh drives layout and mesh effects, so results such as glyphs or line counts are read
// after that call. Resource tests write files into the fixture's folder and load them back. The
// fixture's log accumulates, so tests clear it before counting errors.
std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

/// Sum of the triangles' areas.
float MeshArea(const VertexHelper& vh) {
    // Triangles are added without regard to overlap, so an area drawn twice counts twice. An empty
    // mesh gives 0.
    float area = 0;
    const auto& v = vh.vertices();
    const auto& idx = vh.indices();
    // Three indices make a triangle; the i + 2 bound ignores an incomplete group at the end and
    // keeps the reads in range.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vector3 a = v[size_t(idx[i])].position, b = v[size_t(idx[i + 1])].position,
                      c = v[size_t(idx[i + 2])].position;
        // Half the cross product of two edges, with abs so that winding doesn't matter. The
        // corners (0,0), (100,0), (0,100) give 100 * 100 * 0.5 = 5000, so a 100 x 100 quad of two
        // triangles gives 10000. Depth is ignored.
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

/// Paints each character's quad its own shade of red, and remembers what it saw.
class QuadPainter : public BaseMeshEffect {
    ENG_TYPE(QuadPainter, BaseMeshEffect)
public:
    void ModifyMesh(VertexHelper& vh) override {
        // Recorded before any change, so it is the vertex count the effect was handed rather than
        // what it left behind.
        seenVerts = vh.currentVertCount();
        for (int i = 0; i < vh.currentVertCount(); ++i) {
            UIVertex v;
            vh.PopulateUIVertex(v, i);
            // Integer division groups vertices by quad: 0 to 3 get red 0, 4 to 7 get red 1. The
            // cast wraps after 256 quads, so longer texts would repeat shades.
            v.color = Color32{uint8_t(i / 4), 0, 0, 255};
            // The vertex was edited in a local variable, so it has to be written back to change
            // the mesh.
            vh.SetUIVertex(v, i);
        }
    }
    // Stays -1 until the effect runs, which tells "not called" apart from "called with an empty
    // mesh".
    int seenVerts = -1;
};

// Helpers shared by the tests: sized widgets, a reference width for text and a patterned texture.
class UiGraphicsTest : public test::Headless {
protected:
    template <class G>
    G* Make(Vector2 size) {
        // The object is created with a RectTransform, which is what makes the static_cast below
        // valid.
        GameObject* go = GameObject::Create("Widget", nullptr, *TypeOf<RectTransform>());
        static_cast<RectTransform*>(go->transform())->set_sizeDelta(size);
        return go->AddComponent<G>();
    }
    // Adds up single characters, so the sum equals a text's preferred width only for one line set
    // in one size and style, with no adjustment between pairs of letters.
    float Advances(std::u32string_view s, int size, FontStyle style = FontStyle::Normal) {
        float sum = 0;
        for (char32_t c : s) {
            CharacterInfo info;
            Font::Default()->GetCharacterInfo(c, info, size, style);
            sum += info.advance;
        }
        return sum;
    }
    // Red and alpha vary with x, green with y, so flipped rows, swapped axes or lost alpha change
    // the pixels. Pixel (2, 1) is (80, 60, 7, 253). Red wraps from x = 7, where 280 becomes 24,
    // but alpha keeps falling by one per column.
    std::shared_ptr<Texture2D> Checker(int w, int h) {
        auto t = std::make_shared<Texture2D>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                t->SetPixel(x, y, Color::FromBytes(uint8_t(x * 40), uint8_t(y * 60), 7, uint8_t(255 - x)));
        return t;
    }
};

}  // namespace

TEST_F(UiGraphicsTest, TextWidthsComeFromGlyphAdvancesWithFallbackFonts) {
    Text* text = Make<Text>({1000, 100});
    text->set_fontSize(20);

    text->set_text("Hello, Tarnwick");
    EXPECT_GT(text->preferredWidth(), 50.0f);
    EXPECT_NEAR(text->preferredWidth(), Advances(U"Hello, Tarnwick", 20), 1e-3f);
    EXPECT_NEAR(text->preferredHeight(), Font::Default()->lineHeight(20), 1e-3f);
    // Layouts read the same sizes.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(text->rectTransform()), text->preferredWidth());

    // Characters the default font lacks come from the fallback fonts.
    struct Case {
        const char* shorter;
        const char* longer;
        const char* faceFile;
    };
    // The longer string begins with the shorter one, so its width has to grow if the added
    // characters get real advances.
    for (const Case& c : {Case{"你好", "你好世界", "Droid"}, Case{"สวัสดี", "สวัสดีครับ", "tlwg"}}) {
        SCOPED_TRACE(c.shorter);
        text->set_text(c.shorter);
        const float w = text->preferredWidth();
        EXPECT_GT(w, 10.0f);
        text->set_text(c.longer);
        EXPECT_GT(text->preferredWidth(), w);

        // Decoded first because these characters take several bytes in UTF-8; indexing the string
        // itself would give only a lead byte.
        const char32_t first = DecodeUtf8(c.shorter)[0];
        CharacterInfo info;
        // The two calls differ on purpose: GetCharacterInfo succeeds through the fallback fonts,
        // while HasCharacter answers for the default font alone.
        EXPECT_TRUE(Font::Default()->GetCharacterInfo(first, info, 20));
        EXPECT_FALSE(Font::Default()->HasCharacter(first));
        // Glyphs are filled in by the layout behind the mesh, so it is built for the current text
        // before they are read.
        text->GetModifiedMesh();
        ASSERT_FALSE(text->glyphs().empty());
        ASSERT_NE(text->glyphs()[0].face, nullptr);
        // Only a fragment of the face's path is compared, and it may match a folder or a file
        // name. The result depends on the fonts installed on the machine.
        EXPECT_NE(text->glyphs()[0].face->string().find(c.faceFile), std::string::npos) << *text->glyphs()[0].face;
    }
}

TEST_F(UiGraphicsTest, RichTextTagsTakeNoRoomAndStyleTheirCharacters) {
    Text* text = Make<Text>({1000, 200});
    text->set_fontSize(20);
    struct Case {
        const char* markup;
        std::u32string shown;
        int size;
        FontStyle style;
    };
    const Case cases[] = {
        {"<color=#ff0000>Gold</color>", U"Gold", 20, FontStyle::Normal},
        {"<b>Gold</b>", U"Gold", 20, FontStyle::Bold},
        {"<size=40>Gold</size>", U"Gold", 40, FontStyle::Normal},
        {"<color=red><i>Gold</i></color>", U"Gold", 20, FontStyle::Italic},
        // Not tags: a bad colour and a closing tag that closes nothing are shown as written.
        {"<color=nope>x", U"<color=nope>x", 20, FontStyle::Normal},
        {"a</b>", U"a</b>", 20, FontStyle::Normal},
    };
    // Both checks use the characters that remain visible. "<b>Gold</b>" gives 4 * 4 = 16 vertices,
    // while "<color=nope>x" keeps its 13 characters and gives 52.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        text->set_text(c.markup);
        EXPECT_NEAR(text->preferredWidth(), Advances(c.shown, c.size, c.style), 1e-3f);
        EXPECT_EQ(text->GetModifiedMesh().currentVertCount(), int(c.shown.size()) * 4);
    }

    // Vertices 0 to 3 belong to R and 4 to 7 to G, so index 4 shows whether the colour ends at the
    // closing tag.
    text->set_text("<color=#ff0000>R</color>G");
    const auto& verts = text->GetModifiedMesh().vertices();
    ASSERT_EQ(verts.size(), 8u);
    EXPECT_EQ(verts[0].color, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(verts[4].color, Color32::white());

    // With rich text off the tags are ordinary characters: "<b>x</b>" is eight of them, hence
    // eight quads.
    text->set_supportRichText(false);
    text->set_text("<b>x</b>");
    EXPECT_EQ(text->GetModifiedMesh().currentVertCount(), 8 * 4);
}

TEST_F(UiGraphicsTest, WrappingToANarrowRectangleAddsLines) {
    Text* text = Make<Text>({1000, 1000});
    text->set_fontSize(20);
    text->set_text("one two three four five six");
    // Measured while the rectangle is wide enough for the whole sentence; the later height checks
    // use it as their unit.
    const float oneLine = text->preferredHeight();
    EXPECT_NEAR(oneLine, Font::Default()->lineHeight(20), 1e-3f);
    text->GetModifiedMesh();
    EXPECT_EQ(text->lineCount(), 1);

    static_cast<RectTransform*>(text->transform())->set_sizeDelta({80, 1000});
    // 2.5 lies between two and three lines, so passing means at least three lines without
    // depending on exact rounding.
    EXPECT_GT(text->preferredHeight(), oneLine * 2.5f);
    text->GetModifiedMesh();
    EXPECT_GE(text->lineCount(), 3);
    const Rect r = text->GetPixelAdjustedRect();
    // The half unit leaves room for glyph edges that reach slightly past their advance.
    for (const UIVertex& v : text->GetModifiedMesh().vertices()) EXPECT_LE(v.position.x, r.xMax() + 0.5f);

    // Without wrapping the lines run past the rectangle; a word longer than a line is cut.
    text->set_horizontalOverflow(HorizontalWrapMode::Overflow);
    EXPECT_NEAR(text->preferredHeight(), oneLine, 1e-3f);
    text->set_horizontalOverflow(HorizontalWrapMode::Wrap);
    text->set_text("Supercalifragilistic");
    // The word has no spaces to break at, so more than 1.5 line heights means it was split inside.
    EXPECT_GT(text->preferredHeight(), oneLine * 1.5f);

    // Lines below a short rectangle are dropped unless the text may overflow vertically.
    static_cast<RectTransform*>(text->transform())->set_sizeDelta({80, oneLine * 1.5f});
    text->set_text("one two three four five six");
    text->GetModifiedMesh();
    EXPECT_EQ(text->lineCount(), 1);
    text->set_verticalOverflow(VerticalWrapMode::Overflow);
    text->GetModifiedMesh();
    EXPECT_GE(text->lineCount(), 3);
}

TEST_F(UiGraphicsTest, FilledImagesShrinkWithTheFillAmount) {
    Image* image = Make<Image>({100, 100});
    image->set_type(ImageType::Filled);
    // The fill amount hasn't been set yet, so this also checks that a new image starts out full.
    EXPECT_NEAR(MeshArea(image->GetModifiedMesh()), 10000, 1);

    // Out-of-range amounts are clamped rather than refused: 1.5 becomes 1 and -0.2 becomes 0. At 0
    // the mesh has no vertices at all, not a quad of zero size.
    image->set_fillAmount(1.5f);
    EXPECT_EQ(image->fillAmount(), 1.0f);
    image->set_fillAmount(-0.2f);
    EXPECT_EQ(image->fillAmount(), 0.0f);
    EXPECT_EQ(image->GetModifiedMesh().currentVertCount(), 0);

    struct Case {
        FillMethod method;
        int origin;
        float amount;
    };
    // The radial amounts are ones where angle and area agree on a square. Radial90 at 0.5 cuts
    // along the diagonal and covers half; at 0.25 its 22.5 degree wedge would cover about 2071,
    // not 2500, so such an amount can't be added to this table.
    const Case cases[] = {{FillMethod::Horizontal, 0, 0.3f}, {FillMethod::Horizontal, 1, 0.3f},
                          {FillMethod::Vertical, 0, 0.6f},   {FillMethod::Radial90, 0, 0.5f},
                          {FillMethod::Radial180, 2, 0.5f},  {FillMethod::Radial360, 0, 0.25f},
                          {FillMethod::Radial360, 3, 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kFillMethodNames[size_t(c.method)]) + " from " + std::to_string(c.origin) + " at " +
                     std::to_string(c.amount));
        image->set_fillMethod(c.method);
        image->set_fillOrigin(c.origin);
        image->set_fillAmount(c.amount);
        // On a square these fills cover exactly their share of it.
        EXPECT_NEAR(MeshArea(image->GetModifiedMesh()), 10000 * c.amount, 1);
    }

    // Clockwise from the bottom sweeps through the left side first.
    image->set_fillMethod(FillMethod::Radial360);
    image->set_fillOrigin(int(Origin360::Bottom));
    image->set_fillAmount(0.25f);
    // The rectangle is centred on the origin and spans -50 to 50. A quarter turn from the bottom
    // therefore stays in the quadrant where x and y are both at most 0, give or take rounding.
    for (const UIVertex& v : image->GetModifiedMesh().vertices()) {
        EXPECT_LE(v.position.x, 0.01f);
        EXPECT_LE(v.position.y, 0.01f);
    }

    // A horizontal fill from the right keeps the right part, texture coordinates following.
    image->set_fillMethod(FillMethod::Horizontal);
    image->set_fillOrigin(1);
    image->set_fillAmount(0.25f);
    // A quarter of 100 is 25, so the kept strip runs from x = 25 to 50. Its texture coordinates
    // run from (25 + 50) / 100 = 0.75 to 1, which shows that the picture is cut rather than
    // squeezed.
    for (const UIVertex& v : image->GetModifiedMesh().vertices()) {
        EXPECT_GE(v.position.x, 25 - 0.01f);
        EXPECT_NEAR(v.uv0.x, (v.position.x + 50) / 100, 1e-4f);
    }
}

TEST_F(UiGraphicsTest, MeshEffectsSeeOneQuadPerCharacter) {
    Text* text = Make<Text>({1000, 100});
    // Five characters remain once the tags are gone, and the space counts as one: it gets a quad
    // too.
    text->set_text("<b>Ab</b> cd");
    auto* painter = text->gameObject()->AddComponent<QuadPainter>();

    const VertexHelper& mesh = text->GetModifiedMesh();
    // Valid only after GetModifiedMesh above, which is what runs the effect.
    EXPECT_EQ(painter->seenVerts, 5 * 4);
    ASSERT_EQ(mesh.currentVertCount(), 20);
    EXPECT_EQ(mesh.currentIndexCount(), 5 * 6);
    // Reads the shades back from the returned mesh, proving that the effect's edits reach it in
    // character order.
    for (int i = 0; i < mesh.currentVertCount(); ++i) EXPECT_EQ(mesh.vertices()[size_t(i)].color.r, i / 4);
    // Glyph corners: top-left, top-right, bottom-right, bottom-left.
    const auto& q = mesh.vertices();
    EXPECT_LT(q[0].position.x, q[1].position.x);
    EXPECT_GT(q[1].position.y, q[2].position.y);
    EXPECT_LT(q[3].position.x, q[2].position.x);

    // An outline adds four shadow copies ahead of the original triangles.
    painter->set_enabled(false);
    auto* outline = text->gameObject()->AddComponent<Outline>();
    outline->set_effectColor(Color::black());
    // Shadow effects work on separate triangles with three vertices each. Five quads make 10
    // triangles or 30 vertices; the original plus four copies make 150.
    const int triangles = 5 * 2;
    EXPECT_EQ(text->GetModifiedMesh().currentVertCount(), triangles * 3 * 5);
    // Triangles are drawn in order, so black at the front and white at the back puts the text on
    // top of its outline.
    EXPECT_EQ(text->GetModifiedMesh().vertices().front().color, (Color32{0, 0, 0, 255}));
    EXPECT_EQ(text->GetModifiedMesh().vertices().back().color, Color32::white());
}

TEST_F(UiGraphicsTest, FramesRebuildOnlyDirtyMeshesAndCrossFadesLeaveTheColour) {
    Image* image = Make<Image>({10, 10});
    RunFrames(1);
    // Kept as a baseline because the first frame may build more than once; the later checks count
    // from here.
    const int built = image->rebuildCount();
    EXPECT_GE(built, 1);
    RunFrames(2);
    EXPECT_EQ(image->rebuildCount(), built);

    image->set_color(Color::red());
    EXPECT_TRUE(image->verticesDirty());
    RunFrames(1);
    EXPECT_EQ(image->rebuildCount(), built + 1);
    EXPECT_EQ(image->GetModifiedMesh().vertices()[0].color, (Color32{255, 0, 0, 255}));

    // Fades ignoring the time scale still run while the game is paused.
    Time::set_timeScale(0);
    image->CrossFadeAlpha(0, 0.1f, true);
    // Three frames of 0.02 s make 0.06 of the 0.1 s fade, so some alpha must be left. Five more
    // reach 0.16 s, past the end, where alpha must be exactly 0.
    RunFrames(3, 0.02f);
    EXPECT_GT(image->crossFadeColor().a, 0.0f);
    RunFrames(5, 0.02f);
    EXPECT_EQ(image->crossFadeColor().a, 0.0f);
    // The fade lives in its own colour, so the one set by the user still reads as plain red.
    EXPECT_EQ(image->color(), Color::red());
}

TEST_F(UiGraphicsTest, MasksRefusePointerHitsOutsideTheirRectangle) {
    for (bool rectMask : {false, true}) {
        SCOPED_TRACE(rectMask ? "RectMask2D" : "Mask");
        Image* frame = Make<Image>({100, 100});
        // The cast gives both branches of the conditional a common pointer type; the two mask
        // classes alone would not convert to each other.
        Component* mask = rectMask ? static_cast<Component*>(frame->gameObject()->AddComponent<RectMask2D>())
                                   : frame->gameObject()->AddComponent<Mask>();
        GameObject* child = GameObject::Create("Child", frame->transform(), *TypeOf<RectTransform>());
        auto* rt = static_cast<RectTransform*>(child->transform());
        rt->set_sizeDelta({100, 100});
        // The child spans x from 10 to 110 and the mask from -50 to 50, so they overlap from 10 to
        // 50. Of the points tested, 20 lies in both, 80 only in the child and -20 only in the
        // mask.
        rt->set_anchoredPosition({60, 0});
        Image* inner = child->AddComponent<Image>();

        EXPECT_TRUE(inner->IsRaycastHit({20, 0}));
        EXPECT_FALSE(inner->IsRaycastHit({80, 0}));
        EXPECT_FALSE(inner->IsRaycastHit({-20, 0}));  // inside the mask, outside the child
        // With the mask off, the point at 80 counts again because it is still inside the child.
        mask->set_enabled(false);
        EXPECT_TRUE(inner->IsRaycastHit({80, 0}));
        inner->set_raycastTarget(false);
        EXPECT_FALSE(inner->IsRaycastHit({20, 0}));
        DestroyImmediate(frame->gameObject());
    }
}

TEST_F(UiGraphicsTest, PngRoundTripAndDamagedPictures) {
    auto original = Checker(5, 3);
    const auto png = original->EncodeToPNG();
    ASSERT_GT(png.size(), 8u);

    // Starts at 1 x 1 so that a successful load has to resize the texture.
    Texture2D loaded(1, 1);
    ASSERT_TRUE(loaded.LoadImage(png));
    ASSERT_EQ(loaded.width(), 5);
    ASSERT_EQ(loaded.height(), 3);
    EXPECT_EQ(loaded.GetPixels32(), original->GetPixels32());

    // The last is the header of another format that claims a 3505 x 12547 picture in 20 bytes.
    const std::vector<uint8_t> damaged[] = {{},
                                            {1, 2, 3, 4},
                                            std::vector<uint8_t>(png.begin(), png.begin() + 40),
                                            {0x89, 0x00, 0x02, 0x86, 0x49, 0x2e, 0x41, 0x54, 0x78, 0xda,
                                             0xed, 0xd4, 0xb1, 0x0d, 0x03, 0x31, 0x10, 0x42, 0x60, 0x69}};
    for (const auto& bytes : damaged) {
        // Cleared on each pass so that the single error counted belongs to this input alone.
        logs->Clear();
        EXPECT_FALSE(loaded.LoadImage(bytes));
        EXPECT_EQ(logs->Count(LogType::Error), 1);
        EXPECT_EQ(loaded.width(), 5);  // the texture keeps what it had
    }
}

TEST_F(UiGraphicsTest, PackagedPicturesAreDecodedWhenFirstRead) {
    auto original = Checker(5, 3);
    const auto png = original->EncodeToPNG();
    auto damaged = png;  // the header stays; the compressed pixels after it are lost
    // The signature and header chunk take 33 bytes, and the next chunk's length and type another
    // 8, hence 41. The last 16 are that chunk's 4-byte checksum and the 12-byte end chunk. Only
    // the compressed data between them is zeroed, so the file keeps its structure.
    std::fill(damaged.begin() + 41, damaged.end() - 16, uint8_t(0));
    resources.Write("Textures/Good.png", AsString(png));
    resources.Write("Textures/Damaged.png", AsString(damaged));
    resources.Write("Textures/NoPicture.png", "not a picture");
    logs->Clear();

    auto good = Resources::Load<Texture2D>("Textures/Good");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->width(), 5);
    EXPECT_EQ(good->height(), 3);
    EXPECT_EQ(good->GetPixel32(1, 2), original->GetPixel32(1, 2));
    EXPECT_EQ(good->GetPixels32(), original->GetPixels32());
    // Four bytes per pixel, so 60 for this picture.
    EXPECT_EQ(good->rawData().size(), size_t(5 * 3 * 4));

    auto bad = Resources::Load<Texture2D>("Textures/Damaged");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->width(), 5);
    // Has to come before the first pixel read below, since that read triggers decoding and logs
    // the error.
    EXPECT_EQ(logs->Count(LogType::Error), 0) << "only the header is read when it loads";
    EXPECT_EQ(bad->GetPixel32(2, 1), (Color32{255, 255, 255, 255}));
    // A picture that can't be decoded reads as opaque white at the size its header gave, 5 * 3 =
    // 15 pixels. This second read must not log again.
    EXPECT_EQ(bad->GetPixels32(), std::vector<Color32>(15, Color32{255, 255, 255, 255}));
    EXPECT_EQ(logs->Count(LogType::Error), 1) << "the damage is said once, when the pixels are first read";
    EXPECT_TRUE(logs->Contains("damaged picture"));

    // Without a readable header there is no size to report, so loading itself fails, unlike the
    // damaged file above. The log wasn't cleared, so its error adds to the earlier one.
    EXPECT_FALSE(Resources::Load<Texture2D>("Textures/NoPicture"));
    EXPECT_GT(logs->Count(LogType::Error), 1);
}

TEST_F(UiGraphicsTest, SpriteAtlasLoadsFromJsonAndPrefabsNameItsSprites) {
    resources.Write("SpriteAtlas/Setting#40001.png", AsString(Checker(64, 32)->EncodeToPNG()));
    // The texture name is resolved beside the atlas file. The third entry lacks a name and is
    // skipped with an error, leaving the other two usable.
    resources.Write("SpriteAtlas/Setting#40001.spriteatlas", R"({"texture": "Setting#40001.png", "sprites": [
        {"name": "icon", "rect": [0, 0, 32, 32], "border": [4, 5, 6, 7], "pivot": [0, 1]},
        {"name": "arrow", "rect": [32, 0, 32, 16]},
        {"rect": [0, 0, 1, 1]}]})");
    resources.Write("Broken.spriteatlas",
                    R"({"texture": "Gone.png", "sprites": [{"name": "a", "rect": [0, 0, 4, 4]}]})");
    resources.Write("Prefabs/Icon.prefab", R"({"name": "Icon", "rectTransform": true, "components": [
        {"type": "Image", "sprite": "SpriteAtlas/Setting#40001:icon", "imageType": "Sliced", "material": "UI/Gray"},
        {"type": "Text", "font": "DejaVu Serif", "text": "x"}]})");

    auto atlas = Resources::Load<SpriteAtlas>("SpriteAtlas/Setting#40001");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(logs->Count(LogType::Error), 1);  // the entry without a name
    ASSERT_EQ(atlas->spriteCount(), 2);
    auto icon = atlas->GetSprite("icon");
    ASSERT_TRUE(icon);
    // Compares pointers: repeated lookups must hand out the same sprite object.
    EXPECT_EQ(icon, atlas->GetSprite("icon"));
    EXPECT_EQ(icon->rect(), (Rect{0, 0, 32, 32}));
    // The border is read in file order, so z is the third number of [4, 5, 6, 7].
    EXPECT_EQ(icon->border().z, 6);
    EXPECT_EQ(icon->pivot(), (Vector2{0, 1}));
    EXPECT_EQ(icon->texture()->width(), 64);
    // The arrow starts at pixel 32 of a texture 64 wide, which is 0.5.
    EXPECT_FLOAT_EQ(atlas->GetSprite("arrow")->outerUV().x, 0.5f);
    EXPECT_EQ(atlas->GetSprite("nope"), nullptr);

    logs->Clear();
    // A colon separates the atlas path from the sprite's name; without one, the path names a
    // picture.
    EXPECT_EQ(LoadSprite("SpriteAtlas/Setting#40001:nope"), nullptr);
    EXPECT_TRUE(logs->Contains("no sprite named 'nope'"));
    EXPECT_EQ(LoadSprite("SpriteAtlas/Setting#40001:arrow"), atlas->GetSprite("arrow"));
    EXPECT_EQ(LoadSprite("SpriteAtlas/Setting#40001")->rect().width, 64);  // the picture as one sprite

    logs->Clear();
    // A missing texture doesn't fail the atlas. Its sprites get a 1 x 1 white texture instead,
    // even though the rectangle asks for 4 x 4.
    auto broken = Resources::Load<SpriteAtlas>("Broken");
    ASSERT_TRUE(broken);
    EXPECT_TRUE(logs->Contains("no texture 'Gone.png'"));
    EXPECT_EQ(broken->GetSprite("a")->texture()->width(), 1);
    EXPECT_EQ(broken->GetSprite("a")->texture()->GetPixel32(0, 0), Color32::white());

    GameObject* root = Resources::Load<GameObject>("Prefabs/Icon");
    ASSERT_TRUE(root);
    auto* image = root->GetComponent<Image>();
    ASSERT_TRUE(image);
    // The prefab must end up with the very sprite object the atlas returned, not an equal copy.
    EXPECT_EQ(image->sprite(), icon);
    EXPECT_EQ(image->type(), ImageType::Sliced);
    EXPECT_EQ(image->material(), Material::GetNamed("UI/Gray"));
    EXPECT_EQ(image->mainTexture(), icon->texture());
    ASSERT_TRUE(root->GetComponent<Text>()->font());
    EXPECT_EQ(root->GetComponent<Text>()->font()->family(), "DejaVu Serif");
}

TEST_F(UiGraphicsTest, BadUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::u32string decoded;
    };
    // The first string is split because a hex escape takes in every hex digit after it, and B is
    // one. The number of replacements varies: the overlong pair and the three surrogate bytes
    // become one each, but the two bytes of the cut sequence become two.
    const Case cases[] = {
        {"A\xff"
         "B",
         U"A\uFFFDB"},
        {"\xc0\xaf", U"\uFFFD"},        // overlong
        {"\xed\xa0\x80x", U"\uFFFDx"},  // a surrogate
        {"\xe4\xbd", U"\uFFFD\uFFFD"},  // cut short
        {"\xe4\xbd\xa0", U"\u4F60"},
    };
    Text* text = Make<Text>({300, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(DecodeUtf8(c.bytes), c.decoded);
        text->set_text(c.bytes);
        // Replacement characters are laid out like others, so the cut sequence gives 2 * 4 = 8
        // vertices.
        EXPECT_EQ(text->GetModifiedMesh().currentVertCount(), int(c.decoded.size()) * 4);
        EXPECT_GT(text->preferredWidth(), 0.0f);
    }
}

TEST_F(UiGraphicsTest, FontFilesUseOnlyAFaceFileBesideThem) {
    const std::filesystem::path installed = "/usr/share/fonts/truetype/tlwg/Garuda.ttf";
    if (!std::filesystem::is_regular_file(installed)) GTEST_SKIP() << "fonts-thai-tlwg is not installed";
    // An empty file is written first because copy_file creates no folders; the copy then needs
    // overwrite_existing to replace it.
    resources.Write("Fonts/Face.ttf", "");
    std::filesystem::copy_file(installed, resources.path() / "Fonts/Face.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    // A usable font outside the Fonts folder, so that refusing it can only be due to where it
    // lies, not to a missing or unreadable file.
    resources.Write("Elsewhere/Face.ttf", "");
    std::filesystem::copy_file(installed, resources.path() / "Elsewhere/Face.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    FontLibrary& fonts = Player::Get().Service<FontLibrary>();
    struct Case {
        std::string json;
        bool loads;
    };
    // The file entry is optional, and the family alone is enough. When given, it must name a face
    // in the asset's own folder: a path leading out, an absolute path, the folder itself and an
    // absent file are refused.
    const Case cases[] = {
        {R"({"family": "Garuda", "size": 30, "file": "Face.ttf"})", true},
        {R"({"family": "Garuda", "size": 30})", true},
        {R"({"file": "../Elsewhere/Face.ttf"})", false},
        {R"({"file": ")" + installed.string() + R"("})", false},
        {R"({"file": "."})", false},
        {R"({"file": "Missing.ttf"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        logs->Clear();
        const auto path = resources.Write("Fonts/Main.font", c.json);
        const auto font = LoadFontAsset(path, "Fonts/Main", fonts);
        EXPECT_EQ(font != nullptr, c.loads);
        // A refusal is reported exactly once, and a successful load logs no error.
        EXPECT_EQ(logs->Count(LogType::Error), c.loads ? 0 : 1);
        if (font) EXPECT_GT(font->lineHeight(30), 0.0f);
    }
}
