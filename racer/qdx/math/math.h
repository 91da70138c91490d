// Vector, matrix and quaternion helpers shared by the car, collision and camera code and by the
// collision-grid queries of the QDX library.
//
// Vectors are four floats aligned to 16 bytes (directions carry w = 0, points w = 1). Matrices
// are four such rows; points and directions are row vectors, v' = v.x row0 + v.y row1 + v.z row2
// + v.w row3, so "A x B" applies A first, then B. Quaternions are (x, y, z, w), w the scalar.
//
// The vector unit these routines were made for has no infinities or NaNs: a division by zero
// gives the largest float of the dividend's sign and 0 times the largest float is 0. The host's
// floats do have them, so every division here goes through `Vu0_Div`, which keeps those results,
// and a zero-length vector normalises to (0, 0, 0, 0).
//
// Every output may be the same object as an input.
#pragma once

#include <cstdint>

struct alignas(16) Vec4 {
  float x, y, z, w;
};
static_assert(sizeof(Vec4) == 16);

struct alignas(16) Mat4 {
  Vec4 row[4];
};
static_assert(sizeof(Mat4) == 64);

struct alignas(16) Quat {
  float x, y, z, w;
};
static_assert(sizeof(Quat) == 16);

// ---- Scalars -------------------------------------------------------------------------------

// a / b as the vector unit gives it: for b = 0 the largest float with a's sign (0 for a = 0).
float Vu0_Div(float a, float b);

// ---- Vectors -------------------------------------------------------------------------------

void Vu0_Add(Vec4& out, const Vec4& a, const Vec4& b);    // a + b, four components
void Vu0_Sub(Vec4& out, const Vec4& a, const Vec4& b);    // a - b, four components
void Vu0_Scale(Vec4& out, const Vec4& v, float s);        // v x s, four components
// a x t + b x (1 - t), four components: t = 1 gives a, t = 0 gives b.
void Vu0_Lerp(Vec4& out, const Vec4& a, const Vec4& b, float t);
float Vu0_Dot(const Vec4& a, const Vec4& b);              // x, y and z only
float Vu0_Length(const Vec4& v);                          // sqrt(Vu0_Dot(v, v))
// out.xyz = in.xyz / length, out.w = 0; a zero-length input gives (0, 0, 0, 0).
void Vu0_Normalize(Vec4& out, const Vec4& in);
// out.xyz = a x b, out.w = 0.
void Vu0_Cross(Vec4& out, const Vec4& a, const Vec4& b);
Vec4& Vec4_Set(Vec4& v, float x, float y, float z, float w);

// ---- Matrices ------------------------------------------------------------------------------

// out = b x a: row i of out is row i of b (all four components) transformed by a.
void Vu0_MulMatrix(Mat4& out, const Mat4& a, const Mat4& b);
// out = v x m (v as a row vector, all four components).
void Vu0_ApplyMatrix(Vec4& out, const Mat4& m, const Vec4& v);
void Mat4_Copy(Mat4& out, const Mat4& in);
void Mat4_Identity(Mat4& out);
// out = m x Rot(t), t in radians, c = cos t, s = sin t; every row of m is rotated:
//   RotX rows (1, 0, 0), (0, c, s), (0, -s, c)
//   RotY rows (c, 0, -s), (0, 1, 0), (s, 0, c)
//   RotZ rows (c, s, 0), (-s, c, 0), (0, 0, 1)
// each with fourth component 0 and fourth row (0, 0, 0, 1).
void Mat4_RotX(Mat4& out, const Mat4& m, float t);
void Mat4_RotY(Mat4& out, const Mat4& m, float t);
void Mat4_RotZ(Mat4& out, const Mat4& m, float t);

// ---- Quaternions ---------------------------------------------------------------------------

Quat& Quat_Set(Quat& q, float x, float y, float z, float w);
// The Hamilton product p q.
Quat& Quat_Mul(Quat& out, const Quat& p, const Quat& q);
// q times the pure quaternion (v.x, v.y, v.z, 0).
Quat& Quat_MulVec(Quat& out, const Quat& q, const Vec4& v);
// (-q.x, -q.y, -q.z, q.w) / |q|^2; the zero quaternion gives (0, 0, 0, 0).
Quat& Quat_Inverse(Quat& out, const Quat& q);
float Quat_Dot(const Quat& p, const Quat& q);              // all four components

// ---- Table sine ----------------------------------------------------------------------------

// Radians to sine-table steps (1024 to the turn).
constexpr float kMathStepsPerRadian = 162.97466f;
// The sine of x radians from the library's 1024-step table, linearly interpolated:
// u = x x 162.97466, i = u truncated toward zero, f = u - i; f = 0 gives sin[i], otherwise
// f x sin[i + 1] + (1 - f) x sin[i], table indices taken modulo 1024. Not-finite x gives 0.
float Math_SinLerp(float x);
// The cosine the same way, from the table's cosine steps (sin[i + 256]).
float Math_CosLerp(float x);
