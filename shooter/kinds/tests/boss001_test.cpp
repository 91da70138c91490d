// BOSS001: the pieces fall and join, the mouth opens twice a cycle and fires while open, only
// the open mouth takes damage (and not from the beams), its look follows its hit points, and the
// figure shakes only outside ARCADE play.
#include <gtest/gtest.h>

#include "shooter/kinds/boss001.h"
#include "shooter/kinds/tests/boss_fixture.h"

namespace {

using bosstest::BossTest;

// Spawns the boss, plays the fight frame by frame and checks the member records, the bullet count
// and the sounds. Enter runs the entrance until BossPhase is 1 and leaves its length in frames in
// entrance, so a test that calls it starts at the top of the mouth's cycle. Part picks members by
// their place in the group: 0 is the lead, whose tick times the mouth, and 20 is the mouth, which
// holds the hit points.
class Boss001Test : public BossTest {
 protected:
  EnemyGroup* Enter() {
    EnemyGroup* g = SpawnBoss(kBoss001Kind);
    entrance = RunToPhase(1, 400);
    return g;
  }
  static EnemyMember* Part(EnemyGroup* g, int i) { return Members(g)[size_t(i)]; }
  static EnemyMember* Lead(EnemyGroup* g) { return Part(g, 0); }
  static EnemyMember* Mouth(EnemyGroup* g) { return Part(g, 20); }
  int entrance = 0;
};

TEST_F(Boss001Test, PiecesFallOneAfterAnotherAndJoinBeforeTheFight) {
  EnemyGroup* g = Enter();
  ASSERT_EQ(BossPhase, 1);
  EXPECT_NEAR(entrance, 290, 1) << "piece 8 falls 1450 at 5 a frame";
  for (int i = 0; i < kBoss001Pieces; ++i) EXPECT_EQ(Part(g, i)->state, 0) << i;
  EXPECT_EQ(Lead(g)->hitShape, 60);
  EXPECT_EQ(Mouth(g)->hitShape, 61);
  EXPECT_EQ(Part(g, 21)->hitShape, 62);
  EXPECT_TRUE(Logged("BOSS001: phase 0 -> 1"));
}

TEST_F(Boss001Test, TheMouthFiresBendingSpreadsOnlyWhileOpen) {
  EnemyGroup* g = Enter();
  // The counts add up from the start of the fight: 8 shots by tick 152, none more by 271, then 19
  // more by 347.
  const struct {
    int untilTick;
    int shots;  // kind 18 fired so far
  } steps[] = {{119, 0}, {152, 8}, {271, 8}, {347, 27}};
  for (const auto& s : steps) {
    RunUntil([&] { return Lead(g)->tick >= s.untilTick; }, 400);
    EXPECT_EQ(EnemyShotsOfKind(18), s.shots) << "by tick " << s.untilTick;
  }
  // Tick 1 marks the next cycle. The twentieth shot of the second opening comes after tick 347, so
  // the full 28 can be counted only here.
  RunUntil([&] { return Lead(g)->tick == 1; }, 10);
  EXPECT_EQ(EnemyShotsOfKind(18), 28) << "one every four frames, 8 and 20 a cycle";
  EXPECT_EQ(EnemyShots.count, 28) << "no other bullet";
}

TEST_F(Boss001Test, OnlyTheOpenMouthTakesDamageAndTheBeamsPassIt) {
  EnemyGroup* g = Enter();
  EnemyMember* mouth = Mouth(g);
  const struct {
    bool open;
    int shotKind;
    int loss;
    int se;  // -1 none
  } cases[] = {
      {false, 0, 0, kBossBlockedSe}, {true, 0, 1, kBossHitSe}, {true, 2, 0, -1},
      {true, 4, 0, -1},              {true, 6, 6, kBossHitSe},
  };
  for (const auto& c : cases) {
    // Comparing with c.open lets one condition wait for either state. Ticks 121 to 149 lie inside
    // the first opening, so the mouth is still open in the frame that HitFrame plays.
    RunUntil([&] { return (Lead(g)->tick >= 121 && Lead(g)->tick < 150) == c.open; }, 400);
    const int before = mouth->hitPoints;
    const std::vector<int> sounds = HitFrame(mouth, c.shotKind);
    EXPECT_EQ(before - mouth->hitPoints, c.loss) << "shot kind " << c.shotKind << " open " << c.open;
    // The two sounds are checked apart: with se at -1 both comparisons below are false, so a
    // beam's row fails if either one is heard.
    bool hit = false, blocked = false;
    for (int s : sounds) {
      hit = hit || s == kBossHitSe;
      blocked = blocked || s == kBossBlockedSe;
    }
    EXPECT_EQ(hit, c.se == kBossHitSe) << c.shotKind;
    EXPECT_EQ(blocked, c.se == kBossBlockedSe) << c.shotKind;
  }
}

TEST_F(Boss001Test, TheMouthLookFollowsItsHitPoints) {
  EnemyGroup* g = Enter();
  EnemyMember* mouth = Mouth(g);
  const struct {
    int hp, look;
  } cases[] = {{18, 0}, {17, 0}, {16, 1}, {13, 2}, {12, 3}, {9, 4}, {7, 5}, {6, 6}, {5, 6}, {4, 7}, {1, 7}};
  for (const auto& c : cases) {
    mouth->hitPoints = c.hp;
    // The look is worked out in the update, so the hit points written above show in it after one
    // frame.
    MoveEnemyGroups();
    EXPECT_EQ(mouth->damageLook, c.look) << c.hp;
  }
  EXPECT_EQ(BossPhase, 1);
}

TEST_F(Boss001Test, TheFigureShakesInNormalPlayButNeverInArcadePlay) {
  for (int mode : {0, 1}) {
    SetUp();
    PlayMode = mode;
    Enter();
    int widest = 0;
    // The condition is used as a probe: it returns false, so all 400 frames run. It starts after
    // Enter, which leaves the entrance's own motion out of the measure.
    RunUntil([&] {
      widest = std::max(widest, std::abs(Boss001.swing.yaw.current));
      return false;
    }, 400);
    // Angles count 65536 to the turn: 4096 * 360 / 65536 = 22.5.
    if (mode == 0) EXPECT_GE(widest, 4096) << "a shake of 22.5 degrees";
    else EXPECT_EQ(widest, 0) << "no shake in ARCADE play";
    TearDown();
  }
}

}  // namespace
