// The sprite rows in lanes: the rows of a sprite eight pixels at a time (AVX2) or four (the
// baseline CPU), its colour, depth and fog fixed, its texture coordinate u stepping along a
// row and v fixed for the row. Built on the lane spans' helpers, through the same operations
// in the same order as the per-pixel pipeline (Shade, Texture, Write, FrameValue in
// raster_pixels.h), lane by lane. Included by raster_lanes_body.h inside its namespace, after
// the helpers, so compiled once for each instruction set like them.

#ifndef GS_LANES_NS
#error "raster_lanes_sprite.h is part of raster_lanes_body.h"
#endif

// Lane i's number, in lane i.
LANES VI Iota() {
#ifdef __AVX2__
  return VI{0, 1, 2, 3, 4, 5, 6, 7};
#else
  return VI{0, 1, 2, 3};
#endif
}
constexpr unsigned kAllLanes = (1u << kLanes) - 1;

// ---- The buffers' pixels in pairs ----------------------------------------------------------

// The words at byte offsets `at`, a pair at a time: lanes 2k and 2k + 1 lie side by side in
// one aligned 8-byte word (the buffers' columns pair up and the lanes start at an even pixel).
LANES VU LoadPairs(const uint8_t* m, VI at) {
  const auto pair = [&](int i) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + at[i]));
  };
  const __m128i lo = _mm_unpacklo_epi64(pair(0), pair(2));
#ifdef __AVX2__
  const __m128i hi = _mm_unpacklo_epi64(pair(4), pair(6));
  return reinterpret_cast<VU>(_mm256_set_m128i(hi, lo));
#else
  return reinterpret_cast<VU>(lo);
#endif
}
// Stores the lanes of `v` whose mask is set at byte offsets `at` laid out as LoadPairs takes
// them: a pair whose lanes are both set in one store.
LANES void StorePairs(uint8_t* m, VI at, VU v, VI mask) {
  const unsigned bits = Bits(mask);
#ifdef __AVX2__
  const __m128i halves[2] = {_mm256_castsi256_si128(reinterpret_cast<__m256i>(v)),
                             _mm256_extracti128_si256(reinterpret_cast<__m256i>(v), 1)};
#else
  const __m128i halves[1] = {reinterpret_cast<__m128i>(v)};
#endif
  if (bits == kAllLanes) {
    // Every pair: no branch per pair.
    for (int i = 0; i < kLanes; i += 4) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(m + at[i]), halves[i / 4]);
      _mm_storeh_pd(reinterpret_cast<double*>(m + at[i + 2]), _mm_castsi128_pd(halves[i / 4]));
    }
    return;
  }
  for (int i = 0; i < kLanes; i += 2) {
    const unsigned two = (bits >> i) & 3;
    const __m128i half = halves[i / 4];
    if (two == 3) {
      if (i & 2) _mm_storeh_pd(reinterpret_cast<double*>(m + at[i]), _mm_castsi128_pd(half));
      else _mm_storel_epi64(reinterpret_cast<__m128i*>(m + at[i]), half);
    } else if (two != 0) {
      const int k = i + (two == 2);
      const uint32_t w = v[k];
      std::memcpy(m + at[k], &w, 4);
    }
  }
}
// Asks for the cache lines of pixels x .. x + n - 1 of a buffer's row (eight pixels of a row
// share a line).
LANES void PrefetchPixels(const uint8_t* m, uint32_t base, const uint32_t* col, int x, int n) {
  for (int p = x & ~7; p < x + n; p += 8)
    _mm_prefetch(reinterpret_cast<const char*>(m + (((base + col[p & 2047]) << 2) & kByteMask)),
                 _MM_HINT_T0);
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
LANES TexelColumns ColumnsAt(const Uniforms& u, VI u16) {
  const VI us = u16 >> u.level;
  TexelColumns c{};
  if (!u.linear) {
    c.xa = Wrap(u.wu, us >> 4);
    c.sa = SpreadOf(c.xa);
    return c;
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
  return c;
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

// ---- The rows ------------------------------------------------------------------------------

// Pixels sp.x + sp.skip .. sp.x + sp.n - 1 of each of a sprite's rows. F: 0 a 32-bit frame, 1
// a 24-bit one; Z: 0 no depth buffer, 1 a 32-bit one, 2 a 24-bit one; T: 0 untextured, 1 a
// flat texture with UV coordinates.
template <int F, int Z, int T>
void SpriteRows(const LaneSprite& sp, const LaneSpriteRow* rows, int count) {
  constexpr bool f24 = F == 1, depth = Z != 0, z24 = Z == 2, tex = T == 1;
  const RasterState& s = *sp.state;
  Uniforms u = UniformsOf<F, Z, T>(s);  // (sprites in lanes take UV)
  if (u.ztest && s.ztst == 0) return;  // no pixel passes
  // Modulating by the colour 0x80 leaves the texels as they are: (t x 0x80) >> 7 is t, as
  // decal takes it.
  if (tex && u.tfx == 0 && sp.r == 0x80 && sp.g == 0x80 && sp.b == 0x80 && sp.a == 0x80) u.tfx = 1;
  const VI iota = Iota();
  const VU z = SplatU(sp.z);
  const VU zz = z < u.zmax ? z : SplatU(u.zmax);
  const VI f = Min(Max(Splat(sp.f), VI{}), Splat(255));
  VI colour_r = Splat(sp.r), colour_g = Splat(sp.g), colour_b = Splat(sp.b);
  const VI colour_a = Splat(sp.a);
  if (!tex && u.fge) {
    colour_r = Fogged(colour_r, f, u.fog_r);
    colour_g = Fogged(colour_g, f, u.fog_g);
    colour_b = Fogged(colour_b, f, u.fog_b);
  }
  const SpriteBlend blend = SpriteBlendOf(s);
  // An untextured sprite whose pixels need nothing of the frame's (no blending, mask or
  // RGB_ONLY) writes one value wherever it writes, a 24-bit frame's top bytes kept.
  const bool fills = !tex && !s.read_dest;
  const VU fill_value =
      fills ? FrameValue<f24>(u, colour_r, colour_g, colour_b, colour_a, VU{}, VI{}) : VU{};
  // u at each lane of a row's first lanes (the same on every row), and its step over the
  // lanes' width: eight pixels as the sprite keeps it, or four as lane 4's distance from lane 0.
  const VI w = Splat(int(sp.w));
  VI u_q0{}, u_r0{};
  VU dq1{}, dr_less{};
  if constexpr (tex) {
    const VI t = reinterpret_cast<VI>(SplatU(sp.u_r) + reinterpret_cast<VU>(LoadVI(sp.lane_r)) - sp.w);
    const VI below = t >> 31;
    u_r0 = t + (below & w);
    u_q0 = reinterpret_cast<VI>(SplatU(sp.u_q) + reinterpret_cast<VU>(LoadVI(sp.lane_q)) + 1u +
                                reinterpret_cast<VU>(below));
    dq1 = SplatU(kLanes == 8 ? sp.dq1 : sp.lane_q[4] + 1);
    dr_less = SplatU(kLanes == 8 ? sp.dr_less : sp.lane_r[4] - sp.w);
  }
  // The texel columns of each group of lanes, worked out once for all the rows where the rows
  // are not too long for the table (else on each row).
  constexpr int kTabledGroups = 640 / kLanes + 1;  // a 640-pixel row from any start
  const int groups = (sp.n + kLanes - 1) / kLanes;
  const bool tabled = tex && groups <= kTabledGroups;
  TexelColumns columns[tex ? kTabledGroups : 1];
  if (tabled) {
    VI uq = u_q0, ur = u_r0;
    for (int k = 0; k < groups; ++k) {
      columns[k] = ColumnsAt(u, uq);
      const VI t = reinterpret_cast<VI>(reinterpret_cast<VU>(ur) + dr_less);
      const VI below = t >> 31;
      ur = t + (below & w);
      uq = reinterpret_cast<VI>(reinterpret_cast<VU>(uq) + dq1 + reinterpret_cast<VU>(below));
    }
  }
  for (int i = 0; i < count; ++i) {
    const LaneSpriteRow& row = rows[i];
    uint8_t* const m = row.m;
    if (!(i & 1) && i + 2 < count) {
      // (Rows two apart: a line holds two rows of its column.)
      const LaneSpriteRow& next = rows[i + 2];
      PrefetchPixels(m, next.frame, next.frame_col, sp.x, sp.n);
      if constexpr (depth) PrefetchPixels(m, next.z, next.z_col, sp.x, sp.n);
    }
    SpriteTexelRows texel_rows{};
    if constexpr (tex) texel_rows = TexelRowsAt(u, row.v);
    VI uq = u_q0, ur = u_r0;
    for (int x = sp.x, left = sp.n, first = sp.skip, k = 0; left > 0;
         x += kLanes, left -= kLanes, first = 0, ++k) {
      VI live = (iota < left) & (iota >= first);
      VI zat{}, fat{};
      VU zbuf{}, dst{};
      if constexpr (depth) {
        zat = Offsets(row.z, row.z_col, x);
        if (u.ztest || (u.zwrite && z24)) zbuf = LoadPairs(m, zat);
        if (u.ztest) {
          const VU held = z24 ? zbuf & 0xffffff : zbuf;
          live &= u.zgreater ? zz > held : zz >= held;
        }
      }
      fat = Offsets(row.frame, row.frame_col, x);
      if (u.read_frame) dst = LoadPairs(m, fat);
      if (u.date) live &= reinterpret_cast<VI>(dst >> 31) == int(u.datm);
      if (Bits(live) != 0) {
        VI cr = colour_r, cg = colour_g, cb = colour_b, ca = colour_a;
        if constexpr (tex) {
          if (tabled) {
            SpriteTexture(u, texel_rows, columns[k], cr, cg, cb, ca);
          } else {
            SpriteTexture(u, texel_rows, ColumnsAt(u, uq), cr, cg, cb, ca);
          }
          if (u.fge) {
            cr = Fogged(cr, f, u.fog_r);
            cg = Fogged(cg, f, u.fog_g);
            cb = Fogged(cb, f, u.fog_b);
          }
        }
        VI zw = u.zwrite ? live : VI{}, fw = live, rgb_only{};
        if (u.ate) {
          AlphaTest(u, ca, zw, fw, rgb_only);
        }
        if constexpr (depth) {
          if (u.zwrite) StorePairs(m, zat, z24 ? (zbuf & 0xff000000u) | (zz & 0xffffff) : zz, zw);
        }
        if (Bits(fw) != 0) {
          const VU value =
              fills ? fill_value | (dst & reinterpret_cast<VU>(u.fbmsk))
              : blend == SpriteBlend::kMix  ? MixedFrameValue<f24>(u, cr, cg, cb, ca, dst, rgb_only)
              : blend == SpriteBlend::kKept ? KeptFrameValue<f24>(u, cr, cg, cb, ca, dst, rgb_only)
                                            : FrameValue<f24>(u, cr, cg, cb, ca, dst, rgb_only);
          StorePairs(m, fat, value, fw);
        }
      }
      if (tex && !tabled) {
        // r + dr lies below 2 x w, so r + dr - w fits a signed lane and its sign tells whether
        // the quotient gains the extra one.
        const VI t = reinterpret_cast<VI>(reinterpret_cast<VU>(ur) + dr_less);
        const VI below = t >> 31;
        ur = t + (below & w);
        uq = reinterpret_cast<VI>(reinterpret_cast<VU>(uq) + dq1 + reinterpret_cast<VU>(below));
      }
    }
  }
}
