// The round timeline and the fire level: the two clocks of a stage that set the pressure on the
// player. The timeline releases the stage's waves at fixed times of SpawnClock (a first schedule
// once, then from the switch time a second schedule over and over); the fire level (-1 none,
// 0-4) climbs through five thresholds of StageClock, which the equipped items bring forward.
#pragma once

#include <cstdint>

#include "shooter/data/spawn_tables.h"

// The block the kinds' spawn routines read while CreateEnemyGroup runs.
extern SpawnParams CurrentSpawnParams;

// Timeline state: the row index and the phase (0 first schedule, 1 second).
extern int32_t TimelineRow;
extern int32_t TimelinePhase;

extern int32_t FireLevel;      // -1 no fire, 0-4
extern int32_t FireHeadStart;  // frames
extern int32_t FireThresholds[kFireThresholds];

// Row index := 0, phase := first.
void ResetRoundTimeline();
// One frame of wave play: at most one due row fires (each group's SpawnParams copied into
// CurrentSpawnParams, then CreateEnemyGroup of the row's kind). A schedule whose index has
// reached its count reads no row; the second schedule then sets SpawnClock back to the switch
// time.
void RunRoundTimeline(int stage);

// ResetFireLevel, then the thresholds of StageIndex at GameLevel, every eight rounds played 180
// seconds earlier below stage 8 (floored at 0).
void SetupFireLevels();
// Adds the shot weapon's head start (the only item counted at stage start).
void AddShotHeadStart();
// FireHeadStart := 0; FireLevel := -1 in CHALLENGE play or at StageClock 0, else the index of
// the first threshold below StageClock (-1 when none).
void ResetFireLevel();
// One step up when the next threshold, less the head start, lies below StageClock.
void StepFireLevel();
// StepFireLevel, then FireLevel.
int AdvanceFireLevel();
// FireHeadStart := the head starts of the equipped shot weapon, bomb and engine.
void SetFireHeadStart();
// Takes `item`'s head start off (shot weapons 1-5, bombs 7-12), floored at 0.
void ReduceFireHeadStart(int item);
// The member's bullet of the current fire level (shot kind 13 + level); nothing at -1.
void FireLevelShot(const void* member);
// A dying member's shot: level 2 -> kind 15, 3 -> 16, 4 -> 17; nothing below 2.
void FireRevengeShot(const void* member);
