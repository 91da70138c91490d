/*
 * Advances a race by one frame for the live race, the attract demo and the replay. Race_Update
 * clears the result flags, runs the clock, then moves and collides the cars; lap-line handlers
 * passed to Car_CrossLapLines raise flags, record laps and extend the time limit on the way.
 * Standings come after that movement, so the handlers judge the leader by positions from an
 * earlier pass, and the result records are stored last, once the flags are complete. The demo and
 * the replay share the contact pass with reduced or absent line handling. The passes work on the
 * global Race, and FillDraw copies what drawing needs into RaceDraw.
 */
#include "racer/race/race_update.h"

#include "racer/core/input.h"
#include "racer/core/modectrl.h"
#include "racer/core/sound_bgm.h"
#include "racer/core/sound_se.h"
#include "racer/core/sysmain.h"
#include "racer/qdx/qdx.h"
#include "racer/race/camera.h"
#include "racer/race/car_camera.h"
#include "racer/race/car_collision.h"
#include "racer/race/car_model.h"
#include "racer/race/car_replay.h"
#include "racer/race/car_sound.h"
#include "racer/race/car_update.h"
#include "racer/race/course.h"
#include "racer/race/race_draw.h"
#include "racer/race/race_phase.h"

const int32_t RaceTimeBonus[3] = {11, 14, 15};
const int32_t RaceReferenceLap[kRaceCourses] = {41, 43, 55, 50, 36, 56};
int32_t RaceStandings[kCarMax];

const CarLapHandlerTable RaceLapHandlerTable = {
    {Lap_CrossFinish, Lap_CrossCheckpoint, Lap_CrossPitLine, Lap_CrossTrigger}};
// The null entries keep a replay from recording laps, finishing or entering the pit a second time
// through the lines; only the trigger still works the gate.
const CarLapHandlerTable RaceReplayLapHandlerTable = {{nullptr, nullptr, nullptr, Lap_CrossTrigger}};

namespace {

// Slightly above 1000 because the conversion truncates: a product that rounding left just under a
// whole millisecond is lifted over it, while 2 s gives about 2000.002 and still stores 2000.
constexpr float kMsPerSecond = 1000.0009765625f;
// Despite the name this is the cleared value: Race_Update assigns it to drop the flags of the
// frame before.
constexpr uint32_t kAllFlags = 0;

// Phases in which the result flags start each frame empty. Time over is left out, so flags raised
// there stay set.
bool FlagPhase(int32_t phase) {
  return phase == kPhaseStart || phase == kPhaseFadeIn || phase == kPhaseSignal || phase == kPhaseRacing ||
         phase == kPhaseGoal;
}

bool ViewPhase(int32_t phase) { return FlagPhase(phase) || phase == kPhaseTimeOver; }

// The exact comparison holds because the signal's countdown is clamped to 0 and never steps past
// it.
bool Started(const RaceState* r) { return r->signal.countdown == 0.0f; }

int32_t SectionCount(const RaceState* r) { return r->courseRecord != nullptr ? r->courseRecord->sectionCount : 0; }

// Looks up by car->index, while the loops here use the position in r->cars for the same arrays, so
// the two must agree.
ResultRecord& Result(CarRecord* car) { return Race.results[car->index]; }

// The timer must be read before it is zeroed. Race_Clock has already added this frame's time when
// a line handler gets here, so a lap is a sum of whole frames.
void RecordLap(CarRecord* car) {
  LapList_Add(&Result(car).lap_list, Race_Milliseconds(Race.lapTimer[car->index]));
  Race.lapTimer[car->index] = 0.0f;
}

void AddBonus(RaceState* r) { r->timeLimit = Race_AddTimeBonus(r->timeLimit, RaceCourseClass[r->course]); }

// Race types in which only the car in position 0 earns time extensions and their music.
bool LeaderOnlyRace(const RaceState* r) { return r->raceType == kPlayTwoPlayer || r->raceType == kPlayRecordViewer; }

// A player car that has just finished.
void Goal(CarRecord* car) {
  RaceState* r = &Race;
  Car_SetSoundMute(car, 1);
  r->clockStopped = 1;
  if (r->raceType == kPlayStage) r->outcome = kRaceOutcomeFinished;
  Result(car).flags |= kResultGoal;
  Race_SetPhase(r, kPhaseGoal);
  if (!LeaderOnlyRace(r) || car->racePosition == 0) Music_Request(kRaceMusicGoal);
}

// Cycles through four requests: laps 1 to 4 give 9 to 12 and lap 5 gives 9 again. Call it after
// the lap is counted, since zero laps would give 8.
void LapMusic(const CarRecord* car) { Music_Request(kRaceMusicLap + (car->lapsDone - 1) % 4); }

// Sets the clear-stopped state at a pit exit; with `always` (the replay) the clock is released.
void PitExit(RaceState* r, CarRecord* car, bool always) {
  Car_SetControlType(car, 0);
  Result(car).flags |= kResultTimeExtended;
  // A one-car race without a time limit keeps its clock stopped, and then the bonus and its sound
  // are skipped as well. The flag and the pit-out music do not depend on this.
  if (always || !(r->raceType == kPlayOneCar && r->timeLimitOn == 0)) r->clockStopped = 0;
  if (r->clockStopped == 0) {
    AddBonus(r);
    Sound_PlaySe(kRaceSeExtended);
  }
  Music_Request(kRaceMusicPitOut);
}

// Advances the stop from the crew's motion, which is read once so that a motion started here is
// acted on in a later frame. Needs a non-null r->pit; SimulatePass checks that before calling.
void PitLogic(RaceState* r, CarRecord* car, bool replay) {
  const int32_t motion = RaceLinks.pit_crew_motion(r->pit);
  switch (car->pitMode) {
    case 0:
      if (motion == 2 && Car_AwayFromPitStop(car) == 0) RaceLinks.pit_set_state(r->pit, 2);
      break;
    case 2:
      if (motion == 0) RaceLinks.pit_set_crew_motion(r->pit, 1, 0);
      else if (motion == 2) PitExit(r, car, replay);
      break;
    case 3:
      if (motion == 2) Car_SetControlType(car, 0);
      break;
    default:
      break;
  }
}

// All cars are updated before any is tested against the course, and cars are collided with each
// other only when every one has its section and course contact for this frame. A null `lines`
// skips the lap lines altogether, as the demo does.
void ContactPass(RaceState* r, const CarLapHandlerTable* lines) {
  const int32_t sections = SectionCount(r);
  Car_FindNeighbours(r->cars, r->carCount, sections);
  for (int32_t i = 0; i < r->carCount; ++i) Car_Update(&r->cars[i]);
  for (int32_t i = 0; i < r->carCount; ++i) {
    CarRecord* car = &r->cars[i];
    Car_TrackSection(car, r->courseRecord);
    Car_CollideCourse(car, r->courseRecord);
    if (lines != nullptr) Car_CrossLapLines(car, r->courseRecord, lines);
  }
  Collide_Cars(r->cars, r->carCount, sections);
}

void PitCrew(RaceState* r) {
  if (r->twoScreens) return;
  if (r->pit != nullptr) {
    RaceLinks.pit_update(r->pit);
    const uint32_t crew = RaceLinks.pit_crew_flags(r->pit);
    for (int32_t i = 0; i < r->carCount && r->carModels != nullptr; ++i) {
      if (r->cars[i].kind != kCarPlayer || r->carModels->entries == nullptr) continue;
      uint32_t& mask = r->carModels->entries[i].wheelMask;
      // Only the low four bits follow the crew; the rest of the mask is kept. A mask of 0xF5 with
      // crew flags 0x0A becomes 0xFA.
      mask = (mask & ~0xFu) | (crew & 0xFu);
    }
  }
  if (r->companion != nullptr) RaceLinks.pit_animate(r->companion);
}

// The shared frame of a race and of the replay; `replay` for the replay's camera spots and pit.
void SimulatePass(RaceState* r, bool replay) {
  for (int32_t i = 0; i < r->carCount; ++i) {
    CarRecord* car = &r->cars[i];
    const bool pitCar = car->kind == kCarPlayer && r->pit != nullptr;
    if (replay && car->kind == kCarPlayer && r->courseRecord != nullptr) {
      int32_t first = 0, second = 0;
      float distance = 0;
      Course_FindCamSpot(r->courseRecord, car->matrix.row[3], car->section, &first, &second, &distance);
      Car_SetReplayCamSpot(car, first, second);
    }
    if (pitCar) Car_HoldAtPitStop(car, RaceLinks.pit_jack_up(r->pit));
    Car_Simulate(car);
    if (r->carModels != nullptr) CarModel_UpdateEffects(r->carModels, i, car);
    if (pitCar) PitLogic(r, car, replay);
  }
}

void FillDraw(RaceState* r) {
  RaceDraw.raceType = r->raceType;
  RaceDraw.course = r->courseRecord;
  RaceDraw.carModels = r->carModels;
  RaceDraw.pit = r->pit;
  RaceDraw.companion = r->companion;
  RaceDraw.signal = &r->signal;
  RaceDraw.colourTarget = r->colourTarget;
  RaceDraw.depthTarget = r->depthTarget;
  RaceDraw.playerCount = r->twoScreens ? 2 : 1;
  // Slots are filled in car order by the first two player cars. A slot with no player car keeps
  // its earlier contents, and playerCount comes from twoScreens, not from this count.
  int32_t p = 0;
  for (int32_t i = 0; i < r->carCount && p < 2; ++i) {
    const CarRecord& car = r->cars[i];
    if (car.kind != kCarPlayer) continue;
    RaceDrawPlayer& d = RaceDraw.players[p++];
    d.section = car.section;
    d.sectionEntry = car.sectionEntry;
    d.reverse = car.courseDirection < 0.0f ? 1 : 0;
  }
}

}  // namespace

uint32_t Race_Milliseconds(float seconds) { return uint32_t(seconds * kMsPerSecond); }

float Race_AddTimeBonus(float limit, int32_t courseClass) {
  // Adding 0.5 before the cast rounds to the nearest second: with class 0, 20.4 s becomes 20 + 11
  // = 31 and 20.6 s becomes 32. From 990 s, class 1 would reach 1004 and is held at 999.
  // courseClass must be 0 to 2.
  const float t = float(int32_t(limit + 0.5f) + RaceTimeBonus[courseClass]);
  return t > kRaceTimeLimitCap ? kRaceTimeLimitCap : t;
}

// ---- Processes --------------------------------------------------------------------------------

void Race_Update(int) {
  RaceState* r = &Race;
  // Must come before the clock and the lap lines, which only OR flags in; clearing later would
  // lose this frame's events before Race_StoreResults passes them on.
  if (FlagPhase(r->phase))
    for (int32_t i = 0; i < r->carCount; ++i) r->results[i].flags = kAllFlags;
  Race_Clock(r);
  if (r->cars != nullptr) {
    ContactPass(r, &RaceLapHandlerTable);
    SimulatePass(r, false);
    PitCrew(r);
  }
  // The phase is read afresh here, since the clock or a finish may have changed it this frame.
  // Counting time over as a view phase lets the frame that runs out still store its flag.
  if (ViewPhase(r->phase)) {
    Race_Standings(r);
    Race_StoreResults(r);
    Race_UpdateView(r);
  }
  FillDraw(r);
}

// The demo's time limit runs from its first frame, without waiting for the signal, and no laps,
// standings or results are kept. Either exit returns before FillDraw, leaving the previous frame's
// draw data in place.
void Race_UpdateDemo(int) {
  RaceState* r = &Race;
  InputState in;
  Input_GetState(0, &in);
  if ((in.held & kVbSelect) != 0) {
    SysExitFlag = 1;
    ModeCtrl_Request(-1);
    return;
  }
  if ((in.pressed & (kVbStart | kVbPause)) != 0) {
    Race_SetPhase(r, kPhaseFadeOut);
    RaceLinks.scene_flow_set_next(3);
    Sound_PlaySe(kRaceSeLeaveDemo);
    return;
  }
  r->timeLimit -= kFrameSeconds;
  if (r->timeLimit < 0.0f) r->timeLimit = 0.0f;
  if (r->cars != nullptr) {
    ContactPass(r, nullptr);
    for (int32_t i = 0; i < r->carCount; ++i) {
      Car_Simulate(&r->cars[i]);
      if (r->carModels != nullptr) CarModel_UpdateEffects(r->carModels, i, &r->cars[i]);
    }
  }
  FillDraw(r);
}

// Updates the signal directly instead of calling Race_Clock, so the lap timers and the time limit
// do not count down here. A pit exit can still raise the limit through PitExit.
void Race_UpdateReplay(int) {
  RaceState* r = &Race;
  Signal_Update(&r->signal);
  InputState in;
  Input_GetState(0, &in);
  if (r->phase == kPhaseRacing) Music_Update();
  if ((in.pressed & kVbCross) != 0) {
    r->replay = 0;
    Race_SetPhase(r, kPhaseFadeOut);
    RaceLinks.scene_flow_set_next(r->raceType == kPlayOneCar ? 4 : 9);
    return;
  }
  // The end of the recording is checked before any car moves, so the frame that asks for the
  // fade-out simulates nothing.
  for (int32_t i = 0; i < r->carCount && r->cars != nullptr; ++i) {
    if (r->cars[i].kind == kCarPlayer && Car_ReplayNearEnd(&r->cars[i])) {
      r->replay = 1;  // played again
      Race_SetPhase(r, kPhaseFadeOut);
      return;
    }
  }
  if (r->cars != nullptr) {
    ContactPass(r, &RaceReplayLapHandlerTable);
    SimulatePass(r, true);
  }
  if (!r->twoScreens && r->pit != nullptr) RaceLinks.pit_update(r->pit);
  FillDraw(r);
}

void Race_AnimateCourse(int) {
  if (Race.courseRecord != nullptr) Course_Animate(Race.courseRecord);
}

void Race_UpdateCameras(int) {
  Camera_Update(0);
  if (Race.raceType == kPlayTwoPlayer) Camera_Update(1);
}

// ---- Clock and standings ------------------------------------------------------------------------

void Race_Clock(RaceState* r) {
  // The signal goes first, so the frame in which the countdown reaches 0 is already timed.
  Signal_Update(&r->signal);
  if (!Started(r)) return;
  // A stopped clock holds only the time limit; lap timers below go on, so a pit stop still costs
  // lap time.
  if (r->clockStopped == 0) {
    r->timeLimit -= kFrameSeconds;
    if (r->timeLimit < 0.0f) r->timeLimit = 0.0f;
  }
  for (int32_t i = 0; i < r->carCount && r->cars != nullptr; ++i) {
    CarRecord* car = &r->cars[i];
    if (Car_RaceStatus(car) != 2) {
      r->lapTimer[i] += kFrameSeconds;
      if (r->lapTimer[i] > kRaceLapTimerCap) r->lapTimer[i] = kRaceLapTimerCap;
    }
    // Exact because the limit is clamped to 0 above. Every car gets the time-over flag, but only a
    // player car changes the phase, outcome and music.
    if (r->timeLimit != 0.0f) continue;
    r->results[i].flags |= kResultTimeOver;
    if (car->kind != kCarPlayer) continue;
    Race_SetPhase(r, kPhaseTimeOver);
    if (r->raceType == kPlayStage) r->outcome = kRaceOutcomeTimeOver;
    Music_Request(kRaceMusicTimeOver);
  }
}

// A bubble sort that moves the largest progress to the front. Progress 10, 30, 20 gives the order
// 1, 2, 0, so car 0 gets position 2. The comparison is strict, so equal cars are never swapped.
// carCount must not exceed kCarMax.
void Race_Standings(RaceState* r) {
  const int32_t n = r->carCount;
  for (int32_t i = 0; i < kCarMax; ++i) RaceStandings[i] = i;
  if (r->cars == nullptr) return;
  for (int32_t k = 0; k + 1 < n; ++k) {
    for (int32_t j = n - 1; j > k; --j) {
      if (r->cars[RaceStandings[j - 1]].courseProgress < r->cars[RaceStandings[j]].courseProgress) {
        const int32_t t = RaceStandings[j - 1];
        RaceStandings[j - 1] = RaceStandings[j];
        RaceStandings[j] = t;
      }
    }
  }
  for (int32_t p = 0; p < n; ++p) r->cars[RaceStandings[p]].racePosition = int16_t(p);
}

void Race_StoreResults(RaceState* r) {
  for (int32_t i = 0; i < r->carCount && r->cars != nullptr; ++i) {
    const CarRecord& car = r->cars[i];
    ResultRecord& h = r->results[i];
    h.car_byte = int16_t(car.view);
    h.transmission = int16_t(car.gearMode);
    h.gear = int16_t(car.gear);
    // Results count positions from 1, while racePosition starts at 0.
    h.position = int16_t(car.racePosition + 1);
    h.laps = car.lapsDone;
    h.speed = uint32_t(car.displaySpeed);
    h.car_value = uint32_t(car.engineSpeed);
    h.time_limit = Race_Milliseconds(r->timeLimit);
    h.lap_time = Race_Milliseconds(r->lapTimer[i]);
    if (car.courseDirection < 0.0f) h.flags |= kResultBelowZero;
    if (car.kind == kCarPlayer && r->pit != nullptr) {
      if (car.controlState == kCarOnGrid && car.pitMode == 3) h.flags |= kResultPitStart;
      if (car.controlState == kCarPitFrozen && car.pitMode != 0 && RaceLinks.pit_crew_motion(r->pit) >= 0)
        h.flags |= kResultInPit;
    }
    // A finished car is never reported as in the pit, even when the test above has just set the
    // flag.
    if (Car_RaceStatus(&car) == 2) h.flags &= ~kResultInPit;
    Results_Put(i, &h);
  }
}

void Race_UpdateView(RaceState* r) {
  for (int32_t i = 0; i < r->carCount && r->cars != nullptr; ++i) {
    const CarRecord& car = r->cars[i];
    RaceView_SetCar(i, car.livery, &car.matrix.row[3].x, &car.matrix.row[2].x, car.courseProgress);
    if (car.kind == kCarPlayer) RaceView_SetCamera(&car.matrix.row[2].x);
  }
}

// Makes up laps only for cars that have not finished, and does nothing until the player car has.
// With several player cars, the one with the highest index decides.
void Race_FillUnfinished(RaceState* r) {
  int32_t player = -1;
  for (int32_t i = 0; i < r->carCount && r->cars != nullptr; ++i)
    if (r->cars[i].kind == kCarPlayer) player = i;
  if (player < 0 || Car_RaceStatus(&r->cars[player]) != 2) return;
  const float reference = float(RaceReferenceLap[r->course]);
  // Bounds the random part of a made-up lap: a reference of 41 s gives 20, so 0 to 19 whole
  // seconds are added to the base.
  const uint32_t half = uint32_t(int32_t(reference) >> 1);
  float length = 0.0f;
  if (r->courseRecord != nullptr) Course_GetPathLength(r->courseRecord, &length);
  for (int32_t i = 0; i < r->carCount; ++i) {
    CarRecord* car = &r->cars[i];
    if (i == player || Car_RaceStatus(car) == 2) continue;
    ResultRecord& h = r->results[i];
    const int32_t remaining = r->raceLaps - car->lapsDone;
    float base;
    if (car->lapsDone == 0) {
      // With no lap done, the base is the time so far plus the reference scaled by the distance
      // left: 25 s at half of a 41 s course gives 25 + 20.5 = 45.5 s.
      base = r->lapTimer[i] + Vu0_Div(reference * (length - car->courseProgress), length);
    } else {
      // Otherwise the base is the average lap: a sum of 90000 ms over 2 laps gives 45 s. It is
      // fixed before the loop, so made-up laps do not shift it.
      base = float(LapList_Sum(&h.lap_list, 0) / uint32_t(car->lapsDone)) / 1000.0f;
    }
    for (int32_t k = 0; k < remaining; ++k) {
      Car_CountLap(car);
      // The lap has been counted by now, so a full list limits only the stored times, not the
      // car's lap count.
      if (h.lap_list.count >= uint32_t(r->raceLaps)) continue;
      LapList_Add(&h.lap_list, Race_Milliseconds(base + float(QdxRand_Next() % half)));
      h.lap_time = 0;
      r->lapTimer[i] = 0.0f;
    }
  }
}

// ---- Lap lines ------------------------------------------------------------------------------------

void Lap_CrossFinish(CarRecord* car, int32_t line) {
  RaceState* r = &Race;
  // Only the line the car is due to cross counts, so a line crossed twice or out of order adds no
  // lap.
  if (line != car->lapPhase) return;
  Car_NextLapPhase(car);
  Car_CountLap(car);
  if (car->kind != kCarPlayer) {
    RecordLap(car);
    return;
  }
  if (Car_RaceStatus(car) == 2) {
    RecordLap(car);
    Goal(car);
    return;
  }
  RecordLap(car);
  Result(car).flags |= kResultLap;
  // A trailing car in a leader-only race has its lap recorded and flagged, but gets no time or
  // music.
  if (LeaderOnlyRace(r) && car->racePosition != 0) return;
  Result(car).flags |= kResultTimeExtended;
  if (r->clockStopped == 0) {
    AddBonus(r);
    if (Car_RaceStatus(car) == 1) Sound_PlaySe(kRaceSeLastLap);
  }
  LapMusic(car);
}

void Lap_CrossCheckpoint(CarRecord* car, int32_t line) {
  RaceState* r = &Race;
  if (line != car->lapPhase) return;
  Car_NextLapPhase(car);
  if (car->kind != kCarPlayer) return;
  if (LeaderOnlyRace(r) && car->racePosition != 0) return;
  Result(car).flags |= kResultTimeExtended;
  if (r->clockStopped == 0) {
    AddBonus(r);
    Sound_PlaySe(kRaceSeExtended);
  }
  // The remainder keeps the request within 4 to 8, below the lap music that starts at 9: five laps
  // done gives 4 again.
  Music_Request(kRaceMusicCheckpoint + car->lapsDone % 5);
}

// The line does two separate jobs. When it is the expected line it ends a lap as the finish line
// does; the pit entry further down also runs when it was not expected.
void Lap_CrossPitLine(CarRecord* car, int32_t line) {
  RaceState* r = &Race;
  const bool expected = line == car->lapPhase;
  const bool player = car->kind == kCarPlayer;
  if (expected) {
    Car_NextLapPhase(car);
    Car_CountLap(car);
    RecordLap(car);
    if (player && Car_RaceStatus(car) == 2) Goal(car);
  }
  // Leader-only races make no pit stop here: control type 1 is given only to a player car that has
  // finished, and other laps are treated as at the finish line.
  if (LeaderOnlyRace(r)) {
    if (car->lineHits != 1 || !player) return;
    if (Car_RaceStatus(car) == 2) {
      Car_SetControlType(car, 1);
      return;
    }
    if (!expected) return;
    Result(car).flags |= kResultLap;
    if (car->racePosition != 0) return;
    if (r->clockStopped == 0) {
      AddBonus(r);
      if (Car_RaceStatus(car) == 1) Sound_PlaySe(kRaceSeLastLap);
    }
    LapMusic(car);
    return;
  }
  // Entry needs the first hit on the line and forward travel, so repeated hits or driving
  // backwards do not start a stop.
  if (car->lineHits != 1 || car->courseDirection < 0.0f || !player) return;
  Car_SetControlType(car, 1);  // into the pit lane
  if (Car_RaceStatus(car) == 2) return;
  if (r->pit != nullptr) RaceLinks.pit_set_state(r->pit, 0);
  Music_Request(kRaceMusicPitIn);
  // Races of ten laps or more keep the time limit running during the stop. In shorter ones PitExit
  // restarts it.
  if (r->raceLaps < 10) r->clockStopped = 1;
}

void Lap_CrossTrigger(CarRecord* car, int32_t line) {
  if (car->kind != kCarPlayer) return;
  RaceLinks.gate_set_state(line != 0 ? 0 : 1);  // 0 closes, 1 opens
}

// ---- For the course objects -----------------------------------------------------------------------

int32_t Race_GetSectionCount() { return SectionCount(&Race); }

// Returns null without a course or for an index outside 0 to sectionCount - 1, so callers must
// check the result.
CourseGrids* Race_GetSectionGrid(int32_t n) {
  if (Race.courseRecord == nullptr || n < 0 || n >= Race.courseRecord->sectionCount) return nullptr;
  return &Race.courseRecord->grids[n];
}

int32_t Race_HasStarted() { return Started(&Race) ? 1 : 0; }
