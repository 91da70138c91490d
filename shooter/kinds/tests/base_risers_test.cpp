// The base-launched kinds ENE006, ENE011 and ENE015: what the launch sets, the hop and the
// coming forward, the fall, walk, jump and run-off, and the pair that rises and dashes.
#include <gtest/gtest.h>

#include <algorithm>

#include "shooter/kinds/base_risers.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace {

using kindtest::KindTest;

struct Base {
  EnemyGroup group{};
  EnemyMember member{};
  Base(float x, float y, float z) {
    member.x = x;
    member.y = y;
    member.z = z;
    group.firstMember = &member;
  }
};

TEST_F(KindTest, Ene006HopsAndComesForwardToThePlayPlane) {
  Base base(100, 150, 150);
  SpawnEne006AtBase(&base.group);
  ASSERT_EQ(EnemyGroupCount, 1);
  EnemyMember* m = EnemyGroupTail->firstMember;
  EXPECT_FLOAT_EQ(m->y, 152);
  EXPECT_FLOAT_EQ(m->z, 150);
  EXPECT_EQ(m->fireWait, 60);
  EXPECT_EQ(m->hitShape, 7);
  // One hop: 25 frames rising and slowing by 0.2, then 22 frames hovering while the model runs
  // its 12 frames; then the next hop starts at 5 a frame again.
  float top = 0;
  int frames[12] = {};
  for (int f = 0; f < 47; ++f) {
    Frame();
    top = std::max(top, m->y);
    frames[std::clamp(m->frame, 0, 11)] += 1;
  }
  EXPECT_FLOAT_EQ(m->velocityY, 5.0f);
  EXPECT_NEAR(top - 152, 5.0f * 25 - 0.2f * 25 * 26 / 2 + 5, 1.0f);
  for (int k = 1; k < 11; ++k) EXPECT_EQ(frames[k], 2) << k;
  EXPECT_EQ(frames[11], 1) << "the last frame shows on the hop's last tick";
  EXPECT_FLOAT_EQ(m->z, 150 - 47.0f) << "1 a frame towards the play plane";
  SpawnEne006AtBase(nullptr);
  EXPECT_EQ(EnemyGroupCount, 1);
}

TEST_F(KindTest, Ene011FallsWalksJumpsAndRunsOff) {
  FireLevel = 0;
  Ship.x = 400;
  Base base(100, 62, 0);
  SpawnEne011AtBase(&base.group);
  EnemyMember* m = EnemyGroupTail->firstMember;
  EXPECT_FLOAT_EQ(m->y, 60);
  EXPECT_EQ(m->facing, 0) << "left of the ship, it walks to +x";
  EXPECT_EQ(m->fireWait, 3600);
  EXPECT_EQ(m->hitShape, 12);
  // It falls at 5 a frame and lands at exactly 0.
  while (m->state == 0) Frame();
  EXPECT_FLOAT_EQ(m->y, 0);
  // 180 frames of walking, then the jump.
  int walked = 0;
  while (m->state == 1) {
    Frame();
    ++walked;
  }
  EXPECT_EQ(walked, 180);
  EXPECT_EQ(m->state, 2);
  float top = 0;
  while (m->state == 2) {
    Frame();
    top = std::max(top, m->y);
  }
  EXPECT_FLOAT_EQ(top, 130);
  EXPECT_NE(std::find(kindtest::Sounds().begin(), kindtest::Sounds().end(), 17), kindtest::Sounds().end())
      << "the jump's wind-up sound";
  while (m->state == 3) Frame();
  EXPECT_FLOAT_EQ(m->y, 0);
  // On the first walking frame from age 361 on it runs off.
  m->passCount = 361;
  Frame();
  EXPECT_EQ(m->state, 4);
  Frame();
  Frame();
  EXPECT_GT(m->velocityX, m->speed) << "speeding up towards its heading";
}

TEST_F(KindTest, Ene015PairRisesToTheShipAndDashesAtDifferentHeights) {
  Ship.x = 500;
  Ship.y = 200;
  Base base(100, 150, 0);
  SpawnEne015AtBase(&base.group);
  ASSERT_EQ(EnemyGroupCount, 1);
  const std::vector<EnemyMember*> m = Members(EnemyGroupTail);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_FLOAT_EQ(m[0]->y, 152);
  EXPECT_FLOAT_EQ(m[1]->y, 120);
  int dashFrame[2] = {0, 0};
  for (int f = 1; f <= 40; ++f) {
    Frame();
    for (int i = 0; i < 2; ++i)
      if (dashFrame[i] == 0 && m[i]->state == 1) dashFrame[i] = f;
  }
  EXPECT_GT(dashFrame[1], dashFrame[0]) << "the lower one reaches the ship's height later";
  EXPECT_NE(m[0]->y, m[1]->y);
  EXPECT_EQ(m[0]->facing, 0);
  EXPECT_FLOAT_EQ(m[0]->velocityX, 3.5f);
  for (int f = 0; f < 40; ++f) Frame();
  EXPECT_EQ(m[0]->roll, 16384) << "banked onto its side, a quarter turn at most";
  m[0]->passCount = 239;
  ThinkEnemyGroups();
  EXPECT_EQ(m[0]->state, 2);
}

}  // namespace
