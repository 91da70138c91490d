// Set-up of a whole race on a course of the sample disc: the course, car and signal packs on the
// fake disc, the front-end and pit links as the race tests' stand-ins, no course objects, and a
// run on the machine with the racer's sound modules (the race set-up waits for vertical blanks).
// The machine's start clears main memory, so the body starts the DMA service, the GS memory, the
// library and the model layer again there (StartOnMachine) before it sets the race up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dav/dma_service.h"
#include "platform/dav/gs_memory.h"
#include "platform/dav/heap.h"
#include "platform/dma/dmac.h"
#include "racer/core/settings.h"
#include "racer/core/tests/sound_fixture.h"
#include "racer/qdx/rhm/rhm_surf.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "racer/race/car_collision.h"
#include "racer/race/car_contact.h"
#include "racer/race/car_model.h"
#include "racer/race/race_light.h"
#include "racer/race/signal.h"
#include "racer/race/tests/car_model_fixture.h"
#include "racer/race/tests/course_fixture.h"
#include "racer/race/tests/race_fixture.h"
#include "tools/mkdisc/racer_signal.h"

namespace racetest {

class RaceRunTest : public coursetest::CourseTest {
 protected:
  // The files of a race on `course`, then the links; call from SetUp after CourseTest::SetUp
  // and after putting any further files on the disc.
  void PrepareRace(int32_t course) {
    for (const mkdisc::CourseFile& f : carmodeltest::CarFiles()) disc_->files["cdrom0:\\" + f.path + ";1"] = f.data;
    disc_->files["cdrom0:\\ZEPT\\DATA\\SIGNAL\\SIGNAL.PAC;1"] = mkdisc::RacerSignalPack();
    PutCourse(course);
    files_ = disc_->files;
    InstallRaceStandIns();
    SoundLinks.bgm_volume = [] { return kSoundOptionDefault; };
    SoundLinks.se_volume = [] { return kSoundOptionDefault; };
    // No course objects on the course.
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
    RaceLinks = {};
    SignalLinks = {};
    SoundLinks = {};
    CourseTest::TearDown();
  }
  // `body` as the main thread of a machine with the sound modules loaded and the files on its
  // fake disc; expects the run to return.
  void RunOnMachine(const std::string& tag, const std::function<void()>& body) {
    srvtest::Disc disc = sndtest::MakeDisc(tag);
    auto run = srvtest::Run(disc, [&] {
      Sound_LoadModules();
      Sound_Init();
      qdxtest::InstallFakeDisc().files = files_;
      body();
    });
    EXPECT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  }
  // On the machine: the DMA service, the GS memory, the library and the model layer started
  // again, the Settings of a single race on `course` with `laps` laps (the player in livery 2,
  // automatic), and the disc's first read done (it claims the reader's buffers for good), so
  // that the heap's level can be taken after it.
  void StartOnMachine(int32_t course, int32_t laps) {
    dav::ResetHeap();
    dma::ResetHardware();
    ASSERT_EQ(dav::StartDma(0x80000), 0);
    ASSERT_EQ(dav::StartGsMemory(0, dav::kGsWords), 0);
    ASSERT_EQ(dav::OpenFrame(), 0);
    QdxCore_Init();
    ASSERT_EQ(RhmSurf_Init(), 0);
    RhmTexMgr_Init();
    ModelCache_Reset();
    CurrentPack = nullptr;
    Light_Reset();
    Settings s{};
    s.ints[kSetPlayMode] = kPlaySingle;
    s.ints[kSetCourse] = course;
    s.ints[kSetLaps] = laps;
    s.ints[kSetDifficulty] = 1;
    s.ints[kSetColour0] = 2;
    s.ints[kSetTransmission0] = 1;
    Settings_Put(&s);
    SignalRecord warm;
    Signal_Setup(&warm, kSignalLight);
    ASSERT_EQ(Signal_Load(&warm), 0);
    Signal_Free(&warm);
  }

  decltype(qdxtest::FakeDisc::files) files_;
};

}  // namespace racetest
