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

// The texture function on packed texels `t`, decal or modulate, in 16-bit halves: red and blue
// (rb), green and alpha (ga), each modulated channel (t x c) >> 7 at most 255 (c the colour's,
// `colour_rb` and `colour_ga` in halves alike; the products stay below 65536); and the alpha it
// leaves (the texel's when the texture's alpha is taken, else the colour's, `colour_a`).
LANES void PackedTextureFunction(const Uniforms& u, VU t, VU colour_rb, VU colour_ga, VU colour_a,
                                 VU& rb, VU& ga, VU& a) {
  rb = t & 0x00ff00ffu;
  ga = (t >> 8) & 0x00ff00ffu;
  if (u.tfx == 0) {
    const VU top = SplatU(0x00ff00ffu);
    rb = Min16(reinterpret_cast<VU>((reinterpret_cast<VH>(rb) * reinterpret_cast<VH>(colour_rb)) >> 7), top);
    ga = Min16(reinterpret_cast<VU>((reinterpret_cast<VH>(ga) * reinterpret_cast<VH>(colour_ga)) >> 7), top);
  }
  a = u.tcc ? ga >> 16 : colour_a;
}

// MixValue for source channels rb and ga (as PackedTextureFunction leaves them) and alpha `a`
// over the frame's pixels `dst`, in 16-bit halves, each ((Cs - Cd) x As) >> 7 as the high half of
// (Cs - Cd) x 4 by As x 128 (exact: |Cs - Cd| x 4 and As x 128 fit 16 bits), Cd added, clamped;
// the frame's alpha kept where RGB_ONLY keeps it, and a 24-bit frame's top byte.
template <bool f24>
LANES VU PackedMixValue(const Uniforms& u, VU rb, VU ga, VU a, VU dst, VI rgb_only) {
  const VU as = (a | a << 16) << 7;
  const auto mix = [as](VU cs, VU cd) {
    const VH d = reinterpret_cast<VH>(cd);
    const VH diff = (reinterpret_cast<VH>(cs) - d) << 2;
    const VU v = reinterpret_cast<VU>(reinterpret_cast<VH>(MulHigh16(reinterpret_cast<VU>(diff), as)) + d);
    return Min16(Max16(v, VU{}), SplatU(0x00ff00ffu));
  };
  const VU mixed_rb = mix(rb, dst & 0x00ff00ffu);
  const VU mixed_ga = mix(ga, (dst >> 8) & 0x00ff00ffu);
  const VU out = mixed_rb | (mixed_ga & 0xffffu) << 8 | (a | reinterpret_cast<VU>(u.oa_or)) << 24;
  const VU mask = reinterpret_cast<VU>(rgb_only) & 0xff000000u;
  const VU kept = f24 ? SplatU(0xff000000u) : mask;
  return (out & ~kept) | (dst & kept);
}

// ---- The rows ------------------------------------------------------------------------------

// How a sprite's rows are drawn: in any state, its flags read as the rows go; untextured, one
// value written wherever it writes (kFill); or as the games' usual textured sprites (kCommon):
// decal or modulated, blended in the usual mix with no mask, no fog or destination test, their
// texels weighed and mixed in bytes and 16-bit halves (kCommonSide: every group's texels side by
// side, u a texel a pixel with no wrap between them).
enum class SpriteKind { kAny, kFill, kCommon, kCommonSide };
// What a sprite's rows do with the depth buffer.
enum class DepthUse { kNone, kTest, kWrite, kTestWrite };

// The groups of lanes of a row's lines: of a 640-pixel row from any start at most.
constexpr int GroupsOf(int n) { return (n + 7) / 8 * (8 / kLanes); }
constexpr int kTabledGroups = GroupsOf(640 + 7);

// What every row of a sprite takes, worked out once.
struct SpriteSetup {
  Uniforms u;
  VI colour_r, colour_g, colour_b, colour_a, f;
  VU zz, zz24, fill_value;
  SpriteBlend blend;
  bool fills;
  DepthUse depth;
  bool frame_on;  // (kFill: the frame written where the alpha test leaves it)
  // kCommon: the colour in 16-bit halves (red and blue, green and alpha) and its alpha.
  VU colour_rb, colour_ga, colour_a_u;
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

// The rows of a sprite drawn as K draws them, with the depth buffer as D uses it, a row pair's
// line at a time: for each group of pixels along the pair, the depth and destination tests of
// the two rows' lanes, then (where any passes) the texture of each row, its lanes interleaved in
// the line's order, and the rest of the pipeline in that order.
template <int F, int Z, int T, SpriteKind K, DepthUse D>
void SpriteLines(const LaneSprite& sp, const SpriteSetup& c, const LaneSpriteRow* rows, int count) {
  constexpr bool f24 = F == 1, depth = Z != 0 && D != DepthUse::kNone, z24 = Z == 2, tex = T == 1;
  constexpr bool common = K == SpriteKind::kCommon || K == SpriteKind::kCommonSide;
  constexpr bool fills = K == SpriteKind::kFill;
  constexpr bool ztest = D == DepthUse::kTest || D == DepthUse::kTestWrite;
  constexpr bool zwrite = D == DepthUse::kWrite || D == DepthUse::kTestWrite;
  // (Copies, which the stores to memory cannot touch, so kept in registers.)
  const Uniforms u = c.u;
  const int sx = sp.x, sn = sp.n, skip = sp.skip;
  const VU zz = c.zz, zz24 = c.zz24, fill_value = c.fill_value;
  const VU colour_rb = c.colour_rb, colour_ga = c.colour_ga, colour_a_u = c.colour_a_u;
  const VI colour_r = c.colour_r, colour_g = c.colour_g, colour_b = c.colour_b, colour_a = c.colour_a;
  const bool tabled = c.tabled;
  const bool fge = !common && !fills && u.fge, ate = !fills && u.ate;
  const bool date = !common && !fills && u.date;
  const bool read_frame = common || (fills ? f24 : u.read_frame);
  const bool frame_on = !fills || c.frame_on;
  const SpriteBlend blend = c.blend;
  // The column parts of the lines' first pixels (the same on every row of these buffers).
  uint32_t frame_columns[2048 / 8], z_columns[depth ? 2048 / 8 : 1];
  for (int x = sx, line = 0; x < sx + sn; x += 8, ++line) {
    frame_columns[line] = rows[0].frame_col[x & 2047];
    if constexpr (depth) z_columns[line] = rows[0].z_col[x & 2047];
  }
  for (int i = 0; i < count;) {
    // The pair's upper (even) row and lower row, either of them missing.
    const LaneSpriteRow* upper = nullptr;
    const LaneSpriteRow* lower = nullptr;
    if (!(rows[i].y & 1)) {
      upper = &rows[i++];
      if (i < count && rows[i].y == upper->y + 1) lower = &rows[i++];
    } else {
      lower = &rows[i++];
    }
    const LaneSpriteRow& row = upper ? *upper : *lower;  // (its lines are the pair's)
    uint8_t* const m = row.m;
    // (The next pair's lines asked for along this pair's.)
    const LaneSpriteRow& next = rows[i < count ? i : i - 1];
    const bool pair = upper && lower;
    const VI drawn = Select(LowerLanes(), Splat(lower ? -1 : 0), Splat(upper ? -1 : 0));
    SpriteTexelRows upper_texels{}, lower_texels{};
    if constexpr (tex) {
      upper_texels = TexelRowsAt(u, row.v);
      lower_texels = pair ? TexelRowsAt(u, lower->v) : upper_texels;
    }
    VI uq = c.u_q0, ur = c.u_r0;
    for (int x = sx, k = 0, line = 0; x < sx + sn; x += 8, ++line) {
      const uint32_t frame_line = LineAt(row.frame, frame_columns[line]);
      const uint32_t z_line = depth ? LineAt(row.z, z_columns[line]) : 0;
      _mm_prefetch(reinterpret_cast<const char*>(m + LineAt(next.frame, frame_columns[line])), _MM_HINT_T0);
      if constexpr (depth)
        _mm_prefetch(reinterpret_cast<const char*>(m + LineAt(next.z, z_columns[line])), _MM_HINT_T0);
      // Whether the sprite covers the whole line.
      const bool whole = pair && x - sx >= skip && x - sx + 8 <= sn;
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
              live[h] &= u.zgreater ? zz > held : zz >= held;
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
        VU texels[2] = {};
        if constexpr (common) {
          const TexelColumns& columns = c.columns[k];
          constexpr bool side = K == SpriteKind::kCommonSide;
          VU t0, t1;
          PairTexels<side>(u, upper_texels, lower_texels, pair, columns, t0, t1);
          VI first, second;
          Interleave(reinterpret_cast<VI>(t0), reinterpret_cast<VI>(t1), first, second);
          texels[0] = reinterpret_cast<VU>(first);
          texels[1] = reinterpret_cast<VU>(second);
        } else if constexpr (tex) {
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
          VI zw = zwrite ? live[h] : VI{}, fw = frame_on ? live[h] : VI{}, rgb_only{};
          VU rb{}, ga{}, a{};
          if constexpr (common) {
            PackedTextureFunction(u, texels[h], colour_rb, colour_ga, colour_a_u, rb, ga, a);
            ca[h] = reinterpret_cast<VI>(a);
          }
          if (ate) AlphaTest(u, ca[h], zw, fw, rgb_only);
          if constexpr (depth && zwrite) {
            StoreLanes(m + z_line + j * kGroupBytes, z24 ? (zbuf[h] & 0xff000000u) | zz24 : zz, zw);
          }
          if (Bits(fw) == 0) continue;
          VU value;
          if constexpr (fills) {
            value = f24 ? fill_value | (dst[h] & 0xff000000u) : fill_value;
          } else if constexpr (common) {
            value = PackedMixValue<f24>(u, rb, ga, a, dst[h], rgb_only);
          } else {
            value = c.fills ? fill_value | (dst[h] & reinterpret_cast<VU>(u.fbmsk))
                    : blend == SpriteBlend::kMix
                        ? MixedFrameValue<f24>(u, cr[h], cg[h], cb[h], ca[h], dst[h], rgb_only)
                    : blend == SpriteBlend::kKept
                        ? KeptFrameValue<f24>(u, cr[h], cg[h], cb[h], ca[h], dst[h], rgb_only)
                        : FrameValue<f24>(u, cr[h], cg[h], cb[h], ca[h], dst[h], rgb_only);
          }
          StoreLanes(m + frame_line + j * kGroupBytes, value, fw);
        }
        if (tex && !tabled) StepU(c, uq, ur);
      }
    }
  }
}

// The rows drawn as K draws them, with the depth buffer as the setup uses it.
template <int F, int Z, int T, SpriteKind K>
void SpriteLinesFor(const LaneSprite& sp, const SpriteSetup& c, const LaneSpriteRow* rows, int count) {
  if constexpr (Z == 0) {
    SpriteLines<F, Z, T, K, DepthUse::kNone>(sp, c, rows, count);
  } else {
    switch (c.depth) {
      case DepthUse::kNone: return SpriteLines<F, Z, T, K, DepthUse::kNone>(sp, c, rows, count);
      case DepthUse::kTest: return SpriteLines<F, Z, T, K, DepthUse::kTest>(sp, c, rows, count);
      case DepthUse::kWrite: return SpriteLines<F, Z, T, K, DepthUse::kWrite>(sp, c, rows, count);
      case DepthUse::kTestWrite: return SpriteLines<F, Z, T, K, DepthUse::kTestWrite>(sp, c, rows, count);
    }
  }
}

// Whether a textured sprite's rows are kCommon's: decal or modulated, its columns tabled, the
// usual mix with no mask, and no fog or destination test.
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
  c.zz = z < u.zmax ? z : SplatU(u.zmax);
  c.zz24 = c.zz & 0xffffff;
  c.f = Min(Max(Splat(sp.f), VI{}), Splat(255));
  c.colour_r = Splat(sp.r); c.colour_g = Splat(sp.g); c.colour_b = Splat(sp.b);
  c.colour_a = Splat(sp.a);
  if (!tex && u.fge) {
    c.colour_r = Fogged(c.colour_r, c.f, u.fog_r);
    c.colour_g = Fogged(c.colour_g, c.f, u.fog_g);
    c.colour_b = Fogged(c.colour_b, c.f, u.fog_b);
  }
  c.blend = SpriteBlendOf(s);
  // An untextured sprite whose pixels need nothing of the frame's (no blending, mask or
  // RGB_ONLY) writes one value wherever it writes, a 24-bit frame's top bytes kept, and the
  // alpha test (of its one alpha) keeps the same writes in every lane.
  c.fills = !tex && !s.read_dest;
  c.fill_value = c.fills ? FrameValue<f24>(u, c.colour_r, c.colour_g, c.colour_b, c.colour_a, VU{}, VI{})
                         : VU{};
  bool zwrite = u.zwrite;
  c.frame_on = true;
  if (c.fills && u.ate) {
    VI zw = Splat(zwrite ? -1 : 0), fw = Splat(-1), rgb_only{};
    AlphaTest(u, c.colour_a, zw, fw, rgb_only);
    zwrite = zw[0] != 0;
    c.frame_on = fw[0] != 0;
  }
  c.depth = u.ztest ? (zwrite ? DepthUse::kTestWrite : DepthUse::kTest)
                    : (zwrite ? DepthUse::kWrite : DepthUse::kNone);
  c.colour_rb = SplatU(uint32_t(sp.r) | uint32_t(sp.b) << 16);
  c.colour_ga = SplatU(uint32_t(sp.g) | uint32_t(sp.a) << 16);
  c.colour_a_u = SplatU(uint32_t(sp.a));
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
    if (c.fills) return SpriteLinesFor<F, Z, T, SpriteKind::kFill>(sp, c, rows, count);
  } else {
    if (CommonSprite(c, s)) {
      if (SideBySide(c, groups)) return SpriteLinesFor<F, Z, T, SpriteKind::kCommonSide>(sp, c, rows, count);
      return SpriteLinesFor<F, Z, T, SpriteKind::kCommon>(sp, c, rows, count);
    }
  }
  SpriteLinesFor<F, Z, T, SpriteKind::kAny>(sp, c, rows, count);
}
