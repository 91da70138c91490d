// Collision grids (QCP) and ray tests.
//
// A grid holds triangles bucketed into square cells of the x-z plane. Queries look at the 3 x 3
// cells around one point, the point's own cell first, and report through the caller's callback;
// what a hit means is the callback's business.
//
// QCP image, little-endian:
//   0  s32 x0, 4 s32 z0: first cell column and row
//   8  s32 x1, 12 s32 z1: column and row ends (exclusive)
//   16 f32 cell size, 20 four unread bytes
//   24 u32 triangle count n (its low 16 bits, signed: 0 or less means none follow)
//   28 n triangle records of 80 bytes (RhmQcpTri)
//   then one list per cell, rows z0..z1-1, within a row columns x0..x1-1: u32 count m, m s16
//   triangle indices.
// Parsing checks every length and index against the image: a damaged grid gives null.
//
// The cell of a point: column = trunc(x / cell size) - x0, row = trunc(z / cell size) - z0
// (truncation toward zero, so the cell of coordinate 0 takes values from -1 to 1 cell).
//
// Ray test (all ray operations): d = normalise(end - start); e1 = P1 - P0, e2 = P2 - P0;
// p = d x e1; det = e2 . p; a miss when det < 0.0001 (one-sided: only rays travelling along
// e1 x e2 hit). s = start - P0, u = s . p, a miss when u < 0 or u > det; q = s x e2, v = d . q,
// a miss when v < 0 or u + v > det; t = e1 . q; t, u, v are then scaled by 1 / det. The hit
// point is start + t d = P0 + u e2 + v e1. There is no test on t and no nearest-hit search. A
// ray of zero length has no direction and hits nothing.
#pragma once

#include <cstdint>

#include "platform/core/memory.h"
#include "racer/qdx/math/math.h"

struct alignas(16) RhmQcpTri {
  Vec4 p0, p1, p2;
  Vec4 normal;     // handed to ray callbacks as stored
  uint8_t attr64;  // attribute byte at offset 64
  uint8_t attr65;  // attribute byte at offset 65
  uint8_t spare[14];
};
static_assert(sizeof(RhmQcpTri) == 80);

struct RhmQcpCell {
  ee::Ptr<int16_t> list;  // null for an empty cell
  int32_t count;
};
static_assert(sizeof(RhmQcpCell) == 8);

struct RhmQcpGrid {
  int32_t triCount;      // as read; used as s16
  RhmQcpTri* tris;       // a copy of the records; null without triangles
  int32_t x0, z0, x1, z1;
  float cellSize;
  RhmQcpCell* cells;     // (x1 - x0) x (z1 - z0) entries, row by row; the index block's start
  uint32_t blockSize;    // bytes of the index block (cell table and every cell's indices)
  uint32_t blockUsed;
};

// Point callback: (triangle, attribute pair, user); non-zero stops the query. The pair is
// {value of byte 65, value of byte 64} as floats.
using RhmQcpNearFn = int32_t (*)(const RhmQcpTri* tri, const float* pair, void* user);
// Grid ray callback: (triangle, its normal, attribute pair, ray, user, t, u, v); non-zero stops
// the cast.
using RhmQcpRayFn = int32_t (*)(const RhmQcpTri* tri, const Vec4* normal, const float* pair,
                                const Vec4* ray, void* user, float t, float u, float v);
// Model ray callback: (the triangle's first element, ray, user, t, u, v); the result is ignored.
using RhmQcpModelRayFn = int32_t (*)(const void* element, const Vec4* ray, void* user, float t,
                                     float u, float v);

// Builds a grid from a QCP image of `size` bytes; the image is only read. Null for a damaged
// image or when memory runs out.
RhmQcpGrid* RhmQcp_Parse(const void* image, uint32_t size);
// Reads the file whole, parses it and frees the file image. Null when it cannot be read or
// parsed.
RhmQcpGrid* RhmQcp_Load(const char* path);
// Frees the index block, the triangles and the record.
void RhmQcp_Free(RhmQcpGrid* grid);

// Calls `callback` for every triangle listed in the 3 x 3 cells around point (x and z used).
// 1 as soon as a callback returns non-zero, else 0.
int32_t RhmQcp_ForEachNear(const RhmQcpGrid* grid, const Vec4* point, RhmQcpNearFn callback, void* user);
// Tests the triangles listed in the 3 x 3 cells around the ray's start (ray[0] start, ray[1]
// end) and reports every hit. Returns the hits reported, the one that stopped the cast included.
int32_t RhmQcp_RayCast(const RhmQcpGrid* grid, const Vec4* ray, RhmQcpRayFn callback, void* user);
// One ray against the triangle tri[0..2]: 1 hit (t, u, v stored through the outputs that are
// not null), 0 miss (nothing stored).
int32_t RhmQcp_RayTri(const Vec4* ray, const Vec4* tri, float* tOut, float* uOut, float* vOut);

// Tests a triangle list: elements 3k, 3k + 1, 3k + 2 (each `kRhmQcpElementBytes` bytes whose
// first three floats are the position) form triangle k; a trailing incomplete triangle is
// ignored. Calls the callback for every hit; returns the number of hits.
constexpr uint32_t kRhmQcpElementBytes = 64;
int32_t RhmQcp_RayCastElements(const void* elements, int32_t count, const Vec4* ray,
                               RhmQcpModelRayFn callback, void* user);

// Casts the ray against the triangles of one part of a model instance, or of all its parts when
// part is -1; other part numbers outside the model test nothing. The instance is the model
// layer's record: `parts` (partCount of them), each with `primitives`, a primitive set with
// `elements` (its element buffer of 64-byte elements) and `count`. Returns the number of hits.
template <class Model>
int32_t RhmQcp_RayCastModel(const Model* model, int32_t part, const Vec4* ray,
                            RhmQcpModelRayFn callback, void* user) {
  if (model == nullptr || ray == nullptr || callback == nullptr) return 0;
  const int64_t partCount = int64_t(model->partCount);
  int64_t first = part, end = int64_t(part) + 1;
  if (part == -1) {
    first = 0;
    end = partCount;
  } else if (part < 0 || part >= partCount) {
    return 0;
  }
  int32_t hits = 0;
  for (int64_t i = first; i < end; ++i) {
    const auto& set = model->parts[i].primitives;
    if (!set) continue;
    hits += RhmQcp_RayCastElements(set->elements, int32_t(set->count), ray, callback, user);
  }
  return hits;
}
