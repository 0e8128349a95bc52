#pragma once
// The outline family: shadow copies of a graphic's triangles drawn behind it, many at once.
// Shadows come first in the vertex list and the untouched mesh last, so the mesh draws on top.
#include <vector>

#include "engine/ui/MeshEffects.h"

namespace RKGame {

class ModifiedShadow : public eng::Shadow {
    ENG_TYPE(ModifiedShadow, eng::Shadow)

public:
    void ModifyMesh(eng::VertexHelper& vh) override;
    /// Adds the shadow copies to the triangle list; nothing in the base.
    virtual void ModifyVertices(std::vector<eng::UIVertex>& verts) { (void)verts; }
};

/// Shadows on a grid of (2 halfSampleCountX + 1) x (2 halfSampleCountY + 1) offsets.
class BoxOutline : public ModifiedShadow {
    ENG_TYPE(BoxOutline, ModifiedShadow)

public:
    static constexpr int maxHalfSampleCount = 20;
    static void Reflect(eng::Reflector<BoxOutline>& r);

    int halfSampleCountX() const { return m_halfSampleCountX; }
    void set_halfSampleCountX(int value);  ///< kept within 1..maxHalfSampleCount
    int halfSampleCountY() const { return m_halfSampleCountY; }
    void set_halfSampleCountY(int value);  ///< kept within 1..maxHalfSampleCount

    void ModifyVertices(std::vector<eng::UIVertex>& verts) override;

private:
    int m_halfSampleCountX = 1;
    int m_halfSampleCountY = 1;
};

/// Shadows on concentric circles, each outer circle with sampleIncrement more samples.
class CircleOutline : public ModifiedShadow {
    ENG_TYPE(CircleOutline, ModifiedShadow)

public:
    static void Reflect(eng::Reflector<CircleOutline>& r);

    int circleCount() const { return m_circleCount; }
    void set_circleCount(int value);  ///< at least 1
    int firstSample() const { return m_firstSample; }
    void set_firstSample(int value);  ///< at least 2
    int sampleIncrement() const { return m_sampleIncrement; }
    void set_sampleIncrement(int value);  ///< at least 1

    void ModifyVertices(std::vector<eng::UIVertex>& verts) override;

private:
    int m_circleCount = 2;
    int m_firstSample = 4;
    int m_sampleIncrement = 2;
};

/// Eight shadows: the corners and edge middles of the effect distance.
class Outline8 : public ModifiedShadow {
    ENG_TYPE(Outline8, ModifiedShadow)

public:
    void ModifyVertices(std::vector<eng::UIVertex>& verts) override;
};

}  // namespace RKGame
