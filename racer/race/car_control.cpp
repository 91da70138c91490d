/*
 * Turns player input or a racing line into throttle, brake, steer and gear, which the dynamics
 * later read. The line drivers measure the car's distance off its line and its angle to the next
 * points, then either follow the line or steer past a close car ahead. CornerBrake runs once the
 * throttle is final, because it copies the throttle into the brake. Car_DrivePitLane differs in
 * that it sets the speed itself and advances its own line point. CarDrivers is shared, so one
 * computer car finishing a lap changes the throttle of the others.
 */
#include "racer/race/car_control.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "racer/core/input.h"
#include "racer/qdx/qdx_rand.h"
#include "racer/race/camera.h"
#include "racer/race/car_replay.h"
#include "racer/race/car_update.h"

CarDriverState CarDrivers = {1.0f, 0, 0};

const CarControlRoutine CarControlTable[3] = {Car_ControlPad, Car_ControlCpu, Car_ControlNone};

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kSteerStep = 38.0f;
constexpr float kPedalFull = 127.0f;
constexpr float kViewBlend = 0.4f;
constexpr float kOvertakeRange = 13.500001f;
constexpr int32_t kDemoFrames = 1800;
constexpr int32_t kPitPoints = 4;
constexpr float kPitPace[kPitPoints + 1] = {120, 120, 80, 80, 0};
constexpr float kPitArrived = 0.994f;

bool OffRoad(const CarRecord* car) { return car->groundKind[0] != 0 || car->groundKind[1] != 0; }

float WrapPi(float a) {
  if (a > kPi) return a - kPi;
  if (a < -kPi) return a + kPi;
  return a;
}

void ChooseView(CarRecord* car, uint32_t pressed) {
  static constexpr uint32_t kKeys[4] = {kVbView1, kVbView2, kVbView3, kVbView4};
  for (uint8_t v = 0; v < 4; ++v) {
    if (pressed & kKeys[v]) car->view = v;
  }
}

// Keeps the gear within 1..7. Up wins if both keys are pressed, even in gear 7 where it changes
// nothing. gearChanged is only set here, so the caller must clear it first.
void ManualGear(CarRecord* car, uint32_t pressed) {
  car->previousGear = car->gear;
  if (pressed & kVbShiftUp) {
    if (car->gear < 7) {
      ++car->gear;
      car->gearChanged = 1;
    }
  } else if (pressed & kVbShiftDown) {
    if (car->gear > 1) {
      --car->gear;
      car->gearChanged = 1;
    }
  }
}

int16_t ShiftKey(uint32_t held) {
  const bool up = (held & kVbShiftUp) != 0, down = (held & kVbShiftDown) != 0;
  if (up && down) return 0;
  return up ? 1 : down ? 2 : 0;
}

// Steps of the line following: the blend of two points' angles less the lateral bias.
void FollowLine(CarRecord* car, const PathLine* line, int32_t index, float bias, float blendRate) {
  // The faster the car, the more the farther point counts: with a rate of 0.35 and speed 1 the
  // target is 65% of the first angle and 35% of the second.
  const float blend = std::clamp(blendRate * car->speed, 0.0f, 1.0f);
  const float a0 = Car_AngleToLine(car, line, index);
  const float a1 = Car_AngleToLine(car, line, index + 1);
  const float target = WrapPi((1 - blend) * a0 + blend * a1 - bias);
  car->steer += 0.9f * (target - car->steer);
}

// Rises as the gap closes: 0 at 13.5, 1.05 at half that and 2.1 at contact. Beyond 13.5 it is
// negative, so callers test b > 0.
float OvertakeBrake(const CarRecord* car) { return 2.1f * (kOvertakeRange - car->aheadDistance) / kOvertakeRange; }

// The window grows with speed through `look`: window 0.3 and look 1.5 reach 20.25 ahead. A
// distance of 0 or less does not count.
bool InOvertakeWindow(const CarRecord* car, float window, float look) {
  return car->aheadDistance > 0 && car->aheadDistance <= 45.0f * window * look && std::fabs(car->aheadLateral) < 0.8f;
}

// Turns the overtaking steer back when the car is already `guard` off the line to that side.
void GuardSteer(CarRecord* car, float dev, float guard) {
  if (dev >= guard && car->steer > 0) car->steer = -car->steer;
  if (dev <= -guard && car->steer < 0) car->steer = -car->steer;
}

// Beyond a steer of 0.2 either way the brake gains as much as the throttle, up to 1. The throttle
// itself is kept.
void CornerBrake(CarRecord* car) {
  if (car->steer <= -0.2f || car->steer >= 0.2f) car->brake += std::min(car->throttle, 1.0f);
}

void Coast(CarRecord* car) {
  car->throttle = car->brake = car->steer = 0;
  Car_SelectGearAuto(car);
}

}  // namespace

// A null or empty line gives 0. Both directions are flattened first, so slopes do not affect the
// angle. The sine cannot tell ahead from behind: a point 120 degrees round reads as 60. Capping
// the length at 1 keeps rounding from making asin return NaN.
float Car_AngleToLine(const CarRecord* car, const PathLine* line, int32_t index) {
  if (line == nullptr || line->count == 0) return 0;
  Vec4 dir;
  Path_GetPointDir(line, &dir, int32_t(uint32_t(index) % line->count));
  Vec4 heading = car->matrix.row[2];
  dir.y = heading.y = 0;
  Vu0_Normalize(dir, dir);
  Vu0_Normalize(heading, heading);
  Vec4 cr;
  Vu0_Cross(cr, heading, dir);
  const float angle = std::asin(std::min(Vu0_Length(cr), 1.0f));
  return cr.y <= 0 ? -angle : angle;
}

void Car_ControlPad(CarRecord* car) {
  InputState in{};
  Input_GetState(car->player, &in);
  if (car->controlState != kCarInFlight && Camera_GetBlend(car->camera) >= kViewBlend) ChooseView(car, in.pressed);
  // Steering snaps to the nearest step: a reading of 18 gives 0, while 50 gives one step, 38 / 127
  // = 0.3.
  const float q = std::round(float(in.steering) / kSteerStep);
  car->steer = std::clamp(kSteerStep * q, -127.0f, 127.0f) / 127.0f;
  car->throttle = std::min(float(in.accelerator) / kPedalFull, 1.0f);
  car->brake = std::min(float(in.brake) / kPedalFull, 1.0f);
  const int32_t s = car->controlState;
  if (s == kCarRecovering || s == kCarInFlight || s == kCarSpinning) {
    Car_SelectGearAuto(car);
  } else {
    car->gearChanged = 0;
    if (car->gearMode == 1) {
      Car_SelectGearAuto(car);
    } else {
      ManualGear(car, in.pressed);
    }
  }
  car->previousShiftKey = car->shiftKey;
  car->shiftKey = ShiftKey(in.held);
  if (car->replayPresent && car->controlState == kCarRacing) Car_RecordReplay(car);
}

void Car_ControlCpu(CarRecord* car) {
  if (car->controlState == kCarSpinning) return Coast(car);
  Car_SelectGearAuto(car);
  Car_DriveCpu(car);
}

void Car_ControlNone(CarRecord*) {}

void Car_DriveCpu(CarRecord* car) {
  const float k = CarDrivers.speedScale;
  const float a = car->speed * k;
  const float look = 1 + a;
  const float h = 1.75f - 0.5f * a;
  const bool offRoad = OffRoad(car);
  // Raised by whichever computer car gets here first with a lap done; it stays up until
  // CpuDriver_ResetLapFlag.
  if (car->lapsDone != 0) CarDrivers.firstLapDone = 1;
  const CarPathSlot& slot = car->pathLines[kCarLineMain];
  const float dev = Path_Nearest(slot.line, Car_Position(car), slot.point, nullptr);
  const float bias = dev * (offRoad ? 0.05f : 0.01f);
  car->throttle = 0;
  car->brake = 0;
  if (!offRoad && InOvertakeWindow(car, 0.3f, look)) {
    const float v = 1.3f * car->nearAverage * -car->aheadLateral;
    // Here the size of v is unused, only its sign: the steer is a fixed amount that shrinks with
    // speed, 0.7 at rest and 0.5 at scaled speed 1.
    car->steer = v >= 0 ? 0.4f * h : -0.4f * h;
    GuardSteer(car, dev, 3.0f);
    const float b = OvertakeBrake(car);
    if (b > 0 && std::fabs(car->aheadLateral) < 0.1f) {
      // Directly behind the other car: b = 2.1 adds 0.1 of throttle, b = 0.5 adds 0.5. The brake
      // is capped further down.
      car->brake = b;
      car->throttle += 1 - std::min(b, 0.9f);
    }
  } else {
    FollowLine(car, slot.line, slot.point, bias, 0.35f);
  }
  if (car->livery == 8 && car->behindCosine < -0.85f &&
      car->behindDistance < 10 + (car->bodyBox[0].z - car->bodyBox[1].z)) {
    car->steer = std::clamp(car->steer + 0.5f * car->behindCosine * car->behindLateral, -1.0f, 1.0f);
  }
  const float slot16 = float(car->index) / 16.0f;
  // Before the first lap is done the index spreads the field: index 0 gets 0.7, index 8 gets 1.0.
  // Afterwards the same cars get 0.99 and 0.995, all times the difficulty factor.
  car->throttle += (CarDrivers.firstLapDone ? 0.99f + 0.01f * slot16 : 0.7f + 0.6f * slot16) * k;
  CornerBrake(car);
  car->throttle = std::max(car->throttle, 0.1f);
  car->brake = std::min(car->brake, 0.95f);
  // Computer cars move along `travel` without momentum, so it must follow the heading each frame.
  car->travel = car->matrix.row[2];
}

void Car_DriveAuto(CarRecord* car) {
  const float look = 1 + car->speed;
  const float h = 1.7f - 0.5f * car->speed;
  const bool offRoad = OffRoad(car);
  const bool pitLane = car->pitMode == 1 && car->pathLines[kCarLinePitLane].line != nullptr;
  const CarPathSlot& slot = car->pathLines[pitLane ? kCarLinePitLane : kCarLineMain];
  const float dev = Path_Nearest(slot.line, Car_Position(car), slot.point, nullptr);
  const float bias = dev * (offRoad ? 0.05f : 0.015f);
  car->throttle = 0;
  car->brake = 0;
  if (!offRoad && InOvertakeWindow(car, 0.35f, look)) {
    const float v = 0.3f * car->nearAverage * -car->aheadLateral;
    // Unlike Car_DriveCpu, the steer grows with v; the fixed amount is its minimum.
    car->steer = v >= 0 ? std::max(v, 0.18f * h) : std::min(v, -0.18f * h);
    GuardSteer(car, dev, 4.0f);
    const float b = OvertakeBrake(car);
    if (b > 0 && std::fabs(car->aheadLateral) < 0.1f) {
      car->brake += b;
      car->throttle += 1 - std::min(b, 0.9f);
    } else {
      car->throttle += 0.3f;
    }
    car->throttle = std::max(car->throttle, 0.1f);
    car->brake = std::min(car->brake, 0.95f);
  } else {
    FollowLine(car, slot.line, slot.point, bias, 0.75f);
  }
  car->throttle += 1;
  CornerBrake(car);
  car->travel = car->matrix.row[2];
}

void Car_DriveDemo(CarRecord* car) {
  const int32_t before = CarDrivers.demoFrame;
  CarDrivers.demoFrame = (CarDrivers.demoFrame + 1) % kDemoFrames;
  // One chance in 1800 frames, including the first call. If the camera blend is too low on that
  // frame, the change waits for the next round. The random step may be 0 and keep the view.
  if (before == 0 && Camera_GetBlend(car->camera) >= kViewBlend) {
    car->view = uint8_t((car->view + (QdxRand_Next() & 3)) & 3);
  }
  if (car->controlState == kCarSpinning) return Coast(car);
  Car_SelectGearAuto(car);
  car->throttle = 1;
  car->brake = 0;
  Car_DriveAuto(car);
}

void Car_DrivePitLane(CarRecord* car) {
  CarPathSlot& slot = car->pathLines[kCarLinePitStop];
  if (car->pitMode != 1 || slot.line == nullptr) return;
  int segment = slot.point;
  const float dev = Path_Nearest(slot.line, Car_Position(car), slot.point, &segment);
  // Capped at 4 because the point indexes kPitPace and is divided by kPitPoints for the brake.
  slot.point = std::min(segment, kPitPoints);
  const float bias = 0.05f * dev;
  const float a = WrapPi(Car_AngleToLine(car, slot.line, slot.point) - bias);
  car->steer = std::clamp(1.333333f * a, -1.0f, 1.0f);
  car->brake = std::clamp(float(slot.point) / kPitPoints, 0.0f, 1.0f);
  car->throttle = std::clamp(1 - car->brake, 0.0f, 1.0f);
  Vec4 p3{}, p4{};
  const bool points = Path_GetPoint(slot.line, &p3, 3) != nullptr && Path_GetPoint(slot.line, &p4, 4) != nullptr;
  Vec4 toP3, span;
  Vu0_Sub(toP3, p3, Car_Position(car));
  Vu0_Sub(span, p3, p4);
  // Reached point 3 along the lane: the course's pit lanes run along -z, where this is
  // toP3.z >= 0; measured along the lane's own last span it holds for a lane in any direction.
  if (points && slot.point >= 3 && Vu0_Dot(toP3, span) >= 0) {
    // Squared share of the way from point 3 to point 4: 0 at point 3, 0.25 halfway, 1 at point 4.
    const float r = Vu0_Div(Vu0_Dot(toP3, toP3), Vu0_Dot(span, span));
    if (r >= kPitArrived) {
      if (car->pitMode != 2) {
        p4.w = 1;
        Car_Position(car) = p4;
        car->speed = 0;
        car->pitMode = 2;
      }
    } else {
      // Slows from 0.383 at point 3 to 0.0023 at the arrival limit. That is still above the 0.001
      // cut-off, so the car cannot stall short of point 4.
      car->speed = (80.0f / 209.0f) * (1 - r);
      if (car->speed < 0.001f) car->speed = 0;
    }
    return;
  }
  const float target = kPitPace[slot.point] / 209.0f;
  // Eases 6% of the way to the point's pace each frame; from rest towards 120 / 209 the first step
  // gives 0.0345.
  car->speed = car->speed + 0.06f * (target - car->speed) + 0.0001f;
  if (car->speed < 0.001f) car->speed = 0;
  if (car->speed == 0) car->brake = 0;
}

void Car_SetPathSpeedScale(float k) { CarDrivers.speedScale = k; }

void CpuDriver_ResetLapFlag() { CarDrivers.firstLapDone = 0; }
