/*
 * Decodes the GS registers into a RasterState and draws primitives from it. DecodeRasterState
 * fills the state and ends by choosing a pipeline, an index made of frame, depth and texel kinds
 * that selects the triangle and sprite routines; TakeFlatTexture may then attach an already
 * decoded texture, which chooses again. DrawPrimitive clips to the scissor and to a band of rows,
 * sends triangles and sprites to the chosen routines, and draws points and lines here one pixel at
 * a time. The state is only read while drawing, so several bands can be drawn from the same one.
 */
#include "platform/gs/raster.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "platform/gs/raster_math.h"
#include "platform/gs/raster_pipelines.h"

namespace gs {
namespace {

using namespace pipeline;

// A single pixel anywhere (points and lines).
void ShadeOne(const RasterState& s, const Clip& c, uint8_t* m, int x, int y, const Fragment& f) {
  // The clip bounds are inclusive on all four sides.
  if (x < c.x0 || x > c.x1 || y < c.y0 || y > c.y1 || RowMasked(s, y)) return;
  ShadeAny(s, m, RowAt(s, y), x, f);
}

// ---- Primitives ---------------------------------------------------------------------------

void DrawPoint(const RasterState& s, const Clip& c, uint8_t* m, const Vertex& v) {
  // Adding 8, half a pixel in 12.4, picks the nearest pixel: x = 24 (1.5) goes to pixel 2, x = 23
  // to pixel 1.
  ShadeOne(s, c, m, Floor16(v.x + 8), Floor16(v.y + 8), FromVertex(v));
}

// Steps one pixel at a time along the axis with the larger extent (x on a tie) and interpolates
// everything else. The ends are ordered so that this axis increases, which makes len positive and
// the division below valid.
void DrawLine(const RasterState& s, const Clip& c, uint8_t* m, const Vertex& a, const Vertex& b) {
  int64_t dx = b.x - a.x, dy = b.y - a.y;
  if (dx == 0 && dy == 0) return;
  bool xmajor = std::llabs(dx) >= std::llabs(dy);
  const Vertex& p0 = (xmajor ? dx : dy) >= 0 ? a : b;
  const Vertex& p1 = (xmajor ? dx : dy) >= 0 ? b : a;
  int64_t len = xmajor ? p1.x - p0.x : p1.y - p0.y;  // > 0
  int64_t start = xmajor ? p0.x : p0.y;
  // The end with the larger coordinate is left out, so joined segments running the same way don't
  // draw their common pixel twice. From 8 to 40 (0.5 to 2.5) this draws pixels 1 and 2; a line
  // that crosses no whole coordinate draws nothing.
  int first = Ceil16(start), last = Ceil16(start + len) - 1;
  for (int i = first; i <= last; ++i) {
    int64_t num = int64_t{i} * 16 - start;  // 0 <= num < len
    // The 64-bit parameters let a difference go negative even for unsigned fields such as z, and
    // leave room for a 32-bit depth difference times num.
    auto lerp = [&](int64_t c0, int64_t c1) { return c0 + FloorDiv((c1 - c0) * num, len); };
    int64_t minor = xmajor ? lerp(p0.y, p1.y) : lerp(p0.x, p1.x);
    int other = Floor16(minor + 8);
    Fragment f{};
    // Taken from the second vertex as given, not from p1, as p0 and p1 may have been exchanged.
    const Vertex& flat = b;
    f.r = s.iip ? int(lerp(p0.r, p1.r)) : flat.r;
    f.g = s.iip ? int(lerp(p0.g, p1.g)) : flat.g;
    f.b = s.iip ? int(lerp(p0.b, p1.b)) : flat.b;
    f.a = s.iip ? int(lerp(p0.a, p1.a)) : flat.a;
    f.z = static_cast<uint32_t>(lerp(p0.z, p1.z));
    f.f = int(lerp(p0.f, p1.f));
    f.u = int32_t(lerp(p0.u, p1.u));
    f.v = int32_t(lerp(p0.v, p1.v));
    double t = double(num) / double(len);
    f.s = p0.s + (p1.s - p0.s) * t;
    f.t = p0.t + (p1.t - p0.t) * t;
    f.q = p0.q + (p1.q - p0.q) * t;
    if (xmajor) ShadeOne(s, c, m, i, other, f);
    else ShadeOne(s, c, m, other, i, f);
  }
}

// The pipeline of index PipelineIndex(frame kind, depth kind, texel kind).
const Pipeline& PipelineFor(int index) {
  static const Pipeline* const kByFrame[kBufKinds] = {kPipelines32.data(), kPipelines24.data(),
                                                      kPipelinesAny.data()};
  // The frame kind is the most significant part of the index, so the quotient picks the table and
  // the remainder the entry for depth and texel kind.
  return kByFrame[index / kFramePipelines][index % kFramePipelines];
}

int PipelineIndexOf(const RasterState& s) {
  int f = (s.fpsm == kPSMCT32 || s.fpsm == kPSMZ32) ? kBuf32
          : (s.fpsm == kPSMCT24 || s.fpsm == kPSMZ24) ? kBuf24 : kBufAny;
  int z;
  // Depth can be skipped only if the test can't reject a pixel and nothing would be written. With
  // ZMSK set but a real comparison chosen, the buffer must still be read.
  if ((!s.zte || s.ztst == 1) && (s.zmsk || !s.z_table)) z = kDepthOff;
  else if (s.zpsm == kPSMZ32) z = kDepth32;
  else if (s.zpsm == kPSMZ24) z = kDepth24;
  else z = kDepthAny;
  int t;
  if (!s.tme) t = kTexNone;
  else if (s.flat) t = kTexFlat;
  else if (s.lod_per_pixel || !s.tex_table) t = kTexAny;
  else if (s.tpsm == kPSMT8) t = kTex8;
  else if (s.tpsm == kPSMCT32 || s.tpsm == kPSMZ32) t = kTex32;
  else t = kTexAny;
  return PipelineIndex(f, z, t);
}

// Whether the lane spans draw the triangles of a state with pipeline `index`: a kind they
// have, and a depth buffer (when one is touched) apart from the frame, as they read a row's
// pixels before they write them.
bool DrawsInLanes(const RasterState& s, int index) {
  const int f = index / kFramePipelines, z = (index / kTexKinds) % kDepthKinds, t = index % kTexKinds;
  return LaneKinds(f, z, t) && (z == kDepthOff || !BlocksOverlap(FrameBlocks(s), DepthBlocks(s)));
}

// Chooses the state's pipeline (and whether its triangles are drawn in lanes).
void ChoosePipeline(RasterState* s) {
  // Reads the finished state, so it has to run again after a change to any field that
  // PipelineIndexOf or DrawsInLanes looks at.
  s->pipeline = PipelineIndexOf(*s);
  s->triangle = PipelineFor(s->pipeline).triangle;
  s->sprite = PipelineFor(s->pipeline).sprite;
  s->lanes = DrawsInLanes(*s, s->pipeline);
}

}  // namespace

// ---- State --------------------------------------------------------------------------------

void DecodeRasterState(const GeneralRegs& g, uint64_t attrs, const uint16_t* clut,
                       RasterState* out) {
  RasterState& s = *out;
  const ContextRegs& c = g.ctx[(attrs >> 9) & 1];
  s.iip = (attrs >> 3) & 1;
  s.tme = (attrs >> 4) & 1;
  s.fge = (attrs >> 5) & 1;
  s.abe = (attrs >> 6) & 1;
  s.fst = (attrs >> 8) & 1;

  // The register counts in pages of 32 blocks, the state in blocks: a field of 70 becomes block
  // 2240.
  s.fbp = Bits(c.frame, 0, 9) * 32;
  s.fbw = Bits(c.frame, 16, 6);
  s.fpsm = Bits(c.frame, 24, 6);
  s.fbmsk = Bits(c.frame, 32, 32);
  s.zbp = Bits(c.zbuf, 0, 9) * 32;
  // ZBUF holds only the low four bits of the format; the Z formats share the upper bits 0x30.
  s.zpsm = 0x30 | Bits(c.zbuf, 24, 4);
  s.zmsk = Bits(c.zbuf, 32, 1);
  s.zmax = s.zpsm == kPSMZ32 ? 0xffffffffu : (s.zpsm == kPSMZ24 ? 0xffffffu : 0xffffu);
  // The 8- and 4-bit index formats can be textures but not frame buffers; DrawPrimitive returns at
  // once for them.
  s.drawable = IsKnownPsm(s.fpsm) && BitsPerPixel(s.fpsm) >= 16;
  s.frame_table = AddressTableFor(s.fpsm);
  s.z_table = AddressTableFor(s.zpsm);
  s.frame16 = Is16(s.fpsm);
  s.frame24 = Is24(s.fpsm);

  s.ate = Bits(c.test, 0, 1);
  s.atst = Bits(c.test, 1, 3);
  s.aref = Bits(c.test, 4, 8);
  s.afail = Bits(c.test, 12, 2);
  s.date = Bits(c.test, 14, 1);
  s.datm = Bits(c.test, 15, 1);
  s.zte = Bits(c.test, 16, 1);
  s.ztst = Bits(c.test, 17, 2);

  s.ba = Bits(c.alpha, 0, 2);
  s.bb = Bits(c.alpha, 2, 2);
  s.bc = Bits(c.alpha, 4, 2);
  s.bd = Bits(c.alpha, 6, 2);
  s.fix = Bits(c.alpha, 32, 8);
  s.pabe = g.pabe & 1;
  s.colclamp = g.colclamp & 1;
  s.fba = c.fba & 1;
  // Dithering changes what a 16-bit buffer keeps; 32- and 24-bit buffers keep all 8 bits.
  s.dither = (g.dthe & 1) && s.frame16;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      int e = static_cast<int>(Bits(g.dimx, i * 16 + j * 4, 3));
      // Entries are 3-bit two's complement, -4 to 3: 5 becomes -3.
      s.dimx[i][j] = e >= 4 ? e - 8 : e;
    }
  }
  s.sx0 = static_cast<int>(Bits(c.scissor, 0, 11));
  s.sx1 = static_cast<int>(Bits(c.scissor, 16, 11));
  s.sy0 = static_cast<int>(Bits(c.scissor, 32, 11));
  s.sy1 = static_cast<int>(Bits(c.scissor, 48, 11));
  s.scanmsk = static_cast<uint32_t>(g.scanmsk & 3);
  s.fog_r = static_cast<int>(Bits(g.fogcol, 0, 8));
  s.fog_g = static_cast<int>(Bits(g.fogcol, 8, 8));
  s.fog_b = static_cast<int>(Bits(g.fogcol, 16, 8));
  s.blend_clamped = s.abe && s.colclamp && !s.dither;
  // Cases whose result depends on the pixel already there: blending, the destination alpha test, a
  // partial write mask, and alpha-test failure mode 3, which writes colour but keeps the old
  // alpha.
  s.read_dest = s.abe || s.date || s.fbmsk != 0 || (s.ate && s.afail == 3);

  uint64_t t0 = c.tex0;
  s.level[0].tbp = Bits(t0, 0, 14);
  s.level[0].tbw = Bits(t0, 14, 6);
  s.tpsm = Bits(t0, 20, 6);
  // The field can hold up to 15, but texture sides stop at 1024.
  s.tw = std::min<uint32_t>(Bits(t0, 26, 4), 10);
  s.th = std::min<uint32_t>(Bits(t0, 30, 4), 10);
  s.size_st[0] = double(1u << s.tw);
  s.size_st[1] = double(1u << s.th);
  s.tcc = Bits(t0, 34, 1);
  s.tfx = Bits(t0, 35, 2);
  uint32_t cpsm = Bits(t0, 51, 4), csa = Bits(t0, 56, 5);
  s.ta0 = Bits(g.texa, 0, 8);
  s.aem = Bits(g.texa, 15, 1);
  s.ta1 = Bits(g.texa, 32, 8);
  s.wms = Bits(c.clamp, 0, 2);
  s.wmt = Bits(c.clamp, 2, 2);
  uint32_t minu = Bits(c.clamp, 4, 10), maxu = Bits(c.clamp, 14, 10);
  uint32_t minv = Bits(c.clamp, 24, 10), maxv = Bits(c.clamp, 34, 10);
  s.lcm = Bits(c.tex1, 0, 1);
  s.mxl = std::min<uint32_t>(Bits(c.tex1, 2, 3), 6);
  s.mmag = Bits(c.tex1, 5, 1);
  s.mmin = Bits(c.tex1, 6, 3);
  bool mtba = Bits(c.tex1, 9, 1);
  s.lod_l = static_cast<int>(Bits(c.tex1, 19, 2));
  int k = static_cast<int>(Bits(c.tex1, 32, 12));
  // K is a signed 12-bit number with four fraction bits: 4088 becomes -8, an LOD of -0.5.
  s.lod_k = (k >= 2048 ? k - 4096 : k) / 16.0;
  const uint64_t mip[2] = {c.miptbp1, c.miptbp2};
  for (int l = 1; l <= 6; ++l) {
    // Each MIPTBP register holds three levels of 20 bits, a 14-bit base and a 6-bit width: level 5
    // is in the second register from bit 20.
    int at = ((l - 1) % 3) * 20;
    s.level[l].tbp = Bits(mip[(l - 1) / 3], at, 14);
    s.level[l].tbw = Bits(mip[(l - 1) / 3], at + 14, 6);
  }
  // Must follow the loop above, whose levels 1-3 it replaces, and precede the base addresses
  // below.
  if (mtba) {
    // Levels 1-3 follow level 0 directly, each with half the buffer width.
    int bpp = BitsPerPixel(s.tpsm);
    for (int l = 1; l <= 3; ++l) {
      uint32_t w = std::max(1u << (s.tw >= uint32_t(l - 1) ? s.tw - (l - 1) : 0), 1u);
      uint32_t h = std::max(1u << (s.th >= uint32_t(l - 1) ? s.th - (l - 1) : 0), 1u);
      // Size of the previous level in blocks, at least one. A 64 x 64 PSMT8 texture at block 1000
      // takes 16 blocks, then 4, then 1, which puts levels 1-3 at 1016, 1020 and 1021.
      uint32_t blocks = std::max<uint32_t>(uint32_t(uint64_t{w} * h * bpp / 8 / 256), 1);
      s.level[l].tbp = s.level[l - 1].tbp + blocks;
      s.level[l].tbw = std::max<uint32_t>(s.level[l - 1].tbw / 2, 1);
    }
  }
  for (int l = 0; l <= 6; ++l) {
    TextureLevel& L = s.level[l];
    L.w = 1 << std::max(int(s.tw) - l, 0);
    L.h = 1 << std::max(int(s.th) - l, 0);
    // The region limits are given for level 0 and halve with each level, like the sizes, which
    // stop at one texel.
    L.wrap_u = MakeWrap(s.wms, L.w, int(minu >> l), int(maxu >> l));
    L.wrap_v = MakeWrap(s.wmt, L.h, int(minv >> l), int(maxv >> l));
  }
  s.tex_table = AddressTableFor(s.tpsm);
  if (s.tex_table) {
    for (TextureLevel& L : s.level) {
      const AddressTable& t = *s.tex_table;
      L.base = L.tbp << t.unit_shift;
      // Distance between two rows of pages, in the format's own address units; with 64 words to a
      // block, a width of 10 gives 320 blocks or 20480 words.
      L.page_row = (t.half_width ? L.tbw >> 1 : L.tbw) * 32 << t.unit_shift;
    }
  }

  // The filter and level: per pixel only when they can differ between pixels.
  if (s.lcm) {
    // With LCM set the LOD is K alone, the same for every pixel. K at or below 0 uses the
    // magnification filter on level 0; above it, MMIN sets the filter, and values from 2 up also
    // choose a level, rounded and limited to MXL: K = 2.5 with MXL 2 gives level 2.
    s.lod_per_pixel = false;
    double lod = s.lod_k;
    s.fixed_level = 0;
    if (lod <= 0) {
      s.fixed_linear = s.mmag != 0;
    } else {
      s.fixed_linear = s.mmin == 1 || s.mmin == 4 || s.mmin == 5;
      if (s.mmin >= 2) s.fixed_level = std::min(int(std::lround(lod)), int(s.mxl));
    }
  } else {
    bool min_linear = s.mmin == 1 || s.mmin == 4 || s.mmin == 5;
    // The LOD varies over the primitive here, but that matters only if it can choose another level
    // or if the two filters differ.
    s.lod_per_pixel = s.mmin >= 2 || min_linear != (s.mmag != 0);
    s.fixed_linear = min_linear;
    s.fixed_level = 0;
  }

  // The colour of every index, looked up in the CLUT buffer at the CSA offset. A 32-bit entry
  // at offset `off` is clut[off] | clut[off + 256] << 16, with off = (CSA x 16 + index) mod 256:
  // eight at a time, the two halves interleaved (CSA x 16 keeps the groups of eight whole).
  if (cpsm == kPSMCT32 || cpsm == kPSMCT24) {
    for (uint32_t raw = 0; raw < 256; raw += 8) {
      // off is a multiple of 8 and at most 248, so the second load ends at clut[511]. CSA 15 with
      // raw 16 wraps to 0.
      const uint32_t off = ((csa & 15) * 16 + raw) & 0xff;
      const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(clut + off));
      const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(clut + off + 256));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(s.palette + raw), _mm_unpacklo_epi16(lo, hi));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(s.palette + raw + 4), _mm_unpackhi_epi16(lo, hi));
    }
  } else {
    // 16-bit entries use all 512 halfwords, hence all five CSA bits and a wrap at 512 rather than
    // 256.
    for (uint32_t raw = 0; raw < 256; ++raw) s.palette[raw] = Expand16(s, clut[(csa * 16 + raw) & 0x1ff]);
  }
  // A decode drops the flat texture, so it has to be attached again afterwards. Cleared before the
  // choice below, which would otherwise pick the flat kind.
  s.flat = nullptr;
  s.flat_width = 0;
  ChoosePipeline(&s);
}

// Decodes `width` texels of one row through the general path, whatever pipeline the state has.
// Needs a non-null tex_table and room for `width` colours in `out`.
void TexelRowColours(const RasterState& s, const uint8_t* m, int level, int y, int width,
                     uint32_t* out) {
  const TexelRow row = TexelRowAt(*s.tex_table, s.level[level], y);
  for (int x = 0; x < width; ++x) out[x] = TexelAt<kTexAny>(s, m, row.Addr(x));
}

// Keeps the pointer without copying, so the texels must outlive every drawing made with this
// state.
void TakeFlatTexture(RasterState* s, const uint32_t* texels, int width) {
  s->flat = texels;
  s->flat_width = width;
  ChoosePipeline(s);
}

void DrawPrimitive(const RasterState& s, LocalMemory& mem, uint32_t type, const Vertex* v,
                   int band_y0, int band_y1) {
  if (!s.drawable) return;
  // Both band rows are inclusive: scissor rows 0 to 447 with band 64 to 127 leave 64 to 127. A
  // primitive drawn once per band covers each row once, provided the bands don't overlap.
  Clip c{s.sx0, s.sx1, std::max(s.sy0, band_y0), std::min(s.sy1, band_y1)};
  if (c.y0 > c.y1) return;
  uint8_t* m = mem.bytes();
  switch (type) {
    case kPoint: DrawPoint(s, c, m, v[0]); break;
    case kLine: case kLineStrip: DrawLine(s, c, m, v[0], v[1]); break;
    case kTriangle: case kTriangleStrip: case kTriangleFan:
      s.triangle(s, c, m, v[0], v[1], v[2]);
      break;
    case kSprite: s.sprite(s, c, m, v[0], v[1]); break;
    default: break;
  }
}

}  // namespace gs
