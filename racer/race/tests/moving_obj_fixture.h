// Set-up of the cow, yacht and tori tests: the graphics machine of the car-drawing tests with
// the sample disc's cow ground and yacht lines on the fake disc, the course objects' front end
// of the course-object tests (objtest::Front: the cars, their speeds, the play mode and course,
// the effects played) with stand-in models (a box of one colour for each model name the test
// gives) for the pixel tests, and a section window over one section.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "racer/race/map_obj.h"
#include "racer/race/race_state.h"
#include "racer/race/tests/car_model_fixture.h"
#include "racer/race/tests/map_obj_fixture.h"
#include "tools/mkdisc/racer_obj_paths.h"
#include "tools/model/model_writer.h"

namespace movingtest {

using Colour = std::array<float, 4>;

// Model file names given a box, and its colour.
inline std::map<std::string, Colour> Boxes;

// A box of 2 x 1 x 1 (x, y, z) standing on its origin, in one colour.
inline std::vector<uint8_t> BoxModel(const Colour& c) {
  namespace mw = tools::model;
  std::vector<mw::Vertex> v;
  mw::AddBox(&v, {-1, -1, -0.5f, 0}, {1, 0, 0.5f, 0}, {c[0], c[1], c[2], c[3]});
  return mw::Write(mw::Triangles(v));
}

// The course objects' front end (objtest::Front), loading a box for each name in Boxes.
inline void InstallStandIns() {
  objtest::InstallFakeFront();
  Boxes.clear();
  MapObjLinks.model_load = [](ModelInstance** out, const char* path, RhmTexture*) {
    const auto it = Boxes.find(Model_FileName(path));
    if (it == Boxes.end()) return int32_t(1);
    const std::vector<uint8_t> data = BoxModel(it->second);
    return Model_Build(out, data.data(), uint32_t(data.size()), nullptr, 1);
  };
  MapObjLinks.model_free = [](ModelInstance** slot) {
    if (*slot != nullptr) Model_Free(*slot);
    *slot = nullptr;
  };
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
