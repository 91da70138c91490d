// BOSS004: the body slides in, gathers and joins, the chains swing in; the heads fire every
// half second; links take damage until spent and then only block, the body only blocks.
#include <gtest/gtest.h>

#include "shooter/kinds/boss004.h"
#include "shooter/kinds/tests/boss_fixture.h"

namespace {

using bosstest::BossTest;

// Plays the entrance to phase 1 and then checks the heads' fire, the hits on links and body, and
// the chain of the clear scene. Boss004 holds the pieces and the spread, and Boss004Chains the
// links, which are group members that carry their own hit points. The spread reached at the end of
// the entrance also tells where the first link can be hit.
class Boss004Test : public BossTest {
 protected:
  EnemyGroup* Enter() {
    EnemyGroup* g = SpawnBoss(kBoss004Kind);
    entrance = RunToPhase(1, 800);
    return g;
  }
  int entrance = 0;
};

TEST_F(Boss004Test, TheBodyJoinsAndTheChainsSwingInBeforeTheFight) {
  Enter();
  ASSERT_EQ(BossPhase, 1);
  EXPECT_NEAR(entrance, 60 + 1 + 36 + 40 + 42 + 180, 4) << "wait, slide, gather, join, swing-in";
  for (const EnemyMember& p : Boss004.pieces) EXPECT_EQ(p.state, 0);
  // That is 92.625, the height above the body at which the first link hangs.
  EXPECT_FLOAT_EQ(Boss004.spread, 39 * 2.375f);
  EXPECT_FLOAT_EQ(Boss004Chains[0].length, 35.0f) << "the links are at their full length";
}

TEST_F(Boss004Test, BothHeadsFireAimedBulletsEveryThirtyFrames) {
  Enter();
  // One frame past the second volley, and well short of the third at 90.
  RunUntil([] { return false; }, 61);  // body frames 1-61
  EXPECT_EQ(EnemyShotsOfKind(13), 2 * 2) << "at frames 30 and 60, one from each head";
  EXPECT_EQ(EnemyShots.count, 4);
}

TEST_F(Boss004Test, LinksTakeDamageUntilSpentThenBlockLikeTheBody) {
  EnemyGroup* g = Enter();
  EnemyMember* body = Members(g)[0];
  EnemyMember* link = Boss004Chains[0].links[0];  // hangs at the body, spread above it
  // The shot is aimed from the body and the spread, not from the link's own record.
  auto hit = [&](int shotKind) {
    kindtest::Sounds().clear();
    ShotAt(shotKind, body->x, body->y + Boss004.spread);
    MoveEnemyGroups();
    FreePlayerShots();
  };
  hit(1);
  EXPECT_EQ(link->hitPoints, kBoss004LinkHitPoints - 1);
  EXPECT_TRUE(Played(kBossHitSe));
  // Spending the link by hand skips the long way down. The next shot must leave it at exactly 0
  // and not below.
  link->hitPoints = 0;
  hit(1);
  EXPECT_EQ(link->hitPoints, 0);
  EXPECT_TRUE(Played(kBossBlockedSe));
  EXPECT_FALSE(Played(kBossHitSe));
  HitFrame(body, 1);
  EXPECT_TRUE(Played(kBossBlockedSe));
  EXPECT_EQ(link->damageLook, 4);
}

TEST_F(Boss004Test, TheClearChainStartsHangingAndSwingsOut) {
  Enter();
  ResetBoss004Chains();
  EXPECT_EQ(Boss004Chains[0].direction, -1.0f);
  EXPECT_EQ(Boss004Chains[1].direction, 1.0f);
  // No game frame runs here: the draw call itself moves the chain on, so 40 calls stand for 40
  // frames.
  for (int f = 0; f < 40; ++f) DrawBoss004ClearChain(0);
  EXPECT_FLOAT_EQ(Boss004Chains[0].length, 35.0f);
  const EnemyMember* last = Boss004Chains[0].links[kBoss004Links - 1];
  // A turn about y changes x and z alone, so a swung link shows in centreZ while centreY stays 0.
  EXPECT_FLOAT_EQ(last->centreY, 0.0f) << "turned about y, the chain stays level";
  EXPECT_NE(last->centreZ, 0.0f);
}

}  // namespace
