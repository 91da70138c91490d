/*
 * Flies three small enemy kinds whose paths come from an angle stepped once a think and fed to
 * sine or cosine. Spawning places the members and sets their phase, think turns the angle into
 * velocities, move hands the group to the shared small-kind mover, and draw poses the copied
 * motions. Think has to come before move in a frame for the new velocity to count. The angle wraps
 * by a comparison and a reset, not by a mask, so the step and the limit together set the cycle
 * length.
 */
#include "shooter/kinds/bobbing_fliers.h"

#include "platform/core/crt.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"

namespace {

constexpr int kEne002 = 2, kEne005 = 5, kEne009 = 9;
constexpr float kEne002Spacing[] = {0, 80, 70, 120, 50, 50};

// ENE002's side: ahead of the ship, heading at it, its bob starting up (facing 1) or down.
void PlaceEne002Side(EnemyMember* m) {
  if (Ship.facing == 0) {
    m->facing = 1;
    m->angle = 0x4000;
    m->x = CameraEyeX() + 360.0f;
  } else {
    m->facing = 0;
    m->angle = 0x8000;
    m->x = CameraEyeX() - 360.0f;
  }
}

// The x acceleration grows towards the heading.
void AccelerateTowardsHeading(EnemyMember* m) { m->accelX += m->facing == 0 ? 0.001f : -0.001f; }

void StepEne002(EnemyGroup*, EnemyMember* m) {
  // velocityX is a magnitude for this kind and takes its sign here, whereas ENE005 and ENE009
  // store it signed.
  m->x += m->facing == 0 ? m->velocityX : -m->velocityX;
  m->y += m->state == 0 ? m->velocityY : 2.0f * m->velocityY;
}

int32_t Ene002YawOffset(const EnemyMember* m) {
  if (m->state == 0) return 0;
  // The bank is keyed to exact angles: counting 1280 a think from 0x4000, the angle meets 0x5900,
  // 0x7200, 0x8B00 and 0xA400 after 5, 10, 15 and 20 steps. Angles in between keep the last
  // offset. Another step or restart angle would make the cases miss.
  switch (m->angle) {
    case 0x4000: case 0x7200: case 0xA400: return 0;
    case 0x5900: return 4096;
    case 0x8B00: return -4096;
    default: return m->yawOffset;
  }
}

}  // namespace

SmallKindAssets Ene002Assets, Ene005Assets, Ene009Assets;

// ---- ENE002 ----------------------------------------------------------------------------------

float Ene002Spacing(int formation) {
  constexpr int rows = sizeof kEne002Spacing / sizeof kEne002Spacing[0];
  return kEne002Spacing[ClampRow(formation, rows)];
}

void LoadEne002() { LoadSmallKind(kEne002, &Ene002Assets); }
void UnloadEne002() { UnloadSmallKind(&Ene002Assets); }

int SpawnEne002(EnemyGroup* g) {
  const int count = SpawnCount(CurrentSpawnParams.memberCount);
  const float spacing = InGallery() ? 0.0f : Ene002Spacing(CurrentSpawnParams.formation);
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    PlaceEne002Side(m);
    m->y = CurrentSpawnParams.y - float(i) * spacing;
    m->speed = EnemySpeed(2);
    m->velocityX = 2.0f;
    m->hitShape = 3;
    m->fireWait = KindFireWait(kEne002);
    CopyKindPlayer(m, 0, Ene002Assets, 2);
    // Slots 0 and 2 come from the same motion; the ten-frame lead keeps hierarchies 1 and 2 out of
    // step when DrawEne002 poses them.
    if (m->motions[0] != nullptr) m->motions[0]->frame = 10.0f;
    CopyKindPlayer(m, 1, Ene002Assets, 1);
    CopyKindPlayer(m, 2, Ene002Assets, 2);
    for (int k = 0; k < 3; ++k) m->motionSlots[k] = Ene002Assets.motionSlots[k];
  }
  return 0;
}

int ThinkEne002(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    if (++m->passCount >= 361) {
      AccelerateTowardsHeading(m);
      // For facing 1 accelX is negative, so negating it still raises the unsigned velocityX.
      m->velocityX += m->facing == 0 ? m->accelX : -m->accelX;
    }
    m->yawOffset = Ene002YawOffset(m);
    // From 0x4000 the angle reaches 0xC200 in 26 steps and restarts on the next think: a bob of 27
    // thinks that begins at full upward speed. The restart flips state, which StepEne002 reads to
    // double the height.
    if (m->angle <= 0xC000) {
      m->angle += 1280;
    } else {
      m->angle = 0x4000;
      m->state ^= 1;
    }
    m->velocityY = m->speed * nlSin(m->angle);
  }
  return 0;
}

int MoveEne002(EnemyGroup* g) {
  SmallMoveRule rule;
  rule.step = StepEne002;
  MoveSmallGroup(g, rule);
  return 0;
}

int DrawEne002(EnemyGroup* g) {
  HierarchyNode* const* h = Ene002Assets.hierarchies;
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    m->yaw = FacingYaw(m);
    if (BankingPlay()) m->yaw += m->yawOffset;
    nlMatRotY(m->yaw);
    DrawPosedHierarchy(m->motions[1], h[0]);
    DrawPosedHierarchy(m->motions[0], h[1]);
    DrawPosedHierarchy(m->motions[2], h[2]);
    nlMatPop(1);
  }
  return 0;
}

// ---- ENE005 ----------------------------------------------------------------------------------

void LoadEne005() { LoadSmallKind(kEne005, &Ene005Assets); }
void UnloadEne005() { UnloadSmallKind(&Ene005Assets); }

int SpawnEne005(EnemyGroup* g) {
  const int count = SpawnCount(CurrentSpawnParams.memberCount);
  const float baseY = InGallery() ? 80.0f : CurrentSpawnParams.y;
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    PlaceAheadOfShip(m, 32.0f * float(i));
    m->y = i % 2 == 0 ? baseY : baseY + 40.0f;
    // Neighbours start half a turn apart, so the low member climbs while the high one sinks.
    m->angle = i % 2 == 0 ? 0 : 0x8000;
    m->speed = EnemySpeed(5);
    m->velocityX = AlongFacing(m, m->speed);
    m->hitShape = 6;
    m->fireWait = KindFireWait(kEne005);
    CopyKindPlayer(m, 0, Ene005Assets, 0);
  }
  return 0;
}

int ThinkEne005(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    if (++m->passCount >= 361) {
      AccelerateTowardsHeading(m);
      m->velocityX += m->accelX;
    }
    // From 0 the angle is 65280 after 51 steps, still under 0xFF01, so it goes once to 66560
    // before the reset: 53 thinks a cycle.
    if (m->angle < 0xFF01) m->angle += 1280;
    else m->angle = 0;
    m->velocityY = m->speed * nlSin(m->angle);
  }
  return 0;
}

int MoveEne005(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne005(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    m->yaw = FacingYaw(m);
    nlMatRotY(m->yaw);
    PutModel(Ene005Assets.objects[0]);
    DrawPosedHierarchy(m->motions[0], Ene005Assets.hierarchies[BlinkRow(m)]);
    nlMatPop(1);
  }
  return 0;
}

// ---- ENE009 ----------------------------------------------------------------------------------

void LoadEne009() { LoadSmallKind(kEne009, &Ene009Assets); }
void UnloadEne009() { UnloadSmallKind(&Ene009Assets); }

int SpawnEne009(EnemyGroup* g) {
  const int count = SpawnCount(CurrentSpawnParams.memberCount);
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    PlaceEne002Side(m);
    m->y = CurrentSpawnParams.y - 30.0f * float(i);
    // Eighth-turn phases spread the surge over the column; a ninth member repeats the first.
    m->angle = (i % 8) * 0x2000;
    m->speed = EnemySpeed(8);
    m->hitShape = 9;
    m->fireWait = KindFireWait(kEne009);
    CopyKindPlayer(m, 0, Ene009Assets, 0);
    CopyKindPlayer(m, 1, Ene009Assets, 1);
  }
  return 0;
}

int ThinkEne009(EnemyGroup* g) {
  if (g == nullptr) return 0;
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    if (m->angle <= 0x10000) m->angle += 1024;
    else m->angle = 0;
    m->speed = EnemySpeed(8) * nlCos(m->angle);
    // The added 1.0 is the net advance, since the cosine part swings to both sides of zero.
    // velocityX is rebuilt here each think, so accelX below acts as a plain offset, while
    // velocityY keeps gathering accelY.
    m->velocityX = m->facing == 0 ? m->speed + 1.0f : -(m->speed + 1.0f);
    // MoveEne009's afterStep advances age too, so with one think and one move a frame this comes
    // after about 280 frames.
    if (m->age > 560) {
      // Both accelerations grow for 199 thinks, by 0.199 in size altogether, and then hold.
      if (++m->accelTicks < 200) {
        AccelerateTowardsHeading(m);
        m->accelY += 0.001f;
      }
      m->velocityX += m->accelX;
      m->velocityY += m->accelY;
    }
    if (++m->tick > m->frame) {
      // Once tick has passed frame it stays past it, so the roll runs on: 30 steps give 65520, the
      // 31st passes 0x10000 and ends it. The next roll starts 51 to 80 thinks later.
      m->roll += 2184;
      if (m->roll > 0x10000) {
        m->roll = 0;
        m->tick = 0;
        m->frame = 50 + ee::Rand() % 30;
      }
    }
    ++m->age;
  }
  return 0;
}

int MoveEne009(EnemyGroup* g) {
  SmallMoveRule rule;
  rule.afterStep = [](EnemyGroup*, EnemyMember* m) { ++m->age; };
  MoveSmallGroup(g, rule);
  return 0;
}

int DrawEne009(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    m->yaw = FacingYaw(m);
    nlMatRotY(m->yaw);
    if (BankingPlay()) nlMatRotX(m->roll);
    PutModel(Ene009Assets.objects[BlinkRow(m)]);
    PutModel(Ene009Assets.objects[2]);
    DrawPosedHierarchy(m->motions[0], Ene009Assets.hierarchies[BlinkRow(m)]);
    nlMatPop(1);
  }
  return 0;
}
