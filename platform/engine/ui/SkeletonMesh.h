#pragma once
// Draws the posed bones of the skeleton animation on its object as quads on a canvas: each bone
// with a size shows its sprite (all from one texture) or, when no bone has one, its plain colour.
#include <memory>

#include "engine/ui/Graphic.h"

namespace eng {

class SkeletonMesh : public Graphic {
    ENG_TYPE(SkeletonMesh, Graphic)
public:
    std::shared_ptr<Texture2D> mainTexture() const override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
};

}  // namespace eng
