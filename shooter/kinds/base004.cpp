#include "shooter/kinds/base004.h"

#include "shooter/core/base/globals.h"
#include "shooter/core/world/camera.h"
#include "shooter/kinds/base_frame.h"
#include "shooter/tav/nlmat.h"

SmallKindAssets Base004Assets;

namespace {

constexpr BaseModule kBase004{50, 38, 42, 43, {31, 23, 15, 13, 5, 1}};
enum Object { kTop, kLid, kBody, kLooks };
enum LaunchState { kIdle, kOpening, kOpen, kClosing, kResting };
constexpr int32_t kStepFrames = 60;
constexpr float kLidStep = 0.5f;      // the lid offset (velocity y) moves 30 in 60 frames
constexpr float kOpenHitLift = 30.0f;
constexpr int32_t kLightPitch = 7098;
constexpr int32_t kTopSpin = 1092;

// The open base is hit where its lid has gone: 30 units higher. The base stands still: the lid
// offset it keeps in velocity y is no movement, and the hit test, which sweeps a member along
// its velocity, is given none.
void RaiseOpenHit(EnemyMember* probe) {
  probe->velocityY = 0.0f;
  if (probe->hitShape == kBase004.openShape) probe->y += kOpenHitLift;
}

// Counts the frame of a 60-frame state; true (the count restarted) on its last.
bool StepDone(EnemyMember* m, int32_t frames) {
  if (++m->tick < frames) return false;
  m->tick = 0;
  return true;
}

void DrawStanding(EnemyMember* m) {
  const SmallKindAssets& a = Base004Assets;
  PushAtMember(m);
  if (ModelVisible(a.objects[kTop])) {
    nlMatPush(nullptr);
    nlMatRotY(m->yaw);
    m->yaw += kTopSpin;
    if (m->yaw >= 0x10000) m->yaw -= 0x10000;
    PutModel(a.objects[kTop]);
    nlMatPush(nullptr);
    nlMatTranslate(0.0f, m->velocityY, 0.0f);
    PutModel(a.objects[kLid]);
    nlMatPop(1);
    nlMatPop(1);
  }
  PutModel(a.objects[kBody]);
  PutModel(LookObject(a, kLooks, m));
  nlMatPop(1);
}

}  // namespace

void LoadBase004() { LoadBaseKind(kBase004.kind, &Base004Assets); }
void UnloadBase004() { UnloadSmallKind(&Base004Assets); }

int SpawnBase004(EnemyGroup* g) {
  SpawnBaseMember(g, kBase004, Base004Assets, 0, 0);
  return 0;
}

int ThinkBase004(EnemyGroup* g) {
  EnemyMember* m = g->firstMember;
  if (m == nullptr || BasesHeld()) return 0;
  if (m->work == kIdle) {
    if (ShipNearBase(m)) m->work = kOpening;
    return 0;
  }
  if (m->hitPoints == 0) return 0;
  switch (m->work) {
    case kOpening:
      m->velocityY -= kLidStep;
      if (StepDone(m, kStepFrames)) {
        m->work = kOpen;
        m->hitShape = kBase004.openShape;
      }
      break;
    case kOpen:
      if (m->tick == 0) LaunchFromBase(g);
      if (StepDone(m, kStepFrames)) m->work = kClosing;
      break;
    case kClosing:
      m->velocityY += kLidStep;
      if (StepDone(m, kStepFrames)) {
        m->work = kResting;
        m->hitShape = kBase004.closedShape;
      }
      break;
    case kResting:
      if (StepDone(m, BaseFrames(4.0f))) m->work = kIdle;
      break;
    default:
      break;
  }
  return 0;
}

int MoveBase004(EnemyGroup* g) {
  MoveBase(g, kBase004, {.hitProbe = RaiseOpenHit});
  return 0;
}

int DrawBase004(EnemyGroup* g) {
  EnemyMember* m = g->firstMember;
  if (m == nullptr) return 0;
  LightPitch = kLightPitch;
  if (InGallery()) {
    UpdateLightDirection();
    DrawStanding(m);
  } else {
    UpdateCamera();
    if (m->hitPoints > 0) DrawStanding(m);
  }
  // Everything drawn after the base has the usual light (the gallery keeps its own view).
  LightPitch = 0;
  if (InGallery()) UpdateLightDirection();
  else UpdateCamera();
  return 0;
}
