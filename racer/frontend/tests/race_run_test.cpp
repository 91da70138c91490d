// A one-player race on course 0 of the sample disc with fifteen computer cars and the one-player
// layer (scene 1) over it, entered and left by the race set-up and teardown through the scene
// manager: the countdown drawn in step with the start signal, the gauges and the lap list as the
// race runs, the course map's cars moving, and after two scripted laps the goal page and then the
// end page until the race moves on. The layer is read back as pixels of its overlay lists on a
// grid layout (layer_grid.h); the course objects and the pit are stand-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "racer/core/fade.h"
#include "racer/core/input.h"
#include "racer/core/settings.h"
#include "racer/core/task.h"
#include "racer/frontend/myCF_2DCar.h"
#include "racer/frontend/myCF_3D.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_ModelLayer.h"
#include "racer/frontend/myCF_Race.h"
#include "racer/frontend/myCF_RaceLayer.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/tests/layer_grid.h"
#include "platform/dav/dma_service.h"
#include "platform/dav/gs_memory.h"
#include "platform/dav/heap.h"
#include "platform/dma/dmac.h"
#include "racer/qdx/rhm/rhm_surf.h"
#include "racer/race/tests/race_disc_fixture.h"
#include "racer/qdx/rhm/rhm_pkt.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "tools/model/model_writer.h"
#include "tools/qdx/pac_writer.h"
#include "tools/tim2/tim2_writer.h"

namespace {

constexpr int32_t kCourse = 0;  // the single race counts down with numbers here
constexpr int32_t kLaps = 2;

// The race process, with the player crossing the lap line at the end of its contact pass when
// asked (as the course's lap lines would have it).
void (*RaceProcess)(int slot) = nullptr;
bool CrossLine = false;
void RaceProcessCrossing(int slot) {
  RaceProcess(slot);
  if (!CrossLine) return;
  CrossLine = false;
  // A whole lap's worth: both checkpoints passed, then the finish, so that the lap phase is
  // what a lap driven leaves (the player's car, out of the pit, meets the real finish later).
  CarRecord* player = &Race.cars[0];
  player->lapPhase = 0;
  Lap_CrossFinish(player, 0);
  Race_StoreResults(&Race);
}


// The race-side pack: small pictures for the layer's texture set and the course map, one
// triangle for each message model.
std::vector<uint8_t> RaceSidePack() {
  tools::tim2::Picture p;
  p.imageType = 3;
  p.width = p.height = 8;
  p.levels.push_back(std::vector<uint8_t>(tools::tim2::LevelBytes(3, 8, 8, 0), 0x40));
  const std::vector<uint8_t> picture = tools::tim2::WritePicture(p);
  std::vector<qdx::PacEntry> entries;
  for (const char* name : {"race.tm2", "rank_1.tm2", "rank_2.tm2", "Cmap00.tm2"}) entries.push_back({name, picture});
  tools::model::Vertex a, b, c;
  b.position = {1, 0, 0, 1};
  c.position = {0, 1, 0, 1};
  const std::vector<uint8_t> model = tools::model::Write(tools::model::Triangles({a, b, c}));
  for (const char* name : {"goal.bin", "over.bin", "next.bin", "time.bin"}) entries.push_back({name, model});
  return qdx::MakePacFile(entries);
}

int32_t LoadTexture(RhmTexture** out, const void* data, const char* name, int32_t picture, uint32_t flags) {
  return Model_LoadTexture(out, data, name, picture, flags);
}

// The front end's model layer as the program wires it; the sound and display services of the
// scene manager do nothing.
void InstallFrontEnd() {
  myCF_ModelLayerLinks = {};
  myCF_ModelLayerLinks.cur_pack_open = CurPack_Open;
  myCF_ModelLayerLinks.cur_pack_find = CurPack_Find;
  myCF_ModelLayerLinks.cur_pack_close = CurPack_Close;
  myCF_ModelLayerLinks.cache_load = ModelCache_Load;
  myCF_ModelLayerLinks.cache_load_file = ModelCache_LoadFile;
  myCF_ModelLayerLinks.cache_ref_count = ModelCache_RefCount;
  myCF_ModelLayerLinks.cache_reset = ModelCache_Reset;
  myCF_ModelLayerLinks.cache_clear_names = ModelCache_ClearNames;
  myCF_ModelLayerLinks.release = Model_Release;
  myCF_ModelLayerLinks.load_texture = LoadTexture;
  FillEmptyLinks(myCF_ModelLayerLinks);
  myCF_ManagerLinks = {};
  FillEmptyLinks(myCF_ManagerLinks);
  myCF_FrontEndLinks = {};
  FillEmptyLinks(myCF_FrontEndLinks);
}

class RaceRun : public racetest::RaceOnDisc {
 protected:
  void SetUp() override {
    RaceOnDisc::SetUp();
    disc_->files["cdrom0:\\ZEPT\\DATA\\SYUHEN\\CFRACE_A.PAC;1"] = RaceSidePack();
    Prepare(kCourse);
    RaceLinks.add_scene_task = myCF_Manager_AddSceneTask;
    RaceLinks.exit_scene = myCF_Manager_ExitScene;
    RaceLinks.reset_race_layer = myCF_Manager_ResetRaceLayer;
    RaceLinks.goal_shown = myCF_RaceLayer_IsGoalShown;
    RaceLinks.time_over_shown = myCF_RaceLayer_IsTimeOverShown;
    SignalLinks.set_countdown = [](int32_t n) { myCF_RaceLayer_SetCountdown(n); };
    InstallFrontEnd();
    saved_ = LayoutSceneTables[kSceneRace];
    LayoutSceneTables[kSceneRace] = layergrid::Tables();
    myCF_Manager = {-1, -1, -1, -1, -1, 0.0f, nullptr, {nullptr, nullptr}, {0, 0}, 0};
  }
  void TearDown() override {
    LayoutSceneTables[kSceneRace] = saved_;
    myCF_ModelLayerLinks = {};
    myCF_ManagerLinks = {};
    myCF_FrontEndLinks = {};
    myCF_Manager = {-1, -1, -1, -1, -1, 0.0f, nullptr, {nullptr, nullptr}, {0, 0}, 0};
    RaceOnDisc::TearDown();
  }
  void Body();
  // Pattern textures in the scene's slots and for the course map, and the target the layer is
  // drawn into.
  void PutTextures();
  void TakeTexturesBack();
  // One frame of the race and of its layer: the race task's processes, then the layer drawn and
  // sent into the cleared target.
  void Step();
  int SpriteAt(int32_t item, int dx = 0) const { return Grid().SpriteAt(item, dx); }
  layergrid::GridReader Grid() const {
    return {[this](int x, int y) { return Pixel(target_, uint32_t(x), uint32_t(y)); }};
  }
  // The countdown as drawn: '3', '2', '1', 'G' the start mark, '.' nothing.
  char CountdownShown() const {
    if (SpriteAt(237) == 0) return '3';
    if (SpriteAt(238) == 1) return '2';
    if (SpriteAt(239) == 2) return '1';
    if (SpriteAt(240) == 0) return 'G';
    return '.';
  }
  ResultRecord Player() const {
    ResultRecord r;
    Results_Get(0, &r);
    return r;
  }

  LayoutTables saved_{};
  RhmTexture* target_ = nullptr;
  RhmTexture* patterns_[2] = {};
  std::vector<RhmTexture*> loaded_;  // what the scene and the map had loaded
  int frame_ = 0;
};

TEST_F(RaceRun, OnePlayerRaceWithItsLayerFromTheCountdownToTheEndPage) {
  RunOnMachine("race-layer-run", [this] { Body(); });
}

void RaceRun::PutTextures() {
  target_ = Target(kRhmPsmCt32, 640, 448);
  for (int t = 0; t < 2; ++t) {
    ASSERT_EQ(RhmTex_Create(&patterns_[t], kRhmPsmCt32, 512, 512, nullptr, 0), 0);
    uint8_t* image = patterns_[t]->base->image;
    for (int v = 0; v < 512; ++v)
      for (int u = 0; u < 512; ++u) {
        uint8_t* p = image + 4 * (v * 512 + u);
        p[0] = uint8_t(u);
        p[1] = uint8_t(v);
        p[2] = uint8_t((u >> 8) | (v >> 8) << 1 | (t + 1) << 4);
        p[3] = 0x80;
      }
  }
  myCF_SceneContext* context = myCF_Manager_GetContext();
  ASSERT_NE(context, nullptr);
  for (int32_t i = 0; i < context->texture_count; ++i) {
    loaded_.push_back(context->textures[i]);
    context->textures[i] = patterns_[1];
  }
  // The map and its sprites read as nothing on the grid.
  loaded_.push_back(CourseMap.picture);
  loaded_.push_back(CourseMap.sheet);
  CourseMap.picture = CourseMap.sheet = patterns_[0];
  // Packets keep the place of the target current when they are made.
  ASSERT_EQ(RhmTarget_Set(target_, nullptr), 0);
}

void RaceRun::TakeTexturesBack() {
  myCF_SceneContext* context = myCF_Manager_GetContext();
  ASSERT_NE(context, nullptr);
  size_t k = 0;
  for (int32_t i = 0; i < context->texture_count; ++i) context->textures[i] = loaded_[k++];
  CourseMap.picture = loaded_[k++];
  CourseMap.sheet = loaded_[k++];
}

void RaceRun::Step() {
  Task_UpdateAll();
  Fade_Update();
  ASSERT_EQ(RhmTarget_Set(target_, nullptr), 0);
  const uint8_t clear[4] = {0, 0, 0, 0};
  ASSERT_EQ(RhmScreen_Clear(clear, 0, 1), 0);
  myCF_Manager_SceneDraw();
  Run();
  ++frame_;
}

// On the machine, whose start cleared main memory: the DMA service, its chains, the GS memory
// and RHM's surfaces start again there (the layer is drawn inside the run), then the library,
// the model layer and the Settings of the race; the disc's first read claims the reader's
// buffers for good, so the heap's level is taken after it.
void RaceRun::Body() {
  dav::ResetHeap();
  dma::ResetHardware();
  ASSERT_EQ(dav::StartDma(0x80000), 0);
  ASSERT_EQ(dav::StartGsMemory(0, dav::kGsWords), 0);
  ASSERT_EQ(dav::OpenFrame(), 0);
  ASSERT_EQ(RhmSurf_Init(), 0);
  StartRace(kPlaySingle, kCourse, 2);
  myCF_SetLaps(kLaps);
  SignalRecord warm;
  Signal_Setup(&warm, kSignalLight);
  ASSERT_EQ(Signal_Load(&warm), 0);
  Signal_Free(&warm);
  const int before = InUse();

  Race = RaceState{};
  Race_Reset(&Race);
  Race_Setup(&Race);
  ASSERT_EQ(Race.signal.mode, kSignalNumbers);
  // The set-up entered the play mode's layer.
  ASSERT_EQ(myCF_Manager_GetScene(), kSceneRace);
  ASSERT_NE(myCF_RaceLayerContext, nullptr);
  EXPECT_EQ(myCF_GetLayerMode(), kLayerOnePlayer);
  EXPECT_EQ(myCF_RaceLayerContext->countdown, -1);
  EXPECT_EQ(Tasks.records[Race.processes[kRaceProcSceneLayer]].update != nullptr, true);
  for (int32_t slot = 0; slot < kMyCF3DSlots; ++slot) EXPECT_EQ(myCF_3D_GetShown(slot), 0) << slot;
  PutTextures();
  // A restart draws the fixed frame again (now with the test's textures and target) into new
  // overlay lists.
  if (HasFatalFailure()) return;
  myCF_Manager_ResetRaceLayer();
  EXPECT_EQ(myCF_RaceLayerContext->countdown, -1);
  Input.pressure_present[0] = 1;

  // ---- The countdown: each number drawn while the signal holds it, the start mark blinking
  // from the release until the signal goes idle a second later.
  std::string shown, held;
  int released = -1;
  for (int f = 0; f < 520 && (released < 0 || Race.signal.state != kSignalIdle); ++f) {
    Step();
    const int32_t cd = myCF_RaceLayerContext->countdown;
    shown += CountdownShown();
    held += cd < 0 ? '.' : cd == 0 ? 'G' : char('0' + cd);
    if (released < 0 && Race.phase == kPhaseRacing) released = frame_;
  }
  ASSERT_GT(released, 0);
  // Compress runs: "3x60 2x60 ...".
  const auto runs = [](const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
      size_t j = i;
      while (j < s.size() && s[j] == s[i]) ++j;
      out += s[i] + std::string("x") + std::to_string(j - i) + " ";
      i = j;
    }
    return out;
  };
  const size_t three = held.find('3'), go = held.find('G');
  ASSERT_NE(three, std::string::npos) << runs(held);
  ASSERT_NE(go, std::string::npos) << runs(held);
  EXPECT_EQ(held.substr(three, go - three), std::string(60, '3') + std::string(60, '2') + std::string(60, '1'))
      << runs(held);
  for (size_t i = 0; i < held.size(); ++i) {
    if (held[i] == 'G') continue;
    EXPECT_EQ(shown[i], held[i]) << "frame " << i + 1 << ": " << runs(shown);
  }
  // The start mark blinks with the layer's flag (every 10 frames) while the count stays 0.
  const std::string start_mark = shown.substr(go, held.rfind('G') + 1 - go);
  EXPECT_NE(start_mark.find("GGGGGGGGG"), std::string::npos) << runs(start_mark);
  EXPECT_NE(start_mark.find("........."), std::string::npos) << runs(start_mark);
  EXPECT_EQ(start_mark.find_first_not_of("G."), std::string::npos) << runs(start_mark);
  EXPECT_EQ(held.back(), '.') << "the signal clears the countdown";
  EXPECT_EQ(shown.back(), '.');
  EXPECT_LE(int(go) + 1, released) << "the mark shows when the cars are released";

  // ---- Racing: the gauges say what the player's record says; the map's cars move.
  const CourseMapCar before_map = CourseMap.cars[5];
  for (int f = 0; f < 90; ++f) Step();
  ResultRecord r = Player();
  EXPECT_EQ(CourseMap.car_count, 16);
  EXPECT_GT(std::fabs(CourseMap.cars[5].x - before_map.x) + std::fabs(CourseMap.cars[5].y - before_map.y), 0.5f)
      << "the map's markers move with the cars";
  EXPECT_EQ(Grid().NumberAt(-1, 208, 209), r.position);
  EXPECT_EQ(Grid().NumberAt(-1, 211, 212), 16);
  EXPECT_EQ(Grid().NumberAt(213, 214, 215), int(r.time_limit / 1000));
  EXPECT_EQ(Grid().NumberAt(224, 225, 226), int(r.speed));
  EXPECT_EQ(Grid().TimeAt(8 * 1 + 25), layergrid::TimeText(r.lap_time)) << "the first lap runs";
  EXPECT_EQ(SpriteAt(198), 0) << "the fixed frame";

  // ---- Two scripted laps: the first brings the lap message and its time into the list (in
  // the best-lap colour while it is the only one), the second the goal.
  TaskRecord& race = Tasks.records[Race.processes[kRaceProcRace]];
  RaceProcess = race.update;
  race.update = RaceProcessCrossing;
  const auto cross = [&] {
    CrossLine = true;
    Step();
    return Player();
  };
  const int laps_before = Player().laps;
  r = cross();
  EXPECT_EQ(r.laps, laps_before + 1);
  ASSERT_EQ(r.lap_list.count, 1u);
  EXPECT_EQ(myCF_ResultStates[0].lap_timer, kLapMessageFrames - 1);
  for (int f = 0; f < 10; ++f) Step();  // the lap message blinks on and off
  r = Player();
  EXPECT_EQ(SpriteAt(8 * 1 + 25), -1) << "the best lap in its colour";
  EXPECT_NE(Pixel(target_, uint32_t(layergrid::ItemX(8 * 1 + 26)), uint32_t(layergrid::ItemY(8 * 1 + 26))) >> 24, 0u);
  EXPECT_EQ(Grid().TimeAt(8 * 2 + 25), layergrid::TimeText(r.lap_time)) << "lap 2 runs";
  for (int f = 0; f < 30; ++f) Step();

  int goal = -1, end = -1, goal_model = -1, end_model = -1, moved_on = -1;
  std::string goal_total, first_lap;
  for (int lap = Player().laps; lap < kLaps; ++lap) cross();
  goal = frame_;
  ASSERT_NE(myCF_ResultStates[0].goal_timer, 0) << "the goal page starts with the goal";
  goal_total = Grid().TimeAt(529);
  first_lap = Grid().TimeAt(8 * 1 + 25);
  EXPECT_EQ(SpriteAt(537), 0) << "the total-time label";
  EXPECT_EQ(myCF_3D_GetShown(kRaceSlotGoal), 0);
  for (int f = 0; f < 1000 && moved_on < 0; ++f) {
    Step();
    const myCF_ResultState& s = myCF_ResultStates[0];
    if (goal_model < 0 && myCF_3D_GetShown(kRaceSlotGoal)) goal_model = frame_;
    if (end < 0 && s.time_over_timer != 0) {
      end = frame_;
      EXPECT_EQ(SpriteAt(241, 575), 0) << "the position slides in from the right";
      EXPECT_EQ(Grid().NumberAt(224, 225, 226), -1) << "the end page alone";
    }
    if (end_model < 0 && myCF_3D_GetShown(kRaceSlotGameover)) {
      end_model = frame_;
      EXPECT_EQ(myCF_3D_GetShown(kRaceSlotGoal), 0);
      EXPECT_EQ(myCF_Manager.overlay_flush[1], 0) << "the fixed frame is taken away";
      EXPECT_EQ(SpriteAt(198), -1);
    }
    if (Race.phase == kPhaseFadeOut) moved_on = frame_;
  }
  race.update = RaceProcess;
  r = Player();
  ASSERT_GT(goal, 0);
  ASSERT_GT(end, goal);
  EXPECT_EQ(goal_total, layergrid::TimeText(LapList_Sum(&r.lap_list, r.lap_time)));
  EXPECT_EQ(first_lap, layergrid::TimeText(r.lap_list.times[0])) << "lap 1 lost the best mark";
  EXPECT_EQ(goal_model, goal + 1) << "the model is chosen before the page starts";
  EXPECT_EQ(end - goal, kGoalPageFrames) << "the race moves on when the goal page is shown";
  EXPECT_EQ(end_model, end + 1);
  EXPECT_EQ(moved_on - end, kEndPageFrames);
  EXPECT_EQ(SpriteAt(241), 0) << "the position at rest";
  EXPECT_EQ(racetest::FrontLog.back(), "next 3") << "on to mode select";
  EXPECT_EQ(myCF_RaceLayer_IsGoalShown(), 1);
  EXPECT_EQ(myCF_RaceLayer_IsTimeOverShown(), 1);

  // ---- Teardown leaves the layer: context, textures, 3D parts and overlay lists are freed.
  TakeTexturesBack();
  for (RhmTexture* t : patterns_) RhmTex_Free(t);
  RhmTex_Free(target_);
  Race_Teardown(&Race);
  Input.pressure_present[0] = 0;
  EXPECT_EQ(myCF_RaceLayerContext, nullptr);
  EXPECT_EQ(myCF_Manager_GetContext(), nullptr);
  EXPECT_EQ(myCF_Manager.overlay[0], nullptr);
  ModelCache_Reset();
  EXPECT_EQ(InUse(), before);
}

}  // namespace
