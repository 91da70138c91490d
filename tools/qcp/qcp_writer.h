// Writer of QCP collision-grid images, for test fixtures and the sample disc.
//
// A grid is built from triangles and a cell range; `BinTriangles` lists every triangle in each
// cell its x-z bounding box touches (cells as the reader finds them: column trunc(x / size) -
// x0, so the cell of coordinate 0 covers -1 to 1 cell). Lists can also be set by hand, in any
// order and with repeats, to build grids a query must walk in a given way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::qcp {

struct Triangle {
  float p0[3], p1[3], p2[3];
  float normal[3];    // stored as given; the reader never computes it
  uint8_t attr64 = 0;  // attribute byte at record offset 64
  uint8_t attr65 = 0;  // attribute byte at record offset 65
};

struct Grid {
  int32_t x0 = 0, z0 = 0, x1 = 0, z1 = 0;  // cell columns x0..x1-1, rows z0..z1-1
  float cellSize = 1.0f;
  std::vector<Triangle> triangles;
  // One index list per cell, row by row (x fastest); resized by Resize / BinTriangles.
  std::vector<std::vector<int16_t>> cells;

  int32_t columns() const { return x1 - x0; }
  int32_t rows() const { return z1 - z0; }
  // Makes `cells` one empty list per cell.
  void Resize();
  // The list of the cell at absolute column x and row z (x0 <= x < x1, z0 <= z < z1).
  std::vector<int16_t>& Cell(int32_t x, int32_t z);
};

// The triangle's face normal, normalise((P1 - P0) x (P2 - P0)).
void FaceNormal(Triangle& tri);
// Clears the cell lists and lists every triangle in the cells its bounding box covers.
void BinTriangles(Grid& grid);
// The QCP image of the grid. The triangle count word is `countWord` when given (to write
// counts the reader must interpret), else the number of triangles.
std::vector<uint8_t> WriteQcp(const Grid& grid);
std::vector<uint8_t> WriteQcp(const Grid& grid, uint32_t countWord);
// Writes the image to a host file; false when it cannot be written.
bool WriteQcpFile(const std::string& path, const Grid& grid);

}  // namespace tools::qcp
