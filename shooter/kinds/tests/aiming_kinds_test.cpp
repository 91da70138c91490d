// The aiming kinds ENE019, ENE027 and ENE033: ENE019's half circle by formation number, its
// dive at the point above the ground under the ship and its slide; the homing of ENE027 and
// ENE033 and how often each re-aims; ENE033's launch in pairs.
#include <gtest/gtest.h>

#include <cmath>
#include "shooter/kinds/aiming_kinds.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace {

using kindtest::KindTest;
using kindtest::SeedRandFor;

TEST_F(KindTest, Ene019HalfCircleByFormationNumber) {
  struct Case {
    int formation;
    int member;
    float x, y;  // from the ship's x
  };
  const float r = 600;
  const Case cases[] = {
      {1, 0, -r, 80},                                      // the left end
      {1, 4, 0, 80 + r},                                   // over the top
      {1, 8, r, 80},                                       // the right end: it flies level
      {0, 3, r * std::cos(5 * 0.3927f + 3.14159f), 80 + r * std::sin(5 * 0.3927f)},  // past the gap
      {4, 7, 0, 80 + r},                                   // fourteen slots
  };
  Ship.x = 100;
  for (const Case& c : cases) {
    SeedRandFor(5, c.formation);
    EnemyGroup* g = Spawn(19, {0, 12, 0, 0.0f});
    const std::vector<EnemyMember*> m = Members(g);
    ASSERT_EQ(m.size(), 12u);
    EXPECT_NEAR(m[c.member]->x - Ship.x, c.x, 0.5f) << c.formation << " member " << c.member;
    EXPECT_NEAR(m[c.member]->y, c.y, 0.5f) << c.formation << " member " << c.member;
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene019DivesAtTheGroundUnderTheShipAndSlides) {
  Ship.x = 100;
  SeedRandFor(5, 1);
  EnemyGroup* g = Spawn(19, {0, 12, 0, 0.0f});
  const std::vector<EnemyMember*> m = Members(g);
  // Every member heads at (ship x, 80) at its speed.
  for (int i : {0, 2, 4, 6}) {
    const float dx = Ship.x - m[i]->x, dy = 80 - m[i]->y;
    EXPECT_NEAR(std::hypot(m[i]->velocityX, m[i]->velocityY), 4.0f, 0.01f) << i;
    EXPECT_NEAR(m[i]->velocityX * dy - m[i]->velocityY * dx, 0.0f, 0.05f * std::hypot(dx, dy)) << i;
  }
  EXPECT_NEAR(m[8]->velocityY, 0.0f, 1e-4f) << "the right end flies level";
  EXPECT_LT(m[9]->y, 20.0f) << "slots past the half circle start under the ground line";
  ThinkEnemyGroups();
  for (int i : {9, 10, 11}) {
    EXPECT_FLOAT_EQ(m[i]->y, 20) << i;
    EXPECT_EQ(m[i]->state, 2) << i;
  }
  EXPECT_LT(m[9]->accelX, -3.0f) << "it rose slower than 2 a frame: it slides on";
  EXPECT_FLOAT_EQ(m[10]->accelX, 0.0f) << "it rose faster: it slides from standstill";
  EXPECT_FLOAT_EQ(m[11]->accelX, 0.0f);
  // The top member dives and slides on past the ship, speeding up by 0.001 a frame.
  EnemyMember* top = m[4];
  while (top->state == 1) {
    top->x += top->velocityX;
    top->y += top->velocityY;
    ThinkEnemyGroups();
  }
  EXPECT_NEAR(top->x, Ship.x, 3.0f);
  const float slide = top->velocityX;
  ThinkEnemyGroups();
  ThinkEnemyGroups();
  EXPECT_FLOAT_EQ(top->velocityY, 0.0f);
  EXPECT_NEAR(top->velocityX - slide, top->facing == 0 ? 0.001f : -0.001f, 1e-5f);
}

TEST_F(KindTest, Ene019GalleryGroupHasSix) {
  SceneState = kGallerySceneState;
  EXPECT_EQ(Spawn(19, {0, 12, 0, 0.0f})->memberCount, 6);
}

TEST_F(KindTest, Ene027AndEne033HomeAtTheirOwnPaceThenTurnUp) {
  // The velocity changes only on aiming frames while the ship moves.
  struct Case {
    int kind;
    int aims;  // in 30 frames
  };
  const Case cases[] = {{27, 10}, {33, 3}};
  for (const Case& c : cases) {
    EnemyGroup* g = Spawn(27, {0, 1, 0, 300.0f});
    if (c.kind == 33) {
      FreeAllEnemyGroups();
      g = Spawn(20, {0, 1, 0, 300.0f});  // a stand-in base at (360, 300)
      SpawnEne033AtBase(g);
      g = EnemyGroupTail;
    }
    EnemyMember* m = g->firstMember;
    int aims = 0;
    float last[2] = {1e9f, 1e9f};
    for (int f = 0; f < 30; ++f) {
      Ship.y = 200 + 7.0f * float(f);
      ThinkEnemyGroups();
      if (m->velocityX != last[0] || m->velocityY != last[1]) ++aims;
      last[0] = m->velocityX;
      last[1] = m->velocityY;
    }
    EXPECT_EQ(aims, c.aims) << "kind " << c.kind;
    // From age 241 the heading swings 546 towards straight up every other frame.
    while (m->age <= 241) ThinkEnemyGroups();
    const int before = m->angle;
    ThinkEnemyGroups();
    ThinkEnemyGroups();
    EXPECT_EQ(std::abs(m->angle - before), 546) << "kind " << c.kind;
    EXPECT_NEAR(std::hypot(m->velocityX, m->velocityY), m->speed, 0.01f);
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene027GroupOfOneStarts120AboveItsRow) {
  struct Case {
    int count;
    float y0, y1;
  };
  const Case cases[] = {{1, 420, 0}, {2, 380, 340}, {4, 300, 260}};
  for (const Case& c : cases) {
    const std::vector<EnemyMember*> m = Members(Spawn(27, {0, c.count, 0, 300.0f}));
    ASSERT_EQ(int(m.size()), c.count);
    EXPECT_FLOAT_EQ(m[0]->y, c.y0);
    if (c.count > 1) {
      EXPECT_FLOAT_EQ(m[1]->y, c.y1);
    }
    EXPECT_EQ(m[0]->facing, 0);
    EXPECT_EQ(m[0]->angle, 0x8000) << "it heads at the ship from the right";
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene033BasesLaunchPairs) {
  SpawnEne033AtBase(nullptr);
  EXPECT_EQ(EnemyGroupCount, 0) << "no base, no launch";
  EnemyGroup* base = Spawn(20, {0, 1, 0, 150.0f});
  base->firstMember->z = -40;
  const int before = EnemyGroupCount;
  SpawnEne033AtBase(base);
  EXPECT_EQ(EnemyGroupCount, before + 1);
  EnemyGroup* g = EnemyGroupTail;
  ASSERT_NE(g, base);
  EXPECT_EQ(g->kind, 33);
  EXPECT_EQ(g->patternWord, 0);
  EXPECT_EQ(g->canFire, 1);
  const std::vector<EnemyMember*> m = Members(g);
  ASSERT_EQ(m.size(), 2u);
  const int headings[2] = {0xEAAA, 0x9555};
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(m[k]->facing, k);
    EXPECT_EQ(m[k]->angle, headings[k]);
    EXPECT_FLOAT_EQ(m[k]->x, 360);
    EXPECT_FLOAT_EQ(m[k]->y, 150);
    EXPECT_FLOAT_EQ(m[k]->z, 0) << "on the play plane";
    EXPECT_FLOAT_EQ(m[k]->speed, 1.95f);
    EXPECT_EQ(m[k]->hitShape, 34);
    EXPECT_EQ(m[k]->fireWait, 180);
  }
}

}  // namespace
