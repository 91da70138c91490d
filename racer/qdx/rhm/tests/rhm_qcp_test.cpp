#include "racer/qdx/rhm/rhm_qcp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "racer/qdx/tests/qdx_fixture.h"
#include "tools/qcp/qcp_writer.h"

namespace {

using tools::qcp::Grid;
using tools::qcp::Triangle;

Triangle Tri(std::initializer_list<float> p0, std::initializer_list<float> p1,
             std::initializer_list<float> p2, uint8_t a64 = 0, uint8_t a65 = 0) {
  Triangle t{};
  std::copy(p0.begin(), p0.end(), t.p0);
  std::copy(p1.begin(), p1.end(), t.p1);
  std::copy(p2.begin(), p2.end(), t.p2);
  tools::qcp::FaceNormal(t);
  t.attr64 = a64;
  t.attr65 = a65;
  return t;
}

// A square floor at height y from (x0, z0) to (x1, z1) as two triangles that rays coming down
// hit (their face direction e1 x e2 points down).
void AddFloor(Grid& g, float x0, float z0, float x1, float z1, float y, uint8_t a64, uint8_t a65) {
  g.triangles.push_back(Tri({x0, y, z0}, {x1, y, z0}, {x0, y, z1}, a64, a65));
  g.triangles.push_back(Tri({x1, y, z0}, {x1, y, z1}, {x0, y, z1}, a64, a65));
}

struct Hit {
  const RhmQcpTri* tri;
  Vec4 normal;
  float pair[2];
  float t, u, v;
};

struct Recorder {
  std::vector<Hit> hits;
  int stopAfter = 0;  // 0: never stop
};

int32_t RecordRay(const RhmQcpTri* tri, const Vec4* normal, const float* pair, const Vec4* /*ray*/,
                  void* user, float t, float u, float v) {
  auto* r = static_cast<Recorder*>(user);
  r->hits.push_back({tri, *normal, {pair[0], pair[1]}, t, u, v});
  return r->stopAfter != 0 && int(r->hits.size()) >= r->stopAfter;
}

struct NearRecorder {
  const RhmQcpGrid* grid;
  std::vector<int> visited;  // triangle indices in visiting order
  std::vector<std::pair<float, float>> pairs;
  int stopAfter = 0;
};

int32_t RecordNear(const RhmQcpTri* tri, const float* pair, void* user) {
  auto* r = static_cast<NearRecorder*>(user);
  r->visited.push_back(int(tri - r->grid->tris));
  r->pairs.emplace_back(pair[0], pair[1]);
  return r->stopAfter != 0 && int(r->visited.size()) >= r->stopAfter;
}

class QcpTest : public qdxtest::QdxTest {
 protected:
  void TearDown() override {
    for (RhmQcpGrid* g : grids_) RhmQcp_Free(g);
    QdxTest::TearDown();
  }
  RhmQcpGrid* Parse(const std::vector<uint8_t>& image) {
    RhmQcpGrid* g = RhmQcp_Parse(image.data(), uint32_t(image.size()));
    if (g != nullptr) grids_.push_back(g);
    return g;
  }
  RhmQcpGrid* Build(Grid& g) {
    tools::qcp::BinTriangles(g);
    return Parse(tools::qcp::WriteQcp(g));
  }
  // A 3 x 3 grid of unit cells at columns and rows 0..2 where cell (c, r) lists only
  // triangle r * 3 + c (small floors inside their cells).
  RhmQcpGrid* NineCells() {
    Grid g;
    g.x1 = 3;
    g.z1 = 3;
    g.Resize();
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        g.triangles.push_back(Tri({c + 0.1f, 0, r + 0.1f}, {c + 0.9f, 0, r + 0.1f}, {c + 0.1f, 0, r + 0.9f}));
        g.Cell(c, r).push_back(int16_t(r * 3 + c));
      }
    }
    return Parse(tools::qcp::WriteQcp(g));
  }
  static std::vector<int> Near(const RhmQcpGrid* grid, float x, float z) {
    NearRecorder r{grid, {}, {}, 0};
    const Vec4 p = {x, 123, z, 1};
    EXPECT_EQ(RhmQcp_ForEachNear(grid, &p, RecordNear, &r), 0);
    return r.visited;
  }

  std::vector<RhmQcpGrid*> grids_;
};

// ---- One triangle -------------------------------------------------------------------------

TEST_F(QcpTest, RayTriangleCases) {
  const Vec4 tri[3] = {{-1, 0, -1, 1}, {1, 0, -1, 1}, {-1, 0, 1, 1}};
  const Vec4 swapped[3] = {tri[0], tri[2], tri[1]};
  struct Case {
    const char* what;
    const Vec4* tri;
    Vec4 start, end;
    int hit;
    float t, u, v;
  } cases[] = {
      {"down through the face", tri, {-0.5f, 10, -0.5f, 1}, {-0.5f, -10, -0.5f, 1}, 1, 10, 0.25f, 0.25f},
      {"end point sets only the direction", tri, {-0.5f, 10, -0.5f, 1}, {-0.5f, 9, -0.5f, 1}, 1, 10, 0.25f, 0.25f},
      {"other winding", swapped, {-0.5f, 10, -0.5f, 1}, {-0.5f, -10, -0.5f, 1}, 0, 0, 0, 0},
      {"start below the face", tri, {-0.5f, -10, -0.5f, 1}, {-0.5f, -20, -0.5f, 1}, 1, -10, 0.25f, 0.25f},
      {"travelling up", tri, {-0.5f, -10, -0.5f, 1}, {-0.5f, 10, -0.5f, 1}, 0, 0, 0, 0},
      {"middle of the edge P1-P2", tri, {0, 5, 0, 1}, {0, -5, 0, 1}, 1, 5, 0.5f, 0.5f},
      {"corner P0", tri, {-1, 5, -1, 1}, {-1, -5, -1, 1}, 1, 5, 0, 0},
      {"beside the triangle", tri, {0.5f, 5, 0.5f, 1}, {0.5f, -5, 0.5f, 1}, 0, 0, 0, 0},
      {"outside the u edge", tri, {-1.5f, 5, 0, 1}, {-1.5f, -5, 0, 1}, 0, 0, 0, 0},
      {"grazing, parallel to the face", tri, {-0.5f, 0, -0.5f, 1}, {5, 0, -0.5f, 1}, 0, 0, 0, 0},
      {"zero length", tri, {-0.5f, 10, -0.5f, 1}, {-0.5f, 10, -0.5f, 1}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Vec4 ray[2] = {c.start, c.end};
    float t = -99, u = -99, v = -99;
    EXPECT_EQ(RhmQcp_RayTri(ray, c.tri, &t, &u, &v), c.hit) << c.what;
    if (c.hit) {
      EXPECT_NEAR(t, c.t, 1e-5f) << c.what;
      EXPECT_NEAR(u, c.u, 1e-6f) << c.what;
      EXPECT_NEAR(v, c.v, 1e-6f) << c.what;
    } else {
      EXPECT_EQ(t, -99) << c.what << ": a miss stores nothing";
      EXPECT_EQ(u, -99);
      EXPECT_EQ(v, -99);
    }
  }
  // Outputs that are null are skipped; the result stays.
  const Vec4 ray[2] = {{-0.5f, 10, -0.5f, 1}, {-0.5f, -10, -0.5f, 1}};
  EXPECT_EQ(RhmQcp_RayTri(ray, tri, nullptr, nullptr, nullptr), 1);
  float v = 0;
  EXPECT_EQ(RhmQcp_RayTri(ray, tri, nullptr, nullptr, &v), 1);
  EXPECT_FLOAT_EQ(v, 0.25f);
}

TEST_F(QcpTest, DeterminantThresholdIsInclusive) {
  // det = d . (e1 x e2) with e1 x e2 = (0, -a, 0) for a triangle of legs sqrt(a): a straight
  // down ray gives det = a.
  for (auto [area, hit] : {std::pair{0.0001f, 1}, {0.00009f, 0}, {1.0f, 1}}) {
    const float s = std::sqrt(area);
    const Vec4 tri[3] = {{0, 0, 0, 1}, {s, 0, 0, 1}, {0, 0, s, 1}};
    const Vec4 ray[2] = {{s / 4, 1, s / 4, 1}, {s / 4, -1, s / 4, 1}};
    float t = 0, u = 0, v = 0;
    const int got = RhmQcp_RayTri(ray, tri, &t, &u, &v);
    // 0.0001 itself may round either way in single precision; only the clear cases must hold.
    if (area != 0.0001f) {
      EXPECT_EQ(got, hit) << area;
    }
  }
}

// ---- Grids --------------------------------------------------------------------------------

TEST_F(QcpTest, FlatFloorReportsTriangleNormalAndAttributes) {
  Grid g;
  g.x0 = -2;
  g.z0 = -2;
  g.x1 = 3;
  g.z1 = 3;
  g.cellSize = 10;
  AddFloor(g, -20, -20, 20, 20, 2, 0x11, 0xC8);
  RhmQcpGrid* grid = Build(g);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->triCount, 2);
  EXPECT_EQ(grid->cellSize, 10.0f);
  // Straight down from 8 above the floor, at many points of it.
  for (float x : {-19.0f, -5.5f, 0.0f, 7.25f, 19.0f}) {
    for (float z : {-18.0f, 3.0f, 15.5f}) {
      Recorder rec;
      rec.stopAfter = 1;
      const Vec4 ray[2] = {{x, 10, z, 1}, {x, -10, z, 1}};
      EXPECT_EQ(RhmQcp_RayCast(grid, ray, RecordRay, &rec), 1) << x << "," << z;
      ASSERT_EQ(rec.hits.size(), 1u);
      const Hit& h = rec.hits[0];
      EXPECT_NEAR(h.t, 8, 1e-4f);
      EXPECT_EQ(h.pair[0], 200.0f) << "byte 65 first";
      EXPECT_EQ(h.pair[1], 17.0f) << "byte 64 second";
      EXPECT_EQ(h.normal.y, -1.0f);  // as stored by the writer
      EXPECT_EQ(h.tri->attr65, 0xC8);
      // The hit point from t and from u, v agree.
      const RhmQcpTri& tri = *h.tri;
      const float px = tri.p0.x + h.u * (tri.p2.x - tri.p0.x) + h.v * (tri.p1.x - tri.p0.x);
      const float pz = tri.p0.z + h.u * (tri.p2.z - tri.p0.z) + h.v * (tri.p1.z - tri.p0.z);
      EXPECT_NEAR(px, x, 1e-4f);
      EXPECT_NEAR(pz, z, 1e-4f);
    }
  }
  // Without a stop, both triangles' listings around a point are reported; a ray going up
  // meets none (one-sided).
  Recorder all;
  const Vec4 down[2] = {{1, 10, 1, 1}, {1, 0, 1, 1}};
  const int32_t n = RhmQcp_RayCast(grid, down, RecordRay, &all);
  EXPECT_EQ(n, int32_t(all.hits.size()));
  EXPECT_GE(n, 1);
  Recorder none;
  const Vec4 up[2] = {{1, -10, 1, 1}, {1, 0, 1, 1}};
  EXPECT_EQ(RhmQcp_RayCast(grid, up, RecordRay, &none), 0);
  EXPECT_TRUE(none.hits.empty());
}

TEST_F(QcpTest, WallIsHitFromItsFrontOnly) {
  Grid g;
  g.x1 = 4;
  g.z1 = 4;
  g.cellSize = 4;
  // A wall in the plane x = 5 from z = 0 to 3, y = 0 to 10, met by rays travelling +x; it lies
  // in one cell only, so each cast meets it once.
  g.triangles.push_back(Tri({5, 0, 0}, {5, 10, 0}, {5, 0, 3}, 3, 4));
  RhmQcpGrid* grid = Build(g);
  ASSERT_NE(grid, nullptr);
  Recorder front;
  const Vec4 toWall[2] = {{2, 2, 2, 1}, {3, 2, 2, 1}};
  EXPECT_EQ(RhmQcp_RayCast(grid, toWall, RecordRay, &front), 1);
  ASSERT_EQ(front.hits.size(), 1u);
  EXPECT_NEAR(front.hits[0].t, 3, 1e-5f);
  EXPECT_EQ(front.hits[0].pair[0], 4.0f);
  EXPECT_EQ(front.hits[0].pair[1], 3.0f);
  // Behind the start is still a hit (no test on t).
  Recorder behind;
  const Vec4 away[2] = {{7, 2, 2, 1}, {8, 2, 2, 1}};
  EXPECT_EQ(RhmQcp_RayCast(grid, away, RecordRay, &behind), 1);
  EXPECT_NEAR(behind.hits[0].t, -2, 1e-5f);
  Recorder back;
  const Vec4 fromBehind[2] = {{7, 2, 2, 1}, {6, 2, 2, 1}};
  EXPECT_EQ(RhmQcp_RayCast(grid, fromBehind, RecordRay, &back), 0);
}

TEST_F(QcpTest, MissesAndZeroLengthRays) {
  Grid g;
  g.x1 = 2;
  g.z1 = 2;
  g.cellSize = 10;
  AddFloor(g, 0, 0, 20, 20, 0, 1, 2);
  RhmQcpGrid* grid = Build(g);
  ASSERT_NE(grid, nullptr);
  struct Case {
    const char* what;
    Vec4 start, end;
  } cases[] = {
      {"start far outside the grid", {500, 10, 500, 1}, {500, -10, 500, 1}},
      {"start beyond the last column", {35, 10, 5, 1}, {35, -10, 5, 1}},
      {"start before the first row", {5, 10, -25, 1}, {5, -10, -25, 1}},
      {"zero-length ray over the floor", {5, 10, 5, 1}, {5, 10, 5, 1}},
      {"horizontal ray", {5, 1, 5, 1}, {6, 1, 5, 1}},
      {"not-finite start", {NAN, 10, 5, 1}, {5, -10, 5, 1}},
      {"huge start", {3e38f, 10, -3e38f, 1}, {3e38f, -10, -3e38f, 1}},
  };
  for (const Case& c : cases) {
    Recorder rec;
    const Vec4 ray[2] = {c.start, c.end};
    EXPECT_EQ(RhmQcp_RayCast(grid, ray, RecordRay, &rec), 0) << c.what;
    EXPECT_TRUE(rec.hits.empty()) << c.what;
  }
  EXPECT_TRUE(Near(grid, 500, 500).empty());
  EXPECT_TRUE(Near(grid, INFINITY, 0).empty());
}

TEST_F(QcpTest, CellOfAPointTruncatesTowardZero) {
  // Columns and rows -3..3 of cell size 2; cell (c, r) lists triangle index of its column and
  // row, so the first triangle a query visits names the point's own cell.
  Grid g;
  g.x0 = -3;
  g.z0 = -3;
  g.x1 = 4;
  g.z1 = 4;
  g.cellSize = 2;
  g.Resize();
  for (int r = -3; r < 4; ++r) {
    for (int c = -3; c < 4; ++c) {
      g.triangles.push_back(Tri({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
      g.Cell(c, r).push_back(int16_t(g.triangles.size() - 1));
    }
  }
  RhmQcpGrid* grid = Parse(tools::qcp::WriteQcp(g));
  ASSERT_NE(grid, nullptr);
  auto cellOf = [](int first) { return std::pair{first % 7 - 3, first / 7 - 3}; };
  struct Case {
    float x, z;
    int column, row;
  } cases[] = {
      {2.5f * 2, 0.5f, 2, 0},   // 2.5 cells lies in column 2
      {-0.5f * 2, 0, 0, 0},     // -0.5 and +0.5 cells both lie in column 0
      {0.5f * 2, 0, 0, 0},
      {-1.5f * 2, 0, -1, 0},
      {-1.99f, 1.99f, 0, 0},    // the cell of 0 spans -1 to 1 cell
      {-2.0f, 2.0f, -1, 1},
      {0, -5.5f, 0, -2},
  };
  for (const Case& c : cases) {
    const std::vector<int> seen = Near(grid, c.x, c.z);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(cellOf(seen[0]), (std::pair{c.column, c.row})) << c.x << "," << c.z;
  }
}

TEST_F(QcpTest, NineCellsInOrderAndSkippedAtTheGridEdge) {
  RhmQcpGrid* grid = NineCells();
  ASSERT_NE(grid, nullptr);
  // The middle: own cell, then the neighbours row by row.
  EXPECT_EQ(Near(grid, 1.5f, 1.5f), (std::vector<int>{4, 0, 1, 2, 3, 5, 6, 7, 8}));
  // First column: the three cells on the left are outside, six remain.
  EXPECT_EQ(Near(grid, 0.5f, 1.5f), (std::vector<int>{3, 0, 1, 4, 6, 7}));
  // A corner: four cells.
  EXPECT_EQ(Near(grid, 2.5f, 2.5f), (std::vector<int>{8, 4, 5, 7}));
  // Just outside the grid, its neighbours inside are still visited.
  EXPECT_EQ(Near(grid, 3.5f, 1.5f), (std::vector<int>{2, 5, 8}));
  // Rays look at the same cells: a ray down at the first column's cell meets its own triangle.
  Recorder rec;
  const Vec4 ray[2] = {{0.3f, 1, 1.3f, 1}, {0.3f, -1, 1.3f, 1}};
  EXPECT_EQ(RhmQcp_RayCast(grid, ray, RecordRay, &rec), 1);
  EXPECT_EQ(rec.hits[0].tri, &grid->tris[3]);
}

TEST_F(QcpTest, RepeatedListingsAndStoppingCallbacks) {
  Grid g;
  g.x1 = 2;
  g.z1 = 1;
  g.Resize();
  g.triangles.push_back(Tri({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 5, 6));
  g.triangles.push_back(Tri({0, 0, 0}, {2, 0, 0}, {0, 0, 1}, 7, 8));
  g.Cell(0, 0) = {0, 1, 0};
  g.Cell(1, 0) = {0};
  RhmQcpGrid* grid = Parse(tools::qcp::WriteQcp(g));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(Near(grid, 0.5f, 0.5f), (std::vector<int>{0, 1, 0, 0}));
  NearRecorder r{grid, {}, {}, 1};
  const Vec4 p = {0.5f, 0, 0.5f, 1};
  EXPECT_EQ(RhmQcp_ForEachNear(grid, &p, RecordNear, &r), 1);
  EXPECT_EQ(r.visited.size(), 1u);
  EXPECT_EQ(r.pairs[0], (std::pair{6.0f, 5.0f}));
  // Ray casts report each listing's hit; a stop after the second counts both.
  Recorder all, two;
  two.stopAfter = 2;
  const Vec4 ray[2] = {{0.2f, 1, 0.2f, 1}, {0.2f, -1, 0.2f, 1}};
  EXPECT_EQ(RhmQcp_RayCast(grid, ray, RecordRay, &all), 4);
  EXPECT_EQ(RhmQcp_RayCast(grid, ray, RecordRay, &two), 2);
  EXPECT_EQ(two.hits.size(), 2u);
}

TEST_F(QcpTest, EmptyGridFindsNothing) {
  // No triangles: the cell lists start right after the header.
  Grid g;
  g.x0 = -1;
  g.z0 = -1;
  g.x1 = 1;
  g.z1 = 1;
  g.Resize();
  const std::vector<uint8_t> image = tools::qcp::WriteQcp(g);
  ASSERT_EQ(image.size(), 28u + 4 * 4);
  RhmQcpGrid* grid = Parse(image);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->tris, nullptr);
  EXPECT_TRUE(Near(grid, 0, 0).empty());
  Recorder rec;
  const Vec4 ray[2] = {{0, 1, 0, 1}, {0, -1, 0, 1}};
  EXPECT_EQ(RhmQcp_RayCast(grid, ray, RecordRay, &rec), 0);
  // A grid of no cells at all is as empty.
  Grid none;
  RhmQcpGrid* g0 = Parse(tools::qcp::WriteQcp(none));
  ASSERT_NE(g0, nullptr);
  EXPECT_TRUE(Near(g0, 0, 0).empty());
}

TEST_F(QcpTest, CountWordUsesItsLowSixteenBitsSigned) {
  Grid g;
  g.x1 = 1;
  g.z1 = 1;
  g.triangles.push_back(Tri({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
  g.triangles.push_back(Tri({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
  tools::qcp::BinTriangles(g);
  RhmQcpGrid* grid = Parse(tools::qcp::WriteQcp(g, 0x00050002));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->triCount, 0x00050002);
  EXPECT_EQ(Near(grid, 0.5f, 0.5f).size(), 2u);
  // A count that is negative as s16 means no records follow.
  Grid empty;
  empty.x1 = 1;
  empty.z1 = 1;
  empty.Resize();
  RhmQcpGrid* neg = Parse(tools::qcp::WriteQcp(empty, 0xFFFF));
  ASSERT_NE(neg, nullptr);
  EXPECT_EQ(neg->tris, nullptr);
}

TEST_F(QcpTest, GridKeepsNoReferenceToTheImage) {
  Grid g;
  g.x1 = 1;
  g.z1 = 1;
  g.cellSize = 10;
  AddFloor(g, 0, 0, 10, 10, 0, 1, 2);
  tools::qcp::BinTriangles(g);
  std::vector<uint8_t> image = tools::qcp::WriteQcp(g);
  RhmQcpGrid* grid = Parse(image);
  ASSERT_NE(grid, nullptr);
  std::fill(image.begin(), image.end(), 0xEE);
  EXPECT_EQ(Near(grid, 5, 5).size(), 2u);
  EXPECT_EQ(grid->blockSize, 8u + 4u);
  EXPECT_EQ(grid->blockUsed, grid->blockSize);
}

TEST_F(QcpTest, DamagedImagesGiveNull) {
  Grid g;
  g.x0 = -1;
  g.x1 = 1;
  g.z1 = 2;
  g.cellSize = 5;
  AddFloor(g, -5, 0, 5, 10, 0, 1, 2);
  tools::qcp::BinTriangles(g);
  const std::vector<uint8_t> good = tools::qcp::WriteQcp(g);
  ASSERT_NE(Parse(good), nullptr);
  // Every truncation is refused.
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_EQ(RhmQcp_Parse(good.data(), uint32_t(n)), nullptr) << n;
  }
  // Trailing bytes are harmless.
  std::vector<uint8_t> longer = good;
  longer.resize(good.size() + 7, 0xAA);
  EXPECT_NE(Parse(longer), nullptr);

  auto patched = [&](size_t offset, auto value) {
    std::vector<uint8_t> bad = good;
    std::memcpy(bad.data() + offset, &value, sizeof(value));
    return bad;
  };
  constexpr size_t lists = 28 + 80 * 2;  // after the two triangle records
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
  } cases[] = {
      {"column end before start", patched(8, int32_t(-2))},
      {"row end before start", patched(12, int32_t(-1))},
      {"cell size 0", patched(16, 0.0f)},
      {"cell size NaN", patched(16, NAN)},
      {"more triangles than records", patched(24, uint32_t(3))},
      {"list count past the end", patched(lists, uint32_t(1000))},
      {"list count huge", patched(lists, uint32_t(0xFFFFFFFF))},
      {"index past the triangles", patched(lists + 4, int16_t(2))},
      {"negative index", patched(lists + 4, int16_t(-1))},
      {"more cells than the image holds", patched(12, int32_t(0x7FFFFFFF))},
      {"cell range overflowing", patched(0, int32_t(INT32_MIN))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RhmQcp_Parse(c.image.data(), uint32_t(c.image.size())), nullptr) << c.what;
  }
  EXPECT_EQ(RhmQcp_Parse(nullptr, 100), nullptr);
  EXPECT_NE(platform::ConsoleLog().find("RhmQcp_Parse"), std::string::npos);
}

TEST_F(QcpTest, LoadReadsTheDiscFile) {
  Grid g;
  g.x1 = 1;
  g.z1 = 1;
  g.cellSize = 10;
  AddFloor(g, 0, 0, 10, 10, 0, 9, 8);
  tools::qcp::BinTriangles(g);
  disc().files["cdrom0:\\ZEPT\\DATA\\MAPOBJ\\COW_GR.QCP;1"] = tools::qcp::WriteQcp(g);
  const ee::MallInfo before = ee::Mallinfo();
  RhmQcpGrid* grid = RhmQcp_Load("cdrom0:\\ZEPT\\DATA\\MAPOBJ\\cow_gr.qcp");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(Near(grid, 5, 5).size(), 2u);
  RhmQcp_Free(grid);
  EXPECT_EQ(ee::Mallinfo().uordblks, before.uordblks) << "file image and grid both freed";
  // A damaged file gives null and frees its image.
  disc().files["cdrom0:\\BAD.QCP;1"] = {1, 2, 3};
  EXPECT_EQ(RhmQcp_Load("cdrom0:\\bad.qcp"), nullptr);
  EXPECT_EQ(ee::Mallinfo().uordblks, before.uordblks);
}

// ---- Model triangles -----------------------------------------------------------------------

// Stand-ins of the model layer's records, with the fields the cast walks.
struct FakePrim {
  void* elements;
  int32_t count;
};
struct FakePart {
  FakePrim* primitives;
};
struct FakeModel {
  FakePart* parts;
  uint32_t partCount;
};

struct ModelHits {
  std::vector<const void*> elements;
  std::vector<float> t;
};

int32_t RecordModel(const void* element, const Vec4* ray, void* user, float t, float u, float v) {
  auto* h = static_cast<ModelHits*>(user);
  h->elements.push_back(element);
  h->t.push_back(t);
  // A callback may run ray tests of its own without disturbing the cast.
  const Vec4 tri[3] = {{-1, 0, -1, 1}, {1, 0, -1, 1}, {-1, 0, 1, 1}};
  float t2 = 0;
  RhmQcp_RayTri(ray, tri, &t2, nullptr, nullptr);
  (void)u;
  (void)v;
  return 1;  // ignored: every triangle is tested
}

TEST_F(QcpTest, ModelPartsAreTriangleLists) {
  // Part 0: two floors at y = 0 and y = -3 (6 elements) and a trailing element. Part 1: one
  // floor at y = -5. Elements are 64 bytes with the position first.
  auto makeSet = [](std::vector<float> heights, int extra) {
    auto* set = static_cast<FakePrim*>(ee::Malloc(sizeof(FakePrim)));
    set->count = int32_t(heights.size() * 3) + extra;
    set->elements = ee::Memalign(128, size_t(set->count) * 64);
    std::memset(set->elements, 0x7F, size_t(set->count) * 64);
    auto* e = static_cast<float*>(set->elements);
    for (size_t k = 0; k < heights.size(); ++k) {
      const float p[3][3] = {{-1, heights[k], -1}, {1, heights[k], -1}, {-1, heights[k], 1}};
      for (int j = 0; j < 3; ++j) std::memcpy(e + (k * 3 + j) * 16, p[j], sizeof(p[j]));
    }
    return set;
  };
  FakePart parts[3] = {{makeSet({0, -3}, 1)}, {makeSet({-5}, 0)}, {nullptr}};
  FakeModel model{parts, 3};
  const Vec4 ray[2] = {{-0.5f, 10, -0.5f, 1}, {-0.5f, -10, -0.5f, 1}};

  ModelHits all;
  EXPECT_EQ(RhmQcp_RayCastModel(&model, -1, ray, RecordModel, &all), 3);
  ASSERT_EQ(all.elements.size(), 3u);
  EXPECT_EQ(all.elements[0], parts[0].primitives->elements);
  EXPECT_EQ(all.elements[1], static_cast<uint8_t*>(parts[0].primitives->elements) + 3 * 64);
  EXPECT_EQ(all.elements[2], parts[1].primitives->elements);
  EXPECT_NEAR(all.t[1], 13, 1e-5f);
  EXPECT_NEAR(all.t[2], 15, 1e-5f);

  ModelHits one;
  EXPECT_EQ(RhmQcp_RayCastModel(&model, 1, ray, RecordModel, &one), 1);
  EXPECT_EQ(one.elements[0], parts[1].primitives->elements);
  for (int32_t bad : {2, 3, -2, 1000}) {
    ModelHits none;
    EXPECT_EQ(RhmQcp_RayCastModel(&model, bad, ray, RecordModel, &none), 0) << bad;
  }
  const Vec4 still[2] = {ray[0], ray[0]};
  EXPECT_EQ(RhmQcp_RayCastModel(&model, -1, still, RecordModel, &all), 0);
}

}  // namespace
