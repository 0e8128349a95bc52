/*
 * Checks rotations and transforms by what they do to known vectors, by round trips and by
 * comparing raw bytes. Direction and inverse checks allow a small error per component through a
 * shared helper, while the Euler product allows none.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/Math.h"

using namespace eng;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerFollowsZXYOrderAndRoundTrips) {
    // +90 about Y turns forward to the right (left-handed, Y up).
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
    struct Case {
        Vector3 euler;
    } cases[] = {{{10, 20, 30}}, {{-90 + 360, 270, 0}}, {{45, 0, 315}}, {{0, 0, 0}}};
    for (auto& c : cases) {
        Quaternion q = Quaternion::Euler(c.euler);
        // At X = 270 the view points straight up and the Y and Z turns merge, so other angles may
        // come back for the same rotation. The rotations are compared, not the angles.
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    }
}

TEST(Math, EulerIsBitForBitTheProductOfItsThreeTurns) {
    // Replays stay the same only while every bit of a rotation does, signed zeros included.
    const float angles[] = {0.0f, -0.0f, 1e-30f, 17.3f, -45.0f, 90.0f, 180.0f, -270.5f, 359.99f, 7200.25f};
    for (float x : angles)
        for (float y : angles)
            for (float z : angles) {
                // The rightmost turn acts first: Z, then X, then Y.
                const Quaternion slow = Quaternion::AngleAxis(y, Vector3::up()) *
                                        Quaternion::AngleAxis(x, Vector3::right()) *
                                        Quaternion::AngleAxis(z, Vector3::forward());
                const Quaternion fast = Quaternion::Euler(x, y, z);
                EXPECT_EQ(std::memcmp(&slow, &fast, sizeof slow), 0) << x << "," << y << "," << z;
            }
}

TEST(Math, LookRotationAndMatrixInverse) {
    Quaternion q = Quaternion::LookRotation({1, 0, 1});
    ExpectNear(q * Vector3::forward(), Vector3{1, 0, 1}.normalized());
    // Unequal scales defeat an inverse that merely transposes the rotation part.
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 50, -20), {2, 3, 4});
    ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4({5, -6, 7})), {5, -6, 7}, 1e-3f);
}
