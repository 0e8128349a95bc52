/*
 * Adds one extra quad to a text's mesh as its underline. Awake ties the effect to the Text beside
 * it and keeps "*" requested in the font's texture, because ModifyMesh later samples that glyph to
 * colour the line. ModifyMesh measures the finished glyph quads, so it has to see the text's own
 * vertices first. The two static buffers are shared by the instances and hold nothing between
 * calls.
 */
#include "ui/Underline.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "shell/GameLog.h"

namespace RKGame {

std::vector<float> Underline::s_Bottoms;
std::array<eng::UIVertex, 4> Underline::s_Quad;

namespace {
constexpr char32_t kStar = U'*';
}

void Underline::Reflect(eng::Reflector<Underline>& r) {
    r.Field("UnderlineColor", &Underline::UnderlineColor)
        .Field("LineOffset", &Underline::LineOffset)
        .Field("LineThickness", &Underline::LineThickness);
}

void Underline::Awake() {
    eng::Text* t = GetComponent<eng::Text>();
    text = t;
    // Without a text and a font there is nothing to measure or sample, so the component removes
    // itself.
    if (!t || !t->font()) {
        eng::Destroy(this);
        return;
    }
    // A material change can come with another font or texture, so the star is asked for again.
    materialCallback_ = t->RegisterDirtyMaterialCallback([this] { RequestStarCharacter(); });
    RequestStarCharacter();
}

void Underline::OnDestroy() {
    // The callback captures this, so it has to go before the component does; 0 means none is
    // registered.
    if (eng::Text* t = text.get(); t && materialCallback_ != 0) t->UnregisterDirtyCallback(materialCallback_);
    materialCallback_ = 0;
    BaseMeshEffect::OnDestroy();
}

void Underline::RequestStarCharacter() const {
    const eng::Text* t = text.get();
    if (!t || !t->font()) return;
    t->font()->RequestCharactersInTexture("*", t->fontSize(), t->fontStyle());
}

eng::Vector2 Underline::StarUV() const {
    const eng::Text* t = text.get();
    eng::CharacterInfo info;
    if (!t || !t->font() || !t->font()->GetCharacterInfo(kStar, info, t->fontSize(), t->fontStyle())) {
        GameLog().Warning("GetCharacterInfo failed");
        return {0, 0};
    }
    // The average of the four corners is the glyph's centre even when the glyph lies rotated in
    // the texture.
    return (info.uvBottomLeft + info.uvBottomRight + info.uvTopRight + info.uvTopLeft) * 0.25f;
}

void Underline::ModifyMesh(eng::VertexHelper& vh) {
    // A glyph is a quad; with less than one there is nothing to underline.
    if (!IsActive() || vh.currentVertCount() < 4) return;
    const std::vector<eng::UIVertex>& v = vh.vertices();
    const size_t glyphs = v.size() / 4;
    // Corners run top left, top right, bottom right, bottom left: 3 is the first glyph's bottom
    // left, glyphs * 4 - 2 the last one's bottom right.
    float left = v[3].position.x, right = v[glyphs * 4 - 2].position.x;
    s_Bottoms.clear();
    for (size_t g = 0; g < glyphs; ++g) {
        const eng::Vector3 topLeft = v[g * 4].position, bottomRight = v[g * 4 + 2].position;
        left = std::min(left, topLeft.x);
        right = std::max(right, bottomRight.x);
        // Quads without height, such as blanks, have no bottom to vote with.
        if (topLeft.y > bottomRight.y) s_Bottoms.push_back(bottomRight.y);
    }
    // The baseline is where most glyphs end: marks above letters (Thai tone marks, accents) end
    // higher and would pull a line from the first and last glyph into the text.
    float y = (v[3].position.y + v[glyphs * 4 - 2].position.y) * 0.5f;
    if (!s_Bottoms.empty()) {
        auto mid = s_Bottoms.begin() + std::ptrdiff_t(s_Bottoms.size() / 2);
        // The median needs no full sort: bottoms of -20, -8 and -20 give -20, and with the default
        // offset and thickness the line runs from -21 down to -23.
        std::nth_element(s_Bottoms.begin(), mid, s_Bottoms.end());
        y = *mid;
    }
    const float top = y - LineOffset, bottom = y - LineOffset - LineThickness;
    const eng::Vector2 uv = StarUV();
    const eng::Vector3 corners[4] = {{left, top, 0}, {right, top, 0}, {right, bottom, 0}, {left, bottom, 0}};
    for (int i = 0; i < 4; ++i) {
        s_Quad[size_t(i)] = eng::UIVertex::simpleVert();
        s_Quad[size_t(i)].position = corners[i];
        s_Quad[size_t(i)].color = UnderlineColor;
        s_Quad[size_t(i)].uv0 = uv;
    }
    vh.AddUIVertexQuad(s_Quad);
}

}  // namespace RKGame
