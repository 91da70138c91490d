// The round timeline against a spawn routine that logs each group it is asked for, and the fire
// level's thresholds, head starts and resets at 60 and 50 frames per second.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/memory.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/tests/stage_fixture.h"
#include "shooter/core/stage/timeline.h"

namespace {

struct Spawned {
  int32_t clock;
  int32_t kind;
  SpawnParams params;
};
std::vector<Spawned> g_spawned;

int LogSpawn(EnemyGroup* group) {
  g_spawned.push_back({SpawnClock, group->kind, CurrentSpawnParams});
  return 0;
}

class TimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStageActors(LogSpawn);
    g_spawned.clear();
    FrameRate = 60;
    SpawnClock = StageClock = 0;
    PlayMode = kNormalPlay;
    RoundCount = 0;
    GameLevel = 0;
    Ship.weapon1 = 0;
    Ship.weapon2 = 6;
    Ship.engine = 0;
    ResetRoundTimeline();
  }
  void TearDown() override {
    FreeAllEnemyGroups();
    for (KindRoutine& r : KindSpawnTable) r = nullptr;
  }
  // Runs the timeline of `stage` for `frames` frames of wave play, the clock rising after each.
  void Play(int stage, int frames) {
    for (int i = 0; i < frames; ++i) {
      RunRoundTimeline(stage);
      ++SpawnClock;
      ++StageClock;
      FreeAllEnemyGroups();
    }
  }
};

TEST_F(TimelineTest, StageZeroOpensWithItsFixedRows) {
  Play(0, 8 * 60 + 1);
  ASSERT_GE(g_spawned.size(), 7u);
  // 1.0 s: kind 4 twice; 5.0 s and 5.5 s: kind 3 twice each; 8.0 s: kind 5 once.
  const struct {
    int32_t clock, kind, members, choice;
    float y;
  } want[] = {{60, 4, 1, 0, 391.0f},  {60, 4, 1, 0, 103.0f},  {300, 3, 1, 0, 439.0f},
              {300, 3, 1, 3, 114.0f}, {330, 3, 1, 0, 439.0f}, {330, 3, 1, 3, 114.0f},
              {480, 5, 4, 0, 266.0f}};
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_spawned[i].clock, want[i].clock);
    EXPECT_EQ(g_spawned[i].kind, want[i].kind);
    EXPECT_EQ(g_spawned[i].params.memberCount, want[i].members);
    EXPECT_EQ(g_spawned[i].params.choice, want[i].choice);
    EXPECT_EQ(g_spawned[i].params.y, want[i].y);
  }
  EXPECT_EQ(g_spawned.size(), 7u);
}

TEST_F(TimelineTest, RowsDueTogetherFireOnConsecutiveFrames) {
  // Start late: every row up to 8 s is due at once and they come one a frame.
  SpawnClock = 600;
  Play(0, 4);
  ASSERT_EQ(g_spawned.size(), 7u);
  const int32_t clocks[] = {600, 600, 601, 601, 602, 602, 603};
  for (size_t i = 0; i < std::size(clocks); ++i) EXPECT_EQ(g_spawned[i].clock, clocks[i]) << i;
}

TEST_F(TimelineTest, SecondScheduleRepeatsFromTheSwitchTime) {
  for (int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    SetUp();
    FrameRate = rate;
    const int32_t switchFrame = 127 * rate;
    SpawnClock = switchFrame - 1;
    TimelineRow = StageSpawns(0).first.count;  // the first schedule has run out
    std::vector<int32_t> seen;
    for (int i = 0; i < 30 * rate; ++i) {
      const size_t before = g_spawned.size();
      const int32_t clock = SpawnClock;
      RunRoundTimeline(0);
      if (g_spawned.size() != before) seen.push_back(clock);
      ++SpawnClock;
    }
    // Rows at 130, 134 and 136 s; after the last the clock goes back to the switch.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], 130 * rate);
    EXPECT_EQ(seen[1], 134 * rate);
    EXPECT_EQ(seen[2], 136 * rate);
    EXPECT_EQ(seen[3], 130 * rate);  // again, once the clock went back to the switch time
  }
}

TEST_F(TimelineTest, SecondScheduleEndSetsTheClockBack) {
  SpawnClock = 136 * 60;
  TimelinePhase = 1;
  TimelineRow = 2;
  RunRoundTimeline(0);
  EXPECT_EQ(TimelineRow, 0);
  EXPECT_EQ(SpawnClock, 7620);
}

TEST_F(TimelineTest, ExhaustedFirstScheduleReadsNoRow) {
  TimelineRow = StageSpawns(0).first.count;
  SpawnClock = 126 * 60;
  Play(0, 60);
  EXPECT_TRUE(g_spawned.empty());
  EXPECT_EQ(TimelineRow, StageSpawns(0).first.count);
}

TEST(SpawnTables, CountsSwitchTimesAndShape) {
  const int32_t switchTime[] = {127, 156, 163, 215, 265, 268, 265, 127, 185, 220, 213, 199};
  const int32_t first[] = {54, 46, 64, 83, 114, 124, 78, 54, 68, 101, 95, 58};
  const int32_t second[] = {3, 8, 12, 12, 11, 10, 4, 3, 10, 3, 12, 5};
  for (int s = 0; s < kSpawnStages; ++s) {
    SCOPED_TRACE(s);
    const StageSpawnTable& t = StageSpawns(s);
    EXPECT_EQ(t.switchTime, switchTime[s]);
    ASSERT_EQ(t.first.count, first[s]);
    ASSERT_EQ(t.second.count, second[s]);
    // The first schedule's rows rise within the stage's length, the second's lie after the
    // switch time; every row has its parameter blocks.
    for (int i = 0; i < t.first.count; ++i) {
      EXPECT_LT(t.first.rows[i].time, static_cast<float>(t.switchTime));
      if (i > 0) {
        EXPECT_GE(t.first.rows[i].time, t.first.rows[i - 1].time);
      }
      EXPECT_EQ(t.first.params[i].groups, t.first.rows[i].groups);
      EXPECT_GE(t.first.rows[i].kind, 1);
      EXPECT_LE(t.first.rows[i].kind, 34);
    }
    for (int i = 0; i < t.second.count; ++i) {
      EXPECT_GT(t.second.rows[i].time, static_cast<float>(t.switchTime));
      EXPECT_EQ(t.second.params[i].groups, t.second.rows[i].groups);
    }
  }
}

class FireLevelTest : public TimelineTest {};

TEST_F(FireLevelTest, ThresholdsAtSixtyAndFiftyHertz) {
  const struct {
    int stage, level, rounds;
    int32_t seconds[kFireThresholds];
  } cases[] = {
      {0, 0, 0, {60, 180, 360, 540, 720}},
      {0, 2, 0, {180, 480, 960, 1440, 1920}},
      {3, 2, 8, {0, 240, 720, 1200, 1680}},  // eight rounds: 180 s earlier, 30 - 180 floored
      {9, 1, 8, {0, 120, 240, 480, 720}},    // stage 8 and up take no correction
      {7, 1, 0, {0, 0, 0, 0, 0}},
      {2, 0, 16, {0, 0, 0, 120, 300}},       // 16 rounds: 360 s earlier
  };
  for (int rate : {60, 50}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << rate << " Hz stage " << c.stage << " level " << c.level);
      FrameRate = rate;
      StageIndex = c.stage;
      GameLevel = c.level;
      RoundCount = c.rounds;
      SetupFireLevels();
      EXPECT_EQ(FireLevel, -1);
      for (int k = 0; k < kFireThresholds; ++k) EXPECT_EQ(FireThresholds[k], c.seconds[k] * rate) << k;
    }
  }
}

TEST_F(FireLevelTest, ClimbsOneStepPerCallAfterEachThreshold) {
  for (int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    FrameRate = rate;
    StageIndex = 0;
    GameLevel = 0;
    StageClock = 0;
    SetupFireLevels();
    std::vector<int32_t> rises;
    int last = FireLevel;
    for (StageClock = 1; StageClock <= 800 * rate; ++StageClock) {
      if (AdvanceFireLevel() != last) {
        rises.push_back(StageClock);
        last = FireLevel;
      }
    }
    const std::vector<int32_t> want = {60 * rate + 1, 180 * rate + 1, 360 * rate + 1,
                                       540 * rate + 1, 720 * rate + 1};
    EXPECT_EQ(rises, want);
    EXPECT_EQ(FireLevel, 4);
  }
}

TEST_F(FireLevelTest, ShipLossDropsToTheFirstPassedThreshold) {
  StageIndex = 0;
  SetupFireLevels();
  Ship.weapon1 = 1;
  AddShotHeadStart();
  StageClock = 400 * 60;  // beyond the third threshold
  for (int i = 0; i < 3; ++i) AdvanceFireLevel();
  ASSERT_EQ(FireLevel, 2);
  ResetFireLevel();
  EXPECT_EQ(FireLevel, 0);
  EXPECT_EQ(FireHeadStart, 0);
  AdvanceFireLevel();
  EXPECT_EQ(AdvanceFireLevel(), 2);
  // In CHALLENGE play, and at clock 0, there is no fire.
  PlayMode = kChallengePlay;
  ResetFireLevel();
  EXPECT_EQ(FireLevel, -1);
  PlayMode = kNormalPlay;
  StageClock = 0;
  ResetFireLevel();
  EXPECT_EQ(FireLevel, -1);
}

TEST_F(FireLevelTest, HeadStartsBringThresholdsForward) {
  const struct {
    int shot, bomb, engine;
    int32_t seconds;
  } cases[] = {{0, 6, 0, 0}, {1, 6, 0, 60}, {5, 12, 3, 90 + 180 + 30}, {3, 7, 4, 70 + 35 + 45},
               {2, 6, 5, 35}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shot << "/" << c.bomb << "/" << c.engine);
    Ship.weapon1 = c.shot;
    Ship.weapon2 = c.bomb;
    Ship.engine = c.engine;
    SetFireHeadStart();
    EXPECT_EQ(FireHeadStart, c.seconds * 60);
  }
  Ship.weapon1 = 5;
  Ship.weapon2 = 12;
  Ship.engine = 3;
  SetFireHeadStart();
  ReduceFireHeadStart(12);
  EXPECT_EQ(FireHeadStart, (90 + 30) * 60);
  ReduceFireHeadStart(6);  // the default bomb gives nothing to take
  EXPECT_EQ(FireHeadStart, (90 + 30) * 60);
  ReduceFireHeadStart(5);
  ReduceFireHeadStart(5);  // floored at 0
  EXPECT_EQ(FireHeadStart, 0);

  // A head start larger than a threshold makes it count as 0: level 0 -> 1 at once.
  StageIndex = 0;
  StageClock = 100 * 60;
  SetupFireLevels();
  ASSERT_EQ(FireLevel, 0);
  FireHeadStart = 200 * 60;
  EXPECT_EQ(AdvanceFireLevel(), 1);
}

}  // namespace
