/*
 * Turns the player's settings into a running race held in the global Race, and takes it apart
 * again. Race_Reset must run first, because it fixes the race type, car count and per-slot choices
 * that Race_Setup reads while it allocates the course, car models and cars. Race_Setup passes the
 * course's colour grade on to the car models, the pit and the course objects, and registers the
 * processes that then drive the race. Race_Restart and Race_StartReplay reuse those allocations
 * and only rewind the run state, so they need a race that has been set up. Race_Teardown frees
 * what the set-up made and clears the pointers.
 */
#include "racer/race/race_state.h"

#include <cstring>

#include "platform/core/memory.h"
#include "platform/gs/graph.h"
#include "racer/core/fade.h"
#include "racer/core/input.h"
#include "racer/core/padctrl.h"
#include "racer/core/pause.h"
#include "racer/core/sound.h"
#include "racer/core/sound_bgm.h"
#include "racer/core/sound_se.h"
#include "racer/core/task.h"
#include "racer/qdx/qdx.h"
#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "racer/race/camera.h"
#include "racer/race/car_control.h"
#include "racer/race/car_model.h"
#include "racer/race/car_params.h"
#include "racer/race/car_replay.h"
#include "racer/race/car_sound.h"
#include "racer/race/car_update.h"
#include "racer/race/course.h"
#include "racer/race/model_layer.h"
#include "racer/race/race_draw.h"
#include "racer/race/race_light.h"
#include "racer/race/race_phase.h"
#include "racer/race/race_update.h"

RaceState Race;
RhmTexture* RaceDemoBanner = nullptr;
RaceLinkTable RaceLinks;

// ---- Tables -----------------------------------------------------------------------------------

const int32_t RaceCarCount[7] = {16, 8, 2, 8, 1, 5, 0};
const int32_t RaceCourseClass[kRaceCourses] = {0, 1, 2, 1, 0, 2};
// Courses 0, 4 and 5 share grid set 0, courses 2 and 3 share set 2, and course 1 has set 1 to
// itself.
const int32_t RaceGridSetOfCourse[kRaceCourses] = {0, 1, 2, 2, 0, 0};

// Even entries take xe and odd entries xo, which gives two staggered columns. Entry 0 has its own
// z0; entry k from 1 on lies at z + 20 * (k - 1). With z = 13, entry 1 is at 13, entry 2 at 33 and
// entry 15 at 293.
#define RACE_GRID_SET(xe, xo, z0, z)                                                                 \
  {{xe, 0, z0},         {xo, 0, z + 0},       {xe, 0, z + 20},      {xo, 0, z + 40},                \
   {xe, 0, z + 60},     {xo, 0, z + 80},      {xe, 0, z + 100},     {xo, 0, z + 120},               \
   {xe, 0, z + 140},    {xo, 0, z + 160},     {xe, 0, z + 180},     {xo, 0, z + 200},               \
   {xe, 0, z + 220},    {xo, 0, z + 240},     {xe, 0, z + 260},     {xo, 0, z + 280}}

namespace {

// Heights for grid set 1, one per entry, because this grid is not level. They are stored positive
// and negated by Race_GridPoint like the other y values.
constexpr float kSet1Y[kCarMax] = {0.02f, 0.11f, 0.14f, 0.24f, 0.54f, 1.01f, 1.64f, 2.32f,
                                   2.93f, 3.5f,  3.92f, 4.27f, 4.51f, 4.62f, 4.63f, 4.52f};

}  // namespace

const float RaceGridTable[kRaceGridSets][kCarMax][3] = {
    RACE_GRID_SET(5.0f, -5.0f, -10.0f, 13.0f),
    {{4.7f, kSet1Y[0], 3.5f},    {-5.0f, kSet1Y[1], 24.0f},   {4.7f, kSet1Y[2], 44.0f},
     {-5.0f, kSet1Y[3], 64.0f},  {4.7f, kSet1Y[4], 84.0f},    {-5.0f, kSet1Y[5], 104.0f},
     {4.7f, kSet1Y[6], 124.0f},  {-5.0f, kSet1Y[7], 144.0f},  {4.7f, kSet1Y[8], 164.0f},
     {-5.0f, kSet1Y[9], 184.0f}, {4.7f, kSet1Y[10], 204.0f},  {-5.0f, kSet1Y[11], 224.0f},
     {4.7f, kSet1Y[12], 244.0f}, {-5.0f, kSet1Y[13], 264.0f}, {4.7f, kSet1Y[14], 284.0f},
     {-5.0f, kSet1Y[15], 304.0f}},
    RACE_GRID_SET(4.5f, -4.5f, -10.0f, 13.0f),
};
// Indexed directly by car number, unlike RaceGridTable. Entry 1 has z = -250 and entry 15 has z =
// 30, so after the sign change the cars are strung out from 250 down to -30.
const float RacePitStartGrid[kCarMax][3] = RACE_GRID_SET(5.0f, -5.0f, 0.0f, -250.0f);
#undef RACE_GRID_SET
const float RaceTwoPlayerGrid[2][3] = {{5.0f, 0.0f, -5.0f}, {-5.0f, 0.0f, -5.0f}};

// Tables hold y and z with the opposite sign to the world. Entry 0 of set 0, (5, 0, -10), becomes
// x = 5, y = 0, z = 10; w = 1 marks a point.
Vec4 Race_GridPoint(const float entry[3]) { return {entry[0], -entry[1], -entry[2], 1.0f}; }

namespace {

// ---- Processes --------------------------------------------------------------------------------

const TaskRecord kPhaseProcess = {0, Race_RunPhase, nullptr, 0};
const TaskRecord kCameraProcess = {0, Race_UpdateCameras, nullptr, 0};
const TaskRecord kCourseAnimProcess = {0, Race_AnimateCourse, nullptr, 0};
const TaskRecord kPauseProcess = {0, Race_UpdatePause, nullptr, 0};
// One-screen and split-screen races share the same update and differ only in the draw routine. The
// demo and the replay bring their own updates, and the banner has a draw routine but no update.
const TaskRecord kOneScreenProcess = {0, Race_Update, Race_Draw, 0};
const TaskRecord kSplitProcess = {0, Race_Update, Race_DrawSplit, 0};
const TaskRecord kDemoProcess = {0, Race_UpdateDemo, Race_Draw, 0};
const TaskRecord kBannerProcess = {0, nullptr, Race_DrawDemoBanner, 0};
const TaskRecord kReplayProcess = {0, Race_UpdateReplay, Race_DrawReplay, 0};

constexpr const char* kBannerDir = "cdrom0:\\ZEPT\\DATA\\";
constexpr const char* kBannerFile = "SYUHEN\\SELECT.TM2";

// ---- Helpers ----------------------------------------------------------------------------------

bool IsPlayer(const RaceState* r, int32_t i) { return r->cars[i].kind == kCarPlayer; }

bool HasPit(const RaceState* r) {
  const bool type = r->raceType == kPlaySingle || r->raceType == kPlayStage || r->raceType == kPlayOneCar;
  return type && (r->course == 0 || r->course == 2 || r->course == 4);
}

// Needs raceType, raceLaps and difficulty to be set already. The attract demo does not ask the
// rules and gets a fixed 60 seconds.
void ResetTimes(RaceState* r) {
  r->timeLimit = r->raceType == kPlayAttract ? 60.0f
                                              : float(Rules_TimeLimit(r->raceType, r->raceLaps, r->difficulty));
  for (float& t : r->lapTimer) t = 0.0f;
}

// Clock stopped after a restart or in the replay: only a one-car race without a time limit.
int32_t StoppedClock(const RaceState* r) { return r->raceType == kPlayOneCar && r->timeLimitOn == 0 ? 1 : 0; }

void BlackFade() {
  Fade_Reset();
  Fade_SetColor(0, 0, 0, 255);
  Fade_Enable();
}

// A missing course record or direction line gives a length of 0 rather than a stale one from an
// earlier race.
void SetCourseLength(const RaceState* r) {
  const CourseRecord* c = r->courseRecord;
  RaceView_SetCourseLength(c != nullptr && c->dirLine != nullptr ? c->dirLine->totalLength : 0.0f);
}

void LightColour(uint8_t out[4]) { Light_GetValue(0, out); }

// Every slot gets computer defaults first, so the race types below only write the slots they
// change. The default case reads carCount, and the viewer case replaces it, so this must run after
// carCount is chosen and before anything else uses it.
void SetupSlots(RaceState* r, const Settings& s) {
  const int32_t* in = s.ints;
  for (int32_t i = 0; i < kCarMax; ++i) {
    r->model[i] = 0;
    r->kind[i] = kCarComputer;
    r->gearMode[i] = 1;
    r->livery[i] = i < 8 ? i : 8;
  }
  switch (r->raceType) {
    case kPlayTwoPlayer:
      r->model[0] = in[kSetCar0], r->livery[0] = in[kSetColour0], r->gearMode[0] = in[kSetTransmission0];
      r->model[1] = in[kSetCar1], r->livery[1] = in[kSetColour1], r->gearMode[1] = in[kSetTransmission1];
      r->kind[0] = r->kind[1] = kCarPlayer;
      break;
    case kPlayRecordViewer:
      r->carCount = in[kSetViewerCars];
      // The viewer settings are read for six slots at most; further slots keep the defaults.
      for (int32_t i = 0; i < r->carCount && i < 6; ++i) {
        r->model[i] = 0;
        r->kind[i] = in[kSetViewerControl + i];
        r->livery[i] = in[kSetViewerColour + i];
        r->gearMode[i] = in[kSetViewerTransmission + i];
      }
      break;
    default: {
      r->kind[0] = kCarPlayer;
      r->model[0] = in[kSetCar0];
      r->gearMode[0] = in[kSetTransmission0];
      // The default liveries 0..7 are distinct, so for those one swap is enough. If the player
      // wants 3, slot 0 changes from 0 to 3 and slot 3 takes 0. If the player wants 0, no other
      // slot matches and nothing moves.
      const int32_t wanted = in[kSetColour0], previous = r->livery[0];
      r->livery[0] = wanted;
      // No computer car wears the player's livery: the first one that did takes slot 0's.
      for (int32_t i = 1; i < r->carCount; ++i) {
        if (r->livery[i] == wanted) {
          r->livery[i] = previous;
          break;
        }
      }
      break;
    }
  }
  // In these two types the computer cars drive the same model as the player. This has to follow
  // the switch, which settles the kinds.
  if (r->raceType == kPlayStage || r->raceType == kPlayAttract)
    for (int32_t i = 0; i < kCarMax; ++i)
      if (r->kind[i] == kCarComputer) r->model[i] = in[kSetCar0];
}

void CreateTargets(RaceState* r) {
  // The 24-bit format stores no alpha, so only the one-screen colour target keeps an alpha
  // channel.
  const int32_t colourPsm = r->twoScreens ? kRhmPsmCt24 : kRhmPsmCt32;
  RhmTex_Create(&r->colourTarget, colourPsm, 320, 448, nullptr, kRhmSurfTarget);
  RhmTex_Create(&r->depthTarget, kRhmPsmZ24, 320, 448, nullptr, kRhmSurfTarget);
  // Only the one-screen targets are locked here. Race_Teardown unlocks whichever targets exist
  // before releasing them.
  if (!r->twoScreens) {
    if (r->colourTarget) RhmTex_LockTarget(r->colourTarget, 1);
    if (r->depthTarget) RhmTex_LockTarget(r->depthTarget, 1);
  }
  if (r->colourTarget) RhmTex_SetFilter(r->colourTarget, 1);
}

void SetupScreens(RaceState* r) {
  // Drawing in progress is finished and a vertical blank awaited before the screen is set up anew.
  RhmFrame_Sync();
  gs::SyncV(0);
  const uint8_t clear[4] = {0, 0, 0, 128};
  RhmScreen_Setup(640, 224, 1, 0xffff, 0);
  RhmScreen_SetClearColor(clear);
  CreateTargets(r);
  if (r->twoScreens) Camera_SetupTwoScreens();
  else Camera_SetupOneScreen();
  gs::SyncV(0);
  RhmScreen_SetClearColor(clear);
}

// The course's colour grade, carried from SetupCourse to the loaders of the car models, pit and
// course objects so that they are tinted like the course.
struct Grade {
  float offset[4];
  float factor[4];
  float alpha[4];
};

Grade SetupCourse(RaceState* r) {
  Grade g{};
  r->courseRecord = static_cast<CourseRecord*>(ee::Calloc(1, sizeof(CourseRecord)));
  CourseRecord* c = r->courseRecord;
  // Without a course record the grade stays all zero and courseRecord stays null, which the later
  // steps test for.
  if (c == nullptr) return g;
  // The camera path is requested for exactly the two race types that Race_StartReplay accepts.
  const int32_t cameraPath = r->raceType == kPlayStage || r->raceType == kPlayOneCar ? 1 : 0;
  Course_Init(c, r->course, r->variant, r->twoScreens, cameraPath);
  Course_Load(c);
  if (r->twoScreens) Course_CreateInstances(c);
  else Course_CreateRenderTarget(c);
  SetCourseLength(r);
  Course_GetColorGrade(c, g.offset, g.factor);
  Course_GetAlphaOffset(c, g.alpha);
  return g;
}

// Entries must be allocated and filled in before CarModel_LoadAll, which loads them in one go. The
// last argument of CarModel_SetEntry is 1 only for car 1 in split screen.
void SetupCarModels(RaceState* r, const Grade& g) {
  r->carModels = static_cast<CarModelSet*>(ee::Calloc(1, sizeof(CarModelSet)));
  CarModelSet* set = r->carModels;
  if (set == nullptr) return;
  CarModel_Alloc(set, r->carCount, uint32_t(r->twoScreens));
  for (int32_t i = 0; i < r->carCount; ++i)
    CarModel_SetEntry(set, r->model[i], r->livery[i], i, r->kind[i], r->twoScreens && i == 1 ? 1 : 0);
  CarModel_LoadAll(set, g.offset, g.factor, g.alpha);
  if (r->twoScreens) {
    for (int32_t i = 0; i < r->carCount; ++i) CarModel_CreateInstances(set, i);
  } else {
    CarModel_PrepareTargets(set);
  }
}

CarModelEntry* FirstPlayerEntry(RaceState* r) {
  if (r->carModels == nullptr || r->carModels->entries == nullptr) return nullptr;
  for (int32_t i = 0; i < r->carCount; ++i)
    if (r->kind[i] == kCarPlayer) return &r->carModels->entries[i];
  return nullptr;
}

// Relies on the car models, because the pit is built around the first player's entry. On an early
// return pit and companion stay null, and the placing, restart and teardown code checks for that.
void SetupPit(RaceState* r, const Grade& g) {
  if (!HasPit(r)) return;
  CarModelEntry* entry = FirstPlayerEntry(r);
  if (entry == nullptr) return;
  const int32_t withCompanion = r->raceType == kPlaySingle && r->course == 2 ? 1 : 0;
  RaceLinks.pit_create(&r->pit, &r->companion, withCompanion, entry, g.offset, g.factor);
}

// The stage mode sets its value of 5 before loading. Two-player races use the numbers and skip
// Signal_Load.
void ArmSignal(RaceState* r) {
  SignalRecord* s = &r->signal;
  switch (r->raceType) {
    case kPlaySingle:
      Signal_Setup(s, r->course == 0 ? kSignalNumbers : kSignalLight);
      Signal_Load(s);
      break;
    case kPlayStage:
      Signal_Setup(s, kSignalLight);
      Signal_SetValue(s, 5);
      Signal_Load(s);
      break;
    case kPlayTwoPlayer:
      Signal_Setup(s, kSignalNumbers);
      break;
    case kPlayRecordViewer:
    case kPlayOneCar:
      Signal_Setup(s, kSignalLight);
      Signal_Load(s);
      break;
    default:
      return;  // the attract demo has no signal
  }
  Signal_SetState(s, kSignalArmed);
}

// Restart counterpart of ArmSignal: it calls neither Signal_Setup nor Signal_Load again. The stage
// mode's value of 5 has to be set again after Signal_Init.
void RearmSignal(RaceState* r) {
  if (r->raceType == kPlayAttract) return;
  Signal_Init(&r->signal);
  if (r->raceType == kPlayStage) Signal_SetValue(&r->signal, 5);
  Signal_SetState(&r->signal, kSignalArmed);
}

// The cars' run state at a start: control state, sounds and colour.
void StartCar(RaceState* r, CarRecord* car, const uint8_t colour[4]) {
  // The attract demo has no start signal to release the cars, so they begin in the racing state.
  Car_SetControlState(car, r->raceType == kPlayAttract ? kCarRacing : kCarOnGrid);
  Car_ResetSound(car);
  Car_SetColor(car, colour);
}

// Player cars' sounds, replay buffer and demo driving.
void StartPlayerSound(RaceState* r, CarRecord* car, bool restart) {
  // Only stage and one-car races record a replay. The first start allocates the buffer, a restart
  // empties the same one, and Race_Teardown frees it.
  switch (r->raceType) {
    case kPlayStage:
    case kPlayOneCar:
      if (restart) Car_ClearReplay(car);
      else Car_AllocReplay(car);
      Car_StartEngineSound(car);
      break;
    case kPlayAttract:
      Car_SetSoundMute(car, 1);
      Car_EnableAutopilot(car);
      break;
    default:
      Car_StartEngineSound(car);
      break;
  }
}

// Runs after SetupCarModels, because the last loop links each model entry to its car record. With
// no cars or a failed allocation r->cars stays null, which the other routines check before they
// touch it.
void SetupCars(RaceState* r) {
  if (r->carCount <= 0) return;
  r->cars = static_cast<CarRecord*>(ee::Calloc(size_t(r->carCount), sizeof(CarRecord)));
  if (r->cars == nullptr) return;
  Car_LoadParams();
  uint8_t colour[4];
  LightColour(colour);
  for (int32_t i = 0; i < r->carCount; ++i) {
    const int32_t second = r->twoScreens && i == 1 ? 1 : 0;
    CarRecord* car = &r->cars[i];
    Car_Init(car, r->raceLaps, r->model[i], r->livery[i], i, r->kind[i], second, second, r->gearMode[i]);
    StartCar(r, car, colour);
  }
  CpuDriver_ResetLapFlag();
  if (r->carModels != nullptr && r->carModels->entries != nullptr)
    for (int32_t i = 0; i < r->carCount; ++i) r->carModels->entries[i].car = &r->cars[i];
}

void ResultHeaders(RaceState* r) {
  for (int32_t i = 0; i < r->carCount && r->cars != nullptr; ++i) {
    ResultRecord& h = r->results[i];
    // The field named computer receives the car's kind and car_byte its view number. The cars must
    // already exist, or no header is written.
    h.course_class = int16_t(RaceCourseClass[r->course]);
    h.computer = int16_t(r->cars[i].kind);
    h.car_byte = int16_t(r->cars[i].view);
    h.car_count = int16_t(r->carCount);
    h.position = 0;
    h.flags = 0;
  }
}

void SetupSound(RaceState* r) {
  Sound_FreeHandles();
  Sound_SetMusicVolume();
  Sound_ApplySeVolume();
  Sound_LoadSeSet(0, r->raceType == kPlayAttract ? 1 : 2);
}

void EachPlayer(RaceState* r, bool restart) {
  for (int32_t i = 0; i < r->carCount && r->cars != nullptr; ++i)
    if (IsPlayer(r, i)) StartPlayerSound(r, &r->cars[i], restart);
}

void StopAndFlushSound() {
  Sound_StopAllSe(kSoundRequestNone);
  Bgm_Stop();
  Sound_Flush(2);
  Sound_FreeHandles();
}

// Phase 0 is kPhaseStart, so clearing the words also sends the phase process back to the
// beginning. twoScreens is derived from raceType, which must therefore be set before the call.
void ClearRunWords(RaceState* r) {
  r->paused = r->replay = r->retry = r->phase = r->previousPhase = r->outcome = 0;
  r->twoScreens = r->raceType == kPlayTwoPlayer ? 1 : 0;
}

}  // namespace

// ---- Reset ------------------------------------------------------------------------------------

void Race_Reset(RaceState* r) {
  Settings s;
  Settings_Get(&s);
  const int32_t* in = s.ints;
  r->raceType = in[kSetPlayMode];
  ClearRunWords(r);
  r->playerCount = r->twoScreens ? 2 : 1;
  r->clockStopped = 0;
  r->course = in[kSetCourse];
  r->raceLaps = in[kSetLaps];
  r->difficulty = in[kSetDifficulty];
  r->variant = 0;
  // A play mode outside 0..6 gives no cars instead of reading past the table.
  r->carCount = r->raceType >= 0 && r->raceType < 7 ? RaceCarCount[r->raceType] : 0;
  r->timeLimitOn = 1;
  // The mask keeps the random variant in 0..3. Single races, the viewer and the attract demo stay
  // at variant 0.
  if (r->raceType == kPlayStage || r->raceType == kPlayTwoPlayer) r->variant = int32_t(QdxRand_Next() & 3);
  if (r->raceType == kPlayOneCar) {
    r->variant = in[kSetStartPos];
    // A one-car race has a single car by the table; switching opponents on raises it to 8. This
    // must come before SetupSlots, whose livery swap covers only carCount slots.
    if (in[kSetOpponents] != 0) r->carCount = 8;
    if (in[kSetTimeLimitOn] == 0) r->clockStopped = 1, r->timeLimitOn = 0;
  }
  SetupSlots(r, s);
  ResetTimes(r);
  // These pointers are dropped, not freed, so an earlier race must have gone through Race_Teardown
  // first or its memory is lost.
  r->courseRecord = nullptr;
  r->carModels = nullptr;
  r->cars = nullptr;
  r->pit = r->companion = nullptr;
  ModelCache_Reset();
  RaceLinks.scene_flow_reset();
  Music_Reset();
  Pause_Reset();
  BlackFade();
  Camera_ResetAll();
  Camera_SetCurrent(0);
  Light_Reset();
  Results_Clear();
  // Comes after SetupSlots, because the viewer's car count is only known then.
  RaceView_SetCarCount(r->carCount);
}

// ---- Set-up -----------------------------------------------------------------------------------

void Race_Setup(RaceState* r) {
  // The order carries dependencies. The course yields the grade, the car models must exist before
  // the pit and the cars refer to them, and the path lines and start positions are skipped if
  // there are no cars yet.
  SetupScreens(r);
  const Grade g = SetupCourse(r);
  Race_StartTasks(r);
  SetupCarModels(r, g);
  SetupPit(r, g);
  ArmSignal(r);
  // Course 5 loads no course objects; Race_Teardown skips their release on the same condition, and
  // the two tests must stay in step.
  if (r->course != 5) RaceLinks.load_map_obj(r->raceType, r->course, g.offset, g.factor);
  SetupCars(r);
  Race_AssignPathLines(r);
  Race_PlaceCars(r);
  // The records are cleared before ResultHeaders, which writes only the header fields.
  for (ResultRecord& h : r->results) h = ResultRecord{};
  ResultHeaders(r);
  SetupSound(r);
  EachPlayer(r, false);
}

void Race_StartTasks(RaceState* r) {
  // The slots start at -1 so that a process this race type does not register can be told from one
  // in task slot 0.
  for (int32_t& slot : r->processes) slot = -1;
  Task_Reset();
  RaceDemoBanner = nullptr;
  int32_t* p = r->processes;
  p[kRaceProcPhase] = Task_Add(&kPhaseProcess);
  switch (r->raceType) {
    case kPlaySingle:
    case kPlayStage:
    case kPlayOneCar:
    case kPlayTwoPlayer:
      p[kRaceProcPause] = Task_Add(&kPauseProcess);
      p[kRaceProcRace] = Task_Add(r->raceType == kPlayTwoPlayer ? &kSplitProcess : &kOneScreenProcess);
      break;
    case kPlayAttract:
      p[kRaceProcRace] = Task_Add(&kDemoProcess);
      break;
    default:
      return;  // the course-record viewer runs the phase process alone
  }
  p[kRaceProcCourseAnim] = Task_Add(&kCourseAnimProcess);
  p[kRaceProcCourseObjects] = RaceLinks.add_map_obj_task();
  p[kRaceProcCamera] = Task_Add(&kCameraProcess);
  p[kRaceProcSceneLayer] = RaceLinks.add_scene_task();
  if (r->raceType != kPlayAttract) return;
  // The directory is set first because the banner's file name is relative to it.
  RhmTexMgr_SetDir(kBannerDir);
  RhmTex_Load(&RaceDemoBanner, kBannerFile, 0, 0);
  p[kRaceProcDemoBanner] = Task_Add(&kBannerProcess);
}

void Race_AssignPathLines(RaceState* r) {
  const CourseRecord* c = r->courseRecord;
  if (c == nullptr || r->cars == nullptr) return;
  // In split screen and in the attract demo all cars keep the direction line in slot 0.
  const bool plain = !r->twoScreens && r->raceType != kPlayAttract;
  for (int32_t i = 0; i < r->carCount; ++i) {
    const PathLine* lines[kCarPathSlots] = {c->dirLine,     c->normalLine,  c->returnLine,
                                            c->pitLines[0], c->pitLines[1], c->cameraLine};
    // Odd computer cars follow the normal line instead. With the player in slot 0 these are the
    // cars in the negative-x column of the grid, so the two columns start out on different lines.
    if (plain && r->cars[i].kind == kCarComputer && (i & 1) != 0) lines[0] = c->normalLine;
    Car_SetPathLines(&r->cars[i], lines);
  }
}

namespace {

// The single simulation step brings the car's state into line with the new position before
// Race_Standings ranks it.
void PlaceAt(CarRecord* car, const Vec4& at) {
  Car_SetPosition(car, at);
  Car_Simulate(car);
}

void PlacePitStart(RaceState* r) {
  for (int32_t i = 0; i < r->carCount; ++i) {
    CarRecord* car = &r->cars[i];
    if (car->kind == kCarPlayer) {
      Vec4 stop;
      Car_GetPitStopPoint(car, &stop);
      Car_SetPosition(car, stop);
      // Set before Car_Simulate, so that the placing step already runs with the car waiting.
      Car_SetControlType(car, 3);  // waiting at the pit
      if (r->pit != nullptr) {
        RaceLinks.pit_set_base(r->pit, stop);
        RaceLinks.pit_set_state(r->pit, 1);
        RaceLinks.pit_set_crew_motion(r->pit, 1, 340);
      }
      Car_Simulate(car);
    } else {
      // Overrides the on-grid state from StartCar: the computer cars are already under way while
      // the player waits at the pit.
      Car_SetControlState(car, kCarRacing);
      PlaceAt(car, Race_GridPoint(RacePitStartGrid[i]));
    }
  }
}

void PlaceGrid(RaceState* r) {
  const int32_t set = RaceGridSetOfCourse[r->course];
  // Entry 0 is kept for the player, so computer cars count from 1. Fifteen of them use entries
  // 1..15; if all 16 cars are computer cars, the last gets 16 % 16 = 0, the free entry, and the
  // index stays inside the table.
  int32_t next = 1;
  for (int32_t i = 0; i < r->carCount; ++i) {
    CarRecord* car = &r->cars[i];
    if (car->kind != kCarPlayer) {
      PlaceAt(car, Race_GridPoint(RaceGridTable[set][next++ % kCarMax]));
      continue;
    }
    const Vec4 start = Race_GridPoint(RaceGridTable[set][0]);
    PlaceAt(car, start);
    // The companion pit belongs to the grid position, whereas the main pit is based at the car's
    // pit stop point.
    if (r->companion != nullptr) RaceLinks.pit_set_companion_base(r->companion, start);
    if (r->pit != nullptr) {
      Vec4 stop;
      Car_GetPitStopPoint(car, &stop);
      RaceLinks.pit_set_base(r->pit, stop);
    }
  }
}

}  // namespace

void Race_PlaceCars(RaceState* r) {
  if (r->cars == nullptr) return;
  if (r->raceType == kPlayTwoPlayer) {
    for (int32_t i = 0; i < r->carCount && i < 2; ++i) {
      Vec4 at = Race_GridPoint(RaceTwoPlayerGrid[i]);
      // The height is written after Race_GridPoint has done its sign change, so it has to be
      // negated here.
      if (r->course == 2) at.y = -kRaceTwoPlayerCourse2Y;
      PlaceAt(&r->cars[i], at);
    }
  } else if (r->raceType == kPlaySingle && r->course == 0) {
    PlacePitStart(r);
  } else {
    PlaceGrid(r);
  }
  // Standings are worked out only once every car has its position.
  Race_Standings(r);
}

// ---- Restart and replay -------------------------------------------------------------------------

namespace {

void ResetCommon() {
  RaceLinks.scene_flow_reset();
  Music_Reset();
  Pause_Reset();
  Camera_ResetAll();
  Camera_SetCurrent(0);
  Light_Reset();
  Pause_SetMenu(0);
  Input_StopAllVibration();
}

void RunProcesses(RaceState* r) {
  Task_SetState(r->processes[kRaceProcRace], kTaskRun);
  Task_SetState(r->processes[kRaceProcSceneLayer], kTaskRun);
  Task_SetState(r->processes[kRaceProcCamera], kTaskRun);
}

}  // namespace

// Nothing is loaded or allocated again: course, models, cars and replay buffers are kept and
// rewound. Any new per-run state has to be reset here as well as in Race_Reset.
void Race_Restart(RaceState* r) {
  StopAndFlushSound();
  ClearRunWords(r);
  // ClearRunWords leaves timeLimitOn alone, so the stopped clock can be derived from it again.
  r->clockStopped = StoppedClock(r);
  ResetTimes(r);
  RaceLinks.scene_flow_reset();
  Music_Reset();
  Pause_Reset();
  BlackFade();
  Light_Reset();
  Results_Clear();
  RaceView_SetCarCount(r->carCount);
  Pause_SetMenu(0);
  Input_StopAllVibration();
  PadCtrl_StickDpadOff();
  Camera_ResetAll();
  Camera_SetCurrent(0);
  if (r->twoScreens) Camera_SetupTwoScreens();
  else Camera_SetupOneScreen();
  SetCourseLength(r);
  RearmSignal(r);
  if (HasPit(r) && (r->pit != nullptr || r->companion != nullptr)) RaceLinks.pit_reset(r->pit, r->companion);
  uint8_t colour[4];
  LightColour(colour);
  for (int32_t i = 0; i < r->carCount && r->cars != nullptr; ++i) {
    CarRecord* car = &r->cars[i];
    // The zero position is only a placeholder; Race_PlaceCars puts the car on its start position
    // below, once the path lines are assigned.
    Car_ResetRun(car, {0, 0, 0, 0});
    if (car->kind == kCarPlayer) {
      Car_ClearReplay(car);
      // Replaces the camera 0 chosen above, so this must follow Camera_ResetAll. With two players
      // the last one's camera is left as current.
      Camera_SetCurrent(car->camera);
    }
    StartCar(r, car, colour);
  }
  EachPlayer(r, true);
  CpuDriver_ResetLapFlag();
  Race_AssignPathLines(r);
  Race_PlaceCars(r);
  ResultHeaders(r);
  if (r->carModels != nullptr) CarModel_ResetEffects(r->carModels);
  RaceLinks.create_map_obj();
  RaceLinks.reset_race_layer();
  RunProcesses(r);
  Sound_ApplySeVolume();
  PadCtrl_StickDpadOff();
}

void Race_StartReplay(RaceState* r) {
  // The sound is stopped even when the race type has no replay and the function returns on the
  // next line.
  StopAndFlushSound();
  if (r->raceType != kPlayStage && r->raceType != kPlayOneCar) return;
  // Phase 1 is kPhaseReplayStart. The outcome is not cleared, unlike in Race_Restart, and neither
  // Results_Clear nor ResultHeaders is called.
  r->paused = 0, r->replay = 1, r->retry = 0, r->phase = 1, r->previousPhase = 1;
  r->clockStopped = StoppedClock(r);
  ResetTimes(r);
  ResetCommon();
  Input_EnableVibration(0);
  PadCtrl_StickDpadOff();
  Signal_Init(&r->signal);
  // The signal still runs to start the replay, but silently; the cars are muted below as well.
  Signal_SetSoundOn(&r->signal, 0);
  if (r->raceType == kPlayStage) Signal_SetValue(&r->signal, 5);
  Signal_SetState(&r->signal, kSignalArmed);
  uint8_t colour[4];
  LightColour(colour);
  for (int32_t i = 0; i < r->carCount && r->cars != nullptr; ++i) {
    CarRecord* car = &r->cars[i];
    Car_ResetRun(car, {0, 0, 0, 0});
    Car_SetControlState(car, kCarOnGrid);
    if (car->kind == kCarPlayer) {
      // Only player cars play back a recording. The others are put on the grid again like at a
      // normal start.
      Car_StartReplay(car, r->course);
      Camera_SetCurrent(car->camera);
    }
    Car_SetSoundMute(car, 1);
    Car_SetColor(car, colour);
  }
  CpuDriver_ResetLapFlag();
  Race_AssignPathLines(r);
  Race_PlaceCars(r);
  if (r->carModels != nullptr) CarModel_ResetEffects(r->carModels);
  Camera_SetupOneScreen();
  RaceLinks.change_scene(3);
  Task_SetState(r->processes[kRaceProcPause], 1);
  // The replay process goes into the race's own task slot, so the index in processes stays valid.
  Task_AddAt(r->processes[kRaceProcRace], &kReplayProcess);
  Task_SetState(r->processes[kRaceProcSceneLayer], kTaskRun);
}

// ---- Teardown -----------------------------------------------------------------------------------

void Race_Teardown(RaceState* r) {
  // The models go before the cars because their entries hold pointers into the car array.
  if (r->carModels != nullptr) {
    CarModel_Free(r->carModels);
    ee::Free(r->carModels);
    r->carModels = nullptr;
  }
  if (r->courseRecord != nullptr) {
    Course_Free(r->courseRecord);
    Course_FreeRenderTarget(r->courseRecord);
    ee::Free(r->courseRecord);
    r->courseRecord = nullptr;
  }
  if (r->cars != nullptr) {
    // Each record owns its replay buffer, so the buffers must be freed while the array still
    // exists. carCount must not have changed since SetupCars.
    for (int32_t i = 0; i < r->carCount; ++i) Car_FreeReplay(&r->cars[i]);
    ee::Free(r->cars);
    r->cars = nullptr;
  }
  Signal_Free(&r->signal);
  if (r->pit != nullptr || r->companion != nullptr) RaceLinks.pit_free(r->pit, r->companion);
  r->pit = r->companion = nullptr;
  if (r->course != 5) RaceLinks.release_map_obj();
  for (RhmTexture** t : {&r->colourTarget, &r->depthTarget}) {
    if (*t == nullptr) continue;
    // Undoes the lock that CreateTargets put on one-screen targets, before the release.
    RhmTex_LockTarget(*t, 0);
    RhmTex_Release(*t);
    *t = nullptr;
  }
  if (RaceDemoBanner != nullptr) RhmTex_Free(RaceDemoBanner);
  RaceDemoBanner = nullptr;
  RaceLinks.exit_scene();
  Task_Clear();
  ModelCache_ClearNames();
}

// ---- Demo banner ----------------------------------------------------------------------------------

void Race_DrawDemoBanner(int) {
  if (RaceDemoBanner == nullptr) return;
  // The graphics synthesizer treats 128 as 1.0 when it modulates a texture, so the banner keeps
  // its own colours.
  const uint8_t neutral[4] = {128, 128, 128, 128};
  const RhmTexRect texels = {0, 0, 256, 64};
  RhmTex_Bind(RaceDemoBanner, 1);
  RhmDraw_Sprite(&texels, neutral, 0.0f, 196.0f, 256.0f, 32.0f);
}

int32_t Race_Nop() { return 0; }
