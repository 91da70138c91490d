// Set-up of the tests that run a whole race from the Settings: the course tests' graphics
// machine and fake disc with the sample disc's car packs, start light, pit crew and one course,
// the front end's race links as logging stand-ins, the sound options, and no course objects
// in the cars' way. The race itself runs on the machine (the set-up waits for vertical blanks):
// RunOnMachine starts the sound modules there and calls the body.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "racer/core/tests/sound_fixture.h"
#include "racer/race/car_collision.h"
#include "racer/race/car_contact.h"
#include "racer/race/car_model.h"
#include "racer/race/race_draw.h"
#include "racer/race/tests/car_model_fixture.h"
#include "racer/race/tests/course_fixture.h"
#include "racer/race/tests/race_fixture.h"
#include "tools/mkdisc/racer_pit.h"
#include "tools/mkdisc/racer_signal.h"

namespace racetest {

class RaceOnDisc : public coursetest::CourseTest {
 protected:
  // The disc with course `course`, and the links.
  void Prepare(int32_t course) {
    for (const mkdisc::CourseFile& f : carmodeltest::CarFiles()) disc_->files["cdrom0:\\" + f.path + ";1"] = f.data;
    disc_->files["cdrom0:\\ZEPT\\DATA\\SIGNAL\\SIGNAL.PAC;1"] = mkdisc::RacerSignalPack();
    disc_->files["cdrom0:\\ZEPT\\DATA\\PIT\\PIT.PAC;1"] = mkdisc::RacerPitPack();
    PutCourse(course);
    files_ = disc_->files;
    InstallRaceStandIns();
    SoundLinks.bgm_volume = [] { return kSoundOptionDefault; };
    SoundLinks.se_volume = [] { return kSoundOptionDefault; };
    CarCollisionLinks.gate_get_count = [](int32_t* n) { *n = 0; };
    CarCollisionLinks.ys_get_count = [](int32_t* n) { *n = 0; };
    CarCollisionLinks.sya_get_count = [](int32_t* n) { *n = 0; };
    CarContactLinks.yashi_check_hit = [] {};
    CarModelLinks.race_status = Car_RaceStatus;
    Light_Reset();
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
  // The body on the machine, the sound modules loaded and the disc put back (the machine's
  // start clears main memory).
  void RunOnMachine(const char* name, const std::function<void()>& body) {
    srvtest::Disc disc = sndtest::MakeDisc(name);
    auto run = srvtest::Run(disc, [this, &body] {
      Sound_LoadModules();
      Sound_Init();
      qdxtest::InstallFakeDisc().files = files_;
      body();
    });
    EXPECT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  }
  // The race's start on the machine (racetest::StartMachineRace) with the Settings of a race of
  // `mode` on `course` with three laps, the player's car in `colour`.
  static void StartRace(int32_t mode, int32_t course, int32_t colour) {
    Settings s{};
    s.ints[kSetPlayMode] = mode;
    s.ints[kSetCourse] = course;
    s.ints[kSetLaps] = 3;
    s.ints[kSetDifficulty] = 1;
    s.ints[kSetColour0] = colour;
    s.ints[kSetTransmission0] = 1;
    StartMachineRace(s);
  }

  decltype(qdxtest::FakeDisc::files) files_;
};

}  // namespace racetest
