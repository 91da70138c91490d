// The VU1 microprogram of the render library, as a native routine of the platform's VU1. It
// works only on VU1 data memory (see nlformat.h for its map) and sends GS packets by XGKICK.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dma/gif.h"
#include "platform/dma/vu.h"
#include "platform/gs/gif_tag.h"
#include "platform/gs/receiver.h"
#include "platform/gs/regs.h"
#include "shooter/tav/nlformat.h"
#include "shooter/tav/nlvu1.h"

namespace {

struct V4 {
  float x, y, z, w;
};

V4 Load(vu::Vu& vu, uint32_t qw) {
  V4 v;
  std::memcpy(&v, vu.Floats(qw), 16);
  return v;
}

void Copy(vu::Vu& vu, uint32_t dst, uint32_t src, uint32_t qwc) {
  for (uint32_t i = 0; i < qwc; ++i) std::memmove(vu.Words(dst + i), vu.Words(src + i), 16);
}

// A matrix as its four rows, loaded from VU memory at qw..qw+3.
struct M4 {
  V4 r0, r1, r2, r3;
};

M4 LoadMatrix(vu::Vu& vu, uint32_t m) {
  return M4{Load(vu, m), Load(vu, m + 1), Load(vu, m + 2), Load(vu, m + 3)};
}

// (p, 1) x M or (p, 0) x M.
[[gnu::always_inline]] inline V4 Transform(const M4& m, float x, float y, float z, float w) {
  const V4 &r0 = m.r0, &r1 = m.r1, &r2 = m.r2, &r3 = m.r3;
  return V4{x * r0.x + y * r1.x + z * r2.x + w * r3.x, x * r0.y + y * r1.y + z * r2.y + w * r3.y,
            x * r0.z + y * r1.z + z * r2.z + w * r3.z, x * r0.w + y * r1.w + z * r2.w + w * r3.w};
}

float Clamp(float v, float lo, float hi) { return std::isnan(v) ? lo : std::min(std::max(v, lo), hi); }

// The four lanes at once, each as Transform works it out: ((x r0 + y r1) + z r2) + r3.
[[gnu::always_inline]] inline __m128 TransformPoint(const __m128 rows[4], __m128 p) {
  const __m128 x = _mm_shuffle_ps(p, p, 0x00), y = _mm_shuffle_ps(p, p, 0x55),
               z = _mm_shuffle_ps(p, p, 0xaa);
  __m128 acc = _mm_mul_ps(x, rows[0]);
  acc = _mm_add_ps(acc, _mm_mul_ps(y, rows[1]));
  acc = _mm_add_ps(acc, _mm_mul_ps(z, rows[2]));
  return _mm_add_ps(acc, rows[3]);
}

// Ftoi in four lanes.
[[gnu::always_inline]] inline __m128i Ftoi4(__m128 v) {
  const __m128i t = _mm_cvttps_epi32(v);  // INT32_MIN for what does not fit, and NaN
  const __m128i big = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(2147483520.0f)));
  const __m128i r =
      _mm_or_si128(_mm_andnot_si128(big, t), _mm_and_si128(big, _mm_set1_epi32(INT32_MAX)));
  return _mm_and_si128(r, _mm_castps_si128(_mm_cmpord_ps(v, v)));
}

// Clamp in four lanes: std::max, then std::min, a lane that is not a number gives `lo`.
[[gnu::always_inline]] inline __m128 Clamp4(__m128 v, __m128 lo, __m128 hi) {
  const __m128 c = _mm_min_ps(hi, _mm_max_ps(lo, v));
  const __m128 nan = _mm_cmpunord_ps(v, v);
  return _mm_or_ps(_mm_and_ps(nan, lo), _mm_andnot_ps(nan, c));
}

// Float to integer as FTOI: truncation, saturated to the 32-bit range.
int32_t Ftoi(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483520.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return int32_t(v);
}

uint32_t NextOutput(vu::Vu& vu) {
  uint32_t* sel = vu.Words(kTavVu1OutSel);
  uint32_t out = (sel[0] & 1) ? kTavVu1Out1 : kTavVu1Out0;
  sel[0] ^= 1;
  return out;
}

void PutGifTag(vu::Vu& vu, uint32_t qw, const gif::Tag& tag) {
  uint32_t* w = vu.Words(qw);
  std::memcpy(w, &tag.lo, 8);
  std::memcpy(w + 2, &tag.hi, 8);
}

void PutAd(vu::Vu& vu, uint32_t qw, uint8_t reg, uint64_t value) {
  uint32_t* w = vu.Words(qw);
  std::memcpy(w, &value, 8);
  w[2] = reg;
  w[3] = 0;
}

// ---- slot 2: material ----------------------------------------------------------------------

// A word of the material record by its record offset (the record from byte 4 lies at TOP).
uint32_t MatWord(vu::Vu& vu, uint32_t top, uint32_t offset) {
  uint32_t i = (offset - 4) / 4;
  return vu.Words(top + i / 4)[i % 4];
}
uint64_t MatDword(vu::Vu& vu, uint32_t top, uint32_t offset) {
  return uint64_t(MatWord(vu, top, offset)) | uint64_t(MatWord(vu, top, offset + 4)) << 32;
}

void Material(vu::Vu& vu) {
  uint32_t top = vu.Top();
  uint32_t flags = MatWord(vu, top, kTavMatFlags);
  int32_t tex = int32_t(MatWord(vu, top, kTavMatTexIndex));
  uint32_t colour = MatWord(vu, top, kTavMatColour);
  uint32_t* state = vu.Words(kTavVu1Material);
  state[0] = colour;
  state[1] = flags;
  state[2] = uint32_t(tex);

  uint32_t out = NextOutput(vu);
  uint32_t q = out + 1;
  if (tex >= 0) {
    PutAd(vu, q++, gs::kTEXFLUSH, 0);
    PutAd(vu, q++, gs::kTEX0_1, MatDword(vu, top, kTavMatTex0));
    PutAd(vu, q++, gs::kTEX1_1, MatDword(vu, top, kTavMatTex1));
    PutAd(vu, q++, gs::kCLAMP_1, MatDword(vu, top, kTavMatClamp));
    if (flags & kTavMatFlagMip) {
      PutAd(vu, q++, gs::kMIPTBP1_1, MatDword(vu, top, kTavMatMiptbp1));
      PutAd(vu, q++, gs::kMIPTBP2_1, MatDword(vu, top, kTavMatMiptbp2));
    }
  }
  // The material's ALPHA word holds A, B, C and D; its FIX word the fixed alpha.
  uint64_t alpha = uint64_t(MatWord(vu, top, kTavMatAlpha)) |
                   uint64_t(MatWord(vu, top, kTavMatFix) & 0xff) << 32;
  PutAd(vu, q++, gs::kALPHA_1, alpha);
  uint32_t nloop = q - out - 1;
  PutGifTag(vu, out, gif::MakeAdTag(nloop));
  vu.Xgkick(out);
}

// ---- slot 4: primitive block ---------------------------------------------------------------

struct Light {
  V4 colour, colour2, dir, pos, atten;
};

// The light reaching a model-space point with a model-space normal (ambient included).
V4 Lighting(vu::Vu& vu, const V4& p, const V4& n) {
  const uint32_t* head = vu.Words(kTavVu1Light);
  uint32_t mask = head[0] & 0xffff;
  V4 amb = Load(vu, kTavVu1Light + 1);
  V4 sum{amb.x, amb.y, amb.z, 0};
  int count = __builtin_popcount(mask);
  for (int i = 0; i < count && i < 4; ++i) {
    uint32_t base = kTavVu1Light + 2 + uint32_t(i) * 5;
    Light l{Load(vu, base), Load(vu, base + 1), Load(vu, base + 2), Load(vu, base + 3),
            Load(vu, base + 4)};
    int type = int32_t(vu.Words(base)[3]);
    float k = 0;
    if (type == 2) {
      k = -(n.x * l.dir.x + n.y * l.dir.y + n.z * l.dir.z);
    } else if (type == 3 || type == 4) {
      float lx = l.pos.x - p.x, ly = l.pos.y - p.y, lz = l.pos.z - p.z;
      float d = std::sqrt(lx * lx + ly * ly + lz * lz);
      if (d > 0) {
        lx /= d;
        ly /= d;
        lz /= d;
      }
      k = n.x * lx + n.y * ly + n.z * lz;
      float att = l.atten.x + l.atten.y * d + l.atten.z * d * d;
      k = att > 0 ? k / att : k;
      if (type == 4) {
        // The block holds the spot direction negated: towards the light. w: the cone's cosine
        // limit; outside the cone no light.
        float c = lx * l.dir.x + ly * l.dir.y + lz * l.dir.z;
        if (c < l.dir.w) k = 0;
      }
    }
    k = std::max(k, 0.0f);
    sum.x += l.colour.x * k;
    sum.y += l.colour.y * k;
    sum.z += l.colour.z * k;
  }
  return sum;
}

// Whether a clip-space point (in lanes) lies outside the guard band: before the near plane
// (proj[1].w), or x or y past it. proj[5] = (-cx, -cy, ., G/2) of the guard band.
[[gnu::always_inline]] inline bool Outside(__m128 c, float near, __m128 band, float half) {
  const float w = _mm_cvtss_f32(_mm_shuffle_ps(c, c, 0xff));
  if (!(w >= near)) return true;
  // x + (-cx) w and y + (-cy) w against G/2 w, each as a product and a sum.
  const __m128 wv = _mm_set1_ps(w);
  const __m128 g = _mm_add_ps(c, _mm_mul_ps(band, wv));
  const __m128 gw = _mm_set1_ps(half * w);
  const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), g);
  return (_mm_movemask_ps(_mm_cmpgt_ps(magnitude, gw)) & 3) != 0;
}

// Whether the kick of vertex i draws nothing because one of its primitive's vertices lies
// outside the guard band.
[[gnu::always_inline]] inline bool Culled(uint32_t type, uint32_t i, const uint8_t* out) {
  switch (type) {
    case gs::kPoint: return out[i];
    case gs::kLine:
    case gs::kSprite: return (i & 1) && (out[i] || out[i - 1]);
    case gs::kLineStrip: return i >= 1 && (out[i] || out[i - 1]);
    case gs::kTriangle: return i % 3 == 2 && (out[i] || out[i - 1] || out[i - 2]);
    case gs::kTriangleStrip: return i >= 2 && (out[i] || out[i - 1] || out[i - 2]);
    case gs::kTriangleFan: return i >= 2 && (out[i] || out[i - 1] || out[0]);
    default: return out[i];
  }
}

// What holds for a whole block, in lanes: the matrices (rows, lane x first), row A and the
// material colour, the guard band and the fog.
struct BlockLanes {
  __m128 clipRows[4], viewRows[4];
  __m128 rowA, mat;
  __m128 band;     // (-cx, -cy, 0, 0) of the guard band
  float near, bandHalf;
  __m128 fogDir;   // (x, y, z, 0)
  float fogScale, fogOffset;
  uint32_t type, flags;
  // The same, each element in all four lanes, for four vertices at once (matrix row r, column c
  // at [r][c]).
  __m128 clip4[4][4], view4[4][3];
  __m128 band4x, band4y, near4, half4, fog4x, fog4y, fog4z, fogScale4, fogOffset4;
};

// Element i of v in all four lanes.
[[gnu::always_inline]] inline __m128 Splat(__m128 v, int i) {
  float e[4];
  _mm_storeu_ps(e, v);
  return _mm_set1_ps(e[i]);
}

// FTOI of a depth clamped to 0..4294967040 (as uint32_t(int64_t(z)) takes it), four lanes.
[[gnu::always_inline]] inline __m128i DepthToUint4(__m128 z) {
  const __m128 top = _mm_set1_ps(2147483648.0f);
  const __m128 big = _mm_cmpge_ps(z, top);
  const __m128i low = _mm_cvttps_epi32(_mm_sub_ps(z, _mm_and_ps(big, top)));  // exact: integers
  return _mm_xor_si128(low, _mm_and_si128(_mm_castps_si128(big), _mm_set1_epi32(INT32_MIN)));
}

// Rows of four 32-bit lanes turned into columns (a bit-for-bit move).
[[gnu::always_inline]] inline void Transpose(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  __m128 fa = _mm_castsi128_ps(a), fb = _mm_castsi128_ps(b), fc = _mm_castsi128_ps(c),
         fd = _mm_castsi128_ps(d);
  _MM_TRANSPOSE4_PS(fa, fb, fc, fd);
  a = _mm_castps_si128(fa), b = _mm_castps_si128(fb), c = _mm_castps_si128(fc),
  d = _mm_castps_si128(fd);
}

// The block's vertices: each one's screen position in its fifth quadword and its four packet
// quadwords (ST, RGBAQ, FOG, XYZ2) from out + 1. kLit: the block's colours take the lights.
template <bool kLit>
void BlockVertices(vu::Vu& vu, const BlockLanes& k, uint32_t top, uint32_t first, uint32_t n,
                   uint32_t out, uint8_t* outside) {
  const __m128 zero = _mm_setzero_ps(), c255 = _mm_set1_ps(255.0f);
  const __m128i byteMask = _mm_set1_epi32(0xff);
  uint8_t* const data = vu.Data();
  const uint32_t qmask = vu.DataQwords() - 1;
  auto at = [&](uint32_t qw) { return data + (qw & qmask) * 16; };
  for (uint32_t i = first; i < n; ++i) {
    uint32_t v = top + 4 + 5 * i;
    const __m128 pv = _mm_loadu_ps(reinterpret_cast<const float*>(at(v)));
    const __m128 cv = TransformPoint(k.clipRows, pv);
    const __m128 viewv = TransformPoint(k.viewRows, pv);
    outside[i] = Outside(cv, k.near, k.band, k.bandHalf) ? 1 : 0;

    // Colour: vertex colour x light x row A x material colour.
    __m128 colour = _mm_cvtepi32_ps(
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at(v + 2))), byteMask));
    if constexpr (kLit) {
      V4 nrm;
      if (k.flags & kTavBlockFlagFloatNormals) {
        nrm = Load(vu, v + 1);
      } else {
        const int32_t* nw = reinterpret_cast<const int32_t*>(vu.Words(v + 1));
        nrm = V4{float(nw[0]) / 127.0f, float(nw[1]) / 127.0f, float(nw[2]) / 127.0f, 0};
      }
      V4 light = Lighting(vu, Load(vu, v), nrm);
      colour = _mm_mul_ps(colour, _mm_setr_ps(light.x, light.y, light.z, 1.0f));
    }
    colour = Clamp4(_mm_mul_ps(_mm_mul_ps(colour, k.rowA), k.mat), zero, c255);

    // Fog: distance along the fog direction in view space (the camera looks down -z), the
    // products summed x, y, then z.
    const __m128 along = _mm_mul_ps(viewv, k.fogDir);
    const float dist = -(_mm_cvtss_f32(_mm_add_ss(along, _mm_shuffle_ps(along, along, 0x55))) +
                         _mm_cvtss_f32(_mm_movehl_ps(along, along)));
    float t = Clamp(dist * k.fogScale + k.fogOffset, 0, 1);
    uint32_t f = uint32_t(Ftoi(255.0f * (1.0f - t) + 0.5f)) & 0xff;

    // Divide and convert: x, y with four fractional bits, depth as an integer.
    const float cw = _mm_cvtss_f32(_mm_shuffle_ps(cv, cv, 0xff));
    float q = cw != 0 ? 1.0f / cw : 0.0f;
    const __m128 qv = _mm_set1_ps(q);
    const __m128 cq = _mm_mul_ps(cv, qv);
    const __m128i sxyv = Ftoi4(_mm_mul_ps(cq, _mm_set1_ps(16.0f)));
    const int32_t sx = _mm_cvtsi128_si32(sxyv), sy = _mm_cvtsi128_si32(_mm_srli_si128(sxyv, 4));
    float zf = Clamp(_mm_cvtss_f32(_mm_movehl_ps(cq, cq)), 0, 4294967040.0f);
    uint32_t z = uint32_t(int64_t(zf));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at(v + 4)),
                     _mm_setr_epi32(sx, sy, int32_t(z), outside[i]));

    uint32_t o = out + 1 + 4 * i;
    // ST: (u q, v q, q, 0).
    const __m128 uvq = _mm_mul_ps(_mm_loadu_ps(reinterpret_cast<const float*>(at(v + 3))), qv);
    _mm_storeu_ps(reinterpret_cast<float*>(at(o)), _mm_movelh_ps(uvq, _mm_unpacklo_ps(qv, zero)));
    // The colours lie in 0..255 once clamped: truncation is FTOI's result.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at(o + 1)), _mm_cvttps_epi32(colour));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at(o + 2)), _mm_setr_epi32(0, 0, 0, int32_t(f << 4)));
    // The kick of this vertex depends on it and the ones before it only.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at(o + 3)),
                     _mm_setr_epi32(sx & 0xffff, sy & 0xffff, int32_t(z),
                                    Culled(k.type, i, outside) ? 1 << 15 : 0));
  }
}

// Unlit vertices first..first+3 as BlockVertices<false> makes them, one vertex a lane: the same
// float operations in the same order for each.
void UnlitFour(vu::Vu& vu, const BlockLanes& k, uint32_t top, uint32_t first, uint32_t out,
               uint8_t* outside) {
  uint8_t* const data = vu.Data();
  const uint32_t qmask = vu.DataQwords() - 1;
  auto at = [&](uint32_t qw) { return data + (qw & qmask) * 16; };
  const uint32_t v0 = top + 4 + 5 * first;
  auto loadf = [&](uint32_t qw) { return _mm_loadu_ps(reinterpret_cast<const float*>(at(qw))); };
  __m128 x = loadf(v0), y = loadf(v0 + 5), z = loadf(v0 + 10), w = loadf(v0 + 15);
  _MM_TRANSPOSE4_PS(x, y, z, w);
  // ((x r0 + y r1) + z r2) + r3 for column c.
  auto column = [&](const __m128* m0, const __m128* m1, const __m128* m2, const __m128* m3, int c) {
    __m128 acc = _mm_mul_ps(x, m0[c]);
    acc = _mm_add_ps(acc, _mm_mul_ps(y, m1[c]));
    acc = _mm_add_ps(acc, _mm_mul_ps(z, m2[c]));
    return _mm_add_ps(acc, m3[c]);
  };
  const __m128 cx = column(k.clip4[0], k.clip4[1], k.clip4[2], k.clip4[3], 0),
               cy = column(k.clip4[0], k.clip4[1], k.clip4[2], k.clip4[3], 1),
               cz = column(k.clip4[0], k.clip4[1], k.clip4[2], k.clip4[3], 2),
               cw = column(k.clip4[0], k.clip4[1], k.clip4[2], k.clip4[3], 3);
  const __m128 vx = column(k.view4[0], k.view4[1], k.view4[2], k.view4[3], 0),
               vy = column(k.view4[0], k.view4[1], k.view4[2], k.view4[3], 1),
               vz = column(k.view4[0], k.view4[1], k.view4[2], k.view4[3], 2);

  // Outside: before the near plane, or x or y past the guard band.
  const __m128 sign = _mm_set1_ps(-0.0f);
  const __m128 gx = _mm_add_ps(cx, _mm_mul_ps(k.band4x, cw)),
               gy = _mm_add_ps(cy, _mm_mul_ps(k.band4y, cw)), gw = _mm_mul_ps(k.half4, cw);
  const __m128 away = _mm_or_ps(_mm_cmpnge_ps(cw, k.near4),
                                _mm_or_ps(_mm_cmpgt_ps(_mm_andnot_ps(sign, gx), gw),
                                          _mm_cmpgt_ps(_mm_andnot_ps(sign, gy), gw)));
  const int awayBits = _mm_movemask_ps(away);
  for (uint32_t j = 0; j < 4; ++j) outside[first + j] = uint8_t((awayBits >> j) & 1);

  // Fog.
  const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vx, k.fog4x), _mm_mul_ps(vy, k.fog4y)),
                                _mm_mul_ps(vz, k.fog4z));
  const __m128 dist = _mm_xor_ps(sum, sign);
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 t = Clamp4(_mm_add_ps(_mm_mul_ps(dist, k.fogScale4), k.fogOffset4),
                          _mm_setzero_ps(), one);
  const __m128i f = _mm_slli_epi32(
      _mm_and_si128(Ftoi4(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(255.0f), _mm_sub_ps(one, t)),
                                     _mm_set1_ps(0.5f))),
                    _mm_set1_epi32(0xff)),
      4);

  // Divide and convert.
  const __m128 q = _mm_and_ps(_mm_div_ps(one, cw), _mm_cmpneq_ps(cw, _mm_setzero_ps()));
  const __m128 sixteen = _mm_set1_ps(16.0f);
  const __m128i sx = Ftoi4(_mm_mul_ps(_mm_mul_ps(cx, q), sixteen)),
                sy = Ftoi4(_mm_mul_ps(_mm_mul_ps(cy, q), sixteen));
  const __m128i zi =
      DepthToUint4(Clamp4(_mm_mul_ps(cz, q), _mm_setzero_ps(), _mm_set1_ps(4294967040.0f)));

  // Screen positions into the vertices' fifth quadwords.
  __m128i r0 = sx, r1 = sy, r2 = zi,
          r3 = _mm_and_si128(_mm_castps_si128(away), _mm_set1_epi32(1));
  Transpose(r0, r1, r2, r3);
  const __m128i res[4] = {r0, r1, r2, r3};
  for (uint32_t j = 0; j < 4; ++j) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at(v0 + 5 * j + 4)), res[j]);
  }

  // The packet: ST, RGBAQ, FOG, XYZ2 for each vertex.
  const __m128i low16 = _mm_set1_epi32(0xffff);
  alignas(16) int32_t cull[4];
  for (uint32_t j = 0; j < 4; ++j) cull[j] = Culled(k.type, first + j, outside) ? 1 << 15 : 0;
  __m128i p0 = _mm_and_si128(sx, low16), p1 = _mm_and_si128(sy, low16), p2 = zi,
          p3 = _mm_load_si128(reinterpret_cast<const __m128i*>(cull));
  Transpose(p0, p1, p2, p3);
  const __m128i xyz[4] = {p0, p1, p2, p3};
  const __m128i zeroi = _mm_setzero_si128();
  const __m128i flo = _mm_unpacklo_epi32(zeroi, f), fhi = _mm_unpackhi_epi32(zeroi, f);
  const __m128i fogq[4] = {_mm_unpacklo_epi64(zeroi, flo), _mm_unpackhi_epi64(zeroi, flo),
                           _mm_unpacklo_epi64(zeroi, fhi), _mm_unpackhi_epi64(zeroi, fhi)};
  const __m128 zero = _mm_setzero_ps(), c255 = _mm_set1_ps(255.0f);
  const __m128i byteMask = _mm_set1_epi32(0xff);
  float qs[4];
  _mm_storeu_ps(qs, q);
  for (uint32_t j = 0; j < 4; ++j) {
    const uint32_t v = v0 + 5 * j, o = out + 1 + 4 * (first + j);
    const __m128 qv = _mm_set1_ps(qs[j]);
    const __m128 uvq = _mm_mul_ps(loadf(v + 3), qv);
    _mm_storeu_ps(reinterpret_cast<float*>(at(o)), _mm_movelh_ps(uvq, _mm_unpacklo_ps(qv, zero)));
    const __m128 colour = _mm_cvtepi32_ps(
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at(v + 2))), byteMask));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at(o + 1)),
                     _mm_cvttps_epi32(Clamp4(_mm_mul_ps(_mm_mul_ps(colour, k.rowA), k.mat), zero, c255)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at(o + 2)), fogq[j]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at(o + 3)), xyz[j]);
  }
}

void Block(vu::Vu& vu) {
  uint32_t top = vu.Top();
  uint32_t n = vu.Words(top)[0];
  uint32_t flags = vu.Words(top + 1)[0];
  uint32_t prim_word = vu.Words(top + 2)[0];
  if (n == 0) return;
  n = std::min(n, kTavMaxBlockVertices);

  const uint32_t hdr = kTavVu1Header;
  V4 rowA = Load(vu, hdr + 1);
  // The block's vertices and packet lie below the header: its matrices hold for the whole block.
  const M4 toClip = LoadMatrix(vu, hdr + 3), toView = LoadMatrix(vu, hdr + 7);
  V4 proj[11];
  for (uint32_t i = 0; i < 11; ++i) proj[i] = Load(vu, kTavVu1Proj + i);
  V4 fog = Load(vu, kTavVu1Fog + 2);
  V4 fogdir = Load(vu, kTavVu1Fog + 3);
  uint32_t mat = vu.Words(kTavVu1Material)[0];
  float mr = float(mat & 0xff) / 128.0f, mg = float((mat >> 8) & 0xff) / 128.0f,
        mb = float((mat >> 16) & 0xff) / 128.0f, ma = float(mat >> 24) / 128.0f;

  uint32_t out = NextOutput(vu);
  BlockLanes k;
  std::memcpy(k.clipRows, &toClip, sizeof k.clipRows);
  std::memcpy(k.viewRows, &toView, sizeof k.viewRows);
  k.rowA = _mm_setr_ps(rowA.x, rowA.y, rowA.z, rowA.w);
  k.mat = _mm_setr_ps(mr, mg, mb, ma);
  k.band = _mm_setr_ps(proj[5].x, proj[5].y, 0, 0);
  k.near = proj[1].w;
  k.bandHalf = proj[5].w;
  k.fogDir = _mm_setr_ps(fogdir.x, fogdir.y, fogdir.z, 0);
  k.fogScale = fog.x;
  k.fogOffset = fog.y;
  k.type = (prim_word >> 15) & 7;
  k.flags = flags;
  uint8_t outside[kTavMaxBlockVertices] = {};
  if (flags & kTavBlockFlagUnlit) {
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) k.clip4[r][c] = Splat(k.clipRows[r], c);
      for (int c = 0; c < 3; ++c) k.view4[r][c] = Splat(k.viewRows[r], c);
    }
    k.band4x = _mm_set1_ps(proj[5].x);
    k.band4y = _mm_set1_ps(proj[5].y);
    k.near4 = _mm_set1_ps(k.near);
    k.half4 = _mm_set1_ps(k.bandHalf);
    k.fog4x = _mm_set1_ps(fogdir.x);
    k.fog4y = _mm_set1_ps(fogdir.y);
    k.fog4z = _mm_set1_ps(fogdir.z);
    k.fogScale4 = _mm_set1_ps(k.fogScale);
    k.fogOffset4 = _mm_set1_ps(k.fogOffset);
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) UnlitFour(vu, k, top, i, out, outside);
    BlockVertices<false>(vu, k, top, i, n, out, outside);
  } else {
    BlockVertices<true>(vu, k, top, 0, n, out, outside);
  }
  // PACKED, NREG 4: ST, RGBAQ, FOG, XYZ2; PRE and PRIM from the block's tag word (bits 14-25).
  const gif::Tag tag = gif::MakeTag(
      n, true, (prim_word >> 14) & 1, (prim_word >> 15) & 0x7ff, gif::kPacked, 4,
      gif::RegList({gif::kDescSt, gif::kDescRgbaq, gif::kDescFog, gif::kDescXyz2}));
  PutGifTag(vu, out, tag);
  vu.Xgkick(out);
}

// ---- slot 10: fog --------------------------------------------------------------------------

void Fog(vu::Vu& vu) {
  uint32_t top = vu.Top();
  Copy(vu, kTavVu1Fog, top, 4);
  // Quadwords 0-1: the FOGCOL packet, kicked from the program's own copy.
  uint32_t out = NextOutput(vu);
  Copy(vu, out, kTavVu1Fog, 2);
  vu.Xgkick(out);
}

}  // namespace

void nlVu1Program(vu::Vu& vu1, uint32_t entry) {
  switch (entry) {
    case kTavSlotObject: Copy(vu1, kTavVu1Sphere, vu1.Top(), 1); break;
    case kTavSlotMaterial: Material(vu1); break;
    case kTavSlotBlock: Block(vu1); break;
    case kTavSlotLight: Copy(vu1, kTavVu1Light, vu1.Top(), 22); break;
    case kTavSlotHeader: Copy(vu1, kTavVu1Header, vu1.Top(), 11); break;
    case kTavSlotFog: Fog(vu1); break;
    case kTavSlotProjection: Copy(vu1, kTavVu1Proj, vu1.Top(), 11); break;
    default: break;  // slot 14 and addresses inside the bodies: nothing
  }
}
