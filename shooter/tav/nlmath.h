// Numeric helpers of the render library: trigonometry of 16-bit angles on vector unit 0, float
// trigonometry by continued fractions, square roots, vec3 operations, block copies, guarded
// division and the library's random generator.
#pragma once

#include <cstddef>
#include <cstdint>

// A vec3 is three floats.
struct TavVec3 {
  float x, y, z;
};

// The largest float: what the guarded routines return for a division by zero.
constexpr float kTavFloatMax = 3.4028235e38f;

// ---- Vector unit 0 constants --------------------------------------------------------------
// Loads vf20-vf23 with the series coefficients, the angle scale and the sign fold value.
void nlVu0LoadTrigConsts();

// ---- Angle16 trigonometry (low 16 bits: 0x10000 a turn) -----------------------------------
float nlSin(int a);
float nlCos(int a);
// Sine first, then cosine.
void nlSinCos(int a, float* sinOut, float* cosOut);
// Tangent; kTavFloatMax when (a & 0x7fff) is 0x4000.
float nlTanAngle(int a);
// Arctangent of x as an Angle16 in 0..0xffff.
int nlAtanAngle(float x);

// ---- Float trigonometry in radians --------------------------------------------------------
float nlSinF(float x);
float nlCosF(float x);

// ---- Roots and guarded arithmetic ---------------------------------------------------------
float nlSqrt(float x);
// -sqrt(-x) for x < 0, else sqrt(x).
float nlSqrtSigned(float x);
// 1 / sqrt(x); kTavFloatMax for x <= 0.
float nlInvSqrt(float x);
// a / b; 0 when b is 0 (no infinity or NaN reaches the caller).
float nlDivSafe(float a, float b);
// 1 / b; kTavFloatMax (with b's sign) when b is 0.
float nlRecipSafe(float b);

// ---- vec3 ---------------------------------------------------------------------------------
void nlVec3Sub(float* out, const float* a, const float* b);
void nlVec3Add(float* out, const float* a, const float* b);
void nlVec3AddIn(float* a, const float* b);  // a += b
void nlVec3SubIn(float* a, const float* b);  // a -= b
float nlVec3Dot(const float* a, const float* b);
void nlVec3Cross(const float* a, const float* b, float* out);
float nlVec3Length(const float* v);
float nlVec3LengthSq(const float* v);
float nlVec3Dist(const float* a, const float* b);
// Normalises in place; a zero vector stays zero.
void nlVec3Normalize(float* v);
void nlVec3NormalizeTo(const float* v, float* out);
// out = s a + t b
void nlVec3Blend(const float* a, const float* b, float* out, float s, float t);

// ---- Block copies of n units of 1, 2, 4, 8 or 16 bytes ------------------------------------
void nlCopy8(void* dst, const void* src, size_t n);
void nlCopy16(void* dst, const void* src, size_t n);
void nlCopy32(void* dst, const void* src, size_t n);
void nlCopy64(void* dst, const void* src, size_t n);
void nlCopy128(void* dst, const void* src, size_t n);

// ---- Random numbers -----------------------------------------------------------------------
// The generator's state: one seed, 1 at program start.
struct TavRand {
  uint32_t seed;
};
extern TavRand g_tavRand;
// seed := seed * 0x41c64e6d + 0x3039; returns (seed >> 16) & 0x7fff.
int nlRand();
// The next value of the same sequence times 1/32768, in [0, 1).
float nlRandF();
