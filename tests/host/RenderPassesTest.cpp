// The drawing's own passes, without a window: particles worked out from an effect's timeline and
// emission data, and the shadow map's fit over what the game camera sees.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/render/ParticleSystem.h"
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

}  // namespace
