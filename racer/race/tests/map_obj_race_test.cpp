// A race on course 1 of the sample disc with its course objects, through the program's wiring:
// the models loaded from "MAPOBJ.PAC" at the set-up, every type created, updated by its race
// process while the cars race, made again by a restart, and everything released at the teardown
// with the heap back at its level.
#include <gtest/gtest.h>

#include "host/racer/racer_wiring.h"
#include "racer/core/fade.h"
#include "racer/core/input.h"
#include "racer/core/task.h"
#include "racer/core/tests/sound_fixture.h"
#include "racer/frontend/mCF_PackLoad.h"
#include "racer/race/map_obj.h"
#include "racer/race/map_obj_fixtures.h"
#include "racer/race/map_obj_props.h"
#include "racer/race/race_light.h"
#include "racer/race/tests/car_model_fixture.h"
#include "racer/race/tests/course_fixture.h"
#include "racer/race/tests/race_fixture.h"
#include "tools/mkdisc/racer_mapobj.h"
#include "tools/mkdisc/racer_obj_paths.h"
#include "tools/mkdisc/racer_signal.h"

namespace {

class MapObjRace : public coursetest::CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    for (const mkdisc::CourseFile& f : carmodeltest::CarFiles()) disc_->files["cdrom0:\\" + f.path + ";1"] = f.data;
    disc_->files["cdrom0:\\ZEPT\\DATA\\SIGNAL\\SIGNAL.PAC;1"] = mkdisc::RacerSignalPack();
    disc_->files["cdrom0:\\ZEPT\\DATA\\MAPOBJ\\MAPOBJ.PAC;1"] = mkdisc::RacerMapObjPack();
    for (const mkdisc::CourseFile& f : mkdisc::RacerObjPathFiles()) disc_->files["cdrom0:\\" + f.path + ";1"] = f.data;
    PutCourse(1);
    files_ = disc_->files;
    // The program's wiring, with the race's stand-ins for the front end's scenes and the pit,
    // and the course objects' slots as wired.
    WireRacer();
    const RaceLinkTable wired = RaceLinks;
    racetest::InstallRaceStandIns();
    RaceLinks.load_map_obj = wired.load_map_obj;
    RaceLinks.add_map_obj_task = wired.add_map_obj_task;
    RaceLinks.create_map_obj = wired.create_map_obj;
    RaceLinks.release_map_obj = wired.release_map_obj;
    RaceLinks.gate_set_state = wired.gate_set_state;
    SoundLinks.bgm_volume = [] { return kSoundOptionDefault; };
    SoundLinks.se_volume = [] { return kSoundOptionDefault; };
    Light_Reset();
  }
  void TearDown() override {
    UnwireRacer();
    CourseTest::TearDown();
  }
  void Body();
  decltype(qdxtest::FakeDisc::files) files_;
};

TEST_F(MapObjRace, TheObjectsLiveFromTheSetUpToTheTeardown) {
  srvtest::Disc disc = sndtest::MakeDisc("map-obj-race");
  auto run = srvtest::Run(disc, [this] {
    Sound_LoadModules();
    Sound_Init();
    qdxtest::InstallFakeDisc().files = files_;
    Body();
  });
  EXPECT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
}

void MapObjRace::Body() {
  Settings s{};
  s.ints[kSetPlayMode] = kPlaySingle;
  s.ints[kSetCourse] = 1;
  s.ints[kSetLaps] = 3;
  s.ints[kSetDifficulty] = 1;
  racetest::StartMachineRace(s);
  const int before = InUse();

  Race = RaceState{};
  Race_Reset(&Race);
  Race_Setup(&Race);
  EXPECT_EQ(Race.processes[kRaceProcCourseObjects], 4) << "after phase, pause, race, course animation";
  EXPECT_EQ(mCF_MapObjSet.count, 15) << "course 1's object models";
  EXPECT_EQ(ObjYz.count, 33);
  EXPECT_EQ(ObjGate.count, 1);
  EXPECT_EQ(ObjYs.count, 7);
  EXPECT_EQ(ObjYashi.count, 21);
  EXPECT_EQ(ObjYaMi.count, 68);
  EXPECT_EQ(ObjKan.count, 1);
  EXPECT_EQ(ObjSya.count, 0) << "course 0 only";
  for (const ObjSet* set : {&ObjYz, &ObjGate, &ObjYs, &ObjYashi, &ObjYaMi, &ObjKan}) {
    for (int32_t i = 0; i < set->count; ++i) ASSERT_NE(set->items[i].model0, nullptr);
  }
  EXPECT_NE(ObjYashi.items[0].model1, nullptr) << "the far palm";
  EXPECT_NE(ObjYashi.items[0].model0->animation, nullptr) << "the palms sway";

  Input.pressure_present[0] = 1;
  const Vec4 yaMiStart = ObjYaMi.items[0].pos;
  const float turned = ObjKan.items[0].angles.z;
  ObjWindow = ObjSectionWindow{};  // as the program starts
  for (int frame = 0; frame < 400; ++frame) {
    Task_UpdateAll();
    // The race draw leaves the window of the player's car.
    ObjWindow.current[0] = Race.cars[0].section;
    ObjWindow.next[0] = (Race.cars[0].section + 1) % Race.courseRecord->sectionCount;
    Fade_Update();
  }
  EXPECT_EQ(Race.phase, kPhaseRacing);
  EXPECT_EQ(ObjYaMi.items[0].visible, 0) << "hidden by the first update in section 0";
  EXPECT_EQ(ObjYaMi.items[0].pos.x, yaMiStart.x);
  EXPECT_EQ(ObjKan.items[0].angles.z, turned) << "the windmill's section is not near the start";

  // A restart makes the objects again in the same arrays.
  ObjInstance* cones = ObjYz.items;
  ObjYz.items[0].state = 1;
  ObjYz.items[0].pos.x += 10;
  Race_Restart(&Race);
  EXPECT_EQ(ObjYz.items, cones);
  EXPECT_EQ(ObjYz.items[0].state, 0);
  EXPECT_EQ(ObjYz.items[0].pos.x, ObjYz.items[0].basePos.x);
  EXPECT_EQ(ObjYaMi.items[0].visible, 1);

  Race_Teardown(&Race);
  Input.pressure_present[0] = 0;
  EXPECT_EQ(ObjYz.items, nullptr);
  EXPECT_EQ(ObjYz.count, 0);
  EXPECT_EQ(ObjYashi.items, nullptr);
  EXPECT_EQ(mCF_MapObjSet.count, 0);
  EXPECT_EQ(mCF_MapObjSet.models, nullptr);
  ModelCache_Reset();
  EXPECT_EQ(InUse(), before);
}

}  // namespace
