#include "tools/mkdisc/racer_courses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "racer/data/course_tables.h"
#include "tools/mkdisc/racer_files.h"
#include "tools/model/model_writer.h"
#include "tools/pat/pat_writer.h"
#include "tools/qcp/qcp_writer.h"
#include "tools/qdx/pac_writer.h"

namespace mkdisc {

namespace {

namespace mw = tools::model;
using Bytes = std::vector<uint8_t>;

constexpr float kPi = 3.14159265f;
constexpr float kRowStep = 8.0f;        // centre-line distance between geometry rows
constexpr float kGridCell = 16.0f;
// Every course is laid out with its start straight along x = 0 driven towards +z, then turned
// half round about y onto the world, (x, z) -> (-x, kTurnZ - z): the world's courses are driven
// towards -z, the way the cars face on the grid (the last grid slot, the player's, at z = +10,
// the field ahead of it down to z = -304). Distances and heights keep; so do triangle windings.
constexpr float kTurnZ = -20;
constexpr float kStraightStart = -300;  // the start straight, world z +280 down to -320
constexpr float kStraightEnd = 300;
constexpr float kFinishZ = -40;         // the finish line (world z +20), just behind the grid
constexpr float kCamSide = 20;          // camera spots stand on the verge, above the ground
constexpr float kCamHeight = 6;
constexpr float kCamTunnelSide = 9;
constexpr float kCamTunnelHeight = 4;
constexpr int32_t kNoTexture = 99;      // a texture number past every model's table
constexpr int32_t kLinePointsMax = 448;  // the most points a path line may hold
constexpr float kPitLaneStartZ = -260;  // the pit lane beside the start straight (world +240)
constexpr int32_t kPitLanePoints = 30;  // ten units apart
constexpr float kPitLineZ = -250;       // the pit line, where the lane leaves the straight (+230)

// The courses with a pit lane.
bool CourseHasPitLane(int32_t course) { return course == 0 || course == 2 || course == 4; }

struct V3 {
  float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Up(float h) { return {0, -h, 0}; }  // y is down

// A point of the layout in the world, and a direction of it.
V3 Turned(V3 p) { return {-p.x, p.y, kTurnZ - p.z}; }
V3 TurnedDirection(V3 d) { return {-d.x, d.y, -d.z}; }

// The loop of each course after the start straight, as control points (x, z) of a closed
// Catmull-Rom curve; the straight's points come first. Every loop turns off the straight towards
// +x, so that after the turn onto the world it lies at x < 0, where the course maps show it.
const std::vector<std::vector<std::pair<float, float>>> kLoops = {
    {{60, 500}, {180, 525}, {280, 425}, {300, 200}, {260, -125}, {200, -400}, {80, -500}},
    {{40, 487.5}, {160, 500}, {200, 350}, {140, 200}, {200, 50}, {320, 0}, {340, -250},
     {220, -475}, {70, -500}},
    {{50, 500}, {200, 525}, {320, 375}, {260, 175}, {360, -25}, {300, -312.5},
     {150, -480}, {40, -470}},
    {{60, 475}, {120, 600}, {240, 575}, {260, 375}, {360, 275}, {380, -75}, {240, -200},
     {260, -425}, {100, -525}},
    {{40, 487.5}, {150, 475}, {180, 275}, {120, 125}, {180, -50}, {300, -100},
     {300, -350}, {150, -525}, {40, -487.5}},
    {{40, 475}, {220, 487.5}, {240, 275}, {400, 250}, {420, -187.5}, {250, -250}, {240, -462.5},
     {60, -500}},
};

// Height of the loop's hills (amplitude, count) and the road's colours, per course.
struct CourseLook {
  float hill;
  int32_t hills;
  mw::V4 grass, wall, rail, tunnel;
};
const CourseLook kLooks[kCourseCount] = {
    {3, 1, {30, 90, 30, 128}, {110, 110, 110, 128}, {120, 30, 30, 64}, {40, 40, 40, 128}},
    {0, 0, {60, 100, 50, 128}, {40, 60, 120, 128}, {30, 60, 120, 64}, {50, 50, 70, 128}},
    {0, 0, {110, 60, 40, 128}, {120, 80, 30, 128}, {120, 100, 30, 64}, {40, 30, 20, 128}},
    {8, 2, {20, 60, 25, 128}, {80, 60, 40, 128}, {100, 70, 40, 64}, {40, 40, 30, 128}},
    {2, 3, {120, 110, 60, 128}, {50, 90, 60, 128}, {40, 110, 90, 64}, {60, 50, 30, 128}},
    {0, 0, {70, 70, 80, 128}, {40, 40, 50, 128}, {90, 90, 120, 64}, {30, 30, 40, 128}},
};

// Course 1's start straight climbs under the grid (the grid's heights, by distance ahead of
// the world's z = 0).
const float kCourse1Rise[16][2] = {
    {3.5f, 0.02f}, {24, 0.11f},  {44, 0.14f},  {64, 0.24f},  {84, 0.54f},  {104, 1.01f},
    {124, 1.64f},   {144, 2.32f}, {164, 2.93f}, {184, 3.5f},  {204, 3.92f}, {224, 4.27f},
    {244, 4.51f},   {264, 4.62f}, {284, 4.63f}, {304, 4.52f}};

float StraightHeight(int32_t course, float z) {
  if (course != 1) return 0;
  const float d = std::clamp(z - kTurnZ, kCourse1Rise[0][0], kCourse1Rise[15][0]);
  for (int i = 1; i < 16; ++i) {
    if (d <= kCourse1Rise[i][0]) {
      const float t = (d - kCourse1Rise[i - 1][0]) / (kCourse1Rise[i][0] - kCourse1Rise[i - 1][0]);
      return kCourse1Rise[i - 1][1] + t * (kCourse1Rise[i][1] - kCourse1Rise[i - 1][1]);
    }
  }
  return kCourse1Rise[15][1];
}

// A place on the centre line in the world: position, unit driving direction and unit side
// (both level).
struct Frame {
  V3 at, dir, side;
};

class CentreLine {
 public:
  explicit CentreLine(int32_t course) {
    std::vector<std::pair<float, float>> cp;
    for (float z = kStraightStart - 100; z <= kStraightEnd + 100; z += 100) cp.push_back({0, z});
    for (const auto& p : kLoops[size_t(course)]) cp.push_back(p);
    const size_t n = cp.size();
    constexpr int kSteps = 400;
    for (size_t i = 0; i < n; ++i) {
      const auto& p0 = cp[(i + n - 1) % n];
      const auto& p1 = cp[i];
      const auto& p2 = cp[(i + 1) % n];
      const auto& p3 = cp[(i + 2) % n];
      for (int k = 0; k < kSteps; ++k) {
        const float t = float(k) / kSteps, t2 = t * t, t3 = t2 * t;
        auto f = [&](float a, float b, float c, float d) {
          return 0.5f * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (3 * b - 3 * c + d - a) * t3);
        };
        points_.push_back({f(p0.first, p1.first, p2.first, p3.first), 0,
                           f(p0.second, p1.second, p2.second, p3.second)});
      }
    }
    arc_.resize(points_.size() + 1);
    arc_[0] = 0;
    for (size_t i = 0; i < points_.size(); ++i) {
      const V3 d = points_[(i + 1) % points_.size()] - points_[i];
      arc_[i + 1] = arc_[i] + std::sqrt(d.x * d.x + d.z * d.z);
    }
    length_ = arc_.back();
    // Heights: the straight's own, and the loop blended from its end back to its start with
    // the course's hills on top.
    float loopStart = 0, loopEnd = length_;
    for (size_t i = 0; i < points_.size(); ++i) {
      if (points_[i].z >= kStraightEnd && std::fabs(points_[i].x) < 1e-3f) {
        loopStart = arc_[i];
        break;
      }
    }
    for (size_t i = 0; i < points_.size(); ++i) {
      if (points_[i].z >= kStraightStart) {
        loopEnd = arc_[i] + length_;
        break;
      }
    }
    const CourseLook& look = kLooks[course];
    const float h0 = StraightHeight(course, kStraightEnd), h1 = StraightHeight(course, kStraightStart);
    for (size_t i = 0; i < points_.size(); ++i) {
      V3& p = points_[i];
      if (std::fabs(p.x) < 1e-3f && p.z >= kStraightStart && p.z <= kStraightEnd) {
        p.y = -StraightHeight(course, p.z);
        continue;
      }
      float s = arc_[i];
      if (s < loopStart) s += length_;
      const float t = std::clamp((s - loopStart) / (loopEnd - loopStart), 0.0f, 1.0f);
      const float blend = h0 + (h1 - h0) * (1 - std::cos(kPi * t)) / 2;
      const float hill = look.hill * std::pow(std::sin(kPi * t * float(look.hills)), 2.0f);
      p.y = -(blend + hill);
    }
    for (size_t i = 0; i < points_.size(); ++i) {
      if (points_[i].z >= kFinishZ && std::fabs(points_[i].x) < 1e-3f) {
        finish_ = arc_[i];
        break;
      }
    }
  }

  float length() const { return length_; }
  float finish() const { return finish_; }

  Frame At(float s) const {
    s = std::fmod(s, length_);
    if (s < 0) s += length_;
    const size_t i = size_t(std::upper_bound(arc_.begin(), arc_.end(), s) - arc_.begin()) - 1;
    const size_t n = points_.size();
    const V3& a = points_[i % n];
    const V3& b = points_[(i + 1) % n];
    const float span = arc_[i + 1] - arc_[i];
    const float t = span > 0 ? (s - arc_[i]) / span : 0;
    Frame f;
    f.at = Turned(a + (b - a) * t);
    V3 d = TurnedDirection(b - a);
    d.y = 0;
    const float len = std::sqrt(Dot(d, d));
    f.dir = len > 0 ? d * (1 / len) : V3{0, 0, -1};
    f.side = {f.dir.z, 0, -f.dir.x};
    return f;
  }
  // A point beside the centre line: `across` along the side, `up` above the road.
  V3 Place(float s, float across, float up) const {
    const Frame f = At(s);
    return f.at + f.side * across + Up(up);
  }

 private:
  std::vector<V3> points_;  // in the layout (driven towards +z); At and Place answer in the world
  std::vector<float> arc_;
  float length_ = 0;
  float finish_ = 0;
};

// One cut of a course into sections.
struct Cut {
  const CentreLine* line;
  int32_t sections;
  float Start(int32_t s) const { return line->length() * float(s) / float(sections); }
  float Length() const { return line->length() / float(sections); }
  // Rows of section s: distances along the centre line, both ends included.
  std::vector<float> Rows(int32_t s) const {
    const int32_t m = std::max(1, int32_t(std::ceil(Length() / kRowStep)));
    std::vector<float> rows;
    for (int32_t j = 0; j < m; ++j) rows.push_back(Start(s) + Length() * float(j) / float(m));
    rows.push_back(Start(s + 1));  // the next section's first row, to the bit
    return rows;
  }
};

mw::Vertex Vertex(V3 p, mw::V4 colour, float u = 0, float v = 0) {
  mw::Vertex x;
  x.position = {p.x, p.y, p.z, 1};
  x.uv = {u, v, 1, 0};
  x.colour = colour;
  x.normal = {0, -1, 0, 0};
  return x;
}

// A triangle with its corners ordered so that (b - a) x (c - a) points along `facing`.
struct Tri {
  V3 p[3];
};
Tri Facing(V3 a, V3 b, V3 c, V3 facing) {
  if (Dot(Cross(b - a, c - a), facing) < 0) std::swap(b, c);
  return {{a, b, c}};
}

// A strip between two lateral offsets over the section's rows, as triangles facing `facing`
// (world direction; a zero vector: the ground's down). `lift` raises it above the road.
void Strip(std::vector<Tri>* out, const Cut& cut, int32_t s, float from, float to, float lift,
           float upFrom = 0, float upTo = 0) {
  const std::vector<float> rows = cut.Rows(s);
  for (size_t j = 0; j + 1 < rows.size(); ++j) {
    const V3 a = cut.line->Place(rows[j], from, lift + upFrom), b = cut.line->Place(rows[j], to, lift + upTo);
    const V3 c = cut.line->Place(rows[j + 1], from, lift + upFrom), d = cut.line->Place(rows[j + 1], to, lift + upTo);
    V3 facing{0, 1, 0};
    if (upFrom != upTo) facing = cut.line->At(rows[j]).side * (from > 0 ? 1.0f : -1.0f);
    out->push_back(Facing(a, b, c, facing));
    out->push_back(Facing(b, d, c, facing));
  }
}

void AddTris(mw::Geometry* g, const std::vector<Tri>& tris, mw::V4 colour, bool textured) {
  for (const Tri& t : tris) {
    for (int k = 0; k < 3; ++k) {
      const V3& p = t.p[k];
      g->vertices.push_back(Vertex(p, colour, textured ? p.x / 16 : 0, textured ? p.z / 16 : 0));
    }
  }
}

// A model of materials, each {texture number, triangles, colour}.
struct Piece {
  int32_t texture;
  std::vector<Tri> tris;
  mw::V4 colour;
};
Bytes ModelOf(const std::vector<Piece>& pieces, const std::vector<std::string>& textures) {
  mw::Model m;
  mw::Shape shape;
  for (const Piece& p : pieces) {
    if (p.tris.empty()) continue;
    mw::Material mat;
    mat.texture = uint32_t(p.texture);
    mw::Geometry g;
    AddTris(&g, p.tris, p.colour, p.texture != kNoTexture);
    mat.geometries.push_back(g);
    shape.materials.push_back(mat);
  }
  m.shapes.push_back(shape);
  if (!textures.empty()) {
    m.tim2 = true;
    m.textures = textures;
  }
  return mw::Write(m);
}

// The section's walls: both sides, from below the ground to above the wall top.
std::vector<Tri> Walls(const Cut& cut, int32_t s, float below, float above) {
  std::vector<Tri> w;
  Strip(&w, cut, s, kCourseVergeHalf, kCourseVergeHalf, 0, -below, above);
  Strip(&w, cut, s, -kCourseVergeHalf, -kCourseVergeHalf, 0, -below, above);
  return w;
}

Bytes MainModel(int32_t course, const Cut& cut, int32_t s) {
  const CourseLook& look = kLooks[course];
  std::vector<Tri> road, kerb, grass;
  Strip(&road, cut, s, -kCourseRoadHalf, kCourseRoadHalf, 0);
  Strip(&kerb, cut, s, kCourseRoadHalf, kCourseKerbHalf, 0);
  Strip(&kerb, cut, s, -kCourseKerbHalf, -kCourseRoadHalf, 0);
  Strip(&grass, cut, s, kCourseKerbHalf, kCourseVergeHalf, 0);
  Strip(&grass, cut, s, -kCourseVergeHalf, -kCourseKerbHalf, 0);
  return ModelOf({{0, road, {128, 128, 128, 128}},
                  {kNoTexture, kerb, {110, 110, 110, 128}},
                  {kNoTexture, grass, look.grass},
                  {kNoTexture, Walls(cut, s, 0, kCourseWallHeight), look.wall}},
                 {"ROAD.TM2"});
}

Bytes TranslucentModel(int32_t course, const Cut& cut, int32_t s) {
  std::vector<Tri> rail = Walls(cut, s, -kCourseWallHeight, kCourseWallHeight + 1.5f);
  return ModelOf({{0, rail, kLooks[course].rail}}, {"RAIL.TM2"});
}

// Red and white kerb blocks, just above the road.
Bytes KerbModel(const Cut& cut, int32_t s) {
  std::vector<Tri> all;
  Strip(&all, cut, s, kCourseRoadHalf, kCourseKerbHalf, 0.02f);
  Strip(&all, cut, s, -kCourseKerbHalf, -kCourseRoadHalf, 0.02f);
  std::vector<Tri> red, white;
  for (size_t i = 0; i < all.size(); ++i) ((i / 2) % 2 ? red : white).push_back(all[i]);
  return ModelOf({{kNoTexture, red, {120, 10, 10, 128}}, {kNoTexture, white, {128, 128, 128, 128}}}, {});
}

Bytes ShadowModel(const Cut& cut, int32_t s) {
  std::vector<Tri> shade;
  Strip(&shade, cut, s, kCourseVergeHalf - 3, kCourseVergeHalf, 0.02f);
  Strip(&shade, cut, s, -kCourseVergeHalf, -kCourseVergeHalf + 3, 0.02f);
  return ModelOf({{kNoTexture, shade, {0, 0, 0, 64}}}, {});
}

// An arch over the road from wall top to wall top.
Bytes TunnelModel(int32_t course, const Cut& cut, int32_t s) {
  constexpr int kArcSteps = 6;
  std::vector<Tri> arch;
  const std::vector<float> rows = cut.Rows(s);
  for (size_t j = 0; j + 1 < rows.size(); ++j) {
    for (int k = 0; k < kArcSteps; ++k) {
      auto at = [&](float row, int step) {
        const float a = kPi * float(step) / kArcSteps;
        return cut.line->Place(row, kCourseVergeHalf * std::cos(a),
                               kCourseWallHeight + 9.0f * std::sin(a));
      };
      const V3 a = at(rows[j], k), b = at(rows[j], k + 1), c = at(rows[j + 1], k), d = at(rows[j + 1], k + 1);
      const V3 inward = cut.line->At(rows[j]).at + Up(kCourseWallHeight) - a;
      arch.push_back(Facing(a, b, c, inward));
      arch.push_back(Facing(b, d, c, inward));
    }
  }
  return ModelOf({{kNoTexture, arch, kLooks[course].tunnel}}, {});
}

tools::qcp::Triangle GridTri(const Tri& tri) {
  tools::qcp::Triangle t;
  for (int k = 0; k < 3; ++k) {
    float* d = k == 0 ? t.p0 : k == 1 ? t.p1 : t.p2;
    d[0] = tri.p[k].x, d[1] = tri.p[k].y, d[2] = tri.p[k].z;
  }
  tools::qcp::FaceNormal(t);
  return t;
}

int32_t CellOf(float v) { return int32_t(std::trunc(v / kGridCell)); }

// The grid image of the triangles, its cells covering every one of them.
Bytes GridOf(const std::vector<tools::qcp::Triangle>& tris) {
  tools::qcp::Grid g;
  g.cellSize = kGridCell;
  g.triangles = tris;
  float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
  for (const auto& t : tris) {
    for (const float* p : {t.p0, t.p1, t.p2}) {
      x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
      z0 = std::min(z0, p[2]), z1 = std::max(z1, p[2]);
    }
  }
  g.x0 = CellOf(x0) - 1, g.x1 = CellOf(x1) + 2;
  g.z0 = CellOf(z0) - 1, g.z1 = CellOf(z1) + 2;
  tools::qcp::BinTriangles(g);
  return tools::qcp::WriteQcp(g);
}

// Ground grid: road, kerbs and verges, facing down (a ray cast downwards meets them). Attribute
// bytes: 65 = entry x 10 + zone, 64 = zone code x 10 + material. The entry makes the next
// search look back in the section's first quarter, ahead in its last quarter and at the section
// alone between; tunnels are dark zones.
Bytes GroundGrid(int32_t course, const Cut& cut, int32_t s, bool tunnels) {
  const int32_t zone = tunnels && CourseHasTunnel(course, s) ? 4 : 0;
  struct Band {
    float from, to;
    int32_t material;
  };
  const Band bands[5] = {{-kCourseRoadHalf, kCourseRoadHalf, kCourseRoad},
                         {kCourseRoadHalf, kCourseKerbHalf, kCourseKerb},
                         {-kCourseKerbHalf, -kCourseRoadHalf, kCourseKerb},
                         {kCourseKerbHalf, kCourseVergeHalf, kCourseGrass},
                         {-kCourseVergeHalf, -kCourseKerbHalf, kCourseGrass}};
  const size_t rows = cut.Rows(s).size() - 1;
  std::vector<tools::qcp::Triangle> grid;
  for (const Band& b : bands) {
    std::vector<Tri> tris;
    Strip(&tris, cut, s, b.from, b.to, 0);
    for (size_t i = 0; i < tris.size(); ++i) {
      const float along = float(i / 2) / float(rows);
      const int32_t entry = along < 0.25f ? 0 : along >= 0.75f ? 2 : 1;
      tools::qcp::Triangle t = GridTri(tris[i]);
      t.attr65 = uint8_t(entry * 10 + zone);
      t.attr64 = uint8_t(b.material);
      grid.push_back(t);
    }
  }
  return GridOf(grid);
}

// Wall grid: the walls, taller than drawn, facing away from the road.
Bytes WallGrid(const Cut& cut, int32_t s) {
  std::vector<tools::qcp::Triangle> grid;
  for (const Tri& t : Walls(cut, s, 1.0f, kCourseWallHeight + 2)) grid.push_back(GridTri(t));
  return GridOf(grid);
}

// The lap lines: walls of two triangles across the course facing the driving direction, the
// first corner of each carrying the line's kind and number in its texture coordinates (u =
// (kind + 0.2) / 10, v = -(number + 0.2) / 10). Kind 0 is the finish (number 0), kind 1 the two
// checkpoints (1, 2). Courses with a pit lane have a pit line (kind 2, number 0: it counts the
// lap instead of the finish) across the pit lane only, where the lane leaves the straight.
// Course 1 has two trigger lines (kind 3) for its gate, number 0 opening it and number 1
// closing it, facing both ways so that a car going the wrong way meets them too; they lie
// midway between the lap lines, well clear of them.
struct LapLine {
  float at;  // distance along the centre line
  int32_t kind, number;
  float from, to;  // lateral extent
  bool bothWays;
};
std::vector<LapLine> LapLinesOf(int32_t course, const CentreLine& line) {
  const float l = line.length(), f = line.finish();
  std::vector<LapLine> lines = {{f, 0, 0, -kCourseVergeHalf, kCourseVergeHalf, false},
                                {f + l / 3, 1, 1, -kCourseVergeHalf, kCourseVergeHalf, false},
                                {f + 2 * l / 3, 1, 2, -kCourseVergeHalf, kCourseVergeHalf, false}};
  if (CourseHasPitLane(course)) {
    lines.push_back({f - (kFinishZ - kPitLineZ), 2, 0, -kCourseVergeHalf, -kCourseKerbHalf, false});
  }
  if (course == 1) {
    lines.push_back({f + l / 2, 3, 0, -kCourseVergeHalf, kCourseVergeHalf, true});
    lines.push_back({f + 5 * l / 6, 3, 1, -kCourseVergeHalf, kCourseVergeHalf, true});
  }
  return lines;
}

Bytes CheckModel(int32_t course, const CentreLine& line) {
  mw::Geometry g;
  for (const LapLine& lap : LapLinesOf(course, line)) {
    const Frame fr = line.At(lap.at);
    const V3 a = line.Place(lap.at, lap.from, -1), b = line.Place(lap.at, lap.to, -1);
    const V3 c = line.Place(lap.at, lap.from, 6), d = line.Place(lap.at, lap.to, 6);
    std::vector<Tri> tris = {Facing(a, b, c, fr.dir), Facing(b, d, c, fr.dir)};
    if (lap.bothWays) {
      tris.push_back(Facing(a, b, c, fr.dir * -1.0f));
      tris.push_back(Facing(b, d, c, fr.dir * -1.0f));
    }
    for (const Tri& t : tris) {
      for (int k = 0; k < 3; ++k) {
        mw::Vertex v = Vertex(t.p[k], {128, 128, 128, 128});
        if (k == 0) v.uv = {(float(lap.kind) + 0.2f) / 10, -(float(lap.number) + 0.2f) / 10, 1, 0};
        g.vertices.push_back(v);
      }
    }
  }
  mw::Model m;
  mw::Material mat;
  mat.texture = kNoTexture;
  mat.geometries.push_back(g);
  m.shapes.push_back({{mat}});
  return mw::Write(m);
}

// A swinging prop: a root node at `at` and a child node whose board swings about the vertical
// over `frames` frames, every vertex bound to the child.
Bytes PropModel(V3 at, float width, float height, mw::V4 colour, uint32_t frames) {
  mw::Model m;
  std::vector<Tri> board;
  const V3 p0{-width / 2, -1, 0}, p1{width / 2, -1, 0}, p2{-width / 2, -1 - height, 0},
      p3{width / 2, -1 - height, 0};
  for (V3 facing : {V3{0, 0, 1}, V3{0, 0, -1}}) {
    board.push_back(Facing(p0, p1, p2, facing));
    board.push_back(Facing(p1, p3, p2, facing));
  }
  mw::Geometry g;
  AddTris(&g, board, colour, false);
  std::vector<mw::Vertex> pole = {Vertex({-0.2f, 0, 0}, {60, 60, 60, 128}),
                                  Vertex({0.2f, 0, 0}, {60, 60, 60, 128}),
                                  Vertex({0, -1 - height, 0}, {60, 60, 60, 128})};
  g.vertices.insert(g.vertices.end(), pole.begin(), pole.end());
  mw::Material mat;
  mat.texture = kNoTexture;
  mat.geometries.push_back(g);
  m.shapes.push_back({{mat}});
  std::vector<mw::Key> keys(3);
  for (uint32_t k = 0; k < 3; ++k) {
    keys[k].time = k * frames / 2;
    keys[k].value.rotation = {0, k == 1 ? 0.6f : -0.6f, 0, 0};
  }
  mw::SwingOnNode(m, {at.x, at.y, at.z, 0}, keys);
  return mw::Write(m);
}

// The sky: a dome around the viewer, the upper rings "sky0a", the horizon ring "sky0b" and a
// ring below the horizon "sea0" (textures picked by the lighting variant when loaded).
Bytes SkyModel() {
  constexpr int kSegments = 16;
  constexpr float kRadius = 250;
  const float rings[6] = {-0.3f, 0.0f, 0.25f, 0.6f, 1.0f, 1.5707f};  // elevation angles
  std::vector<Piece> pieces = {{0, {}, {128, 128, 128, 128}}, {1, {}, {128, 128, 128, 128}},
                               {2, {}, {128, 128, 128, 128}}};
  auto point = [&](int seg, float elev) {
    const float a = 2 * kPi * float(seg) / kSegments;
    return V3{kRadius * std::cos(elev) * std::cos(a), -kRadius * std::sin(elev),
              kRadius * std::cos(elev) * std::sin(a)};
  };
  for (int r = 0; r < 5; ++r) {
    Piece& piece = pieces[r == 0 ? 2 : r == 1 ? 1 : 0];
    for (int seg = 0; seg < kSegments; ++seg) {
      const V3 a = point(seg, rings[r]), b = point(seg + 1, rings[r]);
      const V3 c = point(seg, rings[r + 1]), d = point(seg + 1, rings[r + 1]);
      const V3 inward = (a + d) * -1.0f;
      piece.tris.push_back(Facing(a, b, c, inward));
      piece.tris.push_back(Facing(b, d, c, inward));
    }
  }
  std::vector<std::string> names(CourseSkyNames, CourseSkyNames + kCourseSkyNames);
  return ModelOf(pieces, names);
}

uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16 | 0x80u << 24; }

// The sky textures of a variant: day, dusk, night, overcast.
Bytes SkyPicture(int32_t variant, int32_t which) {
  const uint32_t top[kCourseVariants] = {Rgba(60, 120, 230), Rgba(200, 110, 60), Rgba(10, 16, 60),
                                         Rgba(130, 130, 140)};
  const uint32_t horizon[kCourseVariants] = {Rgba(170, 200, 240), Rgba(240, 170, 90),
                                             Rgba(30, 30, 80), Rgba(170, 170, 170)};
  const uint32_t sea[kCourseVariants] = {Rgba(20, 70, 140), Rgba(90, 50, 60), Rgba(5, 8, 30),
                                         Rgba(70, 80, 90)};
  const uint32_t colour = which == 0 ? top[variant] : which == 1 ? horizon[variant] : sea[variant];
  return RacerPicture(16, 16, [colour](uint32_t, uint32_t) { return colour; });
}

Bytes RoadPicture() {
  return RacerPicture(16, 16, [](uint32_t x, uint32_t y) {
    const uint32_t v = 96 + ((x * 7 + y * 13) % 5) * 4;
    return Rgba(v, v, v);
  });
}

Bytes RailPicture() {
  return RacerPicture(16, 16, [](uint32_t x, uint32_t) { return x % 8 < 4 ? Rgba(255, 255, 255) : Rgba(180, 180, 180); });
}

tools::pat::Point PatPoint(V3 p) { return {p.x, p.y, p.z, 1}; }

// A line of `count` points along the centre line, offset sideways.
Bytes AlongLine(const CentreLine& line, int32_t count, float across) {
  std::vector<tools::pat::Point> pts;
  for (int32_t i = 0; i < count; ++i) pts.push_back(PatPoint(line.Place(line.length() * float(i) / float(count), across, 0)));
  return tools::pat::Write(pts);
}

// The pit lane beside the start straight (entry and stop lines), `across` to the layout's x.
Bytes PitLine(float across) {
  std::vector<tools::pat::Point> pts;
  for (int32_t i = 0; i < kPitLanePoints; ++i) {
    const float z = kPitLaneStartZ + 10.0f * float(i);
    pts.push_back(PatPoint(Turned(V3{across, 0, z})));
  }
  return tools::pat::Write(pts);
}

// The camera line: for spot i points 2i and 2i + 1 above the verge of the spot's section,
// the spots of one section sharing it out in turn and alternating sides.
Bytes CameraLine(const Cut& cut, int32_t course) {
  const CourseCamSpots& table = CourseCamSpotTable[course];
  std::vector<tools::pat::Point> pts;
  for (int32_t i = 0; i < table.count; ++i) {
    const int32_t section = std::max(0, table.spots[i].section);
    int32_t same = 0, before = 0;
    for (int32_t k = 0; k < table.count; ++k) {
      if (table.spots[k].section != table.spots[i].section) continue;
      if (k < i) ++before;
      ++same;
    }
    const float piece = cut.Length() / float(same);
    const float from = cut.Start(section) + piece * float(before);
    // Inside a tunnel the spot keeps to the road's edge, under the arch.
    const bool tunnel = CourseHasTunnel(course, section);
    const float side = (i % 2 ? -1.0f : 1.0f) * (tunnel ? kCamTunnelSide : kCamSide);
    const float height = tunnel ? kCamTunnelHeight : kCamHeight;
    pts.push_back(PatPoint(cut.line->Place(from + 0.15f * piece, side, height)));
    pts.push_back(PatPoint(cut.line->Place(from + 0.85f * piece, side, height)));
  }
  return tools::pat::Write(pts);
}

// prefix, n in `width` digits, suffix ("CCKG" 3 ".BIN" -> "CCKG03.BIN").
std::string Numbered(const std::string& prefix, int32_t n, const std::string& suffix, int width = 2) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%0*d", width, int(n));
  return prefix + digits + suffix;
}

// The models of a cut: per section main and (courses 0, 2, 4, 5) translucent; with `layers`
// also the tunnels and the kerb and shadow layers.
void AddModels(std::vector<qdx::PacEntry>* pack, int32_t course, const Cut& cut, bool layers) {
  const bool translucent = course == 0 || course == 2 || course == 4 || course == 5;
  for (int32_t s = 0; s < cut.sections; ++s) {
    pack->push_back({Numbered("", s, ".BIN"), MainModel(course, cut, s)});
    if (translucent) pack->push_back({Numbered("TR", s, ".BIN"), TranslucentModel(course, cut, s)});
    if (!layers) continue;
    if (CourseHasTunnel(course, s)) pack->push_back({Numbered("TUN", s, ".BIN"), TunnelModel(course, cut, s)});
    if (CourseKgSections[course][s] >= 0) pack->push_back({Numbered("CCKG", s, ".BIN"), KerbModel(cut, s)});
    if (CourseShSections[course][s] >= 0) pack->push_back({Numbered("CCSH", s, ".BIN"), ShadowModel(cut, s)});
  }
  pack->push_back({"ROAD.TM2", RoadPicture()});
}

// The data of a cut: props, sky and its textures, grids, lap lines and path lines.
void AddData(std::vector<qdx::PacEntry>* pack, int32_t course, const Cut& cut, bool twoScreens) {
  const CentreLine& line = *cut.line;
  const CourseProps& props = CoursePropTable[twoScreens ? 1 : 0][course];
  const mw::V4 colours[3] = {{128, 110, 20, 128}, {20, 110, 128, 128}, {128, 40, 110, 128}};
  for (int32_t j = 0; j < kCourseStProps; ++j) {
    const int32_t section = props.sections[j];
    const V3 at = line.Place(cut.Start(section) + cut.Length() / 2, (j % 2 ? -1.0f : 1.0f) * 20, 0);
    pack->push_back({Numbered("ST", j, ".BIN"), PropModel(at, 8, 4, colours[j], 60 + 30 * uint32_t(j))});
  }
  if (!twoScreens) {
    for (int32_t j = 0; j < CourseFlCounts[course]; ++j) {
      const V3 at = line.Place(line.finish() + 20 + 20 * float(j), j % 2 ? -22.0f : 22.0f, 0);
      pack->push_back({Numbered("FL", j, ".BIN"), PropModel(at, 3, 2, {128, 128, 128, 128}, 40)});
    }
  }
  pack->push_back({"SKY00.BIN", SkyModel()});
  for (int32_t v = 0; v < kCourseVariants; ++v) {
    pack->push_back({Numbered("SKY", v, "A.TM2", 1), SkyPicture(v, 0)});
    pack->push_back({Numbered("SKY", v, "B.TM2", 1), SkyPicture(v, 1)});
    pack->push_back({Numbered("SEA", v, ".TM2", 1), SkyPicture(v, 2)});
  }
  for (int32_t s = 0; s < cut.sections; ++s) {
    pack->push_back({Numbered(CourseGridNames[course][0], s, ".QCP"), GroundGrid(course, cut, s, !twoScreens)});
    pack->push_back({Numbered(CourseGridNames[course][1], s, ".QCP"), WallGrid(cut, s)});
  }
  pack->push_back({"CHK.BIN", CheckModel(course, line)});
  const int32_t points = std::min(kLinePointsMax, int32_t(line.length() / 6));
  pack->push_back({std::string(CoursePathNames[kPathNameDir]) + ".PAT", AlongLine(line, points, 0)});
  pack->push_back({std::string(CoursePathNames[kPathNameNormal]) + ".PAT", AlongLine(line, points * 3 / 4, 2)});
  char name[32];
  std::snprintf(name, sizeof name, "%s%1d%1d.PAT", CoursePathNames[kPathNameReturn], twoScreens ? 1 : 0, course);
  pack->push_back({name, AlongLine(line, points / 2, 0)});
  if (!twoScreens) pack->push_back({Numbered(CoursePathNames[kPathNameCamera], course, ".PAT"), CameraLine(cut, course)});
  if (CourseHasPitLane(course)) {
    pack->push_back({Numbered(CoursePathNames[kPathNamePit], 0, ".PAT"), PitLine(-18)});
    pack->push_back({Numbered(CoursePathNames[kPathNamePit], 1, ".PAT"), PitLine(-22)});
  }
}

}  // namespace

std::vector<std::pair<float, float>> RacerCourseOutline(int32_t course, int32_t count) {
  const CentreLine line(course);
  std::vector<std::pair<float, float>> out;
  for (int32_t i = 0; i < count; ++i) {
    const V3 p = line.At(line.length() * float(i) / float(count)).at;
    out.push_back({p.x, p.z});
  }
  return out;
}

std::vector<CourseFile> RacerCourseFiles(int32_t course) {
  const std::string dir = DiscPathOf(std::string(kCourseDir) + "X");
  const std::string base = dir.substr(0, dir.size() - 1);
  const CentreLine line(course);
  const Cut one{&line, CourseSectionCounts[0][course]};
  const Cut two{&line, CourseSectionCounts[1][course]};
  std::vector<qdx::PacEntry> models, data, split;
  AddModels(&models, course, one, true);
  AddData(&data, course, one, false);
  AddModels(&split, course, two, false);
  AddData(&split, course, two, true);
  return {{base + Numbered("CCBIN", course, ".PAC"), qdx::MakePacFile(models)},
          {base + Numbered("CC", course, ".PAC"), qdx::MakePacFile(data)},
          {base + Numbered("CCDIV", course, ".PAC"), qdx::MakePacFile(split)}};
}

void AddRacerCourses(DiscTree* tree) {
  for (int32_t c = 0; c < kCourseCount; ++c) {
    for (CourseFile& f : RacerCourseFiles(c)) tree->Add(f.path, std::move(f.data));
  }
  for (CourseFile& f : RacerCourseSharedFiles()) tree->Add(f.path, std::move(f.data));
}

std::vector<CourseFile> RacerCourseSharedFiles() {
  const std::string dir = DiscPathOf(std::string(kCourseDir) + "X");
  return {{dir.substr(0, dir.size() - 1) + "RAIL.TM2", RailPicture()}};
}

CoursePlace RacerCoursePlace(int32_t course, int32_t section, float along, float across, float up) {
  const CentreLine line(course);
  const Cut cut{&line, CourseSectionCounts[0][course]};
  const V3 p = line.Place(cut.Start(section) + cut.Length() * along, across, up);
  return {p.x, p.y, p.z};
}

}  // namespace mkdisc
