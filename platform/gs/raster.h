// The GS's drawing. The registers that a primitive uses are decoded into a RasterState when they
// change, not per primitive; DrawPrimitive then sets each triangle and sprite up once, walks it
// row by row over the covered span only, steps every attribute along the span (integers as exact
// quotients of the edge functions, texture coordinates with the same double arithmetic per
// pixel) and runs each pixel through the texture unit and the pixel pipeline with the address
// tables. Internal to the GS.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/gs/address_tables.h"
#include "platform/gs/gs.h"

namespace gs {

namespace pipeline {
struct Clip;
}  // namespace pipeline
struct RasterState;
using TriangleRoutine = void (*)(const RasterState&, const pipeline::Clip&, uint8_t*, const Vertex&,
                                 const Vertex&, const Vertex&);
using SpriteRoutine = void (*)(const RasterState&, const pipeline::Clip&, uint8_t*, const Vertex&,
                               const Vertex&);

// How a texel coordinate wraps: c' = (c & and_mask) | or_mask, then raised to lo and lowered
// to hi (in that order, so a region whose MIN lies above its MAX gives MAX).
struct TexelWrap {
  int and_mask = -1, or_mask = 0, lo = 0, hi = 0;
};

// One mip level of the texture.
struct TextureLevel {
  uint32_t tbp = 0, tbw = 0;
  int w = 1, h = 1;  // size (powers of two)
  TexelWrap wrap_u, wrap_v;
  uint32_t base = 0;        // the address of its first page row, in the format's unit
  uint32_t page_row = 0;    // and the step from one page row to the next
};

// Everything the drawing of a primitive takes from the registers.
struct RasterState {
  bool drawable = false;  // a frame format the GS draws into
  // Primitive attributes.
  bool iip = false, tme = false, fge = false, abe = false, fst = false;
  // Frame and depth buffers.
  uint32_t fbp = 0, fbw = 0, fpsm = 0, fbmsk = 0;
  uint32_t zbp = 0, zpsm = 0;
  bool zmsk = false;
  uint32_t zmax = 0;
  const AddressTable* frame_table = nullptr;
  const AddressTable* z_table = nullptr;
  bool frame16 = false, frame24 = false;
  // Tests.
  bool ate = false, date = false, datm = false, zte = false;
  uint32_t atst = 0, aref = 0, afail = 0, ztst = 0;
  // Blending and output.
  uint32_t ba = 0, bb = 0, bc = 0, bd = 0, fix = 0;
  bool pabe = false, colclamp = false, dither = false;
  bool blend_clamped = false;  // blending, clamped, not dithered
  uint32_t fba = 0;
  int dimx[4][4] = {};
  int sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
  uint32_t scanmsk = 0;
  int fog_r = 0, fog_g = 0, fog_b = 0;
  bool read_dest = false;  // blending, the destination test or a mask needs the frame's pixel
  // Texture.
  uint32_t tpsm = 0, tw = 0, th = 0, tfx = 0;
  double size_st[2] = {1, 1};  // the texture's width and height, as S and T scale by them
  bool tcc = false, aem = false;
  uint32_t ta0 = 0, ta1 = 0;
  uint32_t wms = 0, wmt = 0;
  bool lcm = false;
  uint32_t mxl = 0, mmag = 0, mmin = 0;
  int lod_l = 0;
  double lod_k = 0;
  bool lod_per_pixel = false;  // the filter or the level depends on the pixel's LOD
  bool fixed_linear = false;   // otherwise: the filter and level of every pixel
  int fixed_level = 0;
  const AddressTable* tex_table = nullptr;
  TextureLevel level[7];
  uint32_t palette[256] = {};  // indexed formats: the colour of every index, as the CLUT gives it
  // A flat texture taken (texture_cache.h): texel (x, y) of the fixed level at
  // flat[y * flat_width + x]; nullptr when the texture is read from memory.
  const uint32_t* flat = nullptr;
  int flat_width = 0;
  // The pixel pipeline specialised for this state (an index into the rasterizer's table), and
  // its routines for triangles and sprites.
  int pipeline = 0;
  TriangleRoutine triangle = nullptr;
  SpriteRoutine sprite = nullptr;
  // Whether its triangles' spans are drawn in lanes (raster_lanes.h).
  bool lanes = false;
};

// The highest texel coordinate a wrap gives (0..1023).
inline int TexelExtent(const TexelWrap& w) {
  int v = w.and_mask == -1 ? 1023 : (w.and_mask | w.or_mask);
  return std::clamp(std::min(std::max(v, w.lo), w.hi), 0, 1023);
}

// Decodes the registers for a primitive with attributes `prim_attributes` (PRIM or PRMODE bits
// 3-10) and the CLUT buffer as it is now.
void DecodeRasterState(const GeneralRegs& regs, uint64_t prim_attributes, const uint16_t* clut,
                       RasterState* out);

// The colours of texels (0, y) .. (width - 1, y) of a level, as the texture unit reads them.
void TexelRowColours(const RasterState& state, const uint8_t* mem, int level, int y, int width,
                     uint32_t* out);
// Makes the state read its texels from a flat array (nullptr: from memory again).
void TakeFlatTexture(RasterState* state, const uint32_t* texels, int width);

// Draws one primitive of PRIM type `type` from its vertices, only into rows band_y0..band_y1
// (all of them: 0..2047).
void DrawPrimitive(const RasterState& state, LocalMemory& mem, uint32_t type, const Vertex* v,
                   int band_y0, int band_y1);

}  // namespace gs
