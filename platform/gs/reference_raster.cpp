/*
 * Draws one GS primitive at a time in plain scalar code, one pixel after another. The constructor
 * unpacks the registers of the drawing context into fields, and Draw then hands the vertices to
 * the routine for the primitive type. That routine works out covered pixels and interpolated
 * values and passes each pixel to Shade, which applies scissor, texture and fog before Write runs
 * the tests, blends and stores. Register fields are a snapshot taken at construction, while the
 * CLUT and GS memory are read live, so a pixel sees what earlier pixels of the same primitive
 * wrote.
 */
#include "platform/gs/reference_raster.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gs {

// The attribute bits sit where the PRIM register has them, and bit 9 picks which of the two
// context register sets is read. The primitive type in the low bits is not taken from here, since
// Draw receives it as an argument.
ReferenceRasterizer::ReferenceRasterizer(Gs& gs, uint64_t attrs) : gs_(gs), mem_(gs.mem_) {
  const GeneralRegs& g = gs.regs_;
  const ContextRegs& c = g.ctx[(attrs >> 9) & 1];
  iip_ = (attrs >> 3) & 1;
  tme_ = (attrs >> 4) & 1;
  fge_ = (attrs >> 5) & 1;
  abe_ = (attrs >> 6) & 1;
  fst_ = (attrs >> 8) & 1;

  // The register counts in units of 32 blocks, while the memory calls take a block number, as the
  // texture bases already are. A field value of 3 becomes block 96.
  fbp_ = Bits(c.frame, 0, 9) * 32;
  fbw_ = Bits(c.frame, 16, 6);
  fpsm_ = Bits(c.frame, 24, 6);
  fbmsk_ = Bits(c.frame, 32, 32);
  zbp_ = Bits(c.zbuf, 0, 9) * 32;
  // ZBUF holds just the low four bits of the depth format, and the depth formats all have 0x30
  // above them.
  zpsm_ = 0x30 | Bits(c.zbuf, 24, 4);
  zmsk_ = Bits(c.zbuf, 32, 1);
  // Largest depth the format can hold. Write clamps to it instead of cutting bits off, so
  // 0x1000000 in a 24-bit buffer becomes 0xffffff and not 0.
  zmax_ = zpsm_ == kPSMZ32 ? 0xffffffffu : (zpsm_ == kPSMZ24 ? 0xffffffu : 0xffffu);

  ate_ = Bits(c.test, 0, 1);
  atst_ = Bits(c.test, 1, 3);
  aref_ = Bits(c.test, 4, 8);
  afail_ = Bits(c.test, 12, 2);
  date_ = Bits(c.test, 14, 1);
  datm_ = Bits(c.test, 15, 1);
  zte_ = Bits(c.test, 16, 1);
  ztst_ = Bits(c.test, 17, 2);

  ba_ = Bits(c.alpha, 0, 2);
  bb_ = Bits(c.alpha, 2, 2);
  bc_ = Bits(c.alpha, 4, 2);
  bd_ = Bits(c.alpha, 6, 2);
  fix_ = Bits(c.alpha, 32, 8);
  pabe_ = g.pabe & 1;
  colclamp_ = g.colclamp & 1;
  fba_ = c.fba & 1;
  // Dithering changes what a 16-bit buffer keeps; 32- and 24-bit buffers keep all 8 bits.
  dither_ = (g.dthe & 1) && Is16(fpsm_);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Each matrix entry is a 3-bit signed number in a 4-bit slot: 0 to 3 stay as they are and 4
      // to 7 become -4 to -1, so 6 gives -2.
      int e = static_cast<int>(Bits(g.dimx, i * 16 + j * 4, 3));
      dimx_[i][j] = e >= 4 ? e - 8 : e;
    }
  }
  // Both ends of the scissor are inclusive, so loops and tests compare with <= and >.
  sx0_ = static_cast<int>(Bits(c.scissor, 0, 11));
  sx1_ = static_cast<int>(Bits(c.scissor, 16, 11));
  sy0_ = static_cast<int>(Bits(c.scissor, 32, 11));
  sy1_ = static_cast<int>(Bits(c.scissor, 48, 11));
  scanmsk_ = static_cast<uint32_t>(g.scanmsk & 3);
  fog_r_ = static_cast<int>(Bits(g.fogcol, 0, 8));
  fog_g_ = static_cast<int>(Bits(g.fogcol, 8, 8));
  fog_b_ = static_cast<int>(Bits(g.fogcol, 16, 8));

  uint64_t t0 = c.tex0;
  tbp_[0] = Bits(t0, 0, 14);
  tbw_[0] = Bits(t0, 14, 6);
  tpsm_ = Bits(t0, 20, 6);
  // Sizes are powers of two and stop at 2^10, that is 1024 texels, whatever larger exponent the
  // register holds.
  tw_ = std::min<uint32_t>(Bits(t0, 26, 4), 10);
  th_ = std::min<uint32_t>(Bits(t0, 30, 4), 10);
  tcc_ = Bits(t0, 34, 1);
  tfx_ = Bits(t0, 35, 2);
  cpsm_ = Bits(t0, 51, 4);
  csa_ = Bits(t0, 56, 5);
  ta0_ = Bits(g.texa, 0, 8);
  aem_ = Bits(g.texa, 15, 1);
  ta1_ = Bits(g.texa, 32, 8);
  wms_ = Bits(c.clamp, 0, 2);
  wmt_ = Bits(c.clamp, 2, 2);
  minu_ = Bits(c.clamp, 4, 10);
  maxu_ = Bits(c.clamp, 14, 10);
  minv_ = Bits(c.clamp, 24, 10);
  maxv_ = Bits(c.clamp, 34, 10);
  lcm_ = Bits(c.tex1, 0, 1);
  mxl_ = std::min<uint32_t>(Bits(c.tex1, 2, 3), 6);
  mmag_ = Bits(c.tex1, 5, 1);
  mmin_ = Bits(c.tex1, 6, 3);
  bool mtba = Bits(c.tex1, 9, 1);
  lod_l_ = static_cast<int>(Bits(c.tex1, 19, 2));
  // K is a signed 12-bit number with four fraction bits: 0xff0 is 4080, which becomes -16 and then
  // -1.0.
  int k = static_cast<int>(Bits(c.tex1, 32, 12));
  lod_k_ = (k >= 2048 ? k - 4096 : k) / 16.0;
  tbp_[1] = Bits(c.miptbp1, 0, 14); tbw_[1] = Bits(c.miptbp1, 14, 6);
  tbp_[2] = Bits(c.miptbp1, 20, 14); tbw_[2] = Bits(c.miptbp1, 34, 6);
  tbp_[3] = Bits(c.miptbp1, 40, 14); tbw_[3] = Bits(c.miptbp1, 54, 6);
  tbp_[4] = Bits(c.miptbp2, 0, 14); tbw_[4] = Bits(c.miptbp2, 14, 6);
  tbp_[5] = Bits(c.miptbp2, 20, 14); tbw_[5] = Bits(c.miptbp2, 34, 6);
  tbp_[6] = Bits(c.miptbp2, 40, 14); tbw_[6] = Bits(c.miptbp2, 54, 6);
  // This has to come after the MIPTBP1 fields are read, because it replaces levels 1 to 3; levels
  // 4 to 6 keep their MIPTBP2 values.
  if (mtba) {
    // Levels 1-3 follow level 0 directly, each with half the buffer width.
    int bpp = BitsPerPixel(tpsm_);
    for (int l = 1; l <= 3; ++l) {
      // Width and height here are those of level l - 1, whose size gives the distance to level l.
      // A 256x256 level at 32 bits per pixel takes 1024 blocks of 256 bytes, so the next level
      // starts 1024 blocks later. Tiny levels still take one block.
      uint32_t w = std::max(1u << (tw_ >= uint32_t(l - 1) ? tw_ - (l - 1) : 0), 1u);
      uint32_t h = std::max(1u << (th_ >= uint32_t(l - 1) ? th_ - (l - 1) : 0), 1u);
      uint32_t blocks = std::max<uint32_t>(uint32_t(uint64_t{w} * h * bpp / 8 / 256), 1);
      tbp_[l] = tbp_[l - 1] + blocks;
      tbw_[l] = std::max<uint32_t>(tbw_[l - 1] / 2, 1);
    }
  }
}

// ---- Primitives ---------------------------------------------------------------------------

void ReferenceRasterizer::Draw(uint32_t type, const Vertex* v) {
  // The caller must supply as many vertices as the type uses: one for a point, two for a line or
  // sprite, three for a triangle. Frame formats that are unknown or narrower than 16 bits draw
  // nothing, so Write only has to handle 16, 24 and 32 bits.
  if (!IsKnownPsm(fpsm_) || BitsPerPixel(fpsm_) < 16) return;
  switch (type) {
    case kPoint: DrawPoint(v[0]); break;
    case kLine: case kLineStrip: DrawLine(v[0], v[1]); break;
    case kTriangle: case kTriangleStrip: case kTriangleFan: DrawTriangle(v[0], v[1], v[2]); break;
    case kSprite: DrawSprite(v[0], v[1]); break;
    default: break;
  }
}

namespace {
Fragment FromVertex(const Vertex& v) {
  return Fragment{v.r, v.g, v.b, v.a, v.z, v.f, int32_t(v.u), int32_t(v.v), v.s, v.t, v.q};
}
}  // namespace

// Coordinates are in sixteenths of a pixel, so adding 8 before the floor rounds to the nearest
// pixel, halves upwards: 24 (1.5 pixels) lands on pixel 2.
void ReferenceRasterizer::DrawPoint(const Vertex& v) {
  Fragment f = FromVertex(v);
  Shade(Floor16(v.x + 8), Floor16(v.y + 8), f);
}

// Steps one pixel at a time along the longer axis, x on a tie, and rounds the other axis to the
// nearest pixel. The ends are ordered so that the step is positive, and the far end is left out:
// from 0 to 32 gives pixels 0 and 1. A line without length draws nothing.
void ReferenceRasterizer::DrawLine(const Vertex& a, const Vertex& b) {
  int64_t dx = b.x - a.x, dy = b.y - a.y;
  if (dx == 0 && dy == 0) return;
  bool xmajor = std::llabs(dx) >= std::llabs(dy);
  const Vertex& p0 = (xmajor ? dx : dy) >= 0 ? a : b;
  const Vertex& p1 = (xmajor ? dx : dy) >= 0 ? b : a;
  int64_t len = xmajor ? p1.x - p0.x : p1.y - p0.y;  // > 0
  int64_t start = xmajor ? p0.x : p0.y;
  int first = Ceil16(start), last = Ceil16(start + len) - 1;
  for (int i = first; i <= last; ++i) {
    int64_t num = int64_t{i} * 16 - start;  // 0 <= num < len
    // Floor division rounds falling values the same way as rising ones. Going from 3 to 0, a
    // quarter of the way gives -0.75, floored to -1, so the result is 2.
    auto lerp = [&](int64_t c0, int64_t c1) { return c0 + FloorDiv((c1 - c0) * num, len); };
    int64_t minor = xmajor ? lerp(p0.y, p1.y) : lerp(p0.x, p1.x);
    int other = Floor16(minor + 8);
    Fragment f{};
    // Flat colour comes from the second vertex as passed in, not from p1, which may be the first
    // one after the ends are ordered.
    const Vertex& flat = b;
    f.r = iip_ ? int(lerp(p0.r, p1.r)) : flat.r;
    f.g = iip_ ? int(lerp(p0.g, p1.g)) : flat.g;
    f.b = iip_ ? int(lerp(p0.b, p1.b)) : flat.b;
    f.a = iip_ ? int(lerp(p0.a, p1.a)) : flat.a;
    f.z = static_cast<uint32_t>(lerp(p0.z, p1.z));
    f.f = int(lerp(p0.f, p1.f));
    f.u = int32_t(lerp(p0.u, p1.u));
    f.v = int32_t(lerp(p0.v, p1.v));
    double t = double(num) / double(len);
    f.s = p0.s + (p1.s - p0.s) * t;
    f.t = p0.t + (p1.t - p0.t) * t;
    f.q = p0.q + (p1.q - p0.q) * t;
    if (xmajor) Shade(i, other, f);
    else Shade(other, i, f);
  }
}

// Covers pixels with three integer edge functions that double as interpolation weights. Swapping
// two vertices makes the doubled area positive, so inside means non-negative for all three; flat
// refers to c itself and is not affected by the swap.
void ReferenceRasterizer::DrawTriangle(const Vertex& a, const Vertex& b, const Vertex& c) {
  const Vertex* v[3] = {&a, &b, &c};
  const Vertex& flat = c;  // flat shading takes the colour of the vertex that kicked
  int64_t area = int64_t(b.x - a.x) * (c.y - a.y) - int64_t(b.y - a.y) * (c.x - a.x);
  if (area == 0) return;
  if (area < 0) {
    std::swap(v[1], v[2]);
    area = -area;
  }
  int64_t minx = std::min({a.x, b.x, c.x}), maxx = std::max({a.x, b.x, c.x});
  int64_t miny = std::min({a.y, b.y, c.y}), maxy = std::max({a.y, b.y, c.y});
  int x0 = std::max(Ceil16(minx), sx0_), x1 = std::min(Floor16(maxx), sx1_);
  int y0 = std::max(Ceil16(miny), sy0_), y1 = std::min(Floor16(maxy), sy1_);
  if (x0 > x1 || y0 > y1) return;

  // Edge k lies opposite vertex k; its function is the weight of vertex k times the area.
  // Pixels on an edge belong to the triangle only when it is a top or a left edge.
  int64_t ex[3], ey[3], e_row[3], bias[3];
  for (int k = 0; k < 3; ++k) {
    const Vertex& p = *v[(k + 1) % 3];
    const Vertex& q = *v[(k + 2) % 3];
    int64_t dx = q.x - p.x, dy = q.y - p.y;
    // One pixel is 16 coordinate units, so stepping adds 16 times the slope terms. The arithmetic
    // is exact in integers and no error builds up across the box.
    ex[k] = -dy * 16;  // change per pixel to the right
    ey[k] = dx * 16;   // change per row down
    e_row[k] = dx * (int64_t{y0} * 16 - p.y) - dy * (int64_t{x0} * 16 - p.x);
    // With y pointing down and a positive area, an edge running right is a top edge and one
    // running up is a left edge. A bias of 1 rejects the value 0, which is a pixel exactly on the
    // edge, so a pixel on an edge shared by two adjoining triangles is drawn once.
    bool top_left = (dy == 0 && dx > 0) || dy < 0;
    bias[k] = top_left ? 0 : 1;
  }
  const Vertex& v0 = *v[0];
  const Vertex& v1 = *v[1];
  const Vertex& v2 = *v[2];
  auto interp = [&](int64_t w0, int64_t w1, int64_t w2, int64_t c0, int64_t c1, int64_t c2) {
    // The three weights add up to the area, so a value that is equal at all vertices comes out
    // unchanged.
    return (w0 * c0 + w1 * c1 + w2 * c2) / area;
  };
  for (int y = y0; y <= y1; ++y) {
    int64_t e0 = e_row[0], e1 = e_row[1], e2 = e_row[2];
    for (int x = x0; x <= x1; ++x, e0 += ex[0], e1 += ex[1], e2 += ex[2]) {
      if (e0 < bias[0] || e1 < bias[1] || e2 < bias[2]) continue;
      Fragment f{};
      if (iip_) {
        f.r = int(interp(e0, e1, e2, v0.r, v1.r, v2.r));
        f.g = int(interp(e0, e1, e2, v0.g, v1.g, v2.g));
        f.b = int(interp(e0, e1, e2, v0.b, v1.b, v2.b));
        f.a = int(interp(e0, e1, e2, v0.a, v1.a, v2.a));
      } else {
        f.r = flat.r; f.g = flat.g; f.b = flat.b; f.a = flat.a;
      }
      // A weight near 2^32 times a full 32-bit depth does not fit in int64_t, hence the 128-bit
      // sum.
      __int128 zz = (__int128)e0 * v0.z + (__int128)e1 * v1.z + (__int128)e2 * v2.z;
      f.z = static_cast<uint32_t>(zz / area);
      f.f = int(interp(e0, e1, e2, v0.f, v1.f, v2.f));
      if (tme_) {
        if (fst_) {
          f.u = int32_t(interp(e0, e1, e2, v0.u, v1.u, v2.u));
          f.v = int32_t(interp(e0, e1, e2, v0.v, v1.v, v2.v));
          // Q is still needed with UV coordinates, because Texture derives the level of detail
          // from it.
          f.q = (e0 * double(v0.q) + e1 * double(v1.q) + e2 * double(v2.q)) / double(area);
        } else {
          double inv = 1.0 / double(area);
          // S, T and Q are interpolated separately and divided only per pixel in Texture, which is
          // what makes the mapping perspective-correct.
          f.s = (e0 * double(v0.s) + e1 * double(v1.s) + e2 * double(v2.s)) * inv;
          f.t = (e0 * double(v0.t) + e1 * double(v1.t) + e2 * double(v2.t)) * inv;
          f.q = (e0 * double(v0.q) + e1 * double(v1.q) + e2 * double(v2.q)) * inv;
        }
      }
      Shade(x, y, f);
    }
    e_row[0] += ey[0];
    e_row[1] += ey[1];
    e_row[2] += ey[2];
  }
}

void ReferenceRasterizer::DrawSprite(const Vertex& a, const Vertex& b) {
  // A sprite covers the pixels whose centres lie in [left, right) x [top, bottom); colour,
  // depth and fog are the second vertex's, texture coordinates run from edge to edge.
  const Vertex& l = a.x <= b.x ? a : b;
  const Vertex& r = a.x <= b.x ? b : a;
  const Vertex& t = a.y <= b.y ? a : b;
  const Vertex& bo = a.y <= b.y ? b : a;
  int x0 = std::max(Ceil16(l.x), sx0_), x1 = std::min(Ceil16(r.x) - 1, sx1_);
  int y0 = std::max(Ceil16(t.y), sy0_), y1 = std::min(Ceil16(bo.y) - 1, sy1_);
  if (x0 > x1 || y0 > y1) return;
  int64_t w = r.x - l.x, h = bo.y - t.y;  // both > 0 when a pixel is covered
  Fragment base = FromVertex(b);
  for (int y = y0; y <= y1; ++y) {
    int64_t ny = int64_t{y} * 16 - t.y;
    // The vertical coordinate is constant along a row, so it is worked out once here.
    int32_t vv = int32_t(t.v + FloorDiv((int64_t(bo.v) - t.v) * ny, h));
    double fy = double(ny) / double(h);
    double tt = t.t + (bo.t - t.t) * fy;
    for (int x = x0; x <= x1; ++x) {
      Fragment f = base;
      if (tme_) {
        int64_t nx = int64_t{x} * 16 - l.x;
        if (fst_) {
          f.u = int32_t(l.u + FloorDiv((int64_t(r.u) - l.u) * nx, w));
          f.v = vv;
        } else {
          double fx = double(nx) / double(w);
          f.s = l.s + (r.s - l.s) * fx;
          f.t = tt;
          f.q = b.q;
        }
      }
      Shade(x, y, f);
    }
  }
}

// ---- Texture unit -------------------------------------------------------------------------

uint32_t ReferenceRasterizer::Texel(int level, int x, int y) const {
  // Each level halves both sides, and a side never gets smaller than one texel.
  int wl = int(tw_) - level, hl = int(th_) - level;
  int w = 1 << std::max(wl, 0), h = 1 << std::max(hl, 0);
  // The modes are repeat, clamp, clamp to a region and repeat within a region. Repeat also works
  // for negative input: -1 with size 64 gives 63. In the last mode the first bound is a mask and
  // the second is an offset: 50 with 15 and 32 gives 2 | 32 = 34.
  auto wrap = [](int c, int size, uint32_t mode, int lo, int hi) {
    switch (mode) {
      case 0: return c & (size - 1);
      case 1: return std::clamp(c, 0, size - 1);
      case 2: return std::clamp(c, lo, hi);
      default: return (c & lo) | hi;
    }
  };
  x = wrap(x, w, wms_, int(minu_ >> level), int(maxu_ >> level));
  y = wrap(y, h, wmt_, int(minv_ >> level), int(maxv_ >> level));
  if (!IsKnownPsm(tpsm_)) return 0;  // a texture of an unknown format reads 0 at every texel
  uint32_t raw = mem_.ReadPixel(tpsm_, tbp_[level], tbw_[level], uint32_t(x), uint32_t(y));
  // Five-bit channels are shifted up without filling the low bits, so 31 becomes 248. Bit 15
  // selects between the two TEXA alphas, and with AEM set an all-zero colour without that bit
  // becomes fully transparent.
  auto expand16 = [&](uint32_t c) {
    uint32_t r = (c & 0x1f) << 3, g = ((c >> 5) & 0x1f) << 3, b = ((c >> 10) & 0x1f) << 3;
    uint32_t al = (c & 0x8000) ? ta1_ : ((aem_ && (c & 0x7fff) == 0) ? 0 : ta0_);
    return r | g << 8 | b << 16 | al << 24;
  };
  switch (tpsm_) {
    case kPSMCT32: case kPSMZ32: return raw;
    case kPSMCT24: case kPSMZ24: {
      uint32_t rgb = raw & 0xffffff;
      return rgb | ((aem_ && rgb == 0) ? 0 : ta0_) << 24;
    }
    case kPSMCT16: case kPSMCT16S: case kPSMZ16: case kPSMZ16S: return expand16(raw);
    default: {
      // Indexed: look the index up in the CLUT buffer at the CSA offset.
      const uint16_t* clut = gs_.clut_;
      if (cpsm_ == kPSMCT32 || cpsm_ == kPSMCT24) {
        // A 32-bit entry is split in two, its upper half lying 256 places after the lower. CSA
        // counts in steps of 16 entries: CSA 2 with index 5 reads places 37 and 293.
        uint32_t off = ((csa_ & 15) * 16 + raw) & 0xff;
        return uint32_t{clut[off]} | uint32_t{clut[off + 256]} << 16;
      }
      return expand16(clut[(csa_ * 16 + raw) & 0x1ff]);
    }
  }
}

// On entry r, g, b and a hold the shaded vertex colour, and on return the combined colour. When
// TCC is 0 the alpha stays that of the vertex. Texture coordinates are in sixteenths of a texel
// from here on.
void ReferenceRasterizer::Texture(const Fragment& frag, int& r, int& g, int& b, int& a) {
  int32_t u16, v16;
  double q = frag.q;
  if (fst_) {
    u16 = frag.u;
    v16 = frag.v;
  } else {
    // A tiny divisor replaces a Q of zero so that the division stays defined.
    double qq = q == 0 ? 1e-30 : q;
    u16 = FloorToInt32(frag.s / qq * double(1 << tw_) * 16.0);
    v16 = FloorToInt32(frag.t / qq * double(1 << th_) * 16.0);
  }
  double lod;
  if (lcm_) {
    lod = lod_k_;
  } else {
    double aq = std::fabs(q);
    // A smaller Q means a more distant pixel and a higher level: Q of 0.25 with L and K at 0 gives
    // 2. A zero Q has no logarithm and takes 127 instead.
    lod = (aq > 0 ? -std::log2(aq) : 127.0) * double(1 << lod_l_) + lod_k_;
  }
  bool linear;
  int level = 0;
  if (lod <= 0) {
    linear = mmag_ != 0;
  } else {
    // A level of detail above 0 uses the minification filter. Modes from 2 up choose the nearest
    // level, so 1.5 reads level 2 if MXL allows it; one level is read, without mixing two.
    linear = mmin_ == 1 || mmin_ == 4 || mmin_ == 5;
    if (mmin_ >= 2) level = std::min(int(std::lround(lod)), int(mxl_));
  }
  uint32_t t;
  int32_t us = u16 >> level, vs = v16 >> level;
  if (!linear) {
    t = Texel(level, us >> 4, vs >> 4);
  } else {
    // Going back half a texel puts the weights relative to texel centres. A coordinate of 24, the
    // centre of texel 1, becomes 16 and so reads texel 1 with a zero fraction.
    int32_t uu = WrapSub(us, 8), vv = WrapSub(vs, 8);
    int x0 = uu >> 4, y0 = vv >> 4;
    int fu = uu & 15, fv = vv & 15;
    uint32_t c00 = Texel(level, x0, y0), c10 = Texel(level, x0 + 1, y0);
    uint32_t c01 = Texel(level, x0, y0 + 1), c11 = Texel(level, x0 + 1, y0 + 1);
    t = 0;
    for (int sh = 0; sh < 32; sh += 8) {
      int v00 = (c00 >> sh) & 0xff, v10 = (c10 >> sh) & 0xff;
      int v01 = (c01 >> sh) & 0xff, v11 = (c11 >> sh) & 0xff;
      int top = v00 * (16 - fu) + v10 * fu, bottom = v01 * (16 - fu) + v11 * fu;
      // The horizontal and vertical weights each add up to 16, so the total is 256 and the shift
      // by 8 restores the 0 to 255 range.
      int value = (top * (16 - fv) + bottom * fv) >> 8;
      t |= uint32_t(value) << sh;
    }
  }
  int tr = int(t & 0xff), tg = int((t >> 8) & 0xff), tb = int((t >> 16) & 0xff);
  int ta = int(t >> 24);
  switch (tfx_) {
    case 0:  // modulate
      // 0x80 stands for 1.0, so a vertex colour of 128 leaves the texel as it is, and 200 times
      // 255 gives 398, held at 255.
      r = std::min((tr * r) >> 7, 255);
      g = std::min((tg * g) >> 7, 255);
      b = std::min((tb * b) >> 7, 255);
      if (tcc_) a = std::min((ta * a) >> 7, 255);
      break;
    case 1:  // decal
      r = tr; g = tg; b = tb;
      if (tcc_) a = ta;
      break;
    case 2:  // highlight
      // The three colours add the vertex alpha, so a may only be changed after them.
      r = std::min(((tr * r) >> 7) + a, 255);
      g = std::min(((tg * g) >> 7) + a, 255);
      b = std::min(((tb * b) >> 7) + a, 255);
      if (tcc_) a = std::min(ta + a, 255);
      break;
    default:  // highlight2
      r = std::min(((tr * r) >> 7) + a, 255);
      g = std::min(((tg * g) >> 7) + a, 255);
      b = std::min(((tb * b) >> 7) + a, 255);
      if (tcc_) a = ta;
      break;
  }
}

// ---- Pixel pipeline -----------------------------------------------------------------------

void ReferenceRasterizer::Shade(int x, int y, Fragment& f) {
  // Points and lines arrive here unclipped; triangles and sprites have already cut their loops to
  // the same bounds.
  if (x < sx0_ || x > sx1_ || y < sy0_ || y > sy1_) return;
  // Value 2 skips the even rows and 3 the odd ones; 0 and 1 draw all rows.
  if ((scanmsk_ == 2 && !(y & 1)) || (scanmsk_ == 3 && (y & 1))) return;
  int r = f.r, g = f.g, b = f.b, a = f.a;
  if (tme_) Texture(f, r, g, b, a);
  if (fge_) {
    // Fog 255 keeps the pixel colour and 0 gives the fog colour. Alpha is left alone, so the later
    // alpha test and blending are not affected by fog.
    int ff = std::clamp(f.f, 0, 255);
    r = (ff * r + (255 - ff) * fog_r_) / 255;
    g = (ff * g + (255 - ff) * fog_g_) / 255;
    b = (ff * b + (255 - ff) * fog_b_) / 255;
  }
  Write(x, y, f.z, r, g, b, a);
}

// Runs the alpha, destination alpha and depth tests in that order, then stores depth, then colour.
// A failed alpha test need not end the pixel: AFAIL can only take away outputs, and the remaining
// tests still apply.
void ReferenceRasterizer::Write(int x, int y, uint32_t z, int r, int g, int b, int a) {
  uint32_t ux = uint32_t(x), uy = uint32_t(y);
  bool zwrite = !zmsk_, fwrite = true, rgb_only = false;
  if (ate_) {
    bool pass;
    uint32_t ua = uint32_t(a);
    switch (atst_) {
      case 0: pass = false; break;
      case 1: pass = true; break;
      case 2: pass = ua < aref_; break;
      case 3: pass = ua <= aref_; break;
      case 4: pass = ua == aref_; break;
      case 5: pass = ua >= aref_; break;
      case 6: pass = ua > aref_; break;
      default: pass = ua != aref_; break;
    }
    if (!pass) {
      switch (afail_) {
        case 0: return;                               // KEEP
        case 1: zwrite = false; break;                // FB_ONLY
        case 2: fwrite = false; break;                // ZB_ONLY
        default: zwrite = false; rgb_only = true; break;  // RGB_ONLY
      }
    }
  }
  // Read once up front, since the destination alpha test, blending and the write mask all use this
  // value.
  uint32_t dst = mem_.ReadPixel(fpsm_, fbp_, fbw_, ux, uy);
  if (date_) {
    // A 24-bit buffer has no alpha bit, so the bit is set equal to DATM and the test passes.
    uint32_t bit = Is32(fpsm_) ? dst >> 31 : (Is16(fpsm_) ? (dst >> 15) & 1 : datm_);
    if (bit != datm_) return;
  }
  uint32_t zz = std::min(z, zmax_);
  if (zte_) {
    switch (ztst_) {
      case 0: return;
      case 1: break;
      // Larger depths are nearer. An equal depth passes here but fails in the next case.
      case 2: if (zz < mem_.ReadPixel(zpsm_, zbp_, fbw_, ux, uy)) return; break;
      default: if (zz <= mem_.ReadPixel(zpsm_, zbp_, fbw_, ux, uy)) return; break;
    }
  }
  // Depth is stored before the colour exit below, so that ZB_ONLY still updates it.
  if (zwrite) mem_.WritePixel(zpsm_, zbp_, fbw_, ux, uy, zz);
  if (!fwrite) return;

  int dr, dg, db, da;
  if (Is16(fpsm_)) {
    dr = int((dst & 0x1f) << 3);
    dg = int(((dst >> 5) & 0x1f) << 3);
    db = int(((dst >> 10) & 0x1f) << 3);
    // Missing alpha precision is filled in on the blending scale, where 0x80 is 1.0: a set bit
    // gives 0x80, and 24-bit buffers read as 0x80 throughout.
    da = (dst & 0x8000) ? 0x80 : 0;
  } else {
    dr = int(dst & 0xff);
    dg = int((dst >> 8) & 0xff);
    db = int((dst >> 16) & 0xff);
    da = Is24(fpsm_) ? 0x80 : int(dst >> 24);
  }
  // With PABE set, pixels whose alpha is below 0x80 skip blending and keep their source colour.
  if (abe_ && !(pabe_ && a < 0x80)) {
    int cc = bc_ == 0 ? a : (bc_ == 1 ? da : int(fix_));
    // Computes (A - B) * C / 128 + D for one channel. Source 200 over destination 100 with C at 64
    // gives 50 + 100 = 150. The result may fall below 0 or above 255, which the clamp or wrap
    // further down brings back to a byte.
    auto blend = [&](int cs, int cd) {
      int va = ba_ == 0 ? cs : (ba_ == 1 ? cd : 0);
      int vb = bb_ == 0 ? cs : (bb_ == 1 ? cd : 0);
      int vd = bd_ == 0 ? cs : (bd_ == 1 ? cd : 0);
      return (((va - vb) * cc) >> 7) + vd;
    };
    r = blend(r, dr);
    g = blend(g, dg);
    b = blend(b, db);
  }
  if (dither_) {
    // The offset may be negative, so it has to be added before the range is limited.
    int d = dimx_[y & 3][x & 3];
    r += d; g += d; b += d;
  }
  if (colclamp_) {
    r = Clamp255(r); g = Clamp255(g); b = Clamp255(b);
  } else {
    // Without clamping the colour wraps, so 260 becomes 4.
    r &= 0xff; g &= 0xff; b &= 0xff;
  }
  // FBA forces the top alpha bit on in the stored value only; the test and blending above used the
  // alpha without it.
  int oa = (a & 0xff) | int(fba_ << 7);
  uint32_t out, mask;
  if (Is16(fpsm_)) {
    out = uint32_t(r >> 3) | uint32_t(g >> 3) << 5 | uint32_t(b >> 3) << 10 |
          uint32_t((oa >> 7) & 1) << 15;
    // Squeezes the 32-bit mask into 5:5:5:1 form by keeping the top bits of each byte, so 0xf800
    // for green becomes 0x3e0.
    mask = ((fbmsk_ >> 3) & 0x1f) | ((fbmsk_ >> 6) & 0x3e0) | ((fbmsk_ >> 9) & 0x7c00) |
           ((fbmsk_ >> 16) & 0x8000);
    if (rgb_only) mask |= 0x8000;
  } else {
    out = Pack(r, g, b, oa);
    mask = fbmsk_;
    // Masks the top byte, so RGB_ONLY keeps the stored alpha and a 24-bit frame leaves the upper
    // byte of the word in memory untouched.
    if (rgb_only || Is24(fpsm_)) mask |= 0xff000000u;
  }
  // A set mask bit keeps what the buffer already held.
  out = (out & ~mask) | (dst & mask);
  mem_.WritePixel(fpsm_, fbp_, fbw_, ux, uy, out);
}

// Builds a new rasterizer for each primitive, so register changes between primitives take effect.
void DrawWithReference(Gs& gs, uint64_t prim_attributes, uint32_t type, const Vertex* v) {
  ReferenceRasterizer(gs, prim_attributes).Draw(type, v);
}

}  // namespace gs
