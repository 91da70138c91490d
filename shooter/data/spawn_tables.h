// The spawn schedules of the twelve stages and the fire thresholds: what the round timeline
// releases at which second of a stage, and when the small enemies' fire level climbs.
//
// Each stage has a first schedule that plays once and a second schedule that repeats from the
// stage's switch time until the bases fall. A row names a time, an enemy kind and how many
// groups of it to create; each group gets its own SpawnParams block, which the kind's spawn
// routine reads. Stage 7 (the boss rush) holds stage 0's schedules and never runs them.
#pragma once

#include <cstdint>

constexpr int kSpawnStages = 12;
constexpr int kFireThresholds = 5;
constexpr int kGameLevels = 3;

// The block the kinds' spawn routines read while CreateEnemyGroup runs.
struct SpawnParams {
  int32_t formation;
  int32_t memberCount;
  int32_t choice;  // kind-specific
  float y;
};

// One row of a schedule: at `time` seconds, `groups` groups of `kind`.
struct SpawnRow {
  float time;
  int32_t kind;
  int32_t groups;
};

// One row's parameter list: `groups` blocks.
struct SpawnParamList {
  int32_t groups;
  const SpawnParams* params;
};

struct SpawnSchedule {
  const SpawnRow* rows;
  const SpawnParamList* params;
  int32_t count;
};

struct StageSpawnTable {
  SpawnSchedule first;
  int32_t switchTime;  // seconds of SpawnClock from which the second schedule runs
  SpawnSchedule second;
};

// The schedules of stage 0-11. The rows after stage 0's opening ones are placeholders spread
// over each stage's length with that stage's kinds; the counts and switch times are the game's.
const StageSpawnTable& StageSpawns(int stage);

// Seconds of StageClock: [stage][game level][threshold].
extern const int16_t FireThresholdTable[kSpawnStages][kGameLevels][kFireThresholds];

// Head start in seconds that an equipped item gives the fire level: shot weapons 0-5 (0 the
// default), bombs 6-12 (6 the default), engines 0-5.
extern const int16_t ShotHeadStartTable[6];
extern const int16_t BombHeadStartTable[13];
extern const int16_t EngineHeadStartTable[6];
