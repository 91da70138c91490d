// The triangle spans in lanes: the pixels of a row eight at a time (AVX2, AVX-512) or four (the
// baseline CPU, SSE4.1), for the states the games draw most (32- or 24-bit frame, no depth
// buffer or a 32- or 24-bit one apart from the frame, untextured or a flat texture). Each span
// is built three times, for the baseline CPU (SSE4.1), for AVX2 and for AVX-512, each in its own
// namespace and file, and the best one the CPU has is chosen at run time. All give the same
// pixels as the per-pixel pipeline. Internal to the rasterizer.
#pragma once

#include <cstdint>

#include "platform/gs/raster.h"

namespace gs::pipeline {

// What a span takes from its triangle, fixed for all its rows.
struct alignas(32) LaneTriangle {
  // The integer attributes (0-3 r, g, b, a; 4 z; 5 f; 6, 7 u, v), each floor(N / area) for a
  // numerator N that steps by a fixed amount per pixel: the step over lane i's distance from
  // lane 0 as quotient and remainder at [k][i] and the step over eight pixels, both as
  // SpanSteps keeps a step (the quotient's plus one, the remainder's less the area).
  uint32_t lane_q[8][8], lane_r[8][8];
  uint32_t dq1[8], dr_less[8];
  uint32_t area;
  double lane_e[3][8];        // the edges' change over lane i's distance from lane 0 (exact)
  double dex8[3];             // and over eight pixels
  double s[3], t[3], q[3];    // the vertices' S, T and Q
  double inv;                 // 1 / area
  int r, g, b, a;             // the colour of a flat-shaded triangle
  const RasterState* state;
};

// One row's span: pixels x .. x + n - 1, with the attributes and the edges at pixel x.
struct LaneRow {
  uint32_t q[8], r[8];        // attribute k as quotient and remainder
  double e[3];                // the edge values, as doubles (exact)
  uint8_t* m;
  uint32_t frame, z;          // the row's address parts
  const uint32_t* frame_col;
  const uint32_t* z_col;
  int x, n;
};

// Draws `count` rows of a triangle, one after the other: rows of one triangle in their order,
// as its walk finds them (a span may draw pixels of neighbouring rows in one group of lanes,
// which holds only where no two of them are one word).
using LaneSpanFn = void (*)(const LaneTriangle&, const LaneRow* rows, int count);

// What a sprite's rows take from it, fixed for all its rows: pixels x + skip .. x + n - 1 of
// each (x a multiple of 8), the second vertex's colour, depth and fog, and the texture coordinate u
// (10.4) as l.u + floor(N / w) for N stepping by a fixed amount per pixel: at pixel x as
// quotient (l.u added, modulo 2^32) and remainder, the step over lane i's distance from lane 0
// at [i], and the step over eight pixels as SpanSteps keeps it (the quotient's plus one, the
// remainder's less w).
struct alignas(32) LaneSprite {
  uint32_t lane_q[8], lane_r[8];
  uint32_t dq1, dr_less;
  uint32_t u_q, u_r, w;
  int x, skip, n;
  int r, g, b, a, f;
  uint32_t z;
  const RasterState* state;
};

// One row of a sprite: its address parts, its texture coordinate v (10.4) and the row y.
struct LaneSpriteRow {
  uint8_t* m;
  uint32_t frame, z;
  const uint32_t* frame_col;
  const uint32_t* z_col;
  int32_t v;
  int32_t y;
};

// Draws `count` rows of a sprite, in order of y (a row pair is never parted between two calls).
using LaneSpriteFn = void (*)(const LaneSprite&, const LaneSpriteRow* rows, int count);

// The spans by frame kind (0: 32-bit, 1: 24-bit), depth kind (0: none, 1: 32-bit, 2: 24-bit)
// and texture (0: none, 1: flat); the sprite rows the same way (the texture with UV
// coordinates), for buffers that keep each row pair's 8 x 2 pixels in a line (raster_sprite.h).
struct LaneSpans {
  LaneSpanFn span[2][3][2];
  LaneSpriteFn sprite[2][3][2];
};
namespace baseline {
extern const LaneSpans kLaneSpans;  // raster_lanes_baseline.cpp
}
namespace avx2 {
extern const LaneSpans kLaneSpans;  // raster_lanes_avx2.cpp
}
namespace avx512 {
extern const LaneSpans kLaneSpans;  // raster_lanes_avx512.cpp
}

// (Another walk joins the same choice by adding its routines to LaneSpans and its code to
// raster_lanes_body.h, which both instruction sets compile.)
// The spans this CPU runs: those of the best set it has (AVX-512, AVX2, the baseline) that is
// not above the set forced.
const LaneSpans& ChosenLaneSpans();
// Makes every later drawing take the baseline spans (true) or the CPU's choice again (false).
void ForceBaselineLanes(bool force);
// Whether the CPU runs the AVX2 spans (when not forced to the baseline).
bool CpuHasAvx2();

// The instruction sets the spans are built for, from the least.
enum class LaneSet { kBaseline, kAvx2, kAvx512 };
// Whether the CPU runs the spans built for `set`.
bool CpuHasLanes(LaneSet set);
// Makes every later drawing take the spans of `set` where the CPU has it (else of the best set
// below it the CPU has); ForceBaselineLanes(false) gives the CPU's choice back.
void ForceLanes(LaneSet set);

}  // namespace gs::pipeline
