/*
 * Carries three small enemy kinds from launch to drawing. A launch opens a group, puts one member
 * at the base's place, fills in its constants and closes the group. Think then steps the kind's
 * state machine, which mostly writes velocities, move hands the group to the shared small-kind
 * frame, and draw turns the member's counters and angles into models. The counters change meaning
 * with kind and state: timer is the whole life of ENE023 but the clock of the current phase in
 * ENE026. A kind's assets must be loaded before it is drawn, and ENE028's before it is spawned.
 */
#include "shooter/kinds/base_launched.h"

#include "shooter/core/base/ship_record.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"

// Twelve degrees a frame; x stretched from 1 to 1.25 at frame 14 and back towards 1.
const float Ene023SpinTable[30][6] = {
    {1, 1, 1, 0, 0, 0}, {1.0179f, 1, 1, 12, 0, 0}, {1.0357f, 1, 1, 24, 0, 0},
    {1.0536f, 1, 1, 36, 0, 0}, {1.0714f, 1, 1, 48, 0, 0}, {1.0893f, 1, 1, 60, 0, 0},
    {1.1071f, 1, 1, 72, 0, 0}, {1.125f, 1, 1, 84, 0, 0}, {1.1429f, 1, 1, 96, 0, 0},
    {1.1607f, 1, 1, 108, 0, 0}, {1.1786f, 1, 1, 120, 0, 0}, {1.1964f, 1, 1, 132, 0, 0},
    {1.2143f, 1, 1, 144, 0, 0}, {1.2321f, 1, 1, 156, 0, 0}, {1.25f, 1, 1, 168, 0, 0},
    {1.2344f, 1, 1, 180, 0, 0}, {1.2188f, 1, 1, 192, 0, 0}, {1.2032f, 1, 1, 204, 0, 0},
    {1.1876f, 1, 1, 216, 0, 0}, {1.172f, 1, 1, 228, 0, 0}, {1.1564f, 1, 1, 240, 0, 0},
    {1.1408f, 1, 1, 252, 0, 0}, {1.1252f, 1, 1, 264, 0, 0}, {1.1096f, 1, 1, 276, 0, 0},
    {1.094f, 1, 1, 288, 0, 0}, {1.0784f, 1, 1, 300, 0, 0}, {1.0628f, 1, 1, 312, 0, 0},
    {1.0472f, 1, 1, 324, 0, 0}, {1.0316f, 1, 1, 336, 0, 0}, {1.016f, 1, 1, 348, 0, 0},
};

// Falls read it forwards and the jump backwards, so the rise slows from 9 to 1 and the fall
// gathers speed from 1 to 9.
const float Ene026SpeedRamp[6] = {1.0f, 1.6f, 2.6f, 4.0f, 6.0f, 9.0f};

namespace {

constexpr int kEne023 = 23, kEne026 = 26, kEne028 = 28;
constexpr int kEne023Frames = 30, kEne026Columns = 30;
constexpr int kEne023Launch = 20;          // frames on the base before the drop
constexpr int kEne023Leg = 60;
constexpr int kEne023Climb = 301;          // frames of life before it climbs away
constexpr float kGroundLine = 20.0f;
constexpr float kEne026Speed = 2.0f;       // at both frame rates
constexpr float kEne026Forward = 2.38636f; // a dropped member's step to the play plane
// About 18 degrees in Angle16. A roll of sixty steps makes 196560, just 48 short of three whole
// turns.
constexpr int kEne026Spin = 3276;
constexpr float kEne028Speed = 6.0f;       // at both frame rates
// 65536 / 819 is about 80, so one bob lasts about 80 frames.
constexpr int kEne028Bob = 819;

// The weave's peak vertical speed, kept 2 below the speed of the straight drop.
float Ene023Speed() { return EnemySpeed(22) - 2.0f; }

// The drone's heading: 0x800 a frame up to 0x10000, then back to 0 (a 33-frame cycle).
void StepEne023Heading(EnemyMember* m) {
  // From 0xF800 the test still passes and the angle reaches 0x10000, the same direction as 0. The
  // sine is therefore zero on two frames running, which makes the cycle 33 frames and not 32.
  if (m->angle < 0xFC00) m->angle += 0x800;
  else m->angle = 0;
}

// Degrees to Angle16, rounded, in double precision.
int RoundedAngle(float degrees) { return static_cast<int>(double(degrees) * 65536.0 / 360.0 + 0.5); }

// Launched drones enter at state 0 and wave drones at state 1; from there both alternate between
// states 1 and 2. Only velocities are set here, and MoveEne023 applies them.
void Ene023States(EnemyMember* m) {
  const float speed = m->speed;
  switch (m->state) {
    case 0:  // out of the base: wait, drop, then weave off towards -x
      if (m->age > 0) {
        --m->age;
        return;
      }
      ++m->passCount;
      // passCount 1 to 19 is the straight drop, and 20 to 60 the weave, before the first choice of
      // side.
      if (m->passCount < 20) {
        m->velocityY = -EnemySpeed(22);
        return;
      }
      StepEne023Heading(m);
      // The sine evens out over a cycle, so the -1 keeps the drone sinking while it weaves.
      m->velocityY = speed * nlSin(m->angle) - 1.0f;
      m->facing = 0;
      m->velocityX = -(EnemySpeed(22) / 3.0f);
      if (m->passCount >= kEne023Leg) {
        m->passCount = 0;
        m->state = 1;
      }
      return;
    case 1:  // choose a side of the ship
      // With the ship at x 100, a drone at 50 or less heads right and one at 150 or more heads
      // left; in between velocityX keeps its value.
      if (m->x <= Ship.x - 50.0f) m->velocityX = speed / 2.0f;
      else if (m->x >= Ship.x + 50.0f) m->velocityX = -speed / 2.0f;
      StepEne023Heading(m);
      m->velocityY = speed * nlSin(m->angle);
      m->state = 2;
      return;
    default:  // weave, leaning towards the ship's height, and after 300 frames climb away
      StepEne023Heading(m);
      m->velocityY = speed * nlSin(m->angle);
      // timer counts from the launch, so the wait on the base and the drop use up part of the 300
      // frames.
      if (m->timer < kEne023Climb) m->velocityY += m->y <= Ship.y ? 1.0f : -1.0f;
      else m->velocityY += 3.0f;
      ++m->passCount;
      if (m->age > 0) --m->age;
      // A launched drone's age ran out in state 0, so its leg ends at 60 frames and state 1 picks
      // a side again.
      if (m->passCount >= kEne023Leg && m->age == 0) {
        m->passCount = 0;
        m->state = 1;
      }
      return;
  }
}

// ENE026's ramp speed for its timer, ten frames a step.
float RampAt(int timer) { return Ene026SpeedRamp[ClampRow(timer / 10, 6)]; }

void Ene026States(EnemyMember* m) {
  const float forward = AlongFacing(m, m->speed);
  switch (m->state) {
    case 0:  // fall, coming forward to the play plane
      m->velocityY = -RampAt(m->timer);
      ++m->timer;
      // From z -100 the plane is reached on the 42nd step, where the sum would be about 0.23 too
      // far and is cut to 0. No later state changes z.
      if (m->z < 0.0f) {
        m->z += kEne026Forward;
        if (m->z > 0.0f) m->z = 0.0f;
      }
      // A step of up to 9 can pass the line, so y is set back onto it.
      if (m->y <= kGroundLine) {
        m->y = kGroundLine;
        m->timer = 0;
        m->velocityY = 0.0f;
        m->state = 1;
      }
      break;
    case 1:  // roll
      m->velocityX = forward;
      if (m->timer < 60) {
        m->yawOffset += m->facing == 1 ? kEne026Spin : -kEne026Spin;
      } else {
        m->state = 2;
        m->timer = 0;
        m->velocityX = m->velocityY = 0.0f;
        m->yawOffset = 0;
      }
      // This also runs on the frame that leaves for the crouch, so timer is 1, not 0, when the
      // jump starts.
      ++m->timer;
      m->frame = 0;
      break;
    case 2:  // crouch
      // frame runs from 1 to 24 here and the jump carries it on to 29; timer stands still
      // meanwhile.
      if (++m->frame >= 24) m->state = 3;
      break;
    case 3:  // jump
      // This test must come before the table is read: at timer 60 the index 5 - 6 would be -1.
      if (m->timer / 10 >= 6) {
        m->velocityY = 0.0f;
        m->timer = 0;
        m->state = 4;
      } else {
        m->velocityY = Ene026SpeedRamp[5 - m->timer / 10];
        m->velocityX = forward / 2.0f;
        if (m->frame < 29) ++m->frame;
      }
      ++m->timer;
      break;
    case 4:  // apex
      // velocityX is left alone, so the member drifts on at half its rolling speed while it hangs.
      if (++m->timer >= 5) {
        m->timer = 0;
        m->state = 5;
      }
      break;
    default:  // fall back to the ground line
      if (m->timer / 10 >= 6) {
        // The speeds add up to 233 on the way up, where 9 lasts nine frames, but 242 on the way
        // down; setting y keeps the loop from sinking.
        m->y = kGroundLine;
        m->velocityY = 0.0f;
        m->timer = 0;
        m->state = 1;
      } else {
        m->velocityY = -RampAt(m->timer);
        // The last ten frames of the fall play the jump's frames backwards, from 29 to 19, before
        // the roll resets frame to 0.
        if (m->timer >= 50 && m->frame > 0) --m->frame;
      }
      ++m->timer;
      break;
  }
}

void Ene028States(EnemyMember* m) {
  if (m->state == 2) return;  // flies up and away
  if (m->z > 0.0f) m->z = m->z - 1.0f < 0.0f ? 0.0f : m->z - 1.0f;
  if (m->state == 0) {  // rise to the ship's height
    m->velocityY = m->speed / 2.0f;
    // Both heights must be reached: with the ship at y 10 it still rises to 30.
    if (m->y < Ship.y || m->y < 30.0f) return;
    m->state = 1;
    m->angle = 0;
    m->facing = Ship.x < m->x ? 1 : 0;
    m->velocityX = m->facing == 1 ? -1.5f : 1.5f;
    m->velocityY = m->speed * nlSin(m->angle);
    m->angle += kEne028Bob;
    return;
  }
  // The drift goes straight into y, on top of the bob's velocity. From y 100 it alone would take
  // 1000 frames to reach 500; the bob's upswing can get there sooner.
  m->y += 0.4f;  // bob to and fro about the ship, drifting up
  m->velocityY = m->speed * nlSin(m->angle);
  m->angle += kEne028Bob;
  // Subtracting a whole turn keeps the remainder, so the bob runs on without a jump.
  if (m->angle >= 0x10000) m->angle -= 0x10000;
  // facing is tested too, so velocityX is reversed once per crossing and not on every frame spent
  // beyond the 60 units.
  if (m->facing == 0 && m->x > Ship.x + 60.0f) {
    m->facing = 1;
    m->velocityX = -m->velocityX;
  } else if (m->facing == 1 && m->x < Ship.x - 60.0f) {
    m->facing = 0;
    m->velocityX = -m->velocityX;
  }
  if (m->y > 500.0f) {
    m->velocityX = 0.0f;
    m->velocityY = 7.0f;
    m->state = 2;
  }
}

}  // namespace

SmallKindAssets Ene023Assets, Ene026Assets, Ene028Assets;

// ---- ENE023 ----------------------------------------------------------------------------------

void LoadEne023() { LoadSmallKind(kEne023, &Ene023Assets); }
void UnloadEne023() { UnloadSmallKind(&Ene023Assets); }

int SpawnEne023(EnemyGroup* g) {
  const int count = InGallery() ? 1 : CurrentSpawnParams.formation == 0 ? 2 : 3;
  // Both waves span 128: from y 300, two stand at 300 and 172, three at 300, 236 and 172.
  const float step = count == 3 ? 64.0f : 128.0f;  // a wave of three keeps 64 apart below its y
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    PlaceAheadOfShip(m, 0.0f);
    m->angle = 0;
    m->y = CurrentSpawnParams.y - step * float(i);
    // Skips state 0, which belongs to the launch from a base.
    m->state = 1;
    m->speed = Ene023Speed();
    m->hitShape = 24;
    m->fireWait = KindFireWait(kEne023);
  }
  return 0;
}

void SpawnEne023AtBase(EnemyGroup* base) {
  if (base == nullptr) return;
  EnemyGroup* g = StartLaunchedGroup(kEne023, 0);
  EnemyMember* m = AddEnemyMember(g);
  BasePlace(base, &m->x, &m->y, &m->z);
  m->y -= 2.0f;
  m->facing = Ship.facing == 0 ? 1 : 0;
  // state stays 0, so Ene023States counts this down before the drone moves.
  m->age = kEne023Launch;
  m->speed = Ene023Speed();
  m->hitShape = 24;
  m->fireWait = KindFireWait(kEne023);
  FinishLaunchedGroup();
}

int ThinkEne023(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    if (++m->frame >= kEne023Frames) m->frame = 0;
    Ene023States(m);
    ++m->timer;  // its life
  }
  return 0;
}

int MoveEne023(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne023(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    const float* row = Ene023SpinTable[ClampRow(m->frame, kEne023Frames)];
    const int blink = BlinkRow(m);
    nlMatPush(nullptr);
    nlMatTranslate(m->x, m->y - 3.0f, m->z);
    nlMatRotX(RoundedAngle(row[3]));
    PutModel(TableObject(Ene023Assets, blink, 0, 2));
    // Scaling after the first model leaves that one unstretched; both share the turn. At frame 14
    // the x scale is 1.2 * 1.25 = 1.5.
    nlMatScale(1.2f * row[0], 1.2f * row[1], 1.2f * row[2]);
    PutModel(TableObject(Ene023Assets, blink, 1, 2));
    nlMatPop(1);
  }
  return 0;
}

// ---- ENE026 ----------------------------------------------------------------------------------

void LoadEne026() { LoadSmallKind(kEne026, &Ene026Assets); }
void UnloadEne026() { UnloadSmallKind(&Ene026Assets); }

int SpawnEne026(EnemyGroup* g) {
  AddEnemyMember(g);
  return 0;
}

void SpawnEne026AtBase(EnemyGroup* base) {
  if (base == nullptr) return;
  EnemyGroup* g = StartLaunchedGroup(kEne026, 0);
  SpawnEne026(g);
  EnemyMember* m = g->lastMember;
  BasePlace(base, &m->x, &m->y, &m->z);
  m->facing = Ship.x < m->x ? 1 : 0;
  m->angle = m->facing == 1 ? 0x8000 : 0;
  m->speed = kEne026Speed;
  m->hitShape = 27;
  m->fireWait = KindFireWait(kEne026);
  FinishLaunchedGroup();
}

int ThinkEne026(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) Ene026States(m);
  return 0;
}

int MoveEne026(EnemyGroup* g) {
  SmallMoveRule rule;
  // Off because the hook below calls UpdateEnemyFire itself, depending on the state.
  rule.fire = false;
  rule.afterStep = [](EnemyGroup* group, EnemyMember* m) {
    if (m->state == 1) UpdateEnemyFire(group, m);  // it fires only while it rolls
  };
  MoveSmallGroup(g, rule);
  return 0;
}

int DrawEne026(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next)
    PutSpun(m, TableObject(Ene026Assets, BlinkRow(m), m->frame, kEne026Columns));
  return 0;
}

// ---- ENE028 ----------------------------------------------------------------------------------

void LoadEne028() { LoadSmallKind(kEne028, &Ene028Assets); }
void UnloadEne028() { UnloadSmallKind(&Ene028Assets); }

int SpawnEne028(EnemyGroup* g) {
  EnemyMember* m = AddEnemyMember(g);
  // The member gets its own player from the loaded assets, and DrawEne028 poses the shared
  // hierarchy with it.
  CopyKindPlayer(m, 0, Ene028Assets, 0);
  return 0;
}

void SpawnEne028AtBase(EnemyGroup* base) {
  if (base == nullptr) return;
  EnemyGroup* g = StartLaunchedGroup(kEne028, 0);
  SpawnEne028(g);
  EnemyMember* m = g->lastMember;
  BasePlace(base, &m->x, &m->y, &m->z);
  m->speed = kEne028Speed;
  m->hitShape = 29;
  m->fireWait = KindFireWait(kEne028);
  FinishLaunchedGroup();
}

int ThinkEne028(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) Ene028States(m);
  return 0;
}

int MoveEne028(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne028(EnemyGroup* g) {
  EnemyMember* m = g->firstMember;  // its groups hold one
  if (m == nullptr) return 0;
  nlMatPush(nullptr);
  nlMatTranslate(m->x, m->y - 3.0f, m->z);
  DrawPosedHierarchy(m->motions[0], Ene028Assets.hierarchies[0]);
  nlMatPop(1);
  return 0;
}
