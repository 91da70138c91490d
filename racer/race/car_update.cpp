/*
 * Takes one CarRecord through a frame in two halves, with contact and collision run by the race in
 * between. Car_Update turns pad, path or replay into controls and moves the car; Car_Simulate
 * works from the position and contacts that result. pitMode helps to choose who drives and
 * controlState chooses the motion; Car_SetControlType sets both together. Car_Init comes first,
 * and Car_SetPathLines has to follow each reset, because Car_ResetRun clears the path slots.
 */
#include "racer/race/car_update.h"

#include <algorithm>
#include <cstring>
#include <numbers>

#include "racer/race/camera.h"
#include "racer/race/car_camera.h"
#include "racer/race/car_control.h"
#include "racer/race/car_dynamics.h"
#include "racer/race/car_params.h"
#include "racer/race/car_replay.h"
#include "racer/race/car_sound.h"
#include "racer/race/race_light.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kGearMargin = 0.07f;
constexpr float kSpinCap = 0.016f;
constexpr float kDisplayFactor = 209.0f * 0.54f;
constexpr float kPitHoldLift = 0.1f;
constexpr float kPitAwaySquared = 16.0f;
constexpr int32_t kPitStopPoint = 4;

bool Finished(const CarRecord* car) { return Car_RaceStatus(car) == 2; }

void ClearRaceCounters(CarRecord* car) {
  car->racePosition = 0;
  car->lapsDone = 0;
  car->reversePhaseCount = 0;
  car->reverseLineCount = 0;
  car->lineHits = 0;
  car->lapPhase = 1;
  car->lastLineKind = -1;
  car->courseProgress = 0;
  car->aheadLateral = 0;
  car->nearAverage = 0;
  car->behindLateral = 0;
  car->behindCosine = 0;
  car->aheadDistance = -1.0f;
  car->behindDistance = -1.0f;
}

void ClearZonesAndStates(CarRecord* car) {
  car->deepRecovery = car->zoneCode = car->lightZone = car->darkZone = car->cueZone = car->contactHistory = 0;
  car->recovering = 0;
  car->stuckCounter = 0;
  car->recoveryTime = 0;
  car->material = car->previousMaterial = -1;
  car->lastPosition = car->recoveryPoint = car->recoveryHeading = Vec4{};
  car->bodyColour[0] = car->bodyColour[1] = car->bodyColour[2] = 0;
  car->bodyColour[3] = 255.0f;
  car->landed = car->launchPending = car->flightStage = 0;
  car->savedViewFlag = 1;
  car->flightStep = car->flightTime = car->launchSpeed = car->flightSpin = 0;
  car->launchDirection = car->launchPoint = car->landingRows[0] = car->landingRows[1] = Vec4{};
  car->spinPhase = 0;
  car->spinStep = car->spinAngle = car->spinDirection = car->impact = 0;
  car->spinStartHeading = car->impactDirection = Vec4{};
  car->shiftKey = car->previousShiftKey = 0;
  car->steerDisplay = 0;
}

void ResetDrive(CarRecord* car) {
  car->gearChanged = 0;
  car->gear = car->previousGear = 1;
  car->view = 1;
  car->section = car->sectionEntry = -1;
  car->throttle = car->brake = car->steer = 0;
  car->engineSpeed = car->engineTarget = 3000.0f;
  car->speed = car->displaySpeed = 0;
  car->boost = car->pull = 1.0f;
  // Needs the mass, so Car_ResetRun loads the handling before it calls this function; a mass of
  // 1000 gives 0.98.
  car->groundPull = 0.0001f * 9.8f * car->handling.mass;
  car->courseDirection = 1.0f;
  car->cueFrameCounter = 0;
}

void CopyModelTables(CarRecord* car) {
  const CarModelTables& t = Car_ModelTables(car->model);
  car->wheelRadius = t.wheelRadius;
  for (int32_t i = 0; i < kCarWheels; ++i) {
    car->wheelHubs[i] = t.wheelHubs[i];
    car->wheelContacts[i] = t.wheelContacts[i];
  }
  car->bodyBox[0] = t.bodyBox[0];
  car->bodyBox[1] = t.bodyBox[1];
}

void ResetFrame(CarRecord* car, const Vec4& start) {
  Mat4_Identity(car->matrix);
  Mat4_Identity(car->previousMatrix);
  Mat4_Identity(car->tiltMatrix);
  car->momentum = car->swayPoint = car->swayVelocity = Vec4{};
  car->travel = car->cameraHeading = car->matrix.row[2];
  // The position is a row of the matrix, so it is written after the identity, which would wipe it.
  Car_Position(car) = start;
  car->collisionPosition = start;
  for (int32_t i = 0; i < kCarWheels; ++i) {
    car->wheels[i] = CarWheel{};
    car->suspension[i] = car->suspensionVelocity[i] = 0;
  }
}

// The control routine of the first pass.
void Control(CarRecord* car) {
  const bool player = car->kind == kCarPlayer;
  const auto handler = [car] {
    if (car->kind >= 0 && car->kind < 3) CarControlTable[car->kind](car);
  };
  // The first match wins: finished, pit, kind, autopilot, replay, pad. A finished player car
  // therefore drives itself even with autopilot or replay set, and is still recorded while it is
  // racing with a replay present.
  if (Finished(car)) {
    if (!player) return handler();
    car->throttle = 1;
    car->brake = 0;
    Car_SelectGearAuto(car);
    Car_DriveAuto(car);
    if (car->replayPresent && car->controlState == kCarRacing) Car_RecordReplay(car);
  } else if (car->pitMode != 0) {
    Car_ControlPad(car);
    // Cleared after the pad is read, so the driver's pedals have no effect in the pit.
    car->throttle = car->brake = 0;
    if (car->gearMode == 0) Car_SelectGearAuto(car);
    Car_DrivePitLane(car);
  } else if (!player) {
    handler();
  } else if (car->autopilot) {
    Car_DriveDemo(car);
  } else if (car->replayMode == 2) {
    Car_PlayReplay(car);
  } else {
    Car_ControlPad(car);
  }
}

void Motion(CarRecord* car) {
  switch (car->controlState) {
    case kCarOnGrid:
    case kCarRacing:
    case kCarPitFrozen:
      Car_MoveStep(car);
      break;
    case kCarRecovering:
      Car_RecoverStep(car);
      Car_MoveStep(car);
      break;
    case kCarInFlight:
      Car_FlightStep(car);
      break;
    case kCarSpinning:
      // Phase 1 lasts one frame, in which the car only moves; the spin itself starts on the next
      // frame, in phase 2.
      if (car->spinPhase == 2) {
        Car_SpinStep(car);
      } else if (car->spinPhase == 1) {
        car->spinPhase = 2;
      }
      Car_MoveStep(car);
      break;
    default:
      break;
  }
}

// Each of r, g, b, a moves by rate x (target - current).
void BlendColour(float colour[4], const float target[4], float rate) {
  for (int32_t c = 0; c < 4; ++c) colour[c] += rate * (target[c] - colour[c]);
}

void BodyColour(CarRecord* car) {
  uint8_t light[4];
  Light_GetValue(0, light);
  const float scene[4] = {float(light[0]), float(light[1]), float(light[2]), float(light[3])};
  static constexpr float kLightZone[4] = {200, 200, 0, 255};
  static constexpr float kDarkZone[4] = {0, 0, 0, 128};
  if (car->lightZone) {
    BlendColour(car->bodyColour, kLightZone, 0.15f);
  } else {
    BlendColour(car->bodyColour, scene, 0.25f);
  }
  if (car->darkZone) {
    BlendColour(car->bodyColour, kDarkZone, 0.15f);
  } else {
    BlendColour(car->bodyColour, scene, 0.25f);
  }
}

// The first two wheels turn by the distance really covered since previousMatrix was saved, contact
// and collision included. The others follow the speed while the throttle is on, so they can turn
// faster than the car moves. Both rates reach the cap at about 0.917 a frame.
void WheelSpin(CarRecord* car) {
  Vec4 moved;
  Vu0_Sub(moved, Car_Position(car), car->previousMatrix.row[3]);
  const float freeRate = std::min(kPi * Vu0_Length(moved) / 180.0f, kSpinCap);
  const float drivenRate = car->throttle > 0 ? std::min(kPi * car->speed / 180.0f, kSpinCap) : freeRate;
  for (int32_t i = 0; i < kCarWheels; ++i) {
    CarWheel& w = car->wheels[i];
    if (!w.contact) continue;
    const float rate = i < 2 ? freeRate : drivenRate;
    w.spinStep = Vu0_Div(kPi * rate, car->wheelHubs[i].y) - kPi;
    w.spinAngle += w.spinStep;
    // One correction is enough: with the rate capped at 0.016, a hub y of at least that size keeps
    // the step within one full turn.
    if (w.spinAngle > kPi) {
      w.spinAngle -= 2 * kPi;
    } else if (w.spinAngle < -kPi) {
      w.spinAngle += 2 * kPi;
    }
  }
}

// The ground loss is taken once per wheel from 2 up and compounds: with two such wheels on kinds 1
// to 3, a player car at speed 1 drops to 0.9835 x 0.9835, about 0.967. The object loss is taken
// once however many wheels touch, hence the break. The reset value -1 triggers neither.
void SurfaceDrag(CarRecord* car) {
  const float rate = car->kind == kCarPlayer ? 0.0165f : 0.011f;
  for (int32_t i = 2; i < kCarWheels; ++i) {
    const int32_t k = car->groundKind[i];
    if (k >= 1 && k <= 3) car->speed -= car->speed * rate;
  }
  for (int32_t i = 0; i < kCarWheels; ++i) {
    if (car->objectContact[i] == 0) {
      car->speed -= car->speed * 0.014f;
      break;
    }
  }
}

// Progress is measured at the nose, flattened to y = 0, and the search starts from the segment
// found last time. While reverseLineCount is not 0 the old progress stands.
void CourseProgress(CarRecord* car) {
  if (car->reverseLineCount != 0) return;
  CarPathSlot& main = car->pathLines[kCarLineMain];
  Vec4 nose;
  Vu0_Scale(nose, car->matrix.row[2], car->bodyBox[0].z);
  Vu0_Sub(nose, Car_Position(car), nose);
  nose.y = 0;
  int32_t segment = main.point;
  car->courseProgress = Path_Progress(main.line, nose, main.point, car->lapsDone, &segment);
  if (main.line != nullptr) main.point = segment;
}

}  // namespace

void Car_Init(CarRecord* car, int32_t raceLaps, int32_t model, int32_t livery, int32_t index, int32_t kind,
              int32_t player, int32_t camera, int32_t gearMode) {
  car->raceLaps = raceLaps;
  car->model = model;
  car->livery = livery;
  car->index = index;
  car->kind = kind;
  car->player = player;
  car->camera = camera;
  car->gearMode = kind == kCarComputer ? 1 : gearMode;
  car->autopilot = 0;
  car->replayPresent = 0;
  // Comes last because the reset reads kind, model and camera. Autopilot and replayPresent are
  // cleared here and not in the reset, so they survive a restart.
  Car_ResetRun(car, Vec4{0, 0, 0, 1});
}

void Car_ResetRun(CarRecord* car, const Vec4& start) {
  ClearRaceCounters(car);
  ClearZonesAndStates(car);
  car->handling = Car_ParamsFor(car->kind, car->model).body;
  car->controlState = kCarOnGrid;
  car->pitMode = 0;
  ResetDrive(car);
  car->wheelRadius = Car_ModelTables(car->model).wheelRadius;
  car->replayDirector = ReplayDirector{};
  car->replayDirector.spotEnd = 1;
  for (int32_t i = 0; i < kCarWheels; ++i) {
    car->groundKind[i] = car->previousGroundKind[i] = -1;
    car->objectContact[i] = car->previousObjectContact[i] = -1;
  }
  CopyModelTables(car);
  ResetFrame(car, start);
  for (CarPathSlot& slot : car->pathLines) slot = CarPathSlot{};
  Car_ResetSound(car);
  if (car->kind == kCarPlayer) Camera_SetModel(car->camera, car->model);
}

void Car_Update(CarRecord* car) {
  for (int32_t i = 0; i < kCarWheels; ++i) {
    car->previousGroundKind[i] = car->groundKind[i];
    car->previousObjectContact[i] = car->objectContact[i];
  }
  // Two frames of history: last frame's bit 0 moves to bit 1, and bit 0 is left clear for this
  // frame, so 1 and 3 both become 2.
  car->contactHistory = uint8_t((car->contactHistory << 1) & 3);
  Control(car);
  Car_EngineStep(car);
  // Must be saved before Motion, since WheelSpin measures the frame's movement against it.
  car->previousMatrix = car->matrix;
  car->lastLineKind = -1;
  Motion(car);
}

void Car_Simulate(CarRecord* car) {
  const bool player = car->kind == kCarPlayer;
  if (player) BodyColour(car);
  if (player && car->speed != 0) WheelSpin(car);
  Car_SuspensionStep(car);
  Car_StateStep(car);
  Car_SoundCues(car);
  if (player) {
    if (Finished(car)) {
      Camera_SetKind(car->camera, 3);
      Car_UpdateCamera(car, 1);
    } else {
      Car_UpdateCamera(car, car->view);
    }
  }
  // Travel turns towards the heading by a tenth each frame: at 90 degrees apart, 0.9 and 0.1 leave
  // about 84 degrees. A spinning car keeps its travel direction whatever way its body points.
  if (car->controlState != kCarSpinning) {
    Vec4 a, b;
    Vu0_Scale(a, car->travel, 0.9f);
    Vu0_Scale(b, car->matrix.row[2], 0.1f);
    Vu0_Add(a, a, b);
    Vu0_Normalize(car->travel, a);
  }
  SurfaceDrag(car);
  car->displaySpeed = car->speed * kDisplayFactor;
  CourseProgress(car);
  car->lastPosition = Car_Position(car);
}

// With gearTop[2] at 0.5, speed 0.42 gives gear 2 and 0.45 gives gear 3. Shifts up and down happen
// at the same speed. previousGear is rewritten on every call, so it differs from gear only until
// the next one.
void Car_SelectGearAuto(CarRecord* car) {
  car->gearChanged = 0;
  car->previousGear = car->gear;
  uint8_t gear = 7;
  for (uint8_t g = 1; g <= 6; ++g) {
    if (car->speed < car->handling.gearTop[g] - kGearMargin) {
      gear = g;
      break;
    }
  }
  if (gear != car->gear) {
    car->gear = gear;
    car->gearChanged = 1;
  }
}

void Car_SetControlType(CarRecord* car, int32_t type) {
  switch (type) {
    case 0:
      car->controlState = kCarRacing;
      break;
    case 1:
    case 2:
      car->controlState = kCarPitFrozen;
      break;
    case 3:
      car->controlState = kCarOnGrid;
      break;
    default:
      break;
  }
  // Any type but 0 sends Control down the pit branch until the race is finished, even type 3,
  // whose state is the grid. Types 2 and 3 also let Car_HoldAtPitStop pin the car; type 1 does
  // not.
  car->pitMode = type;
  car->pathLines[kCarLinePitLane].point = 0;
}

void Car_SetControlState(CarRecord* car, int32_t state) {
  if (state < 6) car->controlState = state;
}

// With 3 laps, 0 or 1 done gives 0, 2 done gives 1 and 3 done gives 2. A one-lap race is on its
// last lap from the start.
int32_t Car_RaceStatus(const CarRecord* car) {
  if (car->raceLaps == 0) return 0;
  if (car->lapsDone >= car->raceLaps) return 2;
  return car->lapsDone == car->raceLaps - 1 ? 1 : 0;
}

// Without a lap limit raceLaps is 0, so nothing is counted and the camera line does not restart.
void Car_CountLap(CarRecord* car) {
  if (car->lapsDone < car->raceLaps) {
    car->lapsDone = int16_t(car->lapsDone + 1);
    car->pathLines[kCarLineReplayCamera].point = 0;
  }
}

void Car_NextLapPhase(CarRecord* car) { car->lapPhase = int16_t((car->lapPhase + 1) % 3); }

void Car_SetPosition(CarRecord* car, const Vec4& position) {
  Car_Position(car) = position;
  car->collisionPosition = position;
}

// On a player car this is only a starting value, since Car_Simulate goes on blending it towards
// the scene light.
void Car_SetColor(CarRecord* car, const uint8_t rgb[3]) {
  car->bodyColour[0] = rgb[0];
  car->bodyColour[1] = rgb[1];
  car->bodyColour[2] = rgb[2];
  car->bodyColour[3] = 255.0f;
}

void Car_SetPathLines(CarRecord* car, const PathLine* const lines[kCarPathSlots]) {
  for (int32_t i = 0; i < kCarPathSlots; ++i) car->pathLines[i] = CarPathSlot{lines[i], 0};
}

void Car_GetPitStopPoint(const CarRecord* car, Vec4* out) {
  if (Path_GetPoint(car->pathLines[kCarLinePitStop].line, out, kPitStopPoint) == nullptr) {
    *out = Vec4{0, 0, 0, 1};
  } else {
    out->w = 1;
  }
}

void Car_HoldAtPitStop(CarRecord* car, int32_t flags) {
  if ((flags & 1) == 0 || (car->pitMode != 2 && car->pitMode != 3)) return;
  Vec4 p;
  if (Path_GetPoint(car->pathLines[kCarLinePitStop].line, &p, kPitStopPoint) == nullptr) return;
  // Y grows downwards, so subtracting raises the car.
  p.y -= kPitHoldLift;
  p.w = 1;
  Car_Position(car) = p;
}

int32_t Car_AwayFromPitStop(const CarRecord* car) {
  Vec4 p;
  if (Path_GetPoint(car->pathLines[kCarLinePitStop].line, &p, kPitStopPoint) == nullptr) return 0;
  Vec4 d;
  Vu0_Sub(d, Car_Position(car), p);
  // Compares squares to spare the root: 4 x 4 = 16.
  return Vu0_Dot(d, d) >= kPitAwaySquared ? 1 : 0;
}

// The pit and the end of the race still take precedence over it in Control.
void Car_EnableAutopilot(CarRecord* car) {
  if (car->kind == kCarPlayer) car->autopilot = 1;
}
