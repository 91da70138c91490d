// The sprite walk of the pixel pipelines and the row fills of untextured sprites. Internal to
// the rasterizer.
#pragma once

#include "platform/gs/raster_pixels.h"

namespace gs::pipeline {

template <int F, int Z>
void FillRow(const RasterState& s, uint8_t* m, const Row& row, int x0, int x1, uint32_t frame,
             uint32_t z) {
  constexpr bool f32 = F == kBuf32, f24k = F == kBuf24;
  constexpr bool depth = Z == kDepth32 || Z == kDepth24;
  const bool ztest = depth && s.zte && s.ztst != 1, zwrite = depth && !s.zmsk;
  const uint32_t zz = std::min(z, s.zmax);
  for (int x = x0; x <= x1; ++x) {
    if constexpr (depth) {
      if (ztest && !DepthPasses<Z>(s, m, row, x, z)) continue;
      if (zwrite) WriteKnown<Z == kDepth32, Z == kDepth24>(m, s.zpsm, row.z + row.z_col[x & 2047], zz);
    }
    WriteKnown<f32, f24k>(m, s.fpsm, row.frame + row.frame_col[x & 2047], frame);
  }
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
// holds: four at a time, the depth tested pixel by pixel and the four mixed side by side in
// 16-bit lanes (the product's arithmetic shift taken from its two halves), the clamp as a
// saturating pack.
template <int F, int Z>
void MixRow(const RasterState& s, uint8_t* m, const Row& row, int x0, int x1, int r, int g, int b,
            int a, uint32_t z) {
  constexpr bool f32 = F == kBuf32, f24k = F == kBuf24;
  constexpr bool depth = Z == kDepth32 || Z == kDepth24;
  const bool ztest = depth && s.zte, zwrite = depth && !s.zmsk;
  const uint32_t zz = std::min(z, s.zmax);
  const __m128i src = _mm_set_epi16(0, short(b), short(g), short(r), 0, short(b), short(g), short(r));
  // (A 24-bit frame's pixels have alpha 0x80.)
  const __m128i fixed_c = _mm_set1_epi16(short(s.bc == 0 ? a : (s.bc == 1 ? 0x80 : int(s.fix))));
  const bool dest_c = s.bc == 1 && !f24k;  // C is the destination's alpha
  const __m128i alpha = _mm_set1_epi32(int(uint32_t((a & 0xff) | int(s.fba << 7)) << 24));
  const __m128i mask = _mm_set1_epi32(int(s.fbmsk | (f24k ? 0xff000000u : 0)));
  const __m128i rgb = _mm_set1_epi32(0xffffff);
  int x = x0;
  for (; x + 3 <= x1; x += 4) {
    alignas(16) uint32_t fa[4], dst[4], out[4];
    bool pass[4];
    for (int i = 0; i < 4; ++i) {
      pass[i] = !ztest || DepthPasses<Z>(s, m, row, x + i, z);
      fa[i] = row.frame + row.frame_col[(x + i) & 2047];
      dst[i] = ReadKnown<f32, f24k>(m, s.fpsm, fa[i]);
    }
    const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i d01 = _mm_cvtepu8_epi16(d), d23 = _mm_unpackhi_epi8(d, _mm_setzero_si128());
    auto mix = [&](__m128i dd) {
      const __m128i c = dest_c ? _mm_shufflehi_epi16(_mm_shufflelo_epi16(dd, 0xff), 0xff) : fixed_c;
      const __m128i diff = _mm_sub_epi16(BlendInput(s.ba, src, dd), BlendInput(s.bb, src, dd));
      const __m128i lo = _mm_mullo_epi16(diff, c), hi = _mm_mulhi_epi16(diff, c);
      return _mm_add_epi16(_mm_or_si128(_mm_slli_epi16(hi, 9), _mm_srli_epi16(lo, 7)),
                           BlendInput(s.bd, src, dd));
    };
    const __m128i v = _mm_or_si128(_mm_and_si128(_mm_packus_epi16(mix(d01), mix(d23)), rgb), alpha);
    _mm_store_si128(reinterpret_cast<__m128i*>(out),
                    _mm_or_si128(_mm_andnot_si128(mask, v), _mm_and_si128(d, mask)));
    for (int i = 0; i < 4; ++i) {
      if (!pass[i]) continue;
      if constexpr (depth) {
        if (zwrite) WriteKnown<Z == kDepth32, Z == kDepth24>(m, s.zpsm, row.z + row.z_col[(x + i) & 2047], zz);
      }
      WriteKnown<f32, f24k>(m, s.fpsm, fa[i], out[i]);
    }
  }
  for (; x <= x1; ++x) Write<F, Z>(s, m, row, x, z, r, g, b, a, false);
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
  // writes one frame value and one depth wherever it passes.
  const bool fill = !s.tme && Z != kDepthAny && !s.read_dest && !s.dither && !s.ate;
  uint32_t frame = 0;
  int fr = f.r, fg = f.g, fb = f.b;
  Fog(s, f.f, fr, fg, fb);
  if (fill) frame = FrameValue<F>(s, 0, 0, fr, fg, fb, f.a, 0, false);
  const bool mixes = MixesRow<F, Z>(s, f.a);
  for (int y = y0; y <= y1; ++y) {
    if (RowMasked(s, y)) continue;
    const Row row = RowAt(s, y);
    if (y < y1) PrefetchRow(s, m, y + 1, x0, x1);
    int64_t ny = int64_t{y} * 16 - t.y;
    if (!s.tme) {
      if (fill) {
        FillRow<F, Z>(s, m, row, x0, x1, frame, f.z);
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
