/*
 * Moves and draws two sets of model objects, one for game over and one for stage clear. Both sets
 * follow stored paths through NextPathPoint and an object's cursor, and change to computed motion
 * when the path runs out. Game-over objects then sway where they are until DropGameOverObjects
 * sends them off, while the stage-clear set goes through hold, spread and exit phases kept in
 * ClearObjectsPhase. Each set needs its reset function before a run, since that is what puts the
 * cursors back to the start.
 */
#include "shooter/frontend/pathobj.h"

#include "platform/core/crt.h"
#include "platform/core/machine.h"
#include "shooter/core/world/camera.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"

PathObject GameOverObjects[kGameOverObjects];
PathObject ClearObjects[kClearObjects];
const int32_t GameOverDropDelay[kGameOverObjects] = {15, 17, 0, 7, 3, 8, 12, 20};
int32_t ClearObjectsPhase;
int32_t ClearObjectsTimer;

namespace {

constexpr int kTurn = 0x10000;
constexpr int kSwayStep = 0x111;
constexpr int kRockStep = 0x88;
constexpr int kRockTop = 0x71c;
constexpr int kRockBottom = -0x71b;
constexpr int kTurner = 7;  // the game-over object that starts facing backwards
constexpr int kTurnFrom = 270;
constexpr int kTurnTo = 298;
constexpr int kTurnStep = 0x444;
constexpr float kFirstRise = 2.5f;
constexpr float kRiseGain = 0.5f;

constexpr float kClearLift = 100.0f;
constexpr float kClearDepth = -250.0f;
constexpr int kHoldFrames = 60;
constexpr int kSpreadLast = 161;
constexpr int kSpreadMoveFrames = 100;
constexpr int kExitFrames = 30;
constexpr int kExitSlideFrom = 11;
constexpr int kOuterYawStep = 0x147;
constexpr int kOuterYawLimit = 0x8000;
constexpr int kSpreadPhaseStart = 0x1000;
constexpr int kSpreadPhaseStep = 0x800;
constexpr int kSpreadPhaseLimit = 0xc000;
constexpr float kSpreadSpeedZ = 6.25f;
constexpr float kExitSpeedZ = 16.666f;
constexpr float kExitFade = 0.03f;
constexpr float kExitSlide = 2.0f;
constexpr int kLeft = 0;                  // the two outer stage-clear objects
constexpr int kRight = kClearObjects - 1;
// Delays of objects 1..10 before they spread.
constexpr int32_t kSpreadDelay[kClearObjects] = {0, 0, 20, 40, 60, 80, 100, 60, 40, 20, 0, 0};

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  for (PathObject& o : GameOverObjects) o = PathObject{};
  for (PathObject& o : ClearObjects) o = PathObject{};
  ClearObjectsPhase = ClearObjectsTimer = 0;
});

void Wrap(int32_t* phase) {
  // One subtraction is enough, because the phases grow by far less than a full turn at a time.
  if (*phase >= kTurn) *phase -= kTurn;
}

// Swings between two limits, overshooting slightly: from 0, 14 steps of 136 reach 1904, past 1820,
// and the direction flips.
void Rock(PathObject* o) {
  o->yaw += o->rockDirection == 0 ? kRockStep : -kRockStep;
  if (o->yaw >= kRockTop) o->rockDirection = 1;
  if (o->yaw < kRockBottom) o->rockDirection = 0;
}

void Drift(PathObject* o, double amount) {
  o->x = float(double(o->x) - amount * double(nlCos(o->phaseX)));
  o->phaseX += kSwayStep;
  Wrap(&o->phaseX);
}

void Sway(PathObject* o) {
  // Adds a speed to the current position instead of setting it, so the motion carries on from the
  // path's last point without a jump. A step of 273 makes a full cycle in about 240 frames.
  o->y = float(double(o->y) - 0.4 * double(nlSin(o->phaseY)));
  o->phaseY += kSwayStep;
  Wrap(&o->phaseY);
  switch (o->kind) {
    case 0:
      Drift(o, 0.55);
      break;
    case 1:
      Rock(o);
      break;
    case 2:
      Drift(o, 0.5);
      Rock(o);
      break;
    default:
      break;
  }
}

void Draw(const PathObject& o, void* first, void* second, const float* alpha) {
  nlMatPush(nullptr);
  nlMatTranslate(o.x, o.y, o.z);
  // Turned after the translation, so the object spins about its own position.
  nlMatRotY(o.yaw);
  for (void* model : {first, second}) {
    // An object may have one model or two; an empty slot is skipped.
    if (model == nullptr) continue;
    if (alpha != nullptr) {
      nlObjPutAlpha(model, *alpha);
    } else {
      nlObjPut(model);
    }
  }
  nlMatPop(1);
}

// The start of the spread: the inner objects' bob and depth speed and delays, the outer
// objects' speeds.
void StartSpread() {
  for (int i = 1; i < kRight; ++i) {
    ClearObjects[i].phaseY = kSpreadPhaseStart;
    ClearObjects[i].speedZ = kSpreadSpeedZ;
    // In this phase state is the number of frames left to wait.
    ClearObjects[i].state = kSpreadDelay[i];
  }
  ClearObjects[kLeft].speedX = 2.344f;
  ClearObjects[kLeft].speedY = -0.295f;
  ClearObjects[kLeft].speedZ = 0.0f;
  ClearObjects[kRight].speedX = -1.766f;
  ClearObjects[kRight].speedY = 0.744f;
  ClearObjects[kRight].speedZ = 0.0f;
}

void Spread() {
  for (int i = 1; i < kRight; ++i) {
    PathObject& o = ClearObjects[i];
    if (o.state > 0) {
      --o.state;
      continue;
    }
    const float s = nlSin(o.phaseY);
    // Objects 1-6 and 7-10 move in opposite directions. The phase reaches 0xc000 after 22 steps
    // and stays there, where the sine is -1, so the swing becomes a steady one unit a frame.
    o.y += i <= 6 ? -s : s;
    o.phaseY += kSpreadPhaseStep;
    if (o.phaseY > kSpreadPhaseLimit) o.phaseY = kSpreadPhaseLimit;
    o.z += o.speedZ;
  }
  // The outer pair moves for the first 100 frames: the left one covers 234.4 in x, and 100 yaw
  // steps of 327 give 32700, just short of the half turn at 32768.
  if (ClearObjectsTimer < kSpreadMoveFrames) {
    PathObject& l = ClearObjects[kLeft];
    PathObject& r = ClearObjects[kRight];
    l.x += l.speedX;
    l.y += l.speedY;
    l.z += l.speedZ;
    l.yaw += kOuterYawStep;
    if (l.yaw > kOuterYawLimit) l.yaw = kOuterYawLimit;
    r.x += r.speedX;
    r.y += r.speedY;
    r.z += r.speedZ;
    r.yaw -= kOuterYawStep;
    if (r.yaw < -kOuterYawLimit) r.yaw = -kOuterYawLimit;
  }
}

void Exit() {
  PathObject& l = ClearObjects[kLeft];
  PathObject& r = ClearObjects[kRight];
  l.z += kExitSpeedZ;
  r.z += kExitSpeedZ;
  // Testing one alpha serves both, as they start equal and change together.
  if (l.alpha > 0.0f) {
    l.alpha -= kExitFade;
    r.alpha -= kExitFade;
  }
  // The timer runs from 0 to 29 here, so the slide lasts 19 frames and moves each object 38 units.
  if (ClearObjectsTimer >= kExitSlideFrom) {
    l.x += kExitSlide;
    r.x -= kExitSlide;
  }
}

}  // namespace

// ---- game over ------------------------------------------------------------------------------

void ResetGameOverObjects() {
  for (PathObject& o : GameOverObjects) {
    o = PathObject{};
    o.kind = ee::Rand() % 3;
    // Starts each object 0 to 4 sway steps into its cycle, so they do not all bob together.
    o.phaseY = (ee::Rand() % 5) * 273;
    o.riseSpeed = kFirstRise;
    o.state = 0;
  }
  GameOverObjects[kTurner].yaw = -0x8000;
}

void MoveGameOverObjects() {
  const CameraRecord& camera = CameraRecords[CurrentCamera >= 0 && CurrentCamera < kCameras
                                                 ? CurrentCamera
                                                 : 0];
  for (int i = 0; i < kGameOverObjects; ++i) {
    PathObject& o = GameOverObjects[i];
    float point[3];
    if (NextPathPoint(point, kGameOverFirstPath + i, &o.cursor) == 0) {
      // Path points are relative to the camera's target in x and y, so the objects keep up with it
      // while on the path.
      o.x = point[0] + camera.target[0];
      o.y = point[1] + camera.target[1];
      o.z = point[2];
    } else {
      Sway(&o);
    }
    if (i == kTurner && o.cursor >= kTurnFrom && o.cursor <= kTurnTo) {
      o.yaw += kTurnStep;
      // Held at 0, facing forwards, so the turn cannot overshoot.
      if (o.yaw >= 0) o.yaw = 0;
    }
  }
}

void DropGameOverObjects() {
  for (int i = 0; i < kGameOverObjects; ++i) {
    PathObject& o = GameOverObjects[i];
    if (o.state == 0) {
      // The cursor changes meaning here, from path position to countdown. MoveGameOverObjects must
      // not run after this without a reset, or it would take the countdown for a path position.
      o.cursor = GameOverDropDelay[i];
      o.state = 1;
    }
    if (o.state == 1) {
      if (o.cursor <= 0) {
        // Object 2 has delay 0 and moves on the first call, by 2.5, then 3.0, then 3.5.
        o.y += o.riseSpeed;
        o.riseSpeed += kRiseGain;
      }
      --o.cursor;
    }
  }
}

void DrawGameOverObjects() {
  for (int i = 0; i < kGameOverObjects; ++i)
    Draw(GameOverObjects[i], GameOverModels[0][i], GameOverModels[1][i], nullptr);
}

// ---- stage clear ----------------------------------------------------------------------------

void ResetClearObjects() {
  for (int i = 0; i < kClearObjects; ++i) {
    PathObject& o = ClearObjects[i];
    o = PathObject{};
    o.phaseY = (ee::Rand() % 5) * 0x333;
    o.riseSpeed = kFirstRise;
    o.alpha = 1.0f;
    // A separate cursor reads the first point, so the object's own cursor still starts the path
    // from the beginning.
    int cursor = 0;
    float point[3];
    if (NextPathPoint(point, kClearFirstPath + i, &cursor) == 0) {
      o.x = point[0];
      o.y = point[1];
      o.z = point[2];
    }
  }
  ClearObjectsPhase = 0;
  ClearObjectsTimer = 0;
}

int MoveClearObjects() {
  switch (ClearObjectsPhase) {
    case 0: {
      bool moved = false;
      for (int i = 0; i < kClearObjects; ++i) {
        PathObject& o = ClearObjects[i];
        float point[3];
        if (NextPathPoint(point, kClearFirstPath + i, &o.cursor) == 0) {
          o.x = point[0];
          o.y = point[1] + kClearLift;
          moved = true;
        }
        // Replaces the path's own depth, also for objects that have finished.
        o.z = kClearDepth;
      }
      // The phase ends only when no object had a point left, so the longest path decides.
      if (!moved) ClearObjectsPhase = 1;
      return 0;
    }
    case 1:
      if (++ClearObjectsTimer >= kHoldFrames) {
        StartSpread();
        ClearObjectsTimer = 0;
        ClearObjectsPhase = 2;
      }
      return 0;
    case 2:
      Spread();
      // The timer takes the values 0 to 161, giving 162 calls. Object 6, waiting 100 of them,
      // still moves for 62.
      if (ClearObjectsTimer >= kSpreadLast) {
        ClearObjectsTimer = 0;
        ClearObjectsPhase = 3;
      } else {
        ++ClearObjectsTimer;
      }
      return 0;
    case 3:
      Exit();
      if (++ClearObjectsTimer >= kExitFrames) {
        // Returns 1 on this one call. The cursors stay at the end of their paths, so another run
        // needs ResetClearObjects first.
        ClearObjectsPhase = 0;
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

void DrawClearObjects() {
  for (int i = 0; i < kClearObjects; ++i)
    Draw(ClearObjects[i], ClearModels[0][i], ClearModels[1][i], &ClearObjects[i].alpha);
}
