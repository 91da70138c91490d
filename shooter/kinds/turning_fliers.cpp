/*
 * Runs three small enemy kinds that fly curved paths by turning an angle or circling a centre.
 * Spawning places members from CurrentSpawnParams and the ship's heading, thinking advances a
 * small script and sets velocities, moving applies them, and drawing shows the result, so a
 * think's velocity takes effect in the following move. The member fields timer, passCount, age and
 * state serve as script phase, frame counter, delay and script number or step, with a meaning that
 * differs by kind. Drawing relies on the asset sets filled by the load routines.
 */
#include "shooter/kinds/turning_fliers.h"

#include "shooter/core/base/ship_record.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/core/world/camera.h"
#include "shooter/kinds/orbit_kinds.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobjput.h"

// Scale factors x, y, z for the second model of ENE017, indexed by the member's frame. The first
// and last rows are both 1, so the pulse closes without a jump.
const float Ene017PulseTable[30][3] = {
    {1, 1, 1},           {0.989f, 0.989f, 1.082f}, {0.963f, 0.963f, 1.304f},
    {0.929f, 0.929f, 1.635f}, {0.894f, 0.894f, 2.039f}, {0.868f, 0.868f, 2.484f},
    {0.857f, 0.857f, 2.937f}, {0.87f, 0.87f, 3.362f},   {0.915f, 0.915f, 3.728f},
    {1, 1, 4},           {1.161f, 1.161f, 4.137f}, {1.413f, 1.413f, 4.154f},
    {1.735f, 1.735f, 4.103f}, {2.105f, 2.105f, 4.034f}, {2.5f, 2.5f, 4},
    {3.4f, 3.4f, 4},     {3.685f, 3.685f, 4.045f}, {3.91f, 3.91f, 4.12f},
    {4.03f, 4.03f, 4.135f}, {4, 4, 4},            {2.8f, 2.8f, 2.8f},
    {2.501f, 2.501f, 2.501f}, {2.21f, 2.21f, 2.21f},   {1.933f, 1.933f, 1.933f},
    {1.679f, 1.679f, 1.679f}, {1.454f, 1.454f, 1.454f}, {1.267f, 1.267f, 1.267f},
    {1.123f, 1.123f, 1.123f}, {1.032f, 1.032f, 1.032f}, {1, 1, 1},
};

// Running node number shared with the hierarchy walk. It must be 0 before a walk starts, because
// the number decides which offset a node gets.
int32_t Ene003NodeCounter = 0;

namespace {

constexpr int kEne003 = 3, kEne013 = 13, kEne017 = 17;
constexpr int kPulseColumns = 30, kPulseRows = 9;

// The pulse profile (x 8): p = value / 8 by column.
constexpr float kPulseProfile[kPulseColumns] = {
    8.0f,   7.898f, 7.612f, 7.17f,  6.6f,   5.93f,  5.189f, 4.405f, 3.608f, 2.824f,
    2.082f, 1.411f, 0.839f, 0.394f, 0.105f, 0.0f,   0.112f, 0.432f, 0.926f, 1.559f,
    2.295f, 3.102f, 3.943f, 4.784f, 5.591f, 6.329f, 6.964f, 7.46f,  7.783f, 7.898f,
};

float Sign(const EnemyMember* m) { return m->facing == 0 ? 1.0f : -1.0f; }

// ENE003's mirrored velocity: x negated for facings 1 and 3, y for facings 2 and 3.
void MirroredVelocityFromAngle(EnemyMember* m) {
  // The mirroring touches the velocity and leaves the angle alone, so the same angle limits work
  // in the scripts for all four facings.
  SetMemberVelFromAngle(m);
  if (m->facing & 1) m->velocityX = -m->velocityX;
  if (m->facing & 2) m->velocityY = -m->velocityY;
}

// One phase of ENE003's scripts: frames counted in the pass-count word, phase in the timer.
bool PhaseOver(EnemyMember* m, int frames) {
  // The count rises before the test, so a phase of 120 ends on the 120th call, with the counter
  // back at 0 for the next phase.
  if (++m->passCount < frames) return false;
  m->passCount = 0;
  ++m->timer;
  return true;
}

// Scroll is added to the position, not to velocityX, so a velocity kept over several frames does
// not build up.
void RideTheScroll(EnemyGroup*, EnemyMember* m) {
  m->x += m->velocityX + CameraRecords[0].scrollSpeed;
  m->y += m->velocityY;
}

}  // namespace

SmallKindAssets Ene003Assets, Ene013Assets, Ene017Assets;

// ---- ENE003 ----------------------------------------------------------------------------------

void Ene003NodeOffset(int row, int column, float out[3]) {
  // p and q sum to 1, so the axis nodes draw in while the diagonal ones move out. Column 4 gives p
  // = 6.6 / 8 = 0.825 and q = 0.175: row 1 sits at x 6.6 and row 2 at (0.7, 0.7).
  const float p = kPulseProfile[ClampRow(column, kPulseColumns)] / 8.0f, q = 1.0f - p;
  const float rows[kPulseRows][3] = {
      {0, 0, 0},           {8 * p, 0, 0},        {4 * q, 4 * q, 0},   {0, 6 * p, 0},
      {-4 * q, 4 * q, 0},  {-8 * p, 0, 0},       {-4 * q, -4 * q, 0}, {0, -6 * p, 0},
      {4 * q, -4 * q, 0},
  };
  const float* r = rows[ClampRow(row, kPulseRows)];
  out[0] = r[0];
  out[1] = r[1];
  out[2] = r[2];
}

void PoseEne003Nodes(HierarchyNode* node, int column) {
  WalkHierarchyNodes(node, &Ene003NodeCounter, column, [](HierarchyNode* n, int number, int col) {
    if (number > 0) Ene003NodeOffset(number, col, n->rest);
  });
}

void LoadEne003() { LoadSmallKind(kEne003, &Ene003Assets); }
void UnloadEne003() { UnloadSmallKind(&Ene003Assets); }

int SpawnEne003(EnemyGroup* g) {
  EnemyMember* m = AddEnemyMember(g);  // always one
  if (!InGallery()) {
    const bool ahead = Ship.facing == 0;
    m->x = CameraEyeX() + (ahead ? 360.0f : -360.0f);
    m->y = CurrentSpawnParams.y;
    const bool upper = m->y > 240.0f;
    // Bit 0 mirrors x, bit 1 mirrors y. Ship facing 0 with y 300 gives 1 | 2 = 3; a y of exactly
    // 240 counts as low.
    m->facing = (ahead ? 1 : 0) | (upper ? 2 : 0);
    const int choice = CurrentSpawnParams.choice;
    // state picks the script and stays fixed for the member's life: a high start takes script 1
    // for any nonzero choice, a low start takes script 0 for choice 2 alone.
    m->state = upper ? (choice != 0 ? 1 : 0) : (choice == 2 ? 0 : 1);
  }
  m->angle = 1280;
  m->speed = EnemySpeed(3);
  m->hitShape = 4;
  m->fireWait = KindFireWait(kEne003);
  CopyKindPlayer(m, 0, Ene003Assets, 0);
  return 0;
}

// Cruise, arc, straight, arc, straight, then a climb, with timer as the phase. The arcs end by
// angle, not by time: from 1280 in steps of 819 the first passes 29120 after 34 frames (29126),
// the second passes 0xF1B8 after 40 more (61886).
void MoveEne003PatternA(EnemyMember* m) {
  switch (m->timer) {
    case 0:
      MirroredVelocityFromAngle(m);
      // The velocity was already computed for this frame, so the new speed first shows in the arc.
      if (PhaseOver(m, 120)) m->speed = 3.75f;
      break;
    case 1:
    case 3:
      m->angle += 819;
      MirroredVelocityFromAngle(m);
      if (m->angle >= (m->timer == 1 ? 29120 : 0xF1B8)) {
        m->passCount = 0;
        ++m->timer;
      }
      break;
    case 2:
    case 4:
      // The velocity is left as the arc set it, which makes this leg straight.
      PhaseOver(m, 90);
      break;
    case 5:
      // velocityX keeps its last value, so the climb is slanted, and it goes upward whatever the
      // facing.
      m->velocityY = m->speed;
      break;
    default:
      break;
  }
}

void MoveEne003PatternB(EnemyMember* m) {
  switch (m->timer) {
    case 0:
      MirroredVelocityFromAngle(m);
      PhaseOver(m, 100);
      break;
    case 1:
      // Horizontal speed stays constant while the height follows a sine, giving a weave. The angle
      // enters at 1280, passes the limit after 167 steps and then restarts at 0, so 181 frames
      // hold slightly more than one wave.
      m->velocityX = (m->facing & 1) ? -m->speed : m->speed;
      if (m->angle < 0xFF01) m->angle += 384;
      else m->angle = 0;
      m->velocityY = m->speed * nlSin(m->angle) * ((m->facing & 2) ? -1.0f : 1.0f);
      PhaseOver(m, 181);
      break;
    case 2:
      m->velocityY = m->speed;
      break;
    default:
      break;
  }
}

int ThinkEne003(EnemyGroup* g) {
  using Pattern = void (*)(EnemyMember*);
  static const Pattern kPatterns[2] = {MoveEne003PatternA, MoveEne003PatternB};
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) kPatterns[ClampRow(m->state, 2)](m);
  return 0;
}

int MoveEne003(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne003(EnemyGroup* g) {
  HierarchyNode* h = Ene003Assets.hierarchies[0];
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    PutModel(Ene003Assets.objects[BlinkRow(m)]);
    if (m->motions[0] != nullptr && h != nullptr) {
      nlMatPush(nullptr);
      AnimateHierarchy(m->motions[0], h);
      // The hierarchy is shared by the members, so it is posed again just before each draw.
      // Without this reset the second walk would start numbering at 9 and overwrite the root's
      // offset too.
      Ene003NodeCounter = 0;
      PoseEne003Nodes(h, static_cast<int>(m->motions[0]->frame));
      DrawHierarchy(h);
      nlMatPop(1);
    }
    nlMatPop(1);
  }
  return 0;
}

// ---- ENE013 ----------------------------------------------------------------------------------

void LoadEne013() { LoadSmallKind(kEne013, &Ene013Assets); }
void UnloadEne013() { UnloadSmallKind(&Ene013Assets); }

int SpawnEne013(EnemyGroup* g) {
  const int count = SpawnCount(CurrentSpawnParams.memberCount);
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    m->facing = Ship.facing == 0 ? 1 : 0;
    m->x = CameraEyeX() + (m->facing == 1 ? -240.0f : 240.0f);  // behind the ship's heading
    m->y = 480.0f + 64.0f * float(i);
    // This heading lies in the lower half circle, so the member starts out descending.
    m->angle = 0x9000;
    m->speed = EnemySpeed(12);
    m->hitShape = 14;
    m->fireWait = KindFireWait(kEne013);
  }
  return 0;
}

int ThinkEne013(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    m->angle += 768;
    switch (m->state) {
      case 0:
        // Jumping back to 0x8000 skips the upper half circle, so the path is a chain of falling
        // arcs of 42 steps until y reaches 150.
        if (m->angle >= 0xFE00) m->angle = 0x8000;
        if (m->y <= 150.0f) m->state = 1;
        break;
      case 1:
        if (m->angle >= 0xFE00) m->angle = 0;
        // The window spans 1024 units against a step of 768, so the angle cannot jump over it.
        // Counting from 0, step 42 lands on 32256.
        if (m->angle >= 31745 && m->angle <= 32768) m->state = 2;
        break;
      default:
        // Now the lower half is skipped instead, and the arcs carry the member upward.
        if (m->angle >= 32512) m->angle = 0;
        break;
    }
    SetMemberVelFromAngle(m);
    // Roll about z used by the draw routine; 1092 a frame is a full turn in about 60 frames.
    m->yawOffset += 1092;
    if (m->yawOffset >= 0x10000) m->yawOffset -= 0x10000;
  }
  return 0;
}

int MoveEne013(EnemyGroup* g) {
  SmallMoveRule rule;
  rule.step = RideTheScroll;
  MoveSmallGroup(g, rule);
  return 0;
}

int DrawEne013(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    m->yaw = FacingYaw(m);
    nlMatRotY(m->yaw);
    nlMatRotZ(m->yawOffset);
    PutModel(Ene013Assets.objects[BlinkRow(m)]);
    nlMatPop(1);
  }
  return 0;
}

// ---- ENE017 ----------------------------------------------------------------------------------

void LoadEne017() { LoadSmallKind(kEne017, &Ene017Assets); }
void UnloadEne017() { UnloadSmallKind(&Ene017Assets); }

int SpawnEne017(EnemyGroup* g) {
  const int count = SpawnCount(CurrentSpawnParams.memberCount);
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    PlaceAheadOfShip(m, 0.0f);
    m->angle = 0;
    m->y = 40.0f;
    m->speed = EnemySpeed(16);
    m->hitShape = 18;
    // Distance from the member up to its orbit centre, so a half orbit lifts it by 60.
    m->speed2 = 30.0f;
    // Start delay in frames, which staggers the members.
    m->age = 45 * i;
  }
  return 0;
}

// Approach, then hover and half orbit in turn, then a climb. timer counts finished half orbits:
// hovers happen at timer 0 to 5, so there are six hovers and five half orbits, taking the height
// from 40 to about 340.
int ThinkEne017(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    // One pulse row lasts four thinks, so the 30 rows take 120.
    if (m->tick % 4 == 0 && ++m->frame >= kPulseColumns) {
      m->frame = 0;
      m->tick = 0;
    }
    ++m->tick;
    switch (m->state) {
      case 0:
        ++m->passCount;
        if (m->passCount > m->age) m->velocityX = m->speed * Sign(m);
        // Member 1 has age 45: it gets its speed at count 46 and stops at count 76, after 30
        // frames of flight.
        if (m->passCount > m->age + 30) {
          m->passCount = 0;
          m->velocityX = 0.0f;
          m->state = 2;
        }
        break;
      case 1:
        OrbitStep(m, m->facing == 0 ? -1092 : 1092);
        // Thirty steps of 1092 make 32760, about half of 65536; the velocity of the 31st call is
        // cleared before it can be applied.
        if (++m->passCount >= 31) {
          m->passCount = 0;
          m->velocityX = m->velocityY = 0.0f;
          ++m->timer;
          m->state = 2;
        }
        break;
      case 2:
        if (++m->passCount >= 31) {
          if (!InGallery()) FireLevelShot(m);
          // The centre must be set before state 1 begins, since the orbit runs around it; it is
          // taken from where the hover ended.
          m->centreX = m->x;
          m->centreY = m->y + m->speed2;
          m->passCount = 0;
          m->state = m->timer < 5 ? 1 : 3;
        }
        break;
      case 3:
        m->velocityY = m->speed;
        break;
      default:
        break;
    }
  }
  return 0;
}

int MoveEne017(EnemyGroup* g) {
  SmallMoveRule rule;
  rule.fire = false;  // it shoots from its think routine
  rule.step = [](EnemyGroup* group, EnemyMember* m) {
    RideTheScroll(group, m);
    // The centre scrolls along with the member; otherwise the two would drift apart and the orbit
    // would lose its shape.
    m->centreX += CameraRecords[0].scrollSpeed;
  };
  MoveSmallGroup(g, rule);
  return 0;
}

int DrawEne017(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    if (Ene017Assets.objects[0] != nullptr) nlObjPutAuto(Ene017Assets.objects[0]);
    // The inner push confines the pulse scaling to the second model. Row 9 stretches z to 4 x 0.9
    // = 3.6.
    nlMatPush(nullptr);
    const float* s = Ene017PulseTable[ClampRow(m->frame, kPulseColumns)];
    nlMatScale(s[0], s[1], static_cast<float>(double(s[2]) * 0.9));
    if (Ene017Assets.objects[1] != nullptr) nlObjPutAuto(Ene017Assets.objects[1]);
    nlMatPop(1);
    nlMatPop(1);
  }
  return 0;
}
