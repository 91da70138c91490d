/*
 * Computes vector, matrix and quaternion results and interpolates a sine table, keeping no state
 * of its own. The rotations build a small matrix and pass it to Vu0_MulMatrix, which sends rows
 * through Vu0_ApplyMatrix one at a time. Sine and cosine share one interpolation routine that
 * takes the lookup function as a parameter, so the library's table has to be filled before they
 * are called.
 */
#include "racer/qdx/math/math.h"

#include <cfloat>
#include <cmath>

#include "racer/qdx/qdx_math.h"

float Vu0_Div(float a, float b) {
  // Negative zero also compares equal here, so the divisor's sign is ignored: 1 / -0 gives
  // FLT_MAX. A NaN dividend over zero gives 0.
  if (b == 0.0f) {
    if (a == 0.0f || std::isnan(a)) return 0.0f;
    return std::signbit(a) ? -FLT_MAX : FLT_MAX;
  }
  return a / b;
}

// ---- Vectors -------------------------------------------------------------------------------

void Vu0_Add(Vec4& out, const Vec4& a, const Vec4& b) {
  out = {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

void Vu0_Sub(Vec4& out, const Vec4& a, const Vec4& b) {
  out = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

void Vu0_Scale(Vec4& out, const Vec4& v, float s) {
  out = {v.x * s, v.y * s, v.z * s, v.w * s};
}

void Vu0_Lerp(Vec4& out, const Vec4& a, const Vec4& b, float t) {
  // t weights a, not b, and is not clamped. With a.x = 1, b.x = 5 and t = 0.25, r is 0.75 and the
  // result 0.25 + 3.75 = 4.
  const float r = 1.0f - t;
  out = {a.x * t + b.x * r, a.y * t + b.y * r, a.z * t + b.z * r, a.w * t + b.w * r};
}

float Vu0_Dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float Vu0_Length(const Vec4& v) { return std::sqrt(Vu0_Dot(v, v)); }

void Vu0_Normalize(Vec4& out, const Vec4& in) {
  const float len = Vu0_Length(in);
  // The negated test also catches a NaN length, which len <= 0 would let through.
  if (!(len > 0.0f)) {
    out = {0.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  out = {in.x / len, in.y / len, in.z / len, 0.0f};
}

void Vu0_Cross(Vec4& out, const Vec4& a, const Vec4& b) {
  out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

Vec4& Vec4_Set(Vec4& v, float x, float y, float z, float w) {
  v = {x, y, z, w};
  return v;
}

// ---- Matrices ------------------------------------------------------------------------------

void Vu0_ApplyMatrix(Vec4& out, const Mat4& m, const Vec4& v) {
  const Vec4 in = v;
  Vec4 r;
  r.x = in.x * m.row[0].x + in.y * m.row[1].x + in.z * m.row[2].x + in.w * m.row[3].x;
  r.y = in.x * m.row[0].y + in.y * m.row[1].y + in.z * m.row[2].y + in.w * m.row[3].y;
  r.z = in.x * m.row[0].z + in.y * m.row[1].z + in.z * m.row[2].z + in.w * m.row[3].z;
  r.w = in.x * m.row[0].w + in.y * m.row[1].w + in.z * m.row[2].w + in.w * m.row[3].w;
  out = r;
}

void Vu0_MulMatrix(Mat4& out, const Mat4& a, const Mat4& b) {
  Mat4 r;
  // Rows collect in r because out may be a: writing row 0 there at once would change the matrix
  // the later rows still need.
  for (int i = 0; i < 4; ++i) Vu0_ApplyMatrix(r.row[i], a, b.row[i]);
  out = r;
}

void Mat4_Copy(Mat4& out, const Mat4& in) { out = in; }

void Mat4_Identity(Mat4& out) {
  out.row[0] = {1.0f, 0.0f, 0.0f, 0.0f};
  out.row[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  out.row[2] = {0.0f, 0.0f, 1.0f, 0.0f};
  out.row[3] = {0.0f, 0.0f, 0.0f, 1.0f};
}

void Mat4_RotX(Mat4& out, const Mat4& m, float t) {
  const float c = std::cos(t), s = std::sin(t);
  Mat4 rot;
  rot.row[0] = {1.0f, 0.0f, 0.0f, 0.0f};
  rot.row[1] = {0.0f, c, s, 0.0f};
  rot.row[2] = {0.0f, -s, c, 0.0f};
  rot.row[3] = {0.0f, 0.0f, 0.0f, 1.0f};
  Vu0_MulMatrix(out, rot, m);
}

void Mat4_RotY(Mat4& out, const Mat4& m, float t) {
  const float c = std::cos(t), s = std::sin(t);
  Mat4 rot;
  rot.row[0] = {c, 0.0f, -s, 0.0f};
  rot.row[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  rot.row[2] = {s, 0.0f, c, 0.0f};
  rot.row[3] = {0.0f, 0.0f, 0.0f, 1.0f};
  Vu0_MulMatrix(out, rot, m);
}

void Mat4_RotZ(Mat4& out, const Mat4& m, float t) {
  const float c = std::cos(t), s = std::sin(t);
  Mat4 rot;
  rot.row[0] = {c, s, 0.0f, 0.0f};
  rot.row[1] = {-s, c, 0.0f, 0.0f};
  rot.row[2] = {0.0f, 0.0f, 1.0f, 0.0f};
  rot.row[3] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The turn comes after what m already does, so a position in row 3 swings around the origin: at
  // a quarter turn (1, 0, 0, 1) becomes about (0, 1, 0, 1).
  Vu0_MulMatrix(out, rot, m);
}

// ---- Quaternions ---------------------------------------------------------------------------

Quat& Quat_Set(Quat& q, float x, float y, float z, float w) {
  q = {x, y, z, w};
  return q;
}

Quat& Quat_Mul(Quat& out, const Quat& p, const Quat& q) {
  const Quat r = {
      p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
      p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
      p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w,
      p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z,
  };
  out = r;
  return out;
}

Quat& Quat_MulVec(Quat& out, const Quat& q, const Vec4& v) {
  const Quat pure = {v.x, v.y, v.z, 0.0f};
  return Quat_Mul(out, q, pure);
}

Quat& Quat_Inverse(Quat& out, const Quat& q) {
  const float n = Quat_Dot(q, q);
  // For (0, 0, 2, 0) n is 4 and z becomes -2 / 4 = -0.5. With n = 0 the dividends are zero too, so
  // Vu0_Div returns 0 for each.
  const Quat r = {Vu0_Div(-q.x, n), Vu0_Div(-q.y, n), Vu0_Div(-q.z, n), Vu0_Div(q.w, n)};
  out = r;
  return out;
}

float Quat_Dot(const Quat& p, const Quat& q) { return p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w; }

// ---- Table sine ----------------------------------------------------------------------------

namespace {

// Reads `table` at x radians in 1024 steps a turn, interpolated between neighbouring steps.
float TableLerp(float x, float (*table)(int32_t)) {
  const float u = x * kMathStepsPerRadian;
  // Tested on u, not x, since a huge finite x can overflow in the product. Infinity or NaN must
  // not reach the integer cast below.
  if (!std::isfinite(u)) return 0.0f;
  const float whole = std::trunc(u);
  // Below zero f is negative as well: u = -2.5 gives i = -2 and f = -0.5, so the line through
  // steps -2 and -1 is extended back to -2.5.
  const float f = u - whole;
  // The table wraps every 1024 steps; fmod of an integral float is exact.
  const int32_t i = int32_t(std::fmod(whole, 1024.0f));
  const float s0 = table(i);
  if (f == 0.0f) return s0;
  return f * table(i + 1) + (1.0f - f) * s0;
}

}  // namespace

float Math_SinLerp(float x) { return TableLerp(x, QdxMath_Sin); }

float Math_CosLerp(float x) { return TableLerp(x, QdxMath_Cos); }
