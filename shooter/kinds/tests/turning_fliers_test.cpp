// The turning and orbiting fliers ENE003, ENE013 and ENE017: ENE003's quarter and script by its
// start, its speed change and its pulsing nodes; ENE013 and ENE017 riding the scroll; ENE017's
// six shots and its climb by half orbits.
#include <gtest/gtest.h>

#include <cstring>

#include "shooter/kinds/tests/kind_fixture.h"
#include "shooter/kinds/turning_fliers.h"

namespace {

using kindtest::KindTest;

TEST_F(KindTest, Ene003QuarterAndScriptByItsStart) {
  struct Case {
    int shipFacing;
    float y;
    int choice;
    int facing, script;
  };
  const Case cases[] = {
      {0, 300, 0, 3, 0}, {0, 300, 1, 3, 1}, {0, 240, 2, 1, 0}, {0, 240, 0, 1, 1},
      {1, 100, 2, 0, 0}, {1, 241, 5, 2, 1}, {1, 241, 0, 2, 0},
  };
  for (const Case& c : cases) {
    Ship.facing = c.shipFacing;
    EnemyGroup* g = Spawn(3, {0, 2, c.choice, c.y});
    ASSERT_EQ(g->memberCount, 1);
    EXPECT_EQ(g->firstMember->facing, c.facing) << c.y << " " << c.choice;
    EXPECT_EQ(g->firstMember->state, c.script) << c.y << " " << c.choice;
    EXPECT_EQ(g->firstMember->angle, 1280);
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene003ScriptACruisesThenSpeedsUpAtBothRates) {
  for (int hz : {60, 50}) {
    FrameRate = hz;
    FrequencySetting = hz == 60 ? 1 : 0;
    SetEnemySpeeds();
    EnemyGroup* g = Spawn(3, {0, 1, 2, 100.0f});
    EnemyMember* m = g->firstMember;
    EXPECT_FLOAT_EQ(m->speed, hz == 60 ? 2.5f : 3.0f);
    for (int f = 0; f < 119; ++f) ThinkEnemyGroups();
    EXPECT_EQ(m->timer, 0);
    ThinkEnemyGroups();
    EXPECT_EQ(m->timer, 1);
    EXPECT_FLOAT_EQ(m->speed, 3.75f);
    // The first arc ends once the angle reaches 29120, then 90 frames of the same velocity.
    while (m->timer == 1) ThinkEnemyGroups();
    EXPECT_GE(m->angle, 29120);
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene003NodesPulseFromTheTable) {
  // A root and eight nodes: the root's child, then the child's siblings.
  auto* nodes = static_cast<HierarchyNode*>(ee::Static(9 * sizeof(HierarchyNode), 16));
  for (int n = 0; n < 9; ++n) nodes[n] = HierarchyNode{};
  nodes[0].child = &nodes[1];
  for (int n = 1; n < 8; ++n) nodes[n].sibling = &nodes[n + 1];
  nodes[0].rest[0] = 5;
  struct Case {
    int column;
    float axisX, diagonal;  // node 1's x and node 2's x
  };
  // Column 0: the axis nodes out (8), the diagonal ones in (0); column 15 the reverse.
  const Case cases[] = {{0, 8, 0}, {15, 0, 4}, {29, 7.898f, 4 * (1 - 7.898f / 8)}, {45, 7.898f, 0.051f}};
  for (const Case& c : cases) {
    Ene003NodeCounter = 0;
    PoseEne003Nodes(&nodes[0], c.column);
    EXPECT_FLOAT_EQ(nodes[0].rest[0], 5) << "the root keeps its own";
    EXPECT_NEAR(nodes[1].rest[0], c.axisX, 0.001f) << c.column;
    EXPECT_NEAR(nodes[2].rest[0], c.diagonal, 0.001f) << c.column;
    EXPECT_EQ(Ene003NodeCounter, 9);
  }
  float row7[3];
  Ene003NodeOffset(7, 0, row7);
  EXPECT_FLOAT_EQ(row7[1], -6);
}

TEST_F(KindTest, Ene013DropsInFromAboveAndRidesTheScroll) {
  EnemyGroup* g = Spawn(13, {0, 2, 0, 0.0f});
  const std::vector<EnemyMember*> m = Members(g);
  EXPECT_FLOAT_EQ(m[0]->x, -240) << "behind the ship's heading, inside the screen";
  EXPECT_EQ(m[0]->facing, 1);
  EXPECT_FLOAT_EQ(m[0]->y, 480);
  EXPECT_FLOAT_EQ(m[1]->y, 544);
  EXPECT_EQ(m[0]->angle, 0x9000);
  CameraRecords[0].scrollSpeed = 3;
  Frame();
  for (int f = 0; f < 20; ++f) {
    const float x = m[0]->x, vx = m[0]->velocityX;
    Frame();
    EXPECT_FLOAT_EQ(m[0]->x, x + vx + 3);
  }
  // The descending loops keep the heading in the lower half circle until y 150.
  while (m[0]->state == 0) {
    EXPECT_GE(m[0]->angle, 0x8000);
    Frame();
  }
  EXPECT_LE(m[0]->y, 150);
}

TEST_F(KindTest, Ene017ShootsSixTimesRisingWithEachHalfOrbit) {
  FireLevel = 1;
  for (int scene : {3, 5}) {
    SceneState = scene;
    EnemyGroup* g = Spawn(17, {0, 1, 0, 0.0f});
    EnemyMember* m = g->firstMember;
    EXPECT_FLOAT_EQ(m->y, 40);
    EXPECT_FLOAT_EQ(m->speed2, 30);
    std::vector<float> shotHeights;
    int shots = 0;
    for (int f = 0; f < 600 && m->state != 3; ++f) {
      Frame();
      if (Count(EnemyShots) > shots) {
        shots = Count(EnemyShots);
        shotHeights.push_back(m->y);
        EXPECT_EQ(EnemyShots.tail->kind, 14) << "the bullet of fire level 1";
      }
    }
    EXPECT_EQ(m->state, 3);
    if (scene == 3) {
      ASSERT_EQ(shotHeights.size(), 6u);
      for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(shotHeights[i], 40 + 60.0f * float(i), 1.0f) << i;
    } else {
      EXPECT_EQ(shots, 0) << "in the gallery it never shoots";
    }
    FreeEnemyShots();
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene017OrbitsKeepTheirPlaceOnAScrollingScreen) {
  EnemyGroup* g = Spawn(17, {0, 1, 0, 0.0f});
  EnemyMember* m = g->firstMember;
  for (int f = 0; f < 40; ++f) Frame();  // the approach and the first hover
  CameraRecords[0].scrollSpeed = 2;
  const float startX = m->x;
  for (int f = 0; f < 62; ++f) Frame();  // a half orbit and a hover
  EXPECT_NEAR(m->x - startX, 2 * 62.0f, 1.5f) << "the orbit centre moves with the screen";
}

}  // namespace
