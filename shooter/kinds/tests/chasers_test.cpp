// The chasers ENE010 and ENE014: where they start, when ENE010 aims again and how it turns
// upward, and ENE014's right-angled legs (read from the member records).
#include <gtest/gtest.h>

#include "shooter/kinds/chasers.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace {

using kindtest::KindTest;

TEST_F(KindTest, Ene010AimsEveryFifthFrameThenSwingsUpward) {
  EnemyGroup* g = Spawn(10, {0, 2, 0, 300.0f});
  const std::vector<EnemyMember*> m = Members(g);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_FLOAT_EQ(m[0]->x, 360);
  EXPECT_EQ(m[0]->angle, 0x8000);
  EXPECT_EQ(m[0]->facing, 0);
  EXPECT_FLOAT_EQ(m[1]->y, 260);
  EXPECT_FLOAT_EQ(m[0]->speed, 2.0f);
  EXPECT_EQ(m[0]->hitShape, 11);
  // The ship 360 to the left and 100 below: the larger axis at full speed.
  struct Row {
    int age;        // the member's age when its think runs
    float shipY;    // where the ship is then
    float vx, vy;   // the velocity after it
  };
  const Row rows[] = {{0, 200, -2, -0.5556f}, {1, 300, -2, -0.5556f}, {4, 300, -2, -0.5556f},
                      {5, 300, -2, 0}};
  for (const Row& r : rows) {
    Ship.y = r.shipY;
    while (m[0]->age <= r.age) ThinkEnemyGroups();
    EXPECT_NEAR(m[0]->velocityX, r.vx, 0.001f) << "age " << r.age;
    EXPECT_NEAR(m[0]->velocityY, r.vy, 0.001f) << "age " << r.age;
  }
  while (m[0]->age <= 300) ThinkEnemyGroups();
  EXPECT_GT(m[0]->velocityY, 1.99f) << "it turns to fly straight up";
  EXPECT_NEAR(m[0]->angle, 0x4000, 546);
}

TEST_F(KindTest, Ene014HuntsInRightAngledLegs) {
  EnemyGroup* g = Spawn(14, {0, 2, 0, 300.0f});
  ASSERT_EQ(g->memberCount, 1) << "one whatever the row asks";
  EnemyMember* m = g->firstMember;
  EXPECT_FLOAT_EQ(m->x, 360);
  EXPECT_EQ(m->facing, 1);
  EXPECT_EQ(m->hitShape, 15);
  struct Leg {
    float vx, vy;
    int spin;
  };
  // Left at the ship, then down to it, left, down...; each leg keeps its direction.
  const Leg legs[] = {{-2, 0, 0x4000}, {0, -2, 0x8000}, {-2, 0, 0x4000}, {0, -2, 0x8000}};
  for (const Leg& l : legs) {
    for (int f = 0; f < 20; ++f) {
      Frame();
      EXPECT_FLOAT_EQ(m->velocityX, l.vx);
      EXPECT_FLOAT_EQ(m->velocityY, l.vy);
      EXPECT_EQ(m->yawOffset, l.spin);
      Ship.y = f % 2 == 0 ? 500.0f : 200.0f;  // the ship moving meanwhile changes nothing
    }
    Ship.y = 200;
  }
  EXPECT_FLOAT_EQ(m->x, 360 - 2 * 40.0f) << "two horizontal legs of 40";
  // Level with the ship's x at the start of a horizontal leg: it stays still for that leg.
  FreeAllEnemyGroups();
  g = Spawn(14, {0, 1, 0, 300.0f});
  m = g->firstMember;
  Ship.x = m->x;
  for (int f = 0; f < 20; ++f) ThinkEnemyGroups();
  EXPECT_FLOAT_EQ(m->velocityX, 0);
  // After six seconds the vertical legs climb.
  m->timer = 400;
  m->state = 0;
  m->passCount = 0;
  for (int f = 0; f < 21; ++f) ThinkEnemyGroups();
  EXPECT_EQ(m->state, 2);
  EXPECT_FLOAT_EQ(m->velocityY, 2.0f);
  EXPECT_EQ(m->yawOffset, 0);
}

TEST_F(KindTest, Ene014TurnTableIsClampedToItsLastRow) {
  EXPECT_FLOAT_EQ(Ene014TurnTable[20], 90.0f);
  EXPECT_FLOAT_EQ(Ene014TurnTable[30], 180.0f);
  EXPECT_FLOAT_EQ(Ene014TurnTable[49], 270.0f);
  EXPECT_EQ(ClampRow(75, 60), 59);
  EXPECT_EQ(ClampRow(-3, 60), 0);
}

}  // namespace
