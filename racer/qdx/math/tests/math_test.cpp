#include "racer/qdx/math/math.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "racer/qdx/qdx_math.h"

namespace {

constexpr float kPi = 3.14159265f;

void ExpectVec(const Vec4& v, float x, float y, float z, float w, float eps = 1e-6f) {
  EXPECT_NEAR(v.x, x, eps);
  EXPECT_NEAR(v.y, y, eps);
  EXPECT_NEAR(v.z, z, eps);
  EXPECT_NEAR(v.w, w, eps);
}

TEST(Vu0Vectors, NormalizeGuardsZeroAndClearsW) {
  struct Case {
    Vec4 in;
    Vec4 out;
  } cases[] = {
      {{0, 0, 0, 1}, {0, 0, 0, 0}},
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
      {{3, 0, 4, 1}, {0.6f, 0, 0.8f, 0}},
      {{0, -2, 0, 5}, {0, -1, 0, 0}},
      {{1e-30f, 0, 0, 1}, {0, 0, 0, 0}},  // the squared length underflows to 0
  };
  for (const Case& c : cases) {
    Vec4 out;
    Vu0_Normalize(out, c.in);
    ExpectVec(out, c.out.x, c.out.y, c.out.z, c.out.w);
    EXPECT_FALSE(std::isnan(out.x) || std::isnan(out.y) || std::isnan(out.z));
  }
}

TEST(Vu0Vectors, CrossDotLengthAndAliasing) {
  Vec4 x = {1, 0, 0, 7}, y = {0, 1, 0, 7}, out;
  Vu0_Cross(out, x, y);
  ExpectVec(out, 0, 0, 1, 0);
  EXPECT_FLOAT_EQ(Vu0_Dot({1, 2, 3, 9}, {1, 1, 1, 9}), 6.0f);
  EXPECT_FLOAT_EQ(Vu0_Length({3, 4, 0, 100}), 5.0f);
  // Outputs may be inputs.
  Vec4 a = {1, 2, 3, 4};
  Vu0_Cross(a, a, y);  // (1,2,3) x (0,1,0) = (-3, 0, 1)
  ExpectVec(a, -3, 0, 1, 0);
  Vec4 b = {1, 2, 3, 4};
  Vu0_Sub(b, b, {1, 1, 1, 1});
  ExpectVec(b, 0, 1, 2, 3);
  Vu0_Add(b, b, b);
  ExpectVec(b, 0, 2, 4, 6);
  Vu0_Scale(b, b, 0.5f);
  ExpectVec(b, 0, 1, 2, 3);
  Vec4 v;
  EXPECT_EQ(&Vec4_Set(v, 1, 2, 3, 4), &v);
  ExpectVec(v, 1, 2, 3, 4);
}

TEST(Vu0Vectors, LerpEnds) {
  const Vec4 a = {1, 2, 3, 4}, b = {5, 6, 7, 8};
  Vec4 out;
  Vu0_Lerp(out, a, b, 0.0f);
  ExpectVec(out, 5, 6, 7, 8);
  Vu0_Lerp(out, a, b, 1.0f);
  ExpectVec(out, 1, 2, 3, 4);
  Vu0_Lerp(out, a, b, 0.25f);
  ExpectVec(out, 4, 5, 6, 7);
}

TEST(Vu0Scalars, DivisionByZeroSaturates) {
  EXPECT_EQ(Vu0_Div(1.0f, 0.0f), FLT_MAX);
  EXPECT_EQ(Vu0_Div(-2.0f, 0.0f), -FLT_MAX);
  EXPECT_EQ(Vu0_Div(0.0f, 0.0f), 0.0f);
  EXPECT_EQ(Vu0_Div(6.0f, 3.0f), 2.0f);
}

Mat4 Translation(float x, float y, float z) {
  Mat4 m;
  Mat4_Identity(m);
  m.row[3] = {x, y, z, 1};
  return m;
}

TEST(Vu0Matrices, MulMatrixAppliesSecondArgumentFirst) {
  // out = b x a: a point goes through b, then a.
  Mat4 scale;
  Mat4_Identity(scale);
  scale.row[0].x = 2;
  const Mat4 move = Translation(10, 0, 0);
  Mat4 out;
  Vu0_MulMatrix(out, move, scale);  // scale first, then move
  Vec4 p;
  Vu0_ApplyMatrix(p, out, {1, 0, 0, 1});
  ExpectVec(p, 12, 0, 0, 1);
  Vu0_MulMatrix(out, scale, move);  // move first, then scale
  Vu0_ApplyMatrix(p, out, {1, 0, 0, 1});
  ExpectVec(p, 22, 0, 0, 1);
  // In place.
  Mat4 m = move;
  Vu0_MulMatrix(m, m, m);
  ExpectVec(m.row[3], 20, 0, 0, 1);
  Mat4 c;
  Mat4_Copy(c, m);
  ExpectVec(c.row[3], 20, 0, 0, 1);
}

TEST(Vu0Matrices, RotationsRotateEveryRow) {
  struct Case {
    void (*rot)(Mat4&, const Mat4&, float);
    Vec4 in;
    Vec4 out;
  } cases[] = {
      // A quarter turn; rows follow the tables: RotX takes y to z, RotY takes z to x, RotZ x to y.
      {Mat4_RotX, {0, 1, 0, 0}, {0, 0, 1, 0}},
      {Mat4_RotY, {0, 0, 1, 0}, {1, 0, 0, 0}},
      {Mat4_RotZ, {1, 0, 0, 0}, {0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    Mat4 m = Translation(0, 0, 0);
    m.row[0] = c.in;
    m.row[3] = {c.in.x, c.in.y, c.in.z, 1};  // the position row turns too
    Mat4 out;
    c.rot(out, m, kPi / 2);
    ExpectVec(out.row[0], c.out.x, c.out.y, c.out.z, 0, 1e-6f);
    ExpectVec(out.row[3], c.out.x, c.out.y, c.out.z, 1, 1e-6f);
  }
}

TEST(Quaternions, ProductInverseAndDot) {
  Quat i, j, k;
  Quat_Set(i, 1, 0, 0, 0);
  Quat_Set(j, 0, 1, 0, 0);
  Quat out;
  Quat_Mul(out, i, j);  // i j = k
  EXPECT_FLOAT_EQ(out.z, 1.0f);
  EXPECT_FLOAT_EQ(out.w, 0.0f);
  Quat_Mul(k, j, i);  // j i = -k
  EXPECT_FLOAT_EQ(k.z, -1.0f);
  Quat_MulVec(out, i, {0, 1, 0, 5});  // the vector's w does not enter
  EXPECT_FLOAT_EQ(out.z, 1.0f);
  EXPECT_FLOAT_EQ(out.w, 0.0f);

  // A unit quaternion's inverse is its conjugate.
  const float h = std::sqrt(0.5f);
  Quat q, inv;
  Quat_Set(q, 0, h, 0, h);
  Quat_Inverse(inv, q);
  EXPECT_NEAR(inv.x, 0, 1e-6f);
  EXPECT_NEAR(inv.y, -h, 1e-6f);
  EXPECT_NEAR(inv.w, h, 1e-6f);
  Quat_Mul(out, q, inv);
  EXPECT_NEAR(out.w, 1.0f, 1e-6f);
  // A non-unit one is divided by its squared length; in place.
  Quat_Set(q, 0, 0, 2, 0);
  Quat_Inverse(q, q);
  EXPECT_FLOAT_EQ(q.z, -0.5f);
  // The zero quaternion stays zero instead of turning into NaN.
  Quat_Set(q, 0, 0, 0, 0);
  Quat_Inverse(q, q);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_EQ(q.w, 0.0f);
  EXPECT_FLOAT_EQ(Quat_Dot({1, 2, 3, 4}, {1, 1, 1, 1}), 10.0f);
}

TEST(TableSine, InterpolatesBetweenSteps) {
  QdxMath_InitSin();
  EXPECT_EQ(Math_SinLerp(0.0f), QdxMath_Sin(0));
  // Whole steps give the table entries.
  EXPECT_NEAR(Math_SinLerp(256 / kMathStepsPerRadian), QdxMath_Sin(256), 1e-6f);
  // Half way between steps 10 and 11: the straight line between their entries.
  const float x = 10.5f / kMathStepsPerRadian;
  EXPECT_NEAR(Math_SinLerp(x), 0.5f * (QdxMath_Sin(10) + QdxMath_Sin(11)), 1e-5f);
  // Close to the true sine in radians, and wrapping past a full turn.
  for (float r : {0.3f, 1.0f, 2.5f, 4.0f, 6.0f, 7.0f, 20.0f}) {
    EXPECT_NEAR(Math_SinLerp(r), std::sin(r), 1e-5f) << r;
  }
  // Step 1023 interpolates towards step 0.
  const float y = 1023.5f / kMathStepsPerRadian;
  EXPECT_NEAR(Math_SinLerp(y), 0.5f * (QdxMath_Sin(1023) + QdxMath_Sin(0)), 1e-5f);
  EXPECT_EQ(Math_SinLerp(INFINITY), 0.0f);
  EXPECT_EQ(Math_SinLerp(NAN), 0.0f);
  EXPECT_TRUE(std::isfinite(Math_SinLerp(1e30f)));
}

TEST(TableSine, CosineReadsTheCosineSteps) {
  QdxMath_InitSin();
  EXPECT_EQ(Math_CosLerp(0.0f), QdxMath_Cos(0));
  const float x = 10.5f / kMathStepsPerRadian;
  EXPECT_NEAR(Math_CosLerp(x), 0.5f * (QdxMath_Cos(10) + QdxMath_Cos(11)), 1e-5f);
  for (float r : {0.3f, 1.5707964f, 3.1415927f, 5.0f, 9.0f}) {
    EXPECT_NEAR(Math_CosLerp(r), std::cos(r), 1e-5f) << r;
  }
  EXPECT_EQ(Math_CosLerp(NAN), 0.0f);
}

}  // namespace
