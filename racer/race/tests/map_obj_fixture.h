// Set-up of the course-object tests: the front end's services as stand-ins over a few cars the
// test places (positions, speeds), the play mode, course and scene it chooses and the effects
// asked for; no models are loaded. Also flat collision grids for the props to land on and
// walls for them to bounce off.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "racer/core/settings.h"
#include "racer/qdx/qdx_math.h"
#include "racer/qdx/rhm/rhm_qcp.h"
#include "racer/race/course.h"
#include "racer/race/map_obj.h"
#include "racer/race/map_obj_fixtures.h"
#include "racer/race/map_obj_props.h"
#include "racer/race/race_state.h"
#include "tools/qcp/qcp_writer.h"

namespace objtest {

struct FakeFront {
  std::vector<Vec4> cars = std::vector<Vec4>(16, Vec4{5000, 0, 5000, 1});
  std::vector<uint32_t> speeds = std::vector<uint32_t>(16, 0);
  int32_t player = 0;
  uint8_t playMode = kPlaySingle;
  uint8_t course = 1;
  int32_t scene = 1;
  float radius = 2.0f;
  std::vector<int32_t> effects;
};
inline FakeFront Front;

inline void InstallFakeFront() {
  Front = FakeFront{};
  MapObjLinks.pack_load = [](uint32_t, uint32_t) { return int32_t(0); };
  MapObjLinks.pack_free = [] {};
  MapObjLinks.model_load = [](ModelInstance**, const char*, RhmTexture*) { return int32_t(0); };
  MapObjLinks.model_free = [](ModelInstance** slot) { *slot = nullptr; };
  MapObjLinks.set_player = [](int32_t p) { Front.player = p; };
  MapObjLinks.first_player = [] { return int32_t(0); };
  MapObjLinks.player_car_pos = [](float* out) {
    const Vec4& v = Front.cars[size_t(Front.player)];
    out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
  };
  MapObjLinks.player_speed = [] { return Front.speeds[size_t(Front.player)]; };
  MapObjLinks.player_car_radius = [] { return Front.radius; };
  MapObjLinks.play_mode = [] { return Front.playMode; };
  MapObjLinks.course = [] { return Front.course; };
  MapObjLinks.current_scene = [] { return Front.scene; };
  MapObjLinks.play_se = [](int32_t e) { Front.effects.push_back(e); };
}

// The window of view 0 on `section` (and the next one), as a draw leaves it.
inline void Window(int32_t section, int32_t count = 14) {
  ObjWindow = ObjSectionWindow{};
  ObjWindow.current[0] = ObjWindow.current[1] = ObjWindow.next[1] = -100;
  myOb_DrawAll(section, count, 0, 0);
}

// A square of two triangles at height y (world, y down) facing `down` (1: a ray cast downward
// hits it, the ground; 0: upward).
inline void Square(tools::qcp::Grid* g, float x0, float z0, float x1, float z1, float y) {
  tools::qcp::Triangle a{{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {0, 0, 0}};
  tools::qcp::Triangle b{{x0, y, z0}, {x1, y, z1}, {x0, y, z1}, {0, 0, 0}};
  for (tools::qcp::Triangle* t : {&a, &b}) {
    // Ground faces down: (p1 - p0) x (p2 - p0) along +y.
    tools::qcp::FaceNormal(*t);
    if (t->normal[1] < 0) std::swap(t->p1, t->p2), tools::qcp::FaceNormal(*t);
    g->triangles.push_back(*t);
  }
}

// A wall across x = `x` (facing +x: hit by rays travelling toward +x), y from -10 to 10.
inline void WallAt(tools::qcp::Grid* g, float x, float z0, float z1) {
  tools::qcp::Triangle a{{x, -10, z0}, {x, 10, z0}, {x, 10, z1}, {0, 0, 0}};
  tools::qcp::Triangle b{{x, -10, z0}, {x, 10, z1}, {x, -10, z1}, {0, 0, 0}};
  for (tools::qcp::Triangle* t : {&a, &b}) {
    tools::qcp::FaceNormal(*t);
    if (t->normal[0] < 0) std::swap(t->p1, t->p2), tools::qcp::FaceNormal(*t);
    g->triangles.push_back(*t);
  }
}

inline RhmQcpGrid* Build(tools::qcp::Grid g) {
  g.cellSize = 16;
  g.x0 = -8, g.x1 = 8, g.z0 = -8, g.z1 = 8;
  tools::qcp::BinTriangles(g);
  const std::vector<uint8_t> image = tools::qcp::WriteQcp(g);
  return RhmQcp_Parse(image.data(), uint32_t(image.size()));
}

// The race's course record with `count` sections and no grids; tests give sections grids.
class ObjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QdxMath_InitSin();
    InstallFakeFront();
    course_ = new CourseRecord{};
    course_->sectionCount = 14;
    Race = RaceState{};
    Race.courseRecord = course_;
  }
  void TearDown() override {
    myOb_ReleaseAll();
    for (CourseGrids& g : course_->grids) {
      if (g.gridAt) RhmQcp_Free(g.gridAt);
      if (g.gridKb) RhmQcp_Free(g.gridKb);
    }
    delete course_;
    Race = RaceState{};
    MapObjLinks = {};
    ObjWindow = ObjSectionWindow{};
  }
  // Flat ground at y over the whole grid area in the section, or over a square of it.
  void Ground(int32_t section, float y, float x0 = -120, float z0 = -120, float x1 = 120, float z1 = 120) {
    tools::qcp::Grid g;
    Square(&g, x0, z0, x1, z1, y);
    course_->grids[section].gridAt = Build(g);
  }
  void Wall(int32_t section, float x) {
    tools::qcp::Grid g;
    WallAt(&g, x, -120, 120);
    course_->grids[section].gridKb = Build(g);
  }
  CourseRecord* course_ = nullptr;
};

}  // namespace objtest
