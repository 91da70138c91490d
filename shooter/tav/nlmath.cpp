/*
 * Computes angle functions in two ways: nlSin and nlCos run a power series whose coefficients sit
 * in VU0 registers, while the tangent, arctangent and radian routines evaluate continued fractions
 * on the CPU. nlVu0LoadTrigConsts therefore has to run before nlSinCos, and again if vf20-vf23 are
 * overwritten. Vector lengths go through nlSqrt, so its handling of bad input carries into
 * normalising. The random routines advance one shared seed.
 */
#include "shooter/tav/nlmath.h"

#include <cmath>
#include <cstring>

#include "platform/dma/vu.h"

TavRand g_tavRand = {1};

namespace {

constexpr float kAngleScale = 9.58738e-05f;  // 2 pi / 65536
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.57079633f;

}  // namespace

void nlVu0LoadTrigConsts() {
  vu::Vu& vu0 = vu::Vu0();
  vu0.SetVf(23, -1.0f / 2, -1.0f / 6, kAngleScale, -1.0f);
  vu0.SetVf(22, 1.0f / 24, 1.0f / 120, 0, 0);
  vu0.SetVf(21, -1.0f / 720, -1.0f / 5040, 0, 0);
  vu0.SetVf(20, 1.0f / 40320, 1.0f / 362880, 0, 0);
}

// The series on VU0: the coefficients come from vf20-vf23, the work is done in vf1-vf5 order.
void nlSinCos(int a, float* sinOut, float* cosOut) {
  vu::Vu& vu0 = vu::Vu0();
  const vu::Vector c23 = vu0.Vf(23), c22 = vu0.Vf(22), c21 = vu0.Vf(21), c20 = vu0.Vf(20);
  uint32_t u = uint32_t(a) & 0xffff;
  float sign = 1.0f;
  // True for 0x4000..0xbfff, the half turn around 0x8000. Turning by 0x8000 negates both results
  // and keeps x within a quarter turn of zero, where the short series holds. For 0x6000, k becomes
  // -0x2000, and the sign turns (-0.707, 0.707) into sine 0.707, cosine -0.707.
  if (int16_t(uint16_t(u + 0x4000)) < 0) {
    u = (u - 0x8000) & 0xffff;
    sign = c23[3];  // the fold value -1
  }
  int k = int16_t(uint16_t(u));
  float x = float(k) * c23[2];
  float x2 = x * x;
  float x4 = x2 * x2;
  float x6 = x4 * x2;
  float x8 = x4 * x4;
  float cs = 1.0f + x2 * c23[0] + x4 * c22[0] + x6 * c21[0] + x8 * c20[0];
  float sn = x + x * x2 * c23[1] + x * x4 * c22[1] + x * x6 * c21[1] + x * x8 * c20[1];
  // Each call overwrites vf1 and vf2, so callers can't keep values there.
  vu0.SetVf(1, x, x2, x4, x8);
  vu0.SetVf(2, sn * sign, cs * sign, 0, 0);
  if (sinOut) *sinOut = sn * sign;
  if (cosOut) *cosOut = cs * sign;
}

float nlSin(int a) {
  float s, c;
  nlSinCos(a, &s, &c);
  return s;
}

float nlCos(int a) {
  float s, c;
  nlSinCos(a, &s, &c);
  return c;
}

float nlTanAngle(int a) {
  if ((uint32_t(a) & 0x7fff) == 0x4000) return kTavFloatMax;
  float x = float(uint32_t(a) & 0xffff) * kAngleScale;
  // b is the nearest quarter turn, leaving x within about pi/4 of zero. An odd b needs -1 / tan:
  // 0x5000 gives b = 1, t = 0.414 and the result -2.414.
  float b = std::nearbyint(x / kHalfPi);
  x -= b * kHalfPi;
  float x2 = x * x;
  float d = 13.0f;
  for (float k = 11.0f; k >= 1.0f; k -= 2.0f) d = k - x2 / d;
  float t = x / d;
  if ((int(b) & 1) == 0) return t;
  if (t == 0.0f) return kTavFloatMax;
  return -1.0f / t;
}

int nlAtanAngle(float x) {
  float a = std::fabs(x) <= 1.0f ? x : 1.0f / x;
  // atan a = a / (1 + a^2 / (3 + 4a^2 / (5 + 9a^2 / (7 + ...)))), from the 13th term back.
  float a2 = a * a;
  float f = 27.0f;
  for (int k = 13; k >= 1; --k) f = float(2 * k - 1) + float(k * k) * a2 / f;
  float at = a / f;
  // The extra full turn keeps d positive, so truncation after adding 0.5 rounds to nearest; the
  // mask removes it. For x = -1, d is 57344.5 and the result 0xe000.
  float d = 0.5f + 10430.378f * (2.0f * kPi + at);
  int di = int(d);
  if (std::fabs(x) <= 1.0f) return di & 0xffff;
  // Beyond 1, di came from 1 / x, and atan x is a quarter turn minus atan(1 / x).
  if (x > 1.0f) return (0x4000 - di) & 0xffff;
  return (-di - 0x4000) & 0xffff;
}

namespace {

// Rounds half away from zero.
float RoundAway(float v) { return v < 0 ? -std::floor(-v + 0.5f) : std::floor(v + 0.5f); }

}  // namespace

float nlSinF(float x) {
  float h = x * 0.5f;
  float m = RoundAway(h / kHalfPi);
  // Pi/2 is subtracted in two parts, the first slightly too large, to lose less precision than one
  // rounded constant would.
  h = (h - m * 1.5708008f) + m * 4.454455e-06f;
  float h2 = h * h;
  float d = 11.0f;
  for (float k = 9.0f; k >= 1.0f; k -= 2.0f) d = k - h2 / d;
  float t = h / d;
  // Sine of the doubled angle from the half angle's tangent. An odd m means x was shifted by an
  // odd multiple of pi, which flips the sign.
  float r = 2.0f * t / (1.0f + t * t);
  return (int64_t(m) & 1) ? -r : r;
}

float nlCosF(float x) { return nlSinF(kHalfPi - std::fabs(x)); }

float nlSqrt(float x) { return x > 0.0f ? std::sqrt(x) : 0.0f; }

float nlSqrtSigned(float x) { return x < 0.0f ? -std::sqrt(-x) : std::sqrt(x); }

float nlInvSqrt(float x) { return x > 0.0f ? 1.0f / std::sqrt(x) : kTavFloatMax; }

float nlDivSafe(float a, float b) {
  // An infinite or NaN divisor also gives 0; an overflowing quotient is clamped below.
  if (b == 0.0f || !std::isfinite(b)) return 0.0f;
  float r = a / b;
  if (std::isnan(r)) return 0.0f;
  if (std::isinf(r)) return r > 0 ? kTavFloatMax : -kTavFloatMax;
  return r;
}

float nlRecipSafe(float b) {
  if (b == 0.0f) return std::signbit(b) ? -kTavFloatMax : kTavFloatMax;
  float r = 1.0f / b;
  if (std::isinf(r)) return r > 0 ? kTavFloatMax : -kTavFloatMax;
  return r;
}

void nlVec3Sub(float* out, const float* a, const float* b) {
  // The result is complete before it is stored, so out may be a or b, as nlVec3AddIn and
  // nlVec3SubIn need.
  float r[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  std::memcpy(out, r, sizeof r);
}

void nlVec3Add(float* out, const float* a, const float* b) {
  float r[3] = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
  std::memcpy(out, r, sizeof r);
}

void nlVec3AddIn(float* a, const float* b) { nlVec3Add(a, a, b); }
void nlVec3SubIn(float* a, const float* b) { nlVec3Sub(a, a, b); }

float nlVec3Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void nlVec3Cross(const float* a, const float* b, float* out) {
  float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  std::memcpy(out, r, sizeof r);
}

float nlVec3LengthSq(const float* v) { return nlVec3Dot(v, v); }
float nlVec3Length(const float* v) { return nlSqrt(nlVec3LengthSq(v)); }

float nlVec3Dist(const float* a, const float* b) {
  float d[3];
  nlVec3Sub(d, a, b);
  return nlVec3Length(d);
}

void nlVec3NormalizeTo(const float* v, float* out) {
  float len = nlVec3Length(v);
  // A squared length that overflows also yields the zero vector, as does NaN, which nlSqrt turns
  // into 0.
  if (len == 0.0f || !std::isfinite(len)) {
    out[0] = out[1] = out[2] = 0.0f;
    return;
  }
  float r[3] = {v[0] / len, v[1] / len, v[2] / len};
  std::memcpy(out, r, sizeof r);
}

void nlVec3Normalize(float* v) { nlVec3NormalizeTo(v, v); }

void nlVec3Blend(const float* a, const float* b, float* out, float s, float t) {
  float r[3] = {s * a[0] + t * b[0], s * a[1] + t * b[1], s * a[2] + t * b[2]};
  std::memcpy(out, r, sizeof r);
}

void nlCopy8(void* dst, const void* src, size_t n) { std::memmove(dst, src, n); }
void nlCopy16(void* dst, const void* src, size_t n) { std::memmove(dst, src, n * 2); }
void nlCopy32(void* dst, const void* src, size_t n) { std::memmove(dst, src, n * 4); }
void nlCopy64(void* dst, const void* src, size_t n) { std::memmove(dst, src, n * 8); }
void nlCopy128(void* dst, const void* src, size_t n) { std::memmove(dst, src, n * 16); }

int nlRand() {
  // Unsigned wraparound is the modulus. From seed 1 the state becomes 0x41c67ea6 and the first
  // result is 0x41c6.
  g_tavRand.seed = g_tavRand.seed * 0x41c64e6du + 0x3039u;
  return int((g_tavRand.seed >> 16) & 0x7fff);
}

float nlRandF() { return float(nlRand()) * 3.05176e-05f; }
