// The boss rush's frame hook: the bosses it creates one after another as each is defeated, in
// the order the lab purchases and the play mode give, then the final approach and BOSS008 once
// the ship has come to rest at its spot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/links.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/weapons.h"
#include "shooter/core/world/camera.h"
#include "shooter/stages/boss_rush.h"
#include "shooter/stages/scenery.h"
#include "shooter/tav/tests/scene_fixture.h"

namespace {

std::vector<int> g_created;
int g_labBits = 0;
int Created(EnemyGroup* group) {
  g_created.push_back(group->kind);
  return 1;
}
int LabBits() { return g_labBits; }

class BossRush : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(HeapSlotTable, 0, sizeof HeapSlotTable);
    BossRushLinks = {};
    platform::FillIfEmpty(BossRushLinks.playSe);
    platform::FillIfEmpty(BossRushLinks.reloadBossTextures);
    platform::FillIfEmpty(BossRushLinks.finalBossFade);
    platform::FillIfEmpty(BossRushLinks.finalBossDefeated);
    BossRushLinks.labPurchases = LabBits;
    for (KindRoutine& r : KindSpawnTable) r = Created;
    g_created.clear();
    LoaderBusy = 0;
    ResetRushWords();
  }
  void TearDown() override {
    FreeAllEnemyGroups();
    for (KindRoutine& r : KindSpawnTable) r = nullptr;
    RushFinalPhase = 0;
    BossRushActive = 0;
    PlayMode = 0;
  }
};

TEST_F(BossRush, TheBossesFollowEachOtherInTheOrderTheLabAndThePlayModeGive) {
  struct Case {
    int labBits, playMode;
    std::vector<int> bosses;  // kinds created before the final approach
  };
  const std::vector<int> first7 = {35, 36, 37, 38, 39, 40, 41};
  auto with = [&](std::vector<int> more) {
    std::vector<int> v = first7;
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  const Case cases[] = {
      {0, 0, first7},
      {0xf, 0, with({43, 44, 45, 46})},
      {0xf, 1, first7},           // ARCADE: BOSS007 always leads to the final boss
      {0x2, 0, first7},           // NEWROUND 2 without NEWROUND 1 changes nothing
      {0x3, 0, with({43, 44})},
      {0x1, 2, with({43})},
  };
  for (const Case& c : cases) {
    SetUp();
    g_labBits = c.labBits;
    PlayMode = c.playMode;
    SCOPED_TRACE("lab " + std::to_string(c.labBits) + " mode " + std::to_string(c.playMode));
    for (int frame = 0; frame < 100 && RushFinalPhase == 0; ++frame) {
      StageFrameHook08();
      if (RushBossAlive == 1 && frame % 3 == 2) RushBossDefeated();  // each boss lasts a while
    }
    EXPECT_EQ(g_created, c.bosses);
    EXPECT_EQ(RushBossIndex, kRushFinalApproach);
    EXPECT_EQ(RushFinalPhase, 1);
  }
}

TEST_F(BossRush, TheFinalBossComesOnlyOnceTheShipRestsAtItsSpot) {
  RushBossIndex = kRushFinalApproach;
  StageFrameHook08();  // reload state: the approach begins
  ASSERT_EQ(RushFinalPhase, 1);
  Ship.baseSpeed = 4;
  Ship.x = 50;
  Ship.y = 200;
  StageFrameHook08();  // step 0: input off
  StageFrameHook08();  // step 1: speeds set
  EXPECT_EQ(Ship.velocityY, 4.0f) << "up towards 256";
  for (int i = 0; i < 20; ++i) StageFrameHook08();
  EXPECT_EQ(RushApproachStep, 2) << "x not yet in 100..3000";
  Ship.x = 200;
  StageFrameHook08();
  EXPECT_EQ(RushApproachStep, 3);
  Ship.x = 8;
  Ship.y = 250;
  StageFrameHook08();
  EXPECT_EQ(RushApproachStep, 3) << "not yet at height 256";
  EXPECT_TRUE(g_created.empty());
  Ship.y = 256;
  StageFrameHook08();
  EXPECT_EQ(RushApproachStep, 4);
  StageFrameHook08();
  EXPECT_EQ(g_created, std::vector<int>{kFinalBossKind});
  EXPECT_EQ(RushFinalPhase, 2);
  EXPECT_EQ(RushSceneryMode, 1);
}

}  // namespace

namespace {

class RushScenery : public tavtest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    std::memset(HeapSlotTable, 0, sizeof HeapSlotTable);
    BossRushLinks = {};
    platform::FillIfEmpty(BossRushLinks.finalBossDefeated);
    BossRushLinks.finalBossFade = [] { return 1.0f; };
    BuildScenery08();
    RushSceneryMode = 1;
    RushAlphaA = 1.0f;
    RushAlphaB = 0.0f;
    PauseState = 0;
  }
  void TearDown() override {
    FreeStageScenery();
    PauseState = 0;
    Scene::TearDown();
  }
  void Draw() {
    BeginFrame();
    DrawStage08();
    EndFrame();
  }
};

TEST_F(RushScenery, TheArenaFadesInOverTwoHundredFramesAndAPauseHoldsBothAlphas) {
  for (int i = 0; i < 100; ++i) Draw();
  EXPECT_NEAR(RushAlphaB, 0.5f, 1e-3);
  PauseState = 1;
  Draw();
  EXPECT_NEAR(RushAlphaA, 0.5f, 1e-3);
  EXPECT_NEAR(RushAlphaB, 0.5f, 1e-3);
  PauseState = 0;
  for (int i = 0; i < 110 && RushSceneryMode == 1; ++i) Draw();
  EXPECT_EQ(RushSceneryMode, 2);
  EXPECT_EQ(RushAlphaB, 1.0f);
  EXPECT_NEAR(RushAlphaA, 0.0f, 1e-3);
}

TEST_F(RushScenery, TheArenaRowsWrapAroundTheShipsBlock) {
  // Arena row records start at x 512 i; with the ship in block 7 the records of blocks 0-4 lie
  // 3 or more behind and move a ring ahead; set A records follow their fixed rule.
  Ship.x = 7 * 512 + 10;
  WrapScenery08();
  const float expected[8] = {4096, 4608, 5120, 5632, 6144, 512 * 5, 512 * 6, 512 * 7};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(StageScenery[2][i].x, expected[i]) << "record " << i;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(StageScenery[6][i].x, 7 - i >= 3 ? 4096.0f : 0.0f) << "record " << i;
  Ship.x = 0;
}

}  // namespace

namespace {

// What a ship loss and the stage loop's run reset leave of the rush, by where the rush was.
TEST_F(BossRush, AShipLossMakesTheBossAgainAndTheArenaFadesInAgainOnlyInTheApproach) {
  struct Case {
    const char* when;
    int32_t finalPhase;
    int32_t sceneryMode;
  };
  const Case cases[] = {{"rush", 0, 0}, {"approach", 1, 0}, {"final boss", 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    FreeAllEnemyGroups();
    SetUp();
    RushBossIndex = c.finalPhase ? kRushFinalApproach : 3;
    RushFinalPhase = c.finalPhase;
    RushSceneryMode = c.sceneryMode;
    RushAlphaA = 0.25f;
    RushAlphaB = 0.75f;
    RushBossActive = 1;
    RushBossAlive = 1;
    BossPhase = 1;
    RushShipLost();
    EXPECT_EQ(RushApproachStep, 4);
    EXPECT_EQ(RushBossActive, 1);
    EXPECT_EQ(RushBossAlive, 0);
    EXPECT_EQ(BossPhase, 0);
    EXPECT_EQ(RushSceneryMode, 0);
    EXPECT_EQ(RushAlphaA, c.finalPhase ? 1.0f : 0.25f);
    EXPECT_EQ(RushAlphaB, c.finalPhase ? 0.0f : 0.75f);
    StageFrameHook08();
    StageFrameHook08();
    // The rush makes the same boss again; the approach and the final fight the final boss.
    EXPECT_EQ(g_created, std::vector<int>{c.finalPhase ? kFinalBossKind : 38});
    EXPECT_EQ(RushFinalPhase, c.finalPhase ? 2 : 0);
  }
}

TEST_F(BossRush, LivesUsedUpInTheApproachLetAContinueStartTheRushAgainFromTheFirstBoss) {
  RushBossIndex = kRushFinalApproach;
  RushFinalPhase = 1;
  RushApproachStep = 2;
  ShipSteerHold = 1;
  BossRushMusic = 1;
  RushShipLost();
  ClearRushRun();  // lives used up
  EXPECT_EQ(RushFinalPhase, 0);
  EXPECT_EQ(ShipSteerHold, 0) << "the continued ship steers again";
  EXPECT_EQ(BossRushMusic, 0);
  EXPECT_EQ(BossRushActive, 1) << "the stage flag stays for the continue";
  EXPECT_EQ(RushHoldsGame(), 0);
  StageFrameHook08();  // reload state: BOSS001's textures
  StageFrameHook08();
  EXPECT_EQ(g_created, std::vector<int>{35});
}

// The approach flies the ship round the ring at the arena's scroll speed: up by 1 a frame to 20,
// and once past x 3500 down by 0.5 a frame to 2, so that the ship cannot jump its spot at 6..10.
TEST_F(BossRush, TheApproachScrollsAtTheArenaSpeedAndHoldsTheGameUntilTheFinalBoss) {
  RushBossIndex = kRushFinalApproach;
  StageFrameHook08();
  EXPECT_EQ(RushHoldsGame(), 1);
  Ship.baseSpeed = 2;
  Ship.x = 300;
  Ship.y = 256;
  Ship.tilt = 0x1000;
  CameraHold = 1;
  StageFrameHook08();  // step 0
  StageFrameHook08();  // step 1
  EXPECT_EQ(BossScrollSpeed, 2.0f);
  EXPECT_EQ(Ship.tilt, 0) << "the ship levels out";
  EXPECT_EQ(CameraHold, 0) << "the scroll runs for the flight";
  StageFrameHook08();  // step 2: x already in 100..3000
  std::vector<float> speeds;
  for (int i = 0; i < 25; ++i) {
    StageFrameHook08();
    speeds.push_back(BossScrollSpeed);
  }
  EXPECT_EQ(speeds[0], 4.0f);
  EXPECT_EQ(speeds[24], 20.0f);
  Ship.x = 3600;
  for (int i = 0; i < 40; ++i) StageFrameHook08();
  EXPECT_EQ(BossScrollSpeed, 2.0f);
  Ship.x = 3000;  // past the slow-down the speed stays low
  StageFrameHook08();
  EXPECT_EQ(BossScrollSpeed, 2.0f);
  Ship.x = 8;
  StageFrameHook08();
  EXPECT_EQ(CameraHold, 1) << "the scroll freezes at the spot";
  EXPECT_EQ(RushApproachStep, 4);
  StageFrameHook08();
  EXPECT_EQ(RushHoldsGame(), 0);
  CameraHold = 0;
}

}  // namespace

namespace {

// While the final boss dies the arena rows wrap about the boss instead of the ship.
TEST_F(RushScenery, WhileTheFinalBossDiesTheArenaFollowsItsFirstPart) {
  int defeated = 1;
  static int* g_defeated = nullptr;
  g_defeated = &defeated;
  BossRushLinks.finalBossDefeated = [] { return *g_defeated; };
  for (KindRoutine& r : KindSpawnTable) r = [](EnemyGroup* g) {
    EnemyMember* m = AddEnemyMember(g);
    m->x = 7 * 512 + 10;
    return 1;
  };
  CreateEnemyGroup(kFinalBossKind);
  Ship.x = 10;  // block 0
  struct Case {
    int32_t phase;
    int defeated;
    float record0;  // arena row 1's record 0, at x 0 before the wrap
  };
  const Case cases[] = {{2, 1, 4096}, {1, 1, 0}, {2, 0, 0}};
  for (const Case& c : cases) {
    BuildScenery08();
    BossPhase = c.phase;
    defeated = c.defeated;
    WrapScenery08();
    EXPECT_EQ(StageScenery[2][0].x, c.record0) << "phase " << c.phase << " defeated " << c.defeated;
    FreeStageScenery();
  }
  BuildScenery08();
  BossPhase = 0;
  FreeAllEnemyGroups();
  for (KindRoutine& r : KindSpawnTable) r = nullptr;
}

}  // namespace
