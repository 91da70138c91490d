/*
 * Flies two kinds that sweep past the ship, turn over the top and then come back or leave. A
 * member's state picks its leg, timer counts within it and facing gives the sign of its horizontal
 * flight. Waves of both kinds go through PassAndTurn. A launched ENE001 drops first, joins
 * PassAndTurn at state 0 and leaves it for state 5, while a launched ENE004 has a pattern of its
 * own; the group's patternWord tells the cases apart. The think routines set the velocity that
 * MoveSmallGroup applies.
 */
#include "shooter/kinds/pass_fliers.h"

#include "shooter/core/base/ship_record.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/kinds/small_frame.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"

namespace {

constexpr int kEne001 = 1, kEne004 = 4;
constexpr int kEne001Columns = 16, kEne004Columns = 4;
// About 20 degrees, with 0x10000 to the full turn.
constexpr int kBankLimit004 = 3641;

void FlyStraight(EnemyMember* m) { m->velocityX = AlongFacing(m, m->speed); }

bool ReachedShip(const EnemyMember* m) { return m->facing == 0 ? m->x >= Ship.x : m->x <= Ship.x; }

// States 0-3 of a wave: approach, pass, turn over the top, leave. `leave` is the state the
// approach limit and the end of the last turn lead to; `passes` whether the pass count gives
// more rounds.
void PassAndTurn(EnemyMember* m, int leave, bool passes) {
  switch (m->state) {
    case 0:
      // The timer is not cleared on the way into state 1, so approach and pass share its 120
      // frames: a member that meets the ship at 100 flies on for about 20 more, and one that
      // needed longer than 120 turns at once.
      if (ReachedShip(m)) m->state = 1;
      FlyStraight(m);
      // Tested after the ship, so at the limit leaving wins over a state 1 set in the same frame.
      if (m->timer >= 240) {
        m->timer = 0;
        m->state = leave;
      } else {
        ++m->timer;
      }
      break;
    case 1:
      if (m->timer >= 120) {
        m->timer = 0;
        m->state = 2;
        // Facing flips before the turn, so state 2 picks its angle step by the new direction.
        m->facing = m->facing == 0 ? 1 : 0;
      }
      FlyStraight(m);
      ++m->timer;
      break;
    case 2:
      ++m->timer;
      // State 1 hands the timer over at 1, so 39 steps pass this test: 39 * 819 = 31941, a little
      // short of the half turn of 32768.
      if (m->timer <= 40) {
        m->angle += m->facing == 0 ? -819 : 819;
        SetMemberVelFromAngle(m);
      } else {
        m->timer = 0;
        if (!passes || m->passCount <= 0) {
          m->state = leave;
        } else {
          m->state = 0;
          --m->passCount;
          // Sets the heading exactly level, making up for the part of the half turn that the steps
          // leave out.
          m->angle = m->facing == 0 ? 0 : 0x8000;
        }
      }
      break;
    case 3:
      if (m->timer < 240) {
        m->velocityY = 0.0f;
      } else {
        ++m->accelTicks;
        // The gain itself grows for 199 frames, so the climb starts gently: from zero, ten frames
        // give 0.001 * (1 + 2 + ... + 10) = 0.055. Later the gain stays constant and velocityY
        // goes on rising.
        if (m->accelTicks < 200) m->accelY += 0.001f;
        m->velocityY += m->accelY;
      }
      FlyStraight(m);
      ++m->timer;
      break;
    default:
      break;
  }
}

void Ene001LaunchStates(EnemyMember* m) {
  if (m->state == 4) {
    ++m->timer;
    if (m->timer <= 60 && m->y >= 30.0f) {
      // Half the speed in whole numbers, and the shift rounds down: 3.5 becomes 3 and then 1, but
      // -3.5 becomes -3 and then -2.
      m->velocityX = float(int(AlongFacing(m, m->speed)) >> 1);
      m->velocityY = -m->speed;
    } else {
      m->timer = 0;
      m->state = 0;
      m->velocityY = 0.0f;
    }
  } else if (m->state == 5) {
    if (m->timer < 60) {
      m->angle = m->facing == 0 ? 0 : 0x8000;
      FlyStraight(m);
    } else {
      // From 0, forty steps of 1638 reach 65520, which is 0xFFF0, and the next frame starts again
      // at 0. The cosine sways the member sideways while velocityY stays at the full climb.
      if (m->angle >= 0xFFF0) m->angle = 0;
      else m->angle += 1638;
      m->facing = m->angle >= 0x8000 ? 0 : 1;
      m->velocityY = m->speed;
      m->velocityX = m->speed * nlCos(m->angle);
    }
    ++m->timer;
  }
}

// A member at the base's first member, facing away from the ship's heading.
EnemyMember* LaunchMember(EnemyGroup* g, const EnemyGroup* base) {
  EnemyMember* m = AddEnemyMember(g);
  // With an empty base the new member stays where AddEnemyMember put it.
  if (base->firstMember != nullptr) {
    m->x = base->firstMember->x;
    m->y = base->firstMember->y;
  }
  m->facing = Ship.facing == 0 ? 1 : 0;
  return m;
}

}  // namespace

SmallKindAssets Ene001Assets, Ene004Assets;

// ---- ENE001 ----------------------------------------------------------------------------------

void LoadEne001() { LoadSmallKind(kEne001, &Ene001Assets); }
void UnloadEne001() { UnloadSmallKind(&Ene001Assets); }

int SpawnEne001(EnemyGroup* g) {
  g->patternWord = 0;
  const int count = SpawnCount(CurrentSpawnParams.memberCount);
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    // The whole-number division puts members in pairs: 0 and 1 share offset 0, 2 and 3 share 100,
    // while each one's y is 222 lower than the last.
    PlaceAheadOfShip(m, 100.0f * float(i / 2));
    m->y = CurrentSpawnParams.y - 222.0f * float(i);
    m->speed = EnemySpeed(4);
    m->hitShape = 2;
    m->fireWait = KindFireWait(kEne001);
  }
  return 0;
}

void SpawnEne001AtBase(EnemyGroup* base) {
  if (base == nullptr) return;
  EnemyGroup* g = StartLaunchedGroup(kEne001, 1);
  EnemyMember* m = LaunchMember(g, base);
  m->angle = m->facing == 1 ? 0x8000 : 0;
  m->speed = EnemySpeed(1);
  m->state = 4;
  // One more round after the first turn, which makes two passes before state 5.
  m->passCount = 1;
  m->hitShape = 2;
  m->fireWait = KindFireWait(kEne001);
  FinishLaunchedGroup();
}

int ThinkEne001(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr;) {
    EnemyMember* next = m->next;
    AdvanceEne001Frame(m);
    // State 3 is handled by PassAndTurn and state 5 by Ene001LaunchStates, so this choice also
    // decides which routine runs the member's exit.
    const int leave = g->patternWord == 0 ? 3 : 5;
    if (m->state <= 3) PassAndTurn(m, leave, true);
    else Ene001LaunchStates(m);
    m = next;
  }
  return 0;
}

int MoveEne001(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne001(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    if (!InGallery()) m->yaw = FacingYaw(m);
    nlMatRotY(m->yaw);
    PutModel(TableObject(Ene001Assets, BlinkRow(m), m->frame, kEne001Columns));
    nlMatPop(1);
  }
  return 0;
}

// ---- ENE004 ----------------------------------------------------------------------------------

void LoadEne004() { LoadSmallKind(kEne004, &Ene004Assets); }
void UnloadEne004() { UnloadSmallKind(&Ene004Assets); }

int SpawnEne004(EnemyGroup* g) {
  g->patternWord = 0;
  EnemyMember* m = AddEnemyMember(g);  // one member whatever the count asks
  PlaceAheadOfShip(m, 0.0f);
  m->y = CurrentSpawnParams.y;
  // The gallery starts at the leaving leg, skipping the approach that is measured against the
  // ship.
  m->state = InGallery() ? 3 : 0;
  m->speed = EnemySpeed(4);
  m->hitShape = 5;
  m->fireWait = KindFireWait(kEne004);
  return 0;
}

void SpawnEne004AtBase(EnemyGroup* base) {
  if (base == nullptr) return;
  EnemyGroup* g = StartLaunchedGroup(kEne004, 1);
  EnemyMember* m = LaunchMember(g, base);
  // Straight down, the angle from which pattern B begins its swing.
  m->angle = 0xC000;
  m->speed = EnemySpeed(4);
  m->hitShape = 5;
  m->fireWait = KindFireWait(kEne004);
  FinishLaunchedGroup();
}

// With passes false the pass count is not read, so the member leaves after its first turn.
void MoveEne004PatternA(EnemyMember* m) { PassAndTurn(m, 3, false); }

void MoveEne004PatternB(EnemyMember* m) {
  switch (m->state) {
    case 0:
      ++m->timer;
      if (m->timer <= 30 && m->y > 100.0f) {
        m->velocityY = -m->speed;
      } else {
        // Twenty steps of 819 take the angle from 0xC000 to 65532, past 0xFFF0, so the dive bends
        // into level flight. Facing 1 uses the same angles with x mirrored.
        SetMemberVelFromAngle(m);
        m->angle += 819;
        if (m->angle >= 0xFFF0) {
          m->timer = 0;
          m->state = 1;
        }
        if (m->facing == 1) m->velocityX = -m->velocityX;
      }
      break;
    case 1: {
      m->velocityY = 0.0f;
      const bool before = m->facing == 0 ? m->x <= Ship.x : m->x >= Ship.x;
      // timer counts loops here, not frames. The first three wait until the ship is passed; from
      // then on the member goes straight to state 2.
      if (before && m->timer < 3) {
        m->velocityX = AlongFacing(m, m->speed);
      } else {
        ++m->timer;
        m->state = 2;
        m->angle = 0;
      }
      break;
    }
    case 2:
      FlyStraight(m);
      if (++m->passCount == 31) {
        m->passCount = 0;
        m->state = 3;
        m->facing = m->facing == 0 ? 1 : 0;
      }
      break;
    case 3:
      SetMemberVelFromAngle(m);
      // Facing has already flipped, so the mirrored x still starts in the old direction, and the
      // half loop over the top ends in the new one.
      if (m->facing == 0) m->velocityX = -m->velocityX;
      if (m->angle >= 0x8000) m->state = 1;
      else m->angle += 1638;
      break;
    default:
      break;
  }
}

int ThinkEne004(EnemyGroup* g) {
  using Pattern = void (*)(EnemyMember*);
  static const Pattern kPatterns[2] = {MoveEne004PatternA, MoveEne004PatternB};
  const Pattern pattern = kPatterns[ClampRow(g->patternWord, 2)];
  for (EnemyMember* m = g->firstMember; m != nullptr;) {
    EnemyMember* next = m->next;
    pattern(m);
    m = next;
  }
  return 0;
}

void BankWithClimb(EnemyMember* m, int limit) {
  if (m->velocityY > 0.0f) {
    // With a limit of 3641, thirteen frames from 0 give -3549 and the fourteenth is cut to -3641.
    m->roll -= 273;
    if (m->roll < -limit) m->roll = -limit;
  } else if (m->velocityY < 0.0f) {
    m->roll += 273;
    if (m->roll > limit) m->roll = limit;
  } else {
    if (m->roll > 0) m->roll -= 273;
    if (m->roll < 0) m->roll += 273;
  }
}

int MoveEne004(EnemyGroup* g) {
  SmallMoveRule rule;
  rule.afterStep = [](EnemyGroup*, EnemyMember* m) { BankWithClimb(m, kBankLimit004); };
  MoveSmallGroup(g, rule);
  return 0;
}

int DrawEne004(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    // Rolls before the yaw, the reverse of DrawEne012. The two rotations do not commute, so
    // swapping them can tilt the model the other way.
    if (BankingPlay()) nlMatRotX(m->roll);
    m->yaw = FacingYaw(m);
    nlMatRotY(m->yaw);
    PutModel(TableObject(Ene004Assets, BlinkRow(m), m->frame, kEne004Columns));
    nlMatPop(1);
    // The animation is counted in draws, one column every second draw, and not in ThinkEne004.
    if ((++m->tick & 1) == 0) {
      m->tick = 0;
      if (++m->frame == 4) m->frame = 0;
    }
  }
  return 0;
}
