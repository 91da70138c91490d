// Each boss fought down by player shots alone: only the parts its rules open take the damage,
// the kill comes with the last of them, the phases are in the log and the score is the kind's.
#include <gtest/gtest.h>

#include "shooter/kinds/boss001.h"
#include "shooter/kinds/boss003.h"
#include "shooter/kinds/boss004.h"
#include "shooter/kinds/boss005.h"
#include "shooter/kinds/tests/boss_fixture.h"

namespace {

using bosstest::BossTest;

constexpr int kSixPoints = 6;      // player shot kind 6 (1.BOMB)
constexpr int kHundredPoints = 10;  // player shot kind 10 (H.BOMB)

class BossFights : public BossTest {};

TEST_F(BossFights, Boss001FallsToThreeBombsAndAFourthInItsOpenMouth) {
  EnemyGroup* g = SpawnBoss(kBoss001Kind);
  RunToPhase(1, 400);
  std::vector<EnemyMember*> m = Members(g);
  EnemyMember* lead = m[0];
  EnemyMember* mouth = m[20];
  const int hp[] = {12, 6, 0};
  for (int expected : hp) {
    RunUntil([&] { return lead->tick >= 121 && lead->tick < 150; }, 400);
    HitFrame(mouth, kSixPoints);
    if (expected > 0) {
      EXPECT_EQ(mouth->hitPoints, expected);
    }
  }
  EXPECT_EQ(BossPhase, 2);
  EXPECT_TRUE(Logged("BOSS001: phase 0 -> 1\nBOSS001: phase 1 -> 2\n"));
  EXPECT_EQ(Score, 10000);
}

TEST_F(BossFights, Boss003FallsWithItsNinthArmForNineteenThousand) {
  EnemyGroup* g = SpawnBoss(kBoss003Kind);
  RunToPhase(1, 1200);
  std::vector<EnemyMember*> m = Members(g);
  for (int k = 0; k < kBoss003Arms; ++k) {
    EXPECT_EQ(BossPhase, 1) << k;
    HitFrame(m[size_t(kBoss003Segments + kBoss003Spares + k)], kHundredPoints);
  }
  EXPECT_EQ(BossPhase, 2);
  EXPECT_EQ(Score, 19000);
  EXPECT_TRUE(Logged("BOSS003: phase 1 -> 2"));
}

TEST_F(BossFights, Boss004FallsWhenAllTwentyTwoLinksAreSpent) {
  SpawnBoss(kBoss004Kind);
  RunToPhase(1, 800);
  for (int round = 0; round < 60 && BossPhase == 1; ++round)
    for (const Boss004Chain& c : Boss004Chains)
      for (EnemyMember* link : c.links)
        if (link->hitPoints > 0 && BossPhase == 1) HitFrame(link, kHundredPoints);
  EXPECT_EQ(BossPhase, 2);
  EXPECT_EQ(Score, 10000);
  EXPECT_TRUE(Logged("BOSS004: phase 1 -> 2"));
}

TEST_F(BossFights, Boss005IsCutFromTheTipsInwardsAndFallsWithItsRoot) {
  SpawnBoss(kBoss005Kind);
  RunToPhase(1, 400);
  // Tips, twigs, branches, the root: each level only once the one outside it is gone.
  const int levels[4][2] = {{7, 8}, {3, 4}, {1, 2}, {0, 1}};
  for (int l = 0; l < 4; ++l) {
    EXPECT_EQ(GetBoss005BrokenSet(), l);
    for (int i = 0; i < levels[l][1]; ++i) {
      EnemyMember* node = Boss005Node(levels[l][0] + i);
      for (int tries = 0; tries < 200 && node->hitPoints > 0 && BossPhase == 1; ++tries)
        HitFrame(node, kHundredPoints);
      EXPECT_LE(node->hitPoints, 0) << "node " << levels[l][0] + i;
    }
  }
  EXPECT_EQ(BossPhase, 2);
  EXPECT_EQ(Score, 10000);
  EXPECT_TRUE(Logged("BOSS005: phase 1 -> 2"));
}

}  // namespace
