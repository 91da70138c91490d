// The sprite walk of the pixel pipelines and the row fills of untextured sprites. Internal to
// the rasterizer.
#pragma once

#include "platform/gs/raster_pixels.h"
#include "platform/gs/raster_sprite_lanes.h"

namespace gs::pipeline {

// ---- Rows of four pixels at a time -------------------------------------------------------

// The depth buffer's side of four pixels: the test against the buffer's depths and the write of
// the primitive's depth (a 24-bit buffer keeps its top byte).
template <int Z>
struct DepthFour {
  static constexpr bool kUsed = Z == kDepth32 || Z == kDepth24;
  bool test = false, write = false;
  uint32_t ztst = 0, zz = 0;
  __m128i held = _mm_setzero_si128();  // the buffer's words of the four pixels
  // (A test that always passes reads nothing.)
  void Set(bool depth_test, bool depth_write, uint32_t depth_ztst, uint32_t z, uint32_t zmax) {
    test = depth_test && depth_ztst != 1;
    write = depth_write;
    ztst = depth_ztst;
    zz = std::min(z, zmax);
  }
  // The lanes the depth test passes (all when there is none).
  __m128i Test(const uint8_t* m, const Row& row, int x) {
    if constexpr (!kUsed) {
      return AllLanes();
    } else {
      PrefetchAhead(m, row.z, row.z_col, x);
      if (write && Z == kDepth24) held = LoadFour(m, row.z, row.z_col, x);
      if (!test) return AllLanes();
      if (!(write && Z == kDepth24)) held = LoadFour(m, row.z, row.z_col, x);
      const __m128i zb = Z == kDepth24 ? _mm_and_si128(held, _mm_set1_epi32(0xffffff)) : held;
      return DepthPassesFour(ztst, _mm_set1_epi32(int(zz)), zb);
    }
  }
  void Store(uint8_t* m, const Row& row, int x, int lanes) const {
    if constexpr (kUsed) {
      if (!write || lanes == 0) return;
      __m128i v = _mm_set1_epi32(int(zz));
      if constexpr (Z == kDepth24)
        v = _mm_blendv_epi8(held, _mm_set1_epi32(int(zz & 0xffffff)), _mm_set1_epi32(0xffffff));
      StoreFour(m, row.z, row.z_col, x, v, lanes);
    }
  }
};

// Whether the four-pixel rows can draw a sprite's pixels: a 32- or 24-bit frame, a depth
// buffer of a known kind apart from the frame (the four pixels are read before any is written)
// and buffers whose pixels pair up.
template <int F, int Z>
bool FourPixelRows(const RasterState& s) {
  return F != kBufAny && Z != kDepthAny && WordBuffersPair() &&
         (Z == kDepthOff || !BlocksOverlap(FrameBlocks(s), DepthBlocks(s)));
}

// The frame's new words over its words `dst` where every lane is written with `v`: a 24-bit
// frame keeps the top byte.
template <int F>
inline __m128i FrameWords(__m128i v, __m128i dst) {
  if constexpr (F == kBuf24) return _mm_blendv_epi8(dst, v, _mm_set1_epi32(0xffffff));
  return v;
}

// Pixels x0..x1 of a row at depth z that pass the depth test given that depth (unless it is
// masked) and then the frame value `frame`, as Write gives them when only the depth is tested
// and the frame is not read; four at a time where `four` (FourPixelRows holds).
template <int F, int Z>
void FillRow(const RasterState& s, uint8_t* m, const Row& row, int x0, int x1, uint32_t frame,
             uint32_t z, bool four) {
  constexpr bool f32 = F == kBuf32, f24k = F == kBuf24;
  constexpr bool depth = Z == kDepth32 || Z == kDepth24;
  const bool ztest = depth && s.zte && s.ztst != 1, zwrite = depth && !s.zmsk;
  const uint32_t zz = std::min(z, s.zmax);
  auto one = [&](int x) {
    if constexpr (depth) {
      if (ztest && !DepthPasses<Z>(s, m, row, x, z)) return;
      if (zwrite) WriteKnown<Z == kDepth32, Z == kDepth24>(m, s.zpsm, row.z + row.z_col[x & 2047], zz);
    }
    WriteKnown<f32, f24k>(m, s.fpsm, row.frame + row.frame_col[x & 2047], frame);
  };
  int x = x0;
  if (four) {
    if (x & 1) one(x++);
    DepthFour<Z> d;
    d.Set(ztest, zwrite, s.ztst, z, s.zmax);
    const __m128i v = _mm_set1_epi32(int(frame));
    for (; x + 3 <= x1; x += 4) {
      const int pass = LaneBits(d.Test(m, row, x));
      d.Store(m, row, x, pass);
      if (pass == 0) continue;
      __m128i w = v;
      if constexpr (f24k) {
        PrefetchAhead(m, row.frame, row.frame_col, x);
        w = FrameWords<F>(v, LoadFour(m, row.frame, row.frame_col, x));
      }
      StoreFour(m, row.frame, row.frame_col, x, w, pass);
    }
  }
  for (; x <= x1; ++x) one(x);
}

// Whether the pixels of an untextured sprite of colour (r, g, b) after fog and alpha a can be
// drawn by MixRow: a 32- or 24-bit frame that it blends into, clamped, the alpha
// test passed (or off), no destination test, and a depth buffer apart from the frame (MixRow
// reads four pixels before it writes them).
template <int F, int Z>
bool MixesRow(const RasterState& s, int a) {
  return F != kBufAny && Z != kDepthAny && !s.tme && s.blend_clamped && !(s.pabe && a < 0x80) &&
         !s.date && (!s.ate || AlphaPasses(s, uint32_t(a))) &&
         (Z == kDepthOff || !BlocksOverlap(FrameBlocks(s), DepthBlocks(s)));
}

// Pixels x0..x1 of a row in colour (r, g, b, a) at depth z, as Write gives them where MixesRow
// and FourPixelRows hold: four at a time, the depth tested in lanes and the four mixed side by
// side in 16-bit lanes (the product's arithmetic shift taken from its two halves), the clamp as
// a saturating pack.
template <int F, int Z>
void MixRow(const RasterState& s, uint8_t* m, const Row& row, int x0, int x1, int r, int g, int b,
            int a, uint32_t z) {
  constexpr bool f24k = F == kBuf24;
  constexpr bool depth = Z == kDepth32 || Z == kDepth24;
  const __m128i src = _mm_set_epi16(0, short(b), short(g), short(r), 0, short(b), short(g), short(r));
  // (A 24-bit frame's pixels have alpha 0x80.)
  const __m128i fixed_c = _mm_set1_epi16(short(s.bc == 0 ? a : (s.bc == 1 ? 0x80 : int(s.fix))));
  const bool dest_c = s.bc == 1 && !f24k;  // C is the destination's alpha
  const __m128i alpha = _mm_set1_epi32(int(uint32_t((a & 0xff) | int(s.fba << 7)) << 24));
  const __m128i mask = _mm_set1_epi32(int(s.fbmsk | (f24k ? 0xff000000u : 0)));
  const __m128i rgb = _mm_set1_epi32(0xffffff);
  DepthFour<Z> dz;
  dz.Set(depth && s.zte, depth && !s.zmsk, s.ztst, z, s.zmax);
  int x = x0;
  if (x & 1) Write<F, Z>(s, m, row, x++, z, r, g, b, a, false);
  for (; x + 3 <= x1; x += 4) {
    const int pass = LaneBits(dz.Test(m, row, x));
    PrefetchAhead(m, row.frame, row.frame_col, x);
    if (pass == 0) continue;
    const __m128i d = LoadFour(m, row.frame, row.frame_col, x);
    const __m128i d01 = LowPairChannels(d), d23 = HighPairChannels(d);
    auto mix = [&](__m128i dd) {
      return BlendPair(s, src, dd, dest_c ? SpreadAlpha(dd) : fixed_c);
    };
    const __m128i v = _mm_or_si128(_mm_and_si128(_mm_packus_epi16(mix(d01), mix(d23)), rgb), alpha);
    dz.Store(m, row, x, pass);
    StoreFour(m, row.frame, row.frame_col, x,
              _mm_or_si128(_mm_andnot_si128(mask, v), _mm_and_si128(d, mask)), pass);
  }
  for (; x <= x1; ++x) Write<F, Z>(s, m, row, x, z, r, g, b, a, false);
}

// What the four-pixel rows of a textured sprite take from its state, set once a sprite.
template <int F, int Z>
struct TexturedFour {
  TextureFunctionLanes function;
  FogLanes fog;
  DepthFour<Z> depth;
  const TextureLevel* level = nullptr;
  int level_shift = 0;
  bool linear = false, fogged = false, blend = false, read_frame = false;
  __m128i frame_mask = _mm_setzero_si128(), fba_bit = _mm_setzero_si128();
  __m128i fixed_c = _mm_setzero_si128();
  // The texel rows of the row being drawn (one, or two and the row fraction when bilinear).
  const uint32_t* top = nullptr;
  const uint32_t* bottom = nullptr;
  int fv = 0;

  void Set(const RasterState& s, const Fragment& f) {
    function.Set(s, f.r, f.g, f.b, f.a);
    fogged = s.fge;
    if (fogged) fog.Set(s, f.f);
    const bool depth_kind = Z == kDepth32 || Z == kDepth24;
    depth.Set(depth_kind && s.zte, depth_kind && !s.zmsk, s.ztst, f.z, s.zmax);
    level_shift = s.fixed_level;
    level = &s.level[s.fixed_level];
    linear = s.fixed_linear;
    blend = s.abe;
    read_frame = s.read_dest || F == kBuf24;
    frame_mask = _mm_set1_epi32(int(s.fbmsk | (F == kBuf24 ? 0xff000000u : 0)));
    fba_bit = _mm_set1_epi32(int(s.fba << 31));
    // (A 24-bit frame's pixels have alpha 0x80.)
    fixed_c = _mm_set1_epi16(short(s.bc == 1 ? 0x80 : int(s.fix)));
  }
  // The texel rows for texture coordinate v (10.4), as Texture takes them.
  void SetRow(const RasterState& s, int32_t v16) {
    const int32_t vs = v16 >> level_shift;
    if (!linear) {
      top = s.flat + WrapTexel(level->wrap_v, vs >> 4) * s.flat_width;
      return;
    }
    const int32_t vv = WrapSub(vs, 8);
    fv = int(vv & 15);
    top = s.flat + WrapTexel(level->wrap_v, vv >> 4) * s.flat_width;
    bottom = s.flat + WrapTexel(level->wrap_v, (vv >> 4) + 1) * s.flat_width;
  }
};

// A texel coordinate's wrap in lanes, as WrapTexel.
inline __m128i WrapFour(const TexelWrap& w, __m128i c) {
  const __m128i v = _mm_or_si128(_mm_and_si128(c, _mm_set1_epi32(w.and_mask)), _mm_set1_epi32(w.or_mask));
  return _mm_min_epi32(_mm_max_epi32(v, _mm_set1_epi32(w.lo)), _mm_set1_epi32(w.hi));
}
// The texels at columns x of a texel row: one load where the four lie side by side (a texel a
// pixel, not wrapped apart).
inline __m128i TexelsAt(const uint32_t* row, __m128i x) {
  const __m128i first = _mm_shuffle_epi32(x, 0);
  if (LaneBits(_mm_cmpeq_epi32(x, _mm_add_epi32(first, _mm_set_epi32(3, 2, 1, 0)))) == 0xf)
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + _mm_cvtsi128_si32(x)));
  return _mm_set_epi32(int(row[_mm_extract_epi32(x, 3)]), int(row[_mm_extract_epi32(x, 2)]),
                       int(row[_mm_extract_epi32(x, 1)]), int(row[_mm_cvtsi128_si32(x)]));
}

// Whether a textured sprite's rows can be drawn four pixels at a time: UV coordinates into the
// flat texture, the blend (if any) clamped, and FourPixelRows.
template <int F, int Z, int T>
bool TexturedFourFits(const RasterState& s) {
  return T == kTexFlat && s.fst && (!s.abe || s.blend_clamped) && FourPixelRows<F, Z>(s);
}

// Four pixels x .. x + 3 (x even) of a textured sprite's row at 10.4 texel columns u16, as
// Shade gives each.
template <int F, int Z>
GS_INLINE void TexturedFourPixels(const RasterState& s, TexturedFour<F, Z>& k, uint8_t* m,
                                  const Row& row, int x, __m128i u16) {
  // The texels, through the texture function and fog.
  const TexelWrap& wu = k.level->wrap_u;
  __m128i texels;
  if (!k.linear) {
    texels = TexelsAt(k.top, WrapFour(wu, _mm_srai_epi32(u16, k.level_shift + 4)));
  } else {
    const __m128i uu = _mm_sub_epi32(_mm_sra_epi32(u16, _mm_cvtsi32_si128(k.level_shift)),
                                     _mm_set1_epi32(8));
    const __m128i x0 = _mm_srai_epi32(uu, 4);
    const __m128i xa = WrapFour(wu, x0), xb = WrapFour(wu, _mm_add_epi32(x0, _mm_set1_epi32(1)));
    texels = BilerpFour(TexelsAt(k.top, xa), TexelsAt(k.top, xb), TexelsAt(k.bottom, xa),
                        TexelsAt(k.bottom, xb), _mm_and_si128(uu, _mm_set1_epi32(15)), k.fv);
  }
  __m128i lo = k.function.Apply(LowPairChannels(texels));
  __m128i hi = k.function.Apply(HighPairChannels(texels));
  if (k.fogged) {
    lo = k.fog.Apply(lo);
    hi = k.fog.Apply(hi);
  }
  const __m128i colour = _mm_packus_epi16(lo, hi);
  const __m128i alpha = _mm_srli_epi32(colour, 24);
  // The tests: which lanes write the frame and which the depth.
  __m128i frame_lanes = AllLanes(), depth_lanes = AllLanes(), rgb_only = _mm_setzero_si128();
  if (s.ate) {
    const __m128i pass = AlphaPassesFour(s.atst, s.aref, alpha);
    switch (s.afail) {
      case 0: frame_lanes = depth_lanes = pass; break;  // KEEP
      case 1: depth_lanes = pass; break;                // FB_ONLY
      case 2: frame_lanes = pass; break;                // ZB_ONLY
      default:                                          // RGB_ONLY
        depth_lanes = pass;
        rgb_only = _mm_xor_si128(pass, AllLanes());
        break;
    }
  }
  if (k.read_frame) PrefetchAhead(m, row.frame, row.frame_col, x);
  const __m128i dst = k.read_frame ? LoadFour(m, row.frame, row.frame_col, x) : _mm_setzero_si128();
  __m128i passed = k.depth.Test(m, row, x);
  if (F == kBuf32 && s.date)
    passed = _mm_and_si128(passed, _mm_cmpeq_epi32(_mm_srli_epi32(dst, 31), _mm_set1_epi32(int(s.datm))));
  const int frame_bits = LaneBits(_mm_and_si128(frame_lanes, passed));
  k.depth.Store(m, row, x, LaneBits(_mm_and_si128(depth_lanes, passed)));
  if (frame_bits == 0) return;
  // The frame's new pixels.
  __m128i rgb = colour;
  if (k.blend) {
    const __m128i d01 = LowPairChannels(dst), d23 = HighPairChannels(dst);
    __m128i c01 = k.fixed_c, c23 = k.fixed_c;
    if (s.bc == 0) {
      c01 = SpreadAlpha(lo);
      c23 = SpreadAlpha(hi);
    } else if (s.bc == 1 && F == kBuf32) {
      c01 = SpreadAlpha(d01);
      c23 = SpreadAlpha(d23);
    }
    const __m128i mixed = _mm_packus_epi16(BlendPair(s, lo, d01, c01), BlendPair(s, hi, d23, c23));
    rgb = s.pabe ? _mm_blendv_epi8(mixed, colour, _mm_cmplt_epi32(alpha, _mm_set1_epi32(0x80)))
                 : mixed;
  }
  const __m128i out = _mm_or_si128(_mm_blendv_epi8(colour, rgb, _mm_set1_epi32(0xffffff)), k.fba_bit);
  const __m128i mask = _mm_or_si128(k.frame_mask, _mm_and_si128(rgb_only, _mm_set1_epi32(int(0xff000000u))));
  StoreFour(m, row.frame, row.frame_col, x,
            _mm_or_si128(_mm_andnot_si128(mask, out), _mm_and_si128(dst, mask)), frame_bits);
}

// Pixels x0..x1 of a UV sprite's row drawn with TexturedFourFits, u stepping from `u`.
template <int F, int Z>
void TexturedRow(const RasterState& s, TexturedFour<F, Z>& k, uint8_t* m, const Row& row, int x0,
                 int x1, Fragment f, int32_t left_u, FloorStep u) {
  k.SetRow(s, f.v);
  int x = x0;
  if (x & 1) {
    f.u = int32_t(left_u + u.q);
    Shade<F, Z, kTexFlat>(s, m, row, x++, f);
    u.Step();
  }
  for (; x + 3 <= x1; x += 4) {
    alignas(16) int32_t us[4];
    for (int i = 0; i < 4; ++i, u.Step()) us[i] = int32_t(left_u + u.q);
    TexturedFourPixels<F, Z>(s, k, m, row, x, _mm_load_si128(reinterpret_cast<const __m128i*>(us)));
  }
  for (; x <= x1; ++x, u.Step()) {
    f.u = int32_t(left_u + u.q);
    Shade<F, Z, kTexFlat>(s, m, row, x, f);
  }
}

template <int F, int Z, int T>
void DrawSprite(const RasterState& state, const Clip& c, uint8_t* m, const Vertex& a,
                const Vertex& b) {
  // A sprite covers the pixels whose centres lie in [left, right) x [top, bottom); colour,
  // depth and fog are the second vertex's, texture coordinates run from edge to edge.
  const Vertex& l = a.x <= b.x ? a : b;
  const Vertex& r = a.x <= b.x ? b : a;
  const Vertex& t = a.y <= b.y ? a : b;
  const Vertex& bo = a.y <= b.y ? b : a;
  int x0 = std::max(Ceil16(l.x), c.x0), x1 = std::min(Ceil16(r.x) - 1, c.x1);
  int y0 = std::max(Ceil16(t.y), c.y0), y1 = std::min(Ceil16(bo.y) - 1, c.y1);
  if (x0 > x1 || y0 > y1) return;
  const RasterState s = state;  // as in DrawTriangle
  int64_t w = r.x - l.x, h = bo.y - t.y;  // both > 0 when a pixel is covered
  Fragment f = FromVertex(b);
  const int64_t du = int64_t(r.u) - l.u;
  const double ds = r.s - l.s;  // in float, as the edge-to-edge step always was
  // An untextured sprite whose pixels depend on nothing at their place but the depth test
  // writes one frame value and one depth wherever it passes (its one alpha passing the alpha
  // test, if there is one).
  const bool fill = !s.tme && Z != kDepthAny && !s.read_dest && !s.dither &&
                    (!s.ate || AlphaPasses(s, uint32_t(f.a)));
  uint32_t frame = 0;
  int fr = f.r, fg = f.g, fb = f.b;
  Fog(s, f.f, fr, fg, fb);
  if (fill) frame = FrameValue<F>(s, 0, 0, fr, fg, fb, f.a, 0, false);
  const bool four = FourPixelRows<F, Z>(s);
  const bool mixes = four && MixesRow<F, Z>(s, f.a);
  const bool textured_four = TexturedFourFits<F, Z, T>(s);
  TexturedFour<F, Z> lanes;
  if (textured_four) lanes.Set(s, f);
  for (int y = y0; y <= y1; ++y) {
    if (RowMasked(s, y)) continue;
    const Row row = RowAt(s, y);
    if (y < y1) PrefetchRow(s, m, y + 1, x0, x1);
    int64_t ny = int64_t{y} * 16 - t.y;
    if (!s.tme) {
      if (fill) {
        FillRow<F, Z>(s, m, row, x0, x1, frame, f.z, four);
      } else if (mixes) {
        MixRow<F, Z>(s, m, row, x0, x1, fr, fg, fb, f.a, f.z);
      } else {
        for (int x = x0; x <= x1; ++x) Shade<F, Z, T>(s, m, row, x, f);
      }
      continue;
    }
    if (s.fst) {
      f.v = int32_t(t.v + FloorDiv((int64_t(bo.v) - t.v) * ny, h));
      FloorStep u;
      u.Init(du * (int64_t{x0} * 16 - l.x), du * 16, w);
      if (textured_four) {
        TexturedRow<F, Z>(s, lanes, m, row, x0, x1, f, l.u, u);
        continue;
      }
      for (int x = x0; x <= x1; ++x, u.Step()) {
        f.u = int32_t(l.u + u.q);
        Shade<F, Z, T>(s, m, row, x, f);
      }
    } else {
      double fy = double(ny) / double(h);
      f.t = t.t + (bo.t - t.t) * fy;
      f.q = b.q;
      for (int x = x0; x <= x1; ++x) {
        int64_t nx = int64_t{x} * 16 - l.x;
        double fx = double(nx) / double(w);
        f.s = l.s + ds * fx;
        Shade<F, Z, T>(s, m, row, x, f);
      }
    }
  }
}

}  // namespace gs::pipeline
