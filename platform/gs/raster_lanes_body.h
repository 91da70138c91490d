// The lane spans' code, compiled once for each instruction set: the file that includes it
// defines GS_LANES_NS, the namespace its table lives in, and compiles for that set. Every
// routine here has internal linkage and it uses no inline routine of another header, so no
// code built for one set can stand in for another's. The same operations in the same order as
// the per-pixel pipeline (Shade, Texture, Write, FrameValue in raster_pixels.h), lane by lane.
#include <cstring>

#include <immintrin.h>

#include "platform/gs/address_tables.h"
#include "platform/gs/raster_lanes.h"
#include "platform/gs/regs.h"

#ifndef GS_LANES_NS
#error "GS_LANES_NS names the namespace of the spans"
#endif

namespace gs::pipeline::GS_LANES_NS {
namespace {

// A lane vector: eight lanes in AVX2's (and AVX-512's) registers, four in the baseline's (the
// 32-bit lanes VI and VU, the 16-bit halves VH, the doubles VD as two halves DH, or one
// register under AVX-512).
#ifdef __AVX2__
constexpr int kLanes = 8;
#else
constexpr int kLanes = 4;
#endif
typedef int32_t VI __attribute__((vector_size(4 * kLanes)));
typedef uint32_t VU __attribute__((vector_size(4 * kLanes)));
typedef uint16_t VH __attribute__((vector_size(4 * kLanes)));
typedef double DH __attribute__((vector_size(4 * kLanes)));

#define LANES [[gnu::always_inline]] inline

#ifdef __AVX512F__
// The lanes' doubles in one register (AVX-512), each lane through the same operation as in
// two halves.
typedef double D8 __attribute__((vector_size(8 * kLanes)));
struct VD {
  D8 v;
};
LANES VD operator+(VD a, VD b) { return {a.v + b.v}; }
LANES VD operator*(VD a, VD b) { return {a.v * b.v}; }
LANES VD operator/(VD a, VD b) { return {a.v / b.v}; }
LANES VD operator+(VD a, double b) { return {a.v + b}; }
LANES VD operator*(VD a, double b) { return {a.v * b}; }
LANES VD& operator+=(VD& a, double b) { return a = a + b; }
LANES VD SplatD(double v) { return {D8{} + v}; }
// q, or 1e-30 where q is 0.
LANES VD NonZero(VD q) { return {q.v == 0 ? D8{} + 1e-30 : q.v}; }
#else
// The lanes' doubles in two halves, each a register.
struct VD {
  DH lo, hi;
};
LANES VD operator+(VD a, VD b) { return {a.lo + b.lo, a.hi + b.hi}; }
LANES VD operator*(VD a, VD b) { return {a.lo * b.lo, a.hi * b.hi}; }
LANES VD operator/(VD a, VD b) { return {a.lo / b.lo, a.hi / b.hi}; }
LANES VD operator+(VD a, double b) { return {a.lo + b, a.hi + b}; }
LANES VD operator*(VD a, double b) { return {a.lo * b, a.hi * b}; }
LANES VD& operator+=(VD& a, double b) { return a = a + b; }
LANES VD SplatD(double v) { return {DH{} + v, DH{} + v}; }
// q, or 1e-30 where q is 0.
LANES VD NonZero(VD q) {
  const DH tiny = DH{} + 1e-30;
  return {q.lo == 0 ? tiny : q.lo, q.hi == 0 ? tiny : q.hi};
}
#endif

constexpr uint32_t kByteMask = LocalMemory::kBytes - 1;

LANES VI Splat(int v) { return VI{} + v; }
LANES VU SplatU(uint32_t v) { return VU{} + v; }
LANES VI Min(VI a, VI b) { return a < b ? a : b; }
LANES VI Max(VI a, VI b) { return a > b ? a : b; }
LANES VI Select(VI mask, VI a, VI b) { return mask ? a : b; }
// Unsigned minimum and maximum, lane by lane.
#ifdef __AVX2__
LANES VU MinU(VU a, VU b) { return reinterpret_cast<VU>(_mm256_min_epu32(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b))); }
LANES VU MaxU(VU a, VU b) { return reinterpret_cast<VU>(_mm256_max_epu32(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b))); }
#else
LANES VU MinU(VU a, VU b) { return reinterpret_cast<VU>(_mm_min_epu32(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b))); }
LANES VU MaxU(VU a, VU b) { return reinterpret_cast<VU>(_mm_max_epu32(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b))); }
#endif
// The lanes whose depth z passes the depth test against the buffer's `held`: z >= held, or
// z > held for GREATER.
LANES VI DepthPasses(VU z, VU held, bool greater) {
  return greater ? ~(MaxU(held, z) == held) : MaxU(z, held) == z;
}
LANES VI LoadVI(const uint32_t* p) {
  VI v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
LANES VD LoadVD(const double* p) {
  VD v;
#ifdef __AVX512F__
  std::memcpy(&v.v, p, sizeof v.v);
#else
  std::memcpy(&v.lo, p, sizeof v.lo);
  std::memcpy(&v.hi, p + kLanes / 2, sizeof v.hi);
#endif
  return v;
}

// The lanes whose mask is set, as bits.
LANES unsigned Bits(VI mask) {
#ifdef __AVX2__
  return unsigned(_mm256_movemask_ps(reinterpret_cast<__m256>(mask)));
#else
  return unsigned(_mm_movemask_ps(reinterpret_cast<__m128>(mask)));
#endif
}

// The words at byte offsets `at` from `base` (each inside the memory it points into), one by
// one: the buffers' pixels, which the gather instruction fetches no faster. The offsets are a
// vector's lanes, or words where they lie in memory (read each as it is needed: taken out of a
// vector, each costs an extract and a sign extension more, and a register to keep it in).
template <class At>
LANES VU LoadPixels(const uint8_t* base, At at) {
  VU v;
  for (int i = 0; i < kLanes; ++i) {
    uint32_t w;
    std::memcpy(&w, base + at[i], 4);
    v[i] = w;
  }
  return v;
}
// The texels at indices `at` of a flat texture (all inside it).
LANES VU Texels(const uint32_t* texels, VI at) {
#ifdef __AVX2__
  return reinterpret_cast<VU>(
      _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), reinterpret_cast<__m256i>(at), 4));
#else
  VU v;
  for (int i = 0; i < kLanes; ++i) v[i] = texels[at[i]];
  return v;
#endif
}

// Stores every lane of `v` at byte offsets `at` of the memory (no branch on a mask), and the
// lanes of `v` whose mask is set (the offsets as LoadPixels takes them).
template <class At>
LANES void StoreAll(uint8_t* m, At at, VU v) {
  for (int i = 0; i < kLanes; ++i) {
    const uint32_t w = v[i];
    std::memcpy(m + at[i], &w, 4);
  }
}
template <class At>
LANES void Scatter(uint8_t* m, At at, VU v, VI mask) {
  const unsigned bits = Bits(mask);
  if (bits == (1u << kLanes) - 1) return StoreAll(m, at, v);  // every lane: no branch per lane
#ifdef __AVX2__
  if ((bits & (bits + 1)) == 0) {
    // The first lanes only (a row's or the packed pixels' last group): no loop over the lanes.
    const auto store = [&](int i) {
      const uint32_t w = v[i];
      std::memcpy(m + at[i], &w, 4);
    };
    switch (__builtin_popcount(bits)) {
      case 7: store(6); [[fallthrough]];
      case 6: store(5); [[fallthrough]];
      case 5: store(4); [[fallthrough]];
      case 4: store(3); [[fallthrough]];
      case 3: store(2); [[fallthrough]];
      case 2: store(1); [[fallthrough]];
      case 1: store(0); [[fallthrough]];
      default: return;
    }
  }
#endif
  for (unsigned left = bits; left != 0; left &= left - 1) {
    const int i = __builtin_ctz(left);
    const uint32_t w = v[i];
    std::memcpy(m + at[i], &w, 4);
  }
}

// floor(x) as a 32-bit integer, lane by lane: INT32_MIN beyond the range and for NaN.
LANES VI FloorToInt(VD x) {
#if defined(__AVX512F__)
  const __m512d down = _mm512_roundscale_pd(reinterpret_cast<__m512d>(x.v), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  return reinterpret_cast<VI>(_mm512_cvttpd_epi32(down));
#elif defined(__AVX2__)
  const __m128i a = _mm256_cvttpd_epi32(_mm256_floor_pd(reinterpret_cast<__m256d>(x.lo)));
  const __m128i b = _mm256_cvttpd_epi32(_mm256_floor_pd(reinterpret_cast<__m256d>(x.hi)));
  return reinterpret_cast<VI>(_mm256_set_m128i(b, a));
#else
  const __m128i a = _mm_cvttpd_epi32(_mm_floor_pd(reinterpret_cast<__m128d>(x.lo)));
  const __m128i b = _mm_cvttpd_epi32(_mm_floor_pd(reinterpret_cast<__m128d>(x.hi)));
  return reinterpret_cast<VI>(_mm_unpacklo_epi64(a, b));
#endif
}

// Lane i's number, in lane i.
LANES VI Iota() {
#ifdef __AVX2__
  return VI{0, 1, 2, 3, 4, 5, 6, 7};
#else
  return VI{0, 1, 2, 3};
#endif
}

// The byte offset of the 64-byte line that holds the pixel of a buffer's row whose column part
// is `column`.
LANES uint32_t LineAt(uint32_t base, uint32_t column) { return ((base + column) << 2) & kByteMask & ~63u; }

// Byte offsets of the lanes' pixels x, x + 1, .. of a buffer's row.
LANES VI Offsets(uint32_t base, const uint32_t* col, int x) {
  VU c;
  if (x + kLanes <= 2048) {
    std::memcpy(&c, col + x, sizeof c);
  } else {
    for (int i = 0; i < kLanes; ++i) c[i] = col[(x + i) & 2047];
  }
  return reinterpret_cast<VI>(((c + base) << 2) & kByteMask);
}

#ifdef __AVX512F__
// ---- A row's eight pixels through their 64-byte lines (AVX-512) ----------------------------
//
// In the 32-bit layouts a column of a block is one 64-byte line holding two rows of eight
// pixels, each row's words rising with x: word (g & 1) + (g >> 1) x 4 + 2 x (y & 1) for pixel g of
// its eight. So pixels x .. x + 7 lie in two lines, x's and x + 7's (one when x is a multiple
// of 8), and each lane's word in them is fixed by x & 7 and y & 1: eight pixels cost the two
// lines' loads and a two-table permute, and a masked store a line of the words that change.
// That holds for a row whose column table has every group of eight columns so in one line (the
// even rows' words) and whose row part is a line's start, or two words past it (the odd rows):
// the table is checked once, the row part on each row; other rows are taken one word at a
// time. (Built for AVX2 with four half lines, permutes, blends and masked stores, the same took
// more instructions than the words one by one.)
struct LineLanes {
  int32_t pick[16];     // lane i: its word in the two lines, + 16 in the second (upper half 0)
  int32_t put[2][16];   // each word of either line: the lane it holds (0 where none)
  uint16_t words[2];    // the words of either line that a lane holds
  uint8_t second;       // the lanes in the second line
};
constexpr LineLanes LineLanesOf(int odd, int first) {
  LineLanes l{};
  for (int i = 0; i < 8; ++i) {
    const int g = (first + i) & 7, line = first + i >= 8;
    const int word = (g & 1) + (g >> 1) * 4 + 2 * odd;
    l.pick[i] = word + 16 * line;
    l.put[line][word] = i;
    l.words[line] = uint16_t(l.words[line] | 1u << word);
    l.second = uint8_t(l.second | line << i);
  }
  return l;
}
// By y & 1, then x & 7.
struct LineTables {
  LineLanes by[2][8];
};
constexpr LineTables MakeLineTables() {
  LineTables t{};
  for (int odd = 0; odd < 2; ++odd)
    for (int first = 0; first < 8; ++first) t.by[odd][first] = LineLanesOf(odd, first);
  return t;
}
constexpr LineTables kLineTables = MakeLineTables();

// The 32-bit layouts' column tables (the frame's and the depth's) where every group of eight
// columns lies in one line as the even rows have it above (else none): checked once. (The
// address tables live as long as the process; rows with a column table of their own are taken
// one word at a time.)
struct LineColumns {
  const uint32_t* frame;
  const uint32_t* depth;
};
const LineColumns& KnownLineColumns() {
  static const LineColumns known = [] {
    const auto in_lines = [](const uint32_t* col) { return ColumnsInLines(col) ? col : nullptr; };
    // (A routine of the tables' own, built once out of line: an inline one built here could
    // stand in for another set's.)
    return LineColumns{in_lines(AddressTableFor(kPSMCT32)->column[0]), in_lines(AddressTableFor(kPSMZ32)->column[0])};
  }();
  return known;
}
// The layout of a row's groups of eight from pixel x, where its pixels lie in their lines as
// above: its column table one of those, its row part a line's start or two words past it.
LANES const LineLanes* RowLines(const LineColumns& known, uint32_t base, const uint32_t* col, int x) {
  const bool in_lines = col != nullptr && (col == known.frame || col == known.depth) && (base & 13) == 0;
  return in_lines ? &kLineTables.by[(base >> 1) & 1][x & 7] : nullptr;
}
// The lines of pixels x and x + 7 of a row laid out so (first, second).
LANES void LinesAt(uint32_t base, const uint32_t* col, int x, uint32_t& first, uint32_t& second) {
  first = LineAt(base, col[x & 2047]);
  second = LineAt(base, col[(x + 7) & 2047]);
}
// A group's two lines: where they lie and what they hold.
struct LinePair {
  uint32_t first = 0, second = 0;
  __m512i a = _mm512_setzero_si512(), b = _mm512_setzero_si512();
};
// The lanes' pixels from their two lines (the first as `carried` holds it, if it does).
LANES VU LoadLines(const uint8_t* m, const LineLanes& l, LinePair& p, const __m512i* carried) {
  p.a = carried ? *carried : _mm512_loadu_si512(m + p.first);
  p.b = _mm512_loadu_si512(m + p.second);
  const __m512i v = _mm512_permutex2var_epi32(p.a, _mm512_loadu_si512(l.pick), p.b);
  typedef int32_t V16 __attribute__((vector_size(64)));
  return reinterpret_cast<VU>(__builtin_shufflevector(reinterpret_cast<V16>(v), reinterpret_cast<V16>(v), 0, 1,
                                                      2, 3, 4, 5, 6, 7));
}
// Stores the lanes of `v` whose mask is set into their two lines, only their words; gives the
// second line as it now is (when read).
LANES __m512i StoreLines(uint8_t* m, const LineLanes& l, const LinePair& p, VU v, VI mask) {
  const __m512i value = _mm512_zextsi256_si512(reinterpret_cast<__m256i>(v));
  const __m512i set = _mm512_zextsi256_si512(reinterpret_cast<__m256i>(mask));
  __m512i second = p.b;
  for (int k = 0; k < 2; ++k) {
    if (k == 1 && l.second == 0) break;  // (one line)
    const __m512i put = _mm512_loadu_si512(l.put[k]);
    const __mmask16 words = _mm512_movepi32_mask(_mm512_permutexvar_epi32(put, set)) & l.words[k];
    const __m512i words_of = _mm512_permutexvar_epi32(put, value);
    _mm512_mask_storeu_epi32(m + (k ? p.second : p.first), words, words_of);
    if (k == 1) second = _mm512_mask_mov_epi32(p.b, words, words_of);
  }
  return second;
}
#endif

#if defined(__AVX2__) && !defined(__AVX512F__)
// The texels at indices `at` and `at` + 1 of a flat texture (all inside it) as each lane's
// pair (the first in the low word), lanes 0, 1, 4, 5 in pairs[0] and 2, 3, 6, 7 in pairs[1]:
// the order in which the 128-bit halves' unpacking and packing take the lanes.
LANES void PairGathers(const uint32_t* texels, VI at, __m256i* pairs) {
  const __m256i idx = _mm256_permute4x64_epi64(reinterpret_cast<__m256i>(at), 0xd8);
  const auto* base = reinterpret_cast<const long long*>(texels);
  pairs[0] = _mm256_i32gather_epi64(base, _mm256_castsi256_si128(idx), 4);
  pairs[1] = _mm256_i32gather_epi64(base, _mm256_extracti128_si256(idx, 1), 4);
}
// Both texel rows' pairs as PairGathers gives them, the upper row's at indices `at` and the
// lower row's `below` texels further on in every lane: each pair one 64-bit load, the indices
// taken out of the vector once for both rows (on this CPU a gather is microcoded, and the
// loads of both rows cost fewer operations than its four gathers).
LANES void PairLoads(const uint32_t* texels, int below, VI at, __m256i* upper, __m256i* lower) {
  const __m128i lo = _mm256_castsi256_si128(reinterpret_cast<__m256i>(at));
  const __m128i hi = _mm256_extracti128_si256(reinterpret_cast<__m256i>(at), 1);
  // Two lanes' indices (all inside the texture, so not negative) in each 64-bit word.
  const uint64_t a01 = uint64_t(_mm_cvtsi128_si64(lo)), a23 = uint64_t(_mm_extract_epi64(lo, 1));
  const uint64_t a45 = uint64_t(_mm_cvtsi128_si64(hi)), a67 = uint64_t(_mm_extract_epi64(hi, 1));
  const auto pair_at = [](const uint32_t* p) {
    long long w;
    std::memcpy(&w, p, 8);
    return w;
  };
  // Lanes (a, b) of `ab` in the low half, (c, d) of `cd` in the high one.
  const auto pairs = [&](const uint32_t* base, uint64_t ab, uint64_t cd) {
    const __m128i low = _mm_insert_epi64(_mm_cvtsi64_si128(pair_at(base + uint32_t(ab))), pair_at(base + (ab >> 32)), 1);
    const __m128i high = _mm_insert_epi64(_mm_cvtsi64_si128(pair_at(base + uint32_t(cd))), pair_at(base + (cd >> 32)), 1);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
  };
  upper[0] = pairs(texels, a01, a45);
  upper[1] = pairs(texels, a23, a67);
  lower[0] = pairs(texels + below, a01, a45);
  lower[1] = pairs(texels + below, a23, a67);
}
#endif

// The texels at indices `at` and `at` + 1 of a flat texture (all inside it), as two vectors.
LANES void TexelPairs(const uint32_t* texels, VI at, VU& first, VU& second) {
#if defined(__AVX512F__)
  // Every lane's pair in one gather, taken apart by narrowing.
  const __m512i pairs = _mm512_i32gather_epi64(reinterpret_cast<__m256i>(at), texels, 4);
  first = reinterpret_cast<VU>(_mm512_cvtepi64_epi32(pairs));
  second = reinterpret_cast<VU>(_mm512_cvtepi64_epi32(_mm512_srli_epi64(pairs, 32)));
#elif defined(__AVX2__)
  // Lanes 0, 1, 4, 5 in one gather and 2, 3, 6, 7 in the other, so that taking the pairs apart
  // gives the lanes in order.
  __m256i pairs[2];
  PairGathers(texels, at, pairs);
  const __m256 a = _mm256_castsi256_ps(pairs[0]), b = _mm256_castsi256_ps(pairs[1]);
  first = reinterpret_cast<VU>(_mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))));
  second = reinterpret_cast<VU>(_mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
#else
  for (int i = 0; i < kLanes; ++i) {
    first[i] = texels[at[i]];
    second[i] = texels[at[i] + 1];
  }
#endif
}

// A texel coordinate wrapped: (c & and_mask) | or_mask, raised to lo, lowered to hi.
LANES VI Wrap(const TexelWrap& w, VI c) {
  return Min(Max((c & w.and_mask) | w.or_mask, Splat(w.lo)), Splat(w.hi));
}

// Two channels of each lane in its 16-bit halves (0x00cc00cc) weighted: a x wa + b x wb, the
// weights in both halves (no half passes 0xffff).
LANES VU Weigh(VU a, VU wa, VU b, VU wb) {
  return reinterpret_cast<VU>(reinterpret_cast<VH>(a) * reinterpret_cast<VH>(wa) +
                              reinterpret_cast<VH>(b) * reinterpret_cast<VH>(wb));
}

// Byte and 16-bit operations on the lanes: the bytes of a and b interleaved, and their 32-bit
// words (the low and the high halves of each 128-bit lane), the unsigned bytes of `bytes` by the signed bytes of
// `weights` with each pair's products summed, the high half of the signed 16-bit products,
// 16-bit signed maximum and minimum, and 16-bit values packed into bytes (saturated).
#ifdef __AVX2__
#define GS_LANES_BYTES(name, op)                                                      \
  LANES VU name(VU a, VU b) {                                                         \
    return reinterpret_cast<VU>(_mm256_##op(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b))); \
  }
#else
#define GS_LANES_BYTES(name, op)                                                      \
  LANES VU name(VU a, VU b) {                                                         \
    return reinterpret_cast<VU>(_mm_##op(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b))); \
  }
#endif
GS_LANES_BYTES(BytesLow, unpacklo_epi8)
GS_LANES_BYTES(BytesHigh, unpackhi_epi8)
GS_LANES_BYTES(WordsLow, unpacklo_epi32)
GS_LANES_BYTES(WordsHigh, unpackhi_epi32)
GS_LANES_BYTES(WeighBytes, maddubs_epi16)
GS_LANES_BYTES(MulHigh16, mulhi_epi16)
GS_LANES_BYTES(Max16, max_epi16)
GS_LANES_BYTES(Min16, min_epi16)
GS_LANES_BYTES(Pack16, packus_epi16)
#undef GS_LANES_BYTES

// A blend input: the source's channel where its selector takes the source, the destination's
// where it takes the destination, else none (the selectors as masks, set once).
struct BlendSelector {
  VI source, dest;
};
LANES BlendSelector SelectorOf(uint32_t selector) {
  return {Splat(selector == 0 ? -1 : 0), Splat(selector == 1 ? -1 : 0)};
}
LANES VI BlendInput(const BlendSelector& sel, VI source, VI dest) {
  return (source & sel.source) | (dest & sel.dest);
}

// The state a span reads, decoded once for the row.
struct Uniforms {
  bool iip, fge, stq, uv, linear;
  bool ztest, zgreater, zwrite;
  bool read_frame, date, ate, abe, pabe, colclamp, tcc;
  uint32_t zmax, datm, atst, afail, tfx;
  VI aref;
  BlendSelector ba, bb, bd;
  int bc;
  VI fix, fog_r, fog_g, fog_b, oa_or, fbmsk;
  int level;
  TexelWrap wu, wv;
  const uint32_t* flat;
  int flat_width;
  VD sixteenths_s, sixteenths_t;  // sixteenths of a texel per unit of S / Q and T / Q
};

// The state the lanes read, decoded once (F, Z, T as Span and SpriteRows take them).
template <int F, int Z, int T>
Uniforms UniformsOf(const RasterState& s) {
  constexpr bool f24 = F == 1, depth = Z != 0, tex = T == 1;
  Uniforms u;
  u.iip = s.iip;
  u.fge = s.fge;
  u.stq = tex && !s.fst;
  u.uv = tex && s.fst;
  u.ztest = depth && s.zte && s.ztst != 1;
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
  // (The sizes are powers of two: scaled by 16 at once, the products are the same.)
  u.sixteenths_s = SplatD(s.size_st[0] * 16.0);
  u.sixteenths_t = SplatD(s.size_st[1] * 16.0);
  return u;
}

// The alpha test's comparison, lane by lane.
LANES VI AlphaPasses(const Uniforms& u, VI a) {
  switch (u.atst) {
    case 0: return VI{};
    case 1: return Splat(-1);
    case 2: return a < u.aref;
    case 3: return a <= u.aref;
    case 4: return a == u.aref;
    case 5: return a >= u.aref;
    case 6: return a > u.aref;
    default: return a != u.aref;
  }
}

// The alpha test's verdict on alphas `a`: the lanes it keeps from the depth and the frame
// writes (zw, fw) and, for RGB_ONLY, the lanes whose frame alpha stays (rgb_only).
LANES void AlphaTest(const Uniforms& u, VI a, VI& zw, VI& fw, VI& rgb_only) {
  const VI pass = AlphaPasses(u, a);
  switch (u.afail) {
    case 0: zw &= pass; fw &= pass; break;  // KEEP
    case 1: zw &= pass; break;              // FB_ONLY
    case 2: fw &= pass; break;              // ZB_ONLY
    default: zw &= pass; rgb_only = ~pass; break;  // RGB_ONLY
  }
}

// A texel's channels.
LANES void Channels(VU t, VI& tr, VI& tg, VI& tb, VI& ta) {
  tr = reinterpret_cast<VI>(t & 0xff);
  tg = reinterpret_cast<VI>((t >> 8) & 0xff);
  tb = reinterpret_cast<VI>((t >> 16) & 0xff);
  ta = reinterpret_cast<VI>(t >> 24);
}

// The channels of four texels (c00 c10 on the upper texel row, c01 c11 on the lower) weighed
// by the column weights wu0/wu1 and the row weights wv0/wv1 (sixteenths, in both halves).
LANES void Bilinear(VU c00, VU c10, VU c01, VU c11, VU wu0, VU wu1, VU wv0, VU wv1, VI& tr,
                    VI& tg, VI& tb, VI& ta) {
  // Red and blue, then green and alpha, in the halves of each lane.
  const VU rb = Weigh(Weigh(c00 & 0xff00ff, wu0, c10 & 0xff00ff, wu1), wv0,
                      Weigh(c01 & 0xff00ff, wu0, c11 & 0xff00ff, wu1), wv1);
  const VU ga = Weigh(Weigh((c00 >> 8) & 0xff00ff, wu0, (c10 >> 8) & 0xff00ff, wu1), wv0,
                      Weigh((c01 >> 8) & 0xff00ff, wu0, (c11 >> 8) & 0xff00ff, wu1), wv1);
  tr = reinterpret_cast<VI>((rb >> 8) & 0xff);
  tb = reinterpret_cast<VI>(rb >> 24);
  tg = reinterpret_cast<VI>((ga >> 8) & 0xff);
  ta = reinterpret_cast<VI>(ga >> 24);
}

// The texture function over texel channels (tr, tg, tb, ta) and the colour (r, g, b, a), as
// Texture ends.
LANES void TextureFunction(const Uniforms& u, VI tr, VI tg, VI tb, VI ta, VI& r, VI& g, VI& b,
                           VI& a) {
  const VI top = Splat(255);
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

// Where bilinear takes its four texels at texel coordinates (us, vs) (sixteenths): the columns
// xa, xb, the rows' starts ya, yb (the row times the flat width) and the weights fu, fv.
struct BilinearAt {
  VI xa, xb, ya, yb;
  VU fu, fv;
};
LANES BilinearAt BilinearOf(const Uniforms& u, VI us, VI vs) {
  const int w = u.flat_width;
  const VI uu = reinterpret_cast<VI>(reinterpret_cast<VU>(us) - 8u);
  const VI vv = reinterpret_cast<VI>(reinterpret_cast<VU>(vs) - 8u);
  const VI x0 = uu >> 4, y0 = vv >> 4;
  BilinearAt at;
  at.fu = reinterpret_cast<VU>(uu & 15);
  at.fv = reinterpret_cast<VU>(vv & 15);
  at.xa = Wrap(u.wu, x0);
  at.xb = Wrap(u.wu, x0 + 1);
  at.ya = Wrap(u.wv, y0) * w;
  at.yb = Wrap(u.wv, y0 + 1) * w;
  return at;
}

// The texture unit on a flat texture: the texel (bilinear or nearest) and the texture function.
LANES void Texture(const Uniforms& u, VI u16, VI v16, VI& r, VI& g, VI& b, VI& a) {
  const VI us = u16 >> u.level, vs = v16 >> u.level;
  VI tr, tg, tb, ta;
  const int w = u.flat_width;
  if (!u.linear) {
    const VI x = Wrap(u.wu, us >> 4), y = Wrap(u.wv, vs >> 4);
    const VU t = Texels(u.flat, y * w + x);
    Channels(t, tr, tg, tb, ta);
  } else {
    const BilinearAt at = BilinearOf(u, us, vs);
    const VI xa = at.xa, xb = at.xb, ya = at.ya, yb = at.yb;
    const VU fu = at.fu, fv = at.fv;
    VU c00, c10, c01, c11;
    if (Bits(xb == xa + 1) == (1u << kLanes) - 1) {
      // Each row's two texels side by side in every lane (no wrap between them).
      TexelPairs(u.flat, ya + xa, c00, c10);
      TexelPairs(u.flat, yb + xa, c01, c11);
    } else {
      c00 = Texels(u.flat, ya + xa); c10 = Texels(u.flat, ya + xb);
      c01 = Texels(u.flat, yb + xa); c11 = Texels(u.flat, yb + xb);
    }
    const VU wu1 = fu | fu << 16, wu0 = SplatU(0x00100010u) - wu1;
    const VU wv1 = fv | fv << 16, wv0 = SplatU(0x00100010u) - wv1;
    Bilinear(c00, c10, c01, c11, wu0, wu1, wv0, wv1, tr, tg, tb, ta);
  }
  TextureFunction(u, tr, tg, tb, ta, r, g, b, a);
}

#if defined(__AVX2__) && !defined(__AVX512F__)
// The sprites' texture function and mix on packed texels (raster_lanes_sprite.h), which the
// common state's spans take too.
LANES void PackedTextureFunction(const Uniforms& u, VU t, VU colour_rb, VU colour_ga, VU colour_a, VU& rb,
                                 VU& ga, VU& a);
template <bool f24>
LANES VU PackedMixValue(VU rb, VU ga, VU a, VU oa_or, VU dst, VI rgb_only);

// Bilinear's texels packed (0xaabbggrr, the lanes in order) from the pairs of the upper texel
// row at `top` and of the lower at `bottom` (each lane's two texels side by side), weighed as
// Bilinear weighs them: each pair's bytes interleaved (r r g g b b a a), weighed by the column
// weights as byte pairs (16 - fu, fu) into a 16-bit word a channel (at most 4080), the two rows
// by the row weights in those words (no word passes 65280), each channel the sum's high byte.
// The gathers' lane order (PairGathers) is the unpacking's, so the packing gives the lanes in
// order. `below`: the distance from each lane's upper pair to its lower where it is the same in
// every lane, else 0.
LANES VU PackedBilinear(const uint32_t* texels, VI top, VI bottom, int below, VU fu, VU fv) {
  __m256i upper[2], lower[2];
  if (below != 0) {
    PairLoads(texels, below, top, upper, lower);
  } else {
    PairGathers(texels, top, upper);
    PairGathers(texels, bottom, lower);
  }
  const __m256i order = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,
                                         0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  // Each lane's weights in the four words of its pair's place.
  const VU wu = (SplatU(16) - fu) | fu << 8, wv1 = fv | fv << 16, wv0 = SplatU(0x00100010u) - wv1;
  const VU wu2 = wu | wu << 16;
  const VU wu_of[2] = {WordsLow(wu2, wu2), WordsHigh(wu2, wu2)};
  const VU wv0_of[2] = {WordsLow(wv0, wv0), WordsHigh(wv0, wv0)};
  const VU wv1_of[2] = {WordsLow(wv1, wv1), WordsHigh(wv1, wv1)};
  VU half[2];
  for (int k = 0; k < 2; ++k) {
    const auto row = [&](__m256i pairs) {
      return reinterpret_cast<VH>(WeighBytes(reinterpret_cast<VU>(_mm256_shuffle_epi8(pairs, order)), wu_of[k]));
    };
    const VH sum = row(upper[k]) * reinterpret_cast<VH>(wv0_of[k]) + row(lower[k]) * reinterpret_cast<VH>(wv1_of[k]);
    half[k] = reinterpret_cast<VU>(sum >> 8);
  }
  return Pack16(half[0], half[1]);
}

// The frame's new pixels in the common state (MixValue over the texture function of Texture,
// bilinear, modulate or decal) from the packed texels, where each lane's two texels of a row
// lie side by side and its colour's channels are at most 255 (as a triangle's pixels have
// them: the 16-bit products need it); false elsewhere, and the value is left.
template <bool f24>
LANES bool PackedCommonValue(const Uniforms& u, VI u16, VI v16, VI r, VI g, VI b, VI a, VU dst, VU& value) {
  const BilinearAt at = BilinearOf(u, u16 >> u.level, v16 >> u.level);
  const VI takes = (at.xb == at.xa + 1) & (reinterpret_cast<VU>(r | g | b | a) <= 255u);
  if (Bits(takes) != (1u << kLanes) - 1) return false;
  // The lower texel row the next one in every lane (not at a wrap or a clamped edge): its
  // pairs a row's width past the upper ones.
  const int below = Bits(at.yb - at.ya == u.flat_width) == (1u << kLanes) - 1 ? u.flat_width : 0;
  const VU t = PackedBilinear(u.flat, at.ya + at.xa, at.yb + at.xa, below, at.fu, at.fv);
  VU rb, ga, alpha;
  PackedTextureFunction(u, t, reinterpret_cast<VU>(r | b << 16), reinterpret_cast<VU>(g | a << 16),
                        reinterpret_cast<VU>(a), rb, ga, alpha);
  value = PackedMixValue<f24>(rb, ga, alpha, reinterpret_cast<VU>(u.oa_or), dst, VI{});
  return true;
}
#endif

// The texture coordinates (sixteenths of a texel) from S, T and Q at the edges' values d0, d1,
// d2, through the same operations as one pixel at a time.
LANES void TexelCoordinates(const LaneTriangle& tri, const Uniforms& u, VD d0, VD d1, VD d2, VI& u16, VI& v16) {
  const VD ss = (d0 * tri.s[0] + d1 * tri.s[1] + d2 * tri.s[2]) * tri.inv;
  const VD tt = (d0 * tri.t[0] + d1 * tri.t[1] + d2 * tri.t[2]) * tri.inv;
  const VD qv = (d0 * tri.q[0] + d1 * tri.q[1] + d2 * tri.q[2]) * tri.inv;
  const VD qq = NonZero(qv);
  u16 = FloorToInt(ss / qq * u.sixteenths_s);
  v16 = FloorToInt(tt / qq * u.sixteenths_t);
}

// c x f + fog x (255 - f), divided by 255 (exact for the sums below 65026 that colours give).
LANES VI Fogged(VI c, VI f, VI fog) {
  const VU sum = reinterpret_cast<VU>(f * c + (255 - f) * fog);
  return reinterpret_cast<VI>((sum * 0x8081u) >> 23);
}

// The frame's new pixels for colours (r, g, b, a) over the frame's pixels `dst`.
template <bool f24>
LANES VU FrameValue(const Uniforms& u, VI r, VI g, VI b, VI a, VU dst, VI rgb_only) {
  if (u.abe) {
    const VI dr = reinterpret_cast<VI>(dst & 0xff), dg = reinterpret_cast<VI>((dst >> 8) & 0xff);
    const VI db = reinterpret_cast<VI>((dst >> 16) & 0xff);
    const VI da = f24 ? Splat(0x80) : reinterpret_cast<VI>(dst >> 24);
    const VI cc = u.bc == 0 ? a : (u.bc == 1 ? da : u.fix);
    const VI blended = u.pabe ? (a >= 0x80) : Splat(-1);
    const VI nr = (((BlendInput(u.ba, r, dr) - BlendInput(u.bb, r, dr)) * cc) >> 7) + BlendInput(u.bd, r, dr);
    const VI ng = (((BlendInput(u.ba, g, dg) - BlendInput(u.bb, g, dg)) * cc) >> 7) + BlendInput(u.bd, g, dg);
    const VI nb = (((BlendInput(u.ba, b, db) - BlendInput(u.bb, b, db)) * cc) >> 7) + BlendInput(u.bd, b, db);
    r = Select(blended, nr, r);
    g = Select(blended, ng, g);
    b = Select(blended, nb, b);
  }
  if (u.colclamp) {
    const VI zero{}, top = Splat(255);
    r = Min(Max(r, zero), top);
    g = Min(Max(g, zero), top);
    b = Min(Max(b, zero), top);
  } else {
    r &= 0xff; g &= 0xff; b &= 0xff;
  }
  const VI out = r | g << 8 | b << 16 | ((a & 0xff) | u.oa_or) << 24;
  const VI mask = u.fbmsk | (rgb_only & int(0xff000000u));
  return reinterpret_cast<VU>((out & ~mask) | (reinterpret_cast<VI>(dst) & mask));
}

// The frame's new pixels in the games' common mix, (Cs - Cd) x As + Cd clamped, with no mask
// but a 24-bit frame's top byte: FrameValue's result for that state.
template <bool f24>
LANES VU MixValue(const Uniforms& u, VI r, VI g, VI b, VI a, VU dst) {
  const VI dr = reinterpret_cast<VI>(dst & 0xff), dg = reinterpret_cast<VI>((dst >> 8) & 0xff);
  const VI db = reinterpret_cast<VI>((dst >> 16) & 0xff);
  const VI zero{}, top = Splat(255);
  r = Min(Max((((r - dr) * a) >> 7) + dr, zero), top);
  g = Min(Max((((g - dg) * a) >> 7) + dg, zero), top);
  b = Min(Max((((b - db) * a) >> 7) + db, zero), top);
  const VU out = reinterpret_cast<VU>(r | g << 8 | b << 16 | ((a & 0xff) | u.oa_or) << 24);
  return f24 ? (out & 0xffffffu) | (dst & 0xff000000u) : out;
}

// Attribute k of each lane at a row's first pixels: lane 0's (the row's) plus the step over the
// lane's distance (kept as a step is: its quotient plus one, its remainder less the area). The
// remainders' sum lies below 2 x area, so that less the area its sign tells the carry.
// (Quotients wrap at 32 bits: the sums are taken unsigned.)
LANES void StartLanes(const LaneTriangle& tri, const LaneRow& row, int k, VI area, VI& q, VI& r) {
  const VI t = reinterpret_cast<VI>(SplatU(row.r[k]) + reinterpret_cast<VU>(LoadVI(tri.lane_r[k])));
  const VI below = t >> 31;
  r = t + (below & area);
  q = reinterpret_cast<VI>(SplatU(row.q[k]) + reinterpret_cast<VU>(LoadVI(tri.lane_q[k])) + reinterpret_cast<VU>(below));
}
// On to the next eight pixels: r + dr lies below 2 x area, so r + dr - area fits a signed lane
// and its sign tells whether the quotient gains the extra one.
LANES void StepLanes(VU dq1, VU dr_less, VI area, VI& q, VI& r) {
  const VI t = reinterpret_cast<VI>(reinterpret_cast<VU>(r) + dr_less);
  const VI below = t >> 31;
  r = t + (below & area);
  q = reinterpret_cast<VI>(reinterpret_cast<VU>(q) + dq1 + reinterpret_cast<VU>(below));
}

// The states a span is built for: any the lanes draw, each flag read as the span goes, or one
// of the games' common ones, whose flags are fixed so that the compiler drops what they do not
// take. A fixed flag is 0 or 1; kRead leaves it to the state. The fixed states all test and
// write the depth, take S, T and Q when textured and have no fog or destination test.
constexpr int kRead = -1;
struct Fixed {
  int iip = kRead;         // Gouraud shading
  int ate = kRead;         // the alpha test
  int read_frame = kRead;  // the frame's pixels read (blending, a mask)
  bool mix = false;        // blending in the common mix (MixValue) with no mask
  bool tested = false;     // depth tested and written, S, T and Q, no fog or destination test
};
// Any state.
constexpr Fixed kAnyState{};
// Gouraud, blended in the common mix (the games' textured scenery and models).
constexpr Fixed kCommonState{1, 0, 1, true, true};
// Gouraud or flat and opaque: the frame not read.
constexpr Fixed kOpaqueGouraud{1, 0, 0, false, true};
constexpr Fixed kOpaqueFlat{0, 0, 0, false, true};
// Flat, alpha tested, blended or not.
constexpr Fixed kTestedFlat{0, 1, kRead, false, true};

// Whether a state is one that K fixes.
template <Fixed K>
bool Takes(const RasterState& s, const Uniforms& u, bool tex) {
  auto agrees = [](int fixed, bool flag) { return fixed == kRead || (fixed == 1) == flag; };
  if (!agrees(K.iip, u.iip) || !agrees(K.ate, u.ate) || !agrees(K.read_frame, u.read_frame)) return false;
  if (K.tested && (!u.ztest || !u.zwrite || (tex && !u.stq) || u.fge || u.date)) return false;
  return !K.mix || (u.abe && !u.pabe && u.colclamp && s.ba == 0 && s.bb == 1 && s.bc == 0 &&
                    s.bd == 1 && s.fbmsk == 0);
}

// The flags a state's pixels go through, as the state K fixes them (the rest as the state has
// them).
struct StateFlags {
  bool iip, ate, read_frame, fge, date, stq, uv, ztest, zwrite;
};
template <Fixed K>
LANES StateFlags FlagsOf(const Uniforms& u, bool tex) {
  auto flag = [](int fixed, bool read) { return fixed == kRead ? read : fixed == 1; };
  StateFlags f;
  f.iip = flag(K.iip, u.iip);
  f.ate = flag(K.ate, u.ate);
  f.read_frame = flag(K.read_frame, u.read_frame);
  f.fge = !K.tested && u.fge;
  f.date = !K.tested && u.date;
  f.stq = K.tested ? tex : u.stq;
  f.uv = !K.tested && u.uv;
  f.ztest = K.tested || u.ztest;
  f.zwrite = K.tested || u.zwrite;
  return f;
}

// (Each on its own, not inlined into Span: a call a batch of rows, and one routine a state for
// the profiles.) GS_LANES_UNTOUCHED marks what the memory's stores never reach. With AVX2 the
// rows go packed (PackedRows), else row by row (SpanRows).
#if defined(__AVX2__) && !defined(__AVX512F__)
#define GS_LANES_UNTOUCHED __restrict
#else
#define GS_LANES_UNTOUCHED
template <int F, int Z, int T, Fixed K>
[[gnu::noinline]] void SpanRows(const LaneTriangle& GS_LANES_UNTOUCHED tri, const Uniforms& u, const LaneRow* rows,
                                int count);
#endif

#if defined(__AVX2__) && !defined(__AVX512F__)
// ---- A triangle's pixels packed across its rows (AVX2) --------------------------------------
//
// A row's groups of eight leave lanes empty at its end, and the games' triangles have short
// rows (about eight pixels on average, one in seven a single pixel), so that drawn group by
// group a third of the lanes would work for nothing. Here the rows' pixels are put one after
// the other, each with the attributes its state reads at that pixel (stepped exactly along its
// row as the groups step them) and its depth and frame offsets, and then drawn eight at a time
// whatever row they come from, in the rows' order, each pixel through the same operations as
// drawn row by row. That gives the same words: a group's pixels lie within 16 rows, and no two of
// them are one word (a row that reaches past the buffer's width meets the words of another row
// only 32 rows on).

// The pixels put and not yet drawn: attribute k (0-3 r, g, b, a; 4 z; 5 f; 6, 7 u, v) at q[k],
// the edges' values at d, the depth's and the frame's byte offsets, each only where the state
// reads it. A group is always put whole (its lanes past the row's end hold what stepping on
// gives, so they are the triangle's values, only not drawn), and the pixels are drawn once more
// than kHeld are put: each array has room for a group put at kHeld + kLanes and one past it.
struct alignas(32) PackedPixels {
  static constexpr int kHeld = 256;
  static constexpr int kRoom = kHeld + 2 * kLanes;
  uint32_t q[8][kRoom];
  double d[3][kRoom];
  uint32_t zat[kRoom], fat[kRoom];
};
// What of a pixel is put: the attributes the state reads (r, g, b, a; z; f; u, v), the edges'
// values (S, T and Q) and the depth's offsets.
struct PackedParts {
  bool q[8];
  bool d, zat;
};
LANES PackedParts PartsOf(const StateFlags& f, bool depth) {
  return {{f.iip, f.iip, f.iip, f.iip, depth, f.fge, f.uv, f.uv}, f.stq, depth};
}
LANES void StoreVI(uint32_t* p, VI v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), reinterpret_cast<__m256i>(v)); }
LANES void StoreVD(double* p, VD v) {
  _mm256_storeu_pd(p, reinterpret_cast<__m256d>(v.lo));
  _mm256_storeu_pd(p + kLanes / 2, reinterpret_cast<__m256d>(v.hi));
}
// Puts a group's eight lanes at lane `at`.
LANES void PutGroup(PackedPixels& p, const PackedParts& parts, int at, const VI* q, const VD* d, VI zat, VI fat) {
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k)
    if (parts.q[k]) StoreVI(&p.q[k][at], q[k]);
  if (parts.d) {
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) StoreVD(&p.d[k][at], d[k]);
  }
  if (parts.zat) StoreVI(&p.zat[at], zat);
  StoreVI(&p.fat[at], fat);
}
// Moves the group at lane `from` to the front.
LANES void MoveGroupToFront(PackedPixels& p, const PackedParts& parts, int from) {
  for (int k = 0; k < 8; ++k)
    if (parts.q[k]) std::memmove(&p.q[k][0], &p.q[k][from], kLanes * 4);
  if (parts.d)
    for (int k = 0; k < 3; ++k) std::memmove(&p.d[k][0], &p.d[k][from], kLanes * 8);
  if (parts.zat) std::memmove(&p.zat[0], &p.zat[from], kLanes * 4);
  std::memmove(&p.fat[0], &p.fat[from], kLanes * 4);
}

// Draws pixels 0 .. end - 1 of `p` in state K (kAnyState or one it fixes), the same operations
// as SpanRows takes a group through. A group whose lanes are all pixels stores all the words of
// a buffer it has read, those its masks leave as they were read (no branch on the masks); the
// last group, and a buffer not read, by the masks.
template <int F, int Z, int T, Fixed K>
[[gnu::noinline]] void DrawPacked(const LaneTriangle& GS_LANES_UNTOUCHED tri, const Uniforms& GS_LANES_UNTOUCHED u,
                                  uint8_t* m, const PackedPixels& p, int end) {
  constexpr bool f24 = F == 1, depth = Z != 0, z24 = Z == 2, tex = T == 1;
  const StateFlags f = FlagsOf<K>(u, tex);
  const bool read_z = depth && (f.ztest || (f.zwrite && z24));
  // (The packed texels serve bilinear, modulate or decal in the common mix with nothing after
  // the texture: see PackedCommonValue.)
  const bool packs = K.mix && tex && f.stq && !f.fge && !f.ate && u.linear && u.tfx <= 1;
  const VI iota = Iota();
  for (int g = 0; g < end; g += kLanes) {
    VI live = iota < end - g;
    VU zz{}, zbuf{}, dst{};
    if constexpr (depth) {
      const VU z = reinterpret_cast<VU>(LoadVI(&p.q[4][g]));
      zz = MinU(z, SplatU(u.zmax));
      if (read_z) zbuf = LoadPixels(m, &p.zat[g]);
      if (f.ztest) {
        const VU held = z24 ? zbuf & 0xffffff : zbuf;
        live &= DepthPasses(zz, held, u.zgreater);
      }
    }
    // (Read whether or not the depth passes, so that the two reads overlap.)
    if (f.read_frame) dst = LoadPixels(m, &p.fat[g]);
    if (f.date) live &= reinterpret_cast<VI>(dst >> 31) == int(u.datm);
    if (Bits(live) == 0) continue;
    VI cr, cg, cb, ca;
    if (f.iip) {
      // (Lanes that draw nothing are cleared: past a row's end a steep triangle's colours reach
      // values whose products overflow.)
      cr = LoadVI(&p.q[0][g]) & live; cg = LoadVI(&p.q[1][g]) & live;
      cb = LoadVI(&p.q[2][g]) & live; ca = LoadVI(&p.q[3][g]) & live;
    } else {
      cr = Splat(tri.r); cg = Splat(tri.g); cb = Splat(tri.b); ca = Splat(tri.a);
    }
    VI zw = f.zwrite ? live : VI{}, fw = live, rgb_only{};
    VU value;
    bool valued = false;
    if constexpr (tex) {
      VI u16, v16;
      if (f.stq) {
        TexelCoordinates(tri, u, LoadVD(&p.d[0][g]), LoadVD(&p.d[1][g]), LoadVD(&p.d[2][g]), u16, v16);
      } else {
        u16 = LoadVI(&p.q[6][g]);
        v16 = LoadVI(&p.q[7][g]);
      }
      valued = packs && PackedCommonValue<f24>(u, u16, v16, cr, cg, cb, ca, dst, value);
      if (!valued) Texture(u, u16, v16, cr, cg, cb, ca);
    }
    if (!valued) {
      if (f.fge) {
        const VI fog = Min(Max(LoadVI(&p.q[5][g]), VI{}), Splat(255));
        cr = Fogged(cr, fog, u.fog_r);
        cg = Fogged(cg, fog, u.fog_g);
        cb = Fogged(cb, fog, u.fog_b);
      }
      if (f.ate) AlphaTest(u, ca, zw, fw, rgb_only);
      value = K.mix ? MixValue<f24>(u, cr, cg, cb, ca, dst) : FrameValue<f24>(u, cr, cg, cb, ca, dst, rgb_only);
    }
    const bool whole = end - g >= kLanes;
    if constexpr (depth) {
      if (f.zwrite) {
        const VU zvalue = z24 ? (zbuf & 0xff000000u) | (zz & 0xffffff) : zz;
        if (read_z && whole) {
          StoreAll(m, &p.zat[g], reinterpret_cast<VU>(Select(zw, reinterpret_cast<VI>(zvalue), reinterpret_cast<VI>(zbuf))));
        } else {
          Scatter(m, &p.zat[g], zvalue, zw);
        }
      }
    }
    if (f.read_frame && whole) {
      StoreAll(m, &p.fat[g], reinterpret_cast<VU>(Select(fw, reinterpret_cast<VI>(value), reinterpret_cast<VI>(dst))));
    } else {
      Scatter(m, &p.fat[g], value, fw);
    }
  }
}

// The rows of a triangle in state K (kAnyState or one it fixes), its uniforms decoded, their
// pixels packed.
template <int F, int Z, int T, Fixed K>
[[gnu::noinline]] void PackedRows(const LaneTriangle& GS_LANES_UNTOUCHED tri, const Uniforms& GS_LANES_UNTOUCHED u,
                                  const LaneRow* rows, int count) {
  constexpr bool depth = Z != 0, tex = T == 1;
  const StateFlags f = FlagsOf<K>(u, tex);
  const PackedParts parts = PartsOf(f, depth);
  const VI area = Splat(int(tri.area));
  VU dq1[8], dr_less[8];
  for (int k = 0; k < 8; ++k) {
    dq1[k] = SplatU(tri.dq1[k]);
    dr_less[k] = SplatU(tri.dr_less[k]);
  }
  uint8_t* const m = rows[0].m;
  PackedPixels p;
  int put = 0;
  // The group put last.
  VI q[8] = {};
  VD d[3] = {};
  VI zat{}, fat{};
  for (const LaneRow* row_at = rows; row_at != rows + count; ++row_at) {
    const LaneRow& row = *row_at;
    // The attributes of each lane as SpanRows has them, the remainders kept for the steps.
    VI r[8] = {};
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      if (!parts.q[k]) continue;
      StartLanes(tri, row, k, area, q[k], r[k]);
    }
    if (parts.d)
      for (int k = 0; k < 3; ++k) d[k] = LoadVD(tri.lane_e[k]) + row.e[k];
    for (int x = row.x, left = row.n; left > 0; x += kLanes, left -= kLanes) {
      if (put > PackedPixels::kHeld) {
        const int whole = put & -kLanes;
        DrawPacked<F, Z, T, K>(tri, u, m, p, whole);
        MoveGroupToFront(p, parts, whole);
        put -= whole;
      }
      if (depth) zat = Offsets(row.z, row.z_col, x);
      fat = Offsets(row.frame, row.frame_col, x);
      PutGroup(p, parts, put, q, d, zat, fat);
      put += left < kLanes ? left : kLanes;
      if (left <= kLanes) break;
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) {
        if (!parts.q[k]) continue;
        StepLanes(dq1[k], dr_less[k], area, q[k], r[k]);
      }
      if (parts.d)
        for (int k = 0; k < 3; ++k) d[k] += tri.dex8[k];
    }
  }
  // The last group's lanes past the pixels: the last group put, again (the triangle's values).
  PutGroup(p, parts, put, q, d, zat, fat);
  DrawPacked<F, Z, T, K>(tri, u, m, p, put);
}
#endif

// Pixels row.x .. row.x + row.n - 1 of each of a triangle's rows. F: 0 a 32-bit frame, 1 a
// 24-bit one; Z: 0 no depth buffer, 1 a 32-bit one, 2 a 24-bit one; T: 0 untextured, 1 a flat
// texture. The state's uniforms decoded, its rows go to the span built for it: with AVX2 their
// pixels packed, else row by row.
#if defined(__AVX2__) && !defined(__AVX512F__)
#define GS_LANES_ROWS PackedRows
#else
#define GS_LANES_ROWS SpanRows
#endif
template <int F, int Z, int T>
void Span(const LaneTriangle& tri, const LaneRow* rows, int count) {
  constexpr bool f24 = F == 1, depth = Z != 0, tex = T == 1;
  const RasterState& s = *tri.state;
  const Uniforms u = UniformsOf<F, Z, T>(s);
  if (u.ztest && s.ztst == 0) return;  // no pixel passes
  if constexpr (depth) {
    if constexpr (tex) {
      if (Takes<kCommonState>(s, u, tex)) return GS_LANES_ROWS<F, Z, T, kCommonState>(tri, u, rows, count);
      if (Takes<kTestedFlat>(s, u, tex)) return GS_LANES_ROWS<F, Z, T, kTestedFlat>(tri, u, rows, count);
    }
    if constexpr (!f24) {  // (a 24-bit frame's pixels are always read)
      if (Takes<kOpaqueGouraud>(s, u, tex)) return GS_LANES_ROWS<F, Z, T, kOpaqueGouraud>(tri, u, rows, count);
      if (Takes<kOpaqueFlat>(s, u, tex)) return GS_LANES_ROWS<F, Z, T, kOpaqueFlat>(tri, u, rows, count);
    }
  }
  GS_LANES_ROWS<F, Z, T, kAnyState>(tri, u, rows, count);
}
#undef GS_LANES_ROWS

#if !defined(__AVX2__) || defined(__AVX512F__)
// The rows of a span in state K (kAnyState or one it fixes), its uniforms decoded, row by row
// (the baseline's and AVX-512's lanes).
template <int F, int Z, int T, Fixed K>
void SpanRows(const LaneTriangle& GS_LANES_UNTOUCHED triangle, const Uniforms& uniforms, const LaneRow* rows,
              int count) {
  constexpr bool f24 = F == 1, depth = Z != 0, z24 = Z == 2, tex = T == 1;
  // Copies the stores into the memory cannot touch, so that what the loop reads of them stays
  // in registers (or is read again without the flags it depends on tested again).
  const LaneTriangle tri = triangle;
  const Uniforms u = uniforms;
  // The flags the loop tests, as the state K fixes them.
  const StateFlags flags = FlagsOf<K>(u, tex);
  const bool iip = flags.iip, ate = flags.ate, read_frame = flags.read_frame, fge = flags.fge;
  const bool date = flags.date, stq = flags.stq, uv = flags.uv, ztest = flags.ztest, zwrite = flags.zwrite;
  const VI area = Splat(int(tri.area));
  const VI iota = Iota();
  // The attributes this state reads: r, g, b, a; z; f; u, v.
  const bool used[8] = {iip, iip, iip, iip, depth, fge, uv, uv};
  VU dq1[8], dr_less[8];
  // The steps over the lanes' width: eight pixels as the triangle keeps them, or four as lane
  // 4's distance from lane 0.
  double dex[3];
  for (int k = 0; k < 8; ++k) {
    dq1[k] = SplatU(kLanes == 8 ? tri.dq1[k] : tri.lane_q[k][4]);
    dr_less[k] = SplatU(kLanes == 8 ? tri.dr_less[k] : tri.lane_r[k][4]);
  }
  for (int k = 0; k < 3; ++k) dex[k] = kLanes == 8 ? tri.dex8[k] : tri.lane_e[k][4];
#ifdef __AVX512F__
  const LineColumns known = KnownLineColumns();
#endif
  for (const LaneRow* row_at = rows; row_at != rows + count; ++row_at) {
    const LaneRow& row = *row_at;
    uint8_t* const m = row.m;
    // The attributes of each lane.
    VI q[8] = {}, r[8] = {};
    for (int k = 0; k < 8; ++k) {
      if (!used[k]) continue;
      StartLanes(tri, row, k, area, q[k], r[k]);
    }
    VD d0 = LoadVD(tri.lane_e[0]) + row.e[0], d1 = LoadVD(tri.lane_e[1]) + row.e[1];
    VD d2 = LoadVD(tri.lane_e[2]) + row.e[2];

#ifdef __AVX512F__
    // The layout of the row's groups in their lines (the same for each group), if they lie so.
    const LineLanes* const zl = depth ? RowLines(known, row.z, row.z_col, row.x) : nullptr;
    const LineLanes* const fl = RowLines(known, row.frame, row.frame_col, row.x);
    // The second line of the group before as its stores left it, for the next group, whose
    // first line it is when the row's groups share lines: a masked store cannot hand its words
    // on to a later load of its line, which would wait for it to reach the cache.
    bool z_carried = false, f_carried = false;
    __m512i z_next = _mm512_setzero_si512(), f_next = _mm512_setzero_si512();
#endif
    for (int x = row.x, left = row.n; left > 0; x += kLanes, left -= kLanes) {
      VI live = iota < left;
      VI zat{}, fat{};
      VU zbuf{}, dst{};
      const VU z = reinterpret_cast<VU>(q[4]);
      const VU zz = MinU(z, SplatU(u.zmax));
#ifdef __AVX512F__
      // Each buffer's pixels through their lines where the row lies in them.
      LinePair zp, fp;
#endif
      if constexpr (depth) {
#ifdef __AVX512F__
        if (zl) LinesAt(row.z, row.z_col, x, zp.first, zp.second);
        else zat = Offsets(row.z, row.z_col, x);
        if (ztest || (zwrite && z24))
          zbuf = zl ? LoadLines(m, *zl, zp, z_carried ? &z_next : nullptr) : LoadPixels(m, zat);
        z_next = zp.b;
#else
        zat = Offsets(row.z, row.z_col, x);
        if (ztest || (zwrite && z24)) zbuf = LoadPixels(m, zat);
#endif
        if (ztest) {
          const VU held = z24 ? zbuf & 0xffffff : zbuf;
          live &= DepthPasses(zz, held, u.zgreater);
        }
      }
      // (Read whether or not the depth passes, so that the two reads overlap.)
#ifdef __AVX512F__
      if (fl) LinesAt(row.frame, row.frame_col, x, fp.first, fp.second);
      else fat = Offsets(row.frame, row.frame_col, x);
      if (read_frame) dst = fl ? LoadLines(m, *fl, fp, f_carried ? &f_next : nullptr) : LoadPixels(m, fat);
      f_next = fp.b;
#else
      fat = Offsets(row.frame, row.frame_col, x);
      if (read_frame) dst = LoadPixels(m, fat);
#endif
      if (date) live &= reinterpret_cast<VI>(dst >> 31) == int(u.datm);
      if (Bits(live) != 0) {
        VI cr, cg, cb, ca;
        if (iip) {
          // (Lanes that draw nothing are cleared: past a row's end a steep triangle's colours
          // reach values whose products overflow.)
          cr = q[0] & live; cg = q[1] & live; cb = q[2] & live; ca = q[3] & live;
        } else {
          cr = Splat(tri.r); cg = Splat(tri.g); cb = Splat(tri.b); ca = Splat(tri.a);
        }
        if constexpr (tex) {
          VI u16, v16;
          if (stq) {
            TexelCoordinates(tri, u, d0, d1, d2, u16, v16);
          } else {
            u16 = q[6];
            v16 = q[7];
          }
          Texture(u, u16, v16, cr, cg, cb, ca);
        }
        if (fge) {
          const VI f = Min(Max(q[5], VI{}), Splat(255));
          cr = Fogged(cr, f, u.fog_r);
          cg = Fogged(cg, f, u.fog_g);
          cb = Fogged(cb, f, u.fog_b);
        }
        VI zw = zwrite ? live : VI{}, fw = live, rgb_only{};
        if (ate) {
          AlphaTest(u, ca, zw, fw, rgb_only);
        }
        if constexpr (depth) {
          if (zwrite) {
            const VU value = z24 ? (zbuf & 0xff000000u) | (zz & 0xffffff) : zz;
#ifdef __AVX512F__
            if (zl) z_next = StoreLines(m, *zl, zp, value, zw);
            else
#endif
              Scatter(m, zat, value, zw);
          }
        }
        if (Bits(fw) != 0) {
          const VU value = K.mix ? MixValue<f24>(u, cr, cg, cb, ca, dst) : FrameValue<f24>(u, cr, cg, cb, ca, dst, rgb_only);
#ifdef __AVX512F__
          if (fl) f_next = StoreLines(m, *fl, fp, value, fw);
          else
#endif
            Scatter(m, fat, value, fw);
        }
      }
      if (left <= kLanes) break;  // (the row's last lanes: nothing to step to)
#ifdef __AVX512F__
      // The next group's first line is this one's second where the row's groups share lines.
      z_carried = zl && zl->second && (ztest || (zwrite && z24));
      f_carried = fl && fl->second && read_frame;
#endif
      // On to the next eight pixels.
      for (int k = 0; k < 8; ++k) {
        if (!used[k]) continue;
        StepLanes(dq1[k], dr_less[k], area, q[k], r[k]);
      }
      if (stq) {
        d0 += dex[0];
        d1 += dex[1];
        d2 += dex[2];
      }
    }
  }
}
#endif

#include "platform/gs/raster_lanes_sprite.h"

}  // namespace

constexpr LaneSpans kLaneSpans = {{
    {{Span<0, 0, 0>, Span<0, 0, 1>}, {Span<0, 1, 0>, Span<0, 1, 1>}, {Span<0, 2, 0>, Span<0, 2, 1>}},
    {{Span<1, 0, 0>, Span<1, 0, 1>}, {Span<1, 1, 0>, Span<1, 1, 1>}, {Span<1, 2, 0>, Span<1, 2, 1>}},
}, {
    {{SpriteRows<0, 0, 0>, SpriteRows<0, 0, 1>}, {SpriteRows<0, 1, 0>, SpriteRows<0, 1, 1>},
     {SpriteRows<0, 2, 0>, SpriteRows<0, 2, 1>}},
    {{SpriteRows<1, 0, 0>, SpriteRows<1, 0, 1>}, {SpriteRows<1, 1, 0>, SpriteRows<1, 1, 1>},
     {SpriteRows<1, 2, 0>, SpriteRows<1, 2, 1>}},
}};

}  // namespace gs::pipeline::GS_LANES_NS
