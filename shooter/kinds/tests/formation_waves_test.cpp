// The formation waves ENE018, ENE020, ENE021 and ENE029: the formations they start in, the
// legs of their scripts read back as member positions, at both frame rates where a speed
// constant drives them, and ENE021's posed nodes.
#include <gtest/gtest.h>

#include "platform/core/memory.h"
#include "shooter/kinds/formation_waves.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace {

using kindtest::KindTest;

void UseFrameRate(int hz) {
  FrameRate = hz;
  FrequencySetting = hz == 60 ? 1 : 0;
  SetEnemySpeeds();
}

TEST_F(KindTest, Ene018BunchFansOutIntoAColumnAndClimbsAway) {
  Ship.x = 5000;  // out of its way
  EnemyGroup* g = Spawn(18, {0, 3, 0, 250.0f});
  std::vector<EnemyMember*> m = Members(g);
  ASSERT_EQ(m.size(), 8u) << "eight, whatever the row asks";
  for (EnemyMember* e : m) {
    EXPECT_FLOAT_EQ(e->x, 360);
    EXPECT_FLOAT_EQ(e->y, 250);
  }
  // Phases of 20, 20, 20 and 10 frames; each think's velocity moves the member the next frame.
  for (int f = 0; f < 75; ++f) Frame();
  EXPECT_EQ(g->patternWord, 4) << "flying on as a column";
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(m[i]->y - 250, 96 - 32.0f * float(i), 0.001f) << i;
  EXPECT_NEAR(m[0]->x, 360 - 2.0f * 74, 0.001f);

  // A shot last member: the new last one keeps the phases in step.
  FreeEnemyMember(g, m[7]);
  m.pop_back();
  for (int f = 0; f < 120; ++f) Frame();
  EXPECT_EQ(g->patternWord, 5);
  Frame();
  for (int i = 0; i < 7; ++i) {
    EXPECT_FLOAT_EQ(m[i]->velocityY, 3.0f) << "climbing away";
    EXPECT_NEAR(m[i]->y - m[0]->y, -32.0f * float(i), 0.001f) << "the column holds";
  }
}

TEST_F(KindTest, Ene020RowOfAtMostFourWalksAStaircase) {
  EnemyGroup* g = Spawn(20, {0, 6, 0, 300.0f});
  const std::vector<EnemyMember*> m = Members(g);
  ASSERT_EQ(m.size(), 4u) << "six asked, four made";
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(m[i]->y, 300 - 32.0f * float(i));
  FreeAllEnemyGroups();

  // The leader after each pair of steps: three steps down, two up, then it climbs away. A step
  // is 20 frames at the speed constant, so 1.2 times as far at 50 Hz.
  struct Row {
    int steps;
    float dx, dy;  // in steps of 20 x speed
  };
  const Row rows[] = {{2, -1, -1}, {4, -2, -2}, {6, -3, -3}, {8, -4, -2}, {10, -5, -1}, {11, -6, -1}};
  for (int hz : {60, 50}) {
    UseFrameRate(hz);
    Ship.x = 5000;
    g = Spawn(20, {0, 1, 0, 300.0f});
    EnemyMember* leader = g->firstMember;
    const float leg = 20 * (hz == 60 ? 2.0f : 2.4f);
    int frame = 0;
    for (const Row& r : rows) {
      for (; frame < 20 * r.steps + 1; ++frame) Frame();
      EXPECT_NEAR(leader->x - 360, r.dx * leg, 0.01f) << r.steps << " steps at " << hz << " Hz";
      EXPECT_NEAR(leader->y - 300, r.dy * leg, 0.01f) << r.steps << " steps at " << hz << " Hz";
    }
    EXPECT_EQ(leader->state, 3);
    for (int f = 0; f < 40; ++f) Frame();
    EXPECT_EQ(leader->state, 3) << "for good";
    EXPECT_GT(leader->y - 300, 0.0f);
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene021SlantedLineSpeedsUpAfterThreeSeconds) {
  struct Case {
    int shipFacing;
    float x1, velocityX;  // member 1's x and the start velocity
  };
  const Case cases[] = {{0, 376, -2.0f}, {1, -376, 2.0f}};
  for (const Case& c : cases) {
    Ship.facing = c.shipFacing;
    EnemyGroup* g = Spawn(21, {0, 3, 0, 300.0f});
    const std::vector<EnemyMember*> m = Members(g);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_FLOAT_EQ(m[1]->x, c.x1);
    EXPECT_FLOAT_EQ(m[2]->y, 236);
    EXPECT_FLOAT_EQ(m[0]->velocityX, c.velocityX);
    FreeAllEnemyGroups();
  }
  for (int hz : {60, 50}) {  // literal speeds: the same at both rates
    UseFrameRate(hz);
    Ship.facing = 0;
    EnemyMember* m = Spawn(21, {0, 1, 0, 300.0f})->firstMember;
    for (int f = 0; f < 181; ++f) ThinkEnemyGroups();
    EXPECT_FLOAT_EQ(m->velocityX, -2.001f) << hz;
    for (int f = 181; f < 1180; ++f) ThinkEnemyGroups();
    EXPECT_NEAR(m->velocityX, -3.0f, 0.001f) << hz;
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene021NodesTakeTheirPoseFromTheTable) {
  // A root and three nodes: the root's child and its two siblings.
  auto* nodes = static_cast<HierarchyNode*>(ee::Static(4 * sizeof(HierarchyNode), 16));
  for (int n = 0; n < 4; ++n) nodes[n] = HierarchyNode{};
  nodes[0].child = &nodes[1];
  nodes[1].sibling = &nodes[2];
  nodes[2].sibling = &nodes[3];
  nodes[0].rest[1] = 9;
  struct Case {
    int frame;
    float node1[2], node2y;
  };
  const Case cases[] = {{0, {17, -4}, 2}, {7, {18, 0}, 0.003f}, {14, {17, 4}, -2}, {22, {18, -0.399f}, -0.005f},
                        {29, {17, -4}, 1.955f}, {45, {17, -4}, 1.955f}};
  for (const Case& c : cases) {
    Ene021NodeCounter = 0;
    PoseEne021Nodes(&nodes[0], c.frame);
    EXPECT_FLOAT_EQ(nodes[0].rest[1], 9) << "the root keeps its own";
    EXPECT_FLOAT_EQ(nodes[1].rest[0], c.node1[0]) << c.frame;
    EXPECT_FLOAT_EQ(nodes[1].rest[1], c.node1[1]) << c.frame;
    EXPECT_FLOAT_EQ(nodes[2].rest[1], c.node2y) << c.frame;
    EXPECT_FLOAT_EQ(nodes[3].rest[0], -c.node1[0]) << c.frame;
    EXPECT_FLOAT_EQ(nodes[3].rest[1], c.node1[1]) << c.frame;
    EXPECT_EQ(Ene021NodeCounter, 4);
  }
  for (int f = 0; f < 30; ++f) {
    EXPECT_FLOAT_EQ(Ene021NodeTable[f][2][0], -Ene021NodeTable[f][0][0]) << f;
    EXPECT_LE(std::abs(Ene021NodeTable[f][0][1]), 4.0f) << f;
  }
}

TEST_F(KindTest, Ene029ArrowheadRollsWithItsClimbsAndDives) {
  EnemyGroup* g = Spawn(29, {0, 3, 0, 200.0f});
  const std::vector<EnemyMember*> m = Members(g);
  ASSERT_EQ(m.size(), 10u) << "ten whatever the row asks";
  const float x[10] = {360, 434, 434, 498, 498, 498, 562, 562, 562, 562};
  const float dy[10] = {0, 42, -22, 74, 0, -74, 106, 42, -42, -106};
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(m[i]->x, x[i]) << i;
    EXPECT_FLOAT_EQ(m[i]->y, 200 + dy[i]) << i;
    EXPECT_EQ(m[i]->fireWait, 120) << "two seconds between wind-ups";
  }
  // The first leg dives: the roll rises by 273 a frame to 4096 and stays there; the climb turns
  // it the other way to -4096, and level flight brings it back.
  struct Row {
    int frames, roll;
  };
  const Row rows[] = {{2, 273}, {10, 2457}, {16, 4095}, {40, 4096}, {42, 3823}, {76, -4096}, {80, -3004}};
  Ship.x = 5000;
  int frame = 0;
  for (const Row& r : rows) {
    for (; frame < r.frames; ++frame) Frame();
    EXPECT_EQ(m[0]->roll, r.roll) << "after " << r.frames << " frames";
  }
}

}  // namespace
