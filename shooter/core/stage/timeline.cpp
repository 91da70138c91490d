/*
 * Turns tables written in seconds into events counted in frames, for enemy waves and for how hard
 * enemies shoot. RunRoundTimeline keeps its place in TimelineRow and TimelinePhase and releases
 * waves through FireDueRow. The fire level lives in FireLevel, FireThresholds and FireHeadStart:
 * SetupFireLevels must have filled the thresholds before StepFireLevel can climb them, and the two
 * shot routines read only the resulting level. Neither clock is advanced here; SpawnClock is only
 * wound back.
 */
#include "shooter/core/stage/timeline.h"

#include "platform/core/console.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/stage/stage_globals.h"

SpawnParams CurrentSpawnParams = {};
int32_t TimelineRow = 0;
int32_t TimelinePhase = 0;
int32_t FireLevel = -1;
int32_t FireHeadStart = 0;
int32_t FireThresholds[kFireThresholds] = {};

namespace {

constexpr int kFirstBulletKind = 13;
constexpr int kBossRushSetupStage = 8;  // stages below this one take the round correction
constexpr int kCorrectionSeconds = 180;

// Fires the row at TimelineRow of `schedule` when it is due; true when it fired.
bool FireDueRow(const SpawnSchedule& schedule) {
  if (TimelineRow >= schedule.count) return false;
  const SpawnRow& row = schedule.rows[TimelineRow];
  // Row times are seconds on SpawnClock: at 60 frames a second a row at 2.5 is held until frame
  // 150.
  if (row.time * static_cast<float>(FrameRate) > static_cast<float>(SpawnClock)) return false;
  const SpawnParamList& list = schedule.params[TimelineRow];
  platform::Printf("wave %d.%d: kind %d, %d groups at frame %d\n", TimelinePhase, TimelineRow,
                   row.kind, list.groups, SpawnClock);
  for (int g = 0; g < list.groups; ++g) {
    // The copy has to precede the call, because the spawn routine takes its parameters from this
    // global.
    CurrentSpawnParams = list.params[g];
    CreateEnemyGroup(row.kind);
  }
  ++TimelineRow;
  return true;
}

int ClampLevel(int level) { return level < 0 ? 0 : (level >= kGameLevels ? kGameLevels - 1 : level); }

// Converts seconds to frames; an item outside the table counts as no head start.
int HeadStart(const int16_t* table, int size, int item) {
  return item >= 0 && item < size ? table[item] * FrameRate : 0;
}

}  // namespace

void ResetRoundTimeline() {
  TimelineRow = 0;
  TimelinePhase = 0;
}

void RunRoundTimeline(int stage) {
  if (stage < 0 || stage >= kSpawnStages) return;
  const StageSpawnTable& table = StageSpawns(stage);
  const int32_t switchFrame = table.switchTime * FrameRate;
  if (SpawnClock < switchFrame) {
    TimelinePhase = 0;
  } else if (TimelinePhase == 0) {
    // Rows the first schedule had not fired by the switch are dropped, since the index now counts
    // rows of the second.
    TimelineRow = 0;
    TimelinePhase = 1;
  }
  if (TimelinePhase == 0) {
    FireDueRow(table.first);
    return;
  }
  // Winding back to the switch frame keeps phase 1. With a switch at 60 seconds and a row at 70,
  // that row comes round again 10 seconds after each rewind.
  if (FireDueRow(table.second) && TimelineRow == table.second.count) {
    TimelineRow = 0;
    SpawnClock = switchFrame;
  }
}

void SetupFireLevels() {
  ResetFireLevel();
  const int stage = StageIndex >= 0 && StageIndex < kSpawnStages ? StageIndex : 0;
  // Whole groups of eight rounds count: round count 17 gives 2, so 360 seconds, or 21600 frames at
  // 60 a second.
  const int32_t correction =
      stage < kBossRushSetupStage ? (RoundCount >> 3) * kCorrectionSeconds * FrameRate : 0;
  for (int k = 0; k < kFireThresholds; ++k) {
    const int32_t t = FireThresholdTable[stage][ClampLevel(GameLevel)][k] * FrameRate - correction;
    FireThresholds[k] = t < 0 ? 0 : t;
  }
}

void AddShotHeadStart() {
  if (Ship.weapon1 != 0) FireHeadStart += HeadStart(ShotHeadStartTable, 6, Ship.weapon1);
}

void ResetFireLevel() {
  FireHeadStart = 0;
  FireLevel = -1;
  if (PlayMode == kChallengePlay || StageClock == 0) return;
  // Stops at the lowest match and leaves the rest to StepFireLevel: thresholds 100, 200, 300 at
  // clock 250 give level 0, and the next step gives 1.
  for (int k = 0; k < kFireThresholds; ++k) {
    if (FireThresholds[k] < StageClock) {
      FireLevel = k;
      return;
    }
  }
}

void StepFireLevel() {
  // Keeps the index FireLevel + 1 below inside the array; at level -1 it reads threshold 0.
  if (FireLevel >= kFireThresholds - 1) return;
  int32_t t = FireThresholds[FireLevel + 1] - FireHeadStart;
  if (t < 0) t = 0;
  if (t < StageClock) ++FireLevel;
}

int AdvanceFireLevel() {
  StepFireLevel();
  return FireLevel;
}

void SetFireHeadStart() {
  FireHeadStart = 0;
  if (Ship.weapon1 != 0) FireHeadStart += HeadStart(ShotHeadStartTable, 6, Ship.weapon1);
  // Bombs index their table by item number, 7 to 12, hence its size of 13; 6 adds nothing.
  if (Ship.weapon2 != 6) FireHeadStart += HeadStart(BombHeadStartTable, 13, Ship.weapon2);
  if (Ship.engine != 0) FireHeadStart += HeadStart(EngineHeadStartTable, 6, Ship.engine);
}

void ReduceFireHeadStart(int item) {
  if (item >= 1 && item <= 5) FireHeadStart -= HeadStart(ShotHeadStartTable, 6, item);
  else if (item >= 7 && item <= 12) FireHeadStart -= HeadStart(BombHeadStartTable, 13, item);
  if (FireHeadStart < 0) FireHeadStart = 0;
}

void FireLevelShot(const void* member) {
  if (FireLevel >= 0 && FireLevel < kFireThresholds) SpawnShot(member, kFirstBulletKind + FireLevel);
}

void FireRevengeShot(const void* member) {
  if (FireLevel >= 2 && FireLevel < kFireThresholds) SpawnShot(member, kFirstBulletKind + FireLevel);
}
