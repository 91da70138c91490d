// Small value forms of the vector helpers for the car contact and collision code, and the body
// box corners both of them probe with.
#pragma once

#include "racer/race/car.h"

namespace carvec {

inline Vec4 Add(const Vec4& a, const Vec4& b) {
  Vec4 out;
  Vu0_Add(out, a, b);
  return out;
}
inline Vec4 Sub(const Vec4& a, const Vec4& b) {
  Vec4 out;
  Vu0_Sub(out, a, b);
  return out;
}
inline Vec4 Scale(const Vec4& v, float s) {
  Vec4 out;
  Vu0_Scale(out, v, s);
  return out;
}
inline Vec4 Unit(const Vec4& v) {
  Vec4 out;
  Vu0_Normalize(out, v);
  return out;
}
inline Vec4 Cross(const Vec4& a, const Vec4& b) {
  Vec4 out;
  Vu0_Cross(out, a, b);
  return out;
}
// The point (x, y, z, 1) placed by the matrix.
inline Vec4 Place(const Mat4& m, float x, float y, float z) {
  Vec4 out;
  Vu0_ApplyMatrix(out, m, Vec4{x, y, z, 1});
  return out;
}
// The direction (x, y, z, 0) turned by the matrix.
inline Vec4 Turn(const Mat4& m, float x, float y, float z) {
  Vec4 out;
  Vu0_ApplyMatrix(out, m, Vec4{x, y, z, 0});
  return out;
}
// The unit normal (B - A) x (C - A) of the triangle A, B, C.
inline Vec4 TriangleNormal(const Vec4& a, const Vec4& b, const Vec4& c) {
  return Unit(Cross(Sub(b, a), Sub(c, a)));
}
// The unit direction of a ray (start, end).
inline Vec4 RayDirection(const Vec4* ray) { return Unit(Sub(ray[1], ray[0])); }

// The eight corners of a car's body box in its frame: bit 0 the side (x = -/+ the end's x), bit
// 1 the end (corner 1 or 2; z = -(its z), so the nose is at corner 1's end), bit 2 roof (y =
// -(corner 1 y)) or floor (y = 0).
inline void BodyCorners(const CarRecord* car, Vec4 out[8]) {
  for (int i = 0; i < 8; ++i) {
    const Vec4& end = car->bodyBox[(i >> 1) & 1];
    out[i] = Vec4{(i & 1) ? end.x : -end.x, (i & 4) ? 0.0f : -car->bodyBox[0].y, -end.z, 1};
  }
}

}  // namespace carvec
