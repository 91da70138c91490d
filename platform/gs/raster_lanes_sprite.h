// The sprite rows in lanes: the rows of a sprite eight pixels at a time (AVX2) or four (the
// baseline CPU), its colour, depth and fog fixed, its texture coordinate u stepping along a
// row and v fixed for the row. Built on the lane spans' helpers, through the same operations
// in the same order as the per-pixel pipeline (Shade, Texture, Write, FrameValue in
// raster_pixels.h), lane by lane. Included by raster_lanes_body.h inside its namespace, after
// the helpers, so compiled once for each instruction set like them.

#ifndef GS_LANES_NS
#error "raster_lanes_sprite.h is part of raster_lanes_body.h"
#endif

constexpr unsigned kAllLanes = (1u << kLanes) - 1;

// ---- The buffers' lines ---------------------------------------------------------------------

// The 32- and 24-bit buffers keep each 8 x 2 pixels of a row pair (x a multiple of 8, the upper
// row even) in one aligned 64-byte line, the two rows' pixel pairs taking turns: upper 0-1, lower
// 0-1, upper 2-3, lower 2-3, and so on (raster_sprite.h checks the tables for it). The lanes take
// a line's words in that order, kLanes at a time: lane l of group j is pixel
// j x kLanes / 2 + (l >> 2) x 2 + (l & 1) of the lower row where l & 2 is set, else of the upper.
constexpr int kLineGroups = 16 / kLanes;
constexpr int kGroupBytes = 4 * kLanes;

// Each lane's pixel in a line's group j, and the lanes of the lower row.
LANES VI LinePixels(int j) {
  const VI l = Iota();
  return ((l >> 2) << 1) + (l & 1) + j * kLanes / 2;
}
LANES VI LowerLanes() { return -((Iota() >> 1) & 1); }

// The lanes of pixels x .. x + kLanes - 1 of the upper row (`upper`) and the lower row (`lower`)
// in the line's order: the groups of the first half of those pixels and of the second.
LANES void Interleave(VI upper, VI lower, VI& first, VI& second) {
#ifdef __AVX2__
  const __m256i a = reinterpret_cast<__m256i>(upper), b = reinterpret_cast<__m256i>(lower);
  const __m256i lo = _mm256_unpacklo_epi64(a, b), hi = _mm256_unpackhi_epi64(a, b);
  first = reinterpret_cast<VI>(_mm256_permute2x128_si256(lo, hi, 0x20));
  second = reinterpret_cast<VI>(_mm256_permute2x128_si256(lo, hi, 0x31));
#else
  const __m128i a = reinterpret_cast<__m128i>(upper), b = reinterpret_cast<__m128i>(lower);
  first = reinterpret_cast<VI>(_mm_unpacklo_epi64(a, b));
  second = reinterpret_cast<VI>(_mm_unpackhi_epi64(a, b));
#endif
}

LANES VU LoadLanes(const uint8_t* p) {
  VU v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// Stores the lanes of `v` whose mask is set at p, p + 4, ..: no other byte is written (another
// drawing thread may own the line's other row).
LANES void StoreLanes(uint8_t* p, VU v, VI mask) {
  const unsigned bits = Bits(mask);
  if (bits == kAllLanes) {
    std::memcpy(p, &v, sizeof v);
    return;
  }
#ifdef __AVX2__
  _mm256_maskstore_epi32(reinterpret_cast<int*>(p), reinterpret_cast<__m256i>(mask),
                         reinterpret_cast<__m256i>(v));
#else
  for (unsigned left = bits; left != 0; left &= left - 1) {
    const int i = __builtin_ctz(left);
    const uint32_t w = v[i];
    std::memcpy(p + 4 * i, &w, 4);
  }
#endif
}
// ---- Texels of a row -----------------------------------------------------------------------

// Where the lanes' texels lie in a texel row, found once for their columns x: all one texel
// (one load), side by side from x[0] (one load), within one load's width (AVX2: a masked load
// and a permute) or farther apart (fetched one by one).
struct TexelSpread {
  enum Kind { kOne, kSideBySide, kWithinLoad, kApart } kind;
  int from;
  VI place;  // kWithinLoad: each lane's texel's lane in the load
  VI load;   // kWithinLoad: the load's lanes that some lane takes
};
LANES TexelSpread SpreadOf(VI x) {
  const VI iota = Iota();
  TexelSpread t{TexelSpread::kApart, x[0], VI{}, VI{}};
  if (Bits(x == x[0]) == kAllLanes) {
    t.kind = TexelSpread::kOne;
    return t;
  }
  if (Bits(x == x[0] + iota) == kAllLanes) {
    t.kind = TexelSpread::kSideBySide;
    return t;
  }
#ifdef __AVX2__
  const __m256i v = reinterpret_cast<__m256i>(x);
  __m256i lo = _mm256_min_epi32(v, _mm256_permute2x128_si256(v, v, 1));
  __m256i hi = _mm256_max_epi32(v, _mm256_permute2x128_si256(v, v, 1));
  lo = _mm256_min_epi32(lo, _mm256_shuffle_epi32(lo, 0x4e));
  hi = _mm256_max_epi32(hi, _mm256_shuffle_epi32(hi, 0x4e));
  lo = _mm256_min_epi32(lo, _mm256_shuffle_epi32(lo, 0xb1));
  hi = _mm256_max_epi32(hi, _mm256_shuffle_epi32(hi, 0xb1));
  const int low = _mm256_cvtsi256_si32(lo), high = _mm256_cvtsi256_si32(hi);
  if (int64_t{high} - low < kLanes) {
    t.kind = TexelSpread::kWithinLoad;
    t.from = low;
    t.place = x - low;
    t.load = iota <= high - low;
  }
#endif
  return t;
}
// The texels of a texel row at the lanes' columns x, spread as `t` says.
LANES VU TexelsOf(const uint32_t* row, const TexelSpread& t, VI x) {
  switch (t.kind) {
    case TexelSpread::kOne: return SplatU(row[t.from]);
    case TexelSpread::kSideBySide: {
      VU v;
      std::memcpy(&v, row + t.from, sizeof v);
      return v;
    }
#ifdef __AVX2__
    case TexelSpread::kWithinLoad: {
      const __m256i w = _mm256_maskload_epi32(reinterpret_cast<const int*>(row + t.from),
                                              reinterpret_cast<__m256i>(t.load));
      return reinterpret_cast<VU>(_mm256_permutevar8x32_epi32(w, reinterpret_cast<__m256i>(t.place)));
    }
#endif
    default: return Texels(row, x);
  }
}

// The texel rows a sprite's row reads (v is fixed along it): the one row, or the two and
// their weights when bilinear, as Texture finds them.
struct SpriteTexelRows {
  const uint32_t* top;
  const uint32_t* bottom;
  VU wv0, wv1;
};
LANES SpriteTexelRows TexelRowsAt(const Uniforms& u, int32_t v16) {
  const VI vs = Splat(v16) >> u.level;
  const int w = u.flat_width;
  SpriteTexelRows t{};
  if (!u.linear) {
    t.top = u.flat + Wrap(u.wv, vs >> 4)[0] * w;
    return t;
  }
  const VI vv = reinterpret_cast<VI>(reinterpret_cast<VU>(vs) - 8u);
  const VI y0 = vv >> 4;
  const VU fv = reinterpret_cast<VU>(vv & 15);
  t.top = u.flat + Wrap(u.wv, y0)[0] * w;
  t.bottom = u.flat + Wrap(u.wv, y0 + 1)[0] * w;
  t.wv1 = fv | fv << 16;
  t.wv0 = SplatU(0x00100010u) - t.wv1;
  return t;
}

// What the texels of a group of lanes take from their texture coordinate u alone (so the same
// on every row of a sprite): the columns (bilinear: left and right) and where they lie, and the
// column weights.
struct TexelColumns {
  VI xa, xb;
  TexelSpread sa, sb;
  VU wu0, wu1;
};
LANES void ColumnsAt(const Uniforms& u, VI u16, TexelColumns& c) {
  const VI us = u16 >> u.level;
  if (!u.linear) {
    c.xa = Wrap(u.wu, us >> 4);
    c.sa = SpreadOf(c.xa);
    c.xb = VI{};
    c.sb = c.sa;
    c.wu0 = c.wu1 = VU{};
    return;
  }
  const VI uu = reinterpret_cast<VI>(reinterpret_cast<VU>(us) - 8u);
  const VI x0 = uu >> 4;
  const VU fu = reinterpret_cast<VU>(uu & 15);
  c.xa = Wrap(u.wu, x0);
  c.xb = Wrap(u.wu, x0 + 1);
  c.sa = SpreadOf(c.xa);
  c.sb = SpreadOf(c.xb);
  c.wu1 = fu | fu << 16;
  c.wu0 = SplatU(0x00100010u) - c.wu1;
}

// The texture unit on a sprite's row at texel columns `c`: the texel (bilinear or nearest)
// from the row's texel rows, then the texture function.
LANES void SpriteTexture(const Uniforms& u, const SpriteTexelRows& rows, const TexelColumns& c,
                         VI& r, VI& g, VI& b, VI& a) {
  VI tr, tg, tb, ta;
  if (!u.linear) {
    const VU t = TexelsOf(rows.top, c.sa, c.xa);
    Channels(t, tr, tg, tb, ta);
  } else {
    const VU c00 = TexelsOf(rows.top, c.sa, c.xa), c10 = TexelsOf(rows.top, c.sb, c.xb);
    const VU c01 = TexelsOf(rows.bottom, c.sa, c.xa), c11 = TexelsOf(rows.bottom, c.sb, c.xb);
    const VU wu0 = c.wu0, wu1 = c.wu1, wv0 = rows.wv0, wv1 = rows.wv1;
    Bilinear(c00, c10, c01, c11, wu0, wu1, wv0, wv1, tr, tg, tb, ta);
  }
  TextureFunction(u, tr, tg, tb, ta, r, g, b, a);
}

// ---- The frame's pixels ----------------------------------------------------------------------

// FrameValue for the games' usual blend, (Cs - Cd) x C + Cd clamped, without the per-pixel
// blend switch (PABE off): the same operations on each channel.
template <bool f24>
LANES VU MixedFrameValue(const Uniforms& u, VI r, VI g, VI b, VI a, VU dst, VI rgb_only) {
  const VI dr = reinterpret_cast<VI>(dst & 0xff), dg = reinterpret_cast<VI>((dst >> 8) & 0xff);
  const VI db = reinterpret_cast<VI>((dst >> 16) & 0xff);
  const VI da = f24 ? Splat(0x80) : reinterpret_cast<VI>(dst >> 24);
  const VI cc = u.bc == 0 ? a : (u.bc == 1 ? da : u.fix);
  const VI zero{}, top = Splat(255);
  r = Min(Max((((r - dr) * cc) >> 7) + dr, zero), top);
  g = Min(Max((((g - dg) * cc) >> 7) + dg, zero), top);
  b = Min(Max((((b - db) * cc) >> 7) + db, zero), top);
  const VI out = r | g << 8 | b << 16 | ((a & 0xff) | u.oa_or) << 24;
  const VI mask = u.fbmsk | (rgb_only & int(0xff000000u));
  return reinterpret_cast<VU>((out & ~mask) | (reinterpret_cast<VI>(dst) & mask));
}
// FrameValue for a blend whose A and B are the same (PABE off): (A - B) x C is 0, so each
// channel is D's as it is (0..255, which the clamp and the wrap leave).
template <bool f24>
LANES VU KeptFrameValue(const Uniforms& u, VI r, VI g, VI b, VI a, VU dst, VI rgb_only) {
  const VI source = r | g << 8 | b << 16;
  const VI rgb = BlendInput(u.bd, source, reinterpret_cast<VI>(dst & 0xffffff));
  const VI out = rgb | ((a & 0xff) | u.oa_or) << 24;
  const VI mask = u.fbmsk | (rgb_only & int(0xff000000u));
  return reinterpret_cast<VU>((out & ~mask) | (reinterpret_cast<VI>(dst) & mask));
}

// How a sprite's rows work out their frame pixels.
enum class SpriteBlend { kGeneral, kMix, kKept };
inline SpriteBlend SpriteBlendOf(const RasterState& s) {
  if (!s.abe || s.pabe) return SpriteBlend::kGeneral;
  if (s.ba == s.bb) return SpriteBlend::kKept;
  if (s.colclamp && s.ba == 0 && s.bb == 1 && s.bd == 1) return SpriteBlend::kMix;
  return SpriteBlend::kGeneral;
}

// ---- The games' usual sprites, in bytes and 16-bit halves -----------------------------------

// (The byte and 16-bit operations, BytesLow .. Pack16, are in raster_lanes_body.h: the spans take
// them too.)

// ---- A line's words in parts ----------------------------------------------------------------

// The usual sprites' rows and the fills take a line's sixteen words in parts: the whole line in
// one register under AVX-512 (LU, LI, LH: its words and 16-bit halves), else the groups of
// kLanes above. Each group of texel columns (kLanes pixels of both rows) gives kPartsPerGroup
// parts.
#ifdef __AVX512F__
typedef uint32_t LU __attribute__((vector_size(64)));
typedef int32_t LI __attribute__((vector_size(64)));
typedef uint16_t LH __attribute__((vector_size(64)));
constexpr int kParts = 1;
#else
typedef VU LU;
typedef VI LI;
typedef VH LH;
constexpr int kParts = kLineGroups;
#endif
constexpr int kPartLanes = 16 / kParts, kPartBytes = 64 / kParts;
constexpr int kPartsPerGroup = kParts * kLanes / 8;
constexpr unsigned kWholePart = (1u << kPartLanes) - 1;

LANES LU SplatL(uint32_t v) { return LU{} + v; }
LANES LI PartIota() {
#ifdef __AVX512F__
  return LI{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
#else
  return Iota();
#endif
}
// Each lane's pixel in part j of a line, and the lanes of the lower row (as LinePixels and
// LowerLanes have them for a group).
LANES LI PartPixels(int j) {
  const LI l = PartIota();
  return ((l >> 2) << 1) + (l & 1) + j * kPartLanes / 2;
}
LANES LI PartLower() { return -((PartIota() >> 1) & 1); }
LANES LU LoadPart(const uint8_t* p) {
  LU v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// The lanes whose mask is set, as bits.
LANES unsigned PartBits(LI mask) {
#ifdef __AVX512F__
  return _mm512_movepi32_mask(reinterpret_cast<__m512i>(mask));
#else
  return Bits(mask);
#endif
}
// Stores the lanes of `v` whose mask is set at p, p + 4, ..: no other byte is written.
LANES void StorePart(uint8_t* p, LU v, LI mask) {
#ifdef __AVX512F__
  const __mmask16 bits = _mm512_movepi32_mask(reinterpret_cast<__m512i>(mask));
  if (bits == kWholePart) {
    std::memcpy(p, &v, sizeof v);
    return;
  }
  _mm512_mask_storeu_epi32(p, bits, reinterpret_cast<__m512i>(v));
#else
  StoreLanes(p, v, mask);
#endif
}

// What the stores of a buffer's words keep of the words there (a 24-bit buffer's top byte, a
// frame mask's bits): nothing; whole bytes, which a byte store leaves (AVX-512), so that the
// words need not be read; or any bits, from the words as read.
enum class Keep { kNone, kBytes, kWords };
#ifdef __AVX512F__
constexpr bool kByteStores = true;
#else
constexpr bool kByteStores = false;
#endif
// The bits kept, their kind, and the bytes of a part's words that a byte store writes.
struct KeptBits {
  uint32_t keep;
  Keep kind;
  uint64_t written;
};
inline KeptBits KeptBitsOf(uint32_t keep) {
  KeptBits k{keep, Keep::kNone, 0};
  bool bytes = kByteStores;
  for (int i = 0; i < 4; ++i) {
    const uint32_t byte = (keep >> (8 * i)) & 0xff;
    bytes = bytes && (byte == 0 || byte == 0xff);
    if (byte == 0) k.written |= uint64_t{1} << i;
  }
  for (int w = 1; w < 16; ++w) k.written |= (k.written & 15) << (4 * w);
  k.kind = keep == 0 ? Keep::kNone : bytes ? Keep::kBytes : Keep::kWords;
  return k;
}
// A 24-bit depth buffer's top byte, kept.
constexpr Keep kDepth24Keep = kByteStores ? Keep::kBytes : Keep::kWords;
constexpr uint64_t kDepth24Written = 0x7777777777777777u;
// Stores the lanes of `value` (its kept bits clear) whose mask is set at p, each word's kept
// bits (those of `keep`, else of `written`'s bytes: K) as they are there (kWords: as `there`,
// the words at p, has them).
template <Keep K>
LANES void StoreKept(uint8_t* p, LU value, [[maybe_unused]] uint32_t keep, [[maybe_unused]] uint64_t written, LI mask,
                      [[maybe_unused]] LU there) {
  if constexpr (K == Keep::kNone) {
    StorePart(p, value, mask);
  } else if constexpr (K == Keep::kWords) {
    StorePart(p, value | (there & keep), mask);
  } else {
#ifdef __AVX512F__
    const __mmask64 bytes = _mm512_movepi8_mask(reinterpret_cast<__m512i>(mask)) & written;
    _mm512_mask_storeu_epi8(p, bytes, reinterpret_cast<__m512i>(value));
#endif
  }
}

#ifdef __AVX512F__
// A line's words from the lanes of the upper row's pixels (lo) and the lower row's (hi), and the
// lanes' halves.
LANES LU Join(VU lo, VU hi) {
  return __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}
LANES VU LowHalf(LU v) { return __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7); }
LANES VU HighHalf(LU v) { return __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15); }
// The upper row's eight pixels (lanes 0-7) and the lower row's (8-15) in the line's order.
LANES LU InLineOrder(LU v) {
  return __builtin_shufflevector(v, v, 0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
}
#define GS_LINE_BYTES(name, op)                                                                        \
  LANES LU name(LU a, LU b) {                                                                          \
    return reinterpret_cast<LU>(_mm512_##op(reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(b))); \
  }
GS_LINE_BYTES(BytesLow, unpacklo_epi8)
GS_LINE_BYTES(BytesHigh, unpackhi_epi8)
GS_LINE_BYTES(WeighBytes, maddubs_epi16)
GS_LINE_BYTES(MulHigh16, mulhi_epi16)
GS_LINE_BYTES(Max16, max_epi16)
GS_LINE_BYTES(Min16, min_epi16)
GS_LINE_BYTES(Pack16, packus_epi16)
#undef GS_LINE_BYTES
#endif

// The alpha test's verdict (AlphaTest) on a part's alphas.
LANES void PartAlphaTest(const Uniforms& u, LU a, LI& zw, LI& fw, LI& rgb_only) {
#ifdef __AVX512F__
  VI z[2] = {reinterpret_cast<VI>(LowHalf(reinterpret_cast<LU>(zw))), reinterpret_cast<VI>(HighHalf(reinterpret_cast<LU>(zw)))};
  VI f[2] = {reinterpret_cast<VI>(LowHalf(reinterpret_cast<LU>(fw))), reinterpret_cast<VI>(HighHalf(reinterpret_cast<LU>(fw)))};
  VI r[2] = {};
  AlphaTest(u, reinterpret_cast<VI>(LowHalf(a)), z[0], f[0], r[0]);
  AlphaTest(u, reinterpret_cast<VI>(HighHalf(a)), z[1], f[1], r[1]);
  const auto join = [](const VI* h) {
    return reinterpret_cast<LI>(Join(reinterpret_cast<VU>(h[0]), reinterpret_cast<VU>(h[1])));
  };
  zw = join(z);
  fw = join(f);
  rgb_only = join(r);
#else
  AlphaTest(u, reinterpret_cast<VI>(a), zw, fw, rgb_only);
#endif
}

// A group's texels on a row of a sprite (as TexelsOf finds them), packed: bilinear as Bilinear
// weighs them, each texel row's two texels by the column weights as byte pairs (16 - fu in the
// low byte, fu in the high: ColumnWeights), then the two rows by the row weights, in 16-bit lanes
// (no lane passes 65280), each channel the sum's high byte. A texel row's weighed pairs
// (WeighedRow) serve both rows of a pair where the lower row's upper texel row is the upper
// row's lower one. (`side`: every group's texels side by side, loaded as they lie.)
struct WeighedTexels {
  VU low, high;  // the channels of the lanes' first and second halves of each 128 bits
};
struct ColumnWeights {
  VU low, high;  // each lane's weights beside its texel's channels as the bytes' interleaving lays them out
};
LANES ColumnWeights WeightsOf(const TexelColumns& c) {
  const VU wu = c.wu0 | c.wu1 << 8;
  return {WordsLow(wu, wu), WordsHigh(wu, wu)};
}
template <bool side>
LANES VU TexelsAt(const uint32_t* row, const TexelSpread& t, VI x) {
  if constexpr (!side) return TexelsOf(row, t, x);
  VU v;
  std::memcpy(&v, row + t.from, sizeof v);
  return v;
}
template <bool side>
LANES WeighedTexels WeighedRow(const uint32_t* row, const TexelColumns& c, const ColumnWeights& w) {
  const VU a = TexelsAt<side>(row, c.sa, c.xa), b = TexelsAt<side>(row, c.sb, c.xb);
  return {WeighBytes(BytesLow(a, b), w.low), WeighBytes(BytesHigh(a, b), w.high)};
}
LANES VU PackedTexels(const SpriteTexelRows& rows, const WeighedTexels& top, const WeighedTexels& bottom) {
  const VH wv0 = reinterpret_cast<VH>(rows.wv0), wv1 = reinterpret_cast<VH>(rows.wv1);
  const auto weigh = [&](VU t, VU b) {
    const VH sum = reinterpret_cast<VH>(t) * wv0 + reinterpret_cast<VH>(b) * wv1;
    return reinterpret_cast<VU>(sum >> 8);
  };
  return Pack16(weigh(top.low, bottom.low), weigh(top.high, bottom.high));
}
// The packed texels of a group of both rows of a pair (`lower` as `upper` when the pair has one row).
template <bool side>
LANES void PairTexels(const Uniforms& u, const SpriteTexelRows& upper, const SpriteTexelRows& lower,
                      bool pair, const TexelColumns& c, VU& t0, VU& t1) {
  if (!u.linear) {
    t0 = TexelsAt<side>(upper.top, c.sa, c.xa);
    t1 = pair ? TexelsAt<side>(lower.top, c.sa, c.xa) : t0;
    return;
  }
  const ColumnWeights w = WeightsOf(c);
  const WeighedTexels top = WeighedRow<side>(upper.top, c, w), bottom = WeighedRow<side>(upper.bottom, c, w);
  t0 = PackedTexels(upper, top, bottom);
  if (!pair) {
    t1 = t0;
    return;
  }
  const WeighedTexels next = lower.top == upper.bottom ? bottom : WeighedRow<side>(lower.top, c, w);
  t1 = PackedTexels(lower, next, WeighedRow<side>(lower.bottom, c, w));
}


// The packed texels of a line's group of texel columns `c` on both rows of a pair (`lower` as
// `upper` when the pair has one row), in the line's order, as its parts t[0 ..
// kPartsPerGroup - 1]. (AVX-512: both rows' texels at once where they lie side by side.)
template <bool side>
LANES void LineTexels(const Uniforms& u, const SpriteTexelRows& upper, const SpriteTexelRows& lower,
                      bool pair, const TexelColumns& c, LU* t) {
#ifdef __AVX512F__
  if constexpr (side) {
    const auto rows = [](const uint32_t* a, const uint32_t* b, int from) {
      VU x, y;
      std::memcpy(&x, a + from, sizeof x);
      std::memcpy(&y, b + from, sizeof y);
      return Join(x, y);
    };
    if (!u.linear) {
      t[0] = InLineOrder(rows(upper.top, lower.top, c.sa.from));
      return;
    }
    const ColumnWeights w = WeightsOf(c);
    const LU low = Join(w.low, w.low), high = Join(w.high, w.high);
    LU weighed[2][2];  // the upper and lower texel rows', the first and second halves of 128 bits
    const uint32_t* const texel_rows[2][2] = {{upper.top, lower.top}, {upper.bottom, lower.bottom}};
    for (int k = 0; k < 2; ++k) {
      const LU a = rows(texel_rows[k][0], texel_rows[k][1], c.sa.from);
      const LU b = rows(texel_rows[k][0], texel_rows[k][1], c.sb.from);
      weighed[k][0] = WeighBytes(BytesLow(a, b), low);
      weighed[k][1] = WeighBytes(BytesHigh(a, b), high);
    }
    const LH wv0 = reinterpret_cast<LH>(Join(upper.wv0, lower.wv0));
    const LH wv1 = reinterpret_cast<LH>(Join(upper.wv1, lower.wv1));
    const auto weigh = [&](LU top, LU bottom) {
      const LH sum = reinterpret_cast<LH>(top) * wv0 + reinterpret_cast<LH>(bottom) * wv1;
      return reinterpret_cast<LU>(sum >> 8);
    };
    t[0] = InLineOrder(Pack16(weigh(weighed[0][0], weighed[1][0]), weigh(weighed[0][1], weighed[1][1])));
    return;
  }
  VU t0, t1;
  PairTexels<false>(u, upper, lower, pair, c, t0, t1);
  t[0] = InLineOrder(Join(t0, t1));
#else
  VU t0, t1;
  PairTexels<side>(u, upper, lower, pair, c, t0, t1);
  VI first, second;
  Interleave(reinterpret_cast<VI>(t0), reinterpret_cast<VI>(t1), first, second);
  t[0] = reinterpret_cast<LU>(first);
  t[1] = reinterpret_cast<LU>(second);
#endif
}

// The texture function on packed texels `t`, decal or modulate, in 16-bit halves: red and blue
// (rb), green and alpha (ga), each modulated channel (t x c) >> 7 at most 255 (c the colour's,
// `colour_rb` and `colour_ga` in halves alike; the products stay below 65536); and the alpha it
// leaves (the texel's when the texture's alpha is taken, else the colour's, `colour_a`).
LANES void PackedTextureFunction(const Uniforms& u, LU t, LU colour_rb, LU colour_ga, LU colour_a,
                                 LU& rb, LU& ga, LU& a) {
  rb = t & 0x00ff00ffu;
  ga = (t >> 8) & 0x00ff00ffu;
  if (u.tfx == 0) {
    const LU top = SplatL(0x00ff00ffu);
    rb = Min16(reinterpret_cast<LU>((reinterpret_cast<LH>(rb) * reinterpret_cast<LH>(colour_rb)) >> 7), top);
    ga = Min16(reinterpret_cast<LU>((reinterpret_cast<LH>(ga) * reinterpret_cast<LH>(colour_ga)) >> 7), top);
  }
  a = u.tcc ? ga >> 16 : colour_a;
}

// MixValue for source channels rb and ga (as PackedTextureFunction leaves them) and alpha `a`
// over the frame's pixels `dst`, in 16-bit halves, each ((Cs - Cd) x As) >> 7 as the high half of
// (Cs - Cd) x 4 by As x 128 (exact: |Cs - Cd| x 4 and As x 128 fit 16 bits), Cd added, clamped;
// FBA's bit `oa_or` set in the alpha, the frame's alpha kept where RGB_ONLY keeps it, and a
// 24-bit frame's top byte.
template <bool f24>
LANES LU PackedMixValue(LU rb, LU ga, LU a, LU oa_or, LU dst, LI rgb_only) {
  const LU as = (a | a << 16) << 7;
  const auto mix = [as](LU cs, LU cd) {
    const LH d = reinterpret_cast<LH>(cd);
    const LH diff = (reinterpret_cast<LH>(cs) - d) << 2;
    const LU v = reinterpret_cast<LU>(reinterpret_cast<LH>(MulHigh16(reinterpret_cast<LU>(diff), as)) + d);
    return Min16(Max16(v, LU{}), SplatL(0x00ff00ffu));
  };
  const LU mixed_rb = mix(rb, dst & 0x00ff00ffu);
  const LU mixed_ga = mix(ga, (dst >> 8) & 0x00ff00ffu);
  const LU out = mixed_rb | (mixed_ga & 0xffffu) << 8 | (a | oa_or) << 24;
  const LU mask = reinterpret_cast<LU>(rgb_only) & 0xff000000u;
  const LU kept = f24 ? SplatL(0xff000000u) : mask;
  return (out & ~kept) | (dst & kept);
}

// ---- The rows ------------------------------------------------------------------------------

// What a sprite's rows do with the depth buffer.
enum class DepthUse { kNone, kTest, kWrite, kTestWrite };

// The groups of lanes of a row's lines: of a 640-pixel row from any start at most.
constexpr int GroupsOf(int n) { return (n + 7) / 8 * (8 / kLanes); }
constexpr int kTabledGroups = GroupsOf(640 + 7);

// What every row of a sprite takes, worked out once.
struct SpriteSetup {
  Uniforms u;
  VI colour_r, colour_g, colour_b, colour_a, f;
  VU zz, zz24;
  SpriteBlend blend;
  DepthUse depth;
  // Untextured sprites whose frame words take one value but for bits they keep of the words
  // there (fills): that value and those bits, and whether the frame is written (the alpha test
  // of its one alpha may leave it).
  bool fills, frame_on;
  LU fill_value;
  KeptBits frame_kept;
  // The depth as the fills and the usual sprites write it.
  LU z_value;
  // The usual sprites: the colour in 16-bit halves (red and blue, green and alpha), its alpha,
  // and FBA's bit.
  LU colour_rb, colour_ga, colour_a_l, oa_or;
  // u at each lane of a row's first group and its step over the lanes' width (as LaneSprite
  // keeps it), and the texel columns of each group when tabled (else stepped along each row).
  VI u_q0, u_r0, w;
  VU dq1, dr_less;
  bool tabled;
  TexelColumns columns[kTabledGroups];
};

// u stepped on by the lanes' width: r + dr lies below 2 x w, so r + dr - w fits a signed lane
// and its sign tells whether the quotient gains the extra one.
LANES void StepU(const SpriteSetup& c, VI& uq, VI& ur) {
  const VI t = reinterpret_cast<VI>(reinterpret_cast<VU>(ur) + c.dr_less);
  const VI below = t >> 31;
  ur = t + (below & c.w);
  uq = reinterpret_cast<VI>(reinterpret_cast<VU>(uq) + c.dq1 + reinterpret_cast<VU>(below));
}

// The row pairs of a batch of rows, in order: each pair's upper (even) row and lower row,
// either of them missing, and the row of the pair after it (the last pair's own).
struct RowPair {
  const LaneSpriteRow* upper;
  const LaneSpriteRow* lower;
  const LaneSpriteRow* next;
};
LANES RowPair PairAt(const LaneSpriteRow* rows, int count, int& i) {
  RowPair p{nullptr, nullptr, nullptr};
  if (!(rows[i].y & 1)) {
    p.upper = &rows[i++];
    if (i < count && rows[i].y == p.upper->y + 1) p.lower = &rows[i++];
  } else {
    p.lower = &rows[i++];
  }
  p.next = &rows[i < count ? i : i - 1];
  return p;
}
// The column parts of the lines' first pixels from sp.x (the same on every row of these
// buffers), of the frame and (`depth`) of the depth buffer.
struct SpriteColumns {
  uint32_t frame[2048 / 8], z[2048 / 8];
};
template <bool depth>
LANES void ColumnsOfLines(const LaneSprite& sp, const LaneSpriteRow& row, SpriteColumns& cols) {
  for (int x = sp.x, line = 0; x < sp.x + sp.n; x += 8, ++line) {
    cols.frame[line] = row.frame_col[x & 2047];
    if constexpr (depth) cols.z[line] = row.z_col[x & 2047];
  }
}
// The lanes of part j of a line `at` pixels from sp.x that the sprite draws: of the rows
// `drawn` (PartLower's lanes for the lower row) and within [skip, n).
LANES LI PartLive(LI drawn, int at, int skip, int n, int j) {
  const LI pixel = (LI{} + at) + PartPixels(j);
  return drawn & (pixel >= skip) & (pixel < n);
}
LANES LI DrawnLanes(const RowPair& p) {
  const LI lower = PartLower();
  return (lower & (p.lower ? -1 : 0)) | (~lower & (p.upper ? -1 : 0));
}
// A line of a row pair as the walk hands it over: the pair, its first row (whose lines are the
// pair's) and the memory, the line's number from sp.x and its pixels' distance from sp.x, the
// line's byte offsets in the frame and the depth buffer, and whether the pair covers it whole.
struct PairLine {
  RowPair p;
  const LaneSpriteRow* row;
  uint8_t* m;
  bool pair;
  int line, at;
  uint32_t frame, z;
  bool whole;
};
// The lines of a batch's row pairs in order: `start` called with each pair (its line fields
// not set), then `draw` with each of its lines, once the next pair's lines are asked for.
// (`depth`: the depth buffer's lines too.)
template <bool depth, class Start, class Draw>
LANES void EachPairLine(const LaneSprite& sp, const LaneSpriteRow* rows, int count, const Start& start,
                        const Draw& draw) {
  SpriteColumns cols;
  ColumnsOfLines<depth>(sp, rows[0], cols);
  const int sx = sp.x, sn = sp.n, skip = sp.skip;
  for (int i = 0; i < count;) {
    PairLine l{};
    l.p = PairAt(rows, count, i);
    l.row = l.p.upper ? l.p.upper : l.p.lower;
    l.m = l.row->m;
    l.pair = l.p.upper && l.p.lower;
    start(l);
    for (int x = sx, line = 0; x < sx + sn; x += 8, ++line) {
      l.line = line;
      l.at = x - sx;
      l.frame = LineAt(l.row->frame, cols.frame[line]);
      l.z = depth ? LineAt(l.row->z, cols.z[line]) : 0;
      _mm_prefetch(reinterpret_cast<const char*>(l.m + LineAt(l.p.next->frame, cols.frame[line])), _MM_HINT_T0);
      if constexpr (depth)
        _mm_prefetch(reinterpret_cast<const char*>(l.m + LineAt(l.p.next->z, cols.z[line])), _MM_HINT_T0);
      l.whole = l.pair && x - sx >= skip && x - sx + 8 <= sn;
      draw(l);
    }
  }
}

// The rows of a fill with the depth buffer as D uses it and the frame's words kept as FK, a
// row pair's line at a time, each part of the line tested (the depth) and written, the frame's
// and the depth's kept bits left.
template <int F, int Z, DepthUse D, Keep FK>
void FillLines(const LaneSprite& sp, const SpriteSetup& c, const LaneSpriteRow* rows, int count) {
  constexpr bool depth = Z != 0 && D != DepthUse::kNone, z24 = Z == 2;
  constexpr bool ztest = D == DepthUse::kTest || D == DepthUse::kTestWrite;
  constexpr bool zwrite = D == DepthUse::kWrite || D == DepthUse::kTestWrite;
  constexpr Keep ZK = z24 ? kDepth24Keep : Keep::kNone;
  constexpr bool z_read = ztest || (zwrite && ZK == Keep::kWords);
  const int sn = sp.n, skip = sp.skip;
  const LU zz = SplatL(c.zz[0]), z_value = c.z_value, fill_value = c.fill_value;
  const uint32_t frame_keep = c.frame_kept.keep;
  const uint64_t frame_written = c.frame_kept.written;
  const bool zgreater = c.u.zgreater, frame_on = c.frame_on;
  LI drawn{};
  const auto start = [&](const PairLine& l) { drawn = DrawnLanes(l.p); };
  EachPairLine<depth>(sp, rows, count, start, [&](const PairLine& l) {
    for (int j = 0; j < kParts; ++j) {
      LI live = l.whole ? LI{} - 1 : PartLive(drawn, l.at, skip, sn, j);
      if constexpr (depth) {
        uint8_t* const z_at = l.m + l.z + j * kPartBytes;
        LU zbuf{};
        if (z_read) zbuf = LoadPart(z_at);
        if constexpr (ztest) {
          const LU held = z24 ? zbuf & 0xffffff : zbuf;
          live &= zgreater ? zz > held : zz >= held;
        }
        if constexpr (zwrite) StoreKept<ZK>(z_at, z_value, 0xff000000u, kDepth24Written, live, zbuf);
      }
      if (frame_on) {
        uint8_t* const frame_at = l.m + l.frame + j * kPartBytes;
        const LU there = FK == Keep::kWords ? LoadPart(frame_at) : LU{};
        StoreKept<FK>(frame_at, fill_value, frame_keep, frame_written, live, there);
      }
    }
  });
}

// The rows of one of the games' usual textured sprites with the depth buffer as D uses it
// (`side`: every group's texels side by side), a row pair's line at a time: for each group of
// texel columns along the pair, the depth tests of both rows' lanes, then (where any passes)
// the texels of both rows in the line's order and the rest of the pipeline, part by part.
template <int F, int Z, bool side, DepthUse D>
void CommonLines(const LaneSprite& sp, const SpriteSetup& c, const LaneSpriteRow* rows, int count) {
  constexpr bool f24 = F == 1, depth = Z != 0 && D != DepthUse::kNone, z24 = Z == 2;
  constexpr bool ztest = D == DepthUse::kTest || D == DepthUse::kTestWrite;
  constexpr bool zwrite = D == DepthUse::kWrite || D == DepthUse::kTestWrite;
  // (Copies, which the stores to memory cannot touch, so kept in registers.)
  const Uniforms u = c.u;
  const int sn = sp.n, skip = sp.skip;
  const LU zz = SplatL(c.zz[0]), z_value = c.z_value;
  const LU colour_rb = c.colour_rb, colour_ga = c.colour_ga, colour_a = c.colour_a_l, oa_or = c.oa_or;
  constexpr Keep ZK = z24 ? kDepth24Keep : Keep::kNone;
  constexpr bool z_read = ztest || (zwrite && ZK == Keep::kWords);
  LI drawn{};
  SpriteTexelRows upper_texels{}, lower_texels{};
  const auto start = [&](const PairLine& l) {
    drawn = DrawnLanes(l.p);
    upper_texels = TexelRowsAt(u, l.row->v);
    lower_texels = l.pair ? TexelRowsAt(u, l.p.lower->v) : upper_texels;
  };
  EachPairLine<depth>(sp, rows, count, start, [&](const PairLine& l) {
    uint8_t* const m = l.m;
    for (int g = 0; g < 8 / kLanes; ++g) {
      LI live[kPartsPerGroup];
      LU zbuf[kPartsPerGroup] = {}, dst[kPartsPerGroup];
      unsigned passes = 0;
      for (int h = 0; h < kPartsPerGroup; ++h) {
        const int j = g * kPartsPerGroup + h;
        live[h] = l.whole ? LI{} - 1 : PartLive(drawn, l.at, skip, sn, j);
        if constexpr (depth) {
          if (z_read) zbuf[h] = LoadPart(m + l.z + j * kPartBytes);
          if constexpr (ztest) {
            const LU held = z24 ? zbuf[h] & 0xffffff : zbuf[h];
            live[h] &= u.zgreater ? zz > held : zz >= held;
            passes |= PartBits(live[h]);
          }
        }
        dst[h] = LoadPart(m + l.frame + j * kPartBytes);
      }
      if (ztest && passes == 0) continue;
      LU texels[kPartsPerGroup];
      LineTexels<side>(u, upper_texels, lower_texels, l.pair, c.columns[l.line * (8 / kLanes) + g], texels);
      for (int h = 0; h < kPartsPerGroup; ++h) {
        const int j = g * kPartsPerGroup + h;
        LU rb, ga, a;
        PackedTextureFunction(u, texels[h], colour_rb, colour_ga, colour_a, rb, ga, a);
        LI zw = zwrite ? live[h] : LI{}, fw = live[h], rgb_only{};
        if (u.ate) PartAlphaTest(u, a, zw, fw, rgb_only);
        if constexpr (depth && zwrite)
          StoreKept<ZK>(m + l.z + j * kPartBytes, z_value, 0xff000000u, kDepth24Written, zw, zbuf[h]);
        if (PartBits(fw) == 0) continue;
        StorePart(m + l.frame + j * kPartBytes, PackedMixValue<f24>(rb, ga, a, oa_or, dst[h], rgb_only), fw);
      }
    }
  });
}

// The rows of a sprite in any state, with the depth buffer as D uses it, a row pair's line at a
// time: for each group of pixels along the pair, the depth and destination tests of the two
// rows' lanes, then (where any passes) the texture of each row, its lanes interleaved in the
// line's order, and the rest of the pipeline in that order.
template <int F, int Z, int T, DepthUse D>
void SpriteLines(const LaneSprite& sp, const SpriteSetup& c, const LaneSpriteRow* rows, int count) {
  constexpr bool f24 = F == 1, depth = Z != 0 && D != DepthUse::kNone, z24 = Z == 2, tex = T == 1;
  constexpr bool ztest = D == DepthUse::kTest || D == DepthUse::kTestWrite;
  constexpr bool zwrite = D == DepthUse::kWrite || D == DepthUse::kTestWrite;
  // (Copies, which the stores to memory cannot touch, so kept in registers.)
  const Uniforms u = c.u;
  const int sx = sp.x, sn = sp.n, skip = sp.skip;
  const VU zz = c.zz, zz24 = c.zz24;
  const VI colour_r = c.colour_r, colour_g = c.colour_g, colour_b = c.colour_b, colour_a = c.colour_a;
  const bool tabled = c.tabled;
  const bool fge = u.fge, ate = u.ate, date = u.date, read_frame = u.read_frame;
  const SpriteBlend blend = c.blend;
  VI drawn{}, uq{}, ur{};
  SpriteTexelRows upper_texels{}, lower_texels{};
  const auto start = [&](const PairLine& l) {
    drawn = Select(LowerLanes(), Splat(l.p.lower ? -1 : 0), Splat(l.p.upper ? -1 : 0));
    if constexpr (tex) {
      upper_texels = TexelRowsAt(u, l.row->v);
      lower_texels = l.pair ? TexelRowsAt(u, l.p.lower->v) : upper_texels;
    }
    uq = c.u_q0;
    ur = c.u_r0;
  };
  EachPairLine<depth>(sp, rows, count, start, [&](const PairLine& l) {
    uint8_t* const m = l.m;
    const uint32_t frame_line = l.frame, z_line = l.z;
    const bool pair = l.pair, whole = l.whole;
    const int x = sx + l.at;
    int k = l.line * (8 / kLanes);
    // Pixels x + g x kLanes .. of both rows (group k from sp.x), groups 2g and 2g + 1 of the line.
    for (int g = 0; g < 8 / kLanes; ++g, ++k) {
      VI live[2];
      VU zbuf[2] = {}, dst[2] = {};
      for (int h = 0; h < 2; ++h) {
        const int j = 2 * g + h;
        if (whole) {
          live[h] = Splat(-1);
        } else {
          const VI at = Splat(x - sx) + LinePixels(j);
          live[h] = drawn & (at >= skip) & (at < sn);
        }
        if constexpr (depth) {
          if (ztest || (zwrite && z24)) zbuf[h] = LoadLanes(m + z_line + j * kGroupBytes);
          if constexpr (ztest) {
            const VU held = z24 ? zbuf[h] & 0xffffff : zbuf[h];
            live[h] &= DepthPasses(zz, held, u.zgreater);
          }
        }
        if (read_frame) dst[h] = LoadLanes(m + frame_line + j * kGroupBytes);
        if (date) live[h] &= reinterpret_cast<VI>(dst[h] >> 31) == int(u.datm);
      }
      if (ztest && Bits(live[0] | live[1]) == 0) {
        if (tex && !tabled) StepU(c, uq, ur);
        continue;
      }
      VI cr[2] = {colour_r, colour_r}, cg[2] = {colour_g, colour_g};
      VI cb[2] = {colour_b, colour_b}, ca[2] = {colour_a, colour_a};
      if constexpr (tex) {
        TexelColumns stepped;
        if (!tabled) ColumnsAt(u, uq, stepped);
        const TexelColumns& columns = tabled ? c.columns[k] : stepped;
        VI r0 = colour_r, g0 = colour_g, b0 = colour_b, a0 = colour_a;
        SpriteTexture(u, upper_texels, columns, r0, g0, b0, a0);
        VI r1 = r0, g1 = g0, b1 = b0, a1 = a0;
        if (pair) {
          r1 = colour_r; g1 = colour_g; b1 = colour_b; a1 = colour_a;
          SpriteTexture(u, lower_texels, columns, r1, g1, b1, a1);
        }
        Interleave(r0, r1, cr[0], cr[1]);
        Interleave(g0, g1, cg[0], cg[1]);
        Interleave(b0, b1, cb[0], cb[1]);
        Interleave(a0, a1, ca[0], ca[1]);
        if (fge) {
          for (int h = 0; h < 2; ++h) {
            cr[h] = Fogged(cr[h], c.f, u.fog_r);
            cg[h] = Fogged(cg[h], c.f, u.fog_g);
            cb[h] = Fogged(cb[h], c.f, u.fog_b);
          }
        }
      }
      for (int h = 0; h < 2; ++h) {
        const int j = 2 * g + h;
        VI zw = zwrite ? live[h] : VI{}, fw = live[h], rgb_only{};
        if (ate) AlphaTest(u, ca[h], zw, fw, rgb_only);
        if constexpr (depth && zwrite) {
          StoreLanes(m + z_line + j * kGroupBytes, z24 ? (zbuf[h] & 0xff000000u) | zz24 : zz, zw);
        }
        if (Bits(fw) == 0) continue;
        const VU value = blend == SpriteBlend::kMix
                             ? MixedFrameValue<f24>(u, cr[h], cg[h], cb[h], ca[h], dst[h], rgb_only)
                         : blend == SpriteBlend::kKept
                             ? KeptFrameValue<f24>(u, cr[h], cg[h], cb[h], ca[h], dst[h], rgb_only)
                             : FrameValue<f24>(u, cr[h], cg[h], cb[h], ca[h], dst[h], rgb_only);
        StoreLanes(m + frame_line + j * kGroupBytes, value, fw);
      }
      if (tex && !tabled) StepU(c, uq, ur);
    }
  });
}

// `draw` called with the depth use of the setup as a type (DepthTag), for the routine built for
// that use.
template <DepthUse D>
struct DepthTag {
  static constexpr DepthUse kUse = D;
};
// (And a kind of kept bits as a type.)
template <Keep K>
struct KeepTag {
  static constexpr Keep kKeep = K;
};
template <int Z, class Draw>
LANES void WithDepthUse(DepthUse use, const Draw& draw) {
  if constexpr (Z == 0) {
    draw(DepthTag<DepthUse::kNone>{});
  } else {
    switch (use) {
      case DepthUse::kNone: return draw(DepthTag<DepthUse::kNone>{});
      case DepthUse::kTest: return draw(DepthTag<DepthUse::kTest>{});
      case DepthUse::kWrite: return draw(DepthTag<DepthUse::kWrite>{});
      case DepthUse::kTestWrite: return draw(DepthTag<DepthUse::kTestWrite>{});
    }
  }
}

// Whether a textured sprite's rows are the games' usual ones (CommonLines): decal or
// modulated, its columns tabled, the usual mix with no mask, and no fog or destination test.
inline bool CommonSprite(const SpriteSetup& c, const RasterState& s) {
  const Uniforms& u = c.u;
  return c.tabled && u.tfx <= 1 && !u.fge && !u.date && c.blend == SpriteBlend::kMix &&
         s.bc == 0 && s.fbmsk == 0;
}
// And whether the texels of each of its `groups` groups lie side by side.
inline bool SideBySide(const SpriteSetup& c, int groups) {
  for (int k = 0; k < groups; ++k) {
    if (c.columns[k].sa.kind != TexelSpread::kSideBySide) return false;
    if (c.u.linear && c.columns[k].sb.kind != TexelSpread::kSideBySide) return false;
  }
  return true;
}

// Pixels sp.x + sp.skip .. sp.x + sp.n - 1 of each of a sprite's rows. F: 0 a 32-bit frame, 1
// a 24-bit one; Z: 0 no depth buffer, 1 a 32-bit one, 2 a 24-bit one; T: 0 untextured, 1 a
// flat texture with UV coordinates.
template <int F, int Z, int T>
void SpriteRows(const LaneSprite& sp, const LaneSpriteRow* rows, int count) {
  constexpr bool f24 = F == 1, tex = T == 1;
  const RasterState& s = *sp.state;
  SpriteSetup c;
  Uniforms& u = c.u;
  u = UniformsOf<F, Z, T>(s);  // (sprites in lanes take UV)
  if (u.ztest && s.ztst == 0) return;  // no pixel passes
  // Modulating by the colour 0x80 leaves the texels as they are: (t x 0x80) >> 7 is t, as
  // decal takes it.
  if (tex && u.tfx == 0 && sp.r == 0x80 && sp.g == 0x80 && sp.b == 0x80 && sp.a == 0x80) u.tfx = 1;
  const VU z = SplatU(sp.z);
  c.zz = MinU(z, SplatU(u.zmax));
  c.zz24 = c.zz & 0xffffff;
  c.z_value = SplatL(Z == 2 ? c.zz24[0] : c.zz[0]);
  c.f = Min(Max(Splat(sp.f), VI{}), Splat(255));
  c.colour_r = Splat(sp.r); c.colour_g = Splat(sp.g); c.colour_b = Splat(sp.b);
  c.colour_a = Splat(sp.a);
  if (!tex && u.fge) {
    c.colour_r = Fogged(c.colour_r, c.f, u.fog_r);
    c.colour_g = Fogged(c.colour_g, c.f, u.fog_g);
    c.colour_b = Fogged(c.colour_b, c.f, u.fog_b);
  }
  c.blend = SpriteBlendOf(s);
  // An untextured sprite whose frame pixels need nothing of the frame's but bits they keep (no
  // blending, or a blend whose A and B are the same, whose D may keep the frame's colour; no
  // destination test) writes one value wherever it writes, the kept bits left (a mask's, a
  // 24-bit frame's top byte, the alpha RGB_ONLY keeps); and the alpha test (of its one alpha)
  // keeps the same writes in every lane.
  c.fills = !tex && !u.date && (!u.abe || c.blend == SpriteBlend::kKept);
  bool zwrite = u.zwrite;
  c.frame_on = true;
  c.fill_value = LU{};
  c.frame_kept = KeptBitsOf(0);
  if (c.fills) {
    VI zw = Splat(zwrite ? -1 : 0), fw = Splat(-1), rgb_only{};
    if (u.ate) AlphaTest(u, c.colour_a, zw, fw, rgb_only);
    zwrite = zw[0] != 0;
    c.frame_on = fw[0] != 0;
    const VU value = u.abe ? KeptFrameValue<f24>(u, c.colour_r, c.colour_g, c.colour_b, c.colour_a, VU{}, rgb_only)
                           : FrameValue<f24>(u, c.colour_r, c.colour_g, c.colour_b, c.colour_a, VU{}, rgb_only);
    // (The words' bits the value takes from the frame's: the mask's, and the colour where a
    // kept blend's D is the frame.)
    const uint32_t keep = uint32_t(u.fbmsk[0] | (rgb_only[0] & int(0xff000000u))) |
                          (u.abe && s.bd == 1 ? 0xffffffu : 0);
    c.fill_value = SplatL(value[0]);
    c.frame_kept = KeptBitsOf(keep);
  }
  c.depth = u.ztest ? (zwrite ? DepthUse::kTestWrite : DepthUse::kTest)
                    : (zwrite ? DepthUse::kWrite : DepthUse::kNone);
  c.colour_rb = SplatL(uint32_t(sp.r) | uint32_t(sp.b) << 16);
  c.colour_ga = SplatL(uint32_t(sp.g) | uint32_t(sp.a) << 16);
  c.colour_a_l = SplatL(uint32_t(sp.a));
  c.oa_or = SplatL(uint32_t(u.oa_or[0]));
  c.w = Splat(int(sp.w));
  c.u_q0 = c.u_r0 = VI{};
  c.dq1 = c.dr_less = VU{};
  const int groups = GroupsOf(sp.n);
  c.tabled = false;
  if constexpr (tex) {
    const VI t = reinterpret_cast<VI>(SplatU(sp.u_r) + reinterpret_cast<VU>(LoadVI(sp.lane_r)) - sp.w);
    const VI below = t >> 31;
    c.u_r0 = t + (below & c.w);
    c.u_q0 = reinterpret_cast<VI>(SplatU(sp.u_q) + reinterpret_cast<VU>(LoadVI(sp.lane_q)) + 1u +
                                  reinterpret_cast<VU>(below));
    c.dq1 = SplatU(kLanes == 8 ? sp.dq1 : sp.lane_q[4] + 1);
    c.dr_less = SplatU(kLanes == 8 ? sp.dr_less : sp.lane_r[4] - sp.w);
    // The texel columns of each group of lanes, worked out once for all the rows where the
    // rows are not too long for the table (else on each row).
    c.tabled = groups <= kTabledGroups;
    if (c.tabled) {
      VI uq = c.u_q0, ur = c.u_r0;
      for (int k = 0; k < groups; ++k) {
        ColumnsAt(u, uq, c.columns[k]);
        StepU(c, uq, ur);
      }
    }
  }
  if constexpr (!tex) {
    if (c.fills) {
      const auto fill = [&](auto kept) {
        WithDepthUse<Z>(c.depth, [&](auto d) { FillLines<F, Z, decltype(d)::kUse, decltype(kept)::kKeep>(sp, c, rows, count); });
      };
      switch (c.frame_kept.kind) {
        case Keep::kNone: return fill(KeepTag<Keep::kNone>{});
        case Keep::kBytes:
          if constexpr (kByteStores) return fill(KeepTag<Keep::kBytes>{});
          break;
        case Keep::kWords: return fill(KeepTag<Keep::kWords>{});
      }
    }
  } else {
    if (CommonSprite(c, s)) {
      if (SideBySide(c, groups))
        return WithDepthUse<Z>(c.depth, [&](auto d) { CommonLines<F, Z, true, decltype(d)::kUse>(sp, c, rows, count); });
      return WithDepthUse<Z>(c.depth, [&](auto d) { CommonLines<F, Z, false, decltype(d)::kUse>(sp, c, rows, count); });
    }
  }
  WithDepthUse<Z>(c.depth, [&](auto d) { SpriteLines<F, Z, T, decltype(d)::kUse>(sp, c, rows, count); });
}
