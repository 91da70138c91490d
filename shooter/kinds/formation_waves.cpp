/*
 * Flies four kinds of enemy wave whose members keep a set pattern instead of aiming at the ship.
 * Spawn lays out the wave, think sets the velocities for the frame, the move routine carries the
 * members on, and draw poses the model. ENE018 shares one phase for the whole group, while ENE020
 * and ENE021 keep their progress in each member. ENE029 borrows its layout, climb and roll from
 * the other flier kinds.
 */
#include "shooter/kinds/formation_waves.h"

#include "shooter/core/stage/timeline.h"
#include "shooter/kinds/pass_fliers.h"
#include "shooter/kinds/path_fliers.h"
#include "shooter/tav/nlmat.h"

// Key rows 0, 7, 14, 22 and 29, straight lines between them; node 3 mirrors node 1 in x.
const float Ene021NodeTable[30][3][3] = {
    {{17, -4, 0}, {0, 2, 0}, {-17, -4, 0}},
    {{17.1429f, -3.4286f, 0}, {0, 1.7147f, 0}, {-17.1429f, -3.4286f, 0}},
    {{17.2857f, -2.8571f, 0}, {0, 1.4294f, 0}, {-17.2857f, -2.8571f, 0}},
    {{17.4286f, -2.2857f, 0}, {0, 1.1441f, 0}, {-17.4286f, -2.2857f, 0}},
    {{17.5714f, -1.7143f, 0}, {0, 0.8589f, 0}, {-17.5714f, -1.7143f, 0}},
    {{17.7143f, -1.1429f, 0}, {0, 0.5736f, 0}, {-17.7143f, -1.1429f, 0}},
    {{17.8571f, -0.5714f, 0}, {0, 0.2883f, 0}, {-17.8571f, -0.5714f, 0}},
    {{18, 0, 0}, {0, 0.003f, 0}, {-18, 0, 0}},
    {{17.8571f, 0.5714f, 0}, {0, -0.2831f, 0}, {-17.8571f, 0.5714f, 0}},
    {{17.7143f, 1.1429f, 0}, {0, -0.5693f, 0}, {-17.7143f, 1.1429f, 0}},
    {{17.5714f, 1.7143f, 0}, {0, -0.8554f, 0}, {-17.5714f, 1.7143f, 0}},
    {{17.4286f, 2.2857f, 0}, {0, -1.1416f, 0}, {-17.4286f, 2.2857f, 0}},
    {{17.2857f, 2.8571f, 0}, {0, -1.4277f, 0}, {-17.2857f, 2.8571f, 0}},
    {{17.1429f, 3.4286f, 0}, {0, -1.7139f, 0}, {-17.1429f, 3.4286f, 0}},
    {{17, 4, 0}, {0, -2, 0}, {-17, 4, 0}},
    {{17.125f, 3.4501f, 0}, {0, -1.7506f, 0}, {-17.125f, 3.4501f, 0}},
    {{17.25f, 2.9002f, 0}, {0, -1.5012f, 0}, {-17.25f, 2.9002f, 0}},
    {{17.375f, 2.3504f, 0}, {0, -1.2519f, 0}, {-17.375f, 2.3504f, 0}},
    {{17.5f, 1.8005f, 0}, {0, -1.0025f, 0}, {-17.5f, 1.8005f, 0}},
    {{17.625f, 1.2506f, 0}, {0, -0.7531f, 0}, {-17.625f, 1.2506f, 0}},
    {{17.75f, 0.7008f, 0}, {0, -0.5037f, 0}, {-17.75f, 0.7008f, 0}},
    {{17.875f, 0.1509f, 0}, {0, -0.2544f, 0}, {-17.875f, 0.1509f, 0}},
    {{18, -0.399f, 0}, {0, -0.005f, 0}, {-18, -0.399f, 0}},
    {{17.8571f, -0.9134f, 0}, {0, 0.275f, 0}, {-17.8571f, -0.9134f, 0}},
    {{17.7143f, -1.4279f, 0}, {0, 0.555f, 0}, {-17.7143f, -1.4279f, 0}},
    {{17.5714f, -1.9423f, 0}, {0, 0.835f, 0}, {-17.5714f, -1.9423f, 0}},
    {{17.4286f, -2.4567f, 0}, {0, 1.115f, 0}, {-17.4286f, -2.4567f, 0}},
    {{17.2857f, -2.9711f, 0}, {0, 1.395f, 0}, {-17.2857f, -2.9711f, 0}},
    {{17.1429f, -3.4856f, 0}, {0, 1.675f, 0}, {-17.1429f, -3.4856f, 0}},
    {{17, -4, 0}, {0, 1.955f, 0}, {-17, -4, 0}},
};

// The state of each 20-frame leg, by the member's timer: 0 level, 1 down, 2 up, 3 up for good.
// From row 0, eleven legs lead to the last row, so the final climb starts after 220 frames.
const int32_t Ene020StepTable[12] = {0, 1, 0, 1, 0, 1, 0, 2, 0, 2, 0, 3};

// The running node number for WalkHierarchyNodes. It is shared by all ENE021 members, so it has to
// go back to 0 before each walk.
int32_t Ene021NodeCounter = 0;

namespace {

constexpr int kEne018 = 18, kEne020 = 20, kEne021 = 21, kEne029 = 29;
constexpr int kEne020Frames = 30, kEne020Members = 4;
constexpr int kEne021NodeRows = 30;
constexpr int kEne021AccelerateAfter = 180;

// The yaw of the kinds whose model faces -x at rest: 0 for facing 1, else 0x8000.
int BackwardYaw(const EnemyMember* m) { return m->facing == 1 ? 0 : 0x8000; }

// ENE018's phases, held in the group's pattern word: the vertical velocity of member i (a
// table of eight) and the frames of the leg (0: for good).
struct Ene018Phase {
  bool keep;          // the vertical velocity is left as it is
  // Indexed by the member's position in the group's list. An empty list of values means 0 for all
  // eight, which levels the flight, unlike keep.
  float velocityY[8];
  int32_t frames;
};
// The legs fan one point out into a column. At one velocity step a frame, member 0 rises 64 and
// then 32, ending at +96; member 1 also drops 32 and ends at +64; member 7 ends at -64 - 32 - 32 =
// -128. The eight thus stand 32 apart, hold that for 120 frames and then climb together.
constexpr Ene018Phase kEne018Phases[6] = {
    {true, {}, 20},
    {false, {3.2f, 3.2f, 3.2f, 3.2f, -3.2f, -3.2f, -3.2f, -3.2f}, 20},
    {false, {1.6f, 1.6f, -1.6f, -1.6f, 1.6f, 1.6f, -1.6f, -1.6f}, 20},
    {false, {0, -3.2f, 0, -3.2f, 0, -3.2f, 0, -3.2f}, 10},
    {false, {}, 120},
    {false, {3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f}, 0},
};

}  // namespace

SmallKindAssets Ene018Assets, Ene020Assets, Ene021Assets, Ene029Assets;

// ---- ENE018 ----------------------------------------------------------------------------------

void LoadEne018() { LoadSmallKind(kEne018, &Ene018Assets); }
void UnloadEne018() { UnloadSmallKind(&Ene018Assets); }

int SpawnEne018(EnemyGroup* g) {
  // The phase belongs to the group and not to a member, so it is started here, once for the wave.
  g->patternWord = 0;
  for (int i = 0; i < 8; ++i) {  // eight, whatever the count asks, all at one point
    EnemyMember* m = AddEnemyMember(g);
    PlaceAheadOfShip(m, 0.0f);
    m->y = CurrentSpawnParams.y;
    m->speed = EnemySpeed(17);
    m->hitShape = 19;
    m->fireWait = KindFireWait(kEne018);
    CopyKindPlayer(m, 0, Ene018Assets, 0);
  }
  return 0;
}

int ThinkEne018(EnemyGroup* g) {
  // Read once before the loop, so all members fly the same phase this frame; a step to the next
  // phase shows from the next think on.
  const Ene018Phase& phase = kEne018Phases[ClampRow(g->patternWord, 6)];
  EnemyMember* last = nullptr;
  int i = 0;
  // i counts places in the list as it is now. If a member leaves the list, those behind it move up
  // a slot and take that slot's velocity.
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next, ++i) {
    AdvanceEne001Frame(m);
    m->velocityX = AlongFacing(m, m->speed);
    if (!phase.keep) m->velocityY = phase.velocityY[ClampRow(i, 8)];
    m->timer = 0;
    // The last phase has 0 frames, so timer stays 0 there and the pattern word stops at 5.
    if (phase.frames > 0 && ++m->passCount >= phase.frames) {
      m->passCount = 0;
      m->timer = 1;  // this member's leg is done
    }
    last = m;
  }
  // The members run in step, so the last one handled decides.
  if (last != nullptr && last->timer != 0) ++g->patternWord;
  return 0;
}

int MoveEne018(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

int DrawEne018(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    m->yaw = BackwardYaw(m);
    DrawTurnedHierarchy(m->motions[0], Ene018Assets.hierarchies[BlinkRow(m)], m->yaw);
    nlMatPop(1);
  }
  return 0;
}

// ---- ENE020 ----------------------------------------------------------------------------------

void LoadEne020() { LoadSmallKind(kEne020, &Ene020Assets); }
void UnloadEne020() { UnloadSmallKind(&Ene020Assets); }

int SpawnEne020(EnemyGroup* g) {
  int count = SpawnCount(CurrentSpawnParams.memberCount);
  // The wave is cut to four members, one below the other at steps of 32.
  if (count > kEne020Members) count = kEne020Members;
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    PlaceAheadOfShip(m, 0.0f);
    m->y = CurrentSpawnParams.y - 32.0f * float(i);
    m->speed = EnemySpeed(19);
    m->hitShape = 21;
    m->fireWait = KindFireWait(kEne020);
  }
  return 0;
}

int ThinkEne020(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    // One object frame every second tick. On reaching 30 both counters go back to 0, so the frame
    // drawn stays within 0 to 29.
    if ((m->tick & 1) == 0 && ++m->frame == kEne020Frames) m->frame = m->tick = 0;
    ++m->tick;
    const float s = m->speed;
    switch (m->state) {
      case 0: m->velocityX = AlongFacing(m, s), m->velocityY = 0.0f; break;
      case 1: m->velocityX = 0.0f, m->velocityY = -s; break;
      default: m->velocityX = 0.0f, m->velocityY = s; break;  // 2, and 3 for good
    }
    // State 3 no longer counts, so the last climb has no end here. Before that, each leg moves the
    // member one row down the step table.
    if (m->state != 3 && ++m->passCount >= 20) {
      m->passCount = 0;
      m->timer = ClampRow(m->timer + 1, 12);
      m->state = Ene020StepTable[m->timer];
    }
  }
  return 0;
}

int MoveEne020(EnemyGroup* g) {
  MoveSmallGroup(g);  // a group found empty is freed at once
  return 0;
}

int DrawEne020(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    PutModel(Ene020Assets.objects[ClampRow(m->frame, kEne020Frames)]);
    nlMatPop(1);
  }
  return 0;
}

// ---- ENE021 ----------------------------------------------------------------------------------

void LoadEne021() { LoadSmallKind(kEne021, &Ene021Assets); }
void UnloadEne021() { UnloadSmallKind(&Ene021Assets); }

int SpawnEne021(EnemyGroup* g) {
  const int count = SpawnCount(CurrentSpawnParams.memberCount);
  for (int i = 0; i < count; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    // Each member is set 16 further along in x and 32 lower than the one before, which makes a
    // slanting line.
    PlaceAheadOfShip(m, 16.0f * float(i));
    m->y = CurrentSpawnParams.y - 32.0f * float(i);
    m->speed = EnemySpeed(20);
    m->velocityX = AlongFacing(m, 2.0f);  // at both frame rates
    // accelX must start at the cruising velocity, because think copies it back into velocityX once
    // the acceleration begins. Any other start value would make the member jump in speed.
    m->accelX = m->velocityX;
    m->hitShape = 22;
    m->fireWait = KindFireWait(kEne021);
    CopyKindPlayer(m, 0, Ene021Assets, 0);
  }
  return 0;
}

int ThinkEne021(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    AdvanceEne001Frame(m);
    // The first 180 thinks only count and leave the spawn velocity alone. Age then stays at 180
    // and the other branch runs each frame.
    if (m->age < kEne021AccelerateAfter) {
      ++m->age;
    } else {
      AccelerateMemberX(m);
      m->velocityX = m->accelX;
    }
  }
  return 0;
}

int MoveEne021(EnemyGroup* g) {
  MoveSmallGroup(g);
  return 0;
}

// Overwrites the rest position of nodes 1 to 3 with the table row for this motion frame and leaves
// other nodes alone. The callback captures nothing, so the frame is passed through the walk as an
// argument.
void PoseEne021Nodes(HierarchyNode* node, int frame) {
  WalkHierarchyNodes(node, &Ene021NodeCounter, frame, [](HierarchyNode* n, int number, int f) {
    if (number < 1 || number > 3) return;
    const float* at = Ene021NodeTable[ClampRow(f, kEne021NodeRows)][number - 1];
    for (int c = 0; c < 3; ++c) n->rest[c] = at[c];
  });
}

int DrawEne021(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    HierarchyNode* h = Ene021Assets.hierarchies[BlinkRow(m)];
    MotionPlayer* p = m->motions[0];
    nlMatPush(nullptr);
    Ene021NodeCounter = 0;
    if (p != nullptr && h != nullptr) {
      AnimateHierarchy(p, h);
      // Members with the same blink row share one hierarchy, so each one must animate and pose it
      // again just before drawing, or it would show the pose of the member drawn before it.
      PoseEne021Nodes(h, static_cast<int>(p->frame));
      DrawHierarchy(h);
    }
    // Two levels: the one from PushAtMember and the one pushed above.
    nlMatPop(2);
  }
  return 0;
}

// ---- ENE029 ----------------------------------------------------------------------------------

void LoadEne029() { LoadSmallKind(kEne029, &Ene029Assets); }
void UnloadEne029() { UnloadSmallKind(&Ene029Assets); }

// The member to shift is found as the third in the list, so this depends on the order in which
// SpawnArrowhead adds them. A wave of fewer than three is left as it was placed.
int SpawnEne029(EnemyGroup* g) {
  SpawnArrowhead(g, kEne029, Ene029Assets);
  // ENE012's arrowhead, but the lower member of the second row flies 20 higher.
  if (EnemyMember* m = g->firstMember; m != nullptr && m->next != nullptr && m->next->next != nullptr)
    m->next->next->y = CurrentSpawnParams.y - 22.0f;
  return 0;
}

int ThinkEne029(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    AdvanceEne001Frame(m);
    ClimbStaircase(m);
  }
  return 0;
}

int MoveEne029(EnemyGroup* g) { return MoveEne012(g); }  // the same roll with the climb

int DrawEne029(EnemyGroup* g) {
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) {
    PushAtMember(m);
    m->yaw = BackwardYaw(m);
    // The yaw comes before the roll, so that the roll turns the model about its own long axis
    // whichever way it faces.
    nlMatRotY(m->yaw);
    nlMatRotX(m->roll);
    DrawPosedHierarchy(m->motions[0], Ene029Assets.hierarchies[0]);
    nlMatPop(1);
  }
  return 0;
}
