// The car record's set-up and per-frame passes on a flat stand-in ground: handling values and
// per-model tables, automatic gears, the pad driver steering, accelerating, braking and
// shifting, the computer and pit-lane drivers, the dynamics' edge cases and the accessors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "racer/race/car_camera.h"
#include "racer/race/car_dynamics.h"
#include "racer/race/tests/car_fixture.h"

namespace {

using cartest::CarTest;

TEST_F(CarTest, HandlingValuesAreCopiedExactlyFromTheCarsParameterSet) {
  struct Row {
    int32_t model;
    float coast, brake, sensitivity, ratio7, rate1, rate6, top4, top7;
  } rows[] = {
      {0, 0.47f, 1.11f, 1.54f, 0.34f, 0.05f, 0.01324f, 0.935345f, 1.40086f},
      {1, 0.6789f, 1.17f, 1.62f, 0.34f, 0.135f, 0.05324f, 0.892241f, 1.33621f},
      {2, 0.74f, 1.28f, 1.61f, 0.33f, 0.04f, 0.00524f, 0.935345f, 1.44397f},
      {3, 0.47f, 1.11f, 1.02f, 0.34f, 0.05f, 0.01324f, 0.939655f, 1.40086f},
      {4, 0.47f, 1.11f, 1.49f, 0.385f, 0.05f, 0.01324f, 0.939655f, 1.30603f},
  };
  for (const Row& r : rows) {
    for (int32_t kind : {kCarPlayer, kCarComputer}) {
      CarRecord car;
      Make(&car, kind, r.model);
      const CarHandling& h = car.handling;
      EXPECT_EQ(h.mass, 800.0f);
      EXPECT_EQ(h.steerRange, 0.386f);
      EXPECT_EQ(h.coast, r.coast) << r.model;
      EXPECT_EQ(h.brakePower, r.brake) << r.model;
      EXPECT_EQ(h.speedSensitivity, r.sensitivity) << r.model;
      EXPECT_EQ(h.gearRatio[0], 0.0f);
      EXPECT_EQ(h.gearRatio[7], r.ratio7) << r.model;
      EXPECT_EQ(h.gearRate[1], r.rate1) << r.model;
      EXPECT_EQ(h.gearRate[6], r.rate6) << r.model;
      EXPECT_EQ(h.gearTop[4], r.top4) << r.model;
      EXPECT_EQ(h.gearTop[7], r.top7) << r.model;
      EXPECT_EQ(car.groundPull, 0.0001f * 9.8f * 800.0f);
      EXPECT_EQ(car.wheelRadius, CarModelTable[r.model].wheelRadius);
    }
    EXPECT_EQ(CarPlayerParams[r.model].tag, kCarParamsTag);
    EXPECT_EQ(CarPlayerParams[r.model].size, 124u);
    EXPECT_EQ(std::memcmp(&CarPlayerParams[r.model], &CarCpuParams[r.model], sizeof(CarParams)), 0);
  }
}

TEST_F(CarTest, PerModelTablesPlaceTheWheelsAndBodyBox) {
  struct Row {
    int32_t model;
    Vec4 hub0, hub3;
    float contactRearX, boxZ1, radius, slip, gain, keep, travel, display;
  } rows[] = {
      {0, {-0.89f, 0.27f, 1.4f, 0}, {0.682f, 0.324f, -1.47f, 0}, 0.894f, 2.3793f, 0.317f, 0.0085f, 2.5f, 0.753f, 2.0f, 0.7f},
      {2, {-0.7701f, 0.3316f, 1.5916f, 0}, {0.7701f, 0.3316f, -0.9669f, 0}, 0.761f, 2.563f, 0.2782f, 0.009f, 2.46f,
       0.743f, 0.8f, 0.2f},
      {4, {-0.64f, 0.2607f, 1.2091f, 0}, {0.6197f, 0.2752f, -1.304f, 0}, 0.606f, 1.5946f, 0.1749f, 0.0145f, 2.0f,
       0.643f, 1.3f, 0.7f},
  };
  for (const Row& r : rows) {
    CarRecord car;
    Make(&car, kCarPlayer, r.model);
    EXPECT_EQ(std::memcmp(&car.wheelHubs[0], &r.hub0, sizeof(Vec4)), 0) << r.model;
    EXPECT_EQ(std::memcmp(&car.wheelHubs[3], &r.hub3, sizeof(Vec4)), 0) << r.model;
    EXPECT_EQ(car.wheelContacts[0].x, r.hub0.x);
    EXPECT_EQ(car.wheelContacts[0].y, 0.0f);
    EXPECT_EQ(car.wheelContacts[2].x, -r.contactRearX) << r.model;
    EXPECT_EQ(car.wheelContacts[3].x, r.contactRearX) << r.model;
    EXPECT_EQ(car.wheelContacts[3].z, r.hub3.z);
    EXPECT_EQ(car.bodyBox[0].z, r.boxZ1) << r.model;
    const CarModelTables& t = CarModelTable[r.model];
    EXPECT_EQ(t.wheelRadius, r.radius);
    EXPECT_EQ(t.sideSlipLoss, r.slip);
    EXPECT_EQ(t.momentumGain, r.gain);
    EXPECT_EQ(t.momentumKeep, r.keep);
    EXPECT_EQ(t.suspensionTravel, r.travel);
    EXPECT_EQ(t.steerDisplayFactor, r.display);
  }
}

TEST_F(CarTest, ResetPutsTheCarOnItsStartWithEverythingAtRest) {
  CarRecord car;
  Make(&car, kCarComputer, 1, 5);
  car.lapsDone = 2;
  car.speed = 1;
  car.gear = 5;
  car.controlState = kCarSpinning;
  Car_ResetRun(&car, Vec4{3, 4, 5, 1});
  EXPECT_EQ(Car_Position(&car).x, 3);
  EXPECT_EQ(car.collisionPosition.z, 5);
  EXPECT_EQ(car.lapsDone, 0);
  EXPECT_EQ(car.lapPhase, 1);
  EXPECT_EQ(car.gear, 1);
  EXPECT_EQ(car.engineSpeed, 3000.0f);
  EXPECT_EQ(car.controlState, kCarOnGrid);
  EXPECT_EQ(car.aheadDistance, -1.0f);
  EXPECT_EQ(car.material, -1);
  EXPECT_EQ(car.groundKind[2], -1);
  EXPECT_EQ(car.savedViewFlag, 1);
  EXPECT_EQ(car.bodyColour[3], 255.0f);
  EXPECT_EQ(car.replayDirector.spotEnd, 1);
  EXPECT_EQ(car.gearCue, -1);
  EXPECT_TRUE(car.mute);
  EXPECT_EQ(car.travel.z, 1.0f);
  EXPECT_EQ(car.gearMode, 1);  // computer cars always shift automatically
}

TEST_F(CarTest, AutomaticGearsChangeAtTheTopSpeedLessAMargin) {
  CarRecord car;
  Make(&car, kCarPlayer);
  const float* top = car.handling.gearTop;
  struct Case {
    float speed;
    uint8_t gear;
  } cases[] = {{0, 1}, {top[1] - 0.0701f, 1}, {top[1] - 0.07f, 2}, {top[3] - 0.07f, 4},
               {top[6] - 0.0701f, 6}, {top[6] - 0.07f, 7}, {5.0f, 7}};
  for (const Case& c : cases) {
    car.gear = 3;
    car.speed = c.speed;
    Car_SelectGearAuto(&car);
    EXPECT_EQ(car.gear, c.gear) << c.speed;
    EXPECT_EQ(car.gearChanged, c.gear != 3 ? 1 : 0) << c.speed;
    EXPECT_EQ(car.previousGear, 3);
  }
}

TEST_F(CarTest, PadSteeringMovesInStepsOf38) {
  struct Case {
    int input;
    float steer;
  } cases[] = {{0, 0}, {18, 0}, {19, 38 / 127.0f}, {-19, -38 / 127.0f}, {57, 76 / 127.0f},
               {127, 114 / 127.0f}, {-128, -114 / 127.0f}};
  for (const Case& c : cases) {
    CarRecord car;
    Make(&car, kCarPlayer);
    Pad(0, 200, 0, c.input);
    Car_ControlPad(&car);
    EXPECT_FLOAT_EQ(car.steer, c.steer) << c.input;
    EXPECT_EQ(car.throttle, 1.0f);  // pedal values above 127 are full
  }
}

TEST_F(CarTest, PadCarAcceleratesThroughTheGearsAndBrakesToAStop) {
  CarRecord car;
  Make(&car, kCarPlayer);
  Pad(0, 127, 0, 0);
  float last = 0;
  uint8_t highest = 1;
  for (int32_t f = 0; f < 600; ++f) {
    const float before = car.speed;
    Frame(&car);
    uint8_t expected = 7;
    for (uint8_t g = 1; g <= 6; ++g) {
      if (before < car.handling.gearTop[g] - 0.07f) {
        expected = g;
        break;
      }
    }
    ASSERT_EQ(car.gear, expected) << "frame " << f << " speed " << before;
    ASSERT_GE(car.speed, last - 1e-6f) << "frame " << f;
    last = car.speed;
    highest = std::max(highest, car.gear);
  }
  EXPECT_GE(highest, 5);
  EXPECT_GT(car.engineSpeed, 3000.0f);
  EXPECT_LT(Car_Position(&car).z, -100.0f);  // the nose points to -z
  EXPECT_NEAR(Car_Position(&car).x, 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(car.displaySpeed, car.speed * 209 * 0.54f);
  Pad(0, 0, 127, 0);
  int32_t frames = 0;
  while (car.speed > 0 && frames < 600) {
    Frame(&car);
    ASSERT_GE(car.speed, 0.0f);
    ++frames;
  }
  EXPECT_EQ(car.speed, 0.0f);
  EXPECT_LT(frames, 200);
  const float stopped = Car_Position(&car).z;
  for (int32_t f = 0; f < 10; ++f) Frame(&car);
  EXPECT_EQ(Car_Position(&car).z, stopped);
}

TEST_F(CarTest, PadSteeringTurnsTheCarEachWayAlike) {
  float x[2];
  for (int32_t side = 0; side < 2; ++side) {
    CarRecord car;
    Make(&car, kCarPlayer);
    Pad(0, 127, 0, 0);
    for (int32_t f = 0; f < 120; ++f) Frame(&car);
    Pad(0, 127, 0, side == 0 ? 127 : -128);
    for (int32_t f = 0; f < 60; ++f) Frame(&car);
    x[side] = Car_Position(&car).x;
    EXPECT_GT(std::fabs(car.matrix.row[2].x), 0.2f);
  }
  EXPECT_LT(x[0], -5.0f);  // steering right turns the nose towards -x
  EXPECT_NEAR(x[1], -x[0], 1e-3f);
}

TEST_F(CarTest, ManualGearsFollowTheShiftKeys) {
  CarRecord car;
  Make(&car, kCarPlayer, 0, 0, 0);
  struct Step {
    uint32_t held, pressed;
    uint8_t gear;
    uint8_t changed;
    int16_t shiftKey;
  } steps[] = {
      {kVbShiftUp, kVbShiftUp, 2, 1, 1},
      {kVbShiftUp, 0, 2, 0, 1},
      {0, kVbShiftUp | kVbShiftDown, 3, 1, 0},  // up wins
      {kVbShiftDown, kVbShiftDown, 2, 1, 2},
      {kVbShiftDown | kVbShiftUp, 0, 2, 0, 0},
      {0, kVbShiftDown, 1, 1, 0},
      {0, kVbShiftDown, 1, 0, 0},  // not below first
  };
  for (const Step& s : steps) {
    Pad(0, 0, 0, 0, s.held, s.pressed);
    const int16_t before = car.shiftKey;
    Car_ControlPad(&car);
    EXPECT_EQ(car.gear, s.gear);
    EXPECT_EQ(car.gearChanged, s.changed);
    EXPECT_EQ(car.shiftKey, s.shiftKey);
    EXPECT_EQ(car.previousShiftKey, before);
  }
  car.gear = 7;
  Pad(0, 0, 0, 0, 0, kVbShiftUp);
  Car_ControlPad(&car);
  EXPECT_EQ(car.gear, 7);
}

TEST_F(CarTest, ViewKeysChooseTheViewOnceTheCameraSettled) {
  CarRecord car;
  Make(&car, kCarPlayer);
  Cameras.cameras[0].blend = 0.3f;
  Pad(0, 0, 0, 0, 0, kVbView3);
  Car_ControlPad(&car);
  EXPECT_EQ(car.view, 1);
  Cameras.cameras[0].blend = 0.4f;
  Pad(0, 0, 0, 0, 0, kVbView1 | kVbView4);
  Car_ControlPad(&car);
  EXPECT_EQ(car.view, 3);  // the later key wins
  car.controlState = kCarInFlight;
  Pad(0, 0, 0, 0, 0, kVbView1);
  Car_ControlPad(&car);
  EXPECT_EQ(car.view, 3);
}

TEST_F(CarTest, WithEveryWheelInTheAirTheSpeedOnlyDecays) {
  CarRecord car;
  Make(&car, kCarPlayer);
  car.speed = 0.8f;
  car.gear = 4;
  car.throttle = 1;
  for (CarWheel& w : car.wheels) w.contact = 0;
  Car_EngineStep(&car);
  EXPECT_FLOAT_EQ(car.speed, 0.8f - car.handling.gearRate[4] * 0.8f);
}

TEST_F(CarTest, SpeedHeldInThePitAndOnTheGrid) {
  CarRecord car;
  Make(&car, kCarPlayer);
  car.speed = 0.3f;
  car.throttle = 1;
  car.brake = 1;
  car.controlState = kCarPitFrozen;
  Car_EngineStep(&car);
  EXPECT_EQ(car.speed, 0.3f);
  car.controlState = kCarOnGrid;
  Car_EngineStep(&car);
  EXPECT_EQ(car.speed, 0.0f);
  EXPECT_GT(car.engineTarget, 16000.0f);  // revs with the throttle
}

TEST_F(CarTest, SlipstreamOnlyInTheTopGearsBehindANearCar) {
  struct Case {
    uint8_t gear;
    float ahead, nearAverage;
    bool boosted;
  } cases[] = {{5, 20, 0.9f, false}, {6, 20, 0.9f, true}, {7, 40, 0.3f, true},
               {7, 41, 0.9f, false}, {7, 20, 0.2f, false}, {7, -1, 0.9f, false}};
  for (const Case& c : cases) {
    CarRecord car;
    Make(&car, kCarPlayer);
    car.gear = c.gear;
    car.speed = 1;
    car.throttle = 1;
    car.aheadDistance = c.ahead;
    car.nearAverage = c.nearAverage;
    Car_EngineStep(&car);
    EXPECT_EQ(car.boost > 1.0f, c.boosted) << int(c.gear) << " " << c.ahead;
    EXPECT_EQ(car.pull > 1.0f, c.boosted);
  }
}

TEST_F(CarTest, ComputerThrottleGrowsWithTheSlotOnTheFirstLap) {
  PathLine* line = Straight(40, 5);
  struct Case {
    int32_t index;
    int32_t lapDone;
    float k;
    float throttle;
  } cases[] = {{0, 0, 1.0f, 0.7f}, {15, 0, 1.0f, 0.7f + 0.5625f}, {15, 0, 1.1f, (0.7f + 0.5625f) * 1.1f},
               {8, 1, 1.0f, 0.995f}};
  for (const Case& c : cases) {
    CarRecord car;
    Make(&car, kCarComputer, 0, c.index);
    const PathLine* lines[kCarPathSlots] = {line, line, line, nullptr, nullptr, nullptr};
    Car_SetPathLines(&car, lines);
    Car_SetPathSpeedScale(c.k);
    CarDrivers.firstLapDone = c.lapDone;
    Car_DriveCpu(&car);
    EXPECT_FLOAT_EQ(car.throttle, c.throttle) << c.index;
    EXPECT_EQ(car.brake, 0.0f);
    EXPECT_NEAR(car.steer, 0.0f, 1e-6f);
  }
}

TEST_F(CarTest, ComputerCarTurningHardBrakesByItsThrottle) {
  PathLine* line = Straight(40, 5);
  CarRecord car;
  Make(&car, kCarComputer, 0, 15);
  const PathLine* lines[kCarPathSlots] = {line, line, line, nullptr, nullptr, nullptr};
  Car_SetPathLines(&car, lines);
  cartest::FaceAlong(&car, Vec4{1, 0, -1, 0});  // 45 degrees off the line
  Car_DriveCpu(&car);
  EXPECT_GE(std::fabs(car.steer), 0.2f);
  EXPECT_FLOAT_EQ(car.brake, 0.95f);  // min(throttle, 1), limited
  car.steer = 0;
  cartest::FaceAlong(&car, Vec4{0.05f, 0, -1, 0});
  Car_DriveCpu(&car);
  EXPECT_LT(std::fabs(car.steer), 0.2f);
  EXPECT_EQ(car.brake, 0.0f);
}

TEST_F(CarTest, PitLaneDriverStopsTheCarOnPointFour) {
  PathLine* pit = Straight(8, 6, -20);
  CarRecord car;
  Make(&car, kCarPlayer);
  const PathLine* lines[kCarPathSlots] = {nullptr, nullptr, nullptr, pit, nullptr, nullptr};
  Car_SetPathLines(&car, lines);
  Car_SetPosition(&car, Vec4{-20, 0, 1, 1});
  Car_SetControlType(&car, 1);
  EXPECT_EQ(car.controlState, kCarPitFrozen);
  EXPECT_EQ(car.pitMode, 1);
  int32_t frames = 0;
  while (car.pitMode == 1 && frames < 2000) {
    Frame(&car);
    ASSERT_LE(car.pathLines[kCarLinePitStop].point, 4);
    ++frames;
  }
  ASSERT_EQ(car.pitMode, 2) << "the car never reached the stop";
  EXPECT_EQ(car.speed, 0.0f);
  Vec4 stop;
  Car_GetPitStopPoint(&car, &stop);
  EXPECT_EQ(stop.z, -24.0f);
  EXPECT_NEAR(Car_Position(&car).z, -24.0f, 0.2f);
  EXPECT_EQ(Car_AwayFromPitStop(&car), 0);
  Car_HoldAtPitStop(&car, 1);
  EXPECT_FLOAT_EQ(Car_Position(&car).y, -0.1f);
  Car_SetControlType(&car, 0);
  EXPECT_EQ(car.controlState, kCarRacing);
  EXPECT_EQ(car.pitMode, 0);
  Car_SetPosition(&car, Vec4{-20, 0, -30, 1});
  EXPECT_EQ(Car_AwayFromPitStop(&car), 1);
}

TEST_F(CarTest, PitLaneCarPastPointFourIsTreatedAsAtPointFour) {
  PathLine* pit = Straight(8, 6, -20);
  CarRecord car;
  Make(&car, kCarPlayer);
  const PathLine* lines[kCarPathSlots] = {nullptr, nullptr, nullptr, pit, nullptr, nullptr};
  Car_SetPathLines(&car, lines);
  Car_SetPosition(&car, Vec4{-20, 0, -36.5f, 1});  // beside point 6
  car.pathLines[kCarLinePitStop].point = 5;
  Car_SetControlType(&car, 1);
  car.speed = 0.3f;
  Car_DrivePitLane(&car);
  EXPECT_EQ(car.pathLines[kCarLinePitStop].point, 4);
  EXPECT_EQ(car.brake, 1.0f);
  EXPECT_EQ(car.throttle, 0.0f);
  EXPECT_EQ(car.pitMode, 2);
  EXPECT_EQ(Car_Position(&car).z, -24.0f);
  EXPECT_EQ(car.speed, 0.0f);
}

TEST_F(CarTest, SpinTurnsOnceAndRacesOn) {
  CarRecord car;
  Make(&car, kCarPlayer);
  car.controlState = kCarSpinning;
  car.spinDirection = 1;
  car.speed = 0.5f;
  const Vec4 heading = car.matrix.row[2];
  int32_t frames = 0;
  float turned = 0;
  while (car.controlState == kCarSpinning && frames < 400) {
    Frame(&car);
    turned = std::max(turned, std::fabs(car.matrix.row[2].x));
    ++frames;
  }
  EXPECT_EQ(car.controlState, kCarRacing);
  EXPECT_EQ(frames, 86);  // start, the phase change, then 84 steps of the turn
  EXPECT_GT(turned, 0.99f);
  EXPECT_NEAR(car.matrix.row[2].x, heading.x, 0.1f);
  EXPECT_EQ(car.speed, 0.0f);
}

TEST_F(CarTest, JumpBouncesTwiceAtSeventyPercentAndEndsAtRest) {
  PathLine* line = Straight(40, 5);
  CarRecord car;
  Make(&car, kCarPlayer);
  const PathLine* lines[kCarPathSlots] = {line, line, line, nullptr, nullptr, nullptr};
  Car_SetPathLines(&car, lines);
  car.view = 0;
  car.speed = 1.4f;
  car.objectContact[0] = 0;  // the ramp under the front wheel
  car.launchDirection = Vec4{0, -0.9f, -0.4f, 0};
  Car_StateStep(&car);
  ASSERT_EQ(car.controlState, kCarInFlight);
  EXPECT_EQ(car.speed, 0.0f);
  EXPECT_EQ(car.launchSpeed, 11.0f);
  EXPECT_EQ(car.view, 1);  // the driver's view gives way to the chase view
  EXPECT_EQ(car.landingRows[1].z, 1.0f);
  std::vector<float> launches;
  float highest = 0;
  int32_t frames = 0;
  while (car.controlState == kCarInFlight && frames < 1000) {
    Car_Update(&car);
    highest = std::min(highest, Car_Position(&car).y);
    car.landed = car.flightTime >= 25 * car.flightStep ? 1 : 0;  // back on the ground
    car.collisionPosition = Car_Position(&car);
    const float before = car.launchSpeed;
    Car_Simulate(&car);
    if (car.launchSpeed != before) launches.push_back(car.launchSpeed);
    ++frames;
  }
  ASSERT_EQ(car.controlState, kCarRacing);
  ASSERT_EQ(launches.size(), 3u);
  EXPECT_FLOAT_EQ(launches[0], 11.0f * 0.7f);
  EXPECT_FLOAT_EQ(launches[1], 11.0f * 0.7f * 0.7f);
  EXPECT_EQ(launches[2], 0.0f);
  EXPECT_LT(highest, -5.0f);  // up is -y
  EXPECT_EQ(car.flightStage, 0);
  EXPECT_EQ(car.view, 0);
  EXPECT_EQ(car.wheels[3].spinStep, -3.14159274f);
  EXPECT_EQ(car.tiltMatrix.row[1].y, 1.0f);
}

TEST_F(CarTest, OffRoadFor240FramesStartsARecovery) {
  PathLine* line = Straight(40, 5);
  CarRecord car;
  Make(&car, kCarComputer);
  const PathLine* lines[kCarPathSlots] = {line, line, line, nullptr, nullptr, nullptr};
  Car_SetPathLines(&car, lines);
  Car_SetPosition(&car, Vec4{6, 0, -150, 1});
  car.lastPosition = Car_Position(&car);  // far from the last recovery point (the origin)
  for (int32_t f = 0; f < 239; ++f) {
    car.material = 5;
    Car_StateStep(&car);
  }
  EXPECT_EQ(car.controlState, kCarRacing);
  car.material = 5;
  Car_StateStep(&car);
  ASSERT_EQ(car.controlState, kCarRecovering);
  EXPECT_EQ(car.recoveryPoint.x, 0.0f);
  EXPECT_EQ(car.recoveryPoint.z, -150.0f);
  int32_t frames = 0;
  while (car.controlState == kCarRecovering && frames < 400) {
    Car_Update(&car);
    car.material = 0;
    Car_Simulate(&car);
    ++frames;
  }
  EXPECT_EQ(car.controlState, kCarRacing);
  EXPECT_GE(frames, 40);
  EXPECT_NEAR(Car_Position(&car).x, 0.0f, 0.4f);
}

TEST_F(CarTest, AccessorsAtTheirEdges) {
  CarRecord car;
  Make(&car, kCarPlayer);
  struct Status {
    int32_t laps, done, status;
  } statuses[] = {{0, 0, 0}, {0, 9, 0}, {3, 1, 0}, {3, 2, 1}, {3, 3, 2}, {1, 0, 1}};
  for (const Status& s : statuses) {
    car.raceLaps = s.laps;
    car.lapsDone = int16_t(s.done);
    EXPECT_EQ(Car_RaceStatus(&car), s.status) << s.laps << " " << s.done;
  }
  car.controlState = kCarRacing;
  Car_SetControlState(&car, 6);
  EXPECT_EQ(car.controlState, kCarRacing);
  struct Type {
    int32_t type, state;
  } types[] = {{0, 1}, {1, 5}, {2, 5}, {3, 0}, {7, 0}};
  for (const Type& t : types) {
    car.pathLines[kCarLinePitLane].point = 9;
    Car_SetControlType(&car, t.type);
    EXPECT_EQ(car.controlState, t.state) << t.type;
    EXPECT_EQ(car.pitMode, t.type);
    EXPECT_EQ(car.pathLines[kCarLinePitLane].point, 0);
  }
  Vec4 p{9, 9, 9, 9};
  Car_GetPitStopPoint(&car, &p);
  EXPECT_EQ(std::memcmp(&p, &(const Vec4&)Vec4{0, 0, 0, 1}, sizeof p), 0);
  EXPECT_EQ(Car_AwayFromPitStop(&car), 0);
  car.raceLaps = 2;
  car.lapsDone = 1;
  car.pathLines[kCarLineReplayCamera].point = 7;
  Car_CountLap(&car);
  Car_CountLap(&car);
  EXPECT_EQ(car.lapsDone, 2);
  EXPECT_EQ(car.pathLines[kCarLineReplayCamera].point, 0);
  car.lapPhase = 2;
  Car_NextLapPhase(&car);
  EXPECT_EQ(car.lapPhase, 0);
  const uint8_t rgb[3] = {10, 20, 30};
  Car_SetColor(&car, rgb);
  EXPECT_EQ(car.bodyColour[2], 30.0f);
  EXPECT_EQ(car.bodyColour[3], 255.0f);
  CarRecord cpu;
  Make(&cpu, kCarComputer);
  Car_EnableAutopilot(&cpu);
  Car_EnableAutopilot(&car);
  EXPECT_EQ(cpu.autopilot, 0);
  EXPECT_EQ(car.autopilot, 1);
}

TEST_F(CarTest, TheCarHandsItsCameraTheBaseOfItsView) {
  CarRecord car;
  Make(&car, kCarPlayer);
  cartest::FaceAlong(&car, Vec4{1, 0, 0, 0});
  Car_SetPosition(&car, Vec4{5, 0, -3, 1});
  Cameras.cameras[0].blend = 1;
  Cameras.cameras[0].view = 1;
  Car_UpdateCamera(&car, 1);
  const Mat4& base = Cameras.cameras[0].base;
  EXPECT_EQ(std::memcmp(&base.row[3], &Car_Position(&car), sizeof(Vec4)), 0);
  EXPECT_NEAR(base.row[1].y, 1.0f, 1e-6f);           // the car's down row
  EXPECT_NEAR(base.row[2].x, -1.0f, 1e-6f);          // its heading: the nose points to +x
  EXPECT_NEAR(Vu0_Dot(base.row[0], base.row[2]), 0.0f, 1e-6f);
  EXPECT_EQ(Cameras.cameras[0].changing, 0);         // view 1 already
  // A finished car's camera swings round it.
  car.raceLaps = 1;
  car.lapsDone = 1;
  Cameras.cameras[0].motion = kCameraFollow;
  Car_Simulate(&car);
  EXPECT_EQ(Cameras.cameras[0].motion, kCameraSwing);
  // At a trackside spot of the replay the car leaves its camera alone.
  Car_SetPosition(&car, Vec4{50, 0, 0, 1});
  car.replayMode = 2;
  car.replayDirector.mode = 0;
  Car_UpdateCamera(&car, 1);
  EXPECT_EQ(Cameras.cameras[0].base.row[3].x, 5.0f);
  EXPECT_FLOAT_EQ(Cameras.cameras[0].blend, 0.99995f);
}

TEST_F(CarTest, StationaryWheelsDoNotSpin) {
  CarRecord car;
  Make(&car, kCarPlayer);
  Car_Simulate(&car);
  for (const CarWheel& w : car.wheels) EXPECT_EQ(w.spinAngle, 0.0f);
  car.speed = 0.5f;
  car.throttle = 1;
  Car_Position(&car).z -= 0.5f;
  Car_Simulate(&car);
  EXPECT_NE(car.wheels[2].spinStep, 0.0f);
  for (const CarWheel& w : car.wheels) {
    EXPECT_GE(w.spinAngle, -3.1416f);
    EXPECT_LE(w.spinAngle, 3.1416f);
  }
}

}  // namespace
