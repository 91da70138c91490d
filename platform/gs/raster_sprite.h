// The sprite walk of the pixel pipelines: the rows of the states the lane spans draw handed to
// the lanes' sprite rows (raster_lanes_sprite.h), the others' pixels to the pixel pipeline,
// and the row fills of untextured sprites. Internal to the rasterizer.
#pragma once

#include "platform/gs/raster_pixels.h"
#include "platform/gs/raster_triangle.h"

namespace gs::pipeline {

// ---- Rows in lanes ---------------------------------------------------------------------

// Whether a table keeps each 8 x 2 pixels of a row pair (x a multiple of 8, the upper row
// even) in one aligned 64-byte line, the two rows' pixel pairs taking turns (upper 0-1, lower
// 0-1, upper 2-3, ...): its column part the same on every row and whole blocks of 64 words, the
// column part of every eighth pixel and the row part of every even row (in a page) whole lines
// of 16 words, and the pixels after them 4 x ((x & 7) >> 1) + (x & 1) + 2 x (y & 1) words on.
inline bool RowPairsInLines(const AddressTable& t) {
  if (t.unit_shift != 6 || t.column_rows_mask != 0 || !ColumnsInLines(t.column[0])) return false;
  for (uint32_t y = 0; y < (1u << t.page_h_shift); ++y) {
    const uint32_t first = t.row_part[y & ~1u];
    if ((first & 15) != 0 || t.row_part[y] != first + 2 * (y & 1)) return false;
  }
  return true;
}
// The 32- and 24-bit colour and depth tables keep row pairs in lines (looked at once).
inline bool WordBuffersInLines() {
  static const bool lines = RowPairsInLines(*AddressTableFor(kPSMCT32)) &&
                            RowPairsInLines(*AddressTableFor(kPSMCT24)) &&
                            RowPairsInLines(*AddressTableFor(kPSMZ32)) &&
                            RowPairsInLines(*AddressTableFor(kPSMZ24));
  return lines;
}

// Whether a sprite's rows are drawn by the lanes' sprite rows: a kind the lane spans draw, in
// a state whose triangles they draw (the depth buffer apart from the frame, which they read
// before they write it), buffers that keep row pairs in lines, and UV coordinates when textured.
template <int F, int Z, int T>
bool SpriteRowsInLanes(const RasterState& s) {
  return LaneKinds(F, Z, T) && s.lanes && (!s.tme || s.fst) && WordBuffersInLines();
}

// Draws rows y0..y1 (but the masked ones) of a sprite whose rows SpriteRowsInLanes draws,
// pixels x0..x1 of each, in colour, depth and fog `f`: l, r, t and bo its left, right, top and
// bottom vertices.
template <int F, int Z, int T>
void DrawSpriteRowsInLanes(const RasterState& s, uint8_t* m, const Vertex& l, const Vertex& r,
                           const Vertex& t, const Vertex& bo, const Fragment& f, int x0, int x1,
                           int y0, int y1) {
  LaneSprite sp;
  sp.x = x0 & ~7;  // the lanes start on a line
  sp.skip = x0 - sp.x;
  sp.n = x1 - sp.x + 1;
  sp.r = f.r; sp.g = f.g; sp.b = f.b; sp.a = f.a; sp.f = f.f;
  sp.z = f.z;
  sp.state = &s;
  sp.u_q = sp.u_r = sp.dq1 = sp.dr_less = 0;
  sp.w = 1;
  const int64_t w = r.x - l.x, h = bo.y - t.y;  // both > 0 when a pixel is covered
  FloorStep v;  // v is t.v + floor(dv x (16 y - t.y) / h) on row y
  if (s.tme) {
    // u is l.u + floor(du x (16 x - l.x) / w) at pixel x.
    const int64_t du = int64_t(r.u) - l.u;
    FloorStep u;
    u.Init(du * (int64_t{sp.x} * 16 - l.x), du * 16, w);
    sp.u_q = uint32_t(uint64_t(l.u + u.q));
    sp.u_r = uint32_t(u.r);
    sp.w = uint32_t(w);
    FloorStep lane;
    lane.Init(0, du * 16, w);
    for (int i = 0; i < 8; ++i, lane.Step()) {
      sp.lane_q[i] = uint32_t(uint64_t(lane.q));
      sp.lane_r[i] = uint32_t(lane.r);
    }
    sp.dq1 = uint32_t(uint64_t(lane.q + 1));
    sp.dr_less = uint32_t(lane.r - w);
    const int64_t dv = int64_t(bo.v) - t.v;
    v.Init(dv * (int64_t{y0} * 16 - t.y), dv * 16, h);
  }
  const LaneSpriteFn draw = ChosenLaneSpans().sprite[F == kBuf24][Z][T == kTexFlat];
  LaneSpriteRow rows[kLaneBatch];
  int count = 0;
  for (int y = y0; y <= y1; ++y, v.Step()) {
    if (RowMasked(s, y)) continue;
    // (The sprite rows ask for each next row pair's lines as they draw a pair.)
    if (count < 2) PrefetchRow(s, m, y, x0, x1);
    const Row row = RowAt(s, y);
    rows[count] = {m, row.frame, row.z, row.frame_col, row.z_col,
                   s.tme ? int32_t(t.v + v.q) : 0, y};
    // (A batch ends after an odd row, or full: a row pair is never parted.)
    if (++count == kLaneBatch || (count >= kLaneBatch - 1 && (y & 1))) {
      draw(sp, rows, count);
      count = 0;
    }
  }
  if (count > 0) draw(sp, rows, count);
}

// Pixels x0..x1 of a row at depth z that pass the depth test given that depth (unless it is
// masked) and then the frame value `frame`, as Write gives them when only the depth is tested
// and the frame is not read.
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
  Fragment f = FromVertex(b);
  if constexpr (LaneKinds(F, Z, T)) {
    if (SpriteRowsInLanes<F, Z, T>(state)) {
      DrawSpriteRowsInLanes<F, Z, T>(state, m, l, r, t, bo, f, x0, x1, y0, y1);
      return;
    }
  }
  const RasterState s = state;  // as in DrawTriangle
  int64_t w = r.x - l.x, h = bo.y - t.y;  // both > 0 when a pixel is covered
  const int64_t du = int64_t(r.u) - l.u;
  const double ds = r.s - l.s;  // in float, as the edge-to-edge step always was
  // An untextured sprite whose pixels depend on nothing at their place but the depth test
  // writes one frame value and one depth wherever it passes (its one alpha passing the alpha
  // test, if there is one).
  const bool fill = !s.tme && Z != kDepthAny && !s.read_dest && !s.dither &&
                    (!s.ate || AlphaPasses(s, uint32_t(f.a)));
  uint32_t frame = 0;
  if (fill) {
    int fr = f.r, fg = f.g, fb = f.b;
    Fog(s, f.f, fr, fg, fb);
    frame = FrameValue<F>(s, 0, 0, fr, fg, fb, f.a, 0, false);
  }
  for (int y = y0; y <= y1; ++y) {
    if (RowMasked(s, y)) continue;
    const Row row = RowAt(s, y);
    if (y < y1) PrefetchRow(s, m, y + 1, x0, x1);
    int64_t ny = int64_t{y} * 16 - t.y;
    if (!s.tme) {
      if (fill) {
        FillRow<F, Z>(s, m, row, x0, x1, frame, f.z);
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
