// The pass-and-turn fliers ENE001 and ENE004: where waves and base launches start, the paths
// they fly frame by frame (read from the member records), their bank, their fire against the
// fire level, and their death by shots, bombs and rams with the score.
#include <gtest/gtest.h>

#include "shooter/kinds/pass_fliers.h"
#include "shooter/kinds/small_frame.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace {

using kindtest::KindTest;

TEST_F(KindTest, Ene001WavesStartAheadOfTheShip) {
  struct Case {
    int shipFacing;
    float x[3], y[3];
    int facing, angle;
  };
  const Case cases[] = {
      {0, {360, 360, 460}, {300, 78, -144}, 1, 0x8000},
      {1, {-360, -360, -460}, {300, 78, -144}, 0, 0},
  };
  for (const Case& c : cases) {
    Ship.facing = c.shipFacing;
    EnemyGroup* g = Spawn(1, {0, 3, 0, 300.0f});
    ASSERT_EQ(g->memberCount, 3);
    EXPECT_EQ(g->patternWord, 0);
    const std::vector<EnemyMember*> m = Members(g);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(m[i]->x, c.x[i]) << i;
      EXPECT_FLOAT_EQ(m[i]->y, c.y[i]) << i;
      EXPECT_EQ(m[i]->facing, c.facing);
      EXPECT_EQ(m[i]->angle, c.angle);
      EXPECT_FLOAT_EQ(m[i]->speed, 4.0f);
      EXPECT_EQ(m[i]->hitShape, 2);
      EXPECT_EQ(m[i]->fireWait, 180);
    }
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene001WavePassesTurnsOverTheTopAndLeaves) {
  struct Row {
    int frame;
    float x, y;
    int state, facing;
  };
  // Approach at 4 a frame, reach the ship's x at frame 91, turn back 120 frames after the
  // start, a half loop of 40 steps over the top, then level flight the other way.
  const Row rows[] = {
      {1, 360, 300, 0, 1},          {2, 356, 300, 0, 1},        {90, 4, 300, 0, 1},
      {91, 0, 300, 1, 1},           {121, -120, 300, 2, 0},     {122, -116, 300, 2, 0},
      {141, -164.915f, 348.896f, 2, 0}, {161, -116.039f, 401.83f, 3, 0},
      {200, 39.948f, 402.147f, 3, 0},
  };
  EnemyGroup* g = Spawn(1, {0, 1, 0, 300.0f});
  EnemyMember* m = g->firstMember;
  int frame = 0;
  for (const Row& r : rows) {
    while (frame < r.frame) {
      Frame();
      ++frame;
    }
    EXPECT_NEAR(m->x, r.x, 0.05f) << "frame " << r.frame;
    EXPECT_NEAR(m->y, r.y, 0.05f) << "frame " << r.frame;
    EXPECT_EQ(m->state, r.state) << "frame " << r.frame;
    EXPECT_EQ(m->facing, r.facing) << "frame " << r.frame;
  }
  // Flying on at +4 it leaves the screen (x above 960): the group goes, scoring nothing.
  for (int i = 0; i < 400 && EnemyGroupCount > 0; ++i) Frame();
  EXPECT_EQ(EnemyGroupCount, 0);
  EXPECT_EQ(Score, 0);
  EXPECT_EQ(CoinCount, 0);
}

TEST_F(KindTest, Ene001ThatNeverReachesTheShipLeavesAfter240Frames) {
  Ship.x = -2000;  // far behind the wave's heading: it never reaches it
  EnemyGroup* g = Spawn(1, {0, 1, 0, 300.0f});
  EnemyMember* m = g->firstMember;
  m->x = 900;
  for (int i = 0; i < 241; ++i) Frame();
  EXPECT_EQ(m->state, 3);
  EXPECT_EQ(m->facing, 1) << "it leaves the way it came in";
}

TEST_F(KindTest, Ene001FromABaseDropsThenFliesItsPasses) {
  struct Case {
    float baseY;
    int dropFrames;  // frames of downward flight before the drop ends
  };
  // The drop lasts until y is below 30 (at most 60 frames); a base below 30 ends it at once.
  const Case cases[] = {{100, 36}, {200, 60}, {20, 0}};
  for (const Case& c : cases) {
    EnemyGroup base{};
    EnemyMember baseMember{};
    baseMember.x = 300;
    baseMember.y = c.baseY;
    base.firstMember = &baseMember;
    SpawnEne001AtBase(&base);
    ASSERT_EQ(EnemyGroupCount, 1);
    EnemyGroup* g = EnemyGroupTail;
    EXPECT_EQ(g->kind, 1);
    EXPECT_EQ(g->patternWord, 1);
    EXPECT_EQ(g->canFire, 1);
    EnemyMember* m = g->firstMember;
    EXPECT_FLOAT_EQ(m->x, 300);
    EXPECT_FLOAT_EQ(m->speed, 2.0f);
    EXPECT_EQ(m->state, 4);
    EXPECT_EQ(m->passCount, 1);
    for (int i = 0; i < 70; ++i) Frame();
    EXPECT_FLOAT_EQ(m->y, c.baseY - 2.0f * float(c.dropFrames)) << c.baseY;
    EXPECT_EQ(m->state, 0) << c.baseY;
    EXPECT_FLOAT_EQ(m->velocityY, 0.0f);
    EXPECT_FLOAT_EQ(m->velocityX, -2.0f) << "then the passes at the launch speed";
    FreeAllEnemyGroups();
  }
  SpawnEne001AtBase(nullptr);
  EXPECT_EQ(EnemyGroupCount, 0);
}

TEST_F(KindTest, Ene004WaveIsOneMemberAndBanksWithItsClimb) {
  EnemyGroup* g = Spawn(4, {0, 2, 0, 250.0f});
  EXPECT_EQ(g->memberCount, 1) << "a row asking for two still gets one";
  EnemyMember* m = g->firstMember;
  EXPECT_FLOAT_EQ(m->x, 360);
  EXPECT_FLOAT_EQ(m->y, 250);
  EXPECT_EQ(m->hitShape, 5);
  struct Case {
    float vy;
    int roll, after;
  };
  const Case cases[] = {{1, 0, -273},       {1, -3500, -3641}, {-1, 3500, 3641},
                        {0, 300, 27},       {0, -300, -27},    {0, 0, 0}};
  for (const Case& c : cases) {
    EnemyMember b{};
    b.velocityY = c.vy;
    b.roll = c.roll;
    BankWithClimb(&b, 3641);
    EXPECT_EQ(b.roll, c.after) << c.vy << " " << c.roll;
  }
}

TEST_F(KindTest, Ene004FromABaseSwingsOutLevelAndLoopsBack) {
  EnemyGroup base{};
  EnemyMember baseMember{};
  baseMember.x = 100;
  baseMember.y = 300;
  base.firstMember = &baseMember;
  SpawnEne004AtBase(&base);
  EnemyMember* m = EnemyGroupTail->firstMember;
  EXPECT_EQ(m->angle, 0xC000);
  EXPECT_EQ(m->facing, 1);
  // Thirty frames of drop at 4 a frame, then a quarter turn to level flight in 20 frames.
  for (int i = 0; i < 31; ++i) Frame();
  EXPECT_FLOAT_EQ(m->y, 300.0f - 4.0f * 30);
  EXPECT_EQ(m->roll, 3641) << "banked fully while diving";
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(m->state, 1);
  EXPECT_LT(m->velocityX, 0.0f) << "facing -x, it swings out towards -x";
}

TEST_F(KindTest, Ene001FiresByTheFireLevel) {
  struct Case {
    int level;
    int shots;      // enemy shots after 240 frames
    int firstShot;  // frame of the first shot
    int kind;
  };
  // The wait of 180 frames, then the 49-frame wind-up; no fire at level -1.
  const Case cases[] = {{-1, 0, 0, 0}, {0, 1, 229, 13}, {2, 1, 229, 15}};
  for (const Case& c : cases) {
    FireLevel = c.level;
    Ship.x = 5000;  // out of the way
    Spawn(1, {0, 1, 0, 300.0f});
    int first = 0;
    for (int f = 1; f <= 240; ++f) {
      Frame();
      if (first == 0 && EnemyShots.head != nullptr) first = f;
    }
    EXPECT_EQ(Count(EnemyShots), c.shots) << c.level;
    EXPECT_EQ(first, c.firstShot) << c.level;
    if (EnemyShots.head != nullptr) {
      EXPECT_EQ(EnemyShots.head->kind, c.kind);
    }
    FreeEnemyShots();
    FreeAllEnemyGroups();
  }
}

TEST_F(KindTest, Ene001DiesByShotsBombsAndRams) {
  struct Case {
    int shotKind;  // -1: the ship rams it
    int barrier, barrierHits;
    int barrierAfter, hitsAfter;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0}, {7, 0, 0, 0, 0}, {-1, 1, 2, 1, 1}, {-1, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Score = 0;
    EnemyGroup* g = Spawn(1, {0, 2, 0, 300.0f});
    EnemyMember* first = g->firstMember;
    if (c.shotKind >= 0) {
      ShotAt(c.shotKind, first->x, first->y);
    } else {
      Ship.x = first->x;
      Ship.y = first->y;
    }
    Ship.barrier = c.barrier;
    Ship.barrierHits = c.barrierHits;
    MoveEnemyGroups();
    EXPECT_EQ(g->memberCount, 1) << c.shotKind;
    EXPECT_EQ(Score, 100) << c.shotKind;
    EXPECT_EQ(CoinCount, 0) << "ENE001 drops nothing";
    EXPECT_EQ(kindtest::Sounds(), std::vector<int>{15});
    kindtest::Sounds().clear();
    EXPECT_EQ(Ship.barrier, c.barrierAfter);
    EXPECT_EQ(Ship.barrierHits, c.hitsAfter);
    Ship = ShipRecord{};
    Ship.y = 200;
    Ship.hitShape = 1;
    FreePlayerShots();
    FreeAllEnemyGroups();
  }
}

}  // namespace
