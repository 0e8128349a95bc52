#include "ui/Underline.h"

#include "engine/GameObject.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "shell/GameLog.h"

namespace RKGame {

std::vector<eng::UIVertex> Underline::s_Stream;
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
    if (!t || !t->font()) {
        eng::Destroy(this);
        return;
    }
    materialCallback_ = t->RegisterDirtyMaterialCallback([this] { RequestStarCharacter(); });
    RequestStarCharacter();
}

void Underline::OnDestroy() {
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
    return (info.uvBottomLeft + info.uvBottomRight + info.uvTopRight + info.uvTopLeft) * 0.25f;
}

void Underline::ModifyMesh(eng::VertexHelper& vh) {
    // A glyph is a quad; with less than one there is nothing to underline.
    if (!IsActive() || vh.currentVertCount() < 4) return;
    s_Stream.clear();
    vh.GetUIVertexStream(s_Stream);

    eng::UIVertex first, last;
    vh.PopulateUIVertex(first, 3);                                // first glyph, bottom left
    vh.PopulateUIVertex(last, int(s_Stream.size()) * 2 / 3 - 2);  // last glyph, bottom right
    const float y = (first.position.y + last.position.y) * 0.5f;
    const float top = y - LineOffset, bottom = y - LineOffset - LineThickness;
    const eng::Vector2 uv = StarUV();
    const eng::Vector3 corners[4] = {{first.position.x, top, 0},
                                     {last.position.x, top, 0},
                                     {last.position.x, bottom, 0},
                                     {first.position.x, bottom, 0}};
    for (int i = 0; i < 4; ++i) {
        s_Quad[size_t(i)] = eng::UIVertex::simpleVert();
        s_Quad[size_t(i)].position = corners[i];
        s_Quad[size_t(i)].color = UnderlineColor;
        s_Quad[size_t(i)].uv0 = uv;
    }
    vh.AddUIVertexQuad(s_Quad);
}

}  // namespace RKGame
