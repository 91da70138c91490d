// The circle routines and the orbiting kinds ENE025 and ENE032: angles between points, one step
// on a circle, the wave of eight circling the ship's place once, and ENE032's rise and loops.
#include <gtest/gtest.h>

#include <cmath>

#include "shooter/kinds/orbit_kinds.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace {

using kindtest::KindTest;

// Tests the circle arithmetic first, then the two kinds that fly by it. Angles count 65536 to a
// full turn, from +x towards +y. A member circles centreX, centreY at the radius held in speed2,
// and a step becomes a velocity that the next move pass applies. The flight tests therefore read
// positions after whole frames, and state tells them when a manoeuvre ends.
TEST_F(KindTest, AngleToPointQuarters) {
  struct Case {
    float tx, ty;
    int angle;
  };
  // The eighths are exact, (10, 10) giving 0x2000, but straight up and down expect 0x3F48 and
  // 0xBFF4; with a tolerance of 2, the true quarters 0x4000 and 0xC000 would fail.
  const Case cases[] = {{0, 10, 0x3F48},   {0, -10, 0xBFF4}, {10, 0, 0},        {-10, 0, 0x8000},
                        {10, 10, 0x2000},  {-10, 10, 0x6000}, {-10, -10, 0xA000}, {10, -10, 0xE000}};
  for (const Case& c : cases) EXPECT_NEAR(AngleToPoint(0, 0, c.tx, c.ty), c.angle, 2) << c.tx << " " << c.ty;
}

TEST_F(KindTest, OrbitStepPutsTheMemberOnItsCircle) {
  EnemyMember m{};
  m.x = 130;
  m.y = 50;
  m.centreX = 100;
  m.centreY = 50;
  m.speed2 = 30;
  // The member starts at angle 0. A step of 1092 is about 6 degrees and aims at (129.84, 53.14).
  // The backward step is measured from angle 0 too, so the first call must leave x and y
  // unchanged.
  for (int step : {1092, -1092}) {
    OrbitStep(&m, step);
    const float a = float(step) / 65536.0f * 6.2831853f;
    EXPECT_NEAR(m.x + m.velocityX, 100 + 30 * std::cos(a), 0.05f);
    EXPECT_NEAR(m.y + m.velocityY, 50 + 30 * std::sin(a), 0.05f);
  }
  OrbitStep(nullptr, 256);
}

TEST_F(KindTest, Ene025WaveCirclesTheShipsPlaceOnceAndLeaves) {
  Ship.x = 100;
  Ship.y = 150;
  EnemyGroup* g = Spawn(25, {0, 3, 0, 0.0f});
  const std::vector<EnemyMember*> m = Members(g);
  ASSERT_EQ(m.size(), 8u) << "always eight";
  // Members stand 4681 apart, so the last is at 7 * 4681 = 32767, just short of half a turn. The
  // first four start on the +x side and the others on the -x side.
  for (int i = 0; i < 8; ++i) {
    const float a = 4681.0f * float(i) / 65536.0f * 6.2831853f;
    EXPECT_NEAR(m[i]->x, 100 + 500 * std::cos(a), 0.05f) << i;
    EXPECT_NEAR(m[i]->y, 150 + 500 * std::sin(a), 0.05f) << i;
    EXPECT_EQ(m[i]->facing, m[i]->x >= 100 ? 1 : 0);
    EXPECT_FLOAT_EQ(m[i]->centreX, 100);
    EXPECT_FLOAT_EQ(m[i]->speed2, 150);
  }
  Ship.x = 5000;  // the ship leaves; the members circle where it was
  EnemyMember* leader = m[0];
  int circling = 0;
  // The limit of 600 frames keeps a leader that never reaches state 2 from hanging the test.
  for (int f = 0; f < 600 && leader->state != 2; ++f) {
    Frame();
    if (leader->passCount != 0) {
      ++circling;
      const float d = std::hypot(leader->x - 100, leader->y - 150);
      EXPECT_NEAR(d, 150, 4.0f) << "frame " << f;
    }
  }
  EXPECT_EQ(leader->state, 2);
  EXPECT_EQ(circling, 255) << "256 steps of 256, the last one leaving the circle";
  // A frame moves before it thinks, so a new velocity shows in the position one frame late; these
  // two frames let the departure get under way before the distance is taken.
  Frame();
  Frame();
  const float d0 = std::hypot(leader->x - 100, leader->y - 150);
  Frame();
  EXPECT_GT(std::hypot(leader->x - 100, leader->y - 150), d0) << "straight away from the centre";
}

TEST_F(KindTest, Ene032RisesOutOfItsBaseAndRollsInHalfLoops) {
  Ship.x = 500;
  Ship.y = 200;
  // The base lives on the stack and is never linked into the group list, so the count of 1 is the
  // launched group alone.
  EnemyGroup base{};
  EnemyMember baseMember{};
  baseMember.x = 100;
  baseMember.y = 100;
  base.firstMember = &baseMember;
  SpawnEne032AtBase(&base);
  ASSERT_EQ(EnemyGroupCount, 1);
  EnemyMember* m = EnemyGroupTail->firstMember;
  EXPECT_FLOAT_EQ(m->z, -97.8175f);
  EXPECT_EQ(m->facing, 0);
  EXPECT_EQ(m->hitShape, 33);
  EXPECT_FLOAT_EQ(m->speed2, 60);
  ASSERT_NE(EnemyGroupTail, nullptr);
  for (int f = 0; f < 14; ++f) Frame();
  EXPECT_LT(m->z, 0.0f);
  Frame();
  EXPECT_FLOAT_EQ(m->z, 0.0f) << "on the play plane from its 15th frame";
  while (m->state == 0) Frame();
  // The climb from y 100 ends once the member has reached the ship's height of 200.
  EXPECT_GE(m->y, 200);
  EXPECT_EQ(m->state, 3);
  const float x0 = m->x;
  for (int f = 0; f < 61; ++f) Frame();
  EXPECT_EQ(m->state, 2);
  // The radius is the 60 in speed2, hence a gain of 2 * 60 = 120.
  EXPECT_NEAR(m->x - x0, 120, 1.0f) << "a half loop over the top gains twice the radius";
  SpawnEne032AtBase(nullptr);
  EXPECT_EQ(EnemyGroupCount, 1);
}

}  // namespace
