// Replay: a scripted pad run recorded and played back on the same car, the quaternion of the
// rotation rows, the full buffer, the end of the playback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "racer/race/car_replay.h"
#include "racer/race/tests/car_fixture.h"

namespace {

using cartest::CarTest;

struct Seen {
  uint8_t gear;
  float throttle, brake, steer;
  Vec4 position;
  Mat4 matrix;
};

Seen Look(const CarRecord& car) {
  return Seen{car.gear, car.throttle, car.brake, car.steer, car.matrix.row[3], car.matrix};
}

TEST_F(CarTest, ReplayPlaysBackTheRecordedRun) {
  CarRecord car;
  Make(&car, kCarPlayer);
  Car_AllocReplay(&car);
  ASSERT_EQ(car.replayPresent, 1);
  ASSERT_EQ(car.replayMode, 1);
  struct Leg {
    int32_t frames, accelerator, brake, steering;
  } script[] = {{90, 127, 0, 0}, {40, 127, 0, 80}, {30, 100, 0, -127}, {25, 0, 127, 0}, {40, 127, 0, 40}};
  std::vector<Seen> recorded;
  std::vector<Vec4> before;
  for (const Leg& leg : script) {
    Pad(0, leg.accelerator, leg.brake, leg.steering);
    for (int32_t f = 0; f < leg.frames; ++f) {
      before.push_back(Car_Position(&car));
      Frame(&car);
      recorded.push_back(Look(car));
    }
  }
  const int32_t n = int32_t(recorded.size());
  ASSERT_EQ(car.replayCount, n);
  // The frames hold the controls and the position each frame began with.
  for (int32_t k = 0; k < n; ++k) {
    const ReplayFrame& f = car.replayBuffer[k];
    ASSERT_EQ(std::memcmp(&f.position, &before[size_t(k)], sizeof(Vec4)), 0) << k;
    ASSERT_EQ(f.gear, recorded[size_t(k)].gear) << k;
    ASSERT_EQ(f.steer, recorded[size_t(k)].steer) << k;
  }
  Car_ResetRun(&car, Vec4{0, 0, 0, 1});
  Car_StartReplay(&car, 0);
  EXPECT_EQ(car.mute, 1);
  EXPECT_EQ(Cameras.cameras[0].motion, kCameraHold);
  Car_SetControlState(&car, kCarRacing);
  cartest::HoldOnGround(&car, 0);
  Pad(0, 0, 127, 127);  // the pad is not read during playback
  // The first played frame shows frame 1.
  for (int32_t j = 0; j + 1 < n; ++j) {
    Frame(&car);
    const Seen& want = recorded[size_t(j + 1)];
    ASSERT_EQ(car.gear, want.gear) << j;
    ASSERT_EQ(car.throttle, want.throttle) << j;
    ASSERT_EQ(car.steer, want.steer) << j;
    ASSERT_NEAR(car.matrix.row[3].x, want.position.x, 1e-4f) << j;
    ASSERT_NEAR(car.matrix.row[3].z, want.position.z, 1e-4f) << j;
    ASSERT_NEAR(car.matrix.row[2].x, want.matrix.row[2].x, 1e-4f) << j;
    ASSERT_EQ(Car_ReplayNearEnd(&car), j + 1 >= n - 20 ? 1 : 0) << j;
  }
  // One more frame reaches the end: the last frame again, and the playback stops.
  EXPECT_EQ(car.replayMode, 2);
  Frame(&car);
  EXPECT_EQ(car.replayMode, 0);
  EXPECT_EQ(car.replayPosition, n - 1);
  EXPECT_EQ(car.steer, recorded.back().steer);
  Car_FreeReplay(&car);
  EXPECT_EQ(car.replayPresent, 0);
  EXPECT_EQ(car.replayBuffer, nullptr);
}

TEST_F(CarTest, AFullReplayBufferStopsTheRecording) {
  CarRecord car;
  Make(&car, kCarPlayer);
  Car_AllocReplay(&car);
  for (int32_t k = 0; k < kCarReplayCapacity; ++k) {
    Car_Position(&car).z = float(k);
    Car_RecordReplay(&car);
  }
  EXPECT_EQ(car.replayMode, 0);
  EXPECT_EQ(car.replayCount, kCarReplayCapacity - 1);
  EXPECT_EQ(car.replayBuffer[kCarReplayCapacity - 2].position.z, float(kCarReplayCapacity - 2));
  Car_Position(&car).z = -1;
  Car_RecordReplay(&car);
  EXPECT_EQ(car.replayBuffer[kCarReplayCapacity - 1].position.z, float(kCarReplayCapacity - 1));
  EXPECT_EQ(car.replayCount, kCarReplayCapacity - 1);
  Car_ClearReplay(&car);
  EXPECT_EQ(car.replayMode, 1);
  EXPECT_EQ(car.replayCount, 0);
  EXPECT_EQ(car.replayBuffer[5].position.z, 0.0f);
  Car_FreeReplay(&car);
  Car_ClearReplay(&car);
  EXPECT_EQ(car.replayMode, 0);
  EXPECT_EQ(car.replayCapacity, 0);
}

TEST_F(CarTest, PlaybackWithoutAReplayChangesNothing) {
  CarRecord car;
  Make(&car, kCarPlayer);
  car.speed = 0.4f;
  CarRecord before = car;
  Car_PlayReplay(&car);
  EXPECT_EQ(std::memcmp(&car, &before, sizeof car), 0);
  Car_AllocReplay(&car);
  Car_RecordReplay(&car);
  before = car;
  Car_PlayReplay(&car);  // recording, not playing
  EXPECT_EQ(std::memcmp(&car, &before, sizeof car), 0);
  Car_FreeReplay(&car);
  CarRecord cpu;
  Make(&cpu, kCarComputer);
  Car_StartReplay(&cpu, 0);
  EXPECT_EQ(cpu.replayMode, 0);
}

TEST_F(CarTest, ReplayNearEndFromTwentyFramesBefore) {
  CarRecord car;
  Make(&car, kCarPlayer);
  car.replayCount = 100;
  const int32_t cases[][2] = {{0, 0}, {79, 0}, {80, 1}, {99, 1}};
  for (const auto& c : cases) {
    car.replayPosition = c[0];
    EXPECT_EQ(Car_ReplayNearEnd(&car), c[1]) << c[0];
  }
}

TEST_F(CarTest, RotationRowsSurviveTheQuaternion) {
  const float r = 1 / std::sqrt(3.0f);
  struct Case {
    const char* name;
    Vec4 axis;
    float angle;
  } cases[] = {
      {"identity", {0, 1, 0, 0}, 0},
      {"a quarter about y", {0, 1, 0, 0}, 1.5707964f},
      {"half about x", {1, 0, 0, 0}, 3.1415927f},
      {"half about y", {0, 1, 0, 0}, 3.1415927f},
      {"half about z", {0, 0, 1, 0}, 3.1415927f},
      {"trace exactly 0", {r, r, r, 0}, 2.0943952f},
      {"tilted", {0.3f, 0.9f, -0.316f, 0}, 2.6f},
  };
  for (const Case& c : cases) {
    Vec4 a;
    Vu0_Normalize(a, c.axis);
    const float s = std::sin(c.angle / 2), w = std::cos(c.angle / 2);
    Mat4 m;
    Mat4_Identity(m);
    Replay_RowsFromQuat(m, Quat{a.x * s, a.y * s, a.z * s, w});
    const Quat q = Replay_QuatFromRows(m);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f) << c.name;
    Mat4 back;
    Mat4_Identity(back);
    Replay_RowsFromQuat(back, q);
    for (int32_t row = 0; row < 3; ++row) {
      EXPECT_NEAR(back.row[row].x, m.row[row].x, 1e-5f) << c.name << " row " << row;
      EXPECT_NEAR(back.row[row].y, m.row[row].y, 1e-5f) << c.name << " row " << row;
      EXPECT_NEAR(back.row[row].z, m.row[row].z, 1e-5f) << c.name << " row " << row;
    }
  }
  // Trace 0 takes the trace branch: w = 0.5.
  Mat4 m;
  Mat4_Identity(m);
  m.row[0] = Vec4{0, 1, 0, 0};
  m.row[1] = Vec4{0, 0, 1, 0};
  m.row[2] = Vec4{1, 0, 0, 0};
  EXPECT_FLOAT_EQ(Replay_QuatFromRows(m).w, 0.5f);
}

}  // namespace
