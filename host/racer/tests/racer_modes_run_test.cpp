// The racer's play modes on the sample disc, each from the title through its menus into a race:
// the two-player split-screen race (VERSUS, car select for pad 0 and then pad 1, both halves of
// the screen and each player's layer read back, the goal and end pages, back to car select) and
// the one-car race (the course, car and transmission chosen on car select are the ones raced, to
// the goal and the replay run, ended by the player into car select). The cars are driven by the
// game's own autopilot, as the attract race drives its car; the laps are counted by crossing the
// finish line from the race process, as the course's lap lines would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "host/racer/tests/racer_run_fixture.h"
#include "platform/core/machine.h"
#include "platform/gs/display.h"
#include "platform/pad/pad.h"
#include "platform/pad/script.h"
#include "platform/system/console.h"
#include "racer/core/modectrl.h"
#include "racer/core/settings.h"
#include "racer/core/task.h"
#include "racer/frontend/myCF_3D.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_CarSelect.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Progress.h"
#include "racer/race/car_params.h"
#include "racer/race/race_state.h"
#include "racer/race/race_update.h"

namespace {

// Where the program is at a field: the top-level mode, the scene, car select's page, the race
// phase, and both players' car, colour and transmission in the Settings.
struct Where {
  int mode = -1, scene = -1, page = -1, phase = -1;
  int choice[6] = {};
  bool operator==(const Where&) const = default;
};

Where Now() {
  Where w;
  w.mode = ModeCtrl_Current();
  w.scene = myCF_Manager.current;
  if (myCF_CarSelect_State() != nullptr) w.page = myCF_CarSelectPage;
  if (w.mode == 0 && Race.cars != nullptr) w.phase = Race.phase;
  Settings s;
  Settings_Get(&s);
  for (int i = 0; i < 6; ++i) w.choice[i] = s.ints[kSetCar0 + i];
  return w;
}

// Laps crossed at the end of the race process's update, as the finish line would count them.
void (*RaceUpdate)(int slot) = nullptr;
int CrossFor[2] = {0, 0};
void RaceUpdateCrossing(int slot) {
  RaceUpdate(slot);
  for (int i = 0; i < 2 && i < Race.carCount; ++i) {
    if (CrossFor[i] == 0) continue;
    --CrossFor[i];
    Lap_CrossFinish(&Race.cars[i], Race.cars[i].lapPhase);
    Race_StoreResults(&Race);
  }
}

// The race's processes that move the picture: frozen (drawn, not updated) or running again.
void FreezeRace(bool frozen) {
  for (int p : {kRaceProcRace, kRaceProcCourseAnim, kRaceProcCourseObjects, kRaceProcCamera})
    if (Race.processes[p] >= 0) Task_SetState(Race.processes[p], frozen ? kTaskDrawOnly : kTaskRun);
}
// The scene layer's draw, taken out of its scene context and put back.
int32_t (*LayerDraw)() = nullptr;
void ShowLayer(bool shown) {
  myCF_SceneContext* context = myCF_Manager.context;
  if (context == nullptr) return;
  if (!shown && context->draw != nullptr) {
    LayerDraw = context->draw;
    context->draw = nullptr;
  } else if (shown && context->draw == nullptr) {
    context->draw = LayerDraw;
  }
}

// Distinct colours in the lines [top, bottom) of an image.
size_t Colours(const gs::Image& image, int top, int bottom) {
  std::set<uint32_t> seen;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < image.width; ++x) seen.insert(image.Pixel(x, y));
  return seen.size();
}
// Pixels of the lines [top, bottom) that differ between two images of one size.
int Differing(const gs::Image& a, const gs::Image& b, int top, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < a.width; ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
  return n;
}

// Pixels of the upper half that differ from the pixel 224 lines below.
int HalvesDiffering(const gs::Image& image) {
  int n = 0;
  for (int y = 0; y < image.height / 2; ++y)
    for (int x = 0; x < image.width; ++x) n += image.Pixel(x, y) != image.Pixel(x, y + image.height / 2);
  return n;
}

// One press of a button, `at` to `at` + 2, on port p0 or p1.
std::string Press(int at, const char* port, const char* what) {
  return std::to_string(at) + "-" + std::to_string(at + 2) + " " + port + " " + what + "\n";
}

class RacerModesRun : public racertest::RacerRun {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    // Thousands of frames of 3D drawing by the software GS take many minutes here.
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    platform::AssembleConsole();  // the GS on the GIF, so that the screen can be read back
    RacerRun::SetUp();
    CrossFor[0] = CrossFor[1] = 0;
  }
  // Runs the racer for `frames` fields with the pads played from a pad script (given to the
  // ports as their live input, the second port's controller plugged in when the script says);
  // `each` runs at every field's start, after the journey took its note.
  platform::RunResult Run(const std::string& pads, int64_t frames, const std::function<void(int64_t)>& each) {
    pad::Script script;
    std::string error;
    EXPECT_TRUE(pad::Script::Parse(pads, &script, &error)) << error;
    return Boot(frames, [&](int64_t field) {
      for (const pad::Event& e : script.Events())
        if (e.frame == field && e.type == pad::Event::kConnect) pad::Connect(e.port, e.kind);
      for (int port = 0; port < 2; ++port) pad::SetLiveInput(port, script.InputAt(port, field));
      const Where w = Now();
      if (!(w == last_)) {
        char line[160];
        std::snprintf(line, sizeof line, "%lld: mode %d scene %d page %d phase %d choices %d %d %d / %d %d %d\n",
                      (long long)field, w.mode, w.scene, w.page, w.phase, w.choice[0], w.choice[1], w.choice[2],
                      w.choice[3], w.choice[4], w.choice[5]);
        journey_ += line;
        last_ = w;
      }
      if (each) each(field);
    });
  }
  // The race process crosses the finish line after its updates from now on, when asked.
  static void InstallCrossing() {
    TaskRecord& record = Tasks.records[Race.processes[kRaceProcRace]];
    if (record.update == RaceUpdateCrossing) return;
    RaceUpdate = record.update;
    record.update = RaceUpdateCrossing;
  }
  std::string journey_;
  Where last_;
};

// VERSUS: the second pad plugged in; START on the title, DOWN to the two-player mode and decide.
// Car select: the course (decided), then pad 0's car with two colour steps up, automatic, yes;
// then pad 1's car with four colour steps up (one of them over pad 0's colour), manual, yes. The set-up's race length stays NORMAL (four laps).
std::string VersusPads() {
  std::string s = "1 p1 connect dualshock2\n";
  s += Press(700, "p0", "START") + Press(780, "p0", "DOWN") + Press(820, "p0", "CROSS");
  const int c = 1110;  // car select takes input from here on
  s += Press(c, "p0", "CROSS");
  s += Press(c + 50, "p0", "R1") + Press(c + 75, "p0", "R1") + Press(c + 100, "p0", "CROSS");
  s += Press(c + 130, "p0", "CROSS") + Press(c + 160, "p0", "CROSS");
  for (int i = 0; i < 4; ++i) s += Press(c + 210 + 25 * i, "p1", "R1");
  s += Press(c + 310, "p1", "CROSS") + Press(c + 340, "p1", "RIGHT") + Press(c + 370, "p1", "CROSS");
  s += Press(c + 400, "p1", "CROSS") + Press(c + 540, "p0", "CROSS");
  return s;
}

TEST_F(RacerModesRun, TwoPlayersChooseRaceInSplitScreenToTheGoalAndBackToCarSelect) {
  struct Seen {
    int64_t racing = -1, goal = -1;
    Settings settings{};
    int32_t carCount = 0, playerCount = 0, twoScreens = 0, kind[2] = {}, model[2] = {}, livery[2] = {},
            gearMode[2] = {};
    gs::Image with_layer, without_layer;
    std::set<int> phases;
    bool goal_models = false;  // both halves' goal models shown at once
    ResultRecord result[2];
    int colour_before[2] = {-1, -1};  // as car select opened
  } seen;
  const platform::RunResult r = Run(VersusPads(), 2950, [&](int64_t field) {
    if (seen.colour_before[0] < 0 && myCF_CarSelect_State() != nullptr) {
      Settings s;
      Settings_Get(&s);
      seen.colour_before[0] = s.ints[kSetColour0];
      seen.colour_before[1] = s.ints[kSetColour1];
    }
    if (ModeCtrl_Current() != 0 || Race.cars == nullptr || Race.raceType != kPlayTwoPlayer) return;
    seen.phases.insert(Race.phase);
    if (Race.phase == 7 && seen.racing < 0) {
      seen.racing = field;
      Settings_Get(&seen.settings);
      seen.carCount = Race.carCount;
      seen.playerCount = Race.playerCount;
      seen.twoScreens = Race.twoScreens;
      for (int i = 0; i < 2; ++i) {
        seen.kind[i] = Race.kind[i];
        seen.model[i] = Race.model[i];
        seen.livery[i] = Race.livery[i];
        seen.gearMode[i] = Race.gearMode[i];
        Race.cars[i].autopilot = 1;
      }
      InstallCrossing();
    }
    if (seen.racing < 0) return;
    // 60 frames into the race: the picture held still, drawn with the layer and without.
    const int64_t t = field - seen.racing;
    if (t == 60) FreezeRace(true);
    if (t == 66) gs::ReadDisplay(seen.with_layer);
    if (t == 66) ShowLayer(false);
    if (t == 72) gs::ReadDisplay(seen.without_layer);
    if (t == 72) {
      ShowLayer(true);
      FreezeRace(false);
    }
    // Then four laps for the first player, one for the second.
    if (t == 80) CrossFor[1] = 1;
    if (t == 80 || t == 90 || t == 100 || t == 110) CrossFor[0] = 1;
    if (Race.phase == 8 && seen.goal < 0) seen.goal = field;
    if (Race.phase >= 9 && myCF_3D_Slots[1].shown && myCF_3D_Slots[3].shown) seen.goal_models = true;
    if (Race.phase == 9) {
      Results_Get(0, &seen.result[0]);
      Results_Get(1, &seen.result[1]);
    }
  });
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message << "\n" << journey_;
  ASSERT_GT(seen.racing, 0) << journey_;

  // Both players' choices, each made with their own pad, are the two cars of the race.
  EXPECT_EQ(seen.settings.ints[kSetPlayMode], kPlayTwoPlayer);
  EXPECT_EQ(seen.carCount, 2);
  EXPECT_EQ(seen.playerCount, 2);
  EXPECT_EQ(seen.twoScreens, 1);
  EXPECT_EQ(seen.kind[0], kCarPlayer);
  EXPECT_EQ(seen.kind[1], kCarPlayer);
  EXPECT_EQ(seen.livery[0], seen.settings.ints[kSetColour0]);
  EXPECT_EQ(seen.livery[1], seen.settings.ints[kSetColour1]);
  // Two steps up for the first player; four for the second, who steps over the first's colour.
  const int first = (seen.colour_before[0] + 2) % 8;
  int second = seen.colour_before[1];
  for (int i = 0; i < 4; ++i) {
    second = (second + 1) % 8;
    if (second == first) second = (second + 1) % 8;
  }
  EXPECT_EQ(seen.settings.ints[kSetColour0], first) << journey_;
  EXPECT_EQ(seen.settings.ints[kSetColour1], second) << journey_;
  EXPECT_NE(second, (seen.colour_before[1] + 4) % 8) << "the steps should cross the first player's colour";
  EXPECT_EQ(seen.gearMode[0], 1);  // automatic
  EXPECT_EQ(seen.gearMode[1], 0);  // manual, chosen with pad 1
  EXPECT_EQ(seen.model[0], seen.settings.ints[kSetCar0]);
  EXPECT_EQ(seen.model[1], seen.settings.ints[kSetCar1]);

  // Both views are drawn: each half holds a picture of its own.
  const gs::Image& with = seen.with_layer;
  const gs::Image& without = seen.without_layer;
  ASSERT_EQ(with.width, 640);
  ASSERT_EQ(with.height, 448);
  ASSERT_EQ(without.width, with.width);
  ASSERT_EQ(without.height, with.height);
  EXPECT_GT(Colours(without, 0, 224), 50u);
  EXPECT_GT(Colours(without, 224, 448), 50u);
  EXPECT_GT(HalvesDiffering(without), 640 * 224 / 10);
  // Each player's layer draws its gauges over its own half.
  const int upper = Differing(with, without, 0, 224), lower = Differing(with, without, 224, 448);
  EXPECT_GT(upper, 2000);
  EXPECT_GT(lower, 2000);

  // The first player's fourth lap is the goal: the goal page on both halves with both goal
  // models, then the end page, and the race goes back to car select.
  EXPECT_GT(seen.goal, seen.racing) << journey_;
  for (int phase : {6, 7, 8, 9, 10, 11}) EXPECT_TRUE(seen.phases.count(phase)) << phase << "\n" << journey_;
  EXPECT_TRUE(seen.goal_models);
  EXPECT_EQ(seen.result[0].laps, 4);
  EXPECT_EQ(seen.result[1].laps, 1);
  EXPECT_EQ(last_.mode, 1) << journey_;
  EXPECT_EQ(last_.scene, kSceneCarSelect) << journey_;
}

// ONE CAR: START on the title, RIGHT twice to the one-car race and decide. Car select: RIGHT to
// the second course and decide; RIGHT twice to car 2 (the card's progress frees cars 0-4) and
// decide; manual; yes. The set-up: LEFT three times to one lap, DOWN four times to the
// opponents and RIGHT to switch them off, decide. After the goal the replay run is ended with
// CROSS.
std::string OneCarPads(int replay_from) {
  std::string s = Press(700, "p0", "START") + Press(780, "p0", "RIGHT") + Press(810, "p0", "RIGHT");
  s += Press(850, "p0", "CROSS");
  const int c = 1140;  // car select takes input from here on
  s += Press(c, "p0", "RIGHT") + Press(c + 30, "p0", "CROSS");
  s += Press(c + 80, "p0", "RIGHT") + Press(c + 105, "p0", "RIGHT") + Press(c + 130, "p0", "CROSS");
  s += Press(c + 160, "p0", "RIGHT") + Press(c + 190, "p0", "CROSS") + Press(c + 220, "p0", "CROSS");
  const int u = c + 340;  // the set-up
  for (int i = 0; i < 3; ++i) s += Press(u + 20 * i, "p0", "LEFT");
  for (int i = 0; i < 4; ++i) s += Press(u + 60 + 20 * i, "p0", "DOWN");
  s += Press(u + 150, "p0", "RIGHT") + Press(u + 180, "p0", "CROSS");
  for (int i = 0; i < 10; ++i) s += Press(replay_from + 20 * i, "p0", "CROSS");
  return s;
}

TEST_F(RacerModesRun, OneCarRaceRacesTheChosenCourseCarAndTransmissionToItsGoalAndReplay) {
  struct Seen {
    int64_t racing = -1, goal = -1, replay = -1;
    RaceState race{};
    CarHandling handling{};
    int32_t carModel = -1;
    std::set<int> phases;
  } seen;
  const platform::RunResult r = Run(OneCarPads(2680), 2800, [&](int64_t field) {
    if (field == 900) {  // on mode select: cars 0-4 free and presented, as a save would have them
      myCF_Progress_SetCarLimit(4);
      myCF_Progress_SetCarLimitShown(4);
    }
    if (ModeCtrl_Current() != 0 || Race.cars == nullptr || Race.raceType != kPlayOneCar) return;
    seen.phases.insert(Race.phase);
    if (Race.phase == 7 && seen.racing < 0) {
      seen.racing = field;
      seen.race = Race;
      seen.handling = Race.cars[0].handling;
      seen.carModel = Race.cars[0].model;
      Race.cars[0].autopilot = 1;
      InstallCrossing();
    }
    if (seen.racing >= 0 && field - seen.racing == 80) CrossFor[0] = 1;
    if (Race.phase == 8 && seen.goal < 0) seen.goal = field;
    if (Race.replay != 0 && Race.phase == 7 && seen.replay < 0) seen.replay = field;
  });
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message << "\n" << journey_;
  ASSERT_GT(seen.racing, 0) << journey_;

  // The race is the one chosen: one car on the second course, car 2 with its own handling, manual.
  EXPECT_EQ(seen.race.raceType, kPlayOneCar);
  EXPECT_EQ(seen.race.carCount, 1);
  EXPECT_EQ(seen.race.course, myCF_PositionToCourse(1));
  EXPECT_EQ(seen.race.raceLaps, 1);
  EXPECT_EQ(seen.race.model[0], 2);
  EXPECT_EQ(seen.carModel, 2);
  EXPECT_EQ(std::memcmp(&seen.handling, &Car_ParamsFor(kCarPlayer, 2).body, sizeof seen.handling), 0);
  EXPECT_EQ(seen.race.gearMode[0], 0);

  // The lap is the goal; the replay run follows and CROSS ends it into car select.
  EXPECT_GT(seen.goal, seen.racing) << journey_;
  EXPECT_GT(seen.replay, seen.goal) << journey_;
  EXPECT_EQ(last_.mode, 1) << journey_;
  EXPECT_EQ(last_.scene, kSceneCarSelect) << journey_;
}

}  // namespace
