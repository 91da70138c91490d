// Every boss of this module through its three endings: each boss enters, is killed on a fight
// frame (its phases logged), and then ends by NORMAL play's fade (game state 9, no coins), by
// ARCADE play's break-up (the pieces fall, bounce and fade with the coin shower, the play
// freezes four seconds later), or in the boss rush (no coins, the rush takes the next boss).
#include <gtest/gtest.h>

#include <functional>

#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/draw/fade.h"
#include "shooter/kinds/boss001.h"
#include "shooter/kinds/boss002.h"
#include "shooter/kinds/boss003.h"
#include "shooter/kinds/boss004.h"
#include "shooter/kinds/boss005.h"
#include "shooter/kinds/tests/boss_fixture.h"

namespace {

using bosstest::BossTest;

struct BossCase {
  int kind;
  const char* name;
  int entranceLimit;
  // Takes the hit points that count for the boss on the next fight frame.
  std::function<void(EnemyGroup*)> spend;
  int score;  // added by the kill
};

void SpendAll(EnemyGroup* g, int from) {
  int i = 0;
  for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next, ++i)
    if (i >= from) m->hitPoints = 0;
}

const BossCase kBosses[] = {
    {35, "BOSS001", 400, [](EnemyGroup* g) { SpendAll(g, 20); }, 10000},
    {36, "BOSS002", 500, [](EnemyGroup* g) { SpendAll(g, 31); }, 10000},
    {37, "BOSS003", 900, [](EnemyGroup* g) { SpendAll(g, 41); }, 10000},
    {38, "BOSS004", 500, [](EnemyGroup* g) { SpendAll(g, 1); }, 10000},
    {39, "BOSS005", 300, [](EnemyGroup*) { Boss005Node(0)->hitPoints = 0; }, 10000},
};

class BossEndings : public BossTest {
 protected:
  // Spawns the boss, runs its entrance, kills it; false (with a failure) when a step stalls.
  bool EnterAndKill(const BossCase& c, EnemyGroup** out) {
    EnemyGroup* g = SpawnBoss(c.kind);
    if (g == nullptr || g->kind != c.kind) {
      ADD_FAILURE() << c.name << " not created";
      return false;
    }
    RunToPhase(1, c.entranceLimit);
    EXPECT_EQ(BossPhase, 1) << c.name << " entrance";
    EXPECT_TRUE(Logged(std::string(c.name) + ": phase 0 -> 1")) << c.name;
    const int before = Score;
    c.spend(g);
    MoveEnemyGroups();
    EXPECT_EQ(BossPhase, 2) << c.name << " killed";
    EXPECT_TRUE(Logged(std::string(c.name) + ": phase 1 -> 2")) << c.name;
    EXPECT_EQ(Score - before, c.score) << c.name;
    *out = g;
    return BossPhase == 2;
  }
};

TEST_F(BossEndings, NormalPlayFadesToTheStageClearWithoutCoins) {
  for (const BossCase& c : kBosses) {
    SetUp();
    EnemyGroup* g = nullptr;
    if (!EnterAndKill(c, &g)) continue;
    const int frames = RunToPhase(0, 200);
    EXPECT_EQ(BossPhase, 0) << c.name;
    EXPECT_NEAR(frames, 60, 1) << c.name << ": the one-second fade";
    EXPECT_EQ(GameState, 9) << c.name;
    EXPECT_EQ(BossDefeatStep, 0) << c.name;
    EXPECT_EQ(CoinCount, 0) << c.name;
    EXPECT_TRUE(Played(kBossDefeatSe)) << c.name;
    TearDown();
    FadeReset();
  }
}

TEST_F(BossEndings, ArcadePlayBreaksTheBossUpWithItsCoinShowerAndFreezesFourSecondsOn) {
  for (const BossCase& c : kBosses) {
    SetUp();
    PlayMode = 1;
    EnemyGroup* g = nullptr;
    if (!EnterAndKill(c, &g)) continue;
    kindtest::Sounds().clear();
    RunUntil([] { return BossDefeatStep == 2; }, 3000);
    EXPECT_EQ(BossDefeatStep, 2) << c.name << ": every piece faded";
    EXPECT_EQ(GameState, 7) << c.name;
    EXPECT_EQ(BossArenaLock, 0) << c.name;
    EXPECT_TRUE(Played(kBossDefeatSe)) << c.name;
    EXPECT_TRUE(Played(kBossFallSe)) << c.name;
    EXPECT_GT(CoinCount, 0) << c.name << ": the shower";
    const int frames = RunUntil([] { return PauseState == 3; }, 400);
    EXPECT_EQ(PauseState, 3) << c.name;
    EXPECT_GE(frames, 240) << c.name;
    EXPECT_LE(frames, 242) << c.name;
    EXPECT_EQ(BossPhase, 2) << c.name << ": the stage ends half a second later";
    TearDown();
  }
}

TEST_F(BossEndings, TheBossRushDropsNoCoinsAndHandsOverToTheNextBoss) {
  for (const BossCase& c : kBosses) {
    SetUp();
    BossRushActive = 1;
    GameState = 6;
    EnemyGroup* g = nullptr;
    if (!EnterAndKill(c, &g)) continue;
    bool paused = false;
    RunUntil([&] {
      paused = paused || PauseState != 0;
      return bosstest::RushEnds() > 0;
    }, 4000);
    EXPECT_EQ(bosstest::RushEnds(), 1) << c.name;
    EXPECT_FALSE(paused) << c.name;
    EXPECT_EQ(BossPhase, 0) << c.name;
    EXPECT_EQ(BossDefeatStep, 0) << c.name;
    EXPECT_EQ(CoinCount, 0) << c.name;
    EXPECT_EQ(GameState, 6) << c.name << ": the rush keeps its state";
    TearDown();
  }
}

}  // namespace
