// The race phases frame by frame: the fade-in, the wait for the start signal and the release of
// the cars at its zero; the goal through its pages to the scene flow; the record that sends the
// player to the name entry; and the attract demo moving the Settings on to the next course.
#include <gtest/gtest.h>

#include <utility>

#include "racer/core/fade.h"
#include "racer/race/tests/race_fixture.h"

namespace {

using racetest::FrontLog;
using Step = std::pair<int, int32_t>;  // frame, the phase it entered

class RacePhases : public racetest::RaceLogicTest {
 protected:
  // One frame as the race task runs it: the phase process, the race's clock, the fade.
  void Frame() {
    Race_RunPhase(0);
    if (Race.phase >= kPhaseSignal && Race.phase <= kPhaseRacing) Race_Clock(&Race);
    else Signal_Update(&Race.signal);
    Fade_Update();
  }
  // Frames until `done` (at most `limit`), logging each phase change.
  template <class F>
  void RunUntil(F done, int limit = 2000) {
    for (int f = 0; f < limit && !done(); ++f) {
      const int32_t before = Race.phase;
      ++frame_;
      Frame();
      if (Race.phase != before) steps_.push_back({frame_, Race.phase});
    }
  }
  void StartRace(int32_t type) {
    MakeRace(type, 2, 3);
    Fade_Reset();
    Race.phase = kPhaseStart;
    Signal_Setup(&Race.signal, kSignalNumbers);
    Signal_SetState(&Race.signal, kSignalArmed);
  }
  int frame_ = 0;
  std::vector<Step> steps_;
};

TEST_F(RacePhases, FadeInThenTheSignalThenRacing) {
  StartRace(kPlaySingle);
  int released = -1;
  RunUntil([&] {
    if (released < 0 && cars_[1].controlState == kCarRacing) released = frame_;
    return Race.phase == kPhaseRacing;
  });
  // Phase 0 fades in over 12 frames and starts the countdown of 4 s (240 frames); the cars are
  // released in the frame after the countdown reached 0.
  EXPECT_EQ(steps_, (std::vector<Step>{{1, kPhaseFadeIn}, {13, kPhaseSignal}, {241, kPhaseRacing}}));
  EXPECT_EQ(cars_[0].controlState, kCarRacing);
  EXPECT_EQ(released, 241) << "no car moved before the racing phase";
  EXPECT_EQ(Music.requested, RaceStartMusic[RaceCourseClass[1]]);
  EXPECT_EQ(racetest::QueuedEffects(), (std::vector<int>{20, 41, 42, 43, 44})) << "course 1: the start cue, then the beeps";
  EXPECT_EQ(Race.timeLimit, 100.0f - kFrameSeconds - kFrameSeconds) << "the clock runs from the countdown's 0 only";
}

TEST_F(RacePhases, GoalPagesLeadToModeSelect) {
  StartRace(kPlaySingle);
  Race.phase = kPhaseRacing;
  Race_SetPhase(&Race, kPhaseGoal);
  RunUntil([] { return Race.phase == kPhaseGoalPage; });
  RunUntil([] { return false; }, 5);
  EXPECT_EQ(Race.phase, kPhaseGoalPage) << "waits for the goal page";
  racetest::GoalShown = 1;
  RunUntil([] { return Race.phase == kPhaseTimeOverPage; });
  racetest::TimeOverShown = 1;
  RunUntil([] { return !FrontLog.empty() && FrontLog.back() == "dispatch"; });
  std::vector<int32_t> phases;
  for (const Step& s : steps_) phases.push_back(s.second);
  EXPECT_EQ(phases, (std::vector<int32_t>{kPhaseGoalPage, kPhaseTimeOver, kPhaseTimeOverPage, kPhaseFadeOut,
                                          kPhaseDecide, kPhaseOver}));
  EXPECT_EQ(FrontLog, (std::vector<std::string>{"next 3", "dispatch"}));
  EXPECT_EQ(Race.results[0].flags, 0u) << "the time-over phase clears the end page's mark";
}

TEST_F(RacePhases, ARecordLapGoesToNameEntry) {
  for (int32_t lapRecord : {0, 1}) {
    SetUp();
    StartRace(kPlaySingle);
    racetest::LapRank = lapRecord;
    racetest::GoalShown = 1;
    Race.phase = kPhaseGoalPage;
    Frame();
    EXPECT_EQ(Race.phase, lapRecord ? kPhaseFadeOut : kPhaseTimeOver);
    EXPECT_EQ(FrontLog, lapRecord ? std::vector<std::string>{"next 7"} : std::vector<std::string>{});
  }
}

TEST_F(RacePhases, AttractRaceEndsAfterItsTimeOnTheNextCourse) {
  Settings s{};
  s.ints[kSetPlayMode] = kPlayAttract;
  s.ints[kSetCourse] = 5;
  s.ints[kSetLaps] = 3;
  Settings_Put(&s);
  StartRace(kPlayAttract);
  Signal_Setup(&Race.signal, kSignalNone);
  Race.phase = kPhaseRacing;
  Race.timeLimit = 0.0f;
  RunUntil([] { return Race.phase == kPhaseOver; });
  std::vector<int32_t> phases;
  for (const Step& st : steps_) phases.push_back(st.second);
  EXPECT_EQ(phases, (std::vector<int32_t>{kPhaseFadeOut, kPhaseDecide, kPhaseOver}));
  EXPECT_EQ(FrontLog, std::vector<std::string>{"next 0"});
  Settings_Get(&s);
  EXPECT_EQ(s.ints[kSetCourse], 0);
  EXPECT_EQ(s.ints[kSetLaps], 0);
  EXPECT_EQ(s.ints[kSetTransmission0], 1);
  EXPECT_GE(s.ints[kSetCar0], 0);
  EXPECT_LT(s.ints[kSetCar0], 5);
  EXPECT_GE(s.ints[kSetColour0], 0);
  EXPECT_LT(s.ints[kSetColour0], 8);
}

}  // namespace
