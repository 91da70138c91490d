// The pit in a whole race on course 0 of the sample disc: the single race starts in the pit with
// the crew at work (jack up, wheels off, joined at frame 340) and releases the car once the crew
// has finished; on a later lap the pit line sends the car down the pit lane, where it stops, the
// crew does the whole stop and the car leaves again.
#include <gtest/gtest.h>

#include "racer/core/fade.h"
#include "racer/core/input.h"
#include "racer/core/task.h"
#include "racer/core/tests/sound_fixture.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "racer/race/car_collision.h"
#include "racer/race/car_contact.h"
#include "racer/race/car_model.h"
#include "racer/race/pit.h"
#include "racer/race/pit_links.h"
#include "racer/race/race_draw.h"
#include "racer/race/tests/car_model_fixture.h"
#include "racer/race/tests/course_fixture.h"
#include "racer/race/tests/race_fixture.h"
#include "tools/mkdisc/racer_pit.h"
#include "tools/mkdisc/racer_signal.h"

namespace {

class RacePit : public coursetest::CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    for (const mkdisc::CourseFile& f : carmodeltest::CarFiles()) disc_->files["cdrom0:\\" + f.path + ";1"] = f.data;
    disc_->files["cdrom0:\\ZEPT\\DATA\\SIGNAL\\SIGNAL.PAC;1"] = mkdisc::RacerSignalPack();
    disc_->files["cdrom0:\\ZEPT\\DATA\\PIT\\PIT.PAC;1"] = mkdisc::RacerPitPack();
    PutCourse(0);
    files_ = disc_->files;
    racetest::InstallRaceStandIns();
    WirePitLinks();
    SoundLinks.bgm_volume = [] { return kSoundOptionDefault; };
    SoundLinks.se_volume = [] { return kSoundOptionDefault; };
    CarCollisionLinks.gate_get_count = [](int32_t* n) { *n = 0; };
    CarCollisionLinks.ys_get_count = [](int32_t* n) { *n = 0; };
    CarCollisionLinks.sya_get_count = [](int32_t* n) { *n = 0; };
    CarContactLinks.yashi_check_hit = [] {};
    CarModelLinks.race_status = Car_RaceStatus;
  }
  void TearDown() override {
    CarCollisionLinks = {};
    CarContactLinks = {};
    CarModelLinks = {};
    RaceDrawLinks = {};
    RaceLinks = {};
    SignalLinks = {};
    SoundLinks = {};
    CourseTest::TearDown();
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
  decltype(qdxtest::FakeDisc::files) files_;
};

TEST_F(RacePit, SingleRaceOnCourse0StartsInThePitAndStopsThereOnALaterLap) {
  srvtest::Disc disc = sndtest::MakeDisc("race-pit");
  auto run = srvtest::Run(disc, [this] {
    Sound_LoadModules();
    Sound_Init();
    qdxtest::InstallFakeDisc().files = files_;
    Body();
  });
  EXPECT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
}

void RacePit::Body() {
  QdxCore_Init();
  RhmTexMgr_Init();
  ModelCache_Reset();
  CurrentPack = nullptr;
  Light_Reset();
  Settings s{};
  s.ints[kSetPlayMode] = kPlaySingle;
  s.ints[kSetCourse] = 0;
  s.ints[kSetLaps] = 3;
  s.ints[kSetDifficulty] = 1;
  s.ints[kSetTransmission0] = 1;
  Settings_Put(&s);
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

  // A later lap: the pit line sends the car into the pit lane and calls the crew; the car then
  // stands at its stop as the pit-lane driver leaves it on arrival.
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
  Car_SetPosition(car, stop);
  car->speed = 0;
  car->pitMode = 2;
  RunUntil(1, [] { return false; });
  EXPECT_EQ(pit->crewMotion, kPitMotionWorking) << "the crew starts once the car stands";
  const int work = RunUntil(700, [car] { return car->pitMode == 0; });
  EXPECT_EQ(work, int(mkdisc::kPitWorkFrames[0]) + 1) << "the whole stop of crew member 0";
  EXPECT_NE(Race.results[0].flags & kResultTimeExtended, 0u);
  EXPECT_EQ(Music.requested, kRaceMusicPitOut);
  Race_Teardown(&Race);
  Input.pressure_present[0] = 0;
  EXPECT_EQ(Race.pit, nullptr);
  ModelCache_Reset();
}

}  // namespace
