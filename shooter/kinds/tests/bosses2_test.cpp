// The bosses BOSS006, BOSS007 and BOSS009-BOSS012 fought frame by frame: each enters, fights
// with its bullets, changes its look by hit points and dies; the defeat's three endings (the
// fade of NORMAL play, the break-up with its coin shower, the boss rush's hand-over) for each.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "shooter/core/base/globals.h"
#include "shooter/core/ship/shots.h"
#include "shooter/kinds/boss006.h"
#include "shooter/kinds/boss007.h"
#include "shooter/kinds/boss009.h"
#include "shooter/kinds/boss010.h"
#include "shooter/kinds/boss011.h"
#include "shooter/kinds/boss012.h"
#include "shooter/kinds/tests/boss2_fixture.h"

namespace {

using bosstest::Boss2Test;

class Bosses2 : public Boss2Test {
 protected:
  void SetUp() override {
    Boss2Test::SetUp();
  }
  static float Distance(const EnemyMember* a, const EnemyMember* b) {
    return std::hypot(a->x - b->x, a->y - b->y);
  }
};

// ---- BOSS006 -----------------------------------------------------------------------------------

TEST_F(Bosses2, Boss006SatellitesConvergeThenTwelveAcceptedHitsEndTheFight) {
  PlayMode = kArcadePlay;
  CameraRecords[0].scrollSpeed = 4;  // the core slides in with the camera
  EnemyGroup* g = SpawnBoss(40);
  ASSERT_EQ(g->memberCount, 37);
  EnemyMember* core = g->firstMember;
  RunUntilPhase(1, 400, core);
  ASSERT_EQ(BossPhase, 1);
  CameraRecords[0].scrollSpeed = 0;
  int k = 0;
  for (EnemyMember* s = Boss006.firstSatellite; s != nullptr; s = s->next, ++k)
    EXPECT_NEAR(Distance(s, core), 54.0f * float(k % 6 + 1), 0.5f) << "satellite " << k;
  // Shoot the core every frame: only shots while the lid stands open count, one point each.
  std::vector<int> hitFrames;
  for (int f = 0; f < 1000 && BossPhase == 1; ++f) {
    const int before = core->hitPoints;
    ShootAt(core);
    Frame(core);
    if (core->hitPoints != before) hitFrames.push_back(frame);
  }
  EXPECT_EQ(BossPhase, 2);
  ASSERT_EQ(hitFrames.size(), 12u);
  for (size_t i = 1; i < hitFrames.size(); ++i)
    EXPECT_GE(hitFrames[i] - hitFrames[i - 1], 36) << "each hit costs a full swing of the lid";
  EXPECT_EQ(CountSounds(6), 12);
  EXPECT_EQ(CountSounds(10), 1);
  EXPECT_EQ(Score, 10000);
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) EXPECT_EQ(m->hitShape, 0);
  EXPECT_EQ(core->damageLook, 4) << "the look of 1 hit point stays";
  EXPECT_EQ(log.back(), "frame " + std::to_string(frame) + ": phase 2 hp 0");
  EXPECT_TRUE(Logged("BOSS006: phase 0 -> 1"));
  EXPECT_TRUE(Logged("BOSS006: phase 1 -> 2"));
}

TEST_F(Bosses2, Boss006ShotsOnTheSatellitesOnlySound) {
  EnemyGroup* g = SpawnBoss(40);
  BossPhase = 1;
  Boss006.lidBusy = 0;
  EnemyMember* core = g->firstMember;
  for (EnemyMember* s = Boss006.firstSatellite; s != nullptr; s = s->next) {
    s->x = core->x + 200;  // away from the core
    s->y = core->y;
  }
  Boss006.orbitSpeed = 0;
  Frame();  // the satellites take their orbit places
  ShootAt(Boss006.firstSatellite);
  Frame(core);
  EXPECT_EQ(core->hitPoints, 12);
  EXPECT_EQ(CountSounds(21), 1);
}

// ---- BOSS007 -----------------------------------------------------------------------------------

TEST_F(Bosses2, Boss007CyclesScatterAimGatherWholeWithShorterGathers) {
  PlayMode = kArcadePlay;
  SpawnBoss(41);
  std::vector<int> changes;
  int step = Boss007.step;
  for (int f = 0; f < 800; ++f) {
    Frame();
    if (Boss007.step != step) changes.push_back(frame), step = Boss007.step;
  }
  ASSERT_GE(changes.size(), 8u);
  const int lengths[] = {changes[0] - 1, changes[1] - changes[0], changes[2] - changes[1], changes[3] - changes[2],
                         changes[4] - changes[3], changes[5] - changes[4], changes[6] - changes[5]};
  EXPECT_EQ(lengths[0], 31) << "scatter";
  EXPECT_EQ(lengths[1], 1) << "aim";
  EXPECT_EQ(lengths[2], 121) << "the first gather";
  EXPECT_EQ(lengths[3], 31) << "whole";
  EXPECT_EQ(lengths[6], 101) << "the second gather";
  EXPECT_EQ(Boss007.spin.current, 0) << "in ARCADE play the body never turns";
}

TEST_F(Bosses2, Boss007HitCostsByShotKind) {
  struct Case {
    int shotKind, cost;
  } cases[] = {{0, 1}, {6, 5}, {7, 5}, {8, 50}, {10, 3}, {11, 3}};
  for (const Case& c : cases) {
    FreeAllEnemyGroups();
    EnemyGroup* g = SpawnBoss(41);
    BossPhase = 1;
    EnemyMember* core = g->firstMember;
    core->x = 0;  // made around the ship; away from it for the shots
    Boss007.step = 3;
    core->hitShape = 78;
    ShotAt(c.shotKind, core->x, core->y);
    Frame();
    EXPECT_EQ(core->hitPoints, 112 - c.cost) << "shot kind " << c.shotKind;
    ShotAt(c.shotKind, core->x, core->y);
    Frame();
    EXPECT_EQ(core->hitPoints, 112 - c.cost) << "the hit lock holds for 2 frames";
  }
}

// ---- BOSS009 -----------------------------------------------------------------------------------

TEST_F(Bosses2, Boss009TowerArmsAbsorbThenTheMainBodyFightsAlone) {
  EnemyGroup* g = SpawnBoss(43);
  ASSERT_EQ(g->memberCount, 63);
  RunUntilPhase(1, 600);
  ASSERT_EQ(BossPhase, 1);
  EXPECT_EQ(CountSounds(31), 4) << "each unit lands with a thud";
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Boss009.units[i]->y, 305.0f - 87.0f * float(i));
  EnemyMember* unit = Boss009.units[1];
  // Shots above the middle of a unit, clear of the arm's resting links; a shot into an arm the
  // same frame protects every unit.
  auto shootUnit = [](const EnemyMember* u) {
    for (int i = 0; i < 4; ++i)
      if (Boss009.units[i] == u) {
        std::vector<const EnemyMember*> clear = {Boss009.arms[i].head};
        for (const EnemyMember* l : Boss009.arms[i].links) clear.push_back(l);
        const Point p = PointThatHits(*u, clear);
        ShotAt(0, p.x, p.y);
      }
  };
  shootUnit(unit);
  ShootAt(Boss009.arms[3].head);
  Frame();
  EXPECT_EQ(unit->hitPoints, 32);
  EXPECT_GE(CountSounds(21), 1);
  shootUnit(unit);
  Frame();
  EXPECT_EQ(unit->hitPoints, 31);
  for (EnemyMember* u : Boss009.units) {
    u->hitPoints = 1;
    shootUnit(u);
    Frame();
  }
  EXPECT_EQ(Boss009.fireLoss, 0.8f);
  EXPECT_EQ(CountSounds(10), 4);
  for (int f = 0; f < 40 && Boss009.subState != 2; ++f) Frame();
  ASSERT_EQ(Boss009.subState, 2);
  for (EnemyMember* u : Boss009.units) EXPECT_EQ(u->hitShape, 0);
  FreeEnemyShots();
  std::vector<int> shots;
  for (int f = 0; f < 80; ++f) {
    const int before = EnemyShotsOfKind(30);
    Frame();
    if (EnemyShotsOfKind(30) > before) shots.push_back(f);
  }
  ASSERT_GE(shots.size(), 3u) << shots.size();
  EXPECT_EQ(shots[1] - shots[0], 19) << "alone it fires kind 30 every 19 frames";
  EXPECT_EQ(shots[2] - shots[1], 19);
  EXPECT_EQ(EnemyShotsOfKind(29), 0);
  EnemyMember* main = Boss009.pieces[0];
  main->hitPoints = 1;
  ShootAt(main);
  Frame();
  EXPECT_EQ(BossPhase, 2);
  for (EnemyMember* p : Boss009.pieces) EXPECT_EQ(p->x, main->x);
}

TEST_F(Bosses2, Boss009DockedMainBodyFiresKind29) {
  SpawnBoss(43);
  RunUntilPhase(1, 600);
  FreeEnemyShots();
  for (int f = 0; f < 62; ++f) Frame();
  EXPECT_EQ(EnemyShotsOfKind(29), 1) << "once a second with every unit alive";
}

// ---- BOSS010 -----------------------------------------------------------------------------------

TEST_F(Bosses2, Boss010SeedsBurstIntoFansThatGrowWithLostArms) {
  EnemyGroup* g = SpawnBoss(44);
  ASSERT_EQ(g->memberCount, 29);
  RunUntilPhase(1, 800);
  ASSERT_EQ(BossPhase, 1);
  for (EnemyMember* a : Boss010.arms) EXPECT_EQ(a->damageLook, 0) << "unfolded";
  auto count = [&](int type) {
    int n = 0;
    for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) n += m->work == type;
    return n;
  };
  int seeds = 0, fragments = 0;
  for (int f = 0; f < 200; ++f) {
    Frame();
    seeds = std::max(seeds, count(kSeed));
    fragments = std::max(fragments, count(kFragment));
  }
  EXPECT_GT(seeds, 0);
  EXPECT_EQ(fragments, 0) << "no arm lost: the seeds vanish";
  EXPECT_GT(CountSounds(32), 0);
  Boss010.arms[0]->hitPoints = 0;
  Boss010.arms[0]->hitShape = 0;
  for (int f = 0; f < 200; ++f) {
    Frame();
    fragments = std::max(fragments, count(kFragment));
  }
  EXPECT_GE(fragments, 2);
}

TEST_F(Bosses2, Boss010RingsShieldTheArmsAndEightLostArmsEndTheFight) {
  SpawnBoss(44);
  RunUntilPhase(1, 800);
  EnemyMember* arm = nullptr;
  for (int f = 0; f < 100 && arm == nullptr; ++f) {
    Frame();
    for (int j = 0; j < 8; ++j)
      if (j % 2 == Boss010.activeSet) arm = Boss010.arms[j];
  }
  ASSERT_NE(arm, nullptr);
  for (EnemyMember* a : Boss010.arms) a->hitPoints = a == arm ? a->hitPoints : 0;
  Boss010.pieces[0]->hitShape = 0;  // the core would take the shots first
  const int before = arm->hitPoints;
  const Point at = PointThatHits(*arm);
  const Point ring = PointThatHits(*Boss010.rings[0]);
  ShotAt(0, at.x, at.y);
  ShotAt(0, ring.x, ring.y);
  Frame();
  EXPECT_EQ(arm->hitPoints, before) << "a shot absorbed by a ring protects the arms";
  for (EnemyMember* r : Boss010.rings) r->hitShape = 0;  // no shield
  const Point again = PointThatHits(*arm);
  ShotAt(0, again.x, again.y);
  Frame();
  EXPECT_EQ(arm->hitPoints, before - 1);
  arm->hitPoints = 1;
  const Point last = PointThatHits(*arm);
  ShotAt(0, last.x, last.y);
  Frame();
  EXPECT_EQ(BossPhase, 2) << "all eight arms lost";
  EXPECT_EQ(Score, 10000);
}

// ---- BOSS011 -----------------------------------------------------------------------------------

TEST_F(Bosses2, Boss011OrbitersProtectTheCoreAndTheRingsStopAndReverse) {
  EnemyGroup* g = SpawnBoss(45);
  ASSERT_EQ(g->memberCount, 143);
  const int entrance = RunUntilPhase(1, 600);
  EXPECT_NEAR(entrance, 406, 2);
  EnemyMember* core = Boss011.pieces[0];
  EnemyMember* ball = nullptr;
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next)
    if (m->work3 == 1 && ball == nullptr) ball = m;
  ASSERT_NE(ball, nullptr);
  ShootAt(core);
  ShootAt(ball);
  Frame();
  EXPECT_EQ(core->hitPoints, 30) << "an absorbed shot protects the core";
  ShootAt(core);
  Frame();
  EXPECT_EQ(core->hitPoints, 29);
  const int direction = ball->state;
  for (int f = 0; f < 600 + 60 + 5; ++f) Frame();
  EXPECT_EQ(ball->hitPoints, 0) << "the balls stand still";
  EXPECT_NE(ball->state, direction) << "and turn the other way";
  for (int f = 0; f < 120; ++f) Frame();
  EXPECT_EQ(ball->hitPoints, 51) << "ring 1 runs again at its own speed";
  ShotAt(10, core->x, core->y);  // H.BOMB: 100 points
  Frame();
  EXPECT_EQ(BossPhase, 2);
  EXPECT_TRUE(Logged("BOSS011: phase 0 -> 1\nBOSS011: phase 1 -> 2\n"));
  EXPECT_EQ(Score, 10000);
}

// ---- BOSS012 -----------------------------------------------------------------------------------

TEST_F(Bosses2, Boss012HoversJumpsLandsWithVolleysAndClimbsToTheOtherSide) {
  EnemyGroup* g = SpawnBoss(46);
  ASSERT_EQ(g->memberCount, 43);
  RunUntilPhase(1, 400);
  ASSERT_EQ(BossPhase, 1);
  EnemyMember* core = Boss012.body[0];
  EXPECT_EQ(core->hitShape, 0) << "no hit in the first hover";
  ShootAt(core);
  Frame();
  EXPECT_EQ(core->hitPoints, 140);
  for (int f = 0; f < 400 && Boss012.jumpStep < 2; ++f) Frame();
  ASSERT_EQ(Boss012.jumpStep, 2);
  FreeEnemyShots();
  int volleys = 0;
  for (int f = 0; f < 400 && Boss012.jumpStep != 0; ++f) {
    const int before = EnemyShotsOfKind(31);
    Frame();
    if (EnemyShotsOfKind(31) >= before + 8) ++volleys;
  }
  EXPECT_GE(volleys, 4) << "8 rising shots every 9 frames while down";
  EXPECT_EQ(Boss012.side, 0) << "now on the left";
  EXPECT_NEAR(core->x, -Boss012.savedX, 1.0f) << "the mirrored place";
  EXPECT_EQ(core->hitShape, 91);
  ShootAt(core);
  Frame();
  EXPECT_EQ(core->hitPoints, 139);
  // The next jump goes back from the left to the right side, to the place mirrored again.
  for (int f = 0; f < 1200 && Boss012.side == 0; ++f) Frame();
  for (int f = 0; f < 400 && Boss012.jumpStep != 0; ++f) Frame();
  EXPECT_EQ(Boss012.side, 1);
  EXPECT_NEAR(core->x, -Boss012.savedX, 1.0f) << "climbing back, not further out";
  EXPECT_GT(core->x, 0.0f);
  for (int f = 0; f < 2 && BossPhase == 1; ++f) {
    ShotAt(10, core->x, core->y);  // H.BOMB: 100 points
    Frame();
  }
  EXPECT_EQ(BossPhase, 2);
  EXPECT_EQ(CountSounds(10), 1);
}

// ---- the defeats of every boss -------------------------------------------------------------

struct DefeatCase {
  int kind;
};
const DefeatCase kDefeats[] = {{40}, {41}, {43}, {44}, {45}, {46}};

class BossDefeats : public Bosses2, public ::testing::WithParamInterface<DefeatCase> {
 protected:
  void StartDefeat() {
    SpawnBoss(GetParam().kind);
    BossPhase = 2;
    if (GetParam().kind == 43) Boss009.extraTurnDone = 1;
  }
};

TEST_P(BossDefeats, ArcadeBreaksUpShowersCoinsAndEndsTheStage) {
  PlayMode = kArcadePlay;
  StartDefeat();
  const DefeatSeen d = RunDefeat();
  EXPECT_EQ(d.maxStep, 2);
  EXPECT_GT(d.coins, 0) << "the landing pieces drop the coin shower";
  ASSERT_GE(d.endedAt, 0);
  EXPECT_EQ(d.endedAt - d.pausedAt, 30) << "frozen between 4 and 4.5 seconds";
  EXPECT_EQ(EnemyGroupCount, 0) << "the stage has ended";
  EXPECT_EQ(StageIndex, 1);
  EXPECT_EQ(PauseState, 0);
  EXPECT_EQ(BossDefeatStep, 0);
  const int n = GetParam().kind - 34;
  EXPECT_TRUE(Logged((n < 10 ? "BOSS00" : "BOSS0") + std::to_string(n) + ": phase 2 -> 0"));
}

TEST_P(BossDefeats, NormalPlayOnlyFadesToTheStageClear) {
  PlayMode = kNormalPlay;
  StartDefeat();
  const DefeatSeen d = RunDefeat();
  EXPECT_EQ(d.maxStep, 0);
  EXPECT_EQ(d.coins, 0);
  EXPECT_EQ(GameState, kStageClear);
  EXPECT_NEAR(d.endedAt, 60, 2) << "the one-second fade";
}

TEST_P(BossDefeats, TheBossRushHandsOverWithoutCoins) {
  PlayMode = kArcadePlay;
  BossRushActive = 1;
  StartDefeat();
  const DefeatSeen d = RunDefeat();
  EXPECT_EQ(d.coins, 0);
  EXPECT_EQ(d.pausedAt, -1);
  EXPECT_EQ(bosstest::RushEnds(), 1);
  EXPECT_EQ(GameState, kBossFight) << "left alone in the rush";
  EXPECT_EQ(EnemyGroupCount, 0);
}

std::string BossName(const ::testing::TestParamInfo<DefeatCase>& p) {
  const int n = p.param.kind - 34;
  return (n < 10 ? "BOSS00" : "BOSS0") + std::to_string(n);
}
INSTANTIATE_TEST_SUITE_P(Bosses, BossDefeats, ::testing::ValuesIn(kDefeats), BossName);

}  // namespace
