/*
 * Moves a car from its controls: engine and road speed, steering and position, body sway and
 * suspension, and the states for recovery, jumps, spins and the pit stop. Car_StateStep switches
 * between states, while the step routines do the motion and report back through fields such as
 * recovering, landed and spinPhase. Matrix rows 0, 1 and 2 are right, down and heading, and row 3
 * is the position. Positive y is down, and a car moves against its travel vector, so signs here
 * often look reversed.
 */
#include "racer/race/car_dynamics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "racer/core/input.h"
#include "racer/qdx/qdx_rand.h"
#include "racer/race/car_params.h"
#include "racer/race/car_sound.h"
#include "racer/race/car_update.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kGravity = 9.8f;
constexpr float kRestSpeed = 0.001f;
constexpr float kSpinStep = 0.07504916f;
constexpr float kRecoverRate = 0.00424f;
constexpr float kRecoverNear = 0.4f;
constexpr float kRecoverFar = 80.0f;
constexpr float kLaunchSpeed = 11.0f;
constexpr float kSettleRate = 0.19f;

// Cue slots the dynamics play.
constexpr int32_t kCueSpinOther = 1, kCueSpinSand = 2, kCueSpinGrass = 3, kCueJump = 10, kCueJumpVoice = 17;

int32_t Gear(const CarRecord* car) { return std::clamp<int32_t>(car->gear, 0, kCarGears - 1); }

bool AnyWheelTouches(const CarRecord* car) {
  for (const CarWheel& w : car->wheels) {
    if (w.contact) return true;
  }
  return false;
}

// A contact value of 0 means a hit. Wheels 0 and 1 are the steered ones.
bool SteeredWheelHit(const CarRecord* car) { return car->objectContact[0] == 0 || car->objectContact[1] == 0; }

float RandomSign() { return (QdxRand_Next() & 1) ? 1.0f : -1.0f; }

// v turned by the unit quaternion (axis x sin a, cos a), a = `halfArgument` taken from the
// table sine and cosine.
Vec4 TurnAbout(const Vec4& v, const Vec4& axis, float halfArgument) {
  const float s = Math_SinLerp(halfArgument), c = Math_CosLerp(halfArgument);
  Quat q{axis.x * s, axis.y * s, axis.z * s, c};
  Quat t, inverse, r;
  Quat_MulVec(t, q, v);
  Quat_Inverse(inverse, q);
  Quat_Mul(r, t, inverse);
  return Vec4{r.x, r.y, r.z, 0};
}

// out = normalise(a + rate x (b - a)).
void EaseTowards(Vec4& out, const Vec4& a, const Vec4& b, float rate) {
  Vec4 d;
  Vu0_Sub(d, b, a);
  Vu0_Scale(d, d, rate);
  Vu0_Add(d, a, d);
  Vu0_Normalize(out, d);
}

// Right = |down x heading|, then down = |heading x right|.
void Orthonormal(Mat4& m) {
  Vu0_Cross(m.row[0], m.row[1], m.row[2]);
  Vu0_Normalize(m.row[0], m.row[0]);
  Vu0_Cross(m.row[1], m.row[2], m.row[0]);
  Vu0_Normalize(m.row[1], m.row[1]);
}

void EngineTarget(CarRecord* car, int32_t g) {
  if (car->controlState == kCarRacing) {
    car->engineTarget = car->speed * 3600.0f * car->handling.gearRatio[g] * 16.666f / 2.010619f;
  } else if (car->controlState == kCarOnGrid) {
    car->engineTarget = 3000.0f + 13332.0f * car->throttle;
  }
  // States other than racing and the grid keep their last target, so the engine speed goes on
  // settling towards it.
  car->engineTarget = std::clamp(car->engineTarget, 3000.0f, 18000.0f);
  const float gearFactor = 1 - float(g) / 10.0f;
  // Share of the gap closed per frame, less in higher gears: just after a change into gear 2 it is
  // 0.48 x 0.8 = 0.384, on an open throttle in the same gear 0.029.
  const float rate = car->gearChanged ? 0.48f : car->throttle == 0 ? 0.108f : 0.036f;
  car->engineSpeed += rate * gearFactor * (car->engineTarget - car->engineSpeed);
}

void Slipstream(CarRecord* car, int32_t g) {
  // Below gear index 6 boost and pull are left as they are, and RoadSpeed still uses them.
  if (g < 6) return;
  if (car->nearAverage > 0.2f && car->aheadDistance >= 0 && car->aheadDistance <= 40.0f) {
    // Close behind another car the top speed rises by up to 4% and the acceleration rate up to
    // doubles. Both fade back to 1 more slowly than they build.
    car->boost += 0.35f * (1.04f - car->boost);
    car->pull += 0.35f * (2.0f - car->pull);
  } else {
    car->boost += 0.1f * (1.0f - car->boost);
    car->pull += 0.1f * (1.0f - car->pull);
  }
}

void RoadSpeed(CarRecord* car, int32_t g) {
  const CarHandling& h = car->handling;
  Slipstream(car, g);
  float target = 1.1f * car->throttle * h.gearTop[g] * car->boost;
  const float rate = car->throttle == 0 ? 0.01f * h.coast : h.gearRate[g] * car->pull;
  Vec4 level = car->travel;
  level.y = 0;
  Vu0_Normalize(level, level);
  const float d = Vu0_Dot(level, car->matrix.row[1]);
  // On a level road d is 0, the argument is pi and the sine 0, so the target is unchanged. The
  // effect peaks at 30% when d is 0.5 either way.
  const float slope = Math_SinLerp((1 + d) * 0.5f * 2 * kPi);
  target *= 1 - 0.3f * slope;
  car->speed += rate * (target - car->speed);
  if (car->speed < kRestSpeed) car->speed = 0;
}

// The steered and driven axles' new points turn the car.
void SteerHeading(CarRecord* car, float angle) {
  Mat4& m = car->matrix;
  // Weight of the turn, 0.5 at rest and falling with speed: speed 1 and sensitivity 1 give 0.33.
  // The clamp keeps it from going negative and reversing the steering.
  const float r = std::clamp(0.5f * (1 - 0.675f * car->speed / 2 * car->handling.speedSensitivity), 0.0f, 1.0f);
  Mat4 turn, identity, turned;
  Mat4_Identity(identity);
  Mat4_RotY(turn, identity, angle);
  Vu0_MulMatrix(turned, m, turn);
  const Vec4& H = m.row[2];
  const Vec4& HM = turned.row[2];
  const float v = car->speed;
  Vec4 F, R, t;
  // F and R are the front and rear axle points after this frame's motion, relative to the car, and
  // the new heading runs from R to F. A longer wheelbase therefore turns the car less for the same
  // steer.
  Vu0_Scale(F, H, car->wheelHubs[0].z + v);
  Vu0_Add(t, car->travel, HM);
  Vu0_Sub(t, t, H);
  Vu0_Scale(t, t, r * v);
  Vu0_Add(F, F, t);
  Vu0_Scale(R, H, car->wheelHubs[2].z);
  Vu0_Scale(t, H, 2);
  Vu0_Sub(t, t, HM);
  Vu0_Scale(t, t, r * v);
  Vu0_Add(R, R, t);
  Vec4 heading, right, down;
  Vu0_Sub(heading, F, R);
  Vu0_Normalize(heading, heading);
  Vu0_Cross(right, turned.row[1], heading);
  Vu0_Normalize(right, right);
  Vu0_Cross(down, heading, right);
  Vu0_Normalize(down, down);
  m.row[0] = right;
  m.row[1] = down;
  m.row[2] = heading;
}

void Advance(CarRecord* car) {
  // These cars go exactly where their driver pointed `travel`. Other cars add momentum to the
  // heading, which makes them slide wide in a turn.
  const bool straight = car->kind == kCarComputer || Car_RaceStatus(car) == 2 || car->pitMode != 0;
  if (straight) {
    Vu0_Normalize(car->travel, car->travel);
  } else {
    Vec4 t;
    Vu0_Add(t, car->matrix.row[2], car->momentum);
    Vu0_Normalize(car->travel, t);
  }
  Vec4 step;
  Vu0_Scale(step, car->travel, car->speed);
  Vu0_Sub(Car_Position(car), Car_Position(car), step);
}

void EndJump(CarRecord* car) {
  Mat4_Identity(car->tiltMatrix);
  car->swayPoint = car->swayVelocity = Vec4{};
  for (int32_t i = 0; i < kCarWheels; ++i) {
    car->suspension[i] = car->suspensionVelocity[i] = 0;
    car->wheels[i].spinStep = -kPi;
  }
  car->flightStage = 0;
  car->launchSpeed = 0;
  car->controlState = kCarRacing;
  // Undoes the switch from view 0 to view 1 made at take-off; a jump begun in another view never
  // changed it.
  if (car->savedViewFlag == 0) car->view = 0;
}

// The flight step from the launch direction and speed.
void FlightTiming(CarRecord* car) {
  Vu0_Normalize(car->launchDirection, car->launchDirection);
  Vec4 v;
  Vu0_Scale(v, car->launchDirection, car->launchSpeed);
  // One fiftieth of the time needed to return to launch height. An upward speed of 9.8 gives 2
  // seconds of flight and a step of 0.04.
  car->flightStep = 0.02f * std::fabs(2 * v.y / kGravity);
  car->flightTime = 0;
}

void StartRecovery(CarRecord* car, uint8_t deep) {
  car->deepRecovery = deep;
  car->controlState = kCarRecovering;
  car->stuckCounter = 0;
  car->recoveryTime = 0;
  car->recovering = 1;
}

bool WheelInput(const CarRecord* car) {
  InputState in{};
  Input_GetState(car->player, &in);
  return in.source == kInputSourceWheel;
}

void LineDirection(const CarRecord* car, int32_t index, Vec4& out) {
  // Leaves `out` unchanged when there is no such point, so callers put a usable direction in it
  // first.
  if (Path_GetPointDir(car->pathLines[kCarLineMain].line, &out, index) != nullptr) Vu0_Normalize(out, out);
}

void RacingStep(CarRecord* car) {
  const bool player = car->kind == kCarPlayer;
  if (player && car->autopilot) return;
  // A jump needs a fast hit by a steered wheel on nearly level road, the down row within about 4.4
  // degrees of vertical.
  if (player && Car_RaceStatus(car) != 2 && SteeredWheelHit(car) && car->speed >= kCarJumpSpeed &&
      car->matrix.row[1].y >= 0.997f) {
    car->savedViewFlag = car->view;
    if (car->view == 0) car->view = 1;
    car->flightStage = 0;
    // Must be set before Car_JumpLaunch, which works out the flight step from it.
    car->launchSpeed = kLaunchSpeed;
    car->speed = 0;
    car->controlState = kCarInFlight;
    Car_JumpLaunch(car);
    Vec4 dir = car->travel;
    LineDirection(car, car->pathLines[kCarLineMain].point, dir);
    // The car will land facing along the main line, or along its old travel direction if the line
    // has no such point.
    car->travel = car->landingRows[1] = dir;
    car->momentum = Vec4{};
    return;
  }
  bool started = false;
  if (SteeredWheelHit(car) && car->wheels[0].wallFacing > 0.3f && car->wheels[1].wallFacing > 0.3f) {
    StartRecovery(car, 1);
    Car_FindRecovery(car, Car_Position(car));
    // The counter rises only on frames spent off the road, because the material test comes first.
    started = true;
  } else if (car->material != 0 && ++car->stuckCounter >= kCarStuckFrames) {
    StartRecovery(car, 0);
    Vec4 d;
    Vu0_Sub(d, car->recoveryPoint, car->lastPosition);
    // A remembered road point more than 80 away is replaced by one from the recovery line. A
    // nearer one is kept and just gets a heading.
    if (Vu0_Length(d) > kRecoverFar) {
      Car_FindRecovery(car, Car_Position(car));
    } else {
      LineDirection(car, Path_Recover(car->pathLines[kCarLineMain].line, car->recoveryPoint), car->recoveryHeading);
    }
    started = true;
  }
  if (started && player && !car->autopilot && WheelInput(car)) Input_Vibrate(car->player, kInputVibWheel, 2, 120, 0);
}

}  // namespace

void Car_EngineStep(CarRecord* car) {
  const int32_t g = Gear(car);
  EngineTarget(car, g);
  if (!AnyWheelTouches(car)) {
    // With no wheel on the ground, throttle and brake do nothing and the speed just decays at the
    // gear's rate.
    car->speed -= car->handling.gearRate[g] * car->speed;
    return;
  }
  if (car->controlState == kCarRacing) RoadSpeed(car, g);
  if (car->controlState == kCarOnGrid) car->speed = 0;
  // Leaves before drag and braking, so a speed set by Car_DrivePitLane stands.
  if (car->controlState == kCarPitFrozen) return;
  const float facing = Vu0_Dot(car->travel, car->matrix.row[2]);
  // Sliding costs speed: with travel 60 degrees off the heading, facing is 0.5 and half of
  // sideSlipLoss applies.
  car->speed *= 1 - Car_ModelTables(car->model).sideSlipLoss * (1 - facing);
  if (car->speed < kRestSpeed) car->speed = 0;
  car->speed -= 0.0095f * car->handling.brakePower * car->brake;
  // Braking stops the car but never drives it backwards.
  if (car->speed < 0 && car->brake != 0) car->speed = 0;
}

void Car_MoveStep(CarRecord* car) {
  const float a = car->steer * car->handling.steerRange;
  car->steerDisplay += 0.33f * (0.6f * a - car->steerDisplay);
  const float display = Car_ModelTables(car->model).steerDisplayFactor;
  for (int32_t i = 0; i < 2; ++i) car->wheels[i].steerAngle += 0.33f * (2 * a * display - car->wheels[i].steerAngle);
  const Vec4 old = car->previousMatrix.row[3];
  const bool moving = car->controlState == kCarRacing || car->controlState == kCarPitFrozen;
  if (moving) {
    if (car->speed != 0) SteerHeading(car, a);
    Advance(car);
    const CarModelTables& t = Car_ModelTables(car->model);
    Vec4 d;
    // Old minus new position points along `travel`, since the car moves against it. Momentum thus
    // has the same sense as the heading it is added to in Advance.
    Vu0_Sub(d, old, Car_Position(car));
    Vu0_Scale(d, d, t.momentumGain);
    Vu0_Add(car->momentum, car->momentum, d);
    Vu0_Scale(car->momentum, car->momentum, t.momentumKeep);
  }
  // Runs after the move so that the body reacts to this frame's motion.
  Car_BodySwayStep(car);
  if (car->controlState != kCarRecovering) {
    Vec4 pull;
    Vu0_Scale(pull, car->matrix.row[1], car->groundPull);
    Vu0_Add(Car_Position(car), Car_Position(car), pull);
  }
}

void Car_SuspensionStep(CarRecord* car) {
  const float travel = Car_ModelTables(car->model).suspensionTravel;
  const bool touches = AnyWheelTouches(car);
  for (int32_t i = 0; i < kCarWheels; ++i) {
    float& c = car->suspension[i];
    float& v = car->suspensionVelocity[i];
    // In the air the springs are only held in range; velocities and the tilt matrix keep their
    // last values.
    if (!touches) {
      c = std::clamp(c, 0.0f, travel);
      continue;
    }
    // A damped spring pulling towards 0: from c = 1 at rest, v becomes -0.02 and c 0.98. At either
    // end the wheel stops and its velocity reverses.
    v *= 0.7f;
    v -= 0.02f * c;
    c += v;
    if (c > travel) {
      c = travel;
      v = -v;
    } else if (c < 0) {
      c = 0;
      v = -v;
    }
  }
  Vec4 p[kCarWheels];
  for (int32_t i = 0; i < kCarWheels; ++i) {
    Vu0_Scale(p[i], car->matrix.row[1], 0.05f * car->suspension[i]);
    Vu0_Add(p[i], car->wheelHubs[i], p[i]);
  }
  Vec4 a, b, right, heading, down;
  // Wheels 1 and 3 are on the right, 0 and 1 in front. Equal compression on all four shifts the
  // points together and so adds no tilt.
  Vu0_Add(a, p[1], p[3]);
  Vu0_Add(b, p[0], p[2]);
  Vu0_Sub(right, a, b);
  Vu0_Normalize(right, right);
  Vu0_Add(a, p[0], p[1]);
  Vu0_Add(b, p[2], p[3]);
  Vu0_Sub(heading, a, b);
  Vu0_Normalize(heading, heading);
  Vu0_Cross(down, heading, right);
  Vu0_Normalize(down, down);
  if (!touches) return;
  Mat4& t = car->tiltMatrix;
  Mat4_Identity(t);
  Vu0_Cross(t.row[0], down, heading);
  Vu0_Normalize(t.row[0], t.row[0]);
  t.row[1] = down;
  t.row[2] = heading;
  t.row[3].w = 1;
}

// The sway point chases the car on a damped spring, and its offset along the car's axes loads the
// wheels. A sideways offset of 0.2 adds 0.2 to wheels 1 and 3 and takes 0.2 from 0 and 2. The sums
// may leave the suspension range until Car_SuspensionStep clamps them.
void Car_BodySwayStep(CarRecord* car) {
  const Vec4& pos = Car_Position(car);
  Vec4 d;
  Vu0_Sub(d, pos, car->swayPoint);
  Vu0_Scale(d, d, 0.1f);
  Vu0_Add(car->swayVelocity, car->swayVelocity, d);
  Vu0_Add(car->swayPoint, car->swayPoint, car->swayVelocity);
  Vu0_Scale(car->swayVelocity, car->swayVelocity, 0.9f);
  Vu0_Sub(d, car->swayPoint, pos);
  const float dx = Vu0_Dot(d, car->matrix.row[0]);
  const float dy = Vu0_Dot(d, car->matrix.row[1]);
  const float dz = Vu0_Dot(d, car->matrix.row[2]);
  float* s = car->suspension;
  s[0] += dz - dx + dy;
  s[1] += dz + dx + dy;
  s[2] += -dz - dx + dy;
  s[3] += -dz + dx + dy;
}

void Car_StateStep(CarRecord* car) {
  const bool player = car->kind == kCarPlayer;
  switch (car->controlState) {
    case kCarRacing:
      RacingStep(car);
      break;
    case kCarRecovering:
      // Car_RecoverStep clears `recovering` on arrival, and this hands the car back to racing.
      if (car->recovering == 0) {
        car->deepRecovery = 0;
        car->stuckCounter = 0;
        car->recoveryTime = 0;
        car->momentum = Vec4{};
        car->controlState = kCarRacing;
      }
      break;
    case kCarInFlight:
      if (!player) break;
      // While the launch is pending the start point follows the car and the flight time stays at
      // 0.
      if (car->launchPending) {
        car->launchPoint = Car_Position(car);
        FlightTiming(car);
      } else {
        Car_JumpStep(car);
      }
      break;
    case kCarSpinning:
      if (car->spinPhase == 0) Car_SpinStart(car);
      break;
    case kCarPitFrozen:
      if (player) Car_PitStopAlign(car);
      break;
    default:
      break;
  }
}

void Car_RecoverStep(CarRecord* car) {
  car->momentum = Vec4{};
  if (car->recovering != 1) return;
  car->throttle = car->brake = car->speed = 0;
  // Takes 236 frames to reach 1. The pull towards the recovery point grows with it, so the car
  // starts gently.
  car->recoveryTime = std::min(car->recoveryTime + kRecoverRate, 1.0f);
  Vec4 d;
  Vu0_Sub(d, car->recoveryPoint, car->lastPosition);
  Vu0_Scale(d, d, 0.3f * car->recoveryTime);
  Vec4& pos = Car_Position(car);
  Vu0_Add(pos, pos, d);
  pos.w = 1;
  Vec4 heading;
  Vu0_Lerp(heading, car->recoveryHeading, car->matrix.row[2], car->recoveryTime);
  heading.w = 0;
  Vu0_Normalize(heading, heading);
  Vec4 right;
  Vu0_Cross(right, car->matrix.row[1], heading);
  Vu0_Normalize(right, right);
  car->matrix.row[0] = right;
  car->matrix.row[2] = heading;
  car->travel = heading;
  Vu0_Sub(d, car->recoveryPoint, pos);
  if (Vu0_Length(d) <= kRecoverNear) car->recovering = 0;
}

// The position comes from the recovery line but the heading from the main line. If either lookup
// fails, the old value stays.
void Car_FindRecovery(CarRecord* car, const Vec4& from) {
  const PathLine* recovery = car->pathLines[kCarLineRecovery].line;
  Vec4 p;
  if (Path_GetPoint(recovery, &p, Path_Recover(recovery, from)) != nullptr) car->recoveryPoint = p;
  LineDirection(car, Path_Recover(car->pathLines[kCarLineMain].line, from), car->recoveryHeading);
}

void Car_JumpLaunch(CarRecord* car) {
  Car_PlayCue(car, kCueJump, false);
  Car_PlayCue(car, kCueJumpVoice, false);
  car->launchPoint = Car_Position(car);
  // Makes sure the car goes up. A flat direction (1, 0, 0) becomes (1, -0.85, 0), which
  // FlightTiming normalises to y = -0.65.
  if (!(car->launchDirection.y < -0.7f)) car->launchDirection.y = -0.85f;
  FlightTiming(car);
  if (!car->autopilot) Input_Vibrate(car->player, kInputVibCurrent, 3, 120, int(RandomSign()));
}

void Car_FlightStep(CarRecord* car) {
  car->flightTime += car->flightStep;
  const float t = car->flightTime;
  Vec4 pos, fall;
  // The position is worked out afresh from the launch point each frame, so no error builds up and
  // pushes from elsewhere are overwritten.
  Vu0_Scale(pos, car->launchDirection, car->launchSpeed * t);
  Vu0_Add(pos, car->launchPoint, pos);
  Vec4_Set(fall, 0, kGravity * 0.5f * t * t, 0, 0);
  Vu0_Add(pos, pos, fall);
  pos.w = 1;
  Car_Position(car) = pos;
  if (car->flightStage < 2) {
    Car_FlightRotate(car);
  } else {
    Car_LandingSettle(car);
  }
}

void Car_JumpStep(CarRecord* car) {
  // Ignores landings for the first 25 steps, half the arc, while the car is still rising from the
  // ground it left.
  if (car->flightTime < 0.5f * 50 * car->flightStep) return;
  if (car->flightStage >= 2) {
    Vec4 d;
    Vu0_Sub(d, Car_Position(car), car->collisionPosition);
    if (Vu0_Dot(d, d) <= 0.1f) EndJump(car);
  } else if (car->landed) {
    car->flightStage = uint8_t(car->flightStage + 1);
    // Each bounce keeps 70% of the launch speed, 11 to 7.7 to 5.39. The second bounce reaches
    // stage 2, where the car settles upright and the jump ends within about 0.32 of the collision
    // position.
    car->launchSpeed *= 0.7f;
    Car_JumpLaunch(car);
  }
}

void Car_FlightRotate(CarRecord* car) {
  Vec4 launch, axis;
  Vu0_Normalize(launch, car->launchDirection);
  Vu0_Cross(axis, launch, car->landingRows[1]);
  Vu0_Normalize(axis, axis);
  // Turns the car by flightSpin from its current pose, about the axis square to the launch
  // direction and the landing heading.
  const float half = kPi - car->flightSpin / 2;
  Mat4& m = car->matrix;
  m.row[1] = TurnAbout(m.row[1], axis, half);
  m.row[2] = TurnAbout(m.row[2], axis, half);
  Vu0_Normalize(m.row[2], m.row[2]);
  Orthonormal(m);
}

void Car_LandingSettle(CarRecord* car) {
  Mat4& m = car->matrix;
  EaseTowards(m.row[1], m.row[1], car->landingRows[0], kSettleRate);
  EaseTowards(m.row[2], m.row[2], car->landingRows[1], kSettleRate);
  Orthonormal(m);
}

void Car_SpinStart(CarRecord* car) {
  car->spinPhase = 1;
  car->spinStep = kSpinStep;
  car->spinAngle = 0;
  car->spinStartHeading = car->matrix.row[2];
  if (!car->autopilot) Input_Vibrate(car->player, kInputVibCurrent, 2, 90, int(RandomSign()));
  const int32_t cue = car->material == 3 ? kCueSpinSand : car->material == 2 ? kCueSpinGrass : kCueSpinOther;
  Car_PlayCue(car, cue, false);
}

void Car_SpinStep(CarRecord* car) {
  car->throttle = car->brake = car->steer = 0;
  car->spinAngle += car->spinStep;
  // The wrap to 0 doubles as the end signal, which comes on the 84th step at the step set by
  // Car_SpinStart.
  if (car->spinAngle >= 2 * kPi) car->spinAngle = 0;
  car->speed *= 0.7f;
  if (car->speed <= 0.01f) car->speed = 0;
  if (car->spinAngle == 0) {
    if (!(car->speed > 0)) car->speed = 0;
    car->spinPhase = 0;
    car->controlState = kCarRacing;
    return;
  }
  Mat4& m = car->matrix;
  const float turn = car->spinAngle * car->spinDirection;
  // Turned from the heading stored at the start, not from the last frame, so the spin does not
  // drift.
  m.row[2] = TurnAbout(car->spinStartHeading, m.row[1], kPi + 0.5f * turn);
  Vu0_Cross(m.row[0], m.row[1], m.row[2]);
  Vu0_Normalize(m.row[0], m.row[0]);
  Vec4 push;
  Vu0_Scale(push, car->impactDirection, car->impact);
  push.w = 0;
  Vu0_Add(Car_Position(car), Car_Position(car), push);
  // The push fades quickly at first, then slowly: 1, 0.9, 0.819.
  car->impact -= 0.1f * car->impact * car->impact;
}

void Car_PitStopAlign(CarRecord* car) {
  const CarPathSlot& slot = car->pathLines[kCarLinePitStop];
  if (slot.line == nullptr || car->pitMode == 2) return;
  Mat4& m = car->matrix;
  Vec4 dir;
  if (Path_GetPointDir(slot.line, &dir, slot.point) == nullptr) return;
  dir.y = 0;
  Vu0_Normalize(dir, dir);
  EaseTowards(m.row[2], m.row[2], dir, 0.02f);
  Orthonormal(m);
  // `travel` trails the new heading, and Advance follows it exactly while the car is in the pit.
  EaseTowards(car->travel, car->travel, m.row[2], 0.15f);
  if (slot.point < 2) return;
  Vec4 p0, p1;
  if (Path_GetPoint(slot.line, &p0, slot.point) == nullptr) return;
  if (Path_GetPoint(slot.line, &p1, int32_t((uint32_t(slot.point) + 1) % slot.line->count)) == nullptr) return;
  Vec4 s, q, along, side;
  Vu0_Sub(s, p1, p0);
  Vu0_Normalize(s, s);
  Vu0_Sub(q, Car_Position(car), p0);
  Vu0_Scale(along, s, Vu0_Dot(s, q));
  Vu0_Sub(side, q, along);
  // Removes the sideways offset from the lane in proportion to speed, about 7.7% per frame at 80 /
  // 209, so a standing car does not slide sideways.
  Vu0_Scale(side, side, 0.2f * car->speed);
  side.w = 0;
  Vec4& pos = Car_Position(car);
  Vu0_Sub(pos, pos, side);
  pos.w = 1;
}
