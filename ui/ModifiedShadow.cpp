/*
 * Draws outlines by laying displaced, tinted copies of a graphic's triangles under the graphic
 * itself. ModifyMesh unpacks the mesh into a pooled vertex list, lets the subclass's
 * ModifyVertices grow it and writes the result back. The subclasses differ in the offsets they
 * pick. Each pass turns the current block of n vertices into a shadow and appends an untouched
 * copy, so start moves on by n and the last block is the plain mesh.
 */
#include "ui/ModifiedShadow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace RKGame {

namespace {

// Vertex lists reused across rebuilds, so outlines do not allocate once warmed up.
std::vector<std::vector<eng::UIVertex>>& ListPool() {
    static std::vector<std::vector<eng::UIVertex>> pool;
    return pool;
}
std::vector<eng::UIVertex> TakeList() {
    auto& pool = ListPool();
    if (pool.empty()) return {};
    std::vector<eng::UIVertex> list = std::move(pool.back());
    pool.pop_back();
    // Clearing drops the old vertices but keeps the capacity, which spares the next rebuild its
    // allocation.
    list.clear();
    return list;
}
void ReturnList(std::vector<eng::UIVertex>&& list) { ListPool().push_back(std::move(list)); }

}  // namespace

void ModifiedShadow::ModifyMesh(eng::VertexHelper& vh) {
    if (!IsActive()) return;
    std::vector<eng::UIVertex> list = TakeList();
    vh.GetUIVertexStream(list);
    ModifyVertices(list);
    // Emptied first, so the list replaces the old mesh, which it already holds as its last block.
    vh.Clear();
    vh.AddUIVertexTriangleStream(list);
    ReturnList(std::move(list));
}

// ---- BoxOutline ----

void BoxOutline::Reflect(eng::Reflector<BoxOutline>& r) {
    r.Property<int>("halfSampleCountX", &BoxOutline::halfSampleCountX, &BoxOutline::set_halfSampleCountX)
        .Property<int>("halfSampleCountY", &BoxOutline::halfSampleCountY, &BoxOutline::set_halfSampleCountY);
}

void BoxOutline::set_halfSampleCountX(int value) {
    // The lower bound keeps ModifyVertices from dividing by zero; the upper one caps the grid at
    // 41 x 41 = 1681 blocks of vertices.
    m_halfSampleCountX = std::clamp(value, 1, maxHalfSampleCount);
    Refresh();
}

void BoxOutline::set_halfSampleCountY(int value) {
    m_halfSampleCountY = std::clamp(value, 1, maxHalfSampleCount);
    Refresh();
}

void BoxOutline::ModifyVertices(std::vector<eng::UIVertex>& verts) {
    const int n = int(verts.size());
    // The skipped centre leaves its place to the plain mesh, so blocks equal grid cells: with both
    // counts at 1, 8 shadows and the mesh make 9.
    verts.reserve(size_t(n) * size_t(2 * m_halfSampleCountX + 1) * size_t(2 * m_halfSampleCountY + 1));
    // The outermost samples land on the full effect distance: distance 4 with half count 2 gives
    // offsets -4, -2, 0, 2, 4.
    const float dx = effectDistance_.x / float(m_halfSampleCountX);
    const float dy = effectDistance_.y / float(m_halfSampleCountY);
    int start = 0;
    for (int i = -m_halfSampleCountX; i <= m_halfSampleCountX; ++i) {
        for (int j = -m_halfSampleCountY; j <= m_halfSampleCountY; ++j) {
            if (i == 0 && j == 0) continue;
            ApplyShadowZeroAlloc(verts, effectColor_, start, start + n, dx * float(i), dy * float(j));
            start += n;
        }
    }
}

// ---- CircleOutline ----

void CircleOutline::Reflect(eng::Reflector<CircleOutline>& r) {
    r.Property<int>("circleCount", &CircleOutline::circleCount, &CircleOutline::set_circleCount)
        .Property<int>("firstSample", &CircleOutline::firstSample, &CircleOutline::set_firstSample)
        .Property<int>("sampleIncrement", &CircleOutline::sampleIncrement, &CircleOutline::set_sampleIncrement);
}

void CircleOutline::set_circleCount(int value) {
    m_circleCount = std::max(value, 1);
    Refresh();
}

void CircleOutline::set_firstSample(int value) {
    m_firstSample = std::max(value, 2);
    Refresh();
}

void CircleOutline::set_sampleIncrement(int value) {
    m_sampleIncrement = std::max(value, 1);
    Refresh();
}

void CircleOutline::ModifyVertices(std::vector<eng::UIVertex>& verts) {
    const int n = int(verts.size());
    // Sum of an arithmetic series: the defaults give (1 * 2 + 2 * 4) * 2 / 2 = 10, which is 4
    // samples on the first circle and 6 on the second.
    const int total = ((m_circleCount - 1) * m_sampleIncrement + 2 * m_firstSample) * m_circleCount / 2;
    verts.reserve(size_t(n) * size_t(total + 1));
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    int start = 0;
    for (int c = 1; c <= m_circleCount; ++c) {
        const int samples = m_firstSample + (c - 1) * m_sampleIncrement;
        const float step = kTwoPi / float(samples);
        // Radii grow evenly, and the last circle reaches the full effect distance.
        const float rx = effectDistance_.x / float(m_circleCount) * float(c);
        const float ry = effectDistance_.y / float(m_circleCount) * float(c);
        // Odd circles start half a step round, so neighbouring circles do not line up.
        float angle = step * float(c % 2) * 0.5f;
        for (int s = 0; s < samples; ++s) {
            ApplyShadowZeroAlloc(verts, effectColor_, start, start + n, rx * std::cos(angle), ry * std::sin(angle));
            start += n;
            angle += step;
        }
    }
}

// ---- Outline8 ----

void Outline8::ModifyVertices(std::vector<eng::UIVertex>& verts) {
    const int n = int(verts.size());
    verts.reserve(size_t(n) * 9);
    int start = 0;
    for (int x = -1; x <= 1; ++x) {
        for (int y = -1; y <= 1; ++y) {
            if (x == 0 && y == 0) continue;
            ApplyShadowZeroAlloc(verts, effectColor_, start, start + n, effectDistance_.x * float(x),
                                 effectDistance_.y * float(y));
            start += n;
        }
    }
}

}  // namespace RKGame
