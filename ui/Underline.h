#pragma once
// A line drawn under a text's glyphs, on the baseline most of them share.
// The line's texture coordinate is taken from the centre of the font's "*" glyph, a solid spot.
#include <array>
#include <vector>

#include "engine/ui/MeshEffects.h"

namespace eng {
class Text;
}

namespace RKGame {

class Underline : public eng::BaseMeshEffect {
    ENG_TYPE(Underline, eng::BaseMeshEffect)

public:
    static void Reflect(eng::Reflector<Underline>& r);

    void Awake() override;
    void OnDestroy() override;
    void ModifyMesh(eng::VertexHelper& vh) override;

    eng::Color UnderlineColor{0, 0, 0, 1};  ///< the line's colour
    float LineOffset = 1;                   ///< gap between the glyphs' bottom and the line
    float LineThickness = 2;

private:
    void RequestStarCharacter() const;
    eng::Vector2 StarUV() const;

    eng::Ref<eng::Text> text;
    int materialCallback_ = 0;

    static std::vector<float> s_Bottoms;
    static std::array<eng::UIVertex, 4> s_Quad;
};

}  // namespace RKGame
