// The race task (row 0 of the mode table) and the twelve race phases that lead from the fade-in
// and the start signal through the race to the goal or time-over pages, the replay run, the
// record check and the scene flow; and the pause menu's routines.
//
// Phases: 0 start, 1 start of the replay, 2 over (the scene flow), 3 wait for the fade-in,
// 4 fade out, 5 decide, 6 wait for the signal, 7 racing, 8 goal, 9 goal page, 10 time over or end
// page, 11 time-over page.
#pragma once

#include <cstdint>

#include "racer/race/race_state.h"

enum RacePhase : int32_t {
  kPhaseStart,
  kPhaseReplayStart,
  kPhaseOver,
  kPhaseFadeIn,
  kPhaseFadeOut,
  kPhaseDecide,
  kPhaseSignal,
  kPhaseRacing,
  kPhaseGoal,
  kPhaseGoalPage,
  kPhaseTimeOver,
  kPhaseTimeOverPage,
  kRacePhases
};

using RacePhaseHandler = void (*)(RaceState* r);
extern const RacePhaseHandler RacePhaseTable[kRacePhases];

// Start music of course class 0..2.
extern const int32_t RaceStartMusic[3];

// The previous phase := the phase, then the phase := `phase`.
void Race_SetPhase(RaceState* r, int32_t phase);

void RaceTask_Enter();
void RaceTask_Update();
void RaceTask_Draw();
void RaceTask_Leave();

// Process handlers: the phase process and the pause process.
void Race_RunPhase(int slot);
void Race_UpdatePause(int slot);
// The pause menu's toggle (start button) and confirm routines.
void Race_TogglePause();
void Race_OnPauseChoice();
