// The lane spans' code, compiled once for each instruction set: the file that includes it
// defines GS_LANES_NS, the namespace its table lives in, and compiles for that set. Every
// routine here has internal linkage and it uses no inline routine of another header, so no
// code built for one set can stand in for another's. The same operations in the same order as
// the per-pixel pipeline (Shade, Texture, Write, FrameValue in raster_pixels.h), lane by lane.
#include <cstring>

#include <immintrin.h>

#include "platform/gs/raster_lanes.h"

#ifndef GS_LANES_NS
#error "GS_LANES_NS names the namespace of the spans"
#endif

namespace gs::pipeline::GS_LANES_NS {
namespace {

typedef int32_t I8 __attribute__((vector_size(32)));
typedef uint32_t U8 __attribute__((vector_size(32)));
typedef uint16_t H16 __attribute__((vector_size(32)));
typedef int32_t I4 __attribute__((vector_size(16)));
typedef double D4 __attribute__((vector_size(32)));
typedef double D2 __attribute__((vector_size(16)));

#define LANES [[gnu::always_inline]] inline

// Eight doubles as two halves of four (lanes 0-3, 4-7), each half an AVX2 register.
struct D8 {
  D4 lo, hi;
};
LANES D8 operator+(D8 a, D8 b) { return {a.lo + b.lo, a.hi + b.hi}; }
LANES D8 operator*(D8 a, D8 b) { return {a.lo * b.lo, a.hi * b.hi}; }
LANES D8 operator/(D8 a, D8 b) { return {a.lo / b.lo, a.hi / b.hi}; }
LANES D8 operator+(D8 a, double b) { return {a.lo + b, a.hi + b}; }
LANES D8 operator*(D8 a, double b) { return {a.lo * b, a.hi * b}; }
LANES D8& operator+=(D8& a, double b) { return a = a + b; }
LANES D8 SplatD(double v) { return {D4{} + v, D4{} + v}; }
// q, or 1e-30 where q is 0.
LANES D8 NonZero(D8 q) {
  const D4 tiny = D4{} + 1e-30;
  return {q.lo == 0 ? tiny : q.lo, q.hi == 0 ? tiny : q.hi};
}

constexpr uint32_t kByteMask = LocalMemory::kBytes - 1;

LANES I8 Splat(int v) { return I8{} + v; }
LANES U8 SplatU(uint32_t v) { return U8{} + v; }
LANES I8 Min(I8 a, I8 b) { return a < b ? a : b; }
LANES I8 Max(I8 a, I8 b) { return a > b ? a : b; }
LANES I8 Select(I8 mask, I8 a, I8 b) { return mask ? a : b; }
LANES I8 LoadI8(const uint32_t* p) {
  I8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
LANES D8 LoadD8(const double* p) {
  D8 v;
  std::memcpy(&v.lo, p, sizeof v.lo);
  std::memcpy(&v.hi, p + 4, sizeof v.hi);
  return v;
}

// The lanes whose mask is set, as bits.
LANES unsigned Bits(I8 mask) {
#ifdef __AVX2__
  return unsigned(_mm256_movemask_ps(reinterpret_cast<__m256>(mask)));
#else
  const I4 lo = __builtin_shufflevector(mask, mask, 0, 1, 2, 3);
  const I4 hi = __builtin_shufflevector(mask, mask, 4, 5, 6, 7);
  return unsigned(_mm_movemask_ps(reinterpret_cast<__m128>(lo))) |
         unsigned(_mm_movemask_ps(reinterpret_cast<__m128>(hi))) << 4;
#endif
}

// The words at byte offsets `at` from `base` (each inside the memory it points into), one by
// one: the buffers' pixels, which the gather instruction fetches no faster.
LANES U8 Load8(const uint8_t* base, I8 at) {
  U8 v;
  for (int i = 0; i < 8; ++i) {
    uint32_t w;
    std::memcpy(&w, base + at[i], 4);
    v[i] = w;
  }
  return v;
}
// The texels at indices `at` of a flat texture (all inside it).
LANES U8 Texels(const uint32_t* texels, I8 at) {
#ifdef __AVX2__
  return reinterpret_cast<U8>(
      _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), reinterpret_cast<__m256i>(at), 4));
#else
  U8 v;
  for (int i = 0; i < 8; ++i) v[i] = texels[at[i]];
  return v;
#endif
}

// Stores the lanes of `v` whose mask is set at byte offsets `at` of the memory.
LANES void Scatter(uint8_t* m, I8 at, U8 v, I8 mask) {
  for (unsigned bits = Bits(mask); bits != 0; bits &= bits - 1) {
    const int i = __builtin_ctz(bits);
    const uint32_t w = v[i];
    std::memcpy(m + at[i], &w, 4);
  }
}

// floor(x) as a 32-bit integer, lane by lane: INT32_MIN beyond the range and for NaN.
LANES I8 FloorToInt(D8 x) {
#ifdef __AVX2__
  const __m128i a = _mm256_cvttpd_epi32(_mm256_floor_pd(reinterpret_cast<__m256d>(x.lo)));
  const __m128i b = _mm256_cvttpd_epi32(_mm256_floor_pd(reinterpret_cast<__m256d>(x.hi)));
  return reinterpret_cast<I8>(_mm256_set_m128i(b, a));
#else
  __m128i part[4];
  const D2 x0 = __builtin_shufflevector(x.lo, x.lo, 0, 1), x1 = __builtin_shufflevector(x.lo, x.lo, 2, 3);
  const D2 x2 = __builtin_shufflevector(x.hi, x.hi, 0, 1), x3 = __builtin_shufflevector(x.hi, x.hi, 2, 3);
  part[0] = _mm_cvttpd_epi32(_mm_floor_pd(reinterpret_cast<__m128d>(x0)));
  part[1] = _mm_cvttpd_epi32(_mm_floor_pd(reinterpret_cast<__m128d>(x1)));
  part[2] = _mm_cvttpd_epi32(_mm_floor_pd(reinterpret_cast<__m128d>(x2)));
  part[3] = _mm_cvttpd_epi32(_mm_floor_pd(reinterpret_cast<__m128d>(x3)));
  const I4 lo = reinterpret_cast<I4>(_mm_unpacklo_epi64(part[0], part[1]));
  const I4 hi = reinterpret_cast<I4>(_mm_unpacklo_epi64(part[2], part[3]));
  return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
#endif
}

// Byte offsets of pixels x .. x + 7 of a buffer's row.
LANES I8 Offsets(uint32_t base, const uint32_t* col, int x) {
  U8 c;
  if (x + 8 <= 2048) {
    std::memcpy(&c, col + x, sizeof c);
  } else {
    for (int i = 0; i < 8; ++i) c[i] = col[(x + i) & 2047];
  }
  return reinterpret_cast<I8>(((c + base) << 2) & kByteMask);
}

// A texel coordinate wrapped: (c & and_mask) | or_mask, raised to lo, lowered to hi.
LANES I8 Wrap(const TexelWrap& w, I8 c) {
  return Min(Max((c & w.and_mask) | w.or_mask, Splat(w.lo)), Splat(w.hi));
}

// Two channels of each lane in its 16-bit halves (0x00cc00cc) weighted: a x wa + b x wb, the
// weights in both halves (no half passes 0xffff).
LANES U8 Weigh(U8 a, U8 wa, U8 b, U8 wb) {
  return reinterpret_cast<U8>(reinterpret_cast<H16>(a) * reinterpret_cast<H16>(wa) +
                              reinterpret_cast<H16>(b) * reinterpret_cast<H16>(wb));
}

// A blend input: the source's channel where its selector takes the source, the destination's
// where it takes the destination, else none (the selectors as masks, set once).
struct BlendSelector {
  I8 source, dest;
};
LANES BlendSelector SelectorOf(uint32_t selector) {
  return {Splat(selector == 0 ? -1 : 0), Splat(selector == 1 ? -1 : 0)};
}
LANES I8 BlendInput(const BlendSelector& sel, I8 source, I8 dest) {
  return (source & sel.source) | (dest & sel.dest);
}

// The state a span reads, decoded once for the row.
struct Uniforms {
  bool iip, fge, stq, uv, linear;
  bool ztest, zgreater, zwrite;
  bool read_frame, date, ate, abe, pabe, colclamp, tcc;
  uint32_t zmax, datm, atst, afail, tfx;
  I8 aref;
  BlendSelector ba, bb, bd;
  int bc;
  I8 fix, fog_r, fog_g, fog_b, oa_or, fbmsk;
  int level;
  TexelWrap wu, wv;
  const uint32_t* flat;
  int flat_width;
  D8 size_s, size_t16;
};

// The alpha test's comparison, lane by lane.
LANES I8 AlphaPasses(const Uniforms& u, I8 a) {
  switch (u.atst) {
    case 0: return I8{};
    case 1: return Splat(-1);
    case 2: return a < u.aref;
    case 3: return a <= u.aref;
    case 4: return a == u.aref;
    case 5: return a >= u.aref;
    case 6: return a > u.aref;
    default: return a != u.aref;
  }
}

// The texture unit on a flat texture: the texel (bilinear or nearest) and the texture function.
LANES void Texture(const Uniforms& u, I8 u16, I8 v16, I8& r, I8& g, I8& b, I8& a) {
  const I8 us = u16 >> u.level, vs = v16 >> u.level;
  I8 tr, tg, tb, ta;
  const int w = u.flat_width;
  if (!u.linear) {
    const I8 x = Wrap(u.wu, us >> 4), y = Wrap(u.wv, vs >> 4);
    const U8 t = Texels(u.flat, y * w + x);
    tr = reinterpret_cast<I8>(t & 0xff);
    tg = reinterpret_cast<I8>((t >> 8) & 0xff);
    tb = reinterpret_cast<I8>((t >> 16) & 0xff);
    ta = reinterpret_cast<I8>(t >> 24);
  } else {
    const I8 uu = reinterpret_cast<I8>(reinterpret_cast<U8>(us) - 8u);
    const I8 vv = reinterpret_cast<I8>(reinterpret_cast<U8>(vs) - 8u);
    const I8 x0 = uu >> 4, y0 = vv >> 4;
    const U8 fu = reinterpret_cast<U8>(uu & 15), fv = reinterpret_cast<U8>(vv & 15);
    const I8 xa = Wrap(u.wu, x0), xb = Wrap(u.wu, x0 + 1);
    const I8 ya = Wrap(u.wv, y0) * w, yb = Wrap(u.wv, y0 + 1) * w;
    const U8 c00 = Texels(u.flat, ya + xa), c10 = Texels(u.flat, ya + xb);
    const U8 c01 = Texels(u.flat, yb + xa), c11 = Texels(u.flat, yb + xb);
    const U8 wu1 = fu | fu << 16, wu0 = SplatU(0x00100010u) - wu1;
    const U8 wv1 = fv | fv << 16, wv0 = SplatU(0x00100010u) - wv1;
    // Red and blue, then green and alpha, in the halves of each lane.
    const U8 rb = Weigh(Weigh(c00 & 0xff00ff, wu0, c10 & 0xff00ff, wu1), wv0,
                        Weigh(c01 & 0xff00ff, wu0, c11 & 0xff00ff, wu1), wv1);
    const U8 ga = Weigh(Weigh((c00 >> 8) & 0xff00ff, wu0, (c10 >> 8) & 0xff00ff, wu1), wv0,
                        Weigh((c01 >> 8) & 0xff00ff, wu0, (c11 >> 8) & 0xff00ff, wu1), wv1);
    tr = reinterpret_cast<I8>((rb >> 8) & 0xff);
    tb = reinterpret_cast<I8>(rb >> 24);
    tg = reinterpret_cast<I8>((ga >> 8) & 0xff);
    ta = reinterpret_cast<I8>(ga >> 24);
  }
  const I8 top = Splat(255);
  switch (u.tfx) {
    case 0:  // modulate
      r = Min((tr * r) >> 7, top);
      g = Min((tg * g) >> 7, top);
      b = Min((tb * b) >> 7, top);
      if (u.tcc) a = Min((ta * a) >> 7, top);
      break;
    case 1:  // decal
      r = tr; g = tg; b = tb;
      if (u.tcc) a = ta;
      break;
    case 2:  // highlight
      r = Min(((tr * r) >> 7) + a, top);
      g = Min(((tg * g) >> 7) + a, top);
      b = Min(((tb * b) >> 7) + a, top);
      if (u.tcc) a = Min(ta + a, top);
      break;
    default:  // highlight2
      r = Min(((tr * r) >> 7) + a, top);
      g = Min(((tg * g) >> 7) + a, top);
      b = Min(((tb * b) >> 7) + a, top);
      if (u.tcc) a = ta;
      break;
  }
}

// c x f + fog x (255 - f), divided by 255 (exact for the sums below 65026 that colours give).
LANES I8 Fogged(I8 c, I8 f, I8 fog) {
  const U8 sum = reinterpret_cast<U8>(f * c + (255 - f) * fog);
  return reinterpret_cast<I8>((sum * 0x8081u) >> 23);
}

// The frame's new pixels for colours (r, g, b, a) over the frame's pixels `dst`.
template <bool f24>
LANES U8 FrameValue(const Uniforms& u, I8 r, I8 g, I8 b, I8 a, U8 dst, I8 rgb_only) {
  if (u.abe) {
    const I8 dr = reinterpret_cast<I8>(dst & 0xff), dg = reinterpret_cast<I8>((dst >> 8) & 0xff);
    const I8 db = reinterpret_cast<I8>((dst >> 16) & 0xff);
    const I8 da = f24 ? Splat(0x80) : reinterpret_cast<I8>(dst >> 24);
    const I8 cc = u.bc == 0 ? a : (u.bc == 1 ? da : u.fix);
    const I8 blended = u.pabe ? (a >= 0x80) : Splat(-1);
    const I8 nr = (((BlendInput(u.ba, r, dr) - BlendInput(u.bb, r, dr)) * cc) >> 7) + BlendInput(u.bd, r, dr);
    const I8 ng = (((BlendInput(u.ba, g, dg) - BlendInput(u.bb, g, dg)) * cc) >> 7) + BlendInput(u.bd, g, dg);
    const I8 nb = (((BlendInput(u.ba, b, db) - BlendInput(u.bb, b, db)) * cc) >> 7) + BlendInput(u.bd, b, db);
    r = Select(blended, nr, r);
    g = Select(blended, ng, g);
    b = Select(blended, nb, b);
  }
  if (u.colclamp) {
    const I8 zero{}, top = Splat(255);
    r = Min(Max(r, zero), top);
    g = Min(Max(g, zero), top);
    b = Min(Max(b, zero), top);
  } else {
    r &= 0xff; g &= 0xff; b &= 0xff;
  }
  const I8 out = r | g << 8 | b << 16 | ((a & 0xff) | u.oa_or) << 24;
  const I8 mask = u.fbmsk | (rgb_only & int(0xff000000u));
  return reinterpret_cast<U8>((out & ~mask) | (reinterpret_cast<I8>(dst) & mask));
}

// Pixels row.x .. row.x + row.n - 1 of each of a triangle's rows. F: 0 a 32-bit frame, 1 a
// 24-bit one; Z: 0 no depth buffer, 1 a 32-bit one, 2 a 24-bit one; T: 0 untextured, 1 a flat
// texture.
template <int F, int Z, int T>
void Span(const LaneTriangle& tri, const LaneRow* rows, int count) {
  constexpr bool f24 = F == 1, depth = Z != 0, z24 = Z == 2, tex = T == 1;
  const RasterState& s = *tri.state;
  Uniforms u;
  u.iip = s.iip;
  u.fge = s.fge;
  u.stq = tex && !s.fst;
  u.uv = tex && s.fst;
  u.ztest = depth && s.zte && s.ztst != 1;
  if (u.ztest && s.ztst == 0) return;  // no pixel passes
  u.zgreater = s.ztst == 3;
  u.zwrite = depth && !s.zmsk;
  u.zmax = s.zmax;
  u.read_frame = s.read_dest || f24;
  u.date = s.date && !f24;  // a 24-bit frame's pixels pass
  u.datm = s.datm;
  u.ate = s.ate;
  u.atst = s.atst;
  u.aref = Splat(int(s.aref));
  u.afail = s.afail;
  u.abe = s.abe;
  u.pabe = s.pabe;
  u.colclamp = s.colclamp;
  u.ba = SelectorOf(s.ba); u.bb = SelectorOf(s.bb); u.bd = SelectorOf(s.bd);
  u.bc = int(s.bc);
  u.fix = Splat(int(s.fix));
  u.fog_r = Splat(s.fog_r); u.fog_g = Splat(s.fog_g); u.fog_b = Splat(s.fog_b);
  u.oa_or = Splat(int(s.fba << 7));
  u.fbmsk = Splat(int(s.fbmsk | (f24 ? 0xff000000u : 0)));
  u.tfx = s.tfx;
  u.tcc = s.tcc;
  u.level = s.fixed_level;
  u.linear = s.fixed_linear;
  u.wu = s.level[s.fixed_level].wrap_u;
  u.wv = s.level[s.fixed_level].wrap_v;
  u.flat = s.flat;
  u.flat_width = s.flat_width;
  u.size_s = SplatD(s.size_st[0]);
  u.size_t16 = SplatD(s.size_st[1]);

  const I8 area = Splat(int(tri.area));
  const I8 iota = {0, 1, 2, 3, 4, 5, 6, 7};
  // The attributes this state reads: r, g, b, a; z; f; u, v.
  const bool used[8] = {u.iip, u.iip, u.iip, u.iip, depth, u.fge, u.uv, u.uv};
  U8 dq1[8], dr_less[8];
  for (int k = 0; k < 8; ++k) {
    dq1[k] = SplatU(tri.dq1[k]);
    dr_less[k] = SplatU(tri.dr_less[k]);
  }
  for (const LaneRow* row_at = rows; row_at != rows + count; ++row_at) {
    const LaneRow& row = *row_at;
    uint8_t* const m = row.m;
    // The attributes of each lane: lane 0's plus the step over the lane's distance, the
    // remainders' sum below 2 x area, so that less the area its sign tells the carry.
    // (Quotients wrap at 32 bits: the sums are taken unsigned.)
    I8 q[8] = {}, r[8] = {};
    for (int k = 0; k < 8; ++k) {
      if (!used[k]) continue;
      const I8 t = reinterpret_cast<I8>(SplatU(row.r[k]) + reinterpret_cast<U8>(LoadI8(tri.lane_r[k])) -
                                        tri.area);
      const I8 below = t >> 31;
      r[k] = t + (below & area);
      q[k] = reinterpret_cast<I8>(SplatU(row.q[k]) + reinterpret_cast<U8>(LoadI8(tri.lane_q[k])) + 1u +
                                  reinterpret_cast<U8>(below));
    }
    D8 d0 = LoadD8(tri.lane_e[0]) + row.e[0], d1 = LoadD8(tri.lane_e[1]) + row.e[1];
    D8 d2 = LoadD8(tri.lane_e[2]) + row.e[2];

    for (int x = row.x, left = row.n; left > 0; x += 8, left -= 8) {
      I8 live = iota < left;
      I8 zat{}, fat{};
      U8 zbuf{}, dst{};
      const U8 z = reinterpret_cast<U8>(q[4]);
      const U8 zz = z < u.zmax ? z : SplatU(u.zmax);
      if constexpr (depth) {
        zat = Offsets(row.z, row.z_col, x);
        if (u.ztest || (u.zwrite && z24)) zbuf = Load8(m, zat);
        if (u.ztest) {
          const U8 held = z24 ? zbuf & 0xffffff : zbuf;
          live &= u.zgreater ? zz > held : zz >= held;
        }
      }
      fat = Offsets(row.frame, row.frame_col, x);
      // (Read whether or not the depth passes, so that the two reads overlap.)
      if (u.read_frame) dst = Load8(m, fat);
      if (u.date) live &= reinterpret_cast<I8>(dst >> 31) == int(u.datm);
      if (Bits(live) != 0) {
        I8 cr, cg, cb, ca;
        if (u.iip) {
          cr = q[0]; cg = q[1]; cb = q[2]; ca = q[3];
        } else {
          cr = Splat(tri.r); cg = Splat(tri.g); cb = Splat(tri.b); ca = Splat(tri.a);
        }
        if constexpr (tex) {
          I8 u16, v16;
          if (u.stq) {
            // S and T through the same operations as one pixel at a time.
            const D8 ss = (d0 * tri.s[0] + d1 * tri.s[1] + d2 * tri.s[2]) * tri.inv;
            const D8 tt = (d0 * tri.t[0] + d1 * tri.t[1] + d2 * tri.t[2]) * tri.inv;
            const D8 qv = (d0 * tri.q[0] + d1 * tri.q[1] + d2 * tri.q[2]) * tri.inv;
            const D8 qq = NonZero(qv);
            u16 = FloorToInt(ss / qq * u.size_s * 16.0);
            v16 = FloorToInt(tt / qq * u.size_t16 * 16.0);
          } else {
            u16 = q[6];
            v16 = q[7];
          }
          Texture(u, u16, v16, cr, cg, cb, ca);
        }
        if (u.fge) {
          const I8 f = Min(Max(q[5], I8{}), Splat(255));
          cr = Fogged(cr, f, u.fog_r);
          cg = Fogged(cg, f, u.fog_g);
          cb = Fogged(cb, f, u.fog_b);
        }
        I8 zw = u.zwrite ? live : I8{}, fw = live, rgb_only{};
        if (u.ate) {
          const I8 pass = AlphaPasses(u, ca);
          switch (u.afail) {
            case 0: zw &= pass; fw &= pass; break;  // KEEP
            case 1: zw &= pass; break;              // FB_ONLY
            case 2: fw &= pass; break;              // ZB_ONLY
            default: zw &= pass; rgb_only = ~pass; break;  // RGB_ONLY
          }
        }
        if constexpr (depth) {
          if (u.zwrite) Scatter(m, zat, z24 ? (zbuf & 0xff000000u) | (zz & 0xffffff) : zz, zw);
        }
        if (Bits(fw) != 0) Scatter(m, fat, FrameValue<f24>(u, cr, cg, cb, ca, dst, rgb_only), fw);
      }
      // On to the next eight pixels: r + dr lies below 2 x area, so r + dr - area fits a signed
      // lane and its sign tells whether the quotient gains the extra one.
      for (int k = 0; k < 8; ++k) {
        if (!used[k]) continue;
        const I8 t = reinterpret_cast<I8>(reinterpret_cast<U8>(r[k]) + dr_less[k]);
        const I8 below = t >> 31;
        r[k] = t + (below & area);
        q[k] = reinterpret_cast<I8>(reinterpret_cast<U8>(q[k]) + dq1[k] + reinterpret_cast<U8>(below));
      }
      if (u.stq) {
        d0 += tri.dex8[0];
        d1 += tri.dex8[1];
        d2 += tri.dex8[2];
      }
    }
  }
}

}  // namespace

constexpr LaneSpans kLaneSpans = {{
    {{Span<0, 0, 0>, Span<0, 0, 1>}, {Span<0, 1, 0>, Span<0, 1, 1>}, {Span<0, 2, 0>, Span<0, 2, 1>}},
    {{Span<1, 0, 0>, Span<1, 0, 1>}, {Span<1, 1, 0>, Span<1, 1, 1>}, {Span<1, 2, 0>, Span<1, 2, 1>}},
}};

}  // namespace gs::pipeline::GS_LANES_NS
