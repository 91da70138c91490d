// BOSS002: the core rises and the rings close in, the core's bursts, the outer ring's hit rule
// (one part a frame), its removal, and the kill with the last outer part.
#include <gtest/gtest.h>

#include "shooter/kinds/boss002.h"
#include "shooter/kinds/tests/boss_fixture.h"
#include "shooter/tav/nlmath.h"

namespace {

using bosstest::BossTest;

// Plays the fight against a core circled by two rings and checks the burst timing, the hit rule
// and the kill. Enter runs to phase 1; Outer then lists the outer parts still in the group, and
// ShotAhead places a shot that meets one of them in the next MoveEnemyGroups. As the rings turn in
// every update, a shot has to be placed just before the frame that is to use it.
class Boss002Test : public BossTest {
 protected:
  EnemyGroup* Enter() {
    EnemyGroup* g = SpawnBoss(kBoss002Kind);
    entrance = RunToPhase(1, 600);
    return g;
  }
  static std::vector<EnemyMember*> Outer(EnemyGroup* g) {
    std::vector<EnemyMember*> v;
    // Parts are found by hit shape and not by place, so the list shrinks as they break. Take a new
    // list after each kill.
    for (EnemyMember* m : Members(g))
      if (m->hitShape == kBoss002OuterShape) v.push_back(m);
    return v;
  }
  // A player shot where outer part m will be after this frame's orbit step.
  static void ShotAhead(EnemyGroup* g, EnemyMember* m, int kind) {
    const EnemyMember* core = Members(g)[kBoss002Pieces];
    // The orbit turns by -1365 a frame, about 7.5 degrees, and the mask wraps it below zero: from
    // angle 0 the part goes to 64171.
    const int a = (m->angle - 1365) & 0xffff;
    ShotAt(kind, core->x + 60.0f * nlCos(a), core->y + 60.0f * nlSin(a));
  }
  int entrance = 0;
};

TEST_F(Boss002Test, TheCoreRisesAndBothRingsCloseInBeforeTheFight) {
  EnemyGroup* g = Enter();
  ASSERT_EQ(BossPhase, 1);
  EXPECT_NEAR(entrance, 60 + 160 + 72 + 90, 3) << "wait, rise, inner ring, outer ring";
  const std::vector<EnemyMember*> m = Members(g);
  EXPECT_EQ(m[kBoss002Pieces]->hitShape, 63);
  EXPECT_EQ(m[kBoss002Pieces]->y, 222.0f);
  // After the pieces and the core come eight inner parts, then eight outer ones, hence the offsets
  // 1 and 9.
  for (int k = 0; k < kBoss002RingParts; ++k) {
    EXPECT_EQ(m[size_t(kBoss002Pieces + 1 + k)]->hitShape, kBoss002InnerShape) << k;
    EXPECT_EQ(m[size_t(kBoss002Pieces + 9 + k)]->hitShape, kBoss002OuterShape) << k;
  }
}

TEST_F(Boss002Test, TheCoreFiresABurstOneSecondIntoTheFightThenEvery5Point6Seconds) {
  Enter();
  // A condition that is never true makes RunUntil play exactly the given number of frames.
  RunUntil([] { return false; }, 59);
  EXPECT_EQ(EnemyShotsOfKind(19), 0);
  kindtest::Sounds().clear();
  // The 0.6 seconds are 36 frames, and with both ends counted the burst has 37 shots. Forty frames
  // take it in whole.
  RunUntil([] { return false; }, 40);
  EXPECT_EQ(EnemyShotsOfKind(19), 37) << "every frame from 5 to 5.6 seconds of its timer";
  int bursts = 0;
  for (int s : kindtest::Sounds()) bursts += s == 4;
  EXPECT_EQ(bursts, 3);
  // A round of the timer is 5.6 * 60 = 336 frames. This stops one round after frame 59, just
  // before the next burst, which the last 40 frames then add: 37 + 37 = 74.
  RunUntil([] { return false; }, 336 - 40);
  EXPECT_EQ(EnemyShotsOfKind(19), 37);
  RunUntil([] { return false; }, 40);
  EXPECT_EQ(EnemyShotsOfKind(19), 74);
}

TEST_F(Boss002Test, TwoOuterPartsHitInOneFrameCostOnlyTheFirstAPoint) {
  EnemyGroup* g = Enter();
  std::vector<EnemyMember*> outer = Outer(g);
  ASSERT_EQ(outer.size(), 8u);
  ShotAhead(g, outer[0], 1);  // a shot that is not used up by the inner ring on its way
  ShotAhead(g, outer[4], 1);
  MoveEnemyGroups();
  FreePlayerShots();
  int lost = 0;
  // Each part starts with 10 points, so the sum is the ring's whole loss; it would be 2 if both
  // hits counted.
  for (EnemyMember* m : Outer(g)) lost += 10 - m->hitPoints;
  EXPECT_EQ(lost, 1);
}

TEST_F(Boss002Test, OuterPartsBreakAndTheLastOneEndsTheFight) {
  EnemyGroup* g = Enter();
  for (int n = 8; n > 0; --n) {
    std::vector<EnemyMember*> outer = Outer(g);
    ASSERT_EQ(int(outer.size()), n);
    kindtest::Sounds().clear();
    ShotAhead(g, outer.back(), 10);  // 100 points
    MoveEnemyGroups();
    FreePlayerShots();
    EXPECT_TRUE(Played(kBossBreakSe)) << n;
    EXPECT_EQ(BossPhase, n > 1 ? 1 : 2) << n;
  }
  // The inner ring is still in the group: it does not have to be broken to win.
  EXPECT_EQ(g->memberCount, kBoss002Pieces + 1 + kBoss002RingParts);
  EXPECT_EQ(Score, 10000);
}

TEST_F(Boss002Test, TheOuterLookFollowsItsHitPoints) {
  EnemyGroup* g = Enter();
  EnemyMember* m = Outer(g)[0];
  // The look rises by one for every two points lost: (10 - 7) / 2 gives 1, (10 - 4) / 2 gives 3.
  const struct {
    int hp, look;
  } cases[] = {{10, 0}, {9, 0}, {8, 1}, {7, 1}, {5, 2}, {4, 3}, {3, 3}, {2, 4}, {1, 4}};
  for (const auto& c : cases) {
    m->hitPoints = c.hp;
    MoveEnemyGroups();
    EXPECT_EQ(m->damageLook, c.look) << c.hp;
  }
}

}  // namespace
