#include "tools/mkdisc/racer_pit.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "tools/mkdisc/racer_files.h"
#include "tools/model/model_writer.h"
#include "tools/qdx/pac_writer.h"

namespace mkdisc {

const uint32_t kPitWorkFrames[5] = {540, 480, 490, 480, 470};
const uint8_t kPitCrewColour[3] = {16, 32, 120};
const uint8_t kPitFigureColour[3] = {124, 60, 10};
const uint8_t kPitDrillColour[3] = {110, 96, 20};

namespace {

namespace mw = tools::model;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kNoTexture = 99;  // past the (empty) texture table: drawn untextured
constexpr int32_t kCrewLastKey[5] = {20, 32, 36, 29, 35};
constexpr int32_t kCrewHand = 23;
constexpr int32_t kFigureKeys = 12;

mw::V4 Colour(const uint8_t rgb[3]) { return {float(rgb[0]), float(rgb[1]), float(rgb[2]), 128}; }

// Boxes of triangles with face normals, each vertex bound to one bone.
struct Parts {
  mw::Geometry geometry;
  std::vector<int32_t> bones;

  void Box(mw::V4 lo, mw::V4 hi, mw::V4 colour, int32_t bone) {
    const float x[2] = {lo[0], hi[0]}, y[2] = {lo[1], hi[1]}, z[2] = {lo[2], hi[2]};
    // Per face: the axis, its side, and the two other axes in counter-clockwise order.
    for (int axis = 0; axis < 3; ++axis) {
      for (int side = 0; side < 2; ++side) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const int order[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 6; ++k) {
          const int a = order[side == 0 ? 5 - k : k][0], b = order[side == 0 ? 5 - k : k][1];
          int pick[3];
          pick[axis] = side, pick[u] = a, pick[v] = b;
          mw::Vertex vx;
          vx.position = {x[pick[0]], y[pick[1]], z[pick[2]], 1};
          vx.normal = {0, 0, 0, 0};
          vx.normal[size_t(axis)] = side == 0 ? -1.0f : 1.0f;
          vx.colour = colour;
          geometry.vertices.push_back(vx);
          bones.push_back(bone);
        }
      }
    }
  }
};

// A standing figure 1.75 high on the ground (y down), facing -z, with its arm at the hand node.
Parts Figure(mw::V4 overall) {
  Parts p;
  const mw::V4 dark = {40, 40, 40, 128}, white = {120, 120, 120, 128};
  p.Box({-0.22f, -0.8f, -0.12f, 0}, {0.22f, 0, 0.12f, 0}, dark, 0);            // legs
  p.Box({-0.27f, -1.5f, -0.15f, 0}, {0.27f, -0.8f, 0.15f, 0}, overall, 0);     // overalls
  p.Box({-0.13f, -1.75f, -0.13f, 0}, {0.13f, -1.5f, 0.13f, 0}, white, 0);      // helmet
  p.Box({-0.07f, -0.07f, -0.35f, 0}, {0.07f, 0.07f, 0.05f, 0}, overall, 1);     // arm and hand
  return p;
}

// The skinned model of a figure with `nodes` nodes, the arm bound to node `hand`, and its keyed
// motion at the key times given.
Bytes FigureModel(mw::V4 overall, int32_t nodes, int32_t hand, const std::vector<uint32_t>& times) {
  const Parts parts = Figure(overall);
  mw::Model m;
  mw::Material mat;
  mat.texture = kNoTexture;
  mat.geometries.push_back(parts.geometry);
  m.shapes.push_back({{mat}});
  m.skin = true;
  for (uint32_t v = 0; v < parts.bones.size(); ++v) {
    mw::Weight w;
    w.vertex = v;
    const int32_t b = parts.bones[v];
    w.bones = {b, b, b, b};
    m.weights.push_back(w);
  }
  const mw::M4 identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  m.baseMatrices = {identity, identity};
  m.boneNodes = {0, hand};
  m.hierarchy = true;
  m.nodes.resize(size_t(nodes));
  for (int32_t n = 1; n < nodes; ++n) m.nodes[size_t(n)].parent = 0;
  m.nodes[0].shape = 0;
  m.anime = true;
  mw::Track body, arm;
  body.node = 0;
  arm.node = hand;
  for (size_t k = 0; k < times.size(); ++k) {
    const float a = float(k) * 1.3f;
    mw::Key b, h;
    b.time = h.time = times[k];
    b.value.translation = {0, -0.05f * float(k % 2), 0, 0};
    h.value.translation = {0.32f, -1.15f + 0.15f * std::sin(a), -0.2f + 0.1f * std::cos(a), 0};
    body.keys.push_back(b);
    arm.keys.push_back(h);
  }
  m.tracks = {body, arm};
  return mw::Write(m);
}

// Keys 0-3 waiting, 4..K the work over `work` frames, K..K + 2 done.
std::vector<uint32_t> CrewTimes(int32_t last, uint32_t work) {
  std::vector<uint32_t> t = {0, 8, 16, 24};
  for (int32_t k = 4; k <= last; ++k) t.push_back(30 + work * uint32_t(k - 4) / uint32_t(last - 4));
  t.push_back(t.back() + 10);
  t.push_back(t.back() + 10);
  return t;
}

Bytes Drill() {
  Parts p;
  const mw::V4 c = Colour(kPitDrillColour);
  p.Box({-0.06f, -0.16f, -0.3f, 0}, {0.06f, -0.04f, 0.1f, 0}, c, 0);   // body and bit
  p.Box({-0.04f, -0.04f, -0.02f, 0}, {0.04f, 0.12f, 0.06f, 0}, c, 0);   // grip
  return mw::Write(mw::Triangles(p.geometry.vertices));
}

}  // namespace

Bytes RacerPitPack() {
  std::vector<qdx::PacEntry> pack;
  for (int32_t m = 0; m < 5; ++m) {
    const int32_t nodes = m == 0 ? 2 : kCrewHand + 1;
    const std::vector<uint32_t> times = CrewTimes(kCrewLastKey[m], kPitWorkFrames[m]);
    char name[16];
    std::snprintf(name, sizeof name, "PIT%02d.BIN", int(m));
    pack.push_back({name, FigureModel(Colour(kPitCrewColour), nodes, nodes - 1, times)});
  }
  pack.push_back({"DRILL.bin", Drill()});
  for (int32_t i = 0; i < 3; ++i) {
    std::vector<uint32_t> times;
    for (int32_t k = 0; k < kFigureKeys; ++k) times.push_back(uint32_t(k) * 12);
    char name[16];
    std::snprintf(name, sizeof name, "RQ%02d.BIN", int(i));
    pack.push_back({name, FigureModel(Colour(kPitFigureColour), 2, 1, times)});
  }
  return qdx::MakePacFile(pack);
}

void AddRacerPit(DiscTree* tree) {
  tree->Add(DiscPathOf("cdrom0:\\ZEPT\\DATA\\PIT\\PIT.PAC"), RacerPitPack());
}

}  // namespace mkdisc
