#include "tools/mkdisc/racer_obj_paths.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "racer/data/map_obj_tables.h"
#include "tools/pat/pat_writer.h"
#include "tools/qcp/qcp_writer.h"

namespace mkdisc {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kMapObjDir = "cdrom0:\\ZEPT\\DATA\\MAPOBJ\\";
constexpr float kPi = 3.14159265f;
constexpr float kCowMargin = 5.0f, kCowEnd = 10.0f;
constexpr float kGridCell = 8.0f;

// The cows' rows in world coordinates.
std::vector<std::array<float, 3>> CowRows() {
  std::vector<std::array<float, 3>> rows;
  const ObjPlacement* t = MapObj_Placements(kObjTableCow, 1, 0);
  for (int32_t i = 0; i < MapObj_RowCount(t); ++i)
    rows.push_back({t[i].position[0], -t[i].position[1], -t[i].position[2]});
  return rows;
}

// The ground height under the rows, a straight line in z through the first and last row.
float CowGround(float z) {
  const auto rows = CowRows();
  const auto& a = rows.front();
  const auto& b = rows.back();
  if (std::fabs(b[2] - a[2]) < 1e-3f) return a[1];
  return a[1] + (b[1] - a[1]) * (z - a[2]) / (b[2] - a[2]);
}

// A flat quad of the ground, its two triangles facing down the y axis (the way the cows' rays
// travel).
void Triangle(tools::qcp::Grid* g, const float* p0, const float* p1, const float* p2, uint8_t attribute) {
  tools::qcp::Triangle t;
  for (int k = 0; k < 3; ++k) {
    t.p0[k] = p0[k];
    t.p1[k] = p1[k];
    t.p2[k] = p2[k];
  }
  tools::qcp::FaceNormal(t);
  t.attr64 = attribute;
  g->triangles.push_back(t);
}

void Quad(tools::qcp::Grid* g, float x0, float z0, float x1, float z1, uint8_t attribute) {
  const float a[3] = {x0, CowGround(z0), z0}, b[3] = {x1, CowGround(z0), z0};
  const float c[3] = {x1, CowGround(z1), z1}, d[3] = {x0, CowGround(z1), z1};
  Triangle(g, a, c, b, attribute);
  Triangle(g, a, d, c, attribute);
}

Bytes CowGrid() {
  const CowPasture p = RacerCowPasture();
  const float f = kCowFenceWidth;
  tools::qcp::Grid g;
  Quad(&g, p.x0, p.z0, p.x1, p.z1, kCowPasture);
  Quad(&g, p.x0 - f, p.z0 - f, p.x1 + f, p.z0, kCowFence);   // near end
  Quad(&g, p.x0 - f, p.z0, p.x0, p.z1, kCowFence);           // sides
  Quad(&g, p.x1, p.z0, p.x1 + f, p.z1, kCowFence);
  Quad(&g, p.x0 - f, p.z1, p.x1 + f, p.z1 + kCowHollowDepth, kCowHollow);  // far end
  g.cellSize = kGridCell;
  g.x0 = int32_t(std::floor((p.x0 - f) / kGridCell)) - 1;
  g.x1 = int32_t(std::ceil((p.x1 + f) / kGridCell)) + 2;
  g.z0 = int32_t(std::floor((p.z0 - f) / kGridCell)) - 1;
  g.z1 = int32_t(std::ceil((p.z1 + kCowHollowDepth) / kGridCell)) + 2;
  tools::qcp::BinTriangles(g);
  return tools::qcp::WriteQcp(g);
}

// A closed loop of a yacht line: an ellipse on the water `across` beside the middle of the
// section, `radius` along the road and half that across it.
Bytes YachtLine(int32_t course, int32_t section, float across, float radius) {
  const CoursePlace c = RacerCoursePlace(course, section, 0.5f, across, -1.0f);
  const CoursePlace ahead = RacerCoursePlace(course, section, 0.6f, across, -1.0f);
  float dx = ahead.x - c.x, dz = ahead.z - c.z;
  const float l = std::sqrt(dx * dx + dz * dz);
  dx = l > 0 ? dx / l : 0;
  dz = l > 0 ? dz / l : 1;
  std::vector<tools::pat::Point> pts;
  for (int32_t i = 0; i < kYachtLinePoints; ++i) {
    const float a = 2 * kPi * float(i) / float(kYachtLinePoints);
    const float u = radius * std::cos(a), v = 0.5f * radius * std::sin(a);
    pts.push_back({c.x + u * dx + v * dz, c.y, c.z + u * dz - v * dx, 1});
  }
  return tools::pat::Write(pts);
}

}  // namespace

CowPasture RacerCowPasture() {
  float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
  for (const auto& r : CowRows()) {
    x0 = std::min(x0, r[0]);
    x1 = std::max(x1, r[0]);
    z0 = std::min(z0, r[2]);
    z1 = std::max(z1, r[2]);
  }
  return {x0 - kCowMargin, x1 + kCowMargin, z0 - kCowEnd, z1 + kCowEnd};
}

std::vector<CourseFile> RacerObjPathFiles() {
  // Disc file names are upper case, as the disc reader asks for them.
  const auto path = [](const char* name) {
    std::string p = DiscPathOf(std::string(kMapObjDir) + name);
    for (char& c : p) c = char(std::toupper(static_cast<unsigned char>(c)));
    return p;
  };
  return {{path("cow_gr.qcp"), CowGrid()},
          {path("YL00.PAT"), YachtLine(2, 5, 70.0f, 30.0f)},
          {path("YL01.PAT"), YachtLine(2, 5, 110.0f, 24.0f)},
          {path("YL02.PAT"), YachtLine(4, 9, 80.0f, 36.0f)}};
}

void AddRacerObjPaths(DiscTree* tree) {
  for (const CourseFile& f : RacerObjPathFiles()) tree->Add(f.path, f.data);
}

}  // namespace mkdisc
