// The boss frame: the phase dispatch and its log, the falling pieces of a defeat, the closing
// count in the boss rush, the texture reload's refusal without a kept block, angles in degrees.
#include <gtest/gtest.h>

#include "platform/core/console.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/kinds/boss_frame.h"
#include "shooter/kinds/tests/kind_fixture.h"

namespace {

using kindtest::KindTest;

// Gives every test the same start: phase 0, no defeat step, outside the rush, play not frozen, an
// empty console log. The sound slot records instead of playing, and the rush slot only counts its
// calls.
class BossFrameTest : public KindTest {
 protected:
  void SetUp() override {
    KindTest::SetUp();
    BossKindLinks.playSe = kindtest::RecordSe;
    // The counter is a static member, so the lambda needs no capture.
    BossKindLinks.rushBossDefeated = [] { ++rushEnds; };
    rushEnds = 0;
    BossPhase = 0;
    BossDefeatStep = 0;
    BossRushActive = 0;
    PauseState = 0;
    platform::ClearConsoleLog();
  }
  // BossRushActive is global and one test sets it to 1; left set, it would carry over into the
  // next fixture's tests.
  void TearDown() override { BossRushActive = 0; }
  static int rushEnds;
};
int BossFrameTest::rushEnds = 0;

// What the three stub routines below return, by phase, so a test chooses the result without
// running a real boss.
int g_next[3];
int Enter(EnemyGroup*) { return g_next[0]; }
int Fight(EnemyGroup*) { return g_next[1]; }
int Defeat(EnemyGroup*) { return g_next[2]; }

TEST_F(BossFrameTest, DispatchStoresThePhaseRoutinesResultAndLogsEachChange) {
  EnemyGroup group{};
  // Kinds count from 35 for BOSS001, so 36 makes the log lines say BOSS002.
  group.kind = 36;
  const BossPhaseRoutines r{Enter, Fight, Defeat};
  struct Case {
    int phase, result;
    bool goesOn;
    const char* log;
  };
  const Case cases[] = {
      {0, 0, true, ""},
      {0, 1, true, "BOSS002: phase 0 -> 1\n"},
      {1, 2, true, "BOSS002: phase 1 -> 2\n"},
      {2, 2, true, ""},
      {2, 0, false, "BOSS002: phase 2 -> 0\n"},  // the group may be gone
      {5, 1, true, ""},                          // no routine for other phases
  };
  for (const Case& c : cases) {
    // The log is compared whole, so the lines of the row before must go first.
    platform::ClearConsoleLog();
    BossPhase = c.phase;
    g_next[0] = g_next[1] = g_next[2] = c.result;
    EXPECT_EQ(DispatchBossPhase(&group, r), c.goesOn) << c.phase;
    // Phase 5 has no routine: the result 1 is not stored, the phase stays 5 and nothing is logged.
    EXPECT_EQ(BossPhase, c.phase == 5 ? 5 : c.result);
    EXPECT_EQ(platform::ConsoleLog(), c.log);
  }
}

TEST_F(BossFrameTest, APieceFallsBouncesOnTheFloorAndFades) {
  EnemyGroup* g = static_cast<EnemyGroup*>(MyMalloc(sizeof(EnemyGroup)));
  // The block is raw heap memory, so it is zeroed before AddBossPart reads or links anything in
  // it.
  std::memset(g, 0, sizeof *g);
  g->kind = 35;
  EnemyMember* m = AddBossPart(g);
  m->y = 30;
  m->velocityX = -1;
  PartAlpha(*m) = 1.0f;
  ShowerStep = 0;
  BossFallRule rule;
  rule.coinKind = 35;
  int frames = 0;
  // The limit keeps a piece that never lands from hanging the test.
  while (PartLanding(*m) == 0 && frames < 100) {
    FallBossPiece(m, 5.0f, rule);
    ++frames;
  }
  EXPECT_EQ(m->y, kBossFloor) << "set to the floor on landing";
  EXPECT_GT(m->velocityY, 0.0f) << "it bounces";
  EXPECT_EQ(m->facing, 1) << "it faces the way it moves";
  EXPECT_GT(CoinCount, 0) << "a step of the shower";
  // Twenty steps of 0.05 take the alpha from 1 to 0. The call that finishes returns true and is
  // not counted, so about 19 is expected, one either way for float rounding.
  int fade = 0;
  while (!FallBossPiece(m, 5.0f, rule)) ++fade;
  EXPECT_GE(fade, 18) << "0.05 of alpha a frame";
  EXPECT_LE(fade, 20) << "0.05 of alpha a frame";
  EXPECT_EQ(PartAlpha(*m), 0.0f);
  MyFree(m);
  MyFree(g);
}

TEST_F(BossFrameTest, InTheRushNoCoinFallsAndTheClosingCountHandsOverToTheRush) {
  BossRushActive = 1;
  EnemyMember m{};
  // With no fall speed given, a piece at 20 lands on its very first call.
  m.y = 20;
  PartAlpha(m) = 1.0f;
  BossFallRule rule;
  FallBossPiece(&m, 0.0f, rule);
  EXPECT_EQ(PartLanding(m), 1);
  EXPECT_EQ(CoinCount, 0);
  BossDefeat d{};
  // Step 2 is set by hand to reach the closing count without running a defeat. The count returns 2
  // while it runs: 270 calls do, and the next one calls the rush slot and clears the step.
  BossDefeatStep = 2;
  int frames = 0;
  while (RunBossClosingCount(&d) == 2) {
    EXPECT_EQ(PauseState, 0) << "the rush never freezes the play";
    ++frames;
  }
  EXPECT_EQ(frames, 270) << "4.5 seconds at 60 Hz";
  EXPECT_EQ(rushEnds, 1);
  EXPECT_EQ(BossDefeatStep, 0);
}

TEST_F(BossFrameTest, OutsideTheRushTheClosingCountFreezesThePlayAtFourSeconds) {
  BossDefeat d{};
  // Four seconds are 240 frames; by the 241st call the freeze must be in place.
  for (int f = 0; f < 241; ++f) RunBossClosingCount(&d);
  EXPECT_EQ(PauseState, 3);
  EXPECT_EQ(rushEnds, 0);
}

TEST_F(BossFrameTest, ReloadWithoutAKeptBlockOnlyLogs) {
  const uint32_t before = KindTexPointer;
  // Bosses are numbered from 0 here: 0 is BOSS001, which has no block as nothing was loaded, and
  // 12 is one past the last. Neither call may move the texture pointer.
  ReloadBossTextures(0);
  ReloadBossTextures(12);
  EXPECT_EQ(KindTexPointer, before);
  EXPECT_NE(platform::ConsoleLog().find("ReloadBossTextures: BOSS001 has no texture block"), std::string::npos);
  EXPECT_NE(platform::ConsoleLog().find("ReloadBossTextures: no boss 12"), std::string::npos);
}

// A full turn is 0x10000, so 360 wraps to 0. The row for -22.5 expects 0xf001, not the exact
// mirror 0xf000, so a change in the rounding shows here.
TEST_F(BossFrameTest, DegreesBecomeAngle16) {
  const struct {
    float degrees;
    int32_t angle;
  } cases[] = {{0, 0}, {90, 0x4000}, {22.5f, 4096}, {-22.5f, 0xf001}, {10, 1820}, {360, 0}};
  for (const auto& c : cases) EXPECT_EQ(DegreesToAngle(c.degrees), c.angle) << c.degrees;
}

}  // namespace
