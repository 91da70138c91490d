/*
 * Moves and draws two enemy kinds that pursue the ship. Spawn places the members, think picks a
 * heading or a velocity from the ship's position and a frame count, and draw turns the model to
 * match. ENE010 steers by angle, while ENE014 works in legs kept in state, passCount and timer.
 * Both draw routines also step animation counters on the member, so the animation runs by frames
 * drawn.
 */
#include "shooter/kinds/chasers.h"

#include "platform/core/crt.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/tav/nlmat.h"

// One whole turn that slows down at half way: 180 at row 30, 270 at row 49, and 0 again in the
// last row, which closes the loop.
const float Ene014TurnTable[60] = {
    0.0f,    0.137f,   0.568f,   1.319f,   2.419f,   3.895f,   5.775f,   8.086f,   10.856f,
    14.114f, 17.886f,  22.2f,    27.085f,  32.567f,  38.674f,  45.434f,  52.875f,  61.025f,
    69.91f,  79.559f,  90.0f,    101.305f, 113.242f, 125.383f, 137.298f, 148.557f, 158.732f,
    167.393f, 174.111f, 178.456f, 180.0f,  180.153f, 181.447f, 182.632f, 184.207f, 186.194f,
    188.617f, 191.496f, 194.856f, 198.719f, 203.107f, 208.044f, 213.552f, 219.654f, 226.371f,
    233.728f, 241.747f, 250.45f,  259.86f,  270.0f,   281.035f, 292.816f, 304.893f, 316.818f,
    328.141f, 338.412f, 347.183f, 354.004f, 358.426f, 0.0f,
};

namespace {

constexpr int kEne010 = 10, kEne014 = 14;
constexpr int kEne014Lone = 2, kEne014Columns = 15;
constexpr int kEne014Leg = 20, kEne014Life = 360;

}  // namespace

SmallKindAssets Ene010Assets, Ene014Assets;

// ---- ENE010 ----------------------------------------------------------------------------------

void LoadEne010() { LoadSmallKind(kEne010, &Ene010Assets); }
void UnloadEne010() { UnloadSmallKind(&Ene010Assets); }

int SpawnEne010(EnemyGroup* g) {
  const int count = SpawnCount(CurrentSpawnParams.memberCount);
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    // In the gallery, place and heading stay as AddEnemyMember left them; only the 40 step between
    // members below is applied.
    if (!InGallery()) {
      const bool ahead = Ship.facing == 0;
      m->x = CameraEyeX() + (ahead ? 360.0f : -360.0f);
      m->angle = ahead ? 0x8000 : 0;
      m->y = CurrentSpawnParams.y;
    }
    m->speed = 2.0f;
    m->y -= 40.0f * float(i);
    m->hitShape = 11;
    m->fireWait = KindFireWait(kEne010);
  }
  return 0;
}

int ThinkEne010(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    if (m->age <= 240) {
      if (m->age % 5 == 0) AimAtPlayerByAxis(m);
    } else {
      // Steps of 546, about 3 degrees, toward 0x4000, straight up. From 0x8000 this takes 31
      // steps, then the heading wavers one step about the vertical. An angle above 0xC000 also
      // counts down, the long way round.
      if (m->age % 2 == 0) m->angle += m->angle < 0x4000 ? 546 : -546;
      SetMemberVelFromAngle(m);
    }
    ++m->age;
  }
  return 0;
}

int MoveEne010(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne010(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    m->yawOffset = m->angle + 0x4000;
    PushAtMember(m);
    nlMatRotZ(m->yawOffset);
    if (BankingPlay()) {
      nlMatRotY(m->yaw);
      m->yaw += 819;
      if (m->yaw > 0x10000) m->yaw -= 0x10000;
    }
    PutModel(Ene010Assets.objects[0]);
    nlMatPop(1);
  }
  return 0;
}

// ---- ENE014 ----------------------------------------------------------------------------------

void LoadEne014() { LoadSmallKind(kEne014, &Ene014Assets); }
void UnloadEne014() { UnloadSmallKind(&Ene014Assets); }

int SpawnEne014(EnemyGroup* g) {
  ee::Rand();  // one number drawn and dropped
  EnemyMember* m = AddEnemyMember(g);  // one member whatever the count asks
  PlaceAheadOfShip(m, 0.0f);
  m->y = CurrentSpawnParams.y;
  m->angle = 0;
  m->speed = EnemySpeed(13);
  m->hitShape = 15;
  m->fireWait = KindFireWait(kEne014);
  CopyKindPlayer(m, 0, Ene014Assets, 0);
  return 0;
}

int ThinkEne014(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    switch (m->state) {
      case 0:
        // A velocityX of 0 marks a fresh leg, so the side is chosen once and held even if the
        // member passes the ship. The vertical states clear velocityX, which lets the next level
        // leg choose again.
        if (m->velocityX == 0.0f) {
          if (m->x < Ship.x) {
            m->velocityX = m->speed;
            m->yawOffset = 0xC000;
          } else if (m->x > Ship.x) {
            m->velocityX = -m->speed;
            m->yawOffset = 0x4000;
          }
        }
        m->velocityY = 0.0f;
        if (++m->passCount >= kEne014Leg) {
          m->passCount = 0;
          // The timer is read only here, as a level leg ends. With 20-frame legs that falls on
          // timer 19, 59 and so on to 339 and 379, so the climbing staircase starts after 379.
          m->state = m->timer < kEne014Life ? 1 : 2;
        }
        break;
      case 1:
        if (m->velocityY == 0.0f) {
          const bool below = m->y <= Ship.y;
          m->velocityY = below ? m->speed : -m->speed;
          m->yawOffset = below ? 0 : 0x8000;
        }
        m->velocityX = 0.0f;
        if (++m->passCount >= kEne014Leg) {
          m->passCount = 0;
          m->state = 0;
        }
        break;
      case 2:
        m->velocityY = m->speed;
        m->yawOffset = 0;
        m->velocityX = 0.0f;
        if (++m->passCount >= kEne014Leg) {
          m->passCount = 0;
          m->state = 0;
        }
        break;
      default:
        break;
    }
    ++m->timer;
  }
  return 0;
}

int MoveEne014(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne014(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    nlMatRotZ(m->yawOffset);
    PutModel(Ene014Assets.objects[BlinkRow(m)]);
    const int frame = m->motions[0] != nullptr ? static_cast<int>(m->motions[0]->frame) : 0;
    // 182 is about 65536 / 360. Frame 21 gives 101 whole degrees, so 101 * 182 = 18382.
    const int turn = 182 * static_cast<int>(Ene014TurnTable[ClampRow(frame, 60)]);
    DrawTurnedHierarchy(m->motions[0], Ene014Assets.hierarchies[BlinkRow(m)], turn);
    // Each blink row has its own 15 frames after the two lone objects: row 1 with work3 at 4 asks
    // for 2 + 15 + 4 = 21.
    PutModel(TableObject(Ene014Assets, 0, kEne014Lone + BlinkRow(m) * kEne014Columns + m->work3, 1));
    if (++m->work3 >= kEne014Columns) m->work3 = 0;
    nlMatPop(1);
  }
  return 0;
}
