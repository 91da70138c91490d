// Set-up of the cow, yacht and tori tests: the graphics machine of the car-drawing tests with
// the sample disc's cow ground and yacht lines on the fake disc, the course objects' front-end
// services as stand-ins (cars placed by the test with their speeds, the play mode and course,
// the effects played), a section window over one section, and stand-in models (a box of one
// colour for each model name the test gives) for the pixel tests.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "racer/race/map_obj.h"
#include "racer/race/race_state.h"
#include "racer/race/tests/car_model_fixture.h"
#include "tools/mkdisc/racer_obj_paths.h"
#include "tools/model/model_writer.h"

namespace movingtest {

using Colour = std::array<float, 4>;

struct Stand {
  std::vector<Vec4> cars;  // by player index; the others stand far away
  std::vector<uint32_t> speeds;
  int32_t current = 0;
  uint8_t playMode = kPlaySingle;
  uint8_t course = 1;
  std::vector<int32_t> effects;
  std::map<std::string, Colour> boxes;  // model file names given a box, and its colour
};
inline Stand S;

// A box of 2 x 1 x 1 (x, y, z) standing on its origin, in one colour.
inline std::vector<uint8_t> BoxModel(const Colour& c) {
  namespace mw = tools::model;
  const float lo[3] = {-1, -1, -0.5f}, hi[3] = {1, 0, 0.5f};
  std::vector<mw::Vertex> v;
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      const int u = (axis + 1) % 3, w = (axis + 2) % 3;
      const int corner[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
      for (const auto& k : corner) {
        float p[3];
        p[axis] = side ? hi[axis] : lo[axis];
        p[u] = k[0] ? hi[u] : lo[u];
        p[w] = k[1] ? hi[w] : lo[w];
        mw::Vertex x;
        x.position = {p[0], p[1], p[2], 1};
        x.normal = {0, 0, 0, 0};
        x.normal[size_t(axis)] = side ? 1.0f : -1.0f;
        x.colour = {c[0], c[1], c[2], c[3]};
        v.push_back(x);
      }
    }
  }
  return mw::Write(mw::Triangles(v));
}

inline void InstallStandIns() {
  S = Stand{};
  MapObjLinkTable& l = MapObjLinks;
  l.pack_load = [](uint32_t, uint32_t) { return int32_t(0); };
  l.pack_free = [] {};
  l.model_load = [](ModelInstance** out, const char* path, RhmTexture*) {
    const auto it = S.boxes.find(Model_FileName(path));
    if (it == S.boxes.end()) return int32_t(1);
    const std::vector<uint8_t> data = BoxModel(it->second);
    return Model_Build(out, data.data(), uint32_t(data.size()), nullptr, 1);
  };
  l.model_free = [](ModelInstance** slot) {
    if (*slot != nullptr) Model_Free(*slot);
    *slot = nullptr;
  };
  l.set_player = [](int32_t p) { S.current = p; };
  l.first_player = [] { return int32_t(0); };
  l.player_car_pos = [](float* out) {
    const size_t i = size_t(S.current);
    const Vec4 far{1e6f, 0, 1e6f, 1};
    const Vec4 p = i < S.cars.size() ? S.cars[i] : far;
    out[0] = p.x, out[1] = p.y, out[2] = p.z, out[3] = p.w;
  };
  l.player_speed = [] {
    const size_t i = size_t(S.current);
    return i < S.speeds.size() ? S.speeds[i] : 0u;
  };
  l.player_car_radius = [] { return 1.0f; };
  l.play_mode = [] { return S.playMode; };
  l.course = [] { return S.course; };
  l.current_scene = [] { return int32_t(0); };
  l.play_se = [](int32_t effect) { S.effects.push_back(effect); };
}

// The window over `section` for view 0 (and view 1).
inline void Window(int32_t section) {
  ObjWindow = ObjSectionWindow{0, {section, section}, {section, section}};
}

class MovingObjTest : public carmodeltest::CarDrawTest {
 protected:
  void SetUp() override {
    CarDrawTest::SetUp();
    for (const mkdisc::CourseFile& f : mkdisc::RacerObjPathFiles()) disc_->files["cdrom0:\\" + f.path + ";1"] = f.data;
    InstallStandIns();
    Race = RaceState{};
    Race.signal.countdown = 4.0f;  // not started
  }
  void TearDown() override {
    myOb_ReleaseAll();
    MapObjLinks = {};
    Race = RaceState{};
    ModelCache_Reset();
    CarDrawTest::TearDown();
  }
};

}  // namespace movingtest
