// The frame hook of every ordinary stage runs the stage's own round timeline in wave play and
// stands still in every other game state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/core/memory.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/stages/stage_blocks.h"

namespace {

int g_spawns = 0;
int CountSpawn(EnemyGroup*) { return ++g_spawns; }

TEST(StageFrameHook, RunsTheStagesTimelineOnlyInWavePlay) {
  ee::ResetMemory();
  std::memset(HeapSlotTable, 0, sizeof HeapSlotTable);
  for (KindRoutine& r : KindSpawnTable) r = CountSpawn;
  FrameRate = 60;
  const int32_t states[] = {kWavePlay,  kStageStart, kFlyIn,    kBasesDestroyed, kBossFight,
                            kStageClear, kShipLost,  kGameOver, kLoading};
  for (int s = 0; s < kStages; ++s) {
    if (s == 7) continue;
    // The first row of the stage's first schedule is due.
    const int32_t due = int32_t(StageSpawns(s).first.rows[0].time * 60.0f);
    for (int32_t state : states) {
      SCOPED_TRACE("stage " + std::to_string(s) + " state " + std::to_string(state));
      EnemyGroupHead = EnemyGroupTail = nullptr;
      EnemyGroupCount = 0;
      g_spawns = 0;
      ResetRoundTimeline();
      SpawnClock = due;
      GameState = state;
      StageIndex = s;
      RunStageFrameHook();
      const bool wavePlay = state == kWavePlay;
      EXPECT_EQ(TimelineRow, wavePlay ? 1 : 0);
      EXPECT_EQ(g_spawns > 0, wavePlay);
      FreeAllEnemyGroups();
    }
  }
  for (KindRoutine& r : KindSpawnTable) r = nullptr;
  GameState = 0;
  StageIndex = 0;
  SpawnClock = 0;
}

}  // namespace
