// The bobbing fliers ENE002, ENE005 and ENE009: their formations, their bobs and surges frame by
// frame (read from the member records), the speed-up and climb ages, and their coins.
#include <gtest/gtest.h>

#include <algorithm>

#include "shooter/kinds/bobbing_fliers.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace {

using kindtest::KindTest;

TEST_F(KindTest, Ene002ColumnSpacingByFormation) {
  struct Case {
    int formation;
    float spacing;
  };
  const Case cases[] = {{0, 0}, {1, 80}, {2, 70}, {3, 120}, {4, 50}, {5, 50}, {9, 50}};
  for (const Case& c : cases) {
    EnemyGroup* g = Spawn(2, {c.formation, 3, 0, 300.0f});
    const std::vector<EnemyMember*> m = Members(g);
    ASSERT_EQ(m.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(m[i]->x, 360);
      EXPECT_FLOAT_EQ(m[i]->y, 300 - c.spacing * float(i)) << c.formation;
      EXPECT_EQ(m[i]->facing, 1);
      EXPECT_EQ(m[i]->angle, 0x4000);
    }
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene002BobsTwiceAsHighEverySecondCycleAndSpeedsUpAfter360Frames) {
  for (int hz : {60, 50}) {
    FrameRate = hz;
    FrequencySetting = hz == 60 ? 1 : 0;
    SetEnemySpeeds();
    EnemyGroup* g = Spawn(2, {0, 1, 0, 300.0f});
    EnemyMember* m = g->firstMember;
    EXPECT_FLOAT_EQ(m->velocityX, 2.0f) << "the same at both rates";
    EXPECT_FLOAT_EQ(m->speed, hz == 60 ? 2.0f : 2.4f);
    float low[2] = {1e9f, 1e9f}, high[2] = {-1e9f, -1e9f};
    for (int f = 1; f <= 56; ++f) {
      const float x = m->x;
      Frame();
      if (f > 1) {
        EXPECT_FLOAT_EQ(m->x, x - 2.0f) << "frame " << f;
      }
      const int cycle = f <= 28 ? 0 : 1;
      low[cycle] = std::min(low[cycle], m->y);
      high[cycle] = std::max(high[cycle], m->y);
    }
    EXPECT_NEAR((high[1] - low[1]) / (high[0] - low[0]), 2.0f, 0.15f) << hz;
    m->x = 360;  // keep it on the screen
    for (int f = 57; f <= 362; ++f) Frame();
    EXPECT_GT(m->velocityX, 2.0f) << "speeding up from frame 361";
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene005WeavesInALineOfAlternatingMembers) {
  EnemyGroup* g = Spawn(5, {0, 4, 0, 200.0f});
  const std::vector<EnemyMember*> m = Members(g);
  ASSERT_EQ(m.size(), 4u);
  const float y[4] = {200, 240, 200, 240};
  const int angle[4] = {0, 0x8000, 0, 0x8000};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(m[i]->x, 360 + 32.0f * float(i));
    EXPECT_FLOAT_EQ(m[i]->y, y[i]);
    EXPECT_EQ(m[i]->angle, angle[i]);
    EXPECT_FLOAT_EQ(m[i]->velocityX, -2.0f);
  }
  // Opposite phases: after a quarter cycle the even members climb and the odd ones dive.
  for (int f = 0; f < 13; ++f) Frame();
  EXPECT_GT(m[0]->y, 200);
  EXPECT_LT(m[1]->y, 240);
}

TEST_F(KindTest, CoinsByTheKindsDropRules) {
  struct Case {
    int kind;
    int members;
    int coinsAfterFirst, coinsAfterLast;
  };
  // ENE002 drops at every kill, ENE005 and ENE009 when the last member dies; all coins kind 2.
  const Case cases[] = {{2, 2, 1, 2}, {5, 2, 0, 1}, {9, 2, 0, 1}};
  for (const Case& c : cases) {
    EnemyGroup* g = Spawn(c.kind, {1, c.members, 0, 300.0f});
    const std::vector<EnemyMember*> m = Members(g);
    ShotAt(0, m[0]->x, m[0]->y);
    MoveEnemyGroups();
    FreePlayerShots();
    EXPECT_EQ(CoinCount, c.coinsAfterFirst) << c.kind;
    EnemyMember* last = g->firstMember;
    ShotAt(0, last->x, last->y);
    MoveEnemyGroups();
    FreePlayerShots();
    EXPECT_EQ(CoinCount, c.coinsAfterLast) << c.kind;
    EXPECT_EQ(EnemyGroupCount, 0) << c.kind;
    EXPECT_EQ(Score, 200) << c.kind;
    for (CoinNode* coin = CoinHead; coin != nullptr; coin = coin->next) EXPECT_EQ(coin->kind, 2);
    Score = 0;
    while (CoinHead != nullptr) FreeCoin(CoinHead);
  }
}

TEST_F(KindTest, Ene009SurgesAndClimbsAwayAfterAbout280FramesOfPlay) {
  Ship.facing = 1;  // the wave comes from the left, heading +x
  EnemyGroup* g = Spawn(9, {0, 1, 0, 300.0f});
  EnemyMember* m = g->firstMember;
  EXPECT_FLOAT_EQ(m->x, -360);
  m->x = -100;  // held on the screen (the view here shows x from -320)
  float fastest = -9, slowest = 9;
  for (int f = 0; f < 64; ++f) {
    Frame();
    fastest = std::max(fastest, m->velocityX);
    slowest = std::min(slowest, m->velocityX);
    m->x = -100;  // held on the screen
  }
  EXPECT_NEAR(fastest, 3.0f, 0.01f);
  EXPECT_NEAR(slowest, -1.0f, 0.01f);
  for (int f = 64; f < 280; ++f) {
    Frame();
    m->x = -100;
  }
  EXPECT_EQ(m->accelTicks, 0);
  EXPECT_FLOAT_EQ(m->velocityY, 0);
  Frame();
  Frame();
  EXPECT_GT(m->accelTicks, 0) << "the age rises twice a frame in play";
  EXPECT_GT(m->velocityY, 0);
}

}  // namespace
