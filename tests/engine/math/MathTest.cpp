/*
 * Pins down the conventions of the math layer: left-handed axes with +z forward and +y up,
 * quaternions stored x, y, z, w, and Euler angles in degrees applied z, then x, then y. Results
 * are compared through Near and SameRotation, which allow for rounding and for the two signs of a
 * quaternion. Exact comparison is kept for places where a bit matters, such as range ends and the
 * yaw shortcut. Random inputs come from fixed seeds, so a failure repeats.
 */
#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/math/Random.h"
#include <vector>

using namespace eng;

namespace {

// An absolute tolerance, so it suits the values of about unit size used here; tests with larger
// numbers pass their own.
constexpr float kEps = 1e-5f;

::testing::AssertionResult Near(const float3& a, const float3& b, float eps = kEps) {
    // A NaN in either vector makes this comparison false, so it is reported as a failure.
    if (math::distance(a, b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// q and -q are the same rotation.
::testing::AssertionResult SameRotation(const quaternion& a, const quaternion& b, float eps = 1e-5f) {
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // so 1 or -1 means equal. The test says nothing about inputs of other lengths.
    if (std::abs(std::abs(math::dot(a, b)) - 1.0f) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

}  // namespace

TEST(MathQuaternion, StoredOrderIsXYZW) {
    quaternion q = math::quat(1.0f, 2.0f, 3.0f, 4.0f);
    // Reads the members as four consecutive floats, which is the layout that code handing
    // quaternions over as raw floats depends on.
    const float* f = &q.x;
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(f[1], 2.0f);
    EXPECT_EQ(f[2], 3.0f);
    EXPECT_EQ(f[3], 4.0f);
}

struct LookCase {
    float3 forward;
    quaternion expected;
};

TEST(MathLookRotation, AxisDirections) {
    // Sine and cosine of 45 degrees: a quaternion holds half the angle, so a 90 degree turn has h
    // in both its axis part and w.
    const float h = std::sqrt(0.5f);
    const LookCase cases[] = {
        {{0, 0, 1}, math::identity()},
        {{1, 0, 0}, math::quat(0, h, 0, h)},    // yaw +90: +x is to the right of +z
        {{-1, 0, 0}, math::quat(0, -h, 0, h)},  // yaw -90
        {{0, 0, -1}, math::quat(0, 1, 0, 0)},   // yaw 180
        {{0, 1, 0}, math::quat(-h, 0, 0, h)},   // pitch up, shortest turn
        {{0, -1, 0}, math::quat(h, 0, 0, h)},   // pitch down
        {{0, 0, 7}, math::identity()},          // length does not matter
    };
    for (const LookCase& c : cases) {
        quaternion q = math::lookRotation(c.forward, float3(0, 1, 0));
        EXPECT_TRUE(SameRotation(q, c.expected)) << c.forward.x << " " << c.forward.y << " " << c.forward.z;
        // Checked apart from the expected quaternion: whatever the roll, the result has to carry
        // +z onto the requested direction.
        EXPECT_TRUE(Near(math::forward(q), math::normalize(c.forward)));
        EXPECT_NEAR(math::length(q), 1.0f, 1e-6f);
    }
}

TEST(MathLookRotation, DiagonalKeepsUpAndMatchesGlmLeftHanded) {
    const float3 dirs[] = {{1, 1, 1}, {-3, 0.5f, 2}, {0.2f, -4, -1}, {5, 0, -5}};
    for (float3 d : dirs) {
        quaternion q = math::lookRotation(d, float3(0, 1, 0));
        float3 f = math::normalize(d);
        EXPECT_TRUE(Near(math::forward(q), f));
        // Right stays horizontal, up leans towards world up.
        EXPECT_NEAR(math::right(q).y, 0.0f, kEps);
        EXPECT_GT(math::up(q).y, 0.0f);
        // cross(up, forward) gives right in this left-handed frame: for forward +z it is (0,1,0) x
        // (0,0,1) = (1,0,0). Swapping the operands would mirror it.
        EXPECT_TRUE(Near(math::right(q), math::normalize(math::cross(float3(0, 1, 0), f))));
        EXPECT_TRUE(SameRotation(q, glm::quatLookAtLH(f, float3(0, 1, 0))));
    }
}

TEST(MathLookRotation, DegenerateInputs) {
    EXPECT_TRUE(SameRotation(math::lookRotation(float3(0), float3(0, 1, 0)), math::identity()));
    // Not zero, but its squared length of 1e-60 underflows to 0 in float, so it has to be treated
    // like the zero vector.
    EXPECT_TRUE(SameRotation(math::lookRotation(float3(1e-30f, 0, 0), float3(0, 1, 0)), math::identity()));
    // Parallel to up still points forward where asked, with no NaNs.
    quaternion up = math::lookRotation(float3(0, 5, 0), float3(0, 1, 0));
    EXPECT_TRUE(Near(math::forward(up), float3(0, 1, 0)));
    // Safe variant refuses every degenerate frame.
    EXPECT_TRUE(SameRotation(math::lookRotationSafe(float3(0, 5, 0), float3(0, 1, 0)), math::identity()));
    EXPECT_TRUE(SameRotation(math::lookRotationSafe(float3(1, 0, 0), float3(0)), math::identity()));
    // NaN fails every ordinary comparison, so a check written as "length too small" would let it
    // through; identity is expected here.
    EXPECT_TRUE(SameRotation(math::lookRotationSafe(float3(NAN, 0, 1), float3(0, 1, 0)), math::identity()));
    EXPECT_TRUE(SameRotation(math::lookRotationSafe(float3(1, 0, 0), float3(0, 1, 0)),
                             math::lookRotation(float3(1, 0, 0), float3(0, 1, 0))));
}

TEST(MathEuler, HeadingsExtractInZeroTo360) {
    const float headings[] = {359.0f, 0.0f, 180.0f, 1.0f, 90.0f, 270.0f};
    for (float h : headings) {
        float3 e = math::toEulerDegrees(math::eulerDegrees(float3(0, h, 0)));
        EXPECT_NEAR(e.y, h, 1e-3f) << h;
        EXPECT_GE(e.y, 0.0f);
        EXPECT_LT(e.y, 360.0f);
        // Pitch and roll should be 0, but rounding can leave a tiny negative angle that wraps to
        // just under 360, so both ends are accepted.
        EXPECT_TRUE(e.x < 1e-3f || e.x > 360.0f - 1e-3f) << e.x;
        EXPECT_TRUE(e.z < 1e-3f || e.z > 360.0f - 1e-3f) << e.z;
    }
    // A heading a hair below 0 must wrap to just under 360 or to 0, never to 360 itself.
    float3 e = math::toEulerDegrees(math::rotateY(-1e-9f));
    // -1e-9 radians is about -5.7e-8 degrees. Floats just below 360 lie about 3e-5 apart, so
    // simply adding 360 would round to exactly 360.
    EXPECT_LT(e.y, 360.0f);
    EXPECT_EQ(math::toEulerDegrees(math::identity()), float3(0.0f));
}

TEST(MathEuler, RoundTripOfGeneralAngles) {
    // Every pitch lies within 90 degrees of level (330 is -30, 275 is -85). Beyond that the same
    // rotation has another split, and the angles would not come back as given.
    const float3 cases[] = {{30, 200, 10}, {330, 45, 350}, {10, 359, 181}, {80, 10, 20}, {275, 300, 5}};
    for (float3 c : cases) {
        float3 e = math::toEulerDegrees(math::eulerDegrees(c));
        EXPECT_TRUE(Near(e, c, 1e-2f));
    }
    // Pitch of exactly 90 has no unique split of yaw and roll; the rotation must still survive.
    quaternion gimbal = math::eulerDegrees(float3(90, 30, 40));
    // Compares the rebuilt rotations instead of the angles, with a wider tolerance because
    // extraction loses precision close to the pole.
    EXPECT_TRUE(SameRotation(math::eulerDegrees(math::toEulerDegrees(gimbal)), gimbal, 1e-4f));
}

TEST(MathEuler, AppliesZThenXThenY) {
    struct Case {
        float3 angles;
        float3 input;
        float3 expected;
    };
    const Case cases[] = {
        // roll first: x -> y, then yaw leaves y alone (yaw first would give -z)
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
        // pitch before yaw: y -> z -> x (yaw first would give z)
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
        // roll before pitch: x -> y -> z (pitch first would give y)
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        // Each case gives a different result if its two turns are swapped, so together they fix
        // the whole order.
        EXPECT_TRUE(Near(math::rotate(math::eulerDegrees(c.angles), c.input), c.expected))
            << c.angles.x << " " << c.angles.y << " " << c.angles.z;
    }
}

TEST(MathEuler, RandomRotationsRoundTripAndStayInRange) {
    uint32_t s = 12345;
    // A fixed-seed xorshift scaled to -1..1: a state of 2^31 gives 0.5 * 2 - 1 = 0. The state must
    // not start at 0, which the shifts would never leave.
    auto next = [&s] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(s) / 4294967296.0f * 2.0f - 1.0f;
    };
    for (int i = 0; i < 500; ++i) {
        quaternion q = math::normalize(math::quat(next(), next(), next(), next()));
        float3 e = math::toEulerDegrees(q);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(e[k], 0.0f);
            EXPECT_LT(e[k], 360.0f);
        }
        EXPECT_TRUE(SameRotation(math::eulerDegrees(e), q, 1e-4f));
    }
}

TEST(MathSlerp, ShortestPathAndUnclampedFactor) {
    quaternion a = math::identity();
    quaternion b = math::rotateY(math::radians(60));
    EXPECT_TRUE(SameRotation(math::slerp(a, b, 0.5f), math::rotateY(math::radians(30))));
    // The factor is not clamped: 2 carries the 60 degree turn on to 120, and -1 goes back to -60.
    EXPECT_TRUE(SameRotation(math::slerp(a, b, 2.0f), math::rotateY(math::radians(120))));
    EXPECT_TRUE(SameRotation(math::slerp(a, b, -1.0f), math::rotateY(math::radians(-60))));
    // The same rotation written as -b, and 300 degrees written the long way, both go the short way.
    EXPECT_TRUE(SameRotation(math::slerp(a, -b, 0.5f), math::rotateY(math::radians(30))));
    // 300 degrees is the same as -60, so halfway along the short way is -30, not 150.
    EXPECT_TRUE(SameRotation(math::slerp(a, math::rotateY(math::radians(300)), 0.5f),
                             math::rotateY(math::radians(-30))));
    // Nearly equal inputs stay unit length.
    quaternion c = math::slerp(a, math::rotateY(1e-5f), 2.0f);
    EXPECT_NEAR(math::length(c), 1.0f, 1e-6f);
    // Halfway between two rotations nlerp and slerp agree by symmetry; at other factors they
    // generally differ.
    EXPECT_TRUE(SameRotation(math::nlerp(a, -b, 0.5f), math::rotateY(math::radians(30))));
}

TEST(MathNormalize, SafeZeroAtOrBelowSmallestNormal) {
    struct Case {
        float3 v;
        float3 expected;
    };
    const float atThreshold = std::ldexp(1.0f, -63);  // squared: exactly 1.17549435e-38
    // The limit itself still yields zero, so the comparison must be strictly greater. Doubling the
    // length makes the square 2^-124, which is normalised as usual.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-20f, 0, 0}, {0, 0, 0}},
        {{atThreshold, 0, 0}, {0, 0, 0}},
        {{0, 2 * atThreshold, 0}, {0, 1, 0}},
        {{3, 0, -4}, {0.6f, 0, -0.8f}},
    };
    for (const Case& c : cases) EXPECT_TRUE(Near(math::normalizesafe(c.v), c.expected)) << c.v.x << " " << c.v.y;
    // Equality is exact because a power of two squares without rounding; this proves that the
    // third case sits right on the limit.
    EXPECT_EQ(math::lengthsq(float3(atThreshold, 0, 0)), math::FLT_MIN_NORMAL);
    // A quaternion without length becomes identity, unlike a vector, which becomes zero.
    EXPECT_TRUE(SameRotation(math::normalize(math::quat(0, 0, 0, 0)), math::identity()));
}

TEST(MathMatrix, ColumnsAndRotationOfScaledTrs) {
    quaternion r = math::rotateY(math::radians(90));
    float4x4 m = math::trs(float3(1, 2, 3), r, 2.0f);
    // Yaw 90 turns +z to +x and +x to -z; the columns also carry the scale 2, so callers needing
    // directions must normalise.
    EXPECT_TRUE(Near(math::forward(m), float3(2, 0, 0)));  // not normalised
    EXPECT_TRUE(Near(math::right(m), float3(0, 0, -2)));
    EXPECT_TRUE(Near(math::up(m), float3(0, 2, 0)));
    EXPECT_EQ(math::position(m), float3(1, 2, 3));
    EXPECT_TRUE(SameRotation(math::rotation(m), r));
    // transform scales, rotates and moves: (2,0,0) + (1,2,3) = (3,2,3). rotate on the next line
    // leaves out the translation but keeps the scale.
    EXPECT_TRUE(Near(math::transform(m, float3(0, 0, 1)), float3(3, 2, 3)));
    EXPECT_TRUE(Near(math::rotate(m, float3(0, 0, 1)), float3(2, 0, 0)));
    EXPECT_TRUE(Near(math::transform(math::inverse(m), float3(3, 2, 3)), float3(0, 0, 1)));
}

TEST(MathQuaternion, AxisRotationsAndInverse) {
    EXPECT_TRUE(Near(math::rotate(math::rotateX(math::radians(90)), float3(0, 1, 0)), float3(0, 0, 1)));
    EXPECT_TRUE(Near(math::rotate(math::rotateZ(math::radians(90)), float3(1, 0, 0)), float3(0, 1, 0)));
    // The axis has length 3 and still gives a plain 0.7 radian turn, so axisAngle normalises it; a
    // zero axis gives identity.
    EXPECT_TRUE(SameRotation(math::axisAngle(float3(0, 3, 0), 0.7f), math::rotateY(0.7f)));
    EXPECT_TRUE(SameRotation(math::axisAngle(float3(0), 0.7f), math::identity()));
    quaternion q = math::eulerDegrees(float3(20, 50, 70));
    EXPECT_TRUE(SameRotation(math::mul(q, math::inverse(q)), math::identity()));
    EXPECT_TRUE(Near(math::mul(q, math::rotate(math::inverse(q), float3(1, 2, 3))), float3(1, 2, 3)));
    // Arguments are y, then x: y = 1 and x = -1 lie in the second quadrant, hence 135. Swapped,
    // the result would be -45.
    EXPECT_NEAR(math::degrees(math::atan2(1.0f, -1.0f)), 135.0f, 1e-4f);
}

// yawDegrees must match toEulerDegrees(q).y bit for bit, so a caller can switch between them
// without changing any result.
TEST(Math, YawDegreesIsTheYawOfTheFullExtractionToTheBit) {
    Random r = Random::CreateFromIndex(3);
    std::vector<quaternion> cases = {math::identity(), math::quat(0, 0, 0, 0), math::rotateY(-1e-9f),
                                     math::eulerDegrees(float3(90, 30, 0)), math::eulerDegrees(float3(-90, 200, 45)),
                                     math::eulerDegrees(float3(89.99999f, 10, 10)), math::quat(0, 2, 0, 2)};
    for (int i = 0; i < 20000; ++i) {
        float3 e = r.NextFloat3(-720, 720);
        // Every tenth case gets a pitch of exactly 90 or -90 in turn, where the yaw has to be
        // found in a different way; random draws would hardly ever hit it.
        if (i % 10 == 0) e.x = (i % 20 == 0) ? 90.0f : -90.0f;  // looking straight up or down
        quaternion q = math::eulerDegrees(e);
        if (i % 3 == 0) q = math::quat(q.x * 3, q.y * 3, q.z * 3, q.w * 3);  // not unit length
        cases.push_back(q);
    }
    for (const quaternion& q : cases) {
        const float full = math::toEulerDegrees(q).y, yaw = math::yawDegrees(q);
        // Bytes are compared because == would take 0.0 and -0.0 as equal and would reject two
        // identical NaNs.
        ASSERT_EQ(std::memcmp(&full, &yaw, sizeof(float)), 0) << q.x << " " << q.y << " " << q.z << " " << q.w;
    }
}
