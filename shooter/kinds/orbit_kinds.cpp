/*
 * Runs two kinds of enemy that fly on circles, by turning a point on a circle into a velocity. The
 * think routines pick the state and write the velocity, which MoveSmallGroup then applies before
 * the draw routines put the models. Both kinds keep the circle in the member itself, as centreX,
 * centreY and the radius speed2, so these must be set before OrbitStep runs. ENE025 fixes its
 * centre once at spawn, while ENE032 takes a new one for each half loop.
 */
#include "shooter/kinds/orbit_kinds.h"

#include "shooter/core/base/ship_record.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"

namespace {

constexpr int kEne025 = 25, kEne032 = 32;
constexpr int kEne025Columns = 30, kEne032Columns = 16;
constexpr float kEne032Depth = -97.8175f;

void HeadAt(EnemyMember* m, int angle) {
  m->angle = angle;
  m->velocityX = m->speed * nlCos(angle);
  m->velocityY = m->speed * nlSin(angle);
}

// ENE032 starts each half loop on its circle: the centre one radius ahead of it.
void NewEne032Centre(EnemyMember* m) {
  m->centreX = m->facing == 0 ? m->x + m->speed2 : m->x - m->speed2;
  m->centreY = m->y;
}

}  // namespace

SmallKindAssets Ene025Assets, Ene032Assets;

int AngleToPoint(float fromX, float fromY, float toX, float toY) {
  const float dx = toX - fromX, dy = toY - fromY;
  // A zero dx is answered first because the slope below divides by it; two equal points also land
  // here and give 0x3F48.
  if (dx == 0.0f) return dy < 0.0f ? 0xBFF4 : 0x3F48;
  int a = nlAtanAngle(dy / dx);
  if (a >= 0x8000) a -= 0x10000;  // the arctangent as a signed quarter turn
  // The arctangent covers only the right half plane, so a point to the left needs half a turn
  // more. For dx -1 and dy 1 the slope -1 folds to -0x2000, and adding 0x8000 gives 0x6000, up and
  // to the left.
  if (dx < 0.0f) a += 0x8000;
  else if (dy < 0.0f) a += 0x10000;
  return a;
}

void OrbitStep(EnemyMember* m, int step) {
  if (m == nullptr) return;
  // The angle is measured afresh from the member's place, so errors do not add up, and a member
  // off the circle is pulled onto it in this one step.
  int a = AngleToPoint(m->centreX, m->centreY, m->x, m->y) + step;
  if (a >= 0x10000) a -= 0x10000;
  const float tx = m->centreX + m->speed2 * nlCos(a), ty = m->centreY + m->speed2 * nlSin(a);
  // The velocity is the chord to the target point, so speed plays no part while circling.
  m->velocityX = tx - m->x;
  m->velocityY = ty - m->y;
  m->angle = AngleToPoint(m->x, m->y, tx, ty);
}

void AimEne025(EnemyMember* m) {
  m->centreX = Ship.x;
  m->centreY = Ship.y;
  m->centreZ = 0.0f;
  HeadAt(m, AngleToPoint(m->x, m->y, m->centreX, m->centreY));
}

// ---- ENE025 ----------------------------------------------------------------------------------

void LoadEne025() { LoadSmallKind(kEne025, &Ene025Assets); }
void UnloadEne025() { UnloadSmallKind(&Ene025Assets); }

int SpawnEne025(EnemyGroup* g) {
  for (int i = 0; i < 8; ++i) {  // always eight; the SpawnParams are not read
    EnemyMember* m = AddEnemyMember(g);
    // 4681 is a fourteenth of a turn, so the eight stand over half a circle: the last, at 7 * 4681
    // = 32767, is opposite the first.
    const int a = 4681 * i;
    m->x = Ship.x + 500.0f * nlCos(a);
    m->y = Ship.y + 500.0f * nlSin(a);
    m->facing = m->x >= Ship.x ? 1 : 0;
    m->state = 1;
    m->speed = EnemySpeed(6);
    // Needs x, y and speed already set, as HeadAt builds the velocity from them. The centre stays
    // here even when the ship moves on.
    AimEne025(m);
    m->speed2 = 150.0f;
    m->hitShape = 8;
    m->fireWait = KindFireWait(kEne025);
  }
  return 0;
}

int ThinkEne025(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    if ((m->tick & 1) == 0) {
      m->tick = 0;
      if (++m->frame >= kEne025Columns) m->frame = 0;
    }
    ++m->tick;
    if (m->state == 1) {
      const float centre[3] = {m->centreX, m->centreY, m->centreZ}, at[3] = {m->x, m->y, m->z};
      // passCount latches the arrival, so rounding that puts the member slightly outside the
      // radius cannot break off the circling.
      if (m->passCount == 0 && nlVec3Dist(centre, at) <= m->speed2) m->passCount = 1;
      if (m->passCount != 0) {
        // Steps of 256 reach 0x10000 after 256 frames, which is one full round.
        m->timer += 256;
        OrbitStep(m, 256);
        if (m->timer >= 0x10000) {
          m->passCount = 0;
          m->timer = 0;
          m->state = 2;
        }
      }
    } else if (m->state == 2) {
      // The direction from the centre through the member sends it straight outwards.
      HeadAt(m, AngleToPoint(m->centreX, m->centreY, m->x, m->y));
    }
  }
  return 0;
}

int MoveEne025(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne025(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    m->yawOffset += 273;
    if (m->yawOffset > 0x10000) m->yawOffset = 0;
    PutSpun(m, TableObject(Ene025Assets, BlinkRow(m), m->frame, kEne025Columns));
  }
  return 0;
}

// ---- ENE032 ----------------------------------------------------------------------------------

void LoadEne032() { LoadSmallKind(kEne032, &Ene032Assets); }
void UnloadEne032() { UnloadSmallKind(&Ene032Assets); }

int SpawnEne032(EnemyGroup* g) {
  EnemyMember* m = AddEnemyMember(g);
  CopyKindPlayer(m, 0, Ene032Assets, 0);
  return 0;
}

void SpawnEne032AtBase(EnemyGroup* base) {
  if (base == nullptr) return;
  EnemyGroup* g = StartLaunchedGroup(kEne032, 0);
  SpawnEne032(g);
  // SpawnEne032 only adds the member and copies its player, so the launch fills in the rest
  // through lastMember.
  EnemyMember* m = g->lastMember;
  if (base->firstMember != nullptr) {
    m->x = base->firstMember->x;
    m->y = base->firstMember->y;
  }
  m->z = kEne032Depth;
  m->facing = Ship.x < m->x ? 1 : 0;
  m->angle = m->facing == 1 ? 0x8000 : 0;
  m->speed = 3.0f;
  m->hitShape = 33;
  m->fireWait = KindFireWait(kEne032);
  m->speed2 = 60.0f;
  FinishLaunchedGroup();
}

int ThinkEne032(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    m->frame = m->tick / 2;
    // tick runs from 0 to 32, two frames to a column; 32 would give column 16, past the table, and
    // shows column 0 instead.
    if (m->frame >= kEne032Columns) m->frame = 0;
    if (++m->tick >= 33) m->tick = 0;
    ++m->age;
    // 60 frames of 546 make 32760, just under half a turn. With facing 0 the member starts at
    // 0x8000 from its centre, so -546 takes it through 0x4000, the top; state 4 uses the opposite
    // sign and passes underneath.
    const int over = m->facing == 0 ? -546 : 546;
    switch (m->state) {
      case 0:
        m->velocityY = m->speed * nlCos(3640);
        m->z += m->speed * nlSin(3640);
        if (m->age >= 15) m->z = 0.0f;
        if (m->y >= Ship.y) {
          m->state = 3;
          m->age = 0;
          NewEne032Centre(m);
        }
        break;
      case 3:
        OrbitStep(m, over);
        if (m->age >= 60) {
          m->age = 0;
          m->velocityX = 0.0f;
          m->velocityY = -m->speed;
          m->state = 2;
        }
        break;
      case 2:
        // Stopping at y 60 leaves room for the loop underneath, which dips by the radius of 60.
        if (m->age >= 60 || m->y <= 60.0f) {
          m->age = 0;
          NewEne032Centre(m);
          m->state = 4;
        }
        break;
      case 4:
        OrbitStep(m, -over);
        if (m->age >= 60) {
          m->age = 0;
          m->velocityX = 0.0f;
          m->velocityY = m->speed;
          m->state = 1;
        }
        break;
      case 1:
        if (m->age >= 60) {
          m->age = 0;
          NewEne032Centre(m);
          m->state = 3;
        }
        break;
      default:
        break;
    }
  }
  return 0;
}

int MoveEne032(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne032(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    PutModel(TableObject(Ene032Assets, BlinkRow(m), m->frame, kEne032Columns));
    DrawPosedHierarchy(m->motions[0], Ene032Assets.hierarchies[0]);
    nlMatPop(1);
  }
  return 0;
}
