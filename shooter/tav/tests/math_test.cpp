// Angles, roots, vectors, the random generator and the matrix stacks on VU0.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/dma/vu.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"

namespace {

// Checks the fixed-angle trigonometry, the random generator, the vector helpers and the matrix
// stacks against known values and the standard library. The fixture resets VU0, loads the trig
// constants and then builds the stacks, so a matrix test starts with stack 1 selected and an
// identity current matrix. Test matrices hold sixteen consecutive values, so a misplaced element
// shows, and they are compared exactly unless a tolerance is given. The tests that do not name the
// fixture run without that setup.
class Vu0Math : public ::testing::Test {
 protected:
  void SetUp() override {
    vu::Vu0().Reset();
    nlVu0LoadTrigConsts();
    nlMatInitStacks(nullptr, 128);
  }
  static TavMatrix Current() {
    TavMatrix m;
    nlMatGet(&m);
    return m;
  }
  static TavMatrix Filled(float base) {
    TavMatrix m;
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = base + float(i);
    return m;
  }
  static void ExpectEq(const TavMatrix& a, const TavMatrix& b, float tol = 0) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i / 4][i % 4], b.m[i / 4][i % 4], tol) << i;
  }
};

TEST(Rand, FirstValuesAndFloatForm) {
  g_tavRand.seed = 1;
  // The result is bits 16 to 30 of the new seed: 1 x 0x41c64e6d + 0x3039 = 0x41c67ea6, whose upper
  // half 0x41c6 is 16838.
  EXPECT_EQ(nlRand(), 16838);
  EXPECT_EQ(g_tavRand.seed, 0x41c67ea6u);
  EXPECT_EQ(nlRand(), 5758);
  // The expected state is worked out before nlRandF is called, while the seed still holds the
  // second draw's state. The factor is about 1/32768, so the largest value, 32767, stays just
  // below 1.
  uint32_t next = g_tavRand.seed * 0x41c64e6du + 0x3039u;
  EXPECT_FLOAT_EQ(nlRandF(), float((next >> 16) & 0x7fff) * 3.05176e-05f);
}

TEST_F(Vu0Math, AngleSeries) {
  EXPECT_NEAR(nlSin(0x4000), 1.0f, 1e-5);
  // The series stops at x^8: at a quarter turn its error is about x^10 / 10! = 2.5e-5.
  constexpr float kSeries = 3e-5f;
  EXPECT_NEAR(nlCos(0x4000), 0.0f, kSeries);
  // A full turn is 0x10000, so this angle must wrap to 0 and match exactly.
  EXPECT_EQ(nlSin(0x10000), nlSin(0));
  EXPECT_NEAR(nlSin(0xc000), -1.0f, 1e-5);
  EXPECT_NEAR(nlCos(0x8000), -1.0f, 1e-5);
  float s, c;
  nlSinCos(0x2000, &s, &c);  // sine first
  EXPECT_NEAR(s, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(c, std::sqrt(0.5f), 1e-5);
  nlSinCos(0x1000, &s, &c);
  EXPECT_NEAR(s, std::sin(3.14159265 / 8), 1e-5);
  EXPECT_NEAR(c, std::cos(3.14159265 / 8), 1e-5);
}

TEST(Trig, TangentArctangentAndRoots) {
  // At both quarter turns the tangent is the largest finite float, positive each time, never an
  // infinity.
  EXPECT_EQ(nlTanAngle(0x4000), 3.4028235e38f);
  EXPECT_EQ(nlTanAngle(0xc000), 3.4028235e38f);
  EXPECT_NEAR(nlTanAngle(0x2000), 1.0f, 1e-5);
  EXPECT_NEAR(nlTanAngle(0x555), std::tan(0x555 * 2 * 3.14159265 / 65536), 1e-5);
  EXPECT_NEAR(nlTanAngle(0x6000), -1.0f, 1e-5);
  EXPECT_EQ(nlAtanAngle(1.0f), 0x2000);
  // Minus an eighth of a turn wraps into 16 bits: 0x10000 - 0x2000 = 0xe000.
  EXPECT_EQ(nlAtanAngle(-1.0f), 0xe000);
  EXPECT_EQ(nlAtanAngle(0.0f), 0);
  EXPECT_NEAR(nlAtanAngle(1e6f), 0x4000, 1);
  EXPECT_NEAR(nlAtanAngle(-1e6f), 0xc000, 1);
  EXPECT_NEAR(nlSinF(1.0f), std::sin(1.0f), 1e-5);
  // -4 radians lies below -pi, so this also covers bringing the angle into range.
  EXPECT_NEAR(nlSinF(-4.0f), std::sin(-4.0f), 1e-5);
  EXPECT_NEAR(nlCosF(2.5f), std::cos(2.5f), 1e-5);
  EXPECT_EQ(nlInvSqrt(0), 3.4028235e38f);
  EXPECT_FLOAT_EQ(nlSqrtSigned(-9), -3);
  float zero[3] = {0, 0, 0};
  nlVec3Normalize(zero);
  // A zero vector must stay zero; dividing by its length would give NaN.
  EXPECT_EQ(zero[0], 0);
  EXPECT_EQ(zero[2], 0);
  float a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, out[3];
  nlVec3Cross(a, b, out);
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(nlDivSafe(1, 0), 0);
}

TEST_F(Vu0Math, PushPopRestoresExactly) {
  TavMatrix m = Filled(1);
  nlMatSet(&m);
  EXPECT_EQ(nlMatPush(nullptr), 1);
  nlMatRotZ(0x1234);
  nlMatTranslate(1, 2, 3);
  EXPECT_EQ(nlMatPop(1), 1);
  // Exact equality holds because the pop brings back the saved copy; undoing the rotation and
  // translation would leave rounding errors.
  ExpectEq(Current(), m);
  // Pop (0) pops one level; a pop with nothing pushed returns 0.
  nlMatPush(nullptr);
  nlMatIdentity();
  EXPECT_EQ(nlMatPop(0), 1);
  ExpectEq(Current(), m);
  EXPECT_EQ(nlMatPop(1), 0);
}

TEST_F(Vu0Math, FullStackKeepsTheLastSave) {
  nlMatSelectStack(2);
  TavMatrix a = Filled(10), b = Filled(100), c = Filled(1000);
  nlMatSet(&a);
  // Stack 2 has room for two matrices. The second push returns 0 because the top cannot advance,
  // yet it still saves b and makes c current.
  EXPECT_EQ(nlMatPush(&b), 1);
  EXPECT_EQ(nlMatPush(&c), 0);
  nlMatIdentity();
  EXPECT_EQ(nlMatPop(1), 1);
  ExpectEq(Current(), b);  // the matrix saved by the second push
  EXPECT_EQ(nlMatPop(1), 1);
  ExpectEq(Current(), a);
  EXPECT_EQ(g_tavMatStacks[0].topQw, 0);
}

TEST_F(Vu0Math, StackOneIsCappedAtSixtyMatrices) {
  EXPECT_EQ(g_tavMatStacks[0].capacity, 60);
  int advanced = 0;
  for (int i = 0; i < 70; ++i) advanced += nlMatPush(nullptr);
  EXPECT_EQ(advanced, 59);
  // Stack 1 starts at quadword 16 and a matrix takes four, so the top stops at 252, the last slot
  // in VU0's 256 quadwords.
  EXPECT_EQ(g_tavMatStacks[0].topQw, 16 + 59 * 4);
  EXPECT_EQ(vu::Vu0().Vi(13), 16 + 59 * 4);
  // A count beyond the depth stops at the bottom of the stack and still reports success.
  EXPECT_EQ(nlMatPop(70), 1);
  EXPECT_EQ(g_tavMatStacks[0].topQw, 16);
  EXPECT_EQ(g_tavMatStacks[0].depth, 0);
}

TEST_F(Vu0Math, SelectKeepsEachStacksCurrentMatrix) {
  TavMatrix a = Filled(3), b = Filled(7);
  nlMatSet(&a);
  nlMatSelectStack(3);
  ExpectEq(Current(), nlMatIdentityValue());
  EXPECT_EQ(vu::Vu0().Vi(13), 8);
  nlMatSet(&b);
  nlMatSelectStack(1);
  ExpectEq(Current(), a);
  nlMatSelectStack(3);
  ExpectEq(Current(), b);
}

TEST_F(Vu0Math, RotationsTranslationAndLookAt) {
  nlMatRotZ(0x4000);
  TavMatrix m = Current();
  constexpr float kSeries = 3e-5f;  // the cosine series' error at a quarter turn
  EXPECT_NEAR(m.m[0][0], 0, kSeries);
  EXPECT_NEAR(m.m[0][1], 1, kSeries);
  EXPECT_NEAR(m.m[1][0], -1, kSeries);
  EXPECT_NEAR(m.m[1][1], 0, kSeries);
  // Rotation about x by a quarter turn takes y to z.
  nlMatIdentity();
  nlMatRotX(0x4000);
  float p[3] = {0, 1, 0}, out[3];
  nlMatApply(p, out);
  EXPECT_NEAR(out[2], 1, kSeries);
  // Translation is applied before the current matrix: scale 2 then translate (1, 0, 0).
  nlMatIdentity();
  nlMatScale(2, 2, 2);
  nlMatTranslate(1, 0, 0);
  float o[3] = {0, 0, 0};
  // The origin moves to (1, 0, 0) and is then doubled to 2; the other order would give 1.
  nlMatApply(o, out);
  EXPECT_FLOAT_EQ(out[0], 2);
  nlMatIdentity();
  float eye[3] = {0, 0, 10}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
  nlMatLookAt(eye, target, up);
  nlMatApply(target, out);
  EXPECT_NEAR(out[0], 0, 1e-5);
  EXPECT_NEAR(out[1], 0, 1e-5);
  EXPECT_NEAR(out[2], -10, 1e-5);
}

TEST_F(Vu0Math, InverseAndSingular) {
  nlMatIdentity();
  nlMatRotY(0x1000);
  nlMatTranslate(3, -2, 5);
  nlMatScale(2, 1, 0.5f);
  TavMatrix m = Current(), inv = m, prod;
  float det = nlMatInverse(&inv);
  // The rotation and translation leave the determinant at 1, and the scale gives 2 x 1 x 0.5 = 1.
  EXPECT_NEAR(det, 1.0f, 1e-4);
  nlMatMulTo(&prod, m, inv);
  ExpectEq(prod, nlMatIdentityValue(), 1e-5f);
  // A matrix with a zero row is singular: 0, and the current matrix is left as it was.
  TavMatrix singular = Filled(1);
  for (int j = 0; j < 4; ++j) singular.m[2][j] = 0;
  nlMatSet(&singular);
  // Null selects the current matrix.
  EXPECT_EQ(nlMatInverse(nullptr), 0);
  ExpectEq(Current(), singular);
  TavMatrix zero{};
  EXPECT_EQ(nlMatInverse(&zero), 0);
}

TEST_F(Vu0Math, InlineSaveAndRestoreMoveOnlyVi13) {
  TavMatrix a = Filled(5);
  nlMatSet(&a);
  uint16_t vi = vu::Vu0().Vi(13);
  nlMatSaveInline();
  EXPECT_EQ(vu::Vu0().Vi(13), vi + 4);
  nlMatIdentity();
  nlMatRestoreInline();
  EXPECT_EQ(vu::Vu0().Vi(13), vi);
  ExpectEq(Current(), a);
  EXPECT_EQ(g_tavMatStacks[0].topQw, vi);
}

}  // namespace
