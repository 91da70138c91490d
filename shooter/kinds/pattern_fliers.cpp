#include "shooter/kinds/pattern_fliers.h"

#include "shooter/core/base/ship_record.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"

void (*const Ene024PatternTable[3])(EnemyMember*) = {MoveEne024PatternA, MoveEne024PatternA,
                                                     MoveEne024PatternB};

namespace {

constexpr int kEne022 = 22, kEne024 = 24;
constexpr int kEne022Columns = 24;
constexpr float kEne022Leg = 3.0f;       // the legs' literal speed, at both frame rates
constexpr int kEne022LoopStep = 2520;
constexpr float kEne024SpeedA = 3.5f;    // pattern A, at both frame rates
constexpr float kHighStart = 224.0f;
constexpr float kEne024Top = 480.0f, kEne024Bottom = 20.0f;

void Flip(EnemyMember* m) { m->facing = m->facing == 0 ? 1 : 0; }

// Heads the member at `angle` at its speed.
void HeadAt(EnemyMember* m, int angle) {
  m->angle = angle;
  SetMemberVelFromAngle(m);
}

// One frame of an ENE022 cruise, dive or climb leg: the velocity, and true once the leg's
// `frames` are over (the leg timer restarts).
bool Ene022Leg(EnemyMember* m, float velocityY, int frames) {
  const float fwd = AlongFacing(m, kEne022Leg);
  m->velocityX = m->timer < 2 ? fwd : -fwd;
  m->velocityY = velocityY;
  if (++m->passCount < frames) return false;
  m->passCount = 0;
  return true;
}

// ENE024 pattern A's legs: the heading for facing 0 and 1 (a straight forward leg when both
// are -1), the frames (0: until the height says), and the height that ends it early.
struct SawtoothLeg {
  int32_t heading0, heading1;
  int32_t frames;
  int32_t next;
};
constexpr SawtoothLeg kSawtooth[10] = {
    {5460, 27300, 0, 1},         // 0, low start: up to the middle (a high start: see below)
    {24570, 8190, 30, 3},        // 1 back and up
    {5460, 27300, 20, 1},        // 2 forward and up
    {-1, -1, 30, 4},             // 3 forward (9 at the top)
    {0xDFF2, 0x9FF6, 30, 2},     // 4 forward and down
    {0x9FF6, 0xDFF2, 30, 7},     // 5 back and down
    {0xEA9C, 0x954C, 20, 5},     // 6 forward and down
    {-1, -1, 30, 8},             // 7 forward (9 at the bottom)
    {8190, 24570, 30, 6},        // 8 forward and up
    {12740, 20020, 0, 9},        // 9 away, steeply up
};
constexpr SawtoothLeg kHighStartLeg = {0xEA9C, 0x954C, 0, 5};

// One frame of a pattern-B zigzag leg: the velocity (x along the facing), the facing flipped
// when the leg timer reaches either flip frame, and true when it reaches `end` (0: never).
bool ZigzagLeg(EnemyMember* m, float x, float y, int flipA, int flipB, int end) {
  m->velocityX = AlongFacing(m, x);
  m->velocityY = y;
  ++m->passCount;
  if (m->passCount == flipA || m->passCount == flipB) Flip(m);
  if (end == 0 || m->passCount < end) return false;
  m->passCount = 0;
  Flip(m);
  return true;
}

}  // namespace

SmallKindAssets Ene022Assets, Ene024Assets;

// ---- ENE022 ----------------------------------------------------------------------------------

void LoadEne022() { LoadSmallKind(kEne022, &Ene022Assets); }
void UnloadEne022() { UnloadSmallKind(&Ene022Assets); }

int SpawnEne022(EnemyGroup* g) {
  const int count = SpawnCount(CurrentSpawnParams.memberCount);
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    PlaceAheadOfShip(m, 39.0f * float(i));
    m->y = CurrentSpawnParams.y;
    m->speed = EnemySpeed(21);
    m->age = 13 * i;  // the start delay of its script
    m->hitShape = 23;
    m->fireWait = KindFireWait(kEne022);
  }
  return 0;
}

int ThinkEne022(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    AdvanceEne001Frame(m);
    switch (m->state) {
      case 0:  // cruise
        if (Ene022Leg(m, 0.0f, m->timer == 0 ? 40 + m->age : 30)) {
          static constexpr int32_t kAfterCruise[4] = {1, 3, 2, 4};
          m->state = kAfterCruise[ClampRow(m->timer, 4)];
          ++m->timer;
          m->angle = 0;  // a loop always starts from heading 0
        }
        break;
      case 1:  // dive
        if (Ene022Leg(m, -kEne022Leg, 40)) m->state = m->timer < 2 ? 2 : 0;
        break;
      case 2:  // climb
        if (Ene022Leg(m, kEne022Leg, 40)) m->state = m->timer < 2 ? 0 : 1;
        break;
      case 3:  // half loop over the top
        m->angle += kEne022LoopStep;
        if (m->angle >= 0x8000) {
          m->angle = 0x8000;
          m->state = 0;
        }
        SetMemberVelFromAngle(m);
        if (m->facing == 1) m->velocityX = -m->velocityX;
        break;
      default:  // leave, for good
        m->velocityX = m->facing == 0 ? -2.0f : 2.0f;
        m->velocityY = 4.0f;
        break;
    }
  }
  return 0;
}

int MoveEne022(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne022(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    PutModel(TableObject(Ene022Assets, BlinkRow(m), m->frame, kEne022Columns));
    nlMatPop(1);
  }
  return 0;
}

// ---- ENE024 ----------------------------------------------------------------------------------

void LoadEne024() { LoadSmallKind(kEne024, &Ene024Assets); }
void UnloadEne024() { UnloadSmallKind(&Ene024Assets); }

int SpawnEne024(EnemyGroup* g) {
  g->patternWord = CurrentSpawnParams.choice;
  const bool patternB = g->patternWord == 2;
  const float y0 = CurrentSpawnParams.y;
  const float cx = CameraEyeX();
  const int count = SpawnCount(CurrentSpawnParams.memberCount);
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    const float out = 32.0f * float(i);
    const float side = Ship.facing == 0 ? 1.0f : -1.0f;  // ahead of the ship
    m->facing = Ship.facing == 0 ? 1 : 0;
    m->yaw = m->facing == 1 ? 0 : 0x8000;
    if (patternB) {
      m->x = cx + side * (460.0f + out);
      m->y = 250.0f;
    } else {
      // Laid out backwards along the first leg, so the members trail the leader on its path.
      m->x = cx + side * 350.0f;
      m->y = y0;
      const bool low = y0 < kHighStart;
      m->speed = kEne024SpeedA;
      HeadAt(m, low ? (m->facing == 1 ? 0xEA9C : 0x954C) : (m->facing == 1 ? 5460 : 27300));
      m->x += 12.0f * float(i) * m->velocityX;
      m->y += 12.0f * float(i) * m->velocityY;
      m->velocityX = m->velocityY = 0.0f;
      m->angle = 0;
    }
    m->passCount = m->y >= kHighStart ? 1 : 0;
    m->speed = patternB ? EnemySpeed(23) : kEne024SpeedA;
    m->age = 16 * i;
    m->hitShape = 25;
    m->fireWait = KindFireWait(kEne024);
    CopyKindPlayer(m, 0, Ene024Assets, 0);
    CopyKindPlayer(m, 1, Ene024Assets, 1);
  }
  return 0;
}

void MoveEne024PatternA(EnemyMember* m) {
  const bool high = m->state == 0 && m->passCount != 0;
  const SawtoothLeg& leg = high ? kHighStartLeg : kSawtooth[ClampRow(m->state, 10)];
  bool ended = false;
  int next = leg.next;
  switch (m->state) {
    case 0: ended = high ? m->y <= kHighStart : m->y >= kHighStart; break;
    case 1: case 2: ended = m->y >= kEne024Top; break;
    case 3: next = m->y < kEne024Top ? 4 : 9; break;
    case 5: case 6: ended = m->y <= kEne024Bottom; break;
    case 7: next = m->y > kEne024Bottom ? 8 : 9; break;
    default: break;
  }
  if (leg.heading0 < 0) {
    m->velocityX = AlongFacing(m, m->speed);
    m->velocityY = 0.0f;
  } else {
    HeadAt(m, m->facing == 0 ? leg.heading0 : leg.heading1);
  }
  if (leg.frames > 0 && ++m->timer >= leg.frames) ended = true;
  if (!ended) return;
  m->state = next;
  m->velocityX = m->velocityY = 0.0f;
  m->angle = 0;
  m->timer = 0;
}

void MoveEne024PatternB(EnemyMember* m) {
  switch (m->state) {
    case 0:  // trail in, then a quarter turn up and over
      if (m->age > 0) {
        --m->age;
        m->velocityX = AlongFacing(m, 2.0f);
        break;
      }
      if (m->angle < 0x4000) m->angle = 0x4000;
      SetMemberVelFromAngle(m);
      if (m->facing == 0) m->velocityX = -m->velocityX;
      m->angle += 256;
      if (m->angle > 0x8000) {
        m->angle = 0x8000;
        m->state = 1;  // the leg timer keeps the high-start flag: the first leg is one short
      }
      break;
    case 1:
      m->velocityX = AlongFacing(m, 4.0f);
      m->velocityY = 0.0f;
      if (++m->passCount >= 30) {
        m->passCount = 0;
        Flip(m);
        m->state = 2;
      }
      break;
    case 2:
      if (ZigzagLeg(m, 3.0f, -3.0f, 40, 70, 100)) m->state = 3;
      break;
    case 3:
      if (ZigzagLeg(m, 4.0f, 1.0f, 0, 0, 20)) {
        static constexpr int32_t kAfterHop[4] = {4, 5, 4, 6};
        m->state = kAfterHop[ClampRow(m->timer, 4)];
        ++m->timer;
      }
      break;
    case 4:
      if (ZigzagLeg(m, 3.0f, 3.0f, 30, 60, 80)) m->state = 3;
      break;
    case 5:
      if (ZigzagLeg(m, 2.0f, -3.0f, 30, 70, 90)) m->state = 3;
      break;
    case 6: {
      const float x = m->passCount >= 30 && m->passCount < 70 ? 2.0f : 3.0f;
      if (ZigzagLeg(m, x, -3.0f, 30, 70, 90)) {
        m->state = 7;
        m->angle = 0;
      }
      break;
    }
    case 7:  // a hump
      m->velocityX = AlongFacing(m, 3.0f);
      m->velocityY = m->speed * nlSin(m->angle);
      m->angle += 1024;
      if (m->angle >= 0x8000) {
        m->angle = 0x8000;
        m->passCount = 0;
        Flip(m);
        m->state = 8;
      }
      break;
    default: {  // climb away
      const bool late = m->passCount >= 71;
      ZigzagLeg(m, late ? 2.0f : 3.0f, late ? 4.0f : 3.0f, 30, 70, 0);
      break;
    }
  }
}

int ThinkEne024(EnemyGroup* g) {
  void (*pattern)(EnemyMember*) = Ene024PatternTable[ClampRow(g->patternWord, 3)];
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    m->frame = m->tick < 6 || m->tick >= 56 ? 1 : 0;  // the blink of the part
    if (++m->tick >= 61) m->tick = 0;
    pattern(m);
  }
  return 0;
}

int MoveEne024(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne024(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    const int row = BlinkRow(m);
    PushAtMember(m);
    nlMatRotY(m->yaw);  // as at the spawn, whichever way it flies
    PutModel(Ene024Assets.objects[row]);
    PutModel(Ene024Assets.objects[2 + 2 * row + ClampRow(m->frame, 2)]);
    DrawPosedHierarchy(m->motions[1], Ene024Assets.hierarchies[row]);
    nlMatPop(1);
  }
  return 0;
}
