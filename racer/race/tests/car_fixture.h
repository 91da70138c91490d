// Set-up of the car tests: a fresh car on a flat stand-in ground, path lines written by the
// path-line tool, and the player's input put in place as the input layer would.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/memory.h"
#include "racer/core/input.h"
#include "racer/core/sound.h"
#include "racer/qdx/qdx_math.h"
#include "racer/race/camera.h"
#include "racer/race/car.h"
#include "racer/race/car_control.h"
#include "racer/race/car_params.h"
#include "racer/race/car_update.h"
#include "tools/pat/pat_writer.h"

namespace cartest {

// The course contact the race runs between the two passes, reduced to a flat ground at the
// height `y`: every wheel touches road (ground kind 0, material 0) and nothing is hit.
inline void HoldOnGround(CarRecord* car, float y) {
  for (int32_t i = 0; i < kCarWheels; ++i) {
    car->wheels[i].contact = 1;
    car->groundKind[i] = 0;
    car->objectContact[i] = -1;
  }
  car->material = 0;
  Car_Position(car).y = y;
  car->collisionPosition = Car_Position(car);
}

// Turns the car's rows so that its nose points along the level direction `nose`.
inline void FaceAlong(CarRecord* car, Vec4 nose) {
  nose.y = 0;
  Vu0_Normalize(nose, nose);
  Vec4 heading{-nose.x, 0, -nose.z, 0};
  car->matrix.row[2] = heading;
  car->matrix.row[1] = Vec4{0, 1, 0, 0};
  Vu0_Cross(car->matrix.row[0], car->matrix.row[1], heading);
  car->travel = car->cameraHeading = heading;
}

class CarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ee::ResetMemory();
    // Player cars queue their sounds; the client starts afresh on the new memory.
    SoundClient = SoundClientState{};
    SoundRows = nullptr;
    QdxMath_InitSin();
    Car_LoadParams();
    CarDrivers = CarDriverState{1.0f, 0, 0};
    Input = InputModule{};
    Cameras = CameraState{};
  }
  void TearDown() override {
    for (PathLine* l : lines_) Path_Free(l);
    CarDrivers = CarDriverState{1.0f, 0, 0};
    Input = InputModule{};
  }
  // A car of the kind, racing at the origin with its nose towards -z.
  void Make(CarRecord* car, int32_t kind, int32_t model = 0, int32_t index = 0, int32_t gearMode = 1) {
    *car = CarRecord{};
    Car_Init(car, 3, model, 0, index, kind, 0, 0, gearMode);
    Car_SetControlState(car, kCarRacing);
    HoldOnGround(car, 0);
  }
  // One frame of the race for one car on the flat ground.
  static void Frame(CarRecord* car, float groundY = 0) {
    Car_Update(car);
    HoldOnGround(car, groundY);
    Car_Simulate(car);
  }
  // The player's pedals (0..127), steering (-128..127) and keys.
  static void Pad(int player, int accelerator, int brake, int steering, uint32_t held = 0, uint32_t pressed = 0) {
    InputState& s = Input.player[player].state;
    s.accelerator = uint8_t(accelerator);
    s.brake = uint8_t(brake);
    s.steering = int16_t(steering);
    s.held = held;
    s.pressed = pressed;
  }
  PathLine* Line(const std::vector<tools::pat::Point>& points) {
    const std::vector<uint8_t> file = tools::pat::Write(points);
    PathLine* line = nullptr;
    EXPECT_EQ(Path_FromData(&line, file.data(), uint32_t(file.size())), 0u);
    if (line) lines_.push_back(line);
    return line;
  }
  // A straight line along -z from z = 0, one point every `step`.
  PathLine* Straight(int32_t points, float step, float x = 0) {
    std::vector<tools::pat::Point> p;
    for (int32_t i = 0; i < points; ++i) p.push_back({x, 0, -step * float(i), 1});
    return Line(p);
  }
  std::vector<PathLine*> lines_;
};

}  // namespace cartest
