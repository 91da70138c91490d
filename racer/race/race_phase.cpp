/*
 * Runs a race as a state machine: Race_RunPhase calls the handler of the current phase, which
 * either returns to wait or moves on with Race_SetPhase. A race goes from start through fade-in
 * and signal to racing, then by the goal or time-over pages to the fade-out. PhaseDecide then
 * starts a replay, restarts the race or hands over to the scene flow. The task functions set up,
 * update, draw and tear down around this, and the pause functions halt the processes and can send
 * the race to the fade-out early.
 */
#include "racer/race/race_phase.h"

#include "racer/core/fade.h"
#include "racer/core/input.h"
#include "racer/core/modectrl.h"
#include "racer/core/padctrl.h"
#include "racer/core/pause.h"
#include "racer/core/sound.h"
#include "racer/core/sound_bgm.h"
#include "racer/core/sound_se.h"
#include "racer/core/sysmain.h"
#include "racer/core/task.h"
#include "racer/qdx/qdx.h"
#include "racer/qdx/rhm/rhm_frame.h"
#include <initializer_list>

#include "racer/race/car_camera.h"
#include "racer/race/car_model.h"
#include "racer/race/car_control.h"
#include "racer/race/car_sound.h"
#include "racer/race/car_update.h"
#include "racer/race/race_update.h"

const int32_t RaceStartMusic[3] = {1, 2, 3};

namespace {

constexpr int32_t kFadeFrames = 12;
constexpr int32_t kMusicReplay = 17;

bool OneOf(int32_t type, std::initializer_list<int32_t> types) {
  for (int32_t t : types)
    if (t == type) return true;
  return false;
}

bool RacingType(int32_t type) { return OneOf(type, {kPlaySingle, kPlayStage, kPlayTwoPlayer, kPlayOneCar}); }

void FadeIn() {
  // Starts from opaque black and fades to alpha 0; PhaseFadeOut runs the other way, from 0 to 255.
  Fade_SetColor(0, 0, 0, 255);
  Fade_Enable();
  Fade_Start(kFadeFrames, 0, 0, 0, 0);
}

void EachCar(RaceState* r, void (*f)(CarRecord*)) {
  for (int32_t i = 0; i < r->carCount && r->cars != nullptr; ++i) f(&r->cars[i]);
}

void Silence(CarRecord* car) {
  Car_ClearSoundFlags(car);
  Car_StopEngineSound(car);
}

// With add the flags are ORed into those already there; without it they replace them, so PutAll(r,
// 0, false) clears every car's flags.
void PutAll(RaceState* r, uint32_t flags, bool add) {
  for (int32_t i = 0; i < r->carCount; ++i) {
    r->results[i].flags = add ? (r->results[i].flags | flags) : flags;
    Results_Put(i, &r->results[i]);
  }
}

void StoreFinal(RaceState* r) {
  for (int32_t i = 0; i < r->carCount; ++i) r->results[i].flags = 0;
  // Comes before Race_StoreResults, so that what it fills in is stored too.
  Race_FillUnfinished(r);
  Race_StoreResults(r);
  Race_UpdateView(r);
}

// ---- Phases -------------------------------------------------------------------------------------

void PhaseStart(RaceState* r) {
  FadeIn();
  Race_SetPhase(r, kPhaseFadeIn);
  // The remaining types fade in with no signal or start music.
  if (!RacingType(r->raceType)) return;
  Signal_SetState(&r->signal, kSignalCounting);
  // The track follows the course's class, not the course itself: class 0 plays 1, class 1 plays 2
  // and class 2 plays 3. The class must stay within 0..2.
  Music_Request(RaceStartMusic[RaceCourseClass[r->course]]);
  if ((r->raceType == kPlaySingle && r->course == 1) || r->raceType == kPlayStage) Sound_PlaySe(20);
}

void PhaseReplayStart(RaceState* r) {
  FadeIn();
  Race_SetPhase(r, kPhaseFadeIn);
  if (r->raceType != kPlayStage && r->raceType != kPlayOneCar) return;
  Signal_SetState(&r->signal, kSignalCounting);
  Music_Request(kMusicReplay);
}

void PhaseOver(RaceState* r) {
  // The phase is left unchanged while music still plays, so this handler is simply tried again on
  // the next call.
  if (!Music_IsIdle()) return;
  if (r->raceType == kPlayStage) {
    if (r->outcome == kRaceOutcomeFinished) RaceLinks.progress_finish();
    else if (r->outcome == kRaceOutcomeQuit) RaceLinks.progress_quit();
    else if (r->outcome == kRaceOutcomeTimeOver) RaceLinks.progress_time_over();
  }
  RaceLinks.scene_flow_dispatch();
}

void PhaseFadeIn(RaceState* r) {
  if (Fade_IsBusy() != 0) return;
  // The attract race skips the signal. A type matching neither test stays in this phase.
  if (RacingType(r->raceType)) Race_SetPhase(r, kPhaseSignal);
  else if (r->raceType == kPlayAttract) Race_SetPhase(r, kPhaseRacing);
}

void PhaseFadeOut(RaceState* r) {
  Fade_SetColor(0, 0, 0, 0);
  Fade_Enable();
  Fade_Start(kFadeFrames, 0, 0, 0, 255);
  // The scene stays on screen under the fade while its updates stop.
  Task_SetState(r->processes[kRaceProcRace], kTaskDrawOnly);
  Task_SetState(r->processes[kRaceProcSceneLayer], kTaskDrawOnly);
  // PhaseDecide waits for both the fade started above and the music stopped below.
  Race_SetPhase(r, kPhaseDecide);
  EachCar(r, Silence);
  Music_Stop();
}

// The Settings moved on to the next attract race.
void NextAttractRace() {
  Settings s;
  Settings_Get(&s);
  // Wraps round: after the last course comes course 0.
  s.ints[kSetCourse] = (s.ints[kSetCourse] + 1) % kRaceCourses;
  s.ints[kSetLaps] = 0;
  // The remainder gives a car from 0 to 4, and the mask below a colour from 0 to 7.
  s.ints[kSetCar0] = int32_t(QdxRand_Next() % 5u);
  s.ints[kSetColour0] = int32_t(QdxRand_Next() & 7u);
  s.ints[kSetTransmission0] = 1;
  Settings_Put(&s);
}

void PhaseDecide(RaceState* r) {
  if (Fade_IsBusy() != 0 || Music_IsIdle() != 1) return;
  // Replay is tested first, so it wins when both replay and retry are set.
  if (r->replay != 0) {
    Race_StartReplay(r);
    Race_SetPhase(r, kPhaseReplayStart);
  } else if (r->retry != 0) {
    Race_Restart(r);
    Race_SetPhase(r, kPhaseStart);
  } else {
    if (r->raceType == kPlayAttract) NextAttractRace();
    Race_SetPhase(r, kPhaseOver);
  }
}

void Release(CarRecord* car) { Car_SetControlState(car, kCarRacing); }

void PhaseSignal(RaceState* r) {
  // The cars are held until the countdown reads exactly zero, then all are released in the same
  // call.
  if (r->signal.countdown != 0.0f || !RacingType(r->raceType)) return;
  EachCar(r, Release);
  Race_SetPhase(r, kPhaseRacing);
}

void PhaseRacing(RaceState* r) {
  // Only an attract race ends here, when its time limit has run down to zero.
  if (r->raceType != kPlayAttract || r->timeLimit != 0.0f) return;
  RaceLinks.scene_flow_set_next(0);
  Race_SetPhase(r, kPhaseFadeOut);
}

void PhaseGoal(RaceState* r) {
  // Flags are cleared and engines silenced once, in a phase of its own, because the page phase
  // that follows is repeated until the page has been shown.
  PutAll(r, 0, false);
  EachCar(r, Silence);
  Race_SetPhase(r, kPhaseGoalPage);
}

// Also leaves the goal page as previousPhase, which PhaseTimeOver checks.
void EndPage(RaceState* r) {
  PutAll(r, kResultTimeOver, true);
  Music_Request(kRaceMusicTimeOver);
  Race_SetPhase(r, kPhaseTimeOver);
}

// A record of a player car's race time or best lap: the name entry follows.
bool NewRecord(RaceState* r) {
  for (int32_t i = 0; i < r->carCount; ++i) {
    if (r->cars[i].kind != kCarPlayer) continue;
    const LapList* laps = &r->results[i].lap_list;
    const uint32_t best = LapList_Best(laps), total = LapList_Sum(laps, 0);
    // A rank of 0 means no record. The lap is not looked up when the race time already ranks, and
    // the first player car with a record ends the search.
    if (RaceLinks.record_race_rank(r->course, total) != 0 || RaceLinks.record_lap_rank(r->course, best) != 0) {
      Task_SetState(r->processes[kRaceProcRace], kTaskDrawOnly);
      RaceLinks.scene_flow_set_next(7);
      Race_SetPhase(r, kPhaseFadeOut);
      return true;
    }
  }
  return false;
}

void ReplayOr(RaceState* r, int8_t next) {
  // The first time, the flag is set and PhaseDecide starts the replay after the fade; with the
  // flag already set, the scene that follows is chosen instead.
  if (r->replay == 0) r->replay = 1;
  else RaceLinks.scene_flow_set_next(next);
  Race_SetPhase(r, kPhaseFadeOut);
}

void PhaseGoalPage(RaceState* r) {
  if (RaceLinks.goal_shown() != 1) return;
  Task_SetState(r->processes[kRaceProcRace], kTaskDrawOnly);
  // Results are completed before NewRecord reads the lap lists from them.
  if (r->raceType == kPlaySingle || r->raceType == kPlayStage) StoreFinal(r);
  switch (r->raceType) {
    case kPlaySingle:
      if (!NewRecord(r)) EndPage(r);
      break;
    case kPlayStage:
      ReplayOr(r, 9);
      break;
    case kPlayOneCar:
      ReplayOr(r, 4);
      break;
    default:
      EndPage(r);
      break;
  }
}

void PhaseTimeOver(RaceState* r) {
  PutAll(r, 0, false);
  Task_SetState(r->processes[kRaceProcRace], kTaskDrawOnly);
  // After the goal page this is skipped. When the race ended without it, each player car gets one
  // more camera and effects update for the picture that stays on screen.
  if (r->previousPhase != kPhaseGoalPage) {
    for (int32_t i = 0; i < r->carCount && r->cars != nullptr; ++i) {
      CarRecord* car = &r->cars[i];
      if (car->kind != kCarPlayer) continue;
      Car_UpdateCamera(car, 1);
      if (r->carModels != nullptr) CarModel_UpdateEffects(r->carModels, i, car);
    }
  }
  EachCar(r, Silence);
  Race_SetPhase(r, kPhaseTimeOverPage);
}

void PhaseTimeOverPage(RaceState* r) {
  if (RaceLinks.time_over_shown() != 1) return;
  switch (r->raceType) {
    case kPlaySingle:
    case kPlayOneCar:
      RaceLinks.scene_flow_set_next(3);
      break;
    case kPlayStage:
      // A stage race reaching this page has not been through the StoreFinal of PhaseGoalPage,
      // since that path leads to ReplayOr and not to time over.
      StoreFinal(r);
      RaceLinks.scene_flow_set_next(9);
      break;
    case kPlayTwoPlayer:
      RaceLinks.scene_flow_set_next(4);
      break;
    default:
      break;
  }
  Race_SetPhase(r, kPhaseFadeOut);
}

// ---- Pause --------------------------------------------------------------------------------------

void PauseProcesses(RaceState* r, int32_t state) {
  Task_SetState(r->processes[kRaceProcRace], state);
  Task_SetState(r->processes[kRaceProcSceneLayer], state);
  Task_SetState(r->processes[kRaceProcCamera], state);
}

void Resume() {
  Music_Pause(0);
  Sound_ApplySeVolume();
}

}  // namespace

// Indexed by phase number, so the entries must stay in the order of the kPhase constants.
const RacePhaseHandler RacePhaseTable[kRacePhases] = {
    PhaseStart, PhaseReplayStart, PhaseOver, PhaseFadeIn,  PhaseFadeOut,  PhaseDecide,
    PhaseSignal, PhaseRacing,     PhaseGoal, PhaseGoalPage, PhaseTimeOver, PhaseTimeOverPage};

// Remembers one step back only; setting the same phase twice loses the phase before it.
void Race_SetPhase(RaceState* r, int32_t phase) {
  r->previousPhase = r->phase;
  r->phase = phase;
}

// ---- Race task ------------------------------------------------------------------------------------

void RaceTask_Enter() {
  RaceState* r = &Race;
  Sys_MemoryHook();
  Debug_SetTask();
  *r = RaceState{};
  Race_Reset(r);
  Race_Setup(r);
  Input_EnableAll();
  Sys_MemoryHook();
  PadCtrl_StickDpadOff();
  // Bit 0 of the option means vibration off: option 0 enables it and option 1 disables it. An
  // attract race never vibrates.
  Input_EnableVibration(r->raceType == kPlayAttract ? 0 : (RaceLinks.option_vibration() & 1) == 0 ? 1 : 0);
}

void RaceTask_Update() {
  Task_UpdateAll();
  Fade_Update();
  Music_Service();
}

void RaceTask_Draw() {
  // A non-zero result skips the drawing, but the flip below still happens.
  if (RhmFrame_Begin() == 0) {
    Task_DrawAll();
    // Drawn after the scene and before the fade, so a fade covers the menu as well.
    if (Race.paused != 0 && Race.raceType != kPlayRecordViewer && Race.raceType != kPlayAttract) Pause_Draw();
    Fade_Draw();
    RhmFrame_End();
  }
  RhmFrame_Flip(1);
}

void RaceTask_Leave() {
  // Waits for the frame in progress before the teardown releases what it may be using.
  RhmFrame_Sync();
  Race_Teardown(&Race);
  Sound_FreeHandles();
  Sys_MemoryHook();
}

void Race_RunPhase(int) {
  RaceState* r = &Race;
  // A phase outside the table is ignored.
  if (r->phase >= 0 && r->phase < kRacePhases && RacePhaseTable[r->phase] != nullptr) RacePhaseTable[r->phase](r);
}

void Race_UpdatePause(int) {
  const RaceState* r = &Race;
  if (!RacingType(r->raceType) || r->phase != kPhaseRacing) return;
  // The choice callback is passed only while paused, so the menu cannot be answered when it is
  // closed.
  Pause_Update(r->playerCount, Race_TogglePause, r->paused != 0 ? Race_OnPauseChoice : nullptr);
}

void Race_TogglePause() {
  RaceState* r = &Race;
  r->paused ^= 1;
  Pause_SetMenu(r->paused);
  if (r->paused != 0) {
    Input_StopAllVibration();
    Music_Pause(1);
    // Resume undoes this through Sound_ApplySeVolume, and the music pause through Music_Pause(0).
    Sound_SetSePortVolume(1, 0);
    PauseProcesses(r, kTaskDrawOnly);
    PadCtrl_StickDpadOn();
  } else {
    Resume();
    PauseProcesses(r, kTaskRun);
    PadCtrl_StickDpadOff();
  }
}

void Race_OnPauseChoice() {
  RaceState* r = &Race;
  switch (Pause_GetCursor()) {
    case 0:
      // Takes effect after the fade-out, when PhaseDecide restarts the race.
      r->retry = 1;
      Race_SetPhase(r, kPhaseFadeOut);
      break;
    case 1:
      Race_SetPhase(r, kPhaseFadeOut);
      if (r->raceType == kPlaySingle) RaceLinks.scene_flow_set_next(3);
      else if (r->raceType == kPlayStage) r->outcome = kRaceOutcomeQuit, RaceLinks.scene_flow_set_next(3);
      else if (r->raceType == kPlayTwoPlayer || r->raceType == kPlayOneCar) RaceLinks.scene_flow_set_next(4);
      break;
    case 2:
      // The same steps as the unpausing half of Race_TogglePause, plus a wait of 1 on the race
      // process; keep the two in step when changing either.
      Resume();
      Task_SetWait(r->processes[kRaceProcRace], 1);
      PauseProcesses(r, kTaskRun);
      PadCtrl_StickDpadOff();
      r->paused ^= 1;
      Pause_SetMenu(r->paused);
      break;
    default:
      break;
  }
}
