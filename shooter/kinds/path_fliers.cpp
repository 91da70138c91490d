/*
 * Flies four kinds along scripted paths, most of them tables of legs that give a velocity, a
 * number of frames and the leg to follow. Each think looks up the leg by the member's state, sets
 * the velocity and moves on when the leg's frames are used up; the move routines then apply that
 * velocity. Spawning staggers the members by place, starting state or a count, so that one script
 * yields a formation. The counters change meaning between kinds: timer counts frames for ENE007
 * and ENE008 but finished legs or loops for ENE012 and ENE016, which count frames in passCount.
 */
#include "shooter/kinds/path_fliers.h"

#include "shooter/core/base/ship_record.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/kinds/pass_fliers.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"

// One full swing in 30 draws. The second fifteen entries are the first fifteen negated, and the
// last, 19.4323, leads back to the 20 at the start.
const float Ene012SwayTable[30] = {
    20.0f,     19.2187f,  17.1234f,  14.0875f,  10.484f,   6.6861f,   3.0671f,   0.0f,
    -2.901f,   -6.125f,   -9.4531f,  -12.6667f, -15.5469f, -17.875f,  -19.4323f, -20.0f,
    -19.2187f, -17.1234f, -14.0875f, -10.484f,  -6.6861f,  -3.0671f,  0.0f,      2.901f,
    6.125f,    9.4531f,   12.6667f,  15.5469f,  17.875f,   19.4323f,
};

// Indexes into kEne016LegsA. Level legs alternate with four climbs (2) and four dives (3) of equal
// length, so the height evens out before leg 4 takes the member away.
const int32_t Ene016LegSequence[18] = {1, 2, 1, 3, 1, 3, 1, 2, 1, 2, 1, 3, 1, 3, 1, 2, 1, 4};

namespace {

constexpr int kEne007 = 7, kEne008 = 8, kEne012 = 12, kEne016 = 16;
constexpr int kEne016Columns = 30;
// A sixteenth of a turn, 22.5 degrees.
constexpr int kBankLimit012 = 4096;

float Sign(const EnemyMember* m) { return m->facing == 0 ? 1.0f : -1.0f; }

// A wave's leader x: camera x + 360 facing -x when the ship faces +x, else camera x - 360.
void PlaceLeader(EnemyMember* m, float* x0) {
  m->facing = Ship.facing == 0 ? 1 : 0;
  *x0 = CameraEyeX() + (m->facing == 1 ? 360.0f : -360.0f);
}

// ---- ENE007's legs: {angle step (0: none), what the velocity takes, frames} ------------------
enum class Ene007Velocity { kStraight, kFromAngle, kKept, kYFromAngle, kNone };
struct Ene007Leg {
  int32_t step;
  Ene007Velocity velocity;
  int32_t frames;
};
constexpr Ene007Leg kEne007Legs[9] = {
    {0, Ene007Velocity::kStraight, 30},     {546, Ene007Velocity::kFromAngle, 60},
    {273, Ene007Velocity::kFromAngle, 40},  {546, Ene007Velocity::kFromAngle, 60},
    {0, Ene007Velocity::kKept, 20},         {546, Ene007Velocity::kYFromAngle, 120},
    {819, Ene007Velocity::kYFromAngle, 80}, {546, Ene007Velocity::kYFromAngle, 150},
    {0, Ene007Velocity::kNone, 0},
};

// ENE008's loops, in world terms (multiples of the speed).
constexpr KindLeg kEne008Legs[16] = {
    {0, 1, 30, 1},   {1, -1, 40, 2},  {-1, 0, 30, 3},  {-1, -1, 20, 4},
    {0, -1, 30, 5},  {-1, 1, 40, 6},  {1, 0, 30, 7},   {1, 1, 20, 0},
    {1, 0, 30, 9},   {-1, -1, 40, 10}, {0, 1, 30, 11}, {-1, 1, 20, 12},
    {-1, 0, 30, 13}, {1, 1, 40, 14},  {0, -1, 30, 15}, {1, -1, 20, 8},
};

// ENE012's staircase (x by facing, multiples of the speed); leg 4 counts the loops.
constexpr KindLeg kEne012Legs[6] = {
    {1, -1, 40, 1}, {0, 1, 35, 2}, {1, 0, 35, 3}, {0, 1, 30, 4}, {1, -1, 55, 1}, {0, 1, 0, 5},
};
struct Ene012Place {
  float behind;  // facing 0; facing 1 places them 20 further (the leader excepted)
  float dy;
};
// Rows of one, two, three and four, each further behind. The fourth place, 118 behind, stands at
// x0 - 118 with facing 0 and at x0 + 138 with facing 1.
constexpr Ene012Place kEne012Places[10] = {
    {0, 0},     {54, 42},   {54, -42}, {118, 74}, {118, 0},
    {118, -74}, {182, 106}, {182, 42}, {182, -42}, {182, -106},
};

// ENE016's scripts; x by facing.
constexpr KindLeg kEne016LegsA[5] = {
    {2.5f, 0, 0, 1}, {2.5f, 0, 20, 0}, {1.5f, 2.5f, 20, 0}, {1.5f, -2.5f, 20, 0}, {2.5f, 3.5f, 0, 4},
};
// These are units per frame, not multiples of the speed. Legs 4 to 7 form the repeated round, in
// which the climb of leg 5 (3 * 60) and the dive of leg 7 cancel out.
constexpr KindLeg kEne016LegsB[9] = {
    {2.5f, 0, 0, 1},     {1.5f, 3.0f, 15, 2},  {2.5f, 0, 60, 3},   {-1.5f, -3.0f, 75, 4},
    {2.5f, 0, 30, 5},    {-1.5f, 3.0f, 60, 6}, {2.5f, 0, 120, 7},  {-1.5f, -3.0f, 60, 4},
    {-1.5f, 3.0f, 0, 8},
};

void ThinkEne007Member(EnemyMember* m) {
  // Guards the table lookup below, which has nine rows.
  if (m->state < 0 || m->state > 8) return;
  const Ene007Leg& leg = kEne007Legs[m->state];
  // Mirrors the turn by facing. From the starting 0xC000, leg 1 adds 60 * 546 = 32760, so the
  // member swings from straight down to almost straight up.
  m->angle += m->facing == 0 ? leg.step : -leg.step;
  switch (leg.velocity) {
    case Ene007Velocity::kStraight: m->velocityX = AlongFacing(m, m->speed); break;
    case Ene007Velocity::kFromAngle: SetMemberVelFromAngle(m); break;
    case Ene007Velocity::kYFromAngle: m->velocityY = m->speed * nlSin(m->angle); break;
    case Ene007Velocity::kKept: case Ene007Velocity::kNone: break;
  }
  // The last leg has no frame count, so the member stays in it with the velocity it had.
  if (leg.frames == 0) return;
  if (++m->timer < leg.frames) return;
  m->timer = 0;
  // Legs 5 to 7 write only velocityY, so the horizontal flight must be set here; otherwise the
  // direction kept through leg 4 would carry on.
  if (m->state == 4) m->velocityX = AlongFacing(m, m->speed);
  ++m->state;
}

}  // namespace

SmallKindAssets Ene007Assets, Ene008Assets, Ene012Assets, Ene016Assets;

// ---- ENE007 ----------------------------------------------------------------------------------

void LoadEne007() { LoadSmallKind(kEne007, &Ene007Assets); }
void UnloadEne007() { UnloadSmallKind(&Ene007Assets); }

int SpawnEne007(EnemyGroup* g) {
  const int count = SpawnCount(CurrentSpawnParams.memberCount);
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    float x0;
    PlaceLeader(m, &x0);
    m->x = x0 + (m->facing == 1 ? 40.0f : -40.0f) * float(i);
    m->y = CurrentSpawnParams.y;
    m->angle = 0xC000;
    m->speed = EnemySpeed(6);
    m->hitShape = 8;
    // A negative start lengthens leg 0 by the time the member needs to cover its gap, so all turn
    // at about the same x. At speed 4, member 2 is 80 behind and starts at -20: 50 frames instead
    // of 30. The speed must be set before this line.
    m->timer = static_cast<int32_t>(-(40.0f * float(i) / m->speed));
    m->fireWait = KindFireWait(kEne007);
  }
  return 0;
}

int ThinkEne007(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) ThinkEne007Member(m);
  return 0;
}

int MoveEne007(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne007(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    m->yawOffset += 768;
    if (m->yawOffset > 0x10000) m->yawOffset = 0;
    PutSpun(m, Ene007Assets.objects[BlinkRow(m)]);
  }
  return 0;
}

// ---- ENE008 ----------------------------------------------------------------------------------

void LoadEne008() { LoadSmallKind(kEne008, &Ene008Assets); }
void UnloadEne008() { UnloadSmallKind(&Ene008Assets); }

int SpawnEne008(EnemyGroup* g) {
  struct Start {
    int state;
    float dx, dy;
  };
  // Legs 0 to 7 and 8 to 15 are two separate closed loops of 240 frames. Two members share each
  // loop, and starting four legs apart puts them 120 frames, half a loop, from each other.
  static constexpr Start kStarts[4] = {{0, 0, 0}, {4, 0, -60}, {8, 30, -30}, {12, -30, -30}};
  for (const Start& s : kStarts) {  // four members, whatever the count asks
    EnemyMember* m = AddEnemyMember(g);
    float x0;
    PlaceLeader(m, &x0);
    m->x = x0 + s.dx;
    m->y = CurrentSpawnParams.y + s.dy;
    m->state = s.state;
    m->speed = EnemySpeed(7);
    m->hitShape = 9;
    m->fireWait = KindFireWait(kEne008);
  }
  return 0;
}

int ThinkEne008(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    const KindLeg& leg = kEne008Legs[ClampRow(m->state, 16)];
    const bool done = RunLeg(m, &m->timer, leg, 1.0f);
    // RunLeg leaves the bare leg direction in the velocity, so it is scaled by the speed here,
    // before the drift is added.
    m->velocityX *= m->speed;
    m->velocityY *= m->speed;
    if (done) m->state = leg.next;
    // The loops return to where they began, so this drift of 2 a frame, the same at any speed, is
    // what carries the member across.
    m->velocityX += m->facing == 0 ? 2.0f : -2.0f;
    if (m->age > 160) {
      if (++m->accelTicks < 200) m->accelY += 0.001f;
      // The leg rewrites velocityY each frame, so accelY does not pile up in it as it does in
      // PassAndTurn: from zero, the added climb levels off at 0.199.
      m->velocityY += m->accelY;
    }
  }
  return 0;
}

int MoveEne008(EnemyGroup* g) {
  SmallMoveRule rule;
  // The age that starts the climb in ThinkEne008 is counted here, once per member moved.
  rule.afterStep = [](EnemyGroup*, EnemyMember* m) { ++m->age; };
  MoveSmallGroup(g, rule);
  return 0;
}

int DrawEne008(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    m->yawOffset -= 1638;
    // Spins backwards: from 0x10000, forty draws of 1638 leave 16, and the next goes below 0 and
    // starts over.
    if (m->yawOffset < 0) m->yawOffset = 0x10000;
    PutSpun(m, Ene008Assets.objects[BlinkRow(m)]);
  }
  return 0;
}

// ---- ENE012 ----------------------------------------------------------------------------------

void LoadEne012() { LoadSmallKind(kEne012, &Ene012Assets); }
void UnloadEne012() { UnloadSmallKind(&Ene012Assets); }

void SpawnArrowhead(EnemyGroup* g, int kind, const SmallKindAssets& assets) {
  for (int i = 0; i < 10; ++i) {  // ten members, whatever the count asks
    EnemyMember* m = AddEnemyMember(g);
    float x0;
    PlaceLeader(m, &x0);
    const Ene012Place& p = kEne012Places[i];
    const float behind = m->facing == 0 || i == 0 ? p.behind : p.behind + 20.0f;
    m->x = m->facing == 0 ? x0 - behind : x0 + behind;
    m->y = CurrentSpawnParams.y + p.dy;
    m->speed = EnemySpeed(11);
    m->hitShape = 13;
    m->fireWait = KindFireWait(kind);
    CopyKindPlayer(m, 0, assets, 0);
  }
}

void ClimbStaircase(EnemyMember* m) {
  const KindLeg& leg = kEne012Legs[ClampRow(m->state, 6)];
  const bool done = RunLeg(m, &m->passCount, leg, Sign(m));
  m->velocityX *= m->speed;
  m->velocityY *= m->speed;
  if (!done) return;
  // Leg 4 replaces its table entry with a loop count: it returns to leg 1 three times and the
  // fourth time goes to leg 5, straight up, which follows itself. One loop gains 90 forward and 10
  // upward, times the speed.
  if (m->state == 4) m->state = ++m->timer < 4 ? 1 : 5;
  else m->state = leg.next;
}

int SpawnEne012(EnemyGroup* g) {
  SpawnArrowhead(g, kEne012, Ene012Assets);
  return 0;
}

int ThinkEne012(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) ClimbStaircase(m);
  return 0;
}

int MoveEne012(EnemyGroup* g) {
  SmallMoveRule rule;
  // Banks first, from the velocity the think has just set, then makes the move itself through
  // StepByVelocity.
  rule.step = [](EnemyGroup* group, EnemyMember* m) {
    BankWithClimb(m, kBankLimit012);
    StepByVelocity(group, m);
  };
  MoveSmallGroup(g, rule);
  return 0;
}

int DrawEne012(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    m->yaw = m->facing == 1 ? 0 : 0x8000;
    nlMatRotY(m->yaw);
    if (BankingPlay()) nlMatRotX(m->roll);
    PutModel(Ene012Assets.objects[BlinkRow(m)]);
    // 182 is about one degree, and the entry is cut to whole degrees first: 19.2187 gives 19 * 182
    // = 3458. accelTicks serves this kind as the place in the sway table.
    const int sway = 182 * static_cast<int>(Ene012SwayTable[ClampRow(m->accelTicks, 30)]);
    if (++m->accelTicks >= 30) m->accelTicks = 0;
    DrawTurnedHierarchy(m->motions[0], Ene012Assets.hierarchies[BlinkRow(m)], sway);
    nlMatPop(1);
  }
  return 0;
}

// ---- ENE016 ----------------------------------------------------------------------------------

void LoadEne016() { LoadSmallKind(kEne016, &Ene016Assets); }
void UnloadEne016() { UnloadSmallKind(&Ene016Assets); }

int SpawnEne016(EnemyGroup* g) {
  const int count = SpawnCount(CurrentSpawnParams.memberCount);
  g->patternWord = InGallery() ? 1 : CurrentSpawnParams.choice;
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    PlaceAheadOfShip(m, 32.0f * float(i));
    m->y = 224.0f;
    // Not an age here but a head start in the script, 8 for each place in the line; both patterns
    // read it in state 0.
    m->age = 8 * i;
    m->speed = EnemySpeed(15);
    m->hitShape = 17;
    m->fireWait = KindFireWait(kEne016);
  }
  return 0;
}

void MoveEne016PatternA(EnemyMember* m) {
  const int state = ClampRow(m->state, 5);
  if (state == 0) {
    RunLeg(m, &m->passCount, kEne016LegsA[0], Sign(m));
    // State 0 flies level until the count reaches the member's age, so those further back begin to
    // weave later. The count is cleared because the next leg uses the same field.
    if (++m->passCount >= m->age) {
      m->passCount = 0;
      m->state = 1;
    }
    return;
  }
  if (RunLeg(m, &m->passCount, kEne016LegsA[state], Sign(m)))
    m->state = Ene016LegSequence[ClampRow(++m->timer, 18)];
}

void MoveEne016PatternB(EnemyMember* m) {
  const int state = ClampRow(m->state, 9);
  if (state == 0) {
    RunLeg(m, &m->passCount, kEne016LegsB[0], Sign(m));
    // Age 0 waits 20 counts; age 8 gives 20 + 24 / 2.5 = 29.6 and so 30, and age 16 gives 39.2 and
    // so 40.
    if (float(++m->passCount) >= 20.0f + 3.0f * float(m->age) / 2.5f) {
      m->passCount = 0;
      m->state = 1;
    }
    return;
  }
  if (!RunLeg(m, &m->passCount, kEne016LegsB[state], Sign(m))) return;
  // The round of legs 4 to 7 is flown three times; when leg 4 ends for the fourth time the member
  // goes to leg 8, which follows itself.
  if (state == 4) m->state = ++m->timer < 4 ? 5 : 8;
  else m->state = kEne016LegsB[state].next;
}

int ThinkEne016(EnemyGroup* g) {
  using Pattern = void (*)(EnemyMember*);
  static const Pattern kPatterns[2] = {MoveEne016PatternA, MoveEne016PatternB};
  const Pattern pattern = kPatterns[ClampRow(g->patternWord, 2)];
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    if (++m->frame >= kEne016Columns) m->frame = 0;
    pattern(m);
  }
  return 0;
}

int MoveEne016(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne016(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    PutModel(TableObject(Ene016Assets, BlinkRow(m), m->frame, kEne016Columns));
    nlMatPop(1);
  }
  return 0;
}
