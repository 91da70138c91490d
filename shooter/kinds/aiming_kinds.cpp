/*
 * Runs three enemy kinds through the same steps: a spawn routine fills in a group's members, a
 * think routine updates their state and velocity each frame, a move routine hands the group to
 * MoveSmallGroup, and a draw routine puts the models at the result. The kinds differ in how long
 * they follow the ship. The first aims once at spawn and then goes through a dive and a slide,
 * while the other two share HomeThenLeave and its age counter. Spawning and drawing read the asset
 * records, so a kind has to be loaded first.
 */
#include "shooter/kinds/aiming_kinds.h"

#include <cstdlib>

#include "shooter/core/base/ship_record.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/kinds/orbit_kinds.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"

// Straight lines from frame 0 to frame 23 and back by frame 29 (object 2's scale holds 1 up
// to frame 14).
const float Ene019PartTables[3][30][6] = {
    {
        {0, 0, 0, -1, -1, 0},
        {0, 0, 0.2609f, -0.8043f, -0.8913f, 0},
        {0, 0, 0.5217f, -0.6087f, -0.7826f, 0},
        {0, 0, 0.7826f, -0.413f, -0.6739f, 0},
        {0, 0, 1.0435f, -0.2174f, -0.5652f, 0},
        {0, 0, 1.3043f, -0.0217f, -0.4565f, 0},
        {0, 0, 1.5652f, 0.1739f, -0.3478f, 0},
        {0, 0, 1.8261f, 0.3696f, -0.2391f, 0},
        {0, 0, 2.087f, 0.5652f, -0.1304f, 0},
        {0, 0, 2.3478f, 0.7609f, -0.0217f, 0},
        {0, 0, 2.6087f, 0.9565f, 0.087f, 0},
        {0, 0, 2.8696f, 1.1522f, 0.1957f, 0},
        {0, 0, 3.1304f, 1.3478f, 0.3043f, 0},
        {0, 0, 3.3913f, 1.5435f, 0.413f, 0},
        {0, 0, 3.6522f, 1.7391f, 0.5217f, 0},
        {0, 0, 3.913f, 1.9348f, 0.6304f, 0},
        {0, 0, 4.1739f, 2.1304f, 0.7391f, 0},
        {0, 0, 4.4348f, 2.3261f, 0.8478f, 0},
        {0, 0, 4.6957f, 2.5217f, 0.9565f, 0},
        {0, 0, 4.9565f, 2.7174f, 1.0652f, 0},
        {0, 0, 5.2174f, 2.913f, 1.1739f, 0},
        {0, 0, 5.4783f, 3.1087f, 1.2826f, 0},
        {0, 0, 5.7391f, 3.3043f, 1.3913f, 0},
        {0, 0, 6, 3.5f, 1.5f, 0},
        {0, 0, 5, 2.75f, 1.0833f, 0},
        {0, 0, 4, 2, 0.6667f, 0},
        {0, 0, 3, 1.25f, 0.25f, 0},
        {0, 0, 2, 0.5f, -0.1667f, 0},
        {0, 0, 1, -0.25f, -0.5833f, 0},
        {0, 0, 0, -1, -1, 0},
    },
    {
        {0, 0, 0, 1, 1, 0},
        {0, 0, 0.2609f, 0.8043f, 0.9783f, 0},
        {0, 0, 0.5217f, 0.6087f, 0.9565f, 0},
        {0, 0, 0.7826f, 0.413f, 0.9348f, 0},
        {0, 0, 1.0435f, 0.2174f, 0.913f, 0},
        {0, 0, 1.3043f, 0.0217f, 0.8913f, 0},
        {0, 0, 1.5652f, -0.1739f, 0.8696f, 0},
        {0, 0, 1.8261f, -0.3696f, 0.8478f, 0},
        {0, 0, 2.087f, -0.5652f, 0.8261f, 0},
        {0, 0, 2.3478f, -0.7609f, 0.8043f, 0},
        {0, 0, 2.6087f, -0.9565f, 0.7826f, 0},
        {0, 0, 2.8696f, -1.1522f, 0.7609f, 0},
        {0, 0, 3.1304f, -1.3478f, 0.7391f, 0},
        {0, 0, 3.3913f, -1.5435f, 0.7174f, 0},
        {0, 0, 3.6522f, -1.7391f, 0.6957f, 0},
        {0, 0, 3.913f, -1.9348f, 0.6739f, 0},
        {0, 0, 4.1739f, -2.1304f, 0.6522f, 0},
        {0, 0, 4.4348f, -2.3261f, 0.6304f, 0},
        {0, 0, 4.6957f, -2.5217f, 0.6087f, 0},
        {0, 0, 4.9565f, -2.7174f, 0.587f, 0},
        {0, 0, 5.2174f, -2.913f, 0.5652f, 0},
        {0, 0, 5.4783f, -3.1087f, 0.5435f, 0},
        {0, 0, 5.7391f, -3.3043f, 0.5217f, 0},
        {0, 0, 6, -3.5f, 0.5f, 0},
        {0, 0, 5, -2.75f, 0.5833f, 0},
        {0, 0, 4, -2, 0.6667f, 0},
        {0, 0, 3, -1.25f, 0.75f, 0},
        {0, 0, 2, -0.5f, 0.8333f, 0},
        {0, 0, 1, 0.25f, 0.9167f, 0},
        {0, 0, 0, 1, 1, 0},
    },
    {
        {1, 1, 1, 0, 0, 20},
        {1, 1, 1, 0, 0, 17.9565f},
        {1, 1, 1, 0, 0, 15.913f},
        {1, 1, 1, 0, 0, 13.8696f},
        {1, 1, 1, 0, 0, 11.8261f},
        {1, 1, 1, 0, 0, 9.7826f},
        {1, 1, 1, 0, 0, 7.7391f},
        {1, 1, 1, 0, 0, 5.6957f},
        {1, 1, 1, 0, 0, 3.6522f},
        {1, 1, 1, 0, 0, 1.6087f},
        {1, 1, 1, 0, 0, -0.4348f},
        {1, 1, 1, 0, 0, -2.4783f},
        {1, 1, 1, 0, 0, -4.5217f},
        {1, 1, 1, 0, 0, -6.5652f},
        {1, 1, 1, 0, 0, -8.6087f},
        {0.9444f, 0.9444f, 0.9444f, 0, 0, -10.6522f},
        {0.8889f, 0.8889f, 0.8889f, 0, 0, -12.6957f},
        {0.8333f, 0.8333f, 0.8333f, 0, 0, -14.7391f},
        {0.7778f, 0.7778f, 0.7778f, 0, 0, -16.7826f},
        {0.7222f, 0.7222f, 0.7222f, 0, 0, -18.8261f},
        {0.6667f, 0.6667f, 0.6667f, 0, 0, -20.8696f},
        {0.6111f, 0.6111f, 0.6111f, 0, 0, -22.913f},
        {0.5556f, 0.5556f, 0.5556f, 0, 0, -24.9565f},
        {0.5f, 0.5f, 0.5f, 0, 0, -27},
        {0.5833f, 0.5833f, 0.5833f, 0, 0, -19.1667f},
        {0.6667f, 0.6667f, 0.6667f, 0, 0, -11.3333f},
        {0.75f, 0.75f, 0.75f, 0, 0, -3.5f},
        {0.8333f, 0.8333f, 0.8333f, 0, 0, 4.3333f},
        {0.9167f, 0.9167f, 0.9167f, 0, 0, 12.1667f},
        {1, 1, 1, 0, 0, 20},
    },
};

namespace {

constexpr int kEne019 = 19, kEne027 = 27, kEne033 = 33;
// Must match the row count of Ene019PartTables, which is indexed by the member's frame.
constexpr int kEne019Frames = 30;
constexpr float kAimHeight = 80.0f;   // ENE019 dives at this height under the ship
constexpr float kGroundLine = 20.0f;
constexpr float kEne033Speed = 1.95f;  // at both frame rates
constexpr int kHomingAge = 240;

// ENE019's formations, by the wave's formation number: the divisor of the half circle, and
// whether the middle two slots stay empty.
struct Ene019Formation {
  int32_t divisor;
  // When set, members from index 3 on move up two places, which leaves slots 3 and 4 free.
  bool gap;
};
constexpr Ene019Formation kEne019Formations[5] = {{8, true}, {8, false}, {11, false}, {12, false}, {14, false}};

// Degrees in a table to Angle16: 182 times the degrees, then cut to a whole number.
int TableAngle(float degrees) { return static_cast<int>(182.0f * degrees); }

// Reads three floats in a row, so a caller can pass the start of a table row or its fourth entry.
// An angle of -27 degrees becomes -4914.
void RotateXYZ(const float* degrees) {
  nlMatRotX(TableAngle(degrees[0]));
  nlMatRotY(TableAngle(degrees[1]));
  nlMatRotZ(TableAngle(degrees[2]));
}

// ENE027 and ENE033: home on the ship, aiming every `every` frames, for 241 frames; then the
// heading swings 546 towards straight up every other frame.
void HomeThenLeave(EnemyMember* m, int every) {
  if (m->age <= kHomingAge) {
    // Age 0 is a multiple of every interval, so a member aims on its first frame.
    if (m->age % every == 0) AimAtPlayerByAxis(m);
  } else {
    // The headings are compared as plain numbers against 0x4000, straight up. A heading of 0x9555
    // (38229) loses 546, about 3 degrees, on each even age and stands at 16389 after 40 turns; the
    // next one takes it past 0x4000, and from then on it swings to and fro across that value.
    if ((m->age & 1) == 0) m->angle += m->angle < 0x4000 ? 546 : -546;
    SetMemberVelFromAngle(m);
  }
  // Counted last, so the homing test sees ages 0 to 240.
  ++m->age;
}

}  // namespace

SmallKindAssets Ene019Assets, Ene027Assets, Ene033Assets;

// ---- ENE019 ----------------------------------------------------------------------------------

void LoadEne019() { LoadSmallKind(kEne019, &Ene019Assets); }
void UnloadEne019() { UnloadSmallKind(&Ene019Assets); }

// Gives the member a velocity of length speed along the line to the target. SpawnEne019 calls it
// once per member and ThinkEne019 does not repeat it, so the dive heads for where the ship was at
// spawn, not for where it is now.
void AimEne019(EnemyMember* m) {
  if (m == nullptr) return;
  float dx = Ship.x - m->x;
  // Straight above the target the x distance would be zero; the tiny offset keeps the direction's
  // x part nonzero and hardly tilts the dive.
  if (dx == 0.0f) dx = 0.0001f;
  const int a = AngleToPoint(0.0f, 0.0f, dx, kAimHeight - m->y);
  m->velocityX = m->speed * nlCos(a);
  m->velocityY = m->speed * nlSin(a);
}

int SpawnEne019(EnemyGroup* g) {
  const Ene019Formation& p = kEne019Formations[std::rand() % 5];  // once a wave
  const int count = InGallery() ? 6 : CurrentSpawnParams.memberCount;
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    const int slot = p.gap && i >= 3 ? i + 2 : i;
    // The slots run from 0x8000 (left) through 0xC000 (top) towards the right end. With divisor 8
    // a slot is 4096, or 22.5 degrees: slot 0 lies 600 to the left at height 80 and so flies
    // almost level, and slot 4 lies above the ship at 80 + 600 = 680. The mask brings the right
    // end, 0x10000, back to 0.
    const int a = (0x8000 + slot * (0x8000 / p.divisor)) & 0xFFFF;
    // The circle's centre is also the aim point, so each member starts 600 units from it and dives
    // along a radius.
    m->x = Ship.x + 600.0f * nlCos(a);
    m->y = kAimHeight - 600.0f * nlSin(a);
    m->facing = m->x < Ship.x ? 0 : 1;
    m->state = 1;
    m->speed = EnemySpeed(18);
    // Reads x, y and speed, so it has to follow their assignments.
    AimEne019(m);
    m->hitShape = 20;
    m->fireWait = KindFireWait(kEne019);
  }
  return 0;
}

int ThinkEne019(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    // Keeps the frame within 0 to 29, the rows of the part tables.
    if (++m->frame >= kEne019Frames) m->frame = m->tick = 0;
    if (m->state == 1) {  // dive
      // Nothing changes the velocity at the aim point, so a member passes through height 80 and
      // lands at 20, beyond the point it was aimed at.
      if (m->y <= kGroundLine) {
        m->y = kGroundLine;
        m->state = 2;
        if (m->velocityY > 2.0f) m->velocityX = 0.0f;  // it rose from under the ground line
        // accelX carries the horizontal speed over from the landing: the slide branch reloads
        // velocityX from it each frame before AccelerateMemberX runs.
        m->accelX = m->velocityX;
      }
    } else {  // slide along the ground line
      m->velocityY = 0.0f;
      m->velocityX = m->accelX;
      AccelerateMemberX(m);
    }
  }
  return 0;
}

int MoveEne019(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne019(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    const int f = ClampRow(m->frame, kEne019Frames);
    PushAtMember(m);
    for (int part = 0; part < 2; ++part) {
      const float* row = Ene019PartTables[part][f];
      nlMatPush(nullptr);
      RotateXYZ(row);
      // Called after the rotation, so the offset turns together with the part.
      nlMatTranslate(row[3], row[4], row[5]);
      PutModel(Ene019Assets.objects[part]);
      nlMatPop(1);
    }
    // This table's rows begin with the scale, so the angles start at the fourth entry. Frame 23
    // draws the model at half size, turned -27 degrees about z.
    const float* row = Ene019PartTables[2][f];
    nlMatPush(nullptr);
    nlMatScale(row[0], row[1], row[2]);
    RotateXYZ(row + 3);
    PutModel(Ene019Assets.objects[2]);
    // Takes off two matrices: this part's own and the one from PushAtMember.
    nlMatPop(2);
  }
  return 0;
}

// ---- ENE027 ----------------------------------------------------------------------------------

void LoadEne027() { LoadSmallKind(kEne027, &Ene027Assets); }
void UnloadEne027() { UnloadSmallKind(&Ene027Assets); }

int SpawnEne027(EnemyGroup* g) {
  const int count = SpawnCount(CurrentSpawnParams.memberCount);
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    PlaceAheadOfShip(m, 0.0f);
    m->facing = 0;  // only the heading says which way it flies
    // Stacks the members downwards, 40 apart, and starts 40 higher for each member fewer than
    // four. Four members stand at y, y - 40, y - 80 and y - 120; two stand at y + 80 and y + 40.
    m->y = CurrentSpawnParams.y + 40.0f * float(4 - count) - 40.0f * float(i);
    m->speed = EnemySpeed(9);
    m->hitShape = 11;
    m->fireWait = KindFireWait(kEne027);
    // Sets up the motion player that DrawEne027 uses to pose the hierarchy, so the assets must be
    // loaded by now.
    CopyKindPlayer(m, 0, Ene027Assets, 0);
  }
  return 0;
}

int ThinkEne027(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) HomeThenLeave(m, 3);
  return 0;
}

int MoveEne027(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne027(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    nlMatRotZ(m->angle);
    // The pose comes from the member's own player, while BlinkRow picks which of the loaded
    // hierarchies shows it.
    DrawPosedHierarchy(m->motions[0], Ene027Assets.hierarchies[BlinkRow(m)]);
    nlMatPop(1);
  }
  return 0;
}

// ---- ENE033 ----------------------------------------------------------------------------------

void LoadEne033() { LoadSmallKind(kEne033, &Ene033Assets); }
void UnloadEne033() { UnloadSmallKind(&Ene033Assets); }

int SpawnEne033(EnemyGroup* g) {
  AddEnemyMember(g);
  return 0;
}

void SpawnEne033AtBase(EnemyGroup* base) {
  if (base == nullptr) return;
  // Opens the launched group; FinishLaunchedGroup must follow once both members are filled in.
  EnemyGroup* g = StartLaunchedGroup(kEne033, 0);
  static constexpr int32_t kHeadings[2] = {0xEAAA, 0x9555};  // 330 and 210 degrees
  for (int k = 0; k < 2; ++k) {
    SpawnEne033(g);
    // SpawnEne033 does not return its member, so it is taken from the tail of the list before the
    // next one is added.
    EnemyMember* m = g->lastMember;
    float z;
    BasePlace(base, &m->x, &m->y, &z);
    // Member 0 heads right and down with facing 0, member 1 left and down with facing 1.
    m->facing = k;
    m->angle = kHeadings[k];
    m->speed = kEne033Speed;
    m->hitShape = 34;
    m->fireWait = KindFireWait(kEne033);
  }
  FinishLaunchedGroup();
}

int ThinkEne033(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    AdvanceEne001Frame(m);  // counted, not drawn
    HomeThenLeave(m, 10);
  }
  return 0;
}

int MoveEne033(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne033(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    // The model is turned half a circle from the heading, unlike ENE027's, which uses the heading
    // as it is.
    nlMatRotZ(m->angle + 0x8000);
    nlMatScale(0.7f, 0.7f, 0.7f);
    PutModel(Ene033Assets.objects[0]);
    nlMatPop(1);
  }
  return 0;
}
