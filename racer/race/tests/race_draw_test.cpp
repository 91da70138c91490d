// The race draw: what each handler draws in which order, the course in the race's target and
// the target widened onto the display buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/rhm_gif.h"
#include "racer/race/race_draw.h"
#include "racer/race/tests/course_fixture.h"

namespace {

std::vector<std::string> Calls;
ModelInstance* EnvironmentModel = nullptr;
RhmTexture* CourseTarget = nullptr;
int32_t CarDrawArgs[3];
int32_t PitState = 0;

void WireRecording() {
  RaceDrawLinks = RaceDrawLinkTable{};
  RaceDrawLinks.draw_map_obj = [](int32_t section, int32_t count, int32_t reverse, int32_t screen) {
    Calls.push_back("map " + std::to_string(section) + " " + std::to_string(count) + " " +
                    std::to_string(reverse) + " " + std::to_string(screen));
  };
  RaceDrawLinks.pit_state = [](void*) { return PitState; };
  RaceDrawLinks.car_environment = [](void*, RhmTexture*, RhmTexture*, ModelInstance* m) {
    EnvironmentModel = m;
    Calls.push_back("environment");
  };
  RaceDrawLinks.car_draw_trails = [](void*) { Calls.push_back("trails"); };
  RaceDrawLinks.car_set_course_target = [](void*, RhmTexture* t) {
    CourseTarget = t;
    Calls.push_back("target");
  };
  RaceDrawLinks.car_draw = [](void*, int32_t n, int32_t a, int32_t b) {
    CarDrawArgs[0] = n, CarDrawArgs[1] = a, CarDrawArgs[2] = b;
    Calls.push_back("cars");
  };
  RaceDrawLinks.car_draw_trails_split = [](void*, int32_t s) { Calls.push_back("trails " + std::to_string(s)); };
  RaceDrawLinks.car_draw_split = [](void*, int32_t s) { Calls.push_back("cars " + std::to_string(s)); };
  RaceDrawLinks.pit_draw_crew = [](void*) { Calls.push_back("crew"); };
  RaceDrawLinks.pit_draw_companion = [](void*) { Calls.push_back("companion"); };
  RaceDrawLinks.signal_draw = [](void*) { Calls.push_back("signal"); };
  ASSERT_EQ(platform::FirstEmptyLink(LinkSlots(RaceDrawLinks)), nullptr);
}

class RaceDrawTest : public coursetest::CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    WireRecording();
    Calls.clear();
    RaceDraw = RaceDrawState{};
    RaceDraw.colourTarget = Target(kRhmPsmCt32, 320, 448);
    RaceDraw.depthTarget = Target(kRhmPsmZ32, 320, 448);
    RaceDraw.course = &record_;
    RaceDraw.playerCount = 1;
    Camera_ResetAll();
    RhmProj_SetNear(4);  // as the course views: no vertex near the eye while nothing clips
    Camera_SetupOneScreen();
  }
  void TearDown() override {
    RaceDrawLinks = RaceDrawLinkTable{};
    CourseTest::TearDown();
  }
  // The player on the grid's pole, camera 0 behind it.
  void OnThePole(int32_t screens) {
    for (int32_t c = 0; c < screens; ++c) {
      Camera_LookAt(c, Vec4{float(c) * 4, -6, -40, 1}, Vec4{0, 0, 20, 1}, Vec4{0, 1, 0, 0});
    }
    GroundSection(Vec4{0, 0, 10, 1});
  }
  void GroundSection(const Vec4& at) {
    for (int32_t s = 0; s < record_.sectionCount; ++s) {
      struct Hit {
        static int32_t On(const RhmQcpTri*, const Vec4*, const float*, const Vec4*, void* u, float, float, float) {
          *static_cast<bool*>(u) = true;
          return 1;
        }
      };
      bool hit = false;
      const Vec4 ray[2] = {{at.x, at.y - 2, at.z, 1}, {at.x, at.y + 100, at.z, 1}};
      RhmQcp_RayCast(record_.grids[s].gridAt, ray, Hit::On, &hit);
      if (hit) {
        for (RaceDrawPlayer& p : RaceDraw.players) p.section = s;
        return;
      }
    }
  }
};

TEST_F(RaceDrawTest, OneScreenDrawsTheCourseCarsPitAndSignalAndWidensTheTarget) {
  Load(0);
  ASSERT_EQ(Course_CreateRenderTarget(&record_), 0);
  int pit = 0;
  RaceDraw.pit = &pit;
  RaceDraw.raceType = 0;
  PitState = 3;
  OnThePole(1);
  Race_Draw(0);
  EndAndRun();
  EXPECT_EQ(record_.nearView, 1);  // a running pit stop shows the near view
  const std::vector<std::string> want = {"map " + std::to_string(RaceDraw.players[0].section) + " 14 0 0",
                                         "environment", "trails", "target", "cars", "crew", "signal"};
  EXPECT_EQ(Calls, want);
  EXPECT_EQ(EnvironmentModel, record_.sections[RaceDraw.players[0].section].main);
  EXPECT_EQ(CourseTarget, record_.renderTarget);
  EXPECT_EQ(CarDrawArgs[0], 14);
  EXPECT_EQ(CarDrawArgs[1], -1);
  // The course in the target: daylight sky at the top, road in the middle below the horizon.
  const uint32_t sky = Pixel(RaceDraw.colourTarget, 160, 10), road = Pixel(RaceDraw.colourTarget, 160, 300);
  EXPECT_GT(int(sky >> 16 & 0xff), int(sky & 0xff) + 40);
  EXPECT_LT(std::abs(int(road & 0xff) - int(road >> 16 & 0xff)), 12);
  // Last of all the target is widened onto the display buffer: one sprite of the target's
  // 320 x 448 texels over the 640 x 224 field, at a quarter-line down.
  const std::vector<uint64_t> uv = gs_.Values(gs::kUV), xyz = gs_.Values(gs::kXYZ2);
  ASSERT_GE(uv.size(), 2u);
  EXPECT_EQ(uv[uv.size() - 2], gs::MakeUv(RhmGif_Texel(0), RhmGif_Texel(0)));
  EXPECT_EQ(uv.back(), gs::MakeUv(RhmGif_Texel(320), RhmGif_Texel(448)));
  EXPECT_EQ(xyz[xyz.size() - 2], gs::MakeXyz(RhmDraw_ScreenX(0), RhmDraw_ScreenY(0.25f), kRhmDrawDepth));
  EXPECT_EQ(xyz.back(), gs::MakeXyz(RhmDraw_ScreenX(640), RhmDraw_ScreenY(224.25f), kRhmDrawDepth));
  EXPECT_EQ(RhmState.colourTarget, nullptr);  // drawing went back to the display buffer
  EXPECT_EQ(RhmTexBound.texture, nullptr);
  EXPECT_EQ(RhmState.shading, 1);
  Course_FreeRenderTarget(&record_);
}

TEST_F(RaceDrawTest, SignalAndPitByRaceTypeAndCourse) {
  struct Case {
    int32_t raceType, course;
    bool pit, companion;
    std::vector<std::string> tail;  // after "cars"
  };
  const Case cases[] = {
      {0, 2, true, true, {"crew", "companion", "signal"}},
      {1, 2, true, true, {"crew", "signal"}},
      {5, 0, false, false, {}},
      {4, 1, true, false, {"signal"}},  // no crew on course 1
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "type " << k.raceType << " course " << k.course);
    Load(k.course);
    int pit = 0, companion = 0;
    RaceDraw.raceType = k.raceType;
    RaceDraw.pit = k.pit ? &pit : nullptr;
    RaceDraw.companion = k.companion ? &companion : nullptr;
    PitState = 0;
    Calls.clear();
    OnThePole(1);
    Race_Draw(0);
    EndAndRun();
    const auto cars = std::find(Calls.begin(), Calls.end(), "cars");
    ASSERT_NE(cars, Calls.end());
    EXPECT_EQ(std::vector<std::string>(cars + 1, Calls.end()), k.tail);
    EXPECT_EQ(CarDrawArgs[1], k.course == 2 ? 7 : -1);  // course 2's special sections
    EXPECT_EQ(CarDrawArgs[2], k.course == 2 ? 13 : -1);
    Course_Free(&record_);
  }
}

TEST_F(RaceDrawTest, SplitScreenDrawsEachPlayerInItsHalf) {
  Load(1, 0, 1);
  Camera_SetupTwoScreens();
  RaceDraw.raceType = 2;
  RaceDraw.playerCount = 2;
  OnThePole(2);
  RaceDraw.players[1].reverse = 1;
  Race_DrawSplit(0);
  EndAndRun();
  const std::string s = std::to_string(RaceDraw.players[0].section);
  const std::vector<std::string> want = {"map " + s + " 6 0 0", "trails 0", "cars 0",
                                         "map " + s + " 6 1 1", "trails 1", "cars 1"};
  EXPECT_EQ(Calls, want);  // no signal, pit or course render target
  EXPECT_EQ(Camera_GetCurrent(), 1);
  // Both halves show sky above and the course below.
  for (uint32_t top : {0u, 224u}) {
    const uint32_t sky = Pixel(RaceDraw.colourTarget, 160, top + 4);
    EXPECT_GT(int(sky >> 16 & 0xff), int(sky & 0xff) + 40) << top;
    const uint32_t low = Pixel(RaceDraw.colourTarget, 160, top + 200) & 0xffffff;
    EXPECT_NE(low, sky & 0xffffff) << top;
  }
  EXPECT_EQ(RhmScreen.viewportHeight, 224);  // the kept screen settings are back
}

TEST_F(RaceDrawTest, ReplayDrawsFromTheCameraSpotOrTheCar) {
  Load(0);
  RaceDraw.raceType = 0;
  OnThePole(1);
  // Mode 0: the spot's section names the course objects' section.
  RaceDraw.players[0].replayMode = 0;
  RaceDraw.players[0].replayCamera = 9;  // spot 4, section 4
  RaceDraw.players[0].replayForward = 1;
  Race_DrawReplay(0);
  EndAndRun();
  ASSERT_FALSE(Calls.empty());
  EXPECT_EQ(Calls[0], "map 4 14 0 0");
  // Mode 1: the car's own section.
  Calls.clear();
  RaceDraw.players[0].replayMode = 1;
  Race_DrawReplay(0);
  EndAndRun();
  EXPECT_EQ(Calls[0], "map " + std::to_string(RaceDraw.players[0].section) + " 14 0 0");
  // Another mode draws no course.
  Calls.clear();
  RaceDraw.players[0].replayMode = 2;
  Race_DrawReplay(0);
  EndAndRun();
  EXPECT_EQ(Calls[0], "environment");
}

}  // namespace
