// The race's rules frame by frame: the standings with ties, the clock held by the start signal,
// the capped lap timers and time limit, the time bonus, and the lap lines by kind with the flags,
// music requests and sound effects they leave.
#include <gtest/gtest.h>

#include "racer/race/tests/race_fixture.h"

namespace {

using racetest::FrontLog;
using racetest::QueuedEffects;

class RaceRules : public racetest::RaceLogicTest {};

// Sorting has to be stable for equal progress, or two cars level on the course could swap places
// from frame to frame. In {-2, 0, -1, 0, 4} car 4 leads, cars 1 and 3 tie at 0 and keep index
// order, then come car 2 at -1 and car 0 at -2.
TEST_F(RaceRules, StandingsByDescendingProgressWithTiesToTheLowerIndex) {
  struct Case {
    std::vector<float> progress;
    std::vector<int32_t> order;
  };
  const Case cases[] = {
      {{10, 30, 20}, {1, 2, 0}},
      {{5, 5, 5, 5}, {0, 1, 2, 3}},
      {{1, 9, 9, 3}, {1, 2, 3, 0}},
      {{7}, {0}},
      {{-2, 0, -1, 0, 4}, {4, 1, 3, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.progress));
    MakeRace(kPlaySingle, int32_t(c.progress.size()), 3);
    for (size_t i = 0; i < c.progress.size(); ++i) cars_[i].courseProgress = c.progress[i];
    Race_Standings(&Race);
    for (size_t p = 0; p < c.order.size(); ++p) {
      EXPECT_EQ(RaceStandings[p], c.order[p]);
      // The two results are inverse maps: RaceStandings goes from place to car, racePosition from
      // car to place, both counted from 0. For {10, 30, 20} the standings are 1, 2, 0, so car 0
      // has racePosition 2.
      EXPECT_EQ(cars_[size_t(c.order[p])].racePosition, int16_t(p));
    }
  }
}

TEST_F(RaceRules, ClockWaitsForTheSignalThenCountsAndCaps) {
  MakeRace(kPlayStage, 2, 3);
  Signal_Setup(&Race.signal, kSignalNone);
  Signal_SetState(&Race.signal, kSignalCounting);
  int frames = 0;
  // The exact comparison relies on the countdown landing on 0 and not stepping past it; otherwise
  // the loop would not end here.
  while (Race.signal.countdown != 0.0f) {
    EXPECT_EQ(Race.timeLimit, 100.0f) << "frame " << frames;
    EXPECT_EQ(Race.lapTimer[0], 0.0f) << "frame " << frames;
    Race_Clock(&Race);
    ++frames;
  }
  EXPECT_EQ(frames, 240);
  // Race_Clock advances the signal before it tests it, so the 240th call both ends the countdown
  // and takes the first frame off the limit. Swapping those steps would start the clock a frame
  // late.
  EXPECT_EQ(Race.timeLimit, 100.0f - kFrameSeconds) << "the frame the countdown reaches 0 counts";
  EXPECT_EQ(Race.lapTimer[1], kFrameSeconds);

  // Lap timers stop at 6000 s; a finished car's timer stands still; a stopped clock holds the limit.
  Race.lapTimer[0] = 5999.999f;
  cars_[1].lapsDone = 3;  // finished
  Race.lapTimer[1] = 12.0f;
  // Stopping the clock holds the time limit alone: car 0's lap timer still runs in this call, from
  // 5999.999 past 6000, and is cut to the cap.
  Race.clockStopped = 1;
  Race_Clock(&Race);
  EXPECT_EQ(Race.lapTimer[0], kRaceLapTimerCap);
  EXPECT_EQ(Race.lapTimer[1], 12.0f);
  EXPECT_EQ(Race.timeLimit, 100.0f - kFrameSeconds);
  EXPECT_EQ(Race.phase, kPhaseRacing);
}

TEST_F(RaceRules, TimeLimitReachingZeroIsTheTimeOverOfEveryCar) {
  MakeRace(kPlayStage, 3, 3);
  cars_[2].lapsDone = 3;  // finished cars get the flag too
  // Less than one frame's time is left, so a single call crosses zero and has to clamp the limit.
  Race.timeLimit = 0.01f;
  Race_Clock(&Race);
  EXPECT_EQ(Race.timeLimit, 0.0f) << "never below 0";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Race.results[i].flags, kResultTimeOver) << "car " << i;
  EXPECT_EQ(Race.phase, kPhaseTimeOver);
  EXPECT_EQ(Race.previousPhase, kPhaseRacing);
  EXPECT_EQ(Race.outcome, kRaceOutcomeTimeOver);
  EXPECT_EQ(Music.requested, kRaceMusicTimeOver);
}

TEST_F(RaceRules, TimeBonusRoundsToWholeSecondsAndStopsAt999) {
  struct Case {
    float limit;
    int32_t courseClass;
    float want;
  };
  // The limit is rounded, halves upwards, and the class adds 11, 14 or 15 s for classes 0, 1 and
  // 2. So 10.4 gives 10 + 11 = 21 and 10.5 gives 11 + 11 = 22, while 990 + 15 = 1005 is cut to
  // 999.
  const Case cases[] = {{10.4f, 0, 21.0f}, {10.5f, 0, 22.0f}, {0.0f, 1, 14.0f},
                        {30.2f, 2, 45.0f}, {990.0f, 2, 999.0f}, {998.7f, 1, 999.0f}};
  for (const Case& c : cases)
    EXPECT_EQ(Race_AddTimeBonus(c.limit, c.courseClass), c.want) << c.limit << " class " << c.courseClass;
  EXPECT_EQ(Race_Milliseconds(1.5f), 1500u);
  // Milliseconds are truncated: a frame is about 16.67 ms and gives 16, not 17.
  EXPECT_EQ(Race_Milliseconds(kFrameSeconds), 16u);
}

TEST_F(RaceRules, LapLinesByKind) {
  struct Case {
    const char* what;
    int32_t raceType;
    int32_t car;       // 0 player, 1 computer
    int32_t kind;      // line kind
    int32_t line;      // line number crossed
    int32_t lapsDone;  // before
    // Counted from 0, so 0 is the leader; in the two-player finish row, position 1 gets neither
    // bonus nor music.
    int32_t position;  // race position
    int32_t stopped;   // clock stopped
    // Expected:
    uint32_t flags;
    // A 0 means that the crossing requests no music.
    int32_t music;
    std::vector<int> effects;
    float timeLimit;
    uint32_t laps;  // lap-list entries
    int32_t phase;
  };
  // Course 1: class 1, 14 s bonus; race of 3 laps from 100 s.
  const Case cases[] = {
      {"finish, off the expected line", kPlaySingle, 0, 0, 2, 0, 0, 0, 0, 0, {}, 100, 0, kPhaseRacing},
      {"finish, first lap", kPlaySingle, 0, 0, 0, 0, 0, 0, kResultLap | kResultTimeExtended, 9, {}, 114, 1,
       kPhaseRacing},
      {"finish, into the last lap", kPlaySingle, 0, 0, 0, 1, 0, 0, kResultLap | kResultTimeExtended, 10, {23},
       114, 1, kPhaseRacing},
      {"finish, clock stopped: no bonus", kPlaySingle, 0, 0, 0, 0, 0, 1, kResultLap | kResultTimeExtended, 9,
       {}, 100, 1, kPhaseRacing},
      {"finish, goal", kPlayStage, 0, 0, 0, 2, 0, 0, kResultGoal, 15, {}, 100, 1, kPhaseGoal},
      {"finish, computer car", kPlaySingle, 1, 0, 0, 0, 0, 0, 0, 0, {}, 100, 1, kPhaseRacing},
      {"finish, two players, not leading", kPlayTwoPlayer, 0, 0, 0, 0, 1, 0, kResultLap, 0, {}, 100, 1,
       kPhaseRacing},
      {"checkpoint", kPlaySingle, 0, 1, 0, 2, 0, 0, kResultTimeExtended, 6, {25}, 114, 0, kPhaseRacing},
      {"checkpoint, computer car", kPlaySingle, 1, 1, 0, 0, 0, 0, 0, 0, {}, 100, 0, kPhaseRacing},
      {"checkpoint, off the expected line", kPlaySingle, 0, 1, 1, 0, 0, 0, 0, 0, {}, 100, 0, kPhaseRacing},
      {"pit line, into the pit lane", kPlaySingle, 0, 2, 1, 0, 0, 0, 0, 13, {}, 100, 0, kPhaseRacing},
      {"pit line, lap counted and pit entry", kPlaySingle, 0, 2, 0, 0, 0, 0, 0, 13, {}, 100, 1, kPhaseRacing},
      {"pit line, goal", kPlaySingle, 0, 2, 0, 2, 0, 0, kResultGoal, 15, {}, 100, 1, kPhaseGoal},
      {"pit line, two players leading", kPlayTwoPlayer, 0, 2, 0, 1, 0, 0, kResultLap, 10, {23}, 114, 1,
       kPhaseRacing},
      {"trigger, computer car: nothing", kPlaySingle, 1, 3, 1, 0, 0, 0, 0, 0, {}, 100, 0, kPhaseRacing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row needs a fresh state, since the flags, music and effects compared below must come
    // from one crossing alone.
    SetUp();
    MakeRace(c.raceType, 2, 3);
    CarRecord* car = &cars_[size_t(c.car)];
    car->lapsDone = int16_t(c.lapsDone);
    car->lapPhase = 0;
    car->lineHits = 1;
    car->racePosition = int16_t(c.position);
    Race.clockStopped = c.stopped;
    Race.lapTimer[c.car] = 40.0f;
    // The call goes through the table, so the row also checks which handler sits at which line
    // kind.
    RaceLapHandlerTable.kinds[c.kind](car, c.line);
    EXPECT_EQ(Race.results[c.car].flags, c.flags);
    EXPECT_EQ(Music.requested, c.music);
    EXPECT_EQ(QueuedEffects(), c.effects);
    EXPECT_EQ(Race.timeLimit, c.timeLimit);
    EXPECT_EQ(Race.results[c.car].lap_list.count, c.laps);
    if (c.laps > 0) {
      // The list starts empty whatever lapsDone says, so the new lap is entry 0 even in the goal
      // rows. The 40 s on the timer are stored as 40000 ms, and the timer restarts from 0.
      EXPECT_EQ(Race.results[c.car].lap_list.times[0], 40000u);
      EXPECT_EQ(Race.lapTimer[c.car], 0.0f);
    }
    EXPECT_EQ(Race.phase, c.phase);
  }
}

TEST_F(RaceRules, PitEntryStopsTheClockOnlyInShortRaces) {
  // The values 9 and 10 sit on either side of the limit: a race of 9 laps stops the clock in the
  // pit, one of 10 lets it run.
  for (int32_t laps : {3, 9, 10, 20}) {
    SetUp();
    MakeRace(kPlaySingle, 1, laps);
    int pit = 0;
    Race.pit = &pit;
    cars_[0].lineHits = 1;
    Lap_CrossPitLine(&cars_[0], 1);
    EXPECT_EQ(Race.clockStopped, laps < 10 ? 1 : 0) << laps << " laps";
    EXPECT_EQ(FrontLog, std::vector<std::string>{"pit state 0"});
    EXPECT_EQ(Music.requested, kRaceMusicPitIn);
  }
}

TEST_F(RaceRules, TriggerLinesOpenAndCloseTheGate) {
  MakeRace(kPlaySingle, 1, 3);
  Lap_CrossTrigger(&cars_[0], 0);
  Lap_CrossTrigger(&cars_[0], 2);
  EXPECT_EQ(FrontLog, (std::vector<std::string>{"gate 1", "gate 0"}));
  // The replay table leaves the finish line without a handler, so code using it must test for null
  // before calling. Trigger lines share the race's handler, which keeps the gate moving in a
  // replay.
  EXPECT_EQ(RaceReplayLapHandlerTable.kinds[0], nullptr);
  EXPECT_EQ(RaceReplayLapHandlerTable.kinds[3], Lap_CrossTrigger);
}

TEST_F(RaceRules, ResultsCarryPositionTimesAndWrongWay) {
  MakeRace(kPlaySingle, 2, 3);
  cars_[0].courseProgress = 5;
  cars_[1].courseProgress = 9;
  cars_[1].courseDirection = -1;
  Race.timeLimit = 12.25f;
  Race.lapTimer[0] = 3.5f;
  // The standings must come first, because the stored position is taken from them and counted from
  // 1: car 1 leads with 9 against 5 and gets position 1.
  Race_Standings(&Race);
  Race_StoreResults(&Race);
  ResultRecord r0, r1;
  Results_Get(0, &r0);
  Results_Get(1, &r1);
  EXPECT_EQ(r0.position, 2);
  EXPECT_EQ(r1.position, 1);
  // Both times are exact in binary, so the truncation to milliseconds cannot lose one here.
  EXPECT_EQ(r0.time_limit, 12250u);
  EXPECT_EQ(r0.lap_time, 3500u);
  EXPECT_EQ(r0.flags, 0u);
  EXPECT_EQ(r1.flags, kResultBelowZero);
}

}  // namespace
