/*
 * Keeps the living enemies in one global list of groups and drives them through the routine
 * tables. CreateEnemyGroup links a group and runs its spawn routine, which adds members with
 * AddEnemyMember; the move, think and draw passes then walk the list and call the routine for each
 * group's kind. The passes stop at EnemyGroupCount as well as at the end of the list, so code that
 * links or unlinks a group must keep head, tail and count in step. The remaining functions work on
 * single members or on the bases, which are found purely by their place at the front of the list.
 */
#include "shooter/core/actors/actors.h"

#include <cmath>
#include <cstring>

#include "platform/core/console.h"
#include "platform/core/machine.h"
#include "shooter/core/actors/kind_tables.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/world/camera.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlview.h"

// Head and tail are both null when the list is empty.
EnemyGroup* EnemyGroupHead;
EnemyGroup* EnemyGroupTail;
int32_t EnemyGroupCount;

// The reset hook below leaves these four tables alone, so slots that were filled once stay filled
// across a reset.
KindRoutine KindSpawnTable[kKindTableSlots];
KindRoutine KindDrawTable[kKindTableSlots];
KindRoutine KindMoveTable[kKindTableSlots];
KindRoutine KindThinkTable[kKindTableSlots];

int32_t BossPhase;
float EnemySpeedTable[kEnemySpeeds];
// Counted in ticks, not in seconds.
int32_t SecondCountdown;

namespace {

// Length of the ring in world units: eight blocks of 512.
constexpr float kRing = 4096.0f;

// The speed constants at 60 Hz and at 50 Hz (the 60 Hz values x 1.2).
constexpr float kEnemySpeeds60[kEnemySpeeds] = {
    2.0f, 2.0f, 2.5f, 4.0f, 2.0f, 3.5f, 2.0f, 2.0f, 1.5f, 2.5f, 1.5f, 2.0f,
    2.0f, 3.5f, 3.5f, 3.5f, 2.0f, 4.0f, 2.0f, 2.0f, 3.0f, 6.0f, 3.0f,
};
// The distance per second stays equal: 2.0 x 60 and 2.4 x 50 are both 120 units.
constexpr float kEnemySpeeds50[kEnemySpeeds] = {
    2.4f, 2.4f, 3.0f, 4.8f, 2.4f, 4.2f, 2.4f, 2.4f, 1.8f, 3.0f, 1.8f, 2.4f,
    2.4f, 4.2f, 4.2f, 4.2f, 2.4f, 4.8f, 2.4f, 2.4f, 3.6f, 7.2f, 3.6f,
};

// Every run starts with an empty list; the heap that held the old one is gone.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  // The pointers are dropped without MyFree because their memory no longer exists at this point.
  EnemyGroupHead = nullptr;
  EnemyGroupTail = nullptr;
  EnemyGroupCount = 0;
  BossPhase = 0;
  SecondCountdown = 0;
  // The speeds read 0 after a reset until SetEnemySpeeds runs again.
  std::memset(EnemySpeedTable, 0, sizeof EnemySpeedTable);
});

// Does not touch the neighbours' links or the group's member count. Callers unlink the member
// first or discard the whole list.
void FreeMemberRecord(EnemyMember* member) {
  for (MotionPlayer* player : member->motions) MyFree(player);
  member->next = nullptr;
  member->prev = nullptr;
  MyFree(member);
}

bool BossRushStage(int stage) { return stage == kBossRushStage; }

// The first `n` groups of the list (fewer when the list is shorter).
int FirstGroups(EnemyGroup* out[kBaseGroups]) {
  // Entries of `out` from n upwards stay unset, so callers must stay below the returned count.
  int n = 0;
  for (EnemyGroup* g = EnemyGroupHead; g != nullptr && n < kBaseGroups; g = g->next) out[n++] = g;
  return n;
}

// With `whole` false, just x is restored and a base with 0 hit points stays destroyed; with
// `whole` true, y and z return too and destroyed bases come back with full hit points.
void ResetBaseRows(int stage, bool whole) {
  if (stage < 0 || stage >= kStageCount || BossRushStage(stage)) return;
  const BasePositionTable& rows = *BasePositionsByStage[stage];
  EnemyGroup* groups[kBaseGroups];
  int n = FirstGroups(groups);
  for (int i = 0; i < n; ++i) {
    EnemyMember* m = groups[i]->firstMember;
    // A group without members is skipped but still uses up its row, so later bases keep their own
    // positions.
    if (m == nullptr) continue;
    m->x = rows[i][0];
    if (whole) {
      m->y = rows[i][1];
      m->z = rows[i][2];
    }
    if (whole || m->hitPoints != 0) {
      m->hitPoints = BaseHitPointsTable[stage];
      m->damageLook = 0;
    }
  }
}

// The move and think passes: the next group is taken before the call.
void RunKeepingNext(const KindRoutine* table) {
  // The count is compared again after each call. If the first of three groups frees itself, the
  // count drops to 2 and the pass ends after the second group. A routine must not free the group
  // after its own, because `next` already points to it.
  EnemyGroup* g = EnemyGroupHead;
  for (int calls = 0; g != nullptr && calls < EnemyGroupCount; ++calls) {
    EnemyGroup* next = g->next;
    int kind = g->kind;
    if (kind >= 1 && kind <= kKindCount && table[kind - 1] != nullptr) table[kind - 1](g);
    g = next;
  }
}

void ShiftAll(float dx) {
  if (EnemyGroupCount <= 0) return;
  for (EnemyGroup* g = EnemyGroupHead; g != nullptr; g = g->next)
    for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) m->x += dx;
}

float SignOf(float v) { return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f; }

}  // namespace

// ---- Group and member lifetime ------------------------------------------------------------

int CreateEnemyGroup(int kind) {
  // Checked before allocating, since kind - 1 indexes the routine tables below.
  if (kind < 1 || kind > kKindCount) {
    platform::Printf("CreateEnemyGroup: kind %d out of range\n", kind);
    return -1;
  }
  auto* g = static_cast<EnemyGroup*>(MyMalloc(sizeof(EnemyGroup)));
  std::memset(g, 0, sizeof *g);
  // The group is linked before its spawn routine runs, so that routine already finds it at the
  // tail.
  g->prev = EnemyGroupTail;
  if (EnemyGroupTail != nullptr) {
    EnemyGroupTail->next = g;
  } else {
    EnemyGroupHead = g;
  }
  EnemyGroupTail = g;
  g->kind = kind;
  if (kind >= kFirstBossKind && kind <= kLastBossKind) BossPhase = 0;
  int result = 0;
  if (KindSpawnTable[kind - 1] != nullptr) result = KindSpawnTable[kind - 1](g);
  // This runs after the spawn routine and overwrites whatever it put in these four fields.
  // KindRowTable is indexed by the kind itself, while the routine tables use kind - 1.
  if (kind < kFirstBossKind) {
    const KindRow& row = KindRowTable[kind];
    g->canFire = row.canFire;
    g->fireInterval = row.fireInterval;
    g->dropRule = row.dropRule;
    g->coinKind = row.coinKind;
  }
  ++EnemyGroupCount;
  return result;
}

void FreeGroupMembers(EnemyGroup* group) {
  if (group == nullptr) return;
  EnemyMember* m = group->firstMember;
  while (m != nullptr) {
    // Read before the free, which clears the link and releases the record.
    EnemyMember* next = m->next;
    FreeMemberRecord(m);
    m = next;
  }
  group->firstMember = nullptr;
  group->lastMember = nullptr;
  group->memberCount = 0;
}

void FreeEnemyGroup(EnemyGroup* group) {
  if (group == nullptr) return;
  // Each neighbour takes over the link of the removed group; at either end of the list, head or
  // tail moves instead.
  if (group->prev != nullptr) {
    group->prev->next = group->next;
  } else if (EnemyGroupHead == group) {
    EnemyGroupHead = group->next;
  }
  if (group->next != nullptr) {
    group->next->prev = group->prev;
  } else if (EnemyGroupTail == group) {
    EnemyGroupTail = group->prev;
  }
  // The members go before the group record, because their list starts in it.
  FreeGroupMembers(group);
  group->next = nullptr;
  group->prev = nullptr;
  MyFree(group);
  --EnemyGroupCount;
}

// The member must belong to this group, as the group's ends and count are adjusted for it. A
// caller walking the list has to fetch the next member beforehand.
void FreeEnemyMember(EnemyGroup* group, EnemyMember* member) {
  if (group == nullptr || member == nullptr) return;
  if (member->prev != nullptr) {
    member->prev->next = member->next;
  } else if (group->firstMember == member) {
    group->firstMember = member->next;
  }
  if (member->next != nullptr) {
    member->next->prev = member->prev;
  } else if (group->lastMember == member) {
    group->lastMember = member->prev;
  }
  FreeMemberRecord(member);
  --group->memberCount;
}

void FreeAllEnemyGroups() {
  // No unlinking is done per group, since the whole list goes; head, tail and count are cleared
  // once at the end.
  EnemyGroup* g = EnemyGroupHead;
  while (g != nullptr) {
    EnemyGroup* next = g->next;
    FreeGroupMembers(g);
    g->next = nullptr;
    g->prev = nullptr;
    MyFree(g);
    g = next;
  }
  EnemyGroupHead = nullptr;
  EnemyGroupTail = nullptr;
  EnemyGroupCount = 0;
}

void FreeNonBaseGroups() {
  if (BossRushStage(StageIndex)) {
    FreeAllEnemyGroups();
    return;
  }
  EnemyGroup* g = EnemyGroupHead;
  // Steps over the bases. With 13 groups the last three are freed; with ten or fewer nothing is.
  for (int i = 0; i < kBaseGroups && g != nullptr; ++i) g = g->next;
  while (g != nullptr) {
    EnemyGroup* next = g->next;
    FreeEnemyGroup(g);
    g = next;
  }
}

EnemyMember* AddEnemyMember(EnemyGroup* group) {
  if (group == nullptr) return nullptr;
  auto* m = static_cast<EnemyMember*>(MyMalloc(sizeof(EnemyMember)));
  // Zeroing also sets hitShape to 0, so a new member cannot be hit until its kind assigns a shape.
  std::memset(m, 0, sizeof *m);
  m->prev = group->lastMember;
  if (group->lastMember != nullptr) {
    group->lastMember->next = m;
  } else {
    group->firstMember = m;
  }
  group->lastMember = m;
  ++group->memberCount;
  return m;
}

// ---- Per-frame passes ---------------------------------------------------------------------

void MoveEnemyGroups() { RunKeepingNext(KindMoveTable); }

void ThinkEnemyGroups() { RunKeepingNext(KindThinkTable); }

void DrawEnemyGroups() {
  EnemyGroup* g = EnemyGroupHead;
  for (int calls = 0; g != nullptr && calls < EnemyGroupCount; ++calls) {
    int kind = g->kind;
    if (kind >= 1 && kind <= kKindCount && KindDrawTable[kind - 1] != nullptr)
      KindDrawTable[kind - 1](g);
    // The link is read after the call, which is why a draw routine must leave its group in place.
    g = g->next;
  }
}

// ---- Member services ----------------------------------------------------------------------

int IsOnScreen(EnemyMember* member) {
  if (member == nullptr) return 0;
  float screen[2];
  // The matrix has to be set before projecting. The address of x is passed as a three-float point,
  // so x, y and z must stay adjacent in EnemyMember.
  nlViewSetScreenMatrix();
  nlViewProject(&member->x, screen);
  member->screenX = screen[0];
  member->screenY = screen[1];
  return screen[0] >= -320.0f && screen[0] <= 960.0f && screen[1] >= -112.0f &&
         screen[1] <= 336.0f;
}

void WrapMemberX(EnemyMember* member) {
  if (member == nullptr) return;
  // Blocks are 512 units wide. With the ship at 100 (block 0) and a member at 3900 (block 7), d is
  // -7 and the member moves to -196, just left of the ship across the seam. It is then in block
  // -1, so the next call leaves it there.
  float sx = Ship.x < 0.0f ? 0.0f : Ship.x > kRing ? kRing : Ship.x;
  int shipBlock = static_cast<int>(sx) >> 9;
  // Far outside the ring (a damaged position) counts as its nearest end.
  float mx = member->x < -1.0e9f ? -1.0e9f : member->x > 1.0e9f ? 1.0e9f : member->x;
  // The clamp above keeps this conversion inside the range of int.
  int memberBlock = static_cast<int>(mx) >> 9;
  int d = shipBlock - memberBlock;
  if (d >= 3) {
    member->x += kRing;
  } else if (d <= -3) {
    member->x -= kRing;
  }
}

void SetMemberVelX(EnemyMember* member) {
  if (member != nullptr) member->velocityX = member->speed;
}

void SetMemberVelXNeg(EnemyMember* member) {
  if (member != nullptr) member->velocityX = -member->speed;
}

void SetMemberVelY(EnemyMember* member) {
  if (member != nullptr) member->velocityY = member->speed;
}

void SetMemberVelYNeg(EnemyMember* member) {
  if (member != nullptr) member->velocityY = -member->speed;
}

void SetMemberVelFromAngle(EnemyMember* member) {
  if (member == nullptr) return;
  float s, c;
  // Angle 0 points along +x and a quarter turn (0x4000) along +y.
  nlSinCos(member->angle, &s, &c);
  member->velocityX = member->speed * c;
  member->velocityY = member->speed * s;
}

void SetMemberVelFromAngle2(EnemyMember* member) {
  if (member == nullptr) return;
  float s, c;
  nlSinCos(member->angle, &s, &c);
  member->velocityX = member->speed2 * c;
  member->velocityY = member->speed2 * s;
}

void SetMemberVelXFromAngle(EnemyMember* member) {
  if (member != nullptr) member->velocityX = member->speed * nlCos(member->angle);
}

void SetMemberVelYFromAngle(EnemyMember* member) {
  if (member != nullptr) member->velocityY = member->speed * nlSin(member->angle);
}

int AngleToShip(const EnemyMember* member) {
  if (member == nullptr) return 0;
  float dx = Ship.x - member->x;
  // Avoids dividing by zero when the ship is straight above or below.
  if (dx == 0.0f) dx = 0.0001f;
  float dy = Ship.y - member->y;
  int a = nlAtanAngle(dy / dx);
  // The arctangent covers only the right half plane, so the left half adds half a turn and
  // negative angles add a full one. For dx -10, dy 10 it gives -0x2000, which becomes 0x6000; for
  // dx 10, dy -10 the result is 0xE000.
  if (dx <= 0.0f) {
    a += 0x8000;
  } else if (a < 0) {
    a += 0x10000;
  }
  return a;
}

void AimAtPlayer(EnemyMember* member) {
  if (member == nullptr) return;
  float s, c;
  nlSinCos(AngleToShip(member), &s, &c);
  member->velocityX = member->speed * c;
  member->velocityY = member->speed * s;
}

void AimAtPlayerByAxis(EnemyMember* member) {
  if (member == nullptr) return;
  member->angle = AngleToShip(member);
  float dx = Ship.x - member->x;
  if (dx == 0.0f) dx = 0.0001f;
  float dy = Ship.y - member->y;
  float v = member->speed;
  // The longer axis gets the full speed and the other its proportional share. With speed 2, dx 100
  // and dy 50 the velocity is (2, 1), so a diagonal path is faster than `speed` itself. Equal
  // distances take the x branch.
  if (std::fabs(std::trunc(dx)) >= std::fabs(std::trunc(dy))) {
    member->velocityX = dx > 0.0f ? v : -v;
    member->velocityY = dy == 0.0f ? 0.0f : v * std::fabs(dy / dx) * SignOf(dy);
  } else {
    member->velocityY = dy > 0.0f ? v : -v;
    member->velocityX = v * std::fabs(dx / dy) * SignOf(dx);
  }
}

void AccelerateMemberX(EnemyMember* member) {
  if (member == nullptr) return;
  // Changes just the acceleration, in the direction the member faces; the velocity is not touched
  // here.
  if (member->facing == 0) {
    member->accelX += 0.001f;
  } else {
    member->accelX -= 0.001f;
  }
}

void AccelerateMemberY(EnemyMember* member) {
  if (member != nullptr) member->accelY += 0.001f;
}

int StepValueToTarget(StepRecord* record) {
  if (record == nullptr || record->step == 0) return 1;
  // The sign of step picks the comparison. From 0 to 10 in steps of 4, current reads 4, 8 and 12
  // with result 0, and the fourth call sets 10 and returns 1. A step pointing away from the target
  // jumps to it at once. Step 0 returns 1 and leaves current as it is.
  if (record->step > 0 ? record->current < record->target : record->current > record->target) {
    record->current += record->step;
    return 0;
  }
  record->current = record->target;
  return 1;
}

// There is one shared counter, so a second start restarts the wait for all its users.
void StartSecondTimer() { SecondCountdown = FrameRate; }

int TickSecondTimer() {
  --SecondCountdown;
  // With FrameRate 60 the sixtieth tick is the first to return 1, and later ticks keep returning 1
  // until a restart.
  return SecondCountdown <= 0 ? 1 : 0;
}

// ---- Stage services -----------------------------------------------------------------------

void GetBaseStatus(float positions[10][3], int hitPoints[10]) {
  EnemyGroup* groups[kBaseGroups];
  int n = FirstGroups(groups);
  if (n == 0) return;
  for (int i = 0; i < kBaseGroups; ++i) {
    // With three groups, entries 3 to 9 repeat group 2. If the chosen group has no member, the
    // caller's entry keeps its old contents.
    const EnemyMember* m = groups[i < n ? i : n - 1]->firstMember;
    if (m == nullptr) continue;
    positions[i][0] = m->x;
    positions[i][1] = m->y;
    positions[i][2] = m->z;
    hitPoints[i] = m->hitPoints;
  }
}

void ResetBasePositionsX(int stage) { ResetBaseRows(stage, false); }

void ResetBases(int stage) { ResetBaseRows(stage, true); }

void ShiftMembersLeft() { ShiftAll(-kRing); }

void ShiftMembersRight() { ShiftAll(kRing); }

int NoThink(EnemyGroup*) { return 0; }

void SetEnemySpeeds() {
  for (int i = 0; i < kEnemySpeeds; ++i)
    EnemySpeedTable[i] = FrequencySetting == 1 ? kEnemySpeeds60[i] : kEnemySpeeds50[i];
}
