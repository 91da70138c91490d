// The base-launched kinds ENE023, ENE026 and ENE028, spawned directly at a stand-in base: the
// drone's wait, drop and weave; the roller's fall to the ground, its loop of roll, crouch and
// jump and its fire while rolling only; the riser's bob about the ship and its drift away.
#include <gtest/gtest.h>

#include <algorithm>

#include "shooter/core/ship/shots.h"
#include "shooter/kinds/base_launched.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace {

using kindtest::KindTest;

class BaseLaunchTest : public KindTest {
 protected:
  // A stand-in base: a group whose first member stands at (x, y, z).
  EnemyGroup* Base(float x, float y, float z) {
    EnemyGroup* base = Spawn(20, {0, 1, 0, y});
    base->firstMember->x = x;
    base->firstMember->z = z;
    return base;
  }
};

TEST_F(BaseLaunchTest, NoBaseLaunchesNothing) {
  for (void (*launch)(EnemyGroup*) : {SpawnEne023AtBase, SpawnEne026AtBase, SpawnEne028AtBase}) {
    launch(nullptr);
    EXPECT_EQ(EnemyGroupCount, 0);
    EXPECT_EQ(EnemyGroupHead, nullptr);
  }
}

TEST_F(BaseLaunchTest, Ene023WaitsDropsWeavesAndThenTurnsAtTheShip) {
  Ship.x = -200;
  EnemyGroup* base = Base(100, 300, 0);
  SpawnEne023AtBase(base);
  EnemyGroup* g = EnemyGroupTail;
  ASSERT_EQ(g->kind, 23);
  EXPECT_EQ(EnemyGroupCount, 2);
  EnemyMember* m = g->firstMember;
  EXPECT_FLOAT_EQ(m->y, 298);
  EXPECT_FLOAT_EQ(m->speed, 4.0f);
  FreeEnemyGroup(base);
  // 20 frames on the base, 19 of drop at 6, 41 of weave drifting to -x, then a side.
  struct Row {
    int thinks, state;
    float velocityX;
  };
  const Row rows[] = {{20, 0, 0}, {21, 0, 0}, {39, 0, 0}, {40, 0, -2}, {80, 1, -2}, {81, 2, -2}};
  int t = 0;
  for (const Row& r : rows) {
    for (; t < r.thinks; ++t) ThinkEnemyGroups();
    EXPECT_EQ(m->state, r.state) << "think " << r.thinks;
    EXPECT_FLOAT_EQ(m->velocityX, r.velocityX) << "think " << r.thinks;
    if (r.thinks > 20 && r.thinks < 40) {
      EXPECT_FLOAT_EQ(m->velocityY, -6.0f) << r.thinks;
    }
    if (r.thinks <= 20) {
      EXPECT_FLOAT_EQ(m->velocityY, 0.0f) << "still on its base";
    }
  }
  EXPECT_FLOAT_EQ(m->y, 298) << "thinks alone do not move it";
  // Every 60 frames it chooses again: at half speed towards the ship's side.
  struct Side {
    float x, velocityX;
  };
  const Side sides[] = {{100, -2.0f}, {-300, 2.0f}, {-200, 2.0f}};
  for (const Side& c : sides) {
    m->x = c.x;
    for (int f = 0; f < 100 && m->state != 1; ++f) ThinkEnemyGroups();
    ThinkEnemyGroups();
    EXPECT_EQ(m->state, 2);
    EXPECT_FLOAT_EQ(m->velocityX, c.velocityX) << "at x " << c.x;
    ThinkEnemyGroups();
  }
}

TEST_F(BaseLaunchTest, Ene023ClimbsAwayAfter300FramesOfLife) {
  EnemyGroup* g = Spawn(23, {0, 2, 0, 250.0f});
  const std::vector<EnemyMember*> m = Members(g);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_FLOAT_EQ(m[1]->y, 122);
  EXPECT_EQ(m[0]->state, 1) << "waves start at the side choice";
  float sum = 0;
  int t = 0;
  for (; t < 301; ++t) ThinkEnemyGroups();
  for (; t < 334; ++t) {  // one whole weave: the sine sums to about 0
    ThinkEnemyGroups();
    sum += m[0]->velocityY;
  }
  EXPECT_NEAR(sum / 33, 3.0f, 0.2f) << "climbing at 3 on top of its weave";
  FreeAllEnemyGroups();
  EXPECT_EQ(Spawn(23, {1, 2, 0, 250.0f})->memberCount, 3) << "formation 1 sends three";
}

TEST_F(BaseLaunchTest, Ene026FallsToTheGroundRollsCrouchesAndJumps) {
  Ship.x = -500;
  EnemyGroup* base = Base(100, 200, -50);
  SpawnEne026AtBase(base);
  EnemyGroup* g = EnemyGroupTail;
  FreeEnemyGroup(base);
  EnemyMember* m = g->firstMember;
  EXPECT_EQ(m->facing, 1) << "right of the ship it faces -x";
  EXPECT_EQ(m->angle, 0x8000);
  // Fall: 1, 1.6, 2.6 ... a frame, ten frames a step, coming forward to the play plane.
  int frames = 0;
  while (m->state == 0 && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_FLOAT_EQ(m->y, 20);
  EXPECT_FLOAT_EQ(m->z, 0) << "it reached the play plane while falling";
  // Roll 60 frames at 2 a frame spinning, crouch 24, jump 59, apex 4, fall 60.
  struct Row {
    int frames, state;
  };
  const Row rows[] = {{59, 1}, {61, 2}, {84, 2}, {85, 3}, {144, 3}, {145, 4}, {148, 4}, {149, 5}, {209, 5}, {210, 1}};
  int f = 0;
  float jumpTop = 0;
  for (const Row& r : rows) {
    for (; f < r.frames; ++f) {
      Frame();
      jumpTop = std::max(jumpTop, m->y);
      m->x = 100;  // held on the screen
    }
    EXPECT_EQ(m->state, r.state) << "frame " << r.frames;
  }
  EXPECT_FLOAT_EQ(m->y, 20) << "it lands exactly on the ground line";
  EXPECT_NEAR(jumpTop, 20 + 9 * 9 + 10 * (6 + 4 + 2.6f + 1.6f + 1), 0.01f);
}

TEST_F(BaseLaunchTest, Ene026FiresOnlyWhileRollingWithoutAWindUpSound) {
  FireLevel = 0;
  Ship.x = -500;
  EnemyGroup* base = Base(100, 20, 0);
  SpawnEne026AtBase(base);
  EnemyGroup* g = EnemyGroupTail;
  FreeEnemyGroup(base);
  EnemyMember* m = g->firstMember;
  // The rolling frames counted when each shot leaves.
  std::vector<int> shotsAt;
  int rolling = 0;
  for (int f = 0; f < 600; ++f) {
    const int before = Count(EnemyShots);
    const bool rolls = m->state == 1;
    MoveEnemyGroups();
    rolling += rolls;
    if (Count(EnemyShots) > before) {
      EXPECT_TRUE(rolls) << "frame " << f;
      shotsAt.push_back(rolling);
    }
    ThinkEnemyGroups();
    m->x = 100;
    FreeEnemyShots();
  }
  ASSERT_GE(shotsAt.size(), 3u);
  for (size_t k = 0; k < shotsAt.size(); ++k) EXPECT_EQ(shotsAt[k], 49 * int(k + 1)) << k;
  for (int se : kindtest::Sounds()) EXPECT_NE(se, 17) << "its wind-up is silent";
}

TEST_F(BaseLaunchTest, Ene028RisesToTheShipAndShadowsItUntilItDriftsAway) {
  Ship.x = 0;
  Ship.y = 200;
  Ship.hitShape = 0;  // it bobs right through the ship's place
  EnemyGroup* base = Base(100, 0, 20);
  SpawnEne028AtBase(base);
  EnemyGroup* g = EnemyGroupTail;
  FreeEnemyGroup(base);
  EnemyMember* m = g->firstMember;
  int frames = 0;
  while (m->state == 0 && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 68) << "3 a frame up to the ship's height";
  EXPECT_EQ(m->facing, 1);
  EXPECT_FLOAT_EQ(m->velocityX, -1.5f);
  EXPECT_FLOAT_EQ(m->z, 0) << "out of the base onto the play plane";
  // It turns back each time it gets 60 past the ship.
  float minX = 1e9f, maxX = -1e9f;
  for (int f = 0; f < 1000 && m->state == 1; ++f) {
    Frame();
    if (f < 120) continue;  // on its way in from the base
    minX = std::min(minX, m->x);
    maxX = std::max(maxX, m->x);
  }
  EXPECT_NEAR(minX, -61.5f, 1.6f);
  EXPECT_NEAR(maxX, 61.5f, 1.6f);
  EXPECT_EQ(m->state, 2);
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(m->velocityY, 7.0f) << "away upward";
  EXPECT_FLOAT_EQ(m->velocityX, 0.0f);
}

}  // namespace
