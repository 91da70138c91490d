// BOSS005: the tree is cut from the outside in: only the target level takes damage, inner levels
// block, a node fires only once its children are gone, and the broken set names the level.
#include <gtest/gtest.h>

#include "shooter/kinds/boss005.h"
#include "shooter/kinds/tests/boss_fixture.h"

namespace {

using bosstest::BossTest;

// Cuts the tree level by level and checks which nodes can be hurt, which ones fire and what the
// broken set says. Nodes are numbered from the inside out: 1 and 2 are the branches, 3 to 6 the
// twigs, 7 to 14 the tips. Once Enter has reached phase 1, the tests often write hit points
// directly, as the rules read them from the nodes.
class Boss005Test : public BossTest {
 protected:
  void Enter() {
    SpawnBoss(kBoss005Kind);
    entrance = RunToPhase(1, 400);
  }
  int entrance = 0;
};

TEST_F(Boss005Test, TheBodyDriftsInFor190FramesThenSlows) {
  Enter();
  ASSERT_EQ(BossPhase, 1);
  EXPECT_NEAR(entrance, 190, 1);
  EXPECT_FLOAT_EQ(Boss005.drift, 0.12f);
  EXPECT_EQ(GetBoss005BrokenSet(), 0);
}

TEST_F(Boss005Test, OnlyTheTargetLevelTakesDamageAndInnerLevelsBlock) {
  Enter();
  EnemyMember* twig = Boss005Node(3);
  EnemyMember* tip = Boss005Node(7);
  HitFrame(twig, 1);
  EXPECT_EQ(twig->hitPoints, 4);
  EXPECT_TRUE(Played(kBossBlockedSe));
  HitFrame(tip, 1);
  EXPECT_EQ(tip->hitPoints, 1);
  EXPECT_TRUE(Played(kBossHitSe));
  HitFrame(tip, 1);
  EXPECT_EQ(tip->hitPoints, 0);
  EXPECT_TRUE(Played(kBossBreakSe));
  // A broken tip gives up its hit shape as well as its points.
  EXPECT_EQ(tip->hitShape, 0);
}

TEST_F(Boss005Test, TheBrokenSetNamesTheOutermostLivingLevel) {
  Enter();
  // The rows build on each other, as spent nodes stay spent: the first leaves tip 14 alive, so the
  // set is still 0, and the second spends it too. No frame is needed in between.
  const struct {
    int firstSpent, lastSpent, set;
  } cases[] = {{7, 13, 0}, {7, 14, 1}, {3, 6, 2}, {1, 2, 3}};
  for (const auto& c : cases) {
    for (int n = c.firstSpent; n <= c.lastSpent; ++n) Boss005Node(n)->hitPoints = 0;
    EXPECT_EQ(GetBoss005BrokenSet(), c.set) << c.lastSpent;
  }
}

TEST_F(Boss005Test, ANodeFiresOnlyOnceItsChildrenAreGone) {
  Enter();
  RunUntil([] { return false; }, 200);
  EXPECT_GT(EnemyShotsOfKind(23), 0) << "the tips fire";
  EXPECT_EQ(EnemyShotsOfKind(24), 0) << "no twig fires while its tips live";
  // Both children have to go. The other six tips live on, so twig 3 can fire while the tips are
  // still the target level.
  for (int n = 7; n <= 8; ++n) Boss005Node(n)->hitPoints = 0;  // twig 3's tips
  RunUntil([] { return false; }, 100);
  EXPECT_GT(EnemyShotsOfKind(24), 0);
  EXPECT_EQ(EnemyShotsOfKind(25), 0) << "a branch waits for both its twigs";
}

TEST_F(Boss005Test, ASmartBombTakesTwoPointsFromTheTargetLevelOnly) {
  Enter();
  EnemyMember* tip = Boss005Node(7);
  EnemyMember* twig = Boss005Node(3);
  // The flag lasts one update: it takes 2 points from a tip and is cleared, or the next frame
  // would charge the bomb again.
  Boss005.smartBomb = 1;
  MoveEnemyGroups();
  EXPECT_EQ(tip->hitPoints, 0) << "2 points: a tip is gone";
  EXPECT_EQ(tip->hitShape, 0);
  EXPECT_EQ(twig->hitPoints, 4) << "not the target yet";
  EXPECT_EQ(Boss005.smartBomb, 0) << "cleared every frame";
}

}  // namespace
