/*
 * Runs two one-member base kinds through a cycle of opening, launching, closing and resting, and
 * then through their fall and wreck. Think steps the cycle, kept in work, tick and frame, while
 * MoveBase is handed the routine for the fall. Draw chooses between live base, falling base and
 * wreck from hitPoints and work2. The phases test tick for exact values, so the count one phase
 * leaves to the next matters.
 */
#include "shooter/kinds/flipbook_bases.h"

#include "shooter/core/base/globals.h"
#include "shooter/kinds/base_frame.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"

SmallKindAssets Base001Assets, Base007Assets;

namespace {

constexpr BaseModule kBase001{47, 16, 37, 36, {15, 11, 9, 3, 2, 1}};
constexpr BaseModule kBase007{53, 56, 48, 48, {49, 39, 29, 25, 13, 9}};

// Object rows of the two models.
enum Base001Object { k1Body = 0, k1Wreck = 1, k1Looks = 2, k1Frames = 8 };
enum Base007Object { k7Body = 0, k7Wreck1 = 1, k7Wreck2 = 2, k7Looks = 3, k7Frames = 9 };
// The opening frames fill object rows 8 to 34 for BASE001 and 9 to 28 for BASE007.
constexpr int kBase001Frames = 27, kBase007Frames = 20;
constexpr int32_t kOpenFrames = 50;
constexpr int32_t kSpinStep = 4369;
constexpr float kFallStep = 3.0f, kWreckGround = 13.0f;

// Held in the member's work. Think leaves kIdle once and does not set it again; from then on
// kResting leads back to kOpening.
enum LaunchState { kIdle, kOpening, kOpen, kClosing, kResting };

// The falling wreck: 3 a frame down, swaying by `sway`, settled at y 13.
void FallAndSway(EnemyMember* m, int32_t* sway) {
  // work2 turns 1 on landing. It ends the fall here and switches the draw routines from the
  // falling hierarchy to the wreck.
  if (m->work2 != 0) return;
  m->y -= kFallStep;
  SwayWreck(sway, &m->roll);
  if (m->y <= kWreckGround) {
    m->y = kWreckGround;
    m->work2 = 1;
  }
}
void FallBase001(EnemyMember* m) { FallAndSway(m, &m->yaw); }
// BASE007's yaw is already taken by the spin in its draw routine, so its sway is kept in
// yawOffset.
void FallBase007(EnemyMember* m) { FallAndSway(m, &m->yawOffset); }

// The closing of both: one frame back every second frame, closed at frame 0.
void Close(EnemyMember* m, const BaseModule& module) {
  // The frame drops only on even ticks, as an odd tick ends the test early. BASE001 comes in with
  // tick 1 and frame 26: it reaches 25 at tick 2 and 0 at tick 52.
  if (m->tick % 2 == 0 && --m->frame <= 0) {
    m->frame = 0;
    m->tick = 0;
    m->work = kResting;
    m->hitShape = module.closedShape;
  }
  ++m->tick;
}

// The falling base: its fall hierarchy, turned by the sway in NORMAL and CHALLENGE play.
void DrawFalling(const EnemyMember* m, const SmallKindAssets& a, int32_t sway) {
  nlMatPush(nullptr);
  PushAtMember(m);
  if (BankingPlay()) nlMatRotY(sway);
  if (m->motions[1] != nullptr && a.hierarchies[1] != nullptr) {
    AnimateHierarchy(m->motions[1], a.hierarchies[1]);
    DrawHierarchy(a.hierarchies[1]);
  }
  nlMatPop(1);
  nlMatPop(1);
}

}  // namespace

// ---- BASE001 ---------------------------------------------------------------------------------

void LoadBase001() { LoadBaseKind(kBase001.kind, &Base001Assets); }
void UnloadBase001() { UnloadSmallKind(&Base001Assets); }

int SpawnBase001(EnemyGroup* g) {
  SpawnBaseMember(g, kBase001, Base001Assets, 2, 0);
  return 0;
}

int ThinkBase001(EnemyGroup* g) {
  EnemyMember* m = g->firstMember;
  // While the bases are held, tick and frame keep their values, so the cycle goes on from where it
  // stood.
  if (m == nullptr || BasesHeld()) return 0;
  if (m->work == kIdle) {
    if (ShipNearBase(m)) m->work = kOpening;
    return 0;
  }
  // A destroyed base stops cycling here, which leaves its frame and tick as they were.
  if (m->hitPoints == 0) return 0;
  switch (m->work) {
    case kOpening:
      if (m->tick % 2 == 0 && ++m->frame == kBase001Frames) {
        m->frame = kBase001Frames - 1;
        m->tick = 0;
        m->work = kOpen;
        m->hitShape = kBase001.openShape;
        // Returns before the ++tick below, so kOpen starts at tick 0, the one value that launches.
        // With tick at 1 this opening would launch nothing.
        return 0;
      }
      ++m->tick;
      break;
    case kOpen:
      if (m->tick == 0) LaunchFromBase(g);
      if (m->tick == kOpenFrames) {
        m->tick = 0;
        m->work = kClosing;
      }
      ++m->tick;
      break;
    case kClosing:
      Close(m, kBase001);
      break;
    case kResting:
      if (m->tick == BaseFrames(3.0f)) {
        m->tick = 0;
        m->work = kOpening;
      }
      ++m->tick;
      break;
    default:
      break;
  }
  return 0;
}

int MoveBase001(EnemyGroup* g) {
  MoveBase(g, kBase001, {.bob = true, .wreck = FallBase001});
  return 0;
}

int DrawBase001(EnemyGroup* g) {
  const EnemyMember* m = g->firstMember;
  if (m == nullptr) return 0;
  const SmallKindAssets& a = Base001Assets;
  void* frame = a.objects[k1Frames + ClampRow(m->frame, kBase001Frames)];
  // The gallery shows the live base without asking hitPoints or ModelVisible.
  if (InGallery()) {
    PushAtMember(m);
    PutModel(a.objects[k1Body]);
    PutModel(frame);
    PutModel(LookObject(a, k1Looks, m));
    DrawPosedHierarchy(m->motions[0], a.hierarchies[0]);
    nlMatPop(1);
  } else if (m->hitPoints > 0) {
    PushAtMember(m);
    if (ModelVisible(a.objects[k1Body])) {
      PutModel(a.objects[k1Body]);
      PutModel(frame);
      PutModel(LookObject(a, k1Looks, m));
    }
    nlMatPop(1);
    // The posed hierarchy stands outside the ModelVisible test, so it is drawn even when the body
    // is not. It has two matrix levels of its own, hence the two pops.
    nlMatPush(nullptr);
    PushAtMember(m);
    DrawPosedHierarchy(m->motions[0], a.hierarchies[0]);
    nlMatPop(1);
    nlMatPop(1);
  } else if (m->work2 == 0) {
    DrawFalling(m, a, m->yaw);
  } else {
    PushAtMember(m);
    if (ModelVisible(a.objects[k1Body])) PutModel(a.objects[k1Wreck]);
    nlMatPop(1);
  }
  return 0;
}

// ---- BASE007 ---------------------------------------------------------------------------------

void LoadBase007() { LoadBaseKind(kBase007.kind, &Base007Assets); }
void UnloadBase007() { UnloadSmallKind(&Base007Assets); }

int SpawnBase007(EnemyGroup* g) {
  SpawnBaseMember(g, kBase007, Base007Assets, 2, 0);
  return 0;
}

int ThinkBase007(EnemyGroup* g) {
  EnemyMember* m = g->firstMember;
  if (m == nullptr || BasesHeld()) return 0;
  if (m->work == kIdle) {
    if (ShipNearBase(m)) m->work = kOpening;
    return 0;
  }
  if (m->hitPoints == 0) return 0;
  switch (m->work) {
    case kOpening:
      // Here tick is raised before the test and not after it, so the 0 set as the opening ends
      // reaches kOpen unchanged and the first launch takes place.
      if (++m->tick % 2 == 0 && ++m->frame == kBase007Frames) {
        m->frame = kBase007Frames - 1;
        m->tick = 0;
        m->work = kOpen;
      }
      break;
    case kOpen:
      if (m->tick == 0) {
        LaunchFromBase(g);
      } else if (m->tick == FrameRate) {
        LaunchFromBase(g);
        m->tick = 0;
        m->work = kClosing;
      }
      ++m->tick;
      break;
    case kClosing:
      Close(m, kBase007);
      break;
    case kResting:
      if (m->tick == BaseFrames(4.0f)) {
        m->tick = 0;
        m->work = kOpening;
      }
      ++m->tick;
      break;
    default:
      break;
  }
  return 0;
}

int MoveBase007(EnemyGroup* g) {
  MoveBase(g, kBase007, {.bob = true, .wreck = FallBase007});
  return 0;
}

int DrawBase007(EnemyGroup* g) {
  EnemyMember* m = g->firstMember;
  if (m == nullptr) return 0;
  const SmallKindAssets& a = Base007Assets;
  if (m->hitPoints > 0) {
    PushAtMember(m);
    if (ModelVisible(a.objects[k7Body])) {
      PutModel(a.objects[k7Body]);
      PutModel(LookObject(a, k7Looks, m));
      PutModel(a.objects[k7Frames + ClampRow(m->frame, kBase007Frames)]);
      // Turned only after the still models are put, so that the hierarchy alone spins.
      nlMatRotY(m->yaw);
      m->yaw -= kSpinStep;
      // At 4369 a draw, a turn takes 15 draws. The 16th step would give -69904 and is set back to
      // 0, which keeps the angle bounded.
      if (m->yaw < -65536) m->yaw = 0;
      DrawPosedHierarchy(m->motions[0], a.hierarchies[0]);
    }
    nlMatPop(1);
  } else if (m->work2 == 0) {
    DrawFalling(m, a, m->yawOffset);
  } else {
    PushAtMember(m);
    if (ModelVisible(a.objects[k7Wreck1])) {
      PutModel(a.objects[k7Wreck1]);
      PutModel(a.objects[k7Wreck2]);
    }
    nlMatPop(1);
  }
  return 0;
}
