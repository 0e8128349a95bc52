// The drawing's own passes, without a window: particles worked out from an effect's timeline and
// emission data, the shadow map's fit over what the game camera sees, and what a pass may leave out.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Mesh.h"
#include "host/Culling.h"
#include "host/ParticlePass.h"
#include "host/ShadowPass.h"
#include "support/Headless.h"

namespace {

using eng::Vector3;

class ParticlesTest : public test::Headless {
protected:
    eng::ParticleSystem& Effect() {
        auto* ps = eng::GameObject::Create("Effect")->AddComponent<eng::ParticleSystem>();
        ps->playOnAwake = false;
        ps->duration = 1;
        ps->loop = false;
        ps->maxParticles = 10;
        ps->startLifetime = 0.5f;
        ps->startSpeed = 2;
        ps->gravityModifier = 0;
        return *ps;
    }
};

TEST_F(ParticlesTest, ABurstLivesItsLifetimeAndAStreamIsGoneWhenAOneOffEffectEnds) {
    eng::ParticleSystem& ps = Effect();
    ps.burst = true;
    const Vector3 at(3, 0, 4);
    auto young = host::ParticlesAt(ps, at, 0.01f, 7);
    ASSERT_EQ(young.size(), 10u);
    auto older = host::ParticlesAt(ps, at, 0.3f, 7);
    ASSERT_EQ(older.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        // They fly outwards and up, and fade in then out.
        EXPECT_GT((older[i].position - at).magnitude(), (young[i].position - at).magnitude());
        EXPECT_GT(older[i].position.y, young[i].position.y);
        EXPECT_GT(older[i].alpha, 0);
        EXPECT_LE(older[i].alpha, 1);
    }
    EXPECT_TRUE(host::ParticlesAt(ps, at, 0.5f, 7).empty());
    EXPECT_EQ(host::ParticlesAt(ps, at, 0.3f, 7)[3].position, older[3].position);  // the same every time
    EXPECT_NE(host::ParticlesAt(ps, at, 0.3f, 8)[3].position, older[3].position);  // another effect's own

    ps.burst = false;
    ps.startLifetime = 5;
    EXPECT_LT(host::ParticlesAt(ps, at, 0.1f, 7).size(), host::ParticlesAt(ps, at, 0.45f, 7).size());
    EXPECT_TRUE(host::ParticlesAt(ps, at, 1.0f, 7).empty());
}

TEST_F(ParticlesTest, ALoopKeepsThePreviousCyclesParticlesAndGravityPullsThemDown) {
    eng::ParticleSystem& ps = Effect();
    ps.loop = true;
    ps.startLifetime = 0.9f;
    // Early in a cycle, most of what shows was given off in the cycle before.
    EXPECT_GT(host::ParticlesAt(ps, {}, 0.02f, 1).size(), 5u);

    ps.burst = true;
    ps.loop = false;
    const auto floating = host::ParticlesAt(ps, {}, 0.4f, 1);
    ps.gravityModifier = 1;
    const auto falling = host::ParticlesAt(ps, {}, 0.4f, 1);
    ASSERT_EQ(floating.size(), falling.size());
    for (size_t i = 0; i < falling.size(); ++i)
        EXPECT_NEAR(floating[i].position.y - falling[i].position.y, 0.5f * 9.81f * 0.16f, 1e-3f);

    ps.maxParticles = -4;
    EXPECT_TRUE(host::ParticlesAt(ps, {}, 0.1f, 1).empty());
}

TEST(ShadowFitTest, TheLightSeesAllTheGroundTheCameraSees) {
    using eng::Matrix4x4;
    const Matrix4x4 view = [] {
        Matrix4x4 flip;
        flip.m[2][2] = -1;
        return flip * Matrix4x4::TRS({5, 25.5f, -28.3f}, eng::Quaternion::Euler(42, 0, 0), Vector3::one()).inverse();
    }();
    const Matrix4x4 viewProj = Matrix4x4::Perspective(50, 0.45f, 0.5f, 200) * view;
    const Vector3 light = eng::Quaternion::Euler(50, -30, 0) * Vector3(0, 0, 1);
    const Matrix4x4 shadow = host::FitShadow(viewProj, light, 95, 4, 2048);
    const Matrix4x4 back = viewProj.inverse();
    for (float x : {-1.0f, 0.0f, 1.0f})
        for (float y : {-1.0f, 0.0f, 0.9f}) {
            // The ground where this view ray lands, and a caster standing there.
            const Vector3 n = back.MultiplyPoint({x, y, -1}), f = back.MultiplyPoint({x, y, 1});
            const float t = n.y / (n.y - f.y);
            const Vector3 ground = n + (f - n) * t;
            if ((ground - n).magnitude() > 95) continue;
            for (float h : {0.0f, 3.5f}) {
                const Vector3 p = shadow.MultiplyPoint(ground + Vector3(0, h, 0));
                EXPECT_LT(std::fabs(p.x), 1.0f) << x << "," << y << " at " << h;
                EXPECT_LT(std::fabs(p.y), 1.0f) << x << "," << y << " at " << h;
                EXPECT_LT(std::fabs(p.z), 1.0f) << x << "," << y << " at " << h;
            }
        }
    // Following the camera sideways moves the map by whole texels, so shadows keep still.
    const Matrix4x4 moved =
        host::FitShadow(Matrix4x4::Perspective(50, 0.45f, 0.5f, 200) * view *
                            Matrix4x4::TRS({-0.37f, 0, 0}, eng::Quaternion::identity(), Vector3::one()),
                        light, 95, 4, 2048);
    const float texel = 2.0f / 2048;
    const Vector3 a = shadow.MultiplyPoint({0, 0, 0}), b = moved.MultiplyPoint({0, 0, 0});
    const float steps = (a.x - b.x) / texel;
    EXPECT_NEAR(steps, std::round(steps), 0.05f);
}

// The game camera's kind of view: from up and behind, looking down at 42 degrees; and the floor point
// at the middle of it.
struct GameView {
    host::Frustum seen;
    Vector3 focus;
};
GameView GameCameraView() {
    using eng::Matrix4x4;
    Matrix4x4 flip;
    flip.m[2][2] = -1;
    const Matrix4x4 view =
        flip * Matrix4x4::TRS({0, 25.5f, -24.3f}, eng::Quaternion::Euler(42, 0, 0), Vector3::one()).inverse();
    return {host::Frustum(Matrix4x4::Perspective(50, 0.45f, 0.5f, 200) * view),
            Vector3(0, 0, -24.3f + 25.5f / std::tan(42.0f * 3.14159265f / 180.0f))};
}

TEST(FrustumTest, LeavesOutOnlyWhatLiesWhollyOutside) {
    using eng::Matrix4x4;
    const auto [seen, focus] = GameCameraView();
    const struct {
        Vector3 center;
        float radius;
        bool sees;
    } cases[] = {
        {focus, 0.3f, true},                        // in the middle of the view
        {focus + Vector3(30, 0, 0), 0.3f, false},   // far off to the side
        {focus + Vector3(30, 0, 0), 40.0f, true},   // big enough to reach in
        {Vector3(0, 25.5f, -30), 0.5f, false},      // behind the camera
        {Vector3(0, 25.5f, -30), 7.0f, true},       // around the camera
        {focus + Vector3(0, 0, 400), 1.0f, false},  // beyond the far plane
        {focus + Vector3(0, 200, 0), 1.0f, false},  // high above the view
    };
    for (const auto& c : cases)
        EXPECT_EQ(seen.Sees(c.center, c.radius), c.sees)
            << c.center.x << "," << c.center.y << "," << c.center.z << " r " << c.radius;

    // The light's box: an orthographic view.
    const host::Frustum box(Matrix4x4::Ortho(-10, 10, -10, 10, 0, 50));
    EXPECT_TRUE(box.Sees({9.9f, 0, -1}, 0.2f));
    EXPECT_FALSE(box.Sees({10.5f, 0, -1}, 0.2f));
    EXPECT_FALSE(box.Sees({0, 0, -60}, 1.0f));

    // A matrix that maps everything to a point culls nothing, rather than everything.
    Matrix4x4 zero;
    for (auto& column : zero.m)
        for (float& v : column) v = 0;
    EXPECT_TRUE(host::Frustum(zero).Sees({1e6f, 0, 0}, 0.1f));
    EXPECT_TRUE(host::Frustum().Sees({1e6f, 0, 0}, 0.1f));
}

TEST(ShadowCasterTest, KeepsEveryCasterWhoseShadowCanFallInTheView) {
    const auto [seen, focus] = GameCameraView();
    const Vector3 high = focus + Vector3(0, 60, 0), aside = focus + Vector3(25, 20, 0);
    ASSERT_FALSE(seen.Sees(high, 0.3f));
    ASSERT_FALSE(seen.Sees(aside, 0.3f));
    const struct {
        const char* what;
        Vector3 center, light;
        bool kept;
    } cases[] = {
        {"in the view", focus + Vector3(0, 1, 0), Vector3(0, -1, 2), true},
        {"above the view, its shadow beyond it", high, Vector3(0, -1, 2), false},
        {"above the view, its shadow in it", high, Vector3(0, -1, 0), true},
        {"beside the view, its shadow in it", aside, Vector3(-1, -1, 0), true},
        {"beside the view, its shadow farther out", aside, Vector3(1, -1, 0), false},
        {"under a light that never reaches the floor", high, Vector3(0, 0.2f, 1), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::ShadowFallsInView(seen, c.center, 0.3f, c.light.normalized()), c.kept) << c.what;
}

std::vector<uint32_t> Indices(const eng::Mesh& m) { return {m.triangles.begin(), m.triangles.end()}; }

eng::Mesh Shifted(const eng::Mesh& m, const Vector3& by) {
    eng::Mesh out;
    out.vertices = m.vertices;
    for (auto& v : out.vertices) v = v + by;
    out.triangles = m.triangles;
    return out;
}

TEST(SolidTest, OnlyClosedShapesThatTurnOneWayMayLoseTheirBackFaces) {
    const eng::Mesh& cube = *eng::Mesh::Primitive(eng::PrimitiveType::Cube);
    // The renderer culls by this sign: faces turn clockwise seen from the front, as meshes are made.
    const host::Solid solid = host::SolidOf(cube.vertices, Indices(cube));
    EXPECT_EQ(solid.winding, 1);
    EXPECT_NEAR(solid.fill, 1.0f, 1e-4f);

    std::vector<uint32_t> turned = Indices(cube);
    for (size_t i = 0; i + 2 < turned.size(); i += 3) std::swap(turned[i + 1], turned[i + 2]);
    EXPECT_EQ(host::SolidOf(cube.vertices, turned).winding, -1);

    std::vector<uint32_t> open = Indices(cube);
    open.resize(open.size() - 6);  // one face missing
    EXPECT_EQ(host::SolidOf(cube.vertices, open).winding, 0);

    std::vector<uint32_t> mixed = Indices(cube);
    std::swap(mixed[1], mixed[2]);  // one triangle turned the other way
    EXPECT_EQ(host::SolidOf(cube.vertices, mixed).winding, 0);

    std::vector<uint32_t> outOfRange = Indices(cube);
    outOfRange[4] = uint32_t(cube.vertices.size());
    EXPECT_EQ(host::SolidOf(cube.vertices, outOfRange).winding, 0);

    // A quad with its back: closed along its edges, but it encloses nothing.
    const std::vector<Vector3> quad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<uint32_t> twoSided = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3};
    EXPECT_EQ(host::SolidOf(quad, twoSided).winding, 0);

    // Two cubes apart, with a cube's gap between them: one solid filling two thirds of their box.
    eng::Mesh two = Shifted(cube, {0, 0, 0});
    const eng::Mesh far = Shifted(cube, {2, 0, 0});
    for (int t : far.triangles) two.triangles.push_back(t + int(cube.vertices.size()));
    two.vertices.insert(two.vertices.end(), far.vertices.begin(), far.vertices.end());
    const host::Solid pair = host::SolidOf(two.vertices, Indices(two));
    EXPECT_EQ(pair.winding, 1);
    EXPECT_NEAR(pair.fill, 2.0f / 3.0f, 1e-3f);

    // A cylinder fills about pi/4 of its box: too little to cast its box's shadow.
    const eng::Mesh& cylinder = *eng::Mesh::Primitive(eng::PrimitiveType::Cylinder);
    const host::Solid round = host::SolidOf(cylinder.vertices, Indices(cylinder));
    if (round.winding != 0) {
        EXPECT_LT(round.fill, 0.8f);
    }
}

TEST(DrawOrderTest, OnlyNeighboursThatLookAlikeGoNearToFar) {
    // Each draw: what it looks like (one letter per mesh and colour) and its distance from the eye.
    struct Case {
        const char* looks;
        std::vector<float> distance;
        std::vector<uint32_t> drawn;
    };
    const Case cases[] = {
        {"aaaa", {4, 1, 3, 2}, {1, 3, 2, 0}},
        // A draw of other looks between them keeps the two runs apart, and its own place.
        {"aabaa", {2, 1, 0, 4, 3}, {1, 0, 2, 4, 3}},
        {"ab", {2, 1}, {0, 1}},
        // Equal distances keep the scene's order.
        {"aaa", {1, 1, 0}, {2, 0, 1}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> order(c.distance.size());
        for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        host::NearFirstWithinAlikeRuns(
            order, [&](uint32_t a, uint32_t b) { return c.looks[a] == c.looks[b]; },
            [&](uint32_t i) { return c.distance[i]; });
        EXPECT_EQ(order, c.drawn) << c.looks;
    }
}

}  // namespace
