/*
 * Builds a collision grid's cell lists and serialises the grid. The lists are filled by
 * BinTriangles or by hand through Cell after Resize, and WriteQcp writes them as they stand, so
 * that step has to come first. Binning empties the lists, so entries set by hand must be added
 * after it. Normals are separate: FaceNormal fills them one triangle at a time, and neither
 * binning nor writing calls it.
 */
#include "tools/qcp/qcp_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace tools::qcp {

namespace {

// Appends the value's bytes in host order, so the image is little-endian on a little-endian host.
template <class T>
void Put(std::vector<uint8_t>& out, T value) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

void PutVertex(std::vector<uint8_t>& out, const float v[3], float w) {
  Put(out, v[0]);
  Put(out, v[1]);
  Put(out, v[2]);
  Put(out, w);
}

// Rounds towards zero, not down: -1.5 with a cell size of 1 gives -1, where a floor would give -2.
int32_t CellCoordinate(float value, float cellSize) { return int32_t(std::trunc(value / cellSize)); }

}  // namespace

void Grid::Resize() {
  // A reversed range counts as zero cells; without the clamp, a negative count would become a huge
  // size_t.
  cells.assign(size_t(std::max(columns(), 0)) * size_t(std::max(rows(), 0)), {});
}

std::vector<int16_t>& Grid::Cell(int32_t x, int32_t z) {
  // No bounds check. With x0 = -2 and x1 = 2, column 1 of the second row is 1 * 4 + 3 = 7.
  return cells[size_t(z - z0) * size_t(columns()) + size_t(x - x0)];
}

void FaceNormal(Triangle& tri) {
  float e1[3], e2[3];
  for (int i = 0; i < 3; ++i) {
    e1[i] = tri.p1[i] - tri.p0[i];
    e2[i] = tri.p2[i] - tri.p0[i];
  }
  float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A triangle without area has a zero cross product and gets a zero normal instead of a division
  // by zero.
  for (int i = 0; i < 3; ++i) tri.normal[i] = len > 0.0f ? n[i] / len : 0.0f;
}

void BinTriangles(Grid& grid) {
  grid.Resize();
  for (size_t t = 0; t < grid.triangles.size(); ++t) {
    const Triangle& tri = grid.triangles[t];
    const float xs[3] = {tri.p0[0], tri.p1[0], tri.p2[0]};
    const float zs[3] = {tri.p0[2], tri.p1[2], tri.p2[2]};
    // Clamping to the grid leaves the first cell above the last for a triangle wholly outside on
    // an axis, so the loops below skip it. The upper limits are x1 - 1 and z1 - 1 because the
    // range excludes its end.
    const int32_t cx0 = std::max(CellCoordinate(*std::min_element(xs, xs + 3), grid.cellSize), grid.x0);
    const int32_t cx1 = std::min(CellCoordinate(*std::max_element(xs, xs + 3), grid.cellSize), grid.x1 - 1);
    const int32_t cz0 = std::max(CellCoordinate(*std::min_element(zs, zs + 3), grid.cellSize), grid.z0);
    const int32_t cz1 = std::min(CellCoordinate(*std::max_element(zs, zs + 3), grid.cellSize), grid.z1 - 1);
    for (int32_t z = cz0; z <= cz1; ++z) {
      for (int32_t x = cx0; x <= cx1; ++x) grid.Cell(x, z).push_back(int16_t(t));
    }
  }
}

std::vector<uint8_t> WriteQcp(const Grid& grid) { return WriteQcp(grid, uint32_t(grid.triangles.size())); }

std::vector<uint8_t> WriteQcp(const Grid& grid, uint32_t countWord) {
  std::vector<uint8_t> out;
  Put(out, grid.x0);
  Put(out, grid.z0);
  Put(out, grid.x1);
  Put(out, grid.z1);
  Put(out, grid.cellSize);
  Put(out, uint32_t(0));
  Put(out, countWord);
  // Each record takes 80 bytes: four 16-byte vectors, the two attribute bytes at 64 and 65, and 14
  // zeros.
  for (const Triangle& tri : grid.triangles) {
    PutVertex(out, tri.p0, 1.0f);
    PutVertex(out, tri.p1, 1.0f);
    PutVertex(out, tri.p2, 1.0f);
    PutVertex(out, tri.normal, 0.0f);
    out.push_back(tri.attr64);
    out.push_back(tri.attr65);
    out.insert(out.end(), 14, 0);
  }
  // The lists are packed with no offset table or padding: a count, then two bytes per index. An
  // empty cell still writes its zero count, which keeps later lists in step.
  for (const auto& list : grid.cells) {
    Put(out, uint32_t(list.size()));
    for (int16_t index : list) Put(out, index);
  }
  return out;
}

bool WriteQcpFile(const std::string& path, const Grid& grid) {
  const std::vector<uint8_t> image = WriteQcp(grid);
  std::ofstream file(path, std::ios::binary);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  return bool(file);
}

}  // namespace tools::qcp
