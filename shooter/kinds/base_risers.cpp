/*
 * Runs three small enemy kinds that bases launch: one that climbs in hops, one that walks and
 * leaps to shoot, and a pair that rises and dashes past the ship. Think picks the state and sets
 * velocities, though ENE011 also moves y directly in its leap. ENE006 and ENE011 share one move,
 * which also brings members forward to the play plane. Draw is not passive: it advances yaw and
 * ENE011's motion binding, so the spins depend on how often it is called. Spawns of ENE011 and
 * ENE015 copy motion players, so their assets must be loaded first.
 */
#include "shooter/kinds/base_risers.h"

#include "shooter/core/actors/kind_tables.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/world/motion.h"
#include "shooter/tav/nlmat.h"

namespace {

constexpr int kEne006 = 6, kEne011 = 11, kEne015 = 15;
constexpr int kEne006Frames = 12;
constexpr int kJumpSe = 17;

// The move of the base-launched hoppers and walkers: the frame, then the member comes forward
// to the play plane at 1 unit a frame.
void ComeForward(EnemyGroup*, EnemyMember* m) {
  // There is no clamp, so a fractional z stops just below 0: 2.5, 1.5, 0.5, -0.5.
  if (m->z > 0.0f) m->z -= 1.0f;
}

// The row's fireInterval is in seconds: 2.0 at 60 Hz gives 120 frames.
float KindIntervalFrames(int kind) { return float(FrameRate) * GetKindRow(kind).fireInterval; }

void ClearWindUp(EnemyMember* m) { m->windUpFrames = m->windUpStep = 0; }

// Clock of the gallery's 60-frame walk cycle, used by DrawEne011 alone.
int32_t g_galleryCounter = 0;

}  // namespace

SmallKindAssets Ene006Assets, Ene011Assets, Ene015Assets;

// ---- ENE006 ----------------------------------------------------------------------------------

void LoadEne006() { LoadSmallKind(kEne006, &Ene006Assets); }
void UnloadEne006() { UnloadSmallKind(&Ene006Assets); }

int SpawnEne006(EnemyGroup* g) {
  EnemyMember* m = AddEnemyMember(g);
  // speed is the take-off velocity that ThinkEne006 restores at the start of each later hop.
  m->speed = 5.0f;
  m->velocityY = 5.0f;
  m->hitShape = 7;
  return 0;
}

void SpawnEne006AtBase(EnemyGroup* base) {
  if (base == nullptr) return;
  EnemyGroup* g = StartLaunchedGroup(kEne006, 0);
  SpawnEne006(g);
  EnemyMember* m = g->lastMember;
  BasePlace(base, &m->x, &m->y, &m->z);
  m->y += 2.0f;
  m->fireWait = 60;  // at both frame rates
  FinishLaunchedGroup();
}

int ThinkEne006(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    // Ticks 0 to 24 take 0.2 off 25 times, which brings 5 down to about 0. The member then hangs
    // instead of falling, so it climbs in steps.
    if (m->tick <= 24) {
      m->frame = 0;
      m->velocityY -= 0.2f;
    } else {
      // Integer division shows each object for two ticks, from 0 at tick 25 to 11 at tick 46; the
      // first of them also covers the climb.
      m->frame = m->tick / 2 - 12;
      m->velocityY = 0.0f;
    }
    // Runs after the branch above has zeroed velocityY, so the new hop starts with this frame's
    // move.
    if (++m->tick == 47) {
      m->tick = 0;
      m->velocityY = m->speed;
    }
  }
  return 0;
}

int MoveEne006(EnemyGroup* g) {
  SmallMoveRule rule;
  rule.afterStep = ComeForward;
  MoveSmallGroup(g, rule);
  return 0;
}

int DrawEne006(EnemyGroup* g) {
  EnemyMember* m = g->firstMember;  // its groups hold one
  if (m == nullptr) return 0;
  PushAtMember(m);
  if (BankingPlay()) {
    m->yaw += 819;
    // 819 a call makes a full turn in about 80 calls; the remainder is kept on wrapping.
    if (m->yaw >= 0x10000) m->yaw -= 0x10000;
    nlMatRotY(m->yaw);
  }
  PutModel(Ene006Assets.objects[ClampRow(m->frame, kEne006Frames)]);
  nlMatPop(1);
  return 0;
}

// ---- ENE011 ----------------------------------------------------------------------------------

void LoadEne011() { LoadSmallKind(kEne011, &Ene011Assets); }
void UnloadEne011() { UnloadSmallKind(&Ene011Assets); }

int SpawnEne011(EnemyGroup* g) {
  EnemyMember* m = AddEnemyMember(g);  // only its motion players: it cannot be hit
  CopyKindPlayer(m, 0, Ene011Assets, 0);
  CopyKindPlayer(m, 1, Ene011Assets, 1);
  return 0;
}

void SpawnEne011AtBase(EnemyGroup* base) {
  if (base == nullptr) return;
  EnemyGroup* g = StartLaunchedGroup(kEne011, 0);
  SpawnEne011(g);
  EnemyMember* m = g->lastMember;
  // The base's z is read into a local and dropped, so the member starts on the play plane.
  float z;
  BasePlace(base, &m->x, &m->y, &z);
  m->y -= 2.0f;
  m->hitShape = 12;
  m->facing = m->x < Ship.x ? 0 : 1;
  m->velocityY = -10.0f;
  m->speed = EnemySpeed(10);
  // Twenty intervals, where one walk lasts a single interval; the jump sets fireWait to 0 itself
  // when it wants a shot.
  m->fireWait = static_cast<int32_t>(20.0f * KindIntervalFrames(kEne011));
  FinishLaunchedGroup();
}

int ThinkEne011(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    switch (m->state) {
      case 0:  // fall
        // work tells DrawEne011 which motion player to pose: 0 for the airborne one, 1 for the one
        // used on foot.
        m->work = 0;
        if (m->y >= 0.0f) {
          m->velocityY = -5.0f;
        } else {
          m->y = 0.0f;
          m->velocityY = 0.0f;
          m->state = 1;
        }
        break;
      case 1:  // walk
        m->work = 1;
        ClearWindUp(m);
        m->velocityX = AlongFacing(m, m->speed);
        ++m->timer;
        // passCount grows in every state but is looked at only here, so a member in mid-jump lands
        // before it runs off.
        if (m->passCount >= 361) {
          m->state = 4;
        } else if (float(m->timer) >= KindIntervalFrames(kEne011)) {
          m->timer = 0;
          m->velocityX = 0.0f;
          m->state = 2;
        }
        break;
      case 2:  // jump and shoot
        m->work = 0;
        if (m->y < 130.0f) {
          // y is moved directly while velocityY stays 0. From the ground, 26 steps reach 130, and
          // the shot is driven from the eighth, at y 40.
          m->y += 5.0f;
          if (m->y >= 40.0f) {
            m->fireWait = 0;
            UpdateEnemyFire(g, m);
            if (m->windUpStep == 1) SmallKindLinks.playSe(kJumpSe, 0);
          } else {
            ClearWindUp(m);
          }
        } else if (++m->timer >= 11) {
          m->velocityY = 0.0f;
          m->timer = 0;
          m->fireWait = static_cast<int32_t>(KindIntervalFrames(kEne011));
          m->state = 3;
        }
        break;
      case 3:  // land
        m->work = 0;
        ClearWindUp(m);
        // From 130 it steps down to -5, and the next frame puts it back on 0 and starts the walk.
        if (m->y >= 0.0f) {
          m->y -= 5.0f;
        } else {
          m->y = 0.0f;
          m->velocityY = 0.0f;
          m->state = 1;
        }
        break;
      case 4:  // run off
        m->work = 1;
        // The acceleration itself grows, so the gain is slow at first: about 5 units of speed
        // after 100 frames.
        m->accelX += m->facing == 0 ? 0.001f : -0.001f;
        m->velocityX += m->accelX;
        break;
      default:
        break;
    }
    ++m->passCount;
  }
  return 0;
}

int MoveEne011(EnemyGroup* g) { return MoveEne006(g); }

int DrawEne011(EnemyGroup* g) {
  HierarchyNode* const* h = Ene011Assets.hierarchies;
  if (InGallery()) {
    EnemyMember* m = g->firstMember;
    if (m == nullptr) return 0;
    if (g_galleryCounter == 30 && m->motions[1] != nullptr)
      BindMotion(m->motions[1], m->motionSlots[1], 0, 1);
    if (g_galleryCounter == 0 && m->motions[1] != nullptr)
      BindMotion(m->motions[1], m->motionSlots[1], 0, 0);
    // Runs 0 to 59, so the two bindings above alternate every 30 draws.
    if (++g_galleryCounter >= 60) g_galleryCounter = 0;
    PushAtMember(m);
    PutModel(Ene011Assets.objects[0]);
    DrawPosedHierarchy(m->motions[1], h[0]);
    nlMatPop(1);
    return 0;
  }
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    if (m->state == 2 || m->state == 3) {
      nlMatRotY(m->yaw);
      // About 18 degrees a draw, or 20 draws a turn; on foot yaw is taken from facing again, which
      // drops whatever the spin left.
      m->yaw += 3276;  // it spins while airborne
    } else {
      m->yaw = FacingYaw(m);
      nlMatRotY(m->yaw);
    }
    PutModel(Ene011Assets.objects[BlinkRow(m)]);
    if (m->work == 0) {
      DrawPosedHierarchy(m->motions[0], h[BlinkRow(m)]);
    } else if (MotionPlayer* p = m->motions[1]; p != nullptr) {
      // The motion is bound again at its two ends: with 40 frames, at frame 39 with a last
      // argument of 1 and at frame 0 with 0.
      if (p->frame == float(p->frameCount - 1)) BindMotion(p, m->motionSlots[1], 0, 1);
      else if (p->frame == 0.0f) BindMotion(p, m->motionSlots[1], 0, 0);
      DrawPosedHierarchy(p, h[0]);
    }
    nlMatPop(1);
  }
  return 0;
}

// ---- ENE015 ----------------------------------------------------------------------------------

void LoadEne015() { LoadSmallKind(kEne015, &Ene015Assets); }
void UnloadEne015() { UnloadSmallKind(&Ene015Assets); }

int SpawnEne015(EnemyGroup* g) {
  EnemyMember* m = AddEnemyMember(g);
  m->facing = Ship.facing == 0 ? 1 : 0;
  m->speed = EnemySpeed(14);
  m->hitShape = 16;
  CopyKindPlayer(m, 0, Ene015Assets, 0);
  return 0;
}

void SpawnEne015AtBase(EnemyGroup* base) {
  if (base == nullptr) return;
  EnemyGroup* g = StartLaunchedGroup(kEne015, 0);
  for (int k = 0; k < 2; ++k) {
    SpawnEne015(g);
    EnemyMember* m = g->lastMember;
    BasePlace(base, &m->x, &m->y, &m->z);
    // From a base at y 100 the two start at 102 and 70. At 3 a frame the lower one reaches a level
    // ship about 11 frames later, so they dash one after the other.
    m->y += 2.0f - 32.0f * float(k);
    m->fireWait = KindFireWait(kEne015);
  }
  FinishLaunchedGroup();
}

int ThinkEne015(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    switch (m->state) {
      case 0:  // rise
        m->velocityY = 3.0f;
        if (m->y >= Ship.y) {
          m->velocityY = 0.0f;
          m->state = 1;
          // The side is chosen once, on reaching the ship's height; the dash keeps it even after
          // passing the ship.
          m->facing = m->x <= Ship.x ? 0 : 1;
          m->velocityX = AlongFacing(m, m->speed);
        }
        break;
      case 1:  // dash
        if (++m->passCount >= 240) m->state = 2;
        m->velocityX = AlongFacing(m, m->speed);
        // Three degrees a frame: 30 steps give 16380, and the 31st is cut to 16384, a quarter
        // turn.
        m->roll += 546;
        if (m->roll > 16384) m->roll = 16384;
        break;
      case 2:  // climb away
        m->velocityX = AlongFacing(m, m->speed);
        // The climb builds up from 0 and reaches 1 after 100 frames, while the dash speed goes on.
        m->velocityY += 0.01f;
        break;
      default:
        break;
    }
  }
  return 0;
}

int MoveEne015(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne015(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    nlMatRotX(m->roll);
    nlMatRotY(m->yaw);
    // One turn a second at either rate: 1092 a draw at 60 Hz, 1310 at 50. The fallback to 60
    // avoids a division by zero.
    m->yaw -= 0x10000 / (FrameRate > 0 ? FrameRate : 60);
    // Keeps yaw between 1 and 0x10000; from 0 the first draw at 60 Hz leaves 64444.
    if (m->yaw <= 0) m->yaw += 0x10000;
    DrawPosedHierarchy(m->motions[0], Ene015Assets.hierarchies[0]);
    nlMatPop(1);
  }
  return 0;
}
