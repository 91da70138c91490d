// Set-up of the car-model and car-effect tests: the graphics machine of the model tests with the
// sample disc's car packs and effect pack on the fake disc, the race lights, a 128 x 128 scene
// seen from straight above, and car records placed in it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "racer/qdx/rhm/rhm_light.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_surf.h"
#include "racer/qdx/rhm/rhm_view.h"
#include "racer/race/car.h"
#include "racer/race/car_params.h"
#include "racer/race/race_light.h"
#include "racer/race/tests/model_fixture.h"
#include "tools/mkdisc/racer_cars.h"

namespace carmodeltest {

// The car packs and the effect pack, made once.
inline const std::vector<mkdisc::CourseFile>& CarFiles() {
  static const std::vector<mkdisc::CourseFile> made = mkdisc::RacerCarFiles();
  return made;
}

constexpr int32_t kSize = 128;
constexpr float kEyeHeight = 10;  // the camera above the ground, looking down
constexpr float kZoom = 100;      // pixels per unit at distance 1
const uint8_t kClear[4] = {0, 60, 0, 0x80};

class CarDrawTest : public racetest::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    for (const mkdisc::CourseFile& f : CarFiles()) disc_->files["cdrom0:\\" + f.path + ";1"] = f.data;
    Light_Reset();
  }
  // Colour and depth targets cleared, drawn into from above: world x to the right, world z
  // upwards on the picture (the car's nose, along -z, points down the picture).
  void Scene() {
    if (colour_ == nullptr) {
      colour_ = Target(kRhmPsmCt32, kSize, kSize);
      depth_ = Target(kRhmPsmZ32, kSize, kSize);
    }
    ASSERT_EQ(RhmTex_Bind(nullptr, 1), 0);
    ASSERT_EQ(RhmTarget_Set(colour_, depth_), 0);
    ASSERT_EQ(RhmScreen_Clear(kClear, 0, 3), 0);
    const RhmVec4 camera[4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, -kEyeHeight, 0, 1}};
    RhmView_SetCamera(camera);
    const RhmMatrix vs = {{{kZoom, 0, 0, 0}, {0, kZoom, 0, 0}, {2048, 2048, 0, 1}, {0, 0, 1e6f, 0}}};
    RhmView_SetViewScreen(&vs);
    RhmState_SetTest(1, 5, 0x80, 0, 0, 0, 2);
  }
  // The pixel a world point lands on.
  static void Project(float x, float y, float z, int* px, int* py) {
    const float d = y + kEyeHeight;
    *px = int(kSize / 2 + kZoom * x / d);
    *py = int(kSize / 2 - kZoom * z / d);
  }
  uint32_t At(float x, float y, float z) {
    int px = 0, py = 0;
    Project(x, y, z, &px, &py);
    return Pixel(colour_, uint32_t(px), uint32_t(py)) & 0xffffff;
  }
  static uint32_t ClearRgb() { return uint32_t(kClear[0]) | uint32_t(kClear[1]) << 8 | uint32_t(kClear[2]) << 16; }
  // The picture as letters, for a failing test's message: '.' clear, else the strongest channel.
  std::string Map() {
    std::string s;
    for (int y = 0; y < kSize; y += 2) {
      for (int x = 0; x < kSize; ++x) {
        const uint32_t p = Pixel(colour_, uint32_t(x), uint32_t(y)) & 0xffffff;
        const int r = p & 0xff, g = (p >> 8) & 0xff, b = (p >> 16) & 0xff;
        char ch = '.';
        if (p != ClearRgb()) ch = r >= g && r >= b ? 'r' : g >= b ? 'g' : 'b';
        if (p != ClearRgb() && r + g + b < 120) ch = '#';
        s += ch;
      }
      s += '\n';
    }
    return s;
  }
  // A car of the model at (x, 0, z) heading along -z (nose down the picture), level.
  static CarRecord Car(int32_t model, float x = 0, float z = 0) {
    CarRecord car{};
    car.model = model;
    car.kind = kCarPlayer;
    car.gear = car.previousGear = 1;
    car.view = 1;
    car.matrix.row[0] = Vec4{1, 0, 0, 0};
    car.matrix.row[1] = Vec4{0, 1, 0, 0};
    car.matrix.row[2] = Vec4{0, 0, 1, 0};
    car.matrix.row[3] = Vec4{x, 0, z, 1};
    car.previousMatrix = car.matrix;
    Mat4_Identity(car.tiltMatrix);
    car.collisionPosition = car.matrix.row[3];
    for (int i = 0; i < 4; ++i) car.bodyColour[i] = 128;
    car.courseDirection = 1;
    const CarModelTables& t = Car_ModelTables(model);
    for (int i = 0; i < kCarWheels; ++i) {
      car.wheelHubs[i] = t.wheelHubs[i];
      car.wheelContacts[i] = t.wheelContacts[i];
    }
    car.wheelRadius = t.wheelRadius;
    return car;
  }

  RhmTexture* colour_ = nullptr;
  RhmTexture* depth_ = nullptr;
};

}  // namespace carmodeltest
