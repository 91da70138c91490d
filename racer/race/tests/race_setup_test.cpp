// A whole race on a course of the sample disc: set up from the Settings with the player and
// fifteen computer cars on the grid, run through the countdown into the racing phase, and torn
// down with the heap back at its level.
#include <cmath>

#include <gtest/gtest.h>

#include "racer/core/fade.h"
#include "racer/core/input.h"
#include "racer/core/task.h"
#include "racer/race/tests/race_run_fixture.h"

namespace {

class RaceSetup : public racetest::RaceRunTest {
 protected:
  void SetUp() override {
    RaceRunTest::SetUp();
    PrepareRace(1);
  }
  void Body();
};

TEST_F(RaceSetup, SingleRaceRunsIntoTheRaceAndTearsDownToTheHeapLevel) {
  RunOnMachine("race-setup", [this] { Body(); });
}

void RaceSetup::Body() {
  StartOnMachine(1, 3);
  if (HasFatalFailure()) return;
  const int before = InUse();

  Race = RaceState{};
  Race_Reset(&Race);
  EXPECT_EQ(Race.carCount, 16);
  EXPECT_EQ(Race.livery[0], 2);
  EXPECT_EQ(Race.livery[2], 0) << "the computer car that wore livery 2 takes the player's old one";
  Race_Setup(&Race);
  ASSERT_NE(Race.courseRecord, nullptr);
  ASSERT_NE(Race.cars, nullptr);
  ASSERT_NE(Race.signal.model, nullptr) << "course 1 has the start light";
  EXPECT_EQ(Race.signal.state, kSignalArmed);
  EXPECT_EQ(Race.processes[kRaceProcPhase], 0);
  EXPECT_EQ(Race.processes[kRaceProcPause], 1);
  EXPECT_EQ(Race.processes[kRaceProcRace], 2);
  EXPECT_EQ(Race.processes[kRaceProcCourseAnim], 3);
  EXPECT_EQ(Race.processes[kRaceProcCamera], 4);
  // Grid set 1 (course 1): the player at entry 0, car i at entry i.
  for (int32_t i : {0, 1, 7}) {
    const Vec4 want = Race_GridPoint(RaceGridTable[1][i]);
    EXPECT_NEAR(Race.cars[i].matrix.row[3].x, want.x, 0.5f) << "car " << i;
    EXPECT_NEAR(Race.cars[i].matrix.row[3].z, want.z, 0.5f) << "car " << i;
  }
  EXPECT_EQ(Race.results[3].course_class, 1);
  EXPECT_EQ(Race.results[3].car_count, 16);

  // A pad is plugged in (with every controller gone the race pauses itself once it runs).
  Input.pressure_present[0] = 1;
  int frames = 0;
  for (; frames < 400 && Race.phase != kPhaseRacing; ++frames) {
    Task_UpdateAll();
    Fade_Update();
  }
  EXPECT_EQ(frames, 241);
  EXPECT_EQ(Race.cars[5].controlState, kCarRacing);
  const Vec4 start = Race.cars[5].matrix.row[3];
  for (int i = 0; i < 120; ++i) {
    Task_UpdateAll();
    Fade_Update();
  }
  EXPECT_EQ(Race.paused, 0);
  EXPECT_GT(Race.cars[5].speed, 0.0f) << "the computer cars drive off";
  const Vec4 now = Race.cars[5].matrix.row[3];
  EXPECT_GT(std::fabs(now.z - start.z) + std::fabs(now.x - start.x), 5.0f);
  EXPECT_LT(Race.timeLimit, float(Rules_TimeLimit(kPlaySingle, 3, 1)));
  ResultRecord r;
  Results_Get(5, &r);
  EXPECT_GE(r.position, 1);
  EXPECT_LE(r.position, 16);

  Race_Teardown(&Race);
  Input.pressure_present[0] = 0;
  EXPECT_EQ(Race.cars, nullptr);
  EXPECT_EQ(Race.courseRecord, nullptr);
  EXPECT_EQ(Race.carModels, nullptr);
  EXPECT_EQ(Race.signal.model, nullptr);
  EXPECT_EQ(racetest::FrontLog.back(), "exit scene");
  ModelCache_Reset();
  EXPECT_EQ(InUse(), before);
}

}  // namespace
