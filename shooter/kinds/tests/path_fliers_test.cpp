// The scripted-path fliers ENE007, ENE008, ENE012 and ENE016: their formations, the timing of
// their legs, and the paths the legs make (positions read from the member records).
#include <gtest/gtest.h>

#include <cmath>

#include "shooter/kinds/path_fliers.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace {

using kindtest::KindTest;

TEST_F(KindTest, Ene007LineTurnsAtOnePlaceAndRunsItsLegs) {
  EnemyGroup* g = Spawn(7, {0, 4, 0, 300.0f});
  const std::vector<EnemyMember*> m = Members(g);
  ASSERT_EQ(m.size(), 4u);
  const int timers[4] = {0, -11, -22, -34};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(m[i]->x, 360 + 40.0f * float(i));
    EXPECT_EQ(m[i]->angle, 0xC000);
    EXPECT_EQ(m[i]->timer, timers[i]);
  }
  // Each member starts its first turn where the leader did (within one frame's flight).
  float turnAt[4] = {0, 0, 0, 0};
  for (int f = 0; f < 80; ++f) {
    Frame();
    for (int i = 0; i < 4; ++i)
      if (m[i]->state == 1 && turnAt[i] == 0) turnAt[i] = m[i]->x;
  }
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(turnAt[i], turnAt[0], 3.5f) << i;
  FreeAllEnemyGroups();

  // The leader's legs: 30 straight, 60 + 40 + 60 of loop, 20 kept, 120 + 80 + 150 of snaking.
  struct Row {
    int frame, state;
  };
  const Row rows[] = {{29, 0}, {30, 1}, {89, 1}, {90, 2}, {130, 3}, {190, 4},
                      {210, 5}, {330, 6}, {410, 7}, {559, 7}, {560, 8}, {700, 8}};
  g = Spawn(7, {0, 1, 0, 300.0f});
  EnemyMember* leader = g->firstMember;
  int frame = 0;
  for (const Row& r : rows) {
    for (; frame < r.frame; ++frame) ThinkEnemyGroups();
    EXPECT_EQ(leader->state, r.state) << "frame " << r.frame;
  }
}

TEST_F(KindTest, Ene008DiamondLoopsCloseAndKeepTheirDistance) {
  Ship.x = 5000;  // out of the way
  EnemyGroup* g = Spawn(8, {0, 2, 0, 300.0f});
  const std::vector<EnemyMember*> m = Members(g);
  ASSERT_EQ(m.size(), 4u) << "four whatever the row asks";
  const float start[4][2] = {{360, 300}, {360, 240}, {390, 270}, {330, 270}};
  const int states[4] = {0, 4, 8, 12};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(m[i]->x, start[i][0]);
    EXPECT_FLOAT_EQ(m[i]->y, start[i][1]);
    EXPECT_EQ(m[i]->state, states[i]);
  }
  // A whole loop is 240 frames: every member is back where it started, moved by the same
  // drift, so the pairs keep their distance (the diamond lifts away after age 160).
  for (int f = 0; f < 241; ++f) Frame();
  const float driftX = m[0]->x - start[0][0], driftY = m[0]->y - start[0][1];
  EXPECT_NEAR(driftX, -2.0f * 240, 0.1f);
  EXPECT_GT(driftY, 0.0f);
  for (int i = 1; i < 4; ++i) {
    EXPECT_NEAR(m[i]->x - start[i][0], driftX, 0.05f) << i;
    EXPECT_NEAR(m[i]->y - start[i][1], driftY, 0.05f) << i;
  }
}

TEST_F(KindTest, Ene012ArrowheadClimbsAStaircase) {
  struct Case {
    int shipFacing;
    float x[10];
  };
  const Case cases[] = {
      {1, {-360, -414, -414, -478, -478, -478, -542, -542, -542, -542}},
      {0, {360, 434, 434, 498, 498, 498, 562, 562, 562, 562}},
  };
  const float dy[10] = {0, 42, -42, 74, 0, -74, 106, 42, -42, -106};
  for (const Case& c : cases) {
    Ship.facing = c.shipFacing;
    EnemyGroup* g = Spawn(12, {0, 3, 0, 200.0f});
    const std::vector<EnemyMember*> m = Members(g);
    ASSERT_EQ(m.size(), 10u);
    for (int i = 0; i < 10; ++i) {
      EXPECT_FLOAT_EQ(m[i]->x, c.x[i]) << i;
      EXPECT_FLOAT_EQ(m[i]->y, 200 + dy[i]) << i;
    }
    FreeAllEnemyGroups();
  }
  // Each loop (legs 1-4) climbs 10 x s and advances 90 x s; after four loops it rises for good.
  Ship.facing = 0;
  Ship.x = 5000;
  EnemyGroup* g = Spawn(12, {0, 10, 0, 200.0f});
  EnemyMember* leader = g->firstMember;
  for (int f = 0; f < 41; ++f) Frame();
  ASSERT_EQ(leader->state, 1);
  const float x0 = leader->x, y0 = leader->y;
  for (int f = 0; f < 155; ++f) Frame();
  EXPECT_EQ(leader->state, 1);
  EXPECT_NEAR(leader->x - x0, -90 * 1.5f, 0.01f);
  EXPECT_NEAR(leader->y - y0, 10 * 1.5f, 0.01f);
  for (int f = 0; f < 3 * 155; ++f) {
    ThinkEnemyGroups();
  }
  EXPECT_EQ(leader->state, 5);
  EXPECT_FLOAT_EQ(leader->velocityX, 0);
  EXPECT_FLOAT_EQ(leader->velocityY, 1.5f);
}

TEST_F(KindTest, Ene012SwayRunsByWholeDegrees) {
  const int degrees[30] = {20,  19,  17,  14,  10,  6,   3,   0,  -2, -6, -9, -12, -15, -17, -19,
                           -20, -19, -17, -14, -10, -6,  -3,  0,  2,  6,  9,  12,  15,  17,  19};
  for (int k = 0; k < 30; ++k) EXPECT_EQ(int(Ene012SwayTable[k]), degrees[k]) << k;
}

TEST_F(KindTest, Ene016ScriptAZigzagsInSteps) {
  for (int hz : {60, 50}) {
    FrameRate = hz;
    FrequencySetting = hz == 60 ? 1 : 0;
    SetEnemySpeeds();
    EnemyGroup* g = Spawn(16, {0, 1, 0, 300.0f});
    EXPECT_EQ(g->patternWord, 0);
    EnemyMember* m = g->firstMember;
    EXPECT_FLOAT_EQ(m->y, 224);
    // After the wait, 17 legs of 20 frames: the height after each leg, from the start line.
    const float heights[17] = {0, 50, 50, 0, 0, -50, -50, 0, 0, 50, 50, 0, 0, -50, -50, 0, 0};
    // Each frame's think sets the velocity that the next move applies.
    ThinkEnemyGroups();  // the wait of the first member is over at once
    for (int leg = 0; leg < 17; ++leg) {
      for (int f = 0; f < 20; ++f) {
        MoveEnemyGroups();
        ThinkEnemyGroups();
        m->x = 100;  // held on the screen
      }
      MoveEnemyGroups();
      EXPECT_NEAR(m->y - 224, heights[leg], 0.01f) << "leg " << leg << " at " << hz << " Hz";
      m->y -= m->velocityY;  // undo the look-ahead step
      EXPECT_FLOAT_EQ(std::fabs(m->velocityX), leg % 2 == 0 ? 2.5f : 1.5f) << "the same at both rates";
    }
    EXPECT_EQ(m->state, 4) << "then it climbs away for good";
    ThinkEnemyGroups();
    EXPECT_FLOAT_EQ(m->velocityY, 3.5f);
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene016ScriptBByThePatternWord) {
  EnemyGroup* g = Spawn(16, {0, 2, 1, 300.0f});
  EXPECT_EQ(g->patternWord, 1);
  const std::vector<EnemyMember*> m = Members(g);
  EXPECT_EQ(m[1]->age, 8);
  // Member 1 waits 20 + 3 x 8 / 2.5 = 29.6 frames, so its climb starts on the 30th.
  for (int f = 0; f < 29; ++f) ThinkEnemyGroups();
  EXPECT_EQ(m[1]->state, 0);
  ThinkEnemyGroups();
  EXPECT_EQ(m[1]->state, 1);
  EXPECT_EQ(m[0]->state, 1) << "member 0 waited 20 frames and climbs for 15";
  for (int f = 0; f < 5; ++f) ThinkEnemyGroups();
  EXPECT_EQ(m[0]->state, 2);
  EXPECT_FLOAT_EQ(m[0]->velocityY, 3.0f) << "the last climbing frame";
}

}  // namespace
