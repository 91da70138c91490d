/*
 * Sends the loading, frame hook, drawing and unloading of the current stage to that stage's own
 * routines, through tables indexed by StageIndex. For the ordinary stages a macro generates thin
 * routines that pass their index to shared bodies, which load the stage file before the enemy
 * kinds and release the kinds before the stage file. Each entry point checks the index before it
 * reads a table.
 */
#include "shooter/stages/stage_blocks.h"

#include "platform/core/halt.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/stages/boss_rush.h"
#include "shooter/stages/scenery.h"
#include "shooter/stages/stage_layers.h"
#include "shooter/stages/stage_models.h"

StageKindLinkTable StageKindLinks;

// Each row ends at its first 0, and the loading loop has no other bound, so at least one of the
// nine places must stay 0. Row 7 is empty.
const int8_t StageSmallKinds[kStages][9] = {
    {1, 2, 3, 4, 5},
    {1, 4, 6, 7, 8, 9, 10},
    {4, 8, 11, 12, 13, 14},
    {1, 15, 16, 17, 18, 19, 20},
    {4, 13, 14, 18, 21, 22},
    {2, 9, 12, 17, 20, 23},
    {1, 5, 10, 19, 21, 23, 24},
    {},
    {3, 8, 16, 21, 25, 26, 27},
    {4, 7, 17, 19, 20, 28, 29, 30},
    {8, 10, 13, 16, 18, 31, 32},
    {5, 12, 22, 23, 25, 33, 34},
};

namespace {

constexpr int32_t kStagePlay = 3, kChallengeScene = 6;

// The loader-thread body of an ordinary stage.
void LoadStageAndKinds(int s) {
  StageLoadFileTable[s]();
  if (SceneState == kStagePlay || SceneState == kChallengeScene) {
    // Kind textures start from the position RunStageLoadThread saved before the loader body ran.
    // In other scenes just the stage file is loaded, but FinishLoaderBody is still reached.
    KindTexPointer = StageTexStart;
    StageKindLinks.loadKind(kFirstBossKind + s);
    StageKindLinks.loadKind(StageBaseKindTable[s]);
    for (const int8_t* k = StageSmallKinds[s]; *k != 0; ++k) StageKindLinks.loadKind(*k);
    // The groups are created from the base kind, so this follows its loading.
    for (int i = 0; i < kBaseGroups; ++i) CreateEnemyGroup(StageBaseKindTable[s]);
  }
  FinishLoaderBody();
}

void RunOrdinaryHook(int s) {
  if (GameState == kWavePlay) RunRoundTimeline(s);
}

void UnloadKindsAndStage(int s) {
  int n = 0;
  while (n < 9 && StageSmallKinds[s][n] != 0) ++n;
  // Small kinds go first, then the base kind, the boss and the stage file; for stage 0 that is 1
  // to 5 before the base kind.
  for (int i = 0; i < n; ++i) StageKindLinks.unloadKind(StageSmallKinds[s][i]);
  StageKindLinks.unloadKind(StageBaseKindTable[s]);
  StageKindLinks.unloadKind(kFirstBossKind + s);
  StageUnloadTable[s]();
}

}  // namespace

// The two-digit name is pasted into the identifiers and the index is passed separately, one lower:
// 09 goes with 8. A mismatch would compile and load another stage's data.
#define STAGE_BLOCK(nn, s)                                                 \
  void StageLoadThread##nn() { LoadStageAndKinds(s); }                    \
  void LoadStageFile##nn() {                                              \
    LoadStagePack(s);                                                     \
    BuildScenery##nn();                                                   \
  }                                                                       \
  void StageFrameHook##nn() { RunOrdinaryHook(s); }                       \
  void UnloadStage##nn() { UnloadStagePack(s); }                          \
  void UnloadStageAll##nn() { UnloadKindsAndStage(s); }

STAGE_BLOCK(01, 0)
STAGE_BLOCK(02, 1)
STAGE_BLOCK(03, 2)
STAGE_BLOCK(04, 3)
STAGE_BLOCK(05, 4)
STAGE_BLOCK(06, 5)
STAGE_BLOCK(07, 6)
STAGE_BLOCK(09, 8)
STAGE_BLOCK(10, 9)
STAGE_BLOCK(11, 10)
STAGE_BLOCK(12, 11)

// The boss-rush stage's block is in boss_rush.cpp.

#define STAGE_TABLE(name)                                                                  \
  {name##01, name##02, name##03, name##04, name##05, name##06, name##07, name##08, name##09, \
   name##10, name##11, name##12}

const StageRoutine StageLoadThreadTable[kStages] = STAGE_TABLE(StageLoadThread);
const StageRoutine StageLoadFileTable[kStages] = STAGE_TABLE(LoadStageFile);
const StageRoutine StageDrawTable[kStages] = STAGE_TABLE(DrawStage);
const StageRoutine StageFrameHookTable[kStages] = STAGE_TABLE(StageFrameHook);
const StageRoutine StageUnloadTable[kStages] = STAGE_TABLE(UnloadStage);
const StageRoutine StageUnloadAllTable[kStages] = STAGE_TABLE(UnloadStageAll);

namespace {
bool ValidStage() {
  // An index of -1 or 12 ends in Halt instead of reading outside the tables.
  if (StageIndex >= 0 && StageIndex < kStages) return true;
  platform::Halt("stage index %d outside the stage tables\n", int(StageIndex));
}
}  // namespace

void RunStageLoadThread() {
  // This must precede the loader body, which copies StageTexStart into KindTexPointer.
  StageTexStart = GsTexPointer;
  if (ValidStage()) StageLoadThreadTable[StageIndex]();
}

void RunStageFrameHook() {
  if (ValidStage()) StageFrameHookTable[StageIndex]();
}

void DrawCurrentStage() {
  if (ValidStage()) StageDrawTable[StageIndex]();
}

void UnloadCurrentStageAll() {
  // The strips are freed here because the stage's own unload routine releases only its kinds and
  // pack.
  FreeStageScenery();
  if (ValidStage()) StageUnloadAllTable[StageIndex]();
}
