// Four pixels of a sprite's row side by side (SSE4.1): the buffers' pixels in pairs, the depth
// and alpha tests as lane masks, the flat texture's texels, the texture function, fog and the
// blend in 16-bit lanes. Every lane goes through the same integer operations as the pixel
// pipeline's one pixel in raster_pixels.h, so the pixels come out equal bit for bit. Internal
// to the rasterizer.
#pragma once

#include <cstdint>

#include <smmintrin.h>

#include "platform/gs/raster_pixels.h"

namespace gs::pipeline {

// ---- The buffers' pixels in pairs ----------------------------------------------------------

// Whether a table's pixels pair up: every row part and every even column part even, and the odd
// column after it one unit on, and more than one unit a block, so pixels 2k and 2k + 1 of a
// row are one aligned 8-byte word (which never runs past the end of memory).
inline bool ColumnsPair(const AddressTable& t) {
  if (t.unit_shift == 0) return false;
  for (uint32_t y = 0; y < 128; ++y)
    if (t.row_part[y] & 1) return false;
  for (uint32_t r = 0; r <= t.column_rows_mask; ++r)
    for (uint32_t x = 0; x < 2048; x += 2)
      if ((t.column[r][x] & 1) || t.column[r][x + 1] != t.column[r][x] + 1) return false;
  return true;
}
// The 32- and 24-bit colour and depth tables pair up (looked at once).
inline bool WordBuffersPair() {
  static const bool pair = ColumnsPair(*AddressTableFor(kPSMCT32)) &&
                           ColumnsPair(*AddressTableFor(kPSMCT24)) &&
                           ColumnsPair(*AddressTableFor(kPSMZ32)) &&
                           ColumnsPair(*AddressTableFor(kPSMZ24));
  return pair;
}

// The byte offset of a 32-bit buffer's pixel pair at unit address `a` (a even).
inline uint32_t PairOffset(uint32_t a) { return (a * 4) & kByteMask; }

// Pixels x .. x + 3 (x even) of a 32-bit buffer's row.
inline __m128i LoadFour(const uint8_t* m, uint32_t base, const uint32_t* col, int x) {
  const __m128i lo = _mm_loadl_epi64(
      reinterpret_cast<const __m128i*>(m + PairOffset(base + col[x & 2047])));
  const __m128i hi = _mm_loadl_epi64(
      reinterpret_cast<const __m128i*>(m + PairOffset(base + col[(x + 2) & 2047])));
  return _mm_unpacklo_epi64(lo, hi);
}
// Stores the lanes of `v` whose bit is set in `lanes` (bit i: pixel x + i).
inline void StoreFour(uint8_t* m, uint32_t base, const uint32_t* col, int x, __m128i v, int lanes) {
  if (lanes == 0xf) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(m + PairOffset(base + col[x & 2047])), v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(m + PairOffset(base + col[(x + 2) & 2047])),
                     _mm_unpackhi_epi64(v, v));
    return;
  }
  alignas(16) uint32_t w[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(w), v);
  for (int i = 0; i < 4; ++i)
    if (lanes & (1 << i)) Store32(m, base + col[(x + i) & 2047], w[i]);
}
// Asks, once every 8 pixels (a cache line of a row), for the line 64 pixels ahead of pixel x
// in a 32-bit buffer's row, so that it arrives before the row reaches it. (Inlined always: the
// compiler takes a prefetch for no effect and drops a call of a function that only prefetches.)
GS_INLINE void PrefetchAhead(const uint8_t* m, uint32_t base, const uint32_t* col, int x) {
  if (x & 4) return;
  _mm_prefetch(reinterpret_cast<const char*>(m + PairOffset(base + col[(x + 64) & 2047])),
               _MM_HINT_T0);
}
inline int LaneBits(__m128i mask) { return _mm_movemask_ps(_mm_castsi128_ps(mask)); }

// ---- Tests as lane masks -------------------------------------------------------------------

// a > b for unsigned 32-bit lanes.
inline __m128i GreaterUnsigned(__m128i a, __m128i b) {
  const __m128i bias = _mm_set1_epi32(int(0x80000000u));
  return _mm_cmpgt_epi32(_mm_xor_si128(a, bias), _mm_xor_si128(b, bias));
}
inline __m128i AllLanes() { return _mm_set1_epi32(-1); }

// Lanes whose depth zz (already lowered to the maximum) passes the depth test over the buffer's
// depths `zb` (24-bit buffers: the low 24 bits).
inline __m128i DepthPassesFour(uint32_t ztst, __m128i zz, __m128i zb) {
  switch (ztst) {
    case 0: return _mm_setzero_si128();
    case 1: return AllLanes();
    case 2: return _mm_xor_si128(GreaterUnsigned(zb, zz), AllLanes());  // zz >= zb
    default: return GreaterUnsigned(zz, zb);
  }
}

// Lanes whose alpha (0..255 in 32-bit lanes) passes the alpha test's comparison.
inline __m128i AlphaPassesFour(uint32_t atst, uint32_t aref, __m128i a) {
  const __m128i ref = _mm_set1_epi32(int(aref));
  switch (atst) {
    case 0: return _mm_setzero_si128();
    case 1: return AllLanes();
    case 2: return _mm_cmplt_epi32(a, ref);
    case 3: return _mm_xor_si128(_mm_cmpgt_epi32(a, ref), AllLanes());
    case 4: return _mm_cmpeq_epi32(a, ref);
    case 5: return _mm_xor_si128(_mm_cmplt_epi32(a, ref), AllLanes());
    case 6: return _mm_cmpgt_epi32(a, ref);
    default: return _mm_xor_si128(_mm_cmpeq_epi32(a, ref), AllLanes());
  }
}

// ---- Colours in 16-bit lanes ---------------------------------------------------------------

// The channels of two pixels' colours in 16-bit lanes (r g b a r g b a).
inline __m128i LowPairChannels(__m128i c) { return _mm_cvtepu8_epi16(c); }
inline __m128i HighPairChannels(__m128i c) { return _mm_unpackhi_epi8(c, _mm_setzero_si128()); }
// Each pixel's alpha in all four of its lanes.
inline __m128i SpreadAlpha(__m128i pair) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pair, 0xff), 0xff);
}
// Two pixels' weights w0, w1 (32-bit lanes 0 and 1, or 2 and 3) in their four lanes each.
inline __m128i SpreadLow(__m128i w) {
  const __m128i w16 = _mm_packs_epi32(w, w);
  return _mm_unpacklo_epi32(_mm_unpacklo_epi16(w16, w16), _mm_unpacklo_epi16(w16, w16));
}
inline __m128i SpreadHigh(__m128i w) { return SpreadLow(_mm_unpackhi_epi64(w, w)); }

// Four bilinear texels, as Bilerp gives each: the top and bottom texels left (a) and right (b)
// of each pixel, the column fractions `fu` in 32-bit lanes, the row fraction fv.
inline __m128i BilerpFour(__m128i ta, __m128i tb, __m128i ba, __m128i bb, __m128i fu, int fv) {
  const __m128i sixteen = _mm_set1_epi16(16);
  const __m128i wv = _mm_set1_epi16(short(16 - fv)), v = _mm_set1_epi16(short(fv));
  auto half = [&](__m128i u, __m128i t0, __m128i t1, __m128i b0, __m128i b1) {
    const __m128i wu = _mm_sub_epi16(sixteen, u);
    const __m128i top = _mm_add_epi16(_mm_mullo_epi16(t0, wu), _mm_mullo_epi16(t1, u));
    const __m128i bottom = _mm_add_epi16(_mm_mullo_epi16(b0, wu), _mm_mullo_epi16(b1, u));
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(top, wv), _mm_mullo_epi16(bottom, v));
    return _mm_srli_epi16(sum, 8);
  };
  const __m128i lo = half(SpreadLow(fu), LowPairChannels(ta), LowPairChannels(tb),
                          LowPairChannels(ba), LowPairChannels(bb));
  const __m128i hi = half(SpreadHigh(fu), HighPairChannels(ta), HighPairChannels(tb),
                          HighPairChannels(ba), HighPairChannels(bb));
  return _mm_packus_epi16(lo, hi);
}

// The texture function of a sprite's state over texels in 16-bit lanes, the vertex colour
// (r g b a r g b a) fixed: per lane min(prod + add, 255) or min(texel + add, 255), and the
// vertex's alpha kept where the texture's is not taken.
struct TextureFunctionLanes {
  __m128i colour = _mm_setzero_si128(), add = _mm_setzero_si128();
  __m128i use_texel = _mm_setzero_si128(), keep_alpha = _mm_setzero_si128();
  bool product = true;
  void Set(const RasterState& s, int r, int g, int b, int a) {
    colour = _mm_set_epi16(short(a), short(b), short(g), short(r), short(a), short(b), short(g),
                           short(r));
    const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i aa = _mm_set1_epi16(short(a));
    switch (s.tfx) {
      case 0: add = _mm_setzero_si128(); use_texel = _mm_setzero_si128(); break;
      case 1: add = _mm_setzero_si128(); use_texel = AllLanes(); product = false; break;
      case 2: add = aa; use_texel = alpha_lanes; break;
      default: add = _mm_andnot_si128(alpha_lanes, aa); use_texel = alpha_lanes; break;
    }
    keep_alpha = s.tcc ? _mm_setzero_si128() : alpha_lanes;
  }
  __m128i Apply(__m128i t) const {
    __m128i v = t;
    if (product) v = _mm_blendv_epi8(_mm_srli_epi16(_mm_mullo_epi16(t, colour), 7), t, use_texel);
    v = _mm_min_epi16(_mm_add_epi16(v, add), _mm_set1_epi16(255));
    return _mm_blendv_epi8(v, colour, keep_alpha);
  }
};

// Fog of a fixed fog value over colours in 16-bit lanes: (f x c + (255 - f) x fog) / 255 on the
// colour channels (no sum passes 255 x 255, and the division by 255 is a multiply by 0x8081
// and a shift of 23 exactly for such sums), alpha kept.
struct FogLanes {
  __m128i f = _mm_setzero_si128(), fog_part = _mm_setzero_si128();
  void Set(const RasterState& s, int fog) {
    const int ff = std::clamp(fog, 0, 255);
    f = _mm_set_epi16(1, short(ff), short(ff), short(ff), 1, short(ff), short(ff), short(ff));
    const short pr = short((255 - ff) * s.fog_r), pg = short((255 - ff) * s.fog_g),
                pb = short((255 - ff) * s.fog_b);
    fog_part = _mm_set_epi16(0, pb, pg, pr, 0, pb, pg, pr);
  }
  __m128i Apply(__m128i c) const {
    const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i n = _mm_add_epi16(_mm_mullo_epi16(c, f), fog_part);
    const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(n, _mm_set1_epi16(short(0x8081))), 7);
    return _mm_blendv_epi8(q, c, alpha_lanes);
  }
};

// The clamped blend ((A - B) x C >> 7) + D of two pixels' channels in 16-bit lanes, as MixRow
// takes it (the product's arithmetic shift from its two halves).
inline __m128i BlendPair(const RasterState& s, __m128i src, __m128i dst, __m128i c) {
  const __m128i diff = _mm_sub_epi16(BlendInput(s.ba, src, dst), BlendInput(s.bb, src, dst));
  const __m128i lo = _mm_mullo_epi16(diff, c), hi = _mm_mulhi_epi16(diff, c);
  return _mm_add_epi16(_mm_or_si128(_mm_slli_epi16(hi, 9), _mm_srli_epi16(lo, 7)),
                       BlendInput(s.bd, src, dst));
}

}  // namespace gs::pipeline
