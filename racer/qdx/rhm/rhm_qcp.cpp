/*
 * Loads a grid of collision triangles from a memory image and tests points and rays against it.
 * RhmQcp_Parse checks the whole image before it allocates, then copies the triangles and packs the
 * cell lists into one block. Queries on the grid go through ForNear, which visits the triangles
 * listed in the nine cells around a point, and the ray functions share TestTri.
 * RhmQcp_RayCastElements needs no grid and takes its triangles straight from vertex elements.
 */
#include "racer/qdx/rhm/rhm_qcp.h"

#include <cmath>
#include <cstring>

#include "platform/core/console.h"

namespace {

// Six fields of 4 bytes, one of them skipped by the parser, and the triangle count.
constexpr uint32_t kHeaderBytes = 28;
constexpr uint32_t kTriBytes = 80;
constexpr float kMinDet = 0.0001f;

// Bounded little-endian reads over the image.
struct Reader {
  const uint8_t* data;
  uint64_t size;
  uint64_t pos;

  bool Has(uint64_t n) const { return n <= size - pos; }
  bool Read(void* out, uint64_t n) {
    if (!Has(n)) return false;
    std::memcpy(out, data + pos, size_t(n));
    pos += n;
    return true;
  }
  template <class T>
  bool Get(T& out) { return Read(&out, sizeof(T)); }
  bool Skip(uint64_t n) {
    if (!Has(n)) return false;
    pos += n;
    return true;
  }
};

RhmQcpGrid* Damaged(const char* why) {
  platform::Printf("RhmQcp_Parse: damaged grid image: %s\n", why);
  return nullptr;
}

// The point's own cell (column, row relative to x0, z0). False when the coordinates do not
// give a cell at all (not finite).
bool CellOf(const RhmQcpGrid* grid, const Vec4& point, int64_t& column, int64_t& row) {
  const float inverse = 1.0f / grid->cellSize;
  float fx = point.x * inverse;
  float fz = point.z * inverse;
  if (!std::isfinite(fx) || !std::isfinite(fz)) return false;
  // Far outside any grid either way; keeps the conversion defined.
  constexpr float kFar = 1099511627776.0f;  // 2^40
  fx = std::fmax(-kFar, std::fmin(kFar, fx));
  fz = std::fmax(-kFar, std::fmin(kFar, fz));
  column = int64_t(std::trunc(fx)) - grid->x0;
  row = int64_t(std::trunc(fz)) - grid->z0;
  return true;
}

// The nine cells around a point: its own, then the eight neighbours row by row.
constexpr int kNear[9][2] = {{0, 0},  {-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                             {1, 0},  {-1, 1},  {0, 1},  {1, 1}};

// Calls visit(triangle) for every listing in the nine cells; stops when it returns true.
template <class Visit>
bool ForNear(const RhmQcpGrid* grid, const Vec4& point, Visit&& visit) {
  int64_t column, row;
  if (!CellOf(grid, point, column, row)) return false;
  const int64_t nx = int64_t(grid->x1) - grid->x0;
  const int64_t nz = int64_t(grid->z1) - grid->z0;
  for (const auto& offset : kNear) {
    const int64_t c = column + offset[0];
    const int64_t r = row + offset[1];
    if (c < 0 || c >= nx || r < 0 || r >= nz) continue;
    // Cells are stored row by row, x running fastest.
    const RhmQcpCell& cell = grid->cells[r * nx + c];
    if (cell.count <= 0) continue;
    const int16_t* list = cell.list.get();
    for (int32_t k = 0; k < cell.count; ++k) {
      if (visit(grid->tris[list[k]])) return true;
    }
  }
  return false;
}

void PairOf(const RhmQcpTri& tri, float pair[2]) {
  // The order is attr65 first, then attr64.
  pair[0] = float(tri.attr65);
  pair[1] = float(tri.attr64);
}

// The ray test; every working vector is recomputed from the ray and the triangle.
bool TestTri(const Vec4& start, const Vec4& end, const Vec4* tri, float& t, float& u, float& v) {
  Vec4 d, e1, e2, p, s, q;
  Vu0_Sub(d, end, start);
  Vu0_Normalize(d, d);
  Vu0_Sub(e1, tri[1], tri[0]);
  Vu0_Sub(e2, tri[2], tri[0]);
  Vu0_Cross(p, d, e1);
  const float det = Vu0_Dot(e2, p);
  // Rejects rays parallel to the triangle or coming from its other side. Written as a negated
  // comparison so that NaN is rejected as well.
  if (!(det >= kMinDet)) return false;
  Vu0_Sub(s, start, tri[0]);
  const float uu = Vu0_Dot(s, p);
  // Compared with det before dividing, which saves the division on a miss.
  if (!(uu >= 0.0f && uu <= det)) return false;
  Vu0_Cross(q, s, e2);
  const float vv = Vu0_Dot(d, q);
  if (!(vv >= 0.0f && uu + vv <= det)) return false;
  const float tt = Vu0_Dot(e1, q);
  const float inverse = 1.0f / det;
  t = tt * inverse;
  u = uu * inverse;
  v = vv * inverse;
  return true;
}

}  // namespace

RhmQcpGrid* RhmQcp_Parse(const void* image, uint32_t size) {
  if (image == nullptr) return Damaged("no image");
  Reader in{static_cast<const uint8_t*>(image), size, 0};
  int32_t x0, z0, x1, z1;
  float cellSize;
  uint32_t rawCount;
  if (!in.Get(x0) || !in.Get(z0) || !in.Get(x1) || !in.Get(z1) || !in.Get(cellSize) ||
      !in.Skip(4) || !in.Get(rawCount)) {
    return Damaged("shorter than its header");
  }
  // Only the low 16 bits count, read as signed, in line with the 16-bit indices in the cell lists;
  // zero or negative means no triangles.
  const int16_t count16 = int16_t(rawCount & 0xffff);
  const uint32_t triCount = count16 > 0 ? uint32_t(count16) : 0;
  if (!std::isfinite(cellSize) || cellSize == 0.0f) return Damaged("cell size not usable");
  const int64_t nx = int64_t(x1) - x0;
  const int64_t nz = int64_t(z1) - z0;
  if (nx < 0 || nz < 0) return Damaged("cell range ends before it starts");
  if (!in.Has(uint64_t(triCount) * kTriBytes)) return Damaged("triangle records run past the end");
  const uint64_t listStart = kHeaderBytes + uint64_t(triCount) * kTriBytes;
  const uint64_t cellCount = uint64_t(nx) * uint64_t(nz);
  // Every cell list takes at least its 4-byte count.
  if (nx != 0 && nz != 0 && (uint64_t(nz) > (size - listStart) / 4 / uint64_t(nx))) {
    return Damaged("more cells than the image holds");
  }

  // First pass: the lists' lengths and every index, checked.
  in.pos = listStart;
  uint64_t indexBytes = 0;
  for (uint64_t c = 0; c < cellCount; ++c) {
    uint32_t m;
    if (!in.Get(m)) return Damaged("cell list count runs past the end");
    if (!in.Has(uint64_t(m) * 2)) return Damaged("cell list runs past the end");
    for (uint32_t k = 0; k < m; ++k) {
      int16_t index = 0;
      // The result can be ignored because the whole list was checked just above.
      in.Get(index);
      if (index < 0 || uint32_t(index) >= triCount) return Damaged("triangle index out of range");
    }
    indexBytes += uint64_t(m) * 2;
  }

  auto* grid = static_cast<RhmQcpGrid*>(ee::Calloc(1, sizeof(RhmQcpGrid)));
  if (grid == nullptr) return nullptr;
  grid->triCount = int32_t(rawCount);
  grid->x0 = x0;
  grid->z0 = z0;
  grid->x1 = x1;
  grid->z1 = z1;
  grid->cellSize = cellSize;
  if (triCount > 0) {
    grid->tris = static_cast<RhmQcpTri*>(ee::Calloc(triCount, sizeof(RhmQcpTri)));
    if (grid->tris == nullptr) {
      RhmQcp_Free(grid);
      return nullptr;
    }
    // Records are copied as they are, so RhmQcpTri must keep the layout of the 80-byte image
    // record.
    std::memcpy(grid->tris, static_cast<const uint8_t*>(image) + kHeaderBytes, size_t(triCount) * kTriBytes);
  }
  // One block holds the cell array followed by the index lists of the cells.
  const uint64_t blockSize = cellCount * sizeof(RhmQcpCell) + indexBytes;
  if (blockSize > 0) {
    if (blockSize > UINT32_MAX) {
      RhmQcp_Free(grid);
      return nullptr;
    }
    grid->cells = static_cast<RhmQcpCell*>(ee::Calloc(1, size_t(blockSize)));
    if (grid->cells == nullptr) {
      RhmQcp_Free(grid);
      return nullptr;
    }
  }
  grid->blockSize = uint32_t(blockSize);
  grid->blockUsed = uint32_t(cellCount * sizeof(RhmQcpCell));

  // Second pass: each cell's count and the indices copied into the block.
  in.pos = listStart;
  auto* block = reinterpret_cast<uint8_t*>(grid->cells);
  for (uint64_t c = 0; c < cellCount; ++c) {
    uint32_t m = 0;
    in.Get(m);
    RhmQcpCell& cell = grid->cells[c];
    cell.count = int32_t(m);
    // An empty cell keeps the null list and zero count from Calloc.
    if (m != 0) {
      auto* list = reinterpret_cast<int16_t*>(block + grid->blockUsed);
      in.Read(list, uint64_t(m) * 2);
      cell.list = ee::Ptr<int16_t>(list);
      grid->blockUsed += m * 2;
    }
  }
  return grid;
}

// The lists lie inside the cells block and go with it; they must not be freed separately.
void RhmQcp_Free(RhmQcpGrid* grid) {
  if (grid == nullptr) return;
  ee::Free(grid->cells);
  ee::Free(grid->tris);
  ee::Free(grid);
}

// Returns 1 only when the callback ended the search with a nonzero result; 0 also covers null
// arguments and points without a cell.
int32_t RhmQcp_ForEachNear(const RhmQcpGrid* grid, const Vec4* point, RhmQcpNearFn callback, void* user) {
  if (grid == nullptr || point == nullptr || callback == nullptr) return 0;
  const bool stopped = ForNear(grid, *point, [&](const RhmQcpTri& tri) {
    float pair[2];
    PairOf(tri, pair);
    return callback(&tri, pair, user) != 0;
  });
  return stopped ? 1 : 0;
}

// Searches the cells around the ray's start, not those along its path, so triangles listed solely
// in cells further on are not tested. Hits arrive in cell order, not by distance, and the one
// whose callback stops the search is counted.
int32_t RhmQcp_RayCast(const RhmQcpGrid* grid, const Vec4* ray, RhmQcpRayFn callback, void* user) {
  if (grid == nullptr || ray == nullptr || callback == nullptr) return 0;
  int32_t hits = 0;
  ForNear(grid, ray[0], [&](const RhmQcpTri& tri) {
    float t, u, v;
    // TestTri reads three vectors from here, so the triangle's corners must stay adjacent in
    // RhmQcpTri.
    if (!TestTri(ray[0], ray[1], &tri.p0, t, u, v)) return false;
    ++hits;
    float pair[2];
    PairOf(tri, pair);
    return callback(&tri, &tri.normal, pair, ray, user, t, u, v) != 0;
  });
  return hits;
}

// On a miss the outputs are left untouched; any of the three may be null.
int32_t RhmQcp_RayTri(const Vec4* ray, const Vec4* tri, float* tOut, float* uOut, float* vOut) {
  if (ray == nullptr || tri == nullptr) return 0;
  float t, u, v;
  if (!TestTri(ray[0], ray[1], tri, t, u, v)) return 0;
  if (tOut != nullptr) *tOut = t;
  if (uOut != nullptr) *uOut = u;
  if (vOut != nullptr) *vOut = v;
  return 1;
}

int32_t RhmQcp_RayCastElements(const void* elements, int32_t count, const Vec4* ray,
                               RhmQcpModelRayFn callback, void* user) {
  if (elements == nullptr || ray == nullptr || callback == nullptr || count < 3) return 0;
  const auto* bytes = static_cast<const uint8_t*>(elements);
  int32_t hits = 0;
  // Three elements in a row form a triangle and leftovers are ignored: a count of 8 tests elements
  // 0-2 and 3-5.
  for (int32_t k = 0; k + 2 < count; k += 3) {
    Vec4 tri[3];
    for (int j = 0; j < 3; ++j) {
      // Takes the position from the start of each element; copying avoids any demand on the
      // buffer's alignment.
      std::memcpy(&tri[j], bytes + size_t(k + j) * kRhmQcpElementBytes, sizeof(Vec4));
    }
    float t, u, v;
    if (!TestTri(ray[0], ray[1], tri, t, u, v)) continue;
    ++hits;
    // The callback's result is not used, so it cannot end the search early. It receives the
    // triangle's first element.
    callback(bytes + size_t(k) * kRhmQcpElementBytes, ray, user, t, u, v);
  }
  return hits;
}
