// A race on a course of the sample disc after its start: the retry from the pause menu (the race
// made again from phase 0), the replay run of a one-car race (the recorded run played back), and
// the race task's frame drawn onto the display.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gs/display.h"
#include "racer/core/fade.h"
#include "racer/core/input.h"
#include "racer/core/sound_bgm.h"
#include "racer/core/task.h"
#include "platform/dav/dma_service.h"
#include "platform/dav/gs_memory.h"
#include "platform/dav/heap.h"
#include "platform/dav/object_chain.h"
#include "platform/dma/dmac.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_surf.h"
#include "racer/qdx/rhm/rhm_sys.h"
#include "racer/race/race_update.h"
#include "racer/race/tests/race_disc_fixture.h"

namespace {

class RaceRestart : public racetest::RaceOnDisc {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    Prepare(1);
  }
  // One frame of the race task's update.
  static void Frame() {
    Task_UpdateAll();
    Fade_Update();
    Music_Service();
    Sound_Update();
  }
  // Frames until the phase is `phase` (at most `limit`); the frames run.
  static int Until(int32_t phase, int limit) {
    int frames = 0;
    for (; frames < limit && Race.phase != phase; ++frames) Frame();
    return frames;
  }
  static void Begin(int32_t mode) {
    StartRace(mode, 1, 2);
    Race = RaceState{};
    Race_Reset(&Race);
    Race_Setup(&Race);
    Input.pressure_present[0] = 1;  // a pad is plugged in
  }
  static void End() {
    Race_Teardown(&Race);
    Input.pressure_present[0] = 0;
  }
  static float Distance(const Vec4& a, const Vec4& b) { return std::fabs(a.x - b.x) + std::fabs(a.z - b.z); }
};

TEST_F(RaceRestart, ARetryStartsTheRaceAgainFromPhaseZero) {
  RunOnMachine("race-retry", [] {
    int made = 0;
    RaceLinks.create_map_obj = [] { racetest::LogFront("create map obj"); };
    Begin(kPlaySingle);
    const Vec4 grid = Race.cars[5].matrix.row[3];
    ASSERT_EQ(Until(kPhaseRacing, 400), 241);
    for (int i = 0; i < 120; ++i) Frame();
    ASSERT_GT(Distance(Race.cars[5].matrix.row[3], grid), 5.0f);
    // The pause menu's retry: the race fades out, then is made again and starts from phase 0.
    racetest::FrontLog.clear();
    Race.retry = 1;
    Race_SetPhase(&Race, kPhaseFadeOut);
    const int out = Until(kPhaseFadeIn, 600);
    EXPECT_GE(out, 12) << "the fade-out's frames first";
    for (const std::string& s : racetest::FrontLog) made += s == "create map obj";
    EXPECT_EQ(made, 1) << "the course objects are made again";
    EXPECT_EQ(Race.retry, 0);
    EXPECT_EQ(Race.signal.state, kSignalCounting) << "armed again and started by phase 0";
    EXPECT_LT(Distance(Race.cars[5].matrix.row[3], grid), 0.01f) << "back on the grid";
    EXPECT_EQ(Race.cars[5].controlState, kCarOnGrid);
    EXPECT_EQ(Race.results[5].lap_time, 0u);
    // The countdown runs as the first time round, and the computer cars drive off again.
    EXPECT_NEAR(Until(kPhaseRacing, 400), 241, 2);
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_GT(Distance(Race.cars[5].matrix.row[3], grid), 5.0f);
    End();
  });
}

TEST_F(RaceRestart, TheReplayRunPlaysTheRecordedRunBackFromTheGrid) {
  RunOnMachine("race-replay", [] {
    Begin(kPlayOneCar);
    const Vec4 grid = Race.cars[0].matrix.row[3];
    ASSERT_EQ(Until(kPhaseRacing, 400), 241);
    // The player's car accelerates down the straight; its places are kept frame by frame.
    InputState& in = Input.player[0].state;
    std::vector<Vec4> run;
    for (int i = 0; i < 150; ++i) {
      in.accelerator = 127;
      in.held |= kVbAccelerate;
      Frame();
      run.push_back(Race.cars[0].matrix.row[3]);
    }
    in = InputState{};
    ASSERT_GT(Distance(run.back(), grid), 10.0f);
    // The replay: after the fade the race process is the replay's, the scene layer is the
    // ranking screen, and the car is back on the grid.
    racetest::FrontLog.clear();
    Race.replay = 1;
    Race_SetPhase(&Race, kPhaseFadeOut);
    EXPECT_GE(Until(kPhaseFadeIn, 600), 12);
    EXPECT_EQ(Race.replay, 1);
    EXPECT_EQ(Tasks.records[Race.processes[kRaceProcRace]].update, Race_UpdateReplay);
    EXPECT_EQ(racetest::FrontLog.front(), "flow reset");
    EXPECT_NE(std::find(racetest::FrontLog.begin(), racetest::FrontLog.end(), "scene 3"), racetest::FrontLog.end());
    EXPECT_LT(Distance(Race.cars[0].matrix.row[3], grid), 0.01f);
    // After the countdown the car takes the places of the run exactly, without the pad (the
    // recording began with the frame that released the cars, one before the run's first).
    ASSERT_LT(Until(kPhaseRacing, 400), 400);
    for (size_t i = 0; i < 120; ++i) {
      Frame();
      if (i % 20 == 19) {
        EXPECT_LT(Distance(Race.cars[0].matrix.row[3], run[i + 1]), 1e-3f) << "frame " << i;
      }
    }
    End();
  });
}

TEST_F(RaceRestart, TheRaceTasksFrameShowsTheRaceUnderItsFade) {
  RunOnMachine("race-draw", [] {
    // The machine's start cleared main memory: the graphics library and the screen start again,
    // as the program's start-up starts them.
    dav::ResetHeap();
    dma::ResetHardware();
    ASSERT_EQ(RhmLib_Init(), 0);
    ASSERT_EQ(RhmSys_Init(), 0);
    ASSERT_EQ(RhmScreen_Setup(640, 224, 1, 0x31, 0), 0);  // as the start-up sets it
    RaceDrawLinks.draw_map_obj = [](int32_t, int32_t, int32_t, int32_t) {};
    RaceDrawLinks.pit_state = [](void*) { return int32_t(0); };
    RaceDrawLinks.car_environment = [](void*, RhmTexture*, RhmTexture*, ModelInstance*) {};
    RaceDrawLinks.car_draw_trails = [](void*) {};
    RaceDrawLinks.car_set_course_target = [](void*, RhmTexture*) {};
    RaceDrawLinks.car_draw = [](void*, int32_t, int32_t, int32_t) {};
    RaceDrawLinks.car_draw_trails_split = [](void*, int32_t) {};
    RaceDrawLinks.car_draw_split = [](void*, int32_t) {};
    RaceDrawLinks.pit_draw_crew = [](void*) {};
    RaceDrawLinks.pit_draw_companion = [](void*) {};
    RaceDrawLinks.signal_draw = [](void*) {};
    Begin(kPlaySingle);
    // The first frames: the fade-in from black.
    RaceTask_Draw();
    gs::Image black;
    gs::ReadDisplay(black);
    ASSERT_GT(black.width, 0);
    int lit = 0;
    for (int y = 0; y < black.height; y += 4)
      for (int x = 0; x < black.width; x += 4) lit += (black.Pixel(x, y) & 0xffffff) != 0;
    EXPECT_EQ(lit, 0) << "under the black fade";
    // Faded in: the course and the cars, the sky at the top and the road at the bottom.
    for (int i = 0; i < 30; ++i) {
      Frame();
      RaceTask_Draw();
    }
    RhmFrame_Sync();
    gs::Image shown;
    gs::ReadDisplay(shown);
    lit = 0;
    for (int y = 0; y < shown.height; y += 4)
      for (int x = 0; x < shown.width; x += 4) lit += (shown.Pixel(x, y) & 0xffffff) != 0;
    EXPECT_GT(lit, shown.width * shown.height / 16 / 2);
    const uint32_t sky = shown.Pixel(shown.width / 2, 4), road = shown.Pixel(shown.width / 2, shown.height - 8);
    EXPECT_NE(sky & 0xffffff, road & 0xffffff);
    End();
  });
}

}  // namespace
