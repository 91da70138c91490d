// The pit in a whole race on course 0 of the sample disc: the single race starts in the pit with
// the crew at work (jack up, wheels off, joined at frame 340) and releases the car once the crew
// has finished; on a later lap the pit line sends the car down the pit lane, where it stops, the
// crew does the whole stop and the car leaves again.
#include <gtest/gtest.h>

#include "racer/core/fade.h"
#include "racer/core/input.h"
#include "racer/core/task.h"
#include "racer/race/pit.h"
#include "racer/race/pit_links.h"
#include "racer/race/tests/race_disc_fixture.h"

namespace {

class RacePit : public racetest::RaceOnDisc {
 protected:
  void SetUp() override {
    RaceOnDisc::SetUp();
    Prepare(0);
    WirePitLinks();
  }
  void Body();
  // Race frames until `done` holds (at most `limit`); the frames run.
  template <class F>
  int RunUntil(int limit, F done) {
    int n = 0;
    for (; n < limit && !done(); ++n) {
      Task_UpdateAll();
      Fade_Update();
    }
    return n;
  }
};

TEST_F(RacePit, SingleRaceOnCourse0StartsInThePitAndStopsThereOnALaterLap) {
  RunOnMachine("race-pit", [this] { Body(); });
}

void RacePit::Body() {
  StartRace(kPlaySingle, 0, 0);
  Race = RaceState{};
  Race_Reset(&Race);
  Race_Setup(&Race);
  ASSERT_NE(Race.cars, nullptr);
  PitRecord* pit = static_cast<PitRecord*>(Race.pit);
  ASSERT_NE(pit, nullptr) << "course 0 has the pit";
  EXPECT_EQ(Race.companion, nullptr) << "only course 2 has the figures";
  CarRecord* car = &Race.cars[0];
  ASSERT_EQ(car->kind, kCarPlayer);

  // The pit start: the car on its stop point, the crew joined at frame 340 of the work.
  Vec4 stop;
  Car_GetPitStopPoint(car, &stop);
  EXPECT_EQ(car->pitMode, 3);
  EXPECT_EQ(pit->basePosition.x, stop.x);
  EXPECT_EQ(pit->basePosition.z, stop.z);
  EXPECT_EQ(pit->state, kPitRunning);
  EXPECT_EQ(pit->crewMotion, kPitMotionWorking);
  EXPECT_EQ(pit->crew[0].frame, 340);
  EXPECT_EQ(pit->jackUp, 1);
  EXPECT_EQ(pit->tyreInHand[1], 1) << "the new tyre of wheel 0 is in hand";

  Input.pressure_present[0] = 1;
  RunUntil(3, [] { return false; });
  EXPECT_EQ(Race.carModels->entries[0].wheelMask & 0xFu, 0u) << "the wheels are off the car at frame 340";
  EXPECT_LT(car->matrix.row[3].y, stop.y) << "the car stands jacked up";
  // Crew member 0 works 540 frames: 200 frames after joining, the crew is done and the car free.
  const int released = RunUntil(600, [car] { return car->pitMode == 0; }) + 3;
  EXPECT_EQ(released, int(mkdisc::kPitWorkFrames[0]) + 1 - 340 + 1);
  EXPECT_EQ(Race.carModels->entries[0].wheelMask & 0xFu, 0xFu) << "the wheels are back on";
  Task_UpdateAll();
  EXPECT_EQ(pit->crewMotion, kPitMotionNone) << "the car at its stop point idles the pit";
  EXPECT_EQ(pit->state, kPitIdle);
  EXPECT_EQ(pit->jackUp, 0);

  // A later lap: the pit line sends the car into the pit lane and calls the crew; the pit-lane
  // driver brings the car from the lane's start to its stop.
  // The car at the lane's start, rolling.
  Vec4 start{};
  ASSERT_NE(Path_GetPoint(car->pathLines[kCarLinePitStop].line, &start, 0), nullptr);
  start.w = 1;
  Car_SetPosition(car, start);
  car->pathLines[kCarLinePitStop].point = 0;
  car->speed = 40.0f / 209.0f;
  car->lineHits = 1;
  car->courseDirection = 1;
  Lap_CrossPitLine(car, car->lapPhase + 1);
  EXPECT_EQ(pit->state, kPitStart);
  EXPECT_EQ(pit->crewMotion, kPitMotionWaiting);
  EXPECT_EQ(car->pitMode, 1);
  EXPECT_EQ(Music.requested, kRaceMusicPitIn);
  RunUntil(2, [] { return false; });
  EXPECT_EQ(pit->state, kPitRunning);
  EXPECT_EQ(pit->crewMotion, kPitMotionWaiting) << "the crew waits for the car";
  const int arrived = RunUntil(900, [car] { return car->pitMode == 2; });
  ASSERT_LT(arrived, 900) << "the car reaches its stop";
  EXPECT_NEAR(Car_Position(car).z, stop.z, 12.0f);
  RunUntil(1, [] { return false; });
  EXPECT_EQ(pit->crewMotion, kPitMotionWorking) << "the crew starts once the car stands";
  // The crew began in the frame the car arrived, one frame before the one just run.
  const int work = RunUntil(700, [car] { return car->pitMode == 0; });
  EXPECT_EQ(work + 1, int(mkdisc::kPitWorkFrames[0]) + 1) << "the whole stop of crew member 0";
  EXPECT_NE(Race.results[0].flags & kResultTimeExtended, 0u);
  EXPECT_EQ(Music.requested, kRaceMusicPitOut);
  Race_Teardown(&Race);
  Input.pressure_present[0] = 0;
  EXPECT_EQ(Race.pit, nullptr);
  ModelCache_Reset();
}

}  // namespace
