// The actor framework: group and member lists, the kind routine tables and the three passes,
// frees while a pass walks the list, the ring shifts of members, the member services and the
// base services; the kind data tables read back by kind.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/kind_tables.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/world/camera.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlview.h"

namespace {

// What the stub routines saw, in call order.
struct Call {
  // One letter for each pass: s spawn, m move, t think, d draw; a capital M marks the replacement
  // routine that one test installs.
  char pass;
  EnemyGroup* group;
  // EnemyGroupCount at the moment of the call, which shows whether a group was counted before or
  // after its routine ran.
  int countSeen;
};
std::vector<Call> g_calls;
// Read at spawn time, so a change affects only groups created afterwards.
int g_spawnMembers = 1;

int StubSpawn(EnemyGroup* g) {
  g_calls.push_back({'s', g, EnemyGroupCount});
  for (int i = 0; i < g_spawnMembers; ++i) {
    EnemyMember* m = AddEnemyMember(g);
    m->x = float(100 * i);
    // A real heap block stands in for the motion player, so a group of n members holds 1 + 2n
    // blocks: three for one member, seven for three.
    m->motions[0] = static_cast<MotionPlayer*>(MyMalloc(64));
  }
  // An unusual value, so a test can tell that CreateEnemyGroup hands back the spawn routine's own
  // result.
  return 7;
}
int StubMove(EnemyGroup* g) {
  g_calls.push_back({'m', g, EnemyGroupCount});
  return 0;
}
int StubThink(EnemyGroup* g) {
  g_calls.push_back({'t', g, EnemyGroupCount});
  return 0;
}
int StubDraw(EnemyGroup* g) {
  g_calls.push_back({'d', g, EnemyGroupCount});
  return 0;
}
// Frees every member one by one (next kept first), then its own group.
int MoveThatFreesItself(EnemyGroup* g) {
  g_calls.push_back({'m', g, EnemyGroupCount});
  for (EnemyMember* m = g->firstMember; m != nullptr;) {
    // The link is read before the free, since the member's memory is gone afterwards.
    EnemyMember* next = m->next;
    FreeEnemyMember(g, m);
    m = next;
  }
  FreeEnemyGroup(g);
  return 0;
}
int MoveThatSpawns(EnemyGroup* g) {
  g_calls.push_back({'m', g, EnemyGroupCount});
  // The call's own entry is already in the list, so the first call sees size 1 and spawns. By the
  // time the new group is moved the size is 4, which stops an endless chain.
  if (g_calls.size() < 3) CreateEnemyGroup(1);
  return 0;
}

// Counts the heap slots in use; comparing it before and after a step shows leaks and blocks freed
// too early.
int LiveBlocks() {
  int n = 0;
  for (void* p : HeapSlotTable) n += p != nullptr;
  return n;
}

// Walks the next links only; tests check the prev links and the tail separately.
std::vector<EnemyGroup*> Groups() {
  std::vector<EnemyGroup*> v;
  for (EnemyGroup* g = EnemyGroupHead; g != nullptr; g = g->next) v.push_back(g);
  return v;
}

// A view whose screen x is world x and whose screen y is half of world y, as the field is.
void SetFlatView(float offsetX = 0.0f, float offsetY = 0.0f) {
  nlVu0LoadTrigConsts();
  nlMatIdentity();
  g_tavCamera = nlMatIdentityValue();
  // Halves y alone, so a world y of 672 lands on screen y 336 while x passes through unchanged.
  g_tavCamera.m[1][1] = 0.5f;
  g_tavCamera.m[3][0] = offsetX;
  g_tavCamera.m[3][1] = offsetY;
  g_tavViewport.offsetX = 0.0f;
  g_tavViewport.offsetY = 0.0f;
}

class ActorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset runs first, so that the stubs and values set below are not undone by it.
    platform::ResetModules();
    for (int i = 0; i < kKindTableSlots; ++i) {
      KindSpawnTable[i] = StubSpawn;
      KindMoveTable[i] = StubMove;
      KindThinkTable[i] = StubThink;
      KindDrawTable[i] = StubDraw;
    }
    g_calls.clear();
    g_spawnMembers = 1;
    Ship = ShipRecord{};
    StageIndex = 0;
    SetFlatView();
  }
  // The routine tables are global, so the stubs are taken out again before another test can run
  // into them.
  void TearDown() override {
    for (int i = 0; i < kKindTableSlots; ++i)
      KindSpawnTable[i] = KindMoveTable[i] = KindThinkTable[i] = KindDrawTable[i] = nullptr;
  }
};

TEST_F(ActorsTest, CreateLinksBeforeSpawnAndCountsAfter) {
  for (int i = 0; i < 10; ++i) EXPECT_EQ(CreateEnemyGroup(47), 7);
  ASSERT_EQ(g_calls.size(), 10u);
  std::vector<EnemyGroup*> groups = Groups();
  ASSERT_EQ(groups.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    // Group i sees a count of i, not i + 1: the count is raised only after the spawn routine
    // returns. SpawnBase below relies on this to find its row.
    EXPECT_EQ(g_calls[i].countSeen, i);
    EXPECT_EQ(g_calls[i].group, groups[i]);
    EXPECT_EQ(groups[i]->prev, i ? groups[i - 1] : nullptr);
    EXPECT_EQ(groups[i]->kind, 47);
  }
  EXPECT_EQ(EnemyGroupTail, groups[9]);
  EXPECT_EQ(EnemyGroupCount, 10);
}

// Kinds 34 and 35 sit on either side of the limit: 34 still receives its row's values, while 35
// and 57 keep zeros in all four fields.
TEST_F(ActorsTest, KindRowIsCopiedOnlyBelowTheBosses) {
  struct Case {
    int kind;
    int canFire;
    float interval;
    int dropRule;
    int coinKind;
  };
  const Case cases[] = {
      {2, 0, 0.0f, 1, 2}, {5, 1, 3.0f, 2, 2}, {26, 1, -1.0f, 0, 0}, {29, 1, 2.0f, 2, 5},
      {30, 1, 3.0f, 0, 5}, {34, 1, -1.0f, 2, 6}, {35, 0, 0.0f, 0, 0}, {57, 0, 0.0f, 0, 0},
  };
  for (const Case& c : cases) {
    CreateEnemyGroup(c.kind);
    const EnemyGroup* g = EnemyGroupTail;
    EXPECT_EQ(g->canFire, c.canFire) << c.kind;
    EXPECT_EQ(g->fireInterval, c.interval) << c.kind;
    EXPECT_EQ(g->dropRule, c.dropRule) << c.kind;
    EXPECT_EQ(g->coinKind, c.coinKind) << c.kind;
  }
}

// Kind 20 leaves the phase at 2 and kind 40 sets it to 0, so only a boss kind restarts the phase.
TEST_F(ActorsTest, BossCreationStartsTheEntrance) {
  BossPhase = 2;
  CreateEnemyGroup(20);
  EXPECT_EQ(BossPhase, 2);
  CreateEnemyGroup(40);
  EXPECT_EQ(BossPhase, 0);
}

// 0 and 58 are the nearest numbers outside the valid kinds 1 to 57. No block may remain, so the
// kind has to be refused without leaving an allocation behind.
TEST_F(ActorsTest, BadKindCreatesNothing) {
  EXPECT_EQ(CreateEnemyGroup(0), -1);
  EXPECT_EQ(CreateEnemyGroup(58), -1);
  EXPECT_EQ(EnemyGroupCount, 0);
  EXPECT_EQ(EnemyGroupHead, nullptr);
  EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(ActorsTest, PassesCallTheKindsRoutineOfEachGroup) {
  // The routine tables are indexed by kind - 1, so slot 4 belongs to kind 5 and slot 11 below to
  // kind 12.
  KindMoveTable[4] = [](EnemyGroup* g) { g_calls.push_back({'M', g, 5}); return 0; };
  for (int kind : {5, 12, 5}) CreateEnemyGroup(kind);
  KindMoveTable[11] = nullptr;  // an empty slot is skipped
  // Drops the three spawn entries, so that the string built below holds the passes alone.
  g_calls.clear();
  MoveEnemyGroups();
  ThinkEnemyGroups();
  DrawEnemyGroups();
  std::vector<EnemyGroup*> groups = Groups();
  std::string passes;
  for (const Call& c : g_calls) passes += c.pass;
  // Two moves for three groups, because kind 12 has no move routine; its think and draw still run,
  // and each pass finishes before the next starts.
  EXPECT_EQ(passes, "MMtttddd");
  EXPECT_EQ(g_calls[0].group, groups[0]);
  EXPECT_EQ(g_calls[1].group, groups[2]);
}

TEST_F(ActorsTest, MoveThatFreesItsGroupKeepsTheWalkAndSkipsTheLastGroup) {
  // Created while g_spawnMembers is still 1, so each group holds three blocks: itself, one member
  // and one motion player.
  for (int i = 0; i < 4; ++i) CreateEnemyGroup(1 + i);
  g_spawnMembers = 3;
  std::vector<EnemyGroup*> groups = Groups();
  KindMoveTable[1] = MoveThatFreesItself;  // kind 2, the second group
  int before = LiveBlocks();
  g_calls.clear();
  MoveEnemyGroups();
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].group, groups[0]);
  EXPECT_EQ(g_calls[1].group, groups[1]);
  EXPECT_EQ(g_calls[2].group, groups[2]);  // the tail (groups[3]) waits for the next frame
  EXPECT_EQ(EnemyGroupCount, 3);
  EXPECT_EQ(LiveBlocks(), before - 3);  // group, member and its motion player
  // The neighbours of the freed group must now point at each other in both directions.
  EXPECT_EQ(groups[0]->next, groups[2]);
  EXPECT_EQ(groups[2]->prev, groups[0]);
  g_calls.clear();
  MoveEnemyGroups();
  // The second pass frees nothing, so it reaches all three remaining groups, ending with the one
  // left out before.
  EXPECT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls.back().group, groups[3]);
}

TEST_F(ActorsTest, GroupsCreatedDuringThePassAreVisitedAndCounted) {
  KindMoveTable[0] = MoveThatSpawns;
  CreateEnemyGroup(1);
  CreateEnemyGroup(2);
  g_calls.clear();
  MoveEnemyGroups();
  // The first group spawns a third (its spawn routine runs at once); the second group's saved
  // next pointer then leads to the new tail, which is moved in the same pass.
  std::string passes;
  for (const Call& c : g_calls) passes += c.pass;
  // In order: the first group moves, the third group spawns inside that move, the second group
  // moves, and the third moves over the full list of calls without spawning again.
  EXPECT_EQ(passes, "msmm");
  EXPECT_EQ(g_calls.back().group, EnemyGroupTail);
  EXPECT_EQ(EnemyGroupCount, 3);
}

TEST_F(ActorsTest, FreeingMembersReleasesTheirMotionPlayers) {
  g_spawnMembers = 3;
  CreateEnemyGroup(3);
  EnemyGroup* g = EnemyGroupHead;
  ASSERT_EQ(g->memberCount, 3);
  // One block for the group and two for each of its three members; every member freed below takes
  // two away, so 7 becomes 5 and finally 1.
  EXPECT_EQ(LiveBlocks(), 7);
  EnemyMember* middle = g->firstMember->next;
  // The middle member goes first, which needs both neighbours relinked; the tail and then the head
  // follow, so each position in the list is covered.
  FreeEnemyMember(g, middle);
  EXPECT_EQ(g->memberCount, 2);
  EXPECT_EQ(g->firstMember->next, g->lastMember);
  EXPECT_EQ(g->lastMember->prev, g->firstMember);
  EXPECT_EQ(LiveBlocks(), 5);
  FreeEnemyMember(g, g->lastMember);
  FreeEnemyMember(g, g->firstMember);
  EXPECT_EQ(g->firstMember, nullptr);
  EXPECT_EQ(g->lastMember, nullptr);
  EXPECT_EQ(LiveBlocks(), 1);  // an empty group stays until freed
  // The three free routines must accept null and do nothing; reaching the next line is the check.
  FreeEnemyMember(nullptr, nullptr);
  FreeEnemyGroup(nullptr);
  FreeGroupMembers(nullptr);
  FreeEnemyGroup(g);
  EXPECT_EQ(LiveBlocks(), 0);
  EXPECT_EQ(EnemyGroupHead, nullptr);
  EXPECT_EQ(EnemyGroupTail, nullptr);
}

// Outside stage 7 the first ten groups in creation order survive: 14 leave 10, while 10 and 6 are
// untouched. In stage 7 all are freed.
TEST_F(ActorsTest, FreeNonBaseGroupsKeepsTheFirstTenOutsideTheBossRush) {
  struct Case {
    int stage;
    int groups;
    int left;
  };
  for (Case c : {Case{0, 14, 10}, Case{3, 10, 10}, Case{3, 6, 6}, Case{7, 14, 0}}) {
    // Called again for each case so that no group of the previous one is left; it also sets
    // StageIndex to 0, so the stage is assigned after it.
    SetUp();
    StageIndex = c.stage;
    for (int i = 0; i < c.groups; ++i) CreateEnemyGroup(1);
    std::vector<EnemyGroup*> before = Groups();
    FreeNonBaseGroups();
    std::vector<EnemyGroup*> after = Groups();
    ASSERT_EQ(int(after.size()), c.left) << c.stage << " " << c.groups;
    EXPECT_EQ(EnemyGroupCount, c.left);
    for (int i = 0; i < c.left; ++i) EXPECT_EQ(after[i], before[i]);
    EXPECT_EQ(EnemyGroupTail, c.left ? after.back() : nullptr);
    // Three blocks for each survivor, so the freed groups gave back their members and motion
    // players as well.
    EXPECT_EQ(LiveBlocks(), 3 * c.left);
  }
  FreeAllEnemyGroups();
  EXPECT_EQ(LiveBlocks(), 0);
  EXPECT_EQ(EnemyGroupCount, 0);
}

// A shift moves x by 4096, the length of the ring. One shift left and two right add up to +4096,
// which the second loop expects for both members.
TEST_F(ActorsTest, RingShiftsMoveEveryMemberOfEveryGroup) {
  g_spawnMembers = 2;
  CreateEnemyGroup(1);
  CreateEnemyGroup(2);
  ShiftMembersLeft();
  for (EnemyGroup* g : Groups()) {
    EXPECT_FLOAT_EQ(g->firstMember->x, -4096.0f);
    EXPECT_FLOAT_EQ(g->lastMember->x, 100.0f - 4096.0f);
  }
  ShiftMembersRight();
  ShiftMembersRight();
  for (EnemyGroup* g : Groups()) {
    EXPECT_FLOAT_EQ(g->firstMember->x, 4096.0f);
    EXPECT_FLOAT_EQ(g->lastMember->x, 4196.0f);
  }
}

// Positions are compared in blocks of 512. Three blocks apart moves the member by a whole ring
// towards the ship, as in 7 - 4 = 3; two apart, as in 6 - 4, leaves it. The ship's x is first
// limited to 0 to 4096, so 5000 counts as block 8 and 8 - 5 = 3 wraps.
TEST_F(ActorsTest, WrapMemberXByRingBlocks) {
  struct Case {
    float ship, member, after;
  };
  const Case cases[] = {
      {7 * 512 + 10, 4 * 512 + 5, 4 * 512 + 5 + 4096},  // blocks 7 and 4
      {6 * 512 + 10, 4 * 512 + 5, 4 * 512 + 5},         // blocks 6 and 4
      {100, 3 * 512 + 1, 3 * 512 + 1 - 4096},           // blocks 0 and 3
      {-50, 2 * 512, 2 * 512},                          // ship clamped to block 0
      {5000, 5 * 512, 5 * 512 + 4096},                  // ship clamped to 4096: block 8
  };
  for (const Case& c : cases) {
    EnemyMember m{};
    Ship.x = c.ship;
    m.x = c.member;
    WrapMemberX(&m);
    EXPECT_FLOAT_EQ(m.x, c.after) << c.ship << " " << c.member;
  }
  WrapMemberX(nullptr);
}

// The edges themselves count as inside: screen x from -320 to 960 and screen y from -112 to 336,
// which is world y -224 to 672 in this view.
TEST_F(ActorsTest, IsOnScreenWindowEdges) {
  struct Case {
    float x, y;
    int on;
  };
  // Screen y is half the world y in this view.
  const Case cases[] = {
      {960.0f, 0, 1}, {960.1f, 0, 0}, {-320.0f, 0, 1}, {-320.1f, 0, 0},
      {0, 672.0f, 1}, {0, 672.4f, 0}, {0, -224.0f, 1}, {0, -224.4f, 0},
  };
  for (const Case& c : cases) {
    EnemyMember m{};
    m.x = c.x;
    m.y = c.y;
    EXPECT_EQ(IsOnScreen(&m), c.on) << c.x << " " << c.y;
    // The call also stores the projected position in the member, and it does so for members off
    // the screen too.
    EXPECT_FLOAT_EQ(m.screenX, c.x);
    EXPECT_FLOAT_EQ(m.screenY, c.y / 2);
  }
  EXPECT_EQ(IsOnScreen(nullptr), 0);
}

TEST_F(ActorsTest, AimingRoutines) {
  EnemyMember m{};
  m.x = 100;
  m.y = 300;
  Ship.x = 100;
  Ship.y = 100;  // straight below
  int a = AngleToShip(&m);
  // A full turn is 0x10000 with 0 to the right and 0x4000 up, so straight down is 0xc000. The
  // tolerance of 2 allows for rounding in the arctangent.
  EXPECT_NEAR(a, 0xc000, 2);
  Ship.x = 0;
  Ship.y = 300;  // straight left
  EXPECT_NEAR(AngleToShip(&m), 0x8000, 2);
  Ship.x = 200;
  Ship.y = 400;  // up right
  EXPECT_NEAR(AngleToShip(&m), 0x2000, 2);
  Ship.x = 200;
  Ship.y = 200;  // down right: a negative arctangent taken into 0..0xffff
  EXPECT_NEAR(AngleToShip(&m), 0xe000, 2);

  m.speed = 2.0f;
  m.angle = 1234;
  Ship.x = 0;
  Ship.y = 250;  // dx -100, dy -50
  // Scales the direction to length 1: the distance is sqrt(100² + 50²) = 111.803, so speed 2 gives
  // about -1.789 and -0.894. The angle is left as it was.
  AimAtPlayer(&m);
  EXPECT_EQ(m.angle, 1234);
  EXPECT_NEAR(m.velocityX, -2.0f * 100 / 111.803f, 1e-3);
  EXPECT_NEAR(m.velocityY, -2.0f * 50 / 111.803f, 1e-3);
  // Gives the longer axis the full speed and the other its share: dx -100 and dy -50 yield -2 and
  // -1. The combined speed is therefore about 2.236, above the nominal 2, and this routine does
  // update the angle.
  AimAtPlayerByAxis(&m);
  EXPECT_EQ(m.angle, AngleToShip(&m));
  EXPECT_FLOAT_EQ(m.velocityX, -2.0f);
  EXPECT_FLOAT_EQ(m.velocityY, -1.0f);
  Ship.x = 130;
  Ship.y = 360;  // dx 30, dy 60: y is the larger axis
  AimAtPlayerByAxis(&m);
  EXPECT_FLOAT_EQ(m.velocityY, 2.0f);
  EXPECT_FLOAT_EQ(m.velocityX, 1.0f);
  // With dy at 0 the division is by dx, the longer axis, so the result is plain motion along x.
  Ship.y = 300;  // dy 0
  AimAtPlayerByAxis(&m);
  EXPECT_FLOAT_EQ(m.velocityX, 2.0f);
  EXPECT_FLOAT_EQ(m.velocityY, 0.0f);
}

TEST_F(ActorsTest, VelocitiesFromSpeedAndAngle) {
  EnemyMember m{};
  m.speed = 3.0f;
  m.speed2 = 5.0f;
  // A quarter turn: the cosine is 0 and the sine 1, so all of the speed goes into y.
  m.angle = 0x4000;
  SetMemberVelFromAngle(&m);
  EXPECT_NEAR(m.velocityX, 0.0f, 1e-4);
  EXPECT_NEAR(m.velocityY, 3.0f, 1e-4);
  // Same angle, but speed2 supplies the magnitude, hence 5 where the call above gave 3.
  SetMemberVelFromAngle2(&m);
  EXPECT_NEAR(m.velocityY, 5.0f, 1e-4);
  m.angle = 0x8000;
  SetMemberVelXFromAngle(&m);
  EXPECT_NEAR(m.velocityX, -3.0f, 1e-4);
  EXPECT_NEAR(m.velocityY, 5.0f, 1e-4);  // untouched
  SetMemberVelXNeg(&m);
  SetMemberVelY(&m);
  EXPECT_FLOAT_EQ(m.velocityX, -3.0f);
  EXPECT_FLOAT_EQ(m.velocityY, 3.0f);
  m.facing = 1;
  // With facing 1 the x acceleration is negative, while the y acceleration below comes out
  // positive.
  AccelerateMemberX(&m);
  AccelerateMemberY(&m);
  EXPECT_FLOAT_EQ(m.accelX, -0.001f);
  EXPECT_FLOAT_EQ(m.accelY, 0.001f);
}

// The target is tested before stepping, not after: from 9 a step of 3 goes to 12 and still returns
// 0; the next call finds 10 passed, sets the value back to exactly 10 and returns 1.
TEST_F(ActorsTest, StepValueToTargetPassesByLessThanAStep) {
  StepRecord up{0, 10, 3};
  for (int expect : {3, 6, 9, 12}) {
    EXPECT_EQ(StepValueToTarget(&up), 0);
    EXPECT_EQ(up.current, expect);
  }
  EXPECT_EQ(StepValueToTarget(&up), 1);
  EXPECT_EQ(up.current, 10);
  // Downwards the same holds: 5, 1, -3, then back to the target -1.
  StepRecord down{5, -1, -4};
  EXPECT_EQ(StepValueToTarget(&down), 0);
  EXPECT_EQ(StepValueToTarget(&down), 0);
  EXPECT_EQ(down.current, -3);
  EXPECT_EQ(StepValueToTarget(&down), 1);
  EXPECT_EQ(down.current, -1);
  // A step of 0 could never arrive, so it reports done at once and leaves the value at 4.
  StepRecord none{4, 9, 0};
  EXPECT_EQ(StepValueToTarget(&none), 1);
  EXPECT_EQ(none.current, 4);
}

TEST_F(ActorsTest, SecondTimerAndSpeeds) {
  FrameRate = 60;
  StartSecondTimer();
  // At 60 frames a second, 59 ticks return 0 and the sixtieth returns 1.
  for (int i = 0; i < 59; ++i) EXPECT_EQ(TickSecondTimer(), 0);
  EXPECT_EQ(TickSecondTimer(), 1);

  FrequencySetting = 1;
  SetEnemySpeeds();
  EXPECT_EQ(EnemySpeedTable[0], 2.0f);
  EXPECT_EQ(EnemySpeedTable[21], 6.0f);
  EXPECT_EQ(EnemySpeedTable[22], 3.0f);
  // Setting 0 makes the checked speeds 1.2 times those of setting 1: 2.0 becomes 2.4 and 6.0
  // becomes 7.2.
  FrequencySetting = 0;
  SetEnemySpeeds();
  EXPECT_EQ(EnemySpeedTable[0], 2.4f);
  EXPECT_EQ(EnemySpeedTable[8], 1.8f);
  EXPECT_EQ(EnemySpeedTable[21], 7.2f);
  FrequencySetting = 1;
}

// Ten bases of the stage, as the stage loader makes them.
int SpawnBase(EnemyGroup* g) {
  EnemyMember* m = AddEnemyMember(g);
  const BasePositionTable& rows = *BasePositionsByStage[StageIndex];
  // The count still excludes the group being spawned, so it serves as the row number. The added 7
  // shifts the base off its table position, which lets the test see which coordinates a reset
  // writes back.
  m->x = rows[EnemyGroupCount][0] + 7.0f;
  m->y = rows[EnemyGroupCount][1] + 7.0f;
  m->z = rows[EnemyGroupCount][2];
  // Deliberately different from the 40 hit points and look 0 that a reset gives.
  m->hitPoints = 3;
  m->damageLook = 4;
  return 0;
}

TEST_F(ActorsTest, BaseServicesReadTheStagesTables) {
  StageIndex = 2;
  // Slot 48 is kind 49, the kind created below.
  KindSpawnTable[48] = SpawnBase;  // BASE003
  float pos[10][3] = {};
  int hp[10] = {};
  GetBaseStatus(pos, hp);  // empty list: nothing written
  EXPECT_EQ(hp[0], 0);
  for (int i = 0; i < 3; ++i) CreateEnemyGroup(49);
  GetBaseStatus(pos, hp);
  // With three groups for ten entries, the remaining entries repeat the last group, whose table x
  // is 780.
  EXPECT_FLOAT_EQ(pos[9][0], 780.0f + 7.0f);  // the last group again
  for (int i = 3; i < 10; ++i) CreateEnemyGroup(49);
  CreateEnemyGroup(5);  // a wave after the bases
  std::vector<EnemyGroup*> groups = Groups();
  // Base 4 must come through the position reset with its x restored but still at 0 hit points and
  // with its old look.
  groups[4]->firstMember->hitPoints = 0;  // destroyed
  // Restores x for all ten and refills the living ones; y keeps its added 7, which the loop below
  // expects.
  ResetBasePositionsX(2);
  GetBaseStatus(pos, hp);
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(pos[i][0], BasePositionTables[2][i][0]) << i;
    EXPECT_FLOAT_EQ(pos[i][1], BasePositionTables[2][i][1] + 7.0f) << i;
    EXPECT_EQ(hp[i], i == 4 ? 0 : 40) << i;
    EXPECT_EQ(groups[i]->firstMember->damageLook, i == 4 ? 4 : 0) << i;
  }
  EXPECT_FLOAT_EQ(pos[0][0], 4030.0f);
  // The full reset also restores y and brings the destroyed base 4 back to 40 hit points.
  ResetBases(2);
  GetBaseStatus(pos, hp);
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(pos[i][1], BasePositionTables[2][i][1]) << i;
    EXPECT_EQ(hp[i], 40) << i;
  }
  // A marker value: if stage 7 or the out-of-range stage 12 wrote anything, it would be lost.
  groups[0]->firstMember->x = 1.0f;
  ResetBases(7);  // the boss rush has no bases
  ResetBasePositionsX(7);
  ResetBases(12);
  EXPECT_FLOAT_EQ(groups[0]->firstMember->x, 1.0f);
}

// Numbers outside the table, such as -1 and 60, must read as 0 for both score and item chance.
TEST(KindTablesTest, RowsAndValuesByKind) {
  struct Case {
    int kind, score, item;
  };
  const Case cases[] = {
      {0, 100, 0},     {1, 100, 1},    {2, 100, 4},     {10, 120, 4},    {24, 100, 2},
      {34, 100, 1},    {35, 10000, 20}, {37, 1000, 20}, {42, 1000, 20},  {46, 10000, 20},
      {47, 1000, 1},   {57, 1000, 1},  {58, 0, 0},      {59, 0, 0},      {-1, 0, 0},
      {60, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetKindScore(c.kind), c.score) << c.kind;
    EXPECT_EQ(GetKindItemChance(c.kind), c.item) << c.kind;
  }
  EXPECT_EQ(GetKindRow(0).canFire, 0);
  EXPECT_EQ(GetKindRow(7).coinKind, 3);
  EXPECT_EQ(GetKindRow(35).dropRule, 0);
  EXPECT_EQ(KindRowTable[31].canFire, 0);
  EXPECT_EQ(KindRowTable[31].dropRule, 2);
}

TEST(KindTablesTest, DamageIsReadWithHitCodeMinusTwo) {
  const int damage[] = {1, 1, 1, 1, 1, 1, 6, 6, 50, 1, 100, 100, 1};
  // Codes 2 to 14 map to entries 0 to 12, so code 12 reads entry 10, which is 100. Codes on either
  // side of that range do no damage.
  for (int code = 2; code <= 14; ++code) EXPECT_EQ(GetHitDamage(code), damage[code - 2]) << code;
  for (int code : {-1, 0, 1, 15, 16}) EXPECT_EQ(GetHitDamage(code), 0) << code;
  // A bomb (hit code 12) fells every base of the game.
  for (int hp : BaseHitPointsTable) EXPECT_LE(hp, GetHitDamage(12));
}

TEST(KindTablesTest, BossShowers) {
  // Coins of a shower: two per step for the first 25 - count steps.
  const int coins[kBosses] = {29, 25, 25, 29, 28, 25, 25, 50, 31, 29, 36, 25};
  for (int r = 0; r < kBosses; ++r) {
    int count = BossCoinShowerCount[r];
    // Showers shorter than the step count give one extra coin for each missing step: a count of 21
    // gives 25 + 4 = 29, and a count of 0 gives 50.
    int extra = count < kShowerSteps ? kShowerSteps - count : 0;
    EXPECT_EQ(kShowerSteps + extra, coins[r]) << r;
    // Each row must never decrease from one step to the next.
    for (int s = 1; s < kShowerSteps; ++s)
      EXPECT_GE(BossCoinShowerTable[r][s], BossCoinShowerTable[r][s - 1]) << r << " " << s;
  }
  EXPECT_EQ(BossCoinShowerTable[0][7], 3);
  EXPECT_EQ(BossCoinShowerTable[1][8], 4);
  EXPECT_EQ(BossCoinShowerTable[2][9], 4);
  EXPECT_EQ(BossCoinShowerTable[4][20], 7);
  EXPECT_EQ(BossCoinShowerTable[5][4], 4);
  EXPECT_EQ(BossCoinShowerTable[11][9], 6);
  EXPECT_EQ(BossCoinShowerTable[11][15], 7);
}

TEST(KindTablesTest, PerStageBaseTables) {
  // Addresses are compared, so stage 7 has to share stage 0's table, not hold an equal copy.
  EXPECT_EQ(BasePositionsByStage[7], BasePositionsByStage[0]);
  EXPECT_EQ(BasePositionsByStage[6], &BasePositionTables[6]);   // BASE007
  // Stage 7 has no table of its own, so stage 8 uses table 7.
  EXPECT_EQ(BasePositionsByStage[8], &BasePositionTables[7]);   // BASE009
  EXPECT_FLOAT_EQ((*BasePositionsByStage[8])[0][0], 215.0f);
  EXPECT_FLOAT_EQ((*BasePositionsByStage[11])[9][0], 4000.0f);
  EXPECT_FLOAT_EQ((*BasePositionsByStage[10])[3][1], 75.1503f);
  EXPECT_EQ(BaseHitPointsTable[6], 56);
  EXPECT_EQ(BaseCoinKindTable[7], 0);
  EXPECT_EQ(BaseCoinKindTable[11], 8);
}

}  // namespace
