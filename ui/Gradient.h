#pragma once
// A two-colour gradient over a graphic's vertices, bottom to top or left to right.
#include "engine/ui/MeshEffects.h"

namespace RKGame {

class Gradient : public eng::BaseMeshEffect {
    ENG_TYPE(Gradient, eng::BaseMeshEffect)

public:
    static void Reflect(eng::Reflector<Gradient>& r);

    void ModifyMesh(eng::VertexHelper& vh) override;

    eng::Color32 topColor = eng::Color32::white();  ///< colour of the top (or right) edge
    eng::Color32 bottomColor{0, 0, 0, 255};         ///< colour of the bottom (or left) edge
    bool IsLeftToRight = false;                     ///< blend along x instead of y
};

}  // namespace RKGame
