// The pixels of the rasterizer's pipelines: the memory access of each buffer kind, the texture
// unit, the per-pixel tests, blend and writes, as templates specialised by frame kind, depth
// kind and texel kind; the triangle and sprite walks over them are in raster_triangle.h and
// raster_sprite.h, their table in raster_pipelines.h. Internal to the rasterizer.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include <smmintrin.h>

#include "platform/gs/band_drawing.h"
#include "platform/gs/raster.h"
#include "platform/gs/raster_math.h"

namespace gs::pipeline {

// floor(n / d) for d > 0 while n steps by a fixed amount, kept as quotient and remainder.
struct FloorStep {
  int64_t q = 0, r = 0, dq = 0, dr = 0, d = 1;
  void Init(int64_t n, int64_t step, int64_t den) {
    d = den;
    q = FloorDiv(n, d);
    r = n - q * d;
    dq = FloorDiv(step, d);
    dr = step - dq * d;
  }
  void Step() {
    q += dq;
    r += dr;
    if (r >= d) {
      r -= d;
      ++q;
    }
  }
};

// Exact division by a fixed divisor 1 <= d < 2^31 of numerators below 2^63, as a multiply by
// ceil(2^(63 + l) / d) and a shift (l = ceil(log2 d)).
struct Divider {
  uint64_t m = 0;
  int shift = 0;
  explicit Divider(uint64_t d) {
    int l = d <= 1 ? 0 : 64 - __builtin_clzll(d - 1);
    unsigned __int128 p = static_cast<unsigned __int128>(1) << (63 + l);
    m = static_cast<uint64_t>((p + d - 1) / d);
    shift = 63 + l;
  }
  uint64_t operator()(uint64_t n) const {
    return static_cast<uint64_t>((static_cast<unsigned __int128>(n) * m) >> shift);
  }
};
constexpr int64_t kDividerLimit = int64_t{1} << 31;

// Eight integer attributes of a triangle along a span, each floor(N / area) for a numerator N
// that steps by a fixed amount per pixel, kept exactly as quotient and remainder in 32-bit
// lanes: the quotient modulo 2^32 (every attribute is taken as 32 bits or fewer), the remainder
// in [0, area). Lanes 0-3 hold r, g, b, a; lanes 4-7 z, f, u, v. Needs 1 <= area < 2^31.
struct SpanSteps {
  __m128i q[2] = {}, r[2] = {};
  __m128i dq1[2] = {}, dr_less[2] = {};  // the quotient's step plus one, the remainder's less the area
  __m128i area = _mm_set1_epi32(1);
  // The steps per pixel, from each numerator's change `dx` (lane by lane).
  void SetSteps(const int64_t* dx, int64_t den) {
    alignas(16) int32_t dq[8], dr[8];
    for (int i = 0; i < 8; ++i) {
      int64_t qq = FloorDiv(dx[i], den);
      dq[i] = int32_t(uint32_t(uint64_t(qq) + 1));
      dr[i] = int32_t(dx[i] - qq * den - den);
    }
    for (int h = 0; h < 2; ++h) {
      dq1[h] = _mm_load_si128(reinterpret_cast<const __m128i*>(dq + 4 * h));
      dr_less[h] = _mm_load_si128(reinterpret_cast<const __m128i*>(dr + 4 * h));
    }
    area = _mm_set1_epi32(int32_t(den));
  }
  // The attributes at the span's first pixel, from their numerators there (each below 2^63).
  void Start(const uint64_t* n, const Divider& div, uint64_t den) {
    alignas(16) uint32_t qq[8], rr[8];
    for (int i = 0; i < 8; ++i) {
      uint64_t v = div(n[i]);
      qq[i] = uint32_t(v);
      rr[i] = uint32_t(n[i] - v * den);
    }
    for (int h = 0; h < 2; ++h) {
      q[h] = _mm_load_si128(reinterpret_cast<const __m128i*>(qq + 4 * h));
      r[h] = _mm_load_si128(reinterpret_cast<const __m128i*>(rr + 4 * h));
    }
  }
  // On to the next pixel: r + dr lies below 2 x area, so r + dr - area fits a signed lane and
  // its sign tells whether the quotient gains the extra one.
  void Step() {
    for (int h = 0; h < 2; ++h) {
      const __m128i t = _mm_add_epi32(r[h], dr_less[h]);
      const __m128i below = _mm_srai_epi32(t, 31);
      r[h] = _mm_add_epi32(t, _mm_and_si128(below, area));
      q[h] = _mm_add_epi32(_mm_add_epi32(q[h], dq1[h]), below);
    }
  }
};

// ---- Memory in each unit, with the memory's own wrap --------------------------------------

constexpr uint32_t kByteMask = LocalMemory::kBytes - 1;
inline uint32_t Load32(const uint8_t* m, uint32_t a) {
  uint32_t v;
  std::memcpy(&v, m + ((a * 4) & kByteMask), 4);
  return v;
}
inline void Store32(uint8_t* m, uint32_t a, uint32_t v) { std::memcpy(m + ((a * 4) & kByteMask), &v, 4); }
inline uint32_t Load16(const uint8_t* m, uint32_t a) {
  uint16_t v;
  std::memcpy(&v, m + ((a * 2) & kByteMask), 2);
  return v;
}
inline void Store16(uint8_t* m, uint32_t a, uint32_t v) {
  uint16_t h = static_cast<uint16_t>(v);
  std::memcpy(m + ((a * 2) & kByteMask), &h, 2);
}

// Buffer formats with a pipeline of their own (frame: 32, 24, any; depth: none touched, 32, 24,
// any).
constexpr int kBuf32 = 0, kBuf24 = 1, kBufAny = 2, kBufKinds = 3;
constexpr int kDepthOff = 0, kDepth32 = 1, kDepth24 = 2, kDepthAny = 3, kDepthKinds = 4;

// A pixel of a frame or depth buffer as ReadPixel gives it, by unit address.
inline uint32_t ReadBuffer(const uint8_t* m, uint32_t psm, uint32_t a) {
  if (Is16(psm)) return Load16(m, a);
  uint32_t w = Load32(m, a);
  return Is24(psm) ? w & 0xffffff : w;
}
// And as WritePixel stores it (24-bit formats keep the top byte).
inline void WriteBuffer(uint8_t* m, uint32_t psm, uint32_t a, uint32_t v) {
  if (Is16(psm)) {
    Store16(m, a, v);
  } else if (Is24(psm)) {
    Store32(m, a, (Load32(m, a) & 0xff000000u) | (v & 0xffffff));
  } else {
    Store32(m, a, v);
  }
}
// The same for a buffer of a known kind (kBuf32 or kDepth32, kBuf24 or kDepth24, any).
template <bool k32, bool k24>
inline uint32_t ReadKnown(const uint8_t* m, uint32_t psm, uint32_t a) {
  if constexpr (k32) return Load32(m, a);
  else if constexpr (k24) return Load32(m, a) & 0xffffff;
  else return ReadBuffer(m, psm, a);
}
template <bool k32, bool k24>
inline void WriteKnown(uint8_t* m, uint32_t psm, uint32_t a, uint32_t v) {
  if constexpr (k32) Store32(m, a, v);
  else if constexpr (k24) Store32(m, a, (Load32(m, a) & 0xff000000u) | (v & 0xffffff));
  else WriteBuffer(m, psm, a, v);
}


inline Fragment FromVertex(const Vertex& v) {
  return Fragment{v.r, v.g, v.b, v.a, v.z, v.f, int32_t(v.u), int32_t(v.v), v.s, v.t, v.q};
}

// The drawing area of a primitive: the scissor within the band.
struct Clip {
  int x0, x1, y0, y1;
};

// A row's address parts in the frame and depth buffers.
struct Row {
  int y;
  uint32_t frame, z;
  const uint32_t* frame_col;
  const uint32_t* z_col;
};

inline Row RowAt(const RasterState& s, int y) {
  Row r{y, 0, 0, nullptr, nullptr};
  r.frame = s.frame_table->RowBase(s.fbp, s.fbw, uint32_t(y));
  r.frame_col = s.frame_table->Column(uint32_t(y));
  if (s.z_table) {
    r.z = s.z_table->RowBase(s.zbp, s.fbw, uint32_t(y));
    r.z_col = s.z_table->Column(uint32_t(y));
  }
  return r;
}

// Asks for the cache lines of pixels x0..x1 of row y in the frame and depth buffers (a
// column of 8 pixels shares a line), so that they arrive while the row before is drawn.
inline void PrefetchRow(const RasterState& s, const uint8_t* m, int y, int x0, int x1) {
  if (y > 2047) return;
  const Row row = RowAt(s, y);
  const int frame_shift = Is16(s.fpsm) ? 1 : 2, z_shift = Is16(s.zpsm) ? 1 : 2;
  auto line = [m](uint32_t unit_addr, int shift) {
    _mm_prefetch(reinterpret_cast<const char*>(m + ((unit_addr << shift) & kByteMask)), _MM_HINT_T0);
  };
  for (int x = x0 & ~7; x <= x1; x += 8) {
    line(row.frame + row.frame_col[x & 2047], frame_shift);
    if (row.z_col) line(row.z + row.z_col[x & 2047], z_shift);
  }
}

inline bool RowMasked(const RasterState& s, int y) {
  return (s.scanmsk == 2 && !(y & 1)) || (s.scanmsk == 3 && (y & 1));
}

// ---- Texture unit -------------------------------------------------------------------------

inline int WrapTexel(const TexelWrap& w, int c) {
  int v = (c & w.and_mask) | w.or_mask;
  return std::min(std::max(v, w.lo), w.hi);
}

inline TexelWrap MakeWrap(uint32_t mode, int size, int lo, int hi) {
  constexpr int kMin = -0x7fffffff - 1, kMax = 0x7fffffff;
  switch (mode) {
    case 0: return {size - 1, 0, kMin, kMax};  // repeat
    case 1: return {-1, 0, 0, size - 1};       // clamp
    case 2: return {-1, 0, lo, hi};            // region clamp
    default: return {lo, hi, kMin, kMax};      // region repeat
  }
}

// A texel row of a level (0 <= y < 1024): its address part and its column table.
struct TexelRow {
  uint32_t base;
  const uint32_t* column;
  uint32_t Addr(int x) const { return base + column[uint32_t(x)]; }
};
inline TexelRow TexelRowAt(const AddressTable& t, const TextureLevel& L, int y) {
  uint32_t uy = uint32_t(y);
  return {L.base + (uy >> t.page_h_shift) * L.page_row +
              t.row_part[uy & ((1u << t.page_h_shift) - 1)],
          t.column[uy & t.column_rows_mask]};
}

inline uint32_t Expand16(const RasterState& s, uint32_t c) {
  uint32_t r = (c & 0x1f) << 3, g = ((c >> 5) & 0x1f) << 3, b = ((c >> 10) & 0x1f) << 3;
  uint32_t al = (c & 0x8000) ? s.ta1 : ((s.aem && (c & 0x7fff) == 0) ? 0 : s.ta0);
  return r | g << 8 | b << 16 | al << 24;
}

// Texel formats with a pipeline of their own (flat: the texels of a flat texture).
constexpr int kTexNone = 0, kTex8 = 1, kTex32 = 2, kTexAny = 3, kTexFlat = 4, kTexKinds = 5;

// The colour of the texel at unit address `a`.
template <int T>
inline uint32_t TexelAt(const RasterState& s, const uint8_t* m, uint32_t a) {
  if constexpr (T == kTex8) {
    return s.palette[m[a & kByteMask]];
  } else if constexpr (T == kTex32) {
    return Load32(m, a);
  } else {
    switch (s.tpsm) {
      case kPSMCT32: case kPSMZ32: return Load32(m, a);
      case kPSMCT24: case kPSMZ24: {
        uint32_t rgb = Load32(m, a) & 0xffffff;
        return rgb | ((s.aem && rgb == 0) ? 0 : s.ta0) << 24;
      }
      case kPSMCT16: case kPSMCT16S: case kPSMZ16: case kPSMZ16S: return Expand16(s, Load16(m, a));
      case kPSMT8: return s.palette[m[a & kByteMask]];
      case kPSMT4: {
        uint8_t b = m[(a >> 1) & kByteMask];
        return s.palette[(a & 1) ? b >> 4 : b & 0xf];
      }
      case kPSMT8H: return s.palette[Load32(m, a) >> 24];
      case kPSMT4HL: return s.palette[(Load32(m, a) >> 24) & 0xf];
      case kPSMT4HH: return s.palette[Load32(m, a) >> 28];
      default: return 0;
    }
  }
}

// The four channels of four texels at once, in 16-bit lanes: the top pair weighted by the
// column fraction in lanes 0-3, the bottom pair in lanes 4-7, then the rows by the row fraction
// (no lane passes 16 x 255 x 16, so every lane holds its exact value).
inline uint32_t Bilerp(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fu,
                       uint32_t fv) {
  const __m128i left = _mm_cvtepu8_epi16(_mm_set_epi32(0, 0, int(c01), int(c00)));
  const __m128i right = _mm_cvtepu8_epi16(_mm_set_epi32(0, 0, int(c11), int(c10)));
  const short wu = short(16 - fu), u = short(fu), wv = short(16 - fv), v = short(fv);
  const __m128i rows = _mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(wu)),
                                     _mm_mullo_epi16(right, _mm_set1_epi16(u)));
  const __m128i weighted = _mm_mullo_epi16(rows, _mm_set_epi16(v, v, v, v, wv, wv, wv, wv));
  const __m128i sum = _mm_add_epi16(weighted, _mm_srli_si128(weighted, 8));
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_srli_epi16(sum, 8), sum)));
}

#define GS_INLINE [[gnu::always_inline]] inline

template <int T>
GS_INLINE void Texture(const RasterState& s, const uint8_t* m, const Fragment& frag, int& r, int& g,
                    int& b, int& a) {
  int32_t u16, v16;
  if (s.fst) {
    u16 = frag.u;
    v16 = frag.v;
  } else {
    // S and T side by side, each through the same operations as alone; the conversion gives
    // INT32_MIN beyond the 32-bit range and for NaN, as FloorToInt32 does.
    double qq = frag.q == 0 ? 1e-30 : frag.q;
    const __m128d st = _mm_set_pd(frag.t, frag.s);
    const __m128d size = _mm_loadu_pd(s.size_st);
    const __m128d scaled =
        _mm_mul_pd(_mm_mul_pd(_mm_div_pd(st, _mm_set1_pd(qq)), size), _mm_set1_pd(16.0));
    const __m128i uv = _mm_cvttpd_epi32(_mm_floor_pd(scaled));
    u16 = _mm_cvtsi128_si32(uv);
    v16 = _mm_extract_epi32(uv, 1);
  }
  bool linear = s.fixed_linear;
  int level = s.fixed_level;
  if (T == kTexAny && s.lod_per_pixel) {
    double lod;
    if (s.lcm) {
      lod = s.lod_k;
    } else {
      double aq = std::fabs(frag.q);
      lod = (aq > 0 ? -std::log2(aq) : 127.0) * double(1 << s.lod_l) + s.lod_k;
    }
    level = 0;
    if (lod <= 0) {
      linear = s.mmag != 0;
    } else {
      linear = s.mmin == 1 || s.mmin == 4 || s.mmin == 5;
      if (s.mmin >= 2) level = std::min(int(std::lround(lod)), int(s.mxl));
    }
  }
  // A texture of an unknown format (no address table) reads 0 at every texel.
  uint32_t t = 0;
  if (T != kTexAny || s.tex_table) {
    const AddressTable& at = *s.tex_table;
    const TextureLevel& L = s.level[level];
    int32_t us = u16 >> level, vs = v16 >> level;
    if (!linear) {
      int x = WrapTexel(L.wrap_u, us >> 4), y = WrapTexel(L.wrap_v, vs >> 4);
      if constexpr (T == kTexFlat) t = s.flat[y * s.flat_width + x];
      else t = TexelAt<T>(s, m, TexelRowAt(at, L, y).Addr(x));
    } else {
      int32_t uu = WrapSub(us, 8), vv = WrapSub(vs, 8);
      int x0 = uu >> 4, y0 = vv >> 4;
      uint32_t fu = uint32_t(uu & 15), fv = uint32_t(vv & 15);
      int xa = WrapTexel(L.wrap_u, x0), xb = WrapTexel(L.wrap_u, x0 + 1);
      int ya = WrapTexel(L.wrap_v, y0), yb = WrapTexel(L.wrap_v, y0 + 1);
      if constexpr (T == kTexFlat) {
        const uint32_t* top = s.flat + ya * s.flat_width;
        const uint32_t* bottom = s.flat + yb * s.flat_width;
        t = Bilerp(top[xa], top[xb], bottom[xa], bottom[xb], fu, fv);
      } else {
        const TexelRow top = TexelRowAt(at, L, ya), bottom = TexelRowAt(at, L, yb);
        uint32_t c00 = TexelAt<T>(s, m, top.Addr(xa)), c10 = TexelAt<T>(s, m, top.Addr(xb));
        uint32_t c01 = TexelAt<T>(s, m, bottom.Addr(xa)), c11 = TexelAt<T>(s, m, bottom.Addr(xb));
        t = Bilerp(c00, c10, c01, c11, fu, fv);
      }
    }
  }
  int tr = int(t & 0xff), tg = int((t >> 8) & 0xff), tb = int((t >> 16) & 0xff);
  int ta = int(t >> 24);
  switch (s.tfx) {
    case 0:  // modulate
      r = std::min((tr * r) >> 7, 255);
      g = std::min((tg * g) >> 7, 255);
      b = std::min((tb * b) >> 7, 255);
      if (s.tcc) a = std::min((ta * a) >> 7, 255);
      break;
    case 1:  // decal
      r = tr; g = tg; b = tb;
      if (s.tcc) a = ta;
      break;
    case 2:  // highlight
      r = std::min(((tr * r) >> 7) + a, 255);
      g = std::min(((tg * g) >> 7) + a, 255);
      b = std::min(((tb * b) >> 7) + a, 255);
      if (s.tcc) a = std::min(ta + a, 255);
      break;
    default:  // highlight2
      r = std::min(((tr * r) >> 7) + a, 255);
      g = std::min(((tg * g) >> 7) + a, 255);
      b = std::min(((tb * b) >> 7) + a, 255);
      if (s.tcc) a = ta;
      break;
  }
}

// ---- Pixel pipeline -----------------------------------------------------------------------

// Whether the depth buffer's pixel at x lets a pixel at depth z through (a buffer of a known kind).
template <int Z>
GS_INLINE bool DepthPasses(const RasterState& s, const uint8_t* m, const Row& row, int x,
                           uint32_t z) {
  uint32_t zz = std::min(z, s.zmax);
  uint32_t za = row.z + row.z_col[x & 2047];
  switch (s.ztst) {
    case 0: return false;
    case 1: return true;
    case 2: return zz >= ReadKnown<Z == kDepth32, Z == kDepth24>(m, s.zpsm, za);
    default: return zz > ReadKnown<Z == kDepth32, Z == kDepth24>(m, s.zpsm, za);
  }
}

// A blend input by its selector: the source's channels, the destination's or none.
GS_INLINE __m128i BlendInput(uint32_t selector, __m128i source, __m128i dest) {
  return selector == 0 ? source : (selector == 1 ? dest : _mm_setzero_si128());
}

// The frame's new pixel for colour (r, g, b, a) at (x, y) over the frame's pixel `dst`: blended,
// dithered, clamped, packed and masked.
template <int F>
GS_INLINE uint32_t FrameValue(const RasterState& s, int y, int x, int r, int g, int b, int a,
                              uint32_t dst, bool rgb_only) {
  const bool frame16 = F == kBufAny && s.frame16;
  const bool frame24 = F == kBuf24 || (F == kBufAny && s.frame24);
  if (!frame16 && s.blend_clamped && !(s.pabe && a < 0x80)) {
    // Blending into a 32- or 24-bit frame, clamped: the three channels side by side in 32-bit
    // lanes, through the same operations as below, the clamp as a saturating pack.
    int da = frame24 ? 0x80 : int(dst >> 24);
    int cc = s.bc == 0 ? a : (s.bc == 1 ? da : int(s.fix));
    const __m128i cs = _mm_set_epi32(0, b, g, r);
    const __m128i d = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(int(dst)));
    const __m128i va = BlendInput(s.ba, cs, d), vb = BlendInput(s.bb, cs, d);
    const __m128i v = _mm_add_epi32(
        _mm_srai_epi32(_mm_mullo_epi32(_mm_sub_epi32(va, vb), _mm_set1_epi32(cc)), 7),
        BlendInput(s.bd, cs, d));
    const __m128i words = _mm_packs_epi32(v, v);
    uint32_t out = (uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words))) & 0xffffffu) |
                   uint32_t((a & 0xff) | int(s.fba << 7)) << 24;
    uint32_t mask = s.fbmsk;
    if (rgb_only || frame24) mask |= 0xff000000u;
    return (out & ~mask) | (dst & mask);
  }
  if (s.abe && !(s.pabe && a < 0x80)) {
    int dr, dg, db, da;
    if (frame16) {
      dr = int((dst & 0x1f) << 3);
      dg = int(((dst >> 5) & 0x1f) << 3);
      db = int(((dst >> 10) & 0x1f) << 3);
      da = (dst & 0x8000) ? 0x80 : 0;
    } else {
      dr = int(dst & 0xff);
      dg = int((dst >> 8) & 0xff);
      db = int((dst >> 16) & 0xff);
      da = frame24 ? 0x80 : int(dst >> 24);
    }
    int cc = s.bc == 0 ? a : (s.bc == 1 ? da : int(s.fix));
    if (s.ba == 0 && s.bb == 1 && s.bd == 1) {
      // The common mix, (Cs - Cd) x C + Cd.
      r = (((r - dr) * cc) >> 7) + dr;
      g = (((g - dg) * cc) >> 7) + dg;
      b = (((b - db) * cc) >> 7) + db;
    } else {
      auto blend = [&](int cs, int cd) {
        int va = s.ba == 0 ? cs : (s.ba == 1 ? cd : 0);
        int vb = s.bb == 0 ? cs : (s.bb == 1 ? cd : 0);
        int vd = s.bd == 0 ? cs : (s.bd == 1 ? cd : 0);
        return (((va - vb) * cc) >> 7) + vd;
      };
      r = blend(r, dr);
      g = blend(g, dg);
      b = blend(b, db);
    }
  }
  if (s.dither) {
    int d = s.dimx[y & 3][x & 3];
    r += d; g += d; b += d;
  }
  if (s.colclamp) {
    r = Clamp255(r); g = Clamp255(g); b = Clamp255(b);
  } else {
    r &= 0xff; g &= 0xff; b &= 0xff;
  }
  int oa = (a & 0xff) | int(s.fba << 7);
  uint32_t out, mask;
  if (frame16) {
    out = uint32_t(r >> 3) | uint32_t(g >> 3) << 5 | uint32_t(b >> 3) << 10 |
          uint32_t((oa >> 7) & 1) << 15;
    mask = ((s.fbmsk >> 3) & 0x1f) | ((s.fbmsk >> 6) & 0x3e0) | ((s.fbmsk >> 9) & 0x7c00) |
           ((s.fbmsk >> 16) & 0x8000);
    if (rgb_only) mask |= 0x8000;
  } else {
    out = Pack(r, g, b, oa);
    mask = s.fbmsk;
    if (rgb_only || frame24) mask |= 0xff000000u;
  }
  return (out & ~mask) | (dst & mask);
}

// Whether alpha `a` passes the alpha test's comparison.
GS_INLINE bool AlphaPasses(const RasterState& s, uint32_t a) {
  switch (s.atst) {
    case 0: return false;
    case 1: return true;
    case 2: return a < s.aref;
    case 3: return a <= s.aref;
    case 4: return a == s.aref;
    case 5: return a >= s.aref;
    case 6: return a > s.aref;
    default: return a != s.aref;
  }
}

// The tests and the writes of a pixel of colour (r, g, b, a) at depth z; `depth_passed` when
// the depth test has been made already.
template <int F, int Z>
GS_INLINE void Write(const RasterState& s, uint8_t* m, const Row& row, int x, uint32_t z, int r,
                  int g, int b, int a, bool depth_passed) {
  constexpr bool f32 = F == kBuf32, f24k = F == kBuf24;
  const bool frame16 = F == kBufAny && s.frame16;
  bool zwrite = !s.zmsk, fwrite = true, rgb_only = false;
  if (s.ate) {
    const bool pass = AlphaPasses(s, uint32_t(a));
    if (!pass) {
      switch (s.afail) {
        case 0: return;                                   // KEEP
        case 1: zwrite = false; break;                    // FB_ONLY
        case 2: fwrite = false; break;                    // ZB_ONLY
        default: zwrite = false; rgb_only = true; break;  // RGB_ONLY
      }
    }
  }
  // (The loads and stores wrap the addresses at the memory's size.)
  uint32_t fa = row.frame + row.frame_col[x & 2047];
  uint32_t dst = 0;
  if (s.read_dest) dst = ReadKnown<f32, f24k>(m, s.fpsm, fa);
  if (s.date) {
    uint32_t bit = (f32 || (F == kBufAny && Is32(s.fpsm))) ? dst >> 31
                   : (frame16 ? (dst >> 15) & 1 : s.datm);
    if (bit != s.datm) return;
  }
  uint32_t zz = std::min(z, s.zmax);
  if constexpr (Z == kDepth32 || Z == kDepth24) {
    uint32_t za = row.z + row.z_col[x & 2047];
    if (s.zte && !depth_passed && !DepthPasses<Z>(s, m, row, x, z)) return;
    if (zwrite) WriteKnown<Z == kDepth32, Z == kDepth24>(m, s.zpsm, za, zz);
  } else if (Z == kDepthAny && s.z_table) {
    uint32_t za = row.z + row.z_col[x & 2047];
    if (s.zte) {
      switch (s.ztst) {
        case 0: return;
        case 1: break;
        case 2: if (zz < ReadBuffer(m, s.zpsm, za)) return; break;
        default: if (zz <= ReadBuffer(m, s.zpsm, za)) return; break;
      }
    }
    if (zwrite) WriteBuffer(m, s.zpsm, za, zz);
  } else if (Z == kDepthAny && s.zte) {
    // A depth format the memory does not know reads 0 and keeps nothing.
    if (s.ztst == 0 || (s.ztst == 3 && zz == 0)) return;
  }
  if (!fwrite) return;
  WriteKnown<f32, f24k>(m, s.fpsm, fa, FrameValue<F>(s, row.y, x, r, g, b, a, dst, rgb_only));
}

GS_INLINE void Fog(const RasterState& s, int f, int& r, int& g, int& b) {
  if (s.fge) {
    int ff = std::clamp(f, 0, 255);
    r = (ff * r + (255 - ff) * s.fog_r) / 255;
    g = (ff * g + (255 - ff) * s.fog_g) / 255;
    b = (ff * b + (255 - ff) * s.fog_b) / 255;
  }
}

// Pixels x0..x1 of a row at depth z that pass the depth test given that depth (unless it is
// masked) and then the frame value `frame`, as Write gives them when only the depth is tested
// and the frame is not read.
template <int F, int Z, int T>
GS_INLINE void Shade(const RasterState& s, uint8_t* m, const Row& row, int x, const Fragment& f) {
  int r = f.r, g = f.g, b = f.b, a = f.a;
  // With no alpha test the depth test does not hang on the colour, and a pixel that it rejects
  // needs no texels.
  bool depth_passed = false;
  if constexpr (T != kTexNone && (Z == kDepth32 || Z == kDepth24)) {
    if (!s.ate && s.zte && s.ztst != 1) {
      if (!DepthPasses<Z>(s, m, row, x, f.z)) return;
      depth_passed = true;
    }
  }
  if (T != kTexNone && (T != kTexAny || s.tme)) Texture<T>(s, m, f, r, g, b, a);
  Fog(s, f.f, r, g, b);
  Write<F, Z>(s, m, row, x, f.z, r, g, b, a, depth_passed);
}
// The pipeline for any state.
constexpr auto ShadeAny = Shade<kBufAny, kDepthAny, kTexAny>;

}  // namespace gs::pipeline
