// The pattern fliers ENE022 and ENE024: their lines, the state each script is in frame by frame,
// the loop that always turns upward, and ENE024's two patterns with the model kept as spawned.
#include <gtest/gtest.h>

#include <cmath>

#include "shooter/kinds/pattern_fliers.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace {

using kindtest::KindTest;

TEST_F(KindTest, Ene022LineDipsLoopsBackHumpsAndClimbsAway) {
  EnemyGroup* g = Spawn(22, {0, 4, 0, 300.0f});
  const std::vector<EnemyMember*> m = Members(g);
  ASSERT_EQ(m.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(m[i]->x, 360 + 39.0f * float(i));
    EXPECT_EQ(m[i]->age, 13 * i);
  }
  // The leader's states by think: cruise 40, dive 40, climb 40, cruise 30, half loop 14,
  // cruise back 30, hump (climb 40, dive 40), cruise 30, then away; member 1 runs 13 behind.
  struct Row {
    int thinks, leader, second;
  };
  const Row rows[] = {{39, 0, 0},   {40, 1, 0},   {53, 1, 1},   {80, 2, 1},   {120, 0, 2},
                      {150, 3, 0},  {163, 3, 3},  {164, 0, 3},  {194, 2, 0},  {234, 1, 2},
                      {274, 0, 1},  {304, 4, 0},  {317, 4, 4},  {400, 4, 4}};
  int t = 0;
  for (const Row& r : rows) {
    for (; t < r.thinks; ++t) ThinkEnemyGroups();
    EXPECT_EQ(m[0]->state, r.leader) << "think " << r.thinks;
    EXPECT_EQ(m[1]->state, r.second) << "think " << r.thinks;
  }
  EXPECT_FLOAT_EQ(m[0]->velocityX, 2.0f) << "it leaves back the way it came";
  EXPECT_FLOAT_EQ(m[0]->velocityY, 4.0f);
}

TEST_F(KindTest, Ene022LoopAlwaysTurnsUpward) {
  for (int shipFacing : {0, 1}) {
    Ship.facing = shipFacing;
    EnemyMember* m = Spawn(22, {0, 1, 0, 300.0f})->firstMember;
    for (int t = 0; t < 150; ++t) ThinkEnemyGroups();
    ASSERT_EQ(m->state, 3);
    const float startX = m->velocityX;
    float climbed = 0;
    int frames = 0;
    while (m->state == 3) {
      ThinkEnemyGroups();
      climbed += m->velocityY;
      ++frames;
    }
    EXPECT_EQ(frames, 14) << shipFacing;
    EXPECT_GT(climbed, 0.0f) << "over the top, whichever way it flies";
    EXPECT_LT(m->velocityX * startX, 0.0f) << "and it comes out the other way";
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene024PatternAClimbsOrDescendsBySpawnHeight) {
  struct Case {
    int choice;
    float y;
    int firstState;  // after the first leg
    float velocityY;  // sign of the first leg's climb
  };
  const Case cases[] = {{0, 150, 1, 1}, {1, 150, 1, 1}, {0, 224, 5, -1}, {1, 300, 5, -1}};
  for (const Case& c : cases) {
    EnemyGroup* g = Spawn(24, {0, 3, c.choice, c.y});
    const std::vector<EnemyMember*> m = Members(g);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_FLOAT_EQ(m[0]->x, 350);
    EXPECT_EQ(m[0]->passCount, c.y >= 224 ? 1 : 0) << "the high start";
    // The members trail the leader, laid out 42 apart backwards along its first leg.
    EXPECT_NEAR(std::hypot(m[1]->x - m[0]->x, m[1]->y - m[0]->y), 42, 0.01f);
    EXPECT_GT(m[1]->x, m[0]->x);
    EXPECT_LT((m[1]->y - m[0]->y) * c.velocityY, 0.0f);
    Frame();
    if (c.y != 224) {
      EXPECT_GT(m[0]->velocityY * c.velocityY, 0.0f) << c.y;
    }
    for (int f = 0; f < 80 && m[0]->state == 0; ++f) Frame();
    EXPECT_EQ(m[0]->state, c.firstState) << c.choice << " at " << c.y;
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene024PatternAWavesFlyAlikeForPatternWordsZeroAndOne) {
  Ship.x = 5000;
  EnemyMember* a = Spawn(24, {0, 1, 0, 100.0f})->firstMember;
  EnemyMember* b = Spawn(24, {0, 1, 1, 100.0f})->firstMember;
  for (int f = 0; f < 300; ++f) {
    Frame();
    ASSERT_FLOAT_EQ(a->x, b->x) << f;
    ASSERT_FLOAT_EQ(a->y, b->y) << f;
  }
  EXPECT_GT(a->y, 224.0f) << "climbing in its sawtooth";
}

TEST_F(KindTest, Ene024PatternBDancesWithItsModelTurnedAsSpawned) {
  EnemyGroup* g = Spawn(24, {0, 2, 2, 100.0f});
  const std::vector<EnemyMember*> m = Members(g);
  EXPECT_FLOAT_EQ(m[0]->y, 250) << "pattern B ignores the row's y";
  EXPECT_FLOAT_EQ(m[1]->x, 460 + 32);
  EXPECT_FLOAT_EQ(m[0]->speed, 3.0f);
  EXPECT_EQ(m[1]->age, 16);
  // The leader: a 65-frame quarter turn, 29 frames at 4 (the first leg's timer starts at 1),
  // then 100 frames of zigzag flipping at 40 and 70.
  struct Row {
    int thinks, state, facing;
  };
  const Row rows[] = {{64, 0, 1}, {65, 1, 1}, {93, 1, 1}, {94, 2, 0}, {133, 2, 0},
                      {134, 2, 1}, {164, 2, 0}, {194, 3, 1}, {214, 4, 0}};
  int t = 0;
  for (const Row& r : rows) {
    for (; t < r.thinks; ++t) ThinkEnemyGroups();
    EXPECT_EQ(m[0]->state, r.state) << "think " << r.thinks;
    EXPECT_EQ(m[0]->facing, r.facing) << "think " << r.thinks;
    EXPECT_EQ(m[0]->yaw, 0) << "the model does not turn";
  }
}

}  // namespace
