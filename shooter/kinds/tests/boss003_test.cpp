// BOSS003: the entrance (fade-in, settle, and outside ARCADE play the turn and shake), the wave
// of arm pokes with its shots and its quickening, and the hit rules of arms and core.
#include <gtest/gtest.h>

#include "shooter/kinds/boss003.h"
#include "shooter/kinds/tests/boss_fixture.h"

namespace {

using bosstest::BossTest;

// Plays the entrance in both modes, then the wave of arm pokes and the hits on arms and core.
// Enter runs to phase 1, from where the tests count frames. The group holds the segments first,
// with the core at 0, then the spares, then the arms; Boss003 keeps a second record for each arm,
// with its state and look, which the update brings into line with the member's hit points.
class Boss003Test : public BossTest {
 protected:
  EnemyGroup* Enter() {
    EnemyGroup* g = SpawnBoss(kBoss003Kind);
    entrance = RunToPhase(1, 1200);
    return g;
  }
  static EnemyMember* Arm(EnemyGroup* g, int k) { return Members(g)[size_t(kBoss003Segments + kBoss003Spares + k)]; }
  static EnemyMember* Core(EnemyGroup* g) { return Members(g)[0]; }
  int entrance = 0;
};

TEST_F(Boss003Test, ArcadePlaySkipsTheTurnAndShake) {
  int frames[2] = {};
  int widest[2] = {};
  for (int mode : {0, 1}) {
    SetUp();
    PlayMode = mode;
    SpawnBoss(kBoss003Kind);
    // The swing is sampled on every frame of the entrance, and the run ends on the frame that
    // starts the fight.
    frames[mode] = RunUntil([&] {
      widest[mode] = std::max(widest[mode], std::abs(Boss003.swing.yaw.current));
      return BossPhase == 1;
    }, 1200);
    EXPECT_EQ(BossPhase, 1) << mode;
    TearDown();
  }
  EXPECT_GT(frames[0], frames[1]);
  // The yaw is not wrapped at 65536, so a finished turn can be told from none.
  EXPECT_GT(widest[0], 65536) << "one full turn and more";
  EXPECT_EQ(widest[1], 0);
}

TEST_F(Boss003Test, TheArmsPokeOutInAWaveFireAtEachPokeAndQuicken) {
  EnemyGroup* g = Enter();
  ASSERT_EQ(BossPhase, 1);
  // The wave starts on frame 48 of the fight: still 0 after 47 frames, 1 after one more.
  RunUntil([] { return false; }, 47);
  EXPECT_EQ(Boss003.waveStarted, 0);
  RunUntil([] { return false; }, 1);
  EXPECT_EQ(Boss003.waveStarted, 1);
  EXPECT_EQ(Boss003.arms[1].state, 1) << "arm 1 starts the wave";
  // This brings the fight to frame 80, when the first arm has finished its poke and no other has
  // fired.
  RunUntil([] { return false; }, 32);
  EXPECT_EQ(EnemyShotsOfKind(20), 1) << "a shot at the end of the poke";
  RunUntil([] { return false; }, 1500);
  EXPECT_LT(Boss003.period, 60) << "every sweep is quicker";
  // The period shrinks from sweep to sweep but is held at 5 or more, however long the fight lasts.
  EXPECT_GE(Boss003.period, 5);
  EXPECT_GT(EnemyShotsOfKind(20), 20);
  EXPECT_EQ(BossPhase, 1);
  (void)g;
}

TEST_F(Boss003Test, ArmsTakeDamageAndBreakForAThousandWhileTheCoreOnlyBlocks) {
  EnemyGroup* g = Enter();
  EnemyMember* arm = Arm(g, 4);
  std::vector<int> s = HitFrame(arm, 1);
  EXPECT_EQ(arm->hitPoints, kBoss003ArmHitPoints - 1);
  EXPECT_TRUE(Played(kBossHitSe));
  s = HitFrame(Core(g), 1);
  EXPECT_TRUE(Played(kBossBlockedSe));
  // Taken after the two earlier hits, so the difference is the score for the break alone.
  const int before = Score;
  s = HitFrame(arm, 10);
  // A kind 10 shot takes more than the arm has left, so its points may end below zero.
  EXPECT_LE(arm->hitPoints, 0);
  EXPECT_TRUE(Played(kBossBreakSe));
  EXPECT_EQ(Score - before, 1000);
  EXPECT_EQ(BossPhase, 1);
}

TEST_F(Boss003Test, TheArmLookFollowsItsHitPoints) {
  EnemyGroup* g = Enter();
  // A look lasts four points, counted down from 26: (26 - 23) / 4 is still 0, (26 - 22) / 4 is 1.
  const struct {
    int hp, look;
  } cases[] = {{26, 0}, {23, 0}, {22, 1}, {19, 1}, {18, 2}, {14, 3}, {10, 4}, {6, 5}, {3, 5}, {2, 6}, {1, 6}};
  for (const auto& c : cases) {
    Arm(g, 0)->hitPoints = c.hp;
    MoveEnemyGroups();
    EXPECT_EQ(Boss003.arms[0].damageLook, c.look) << c.hp;
  }
}

}  // namespace
