// The twelve stage blocks and the six routine tables the stage loop reaches them through, by
// StageIndex (0-11; 7 is the boss-rush stage). Stage s's routines carry the number s + 1:
//   StageLoadThreadNN - loader-thread body: the stage file, then in stage or challenge play the
//                       stage's boss, base and small kinds and its ten base groups; ends the thread
//   LoadStageFileNN   - the stage pack, its models and textures, the scenery
//   DrawStageNN       - scenery wrap and draw
//   StageFrameHookNN  - in wave play, the round timeline of the stage
//   UnloadStageNN     - frees the stage pack's two blocks
//   UnloadStageAllNN  - unloads the small kinds (lowest first), the base, the boss, then the stage
// The kinds' load and unload routines lie above the stages and are reached through
// StageKindLinks.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "shooter/core/actors/actors.h"
#include "shooter/data/stage_view.h"

#define STAGE_KIND_LINKS(X)                                                                \
  X(loadKind, void (*)(int))    /* LoadEneNNN, LoadBossNNN or LoadBaseNNN of kind 1-57 */ \
  X(unloadKind, void (*)(int))  /* the matching unload routine */
PLATFORM_LINK_TABLE(StageKindLinkTable, STAGE_KIND_LINKS);
extern StageKindLinkTable StageKindLinks;

using StageRoutine = void (*)();
extern const StageRoutine StageLoadThreadTable[kStages];
extern const StageRoutine StageLoadFileTable[kStages];
extern const StageRoutine StageDrawTable[kStages];
extern const StageRoutine StageFrameHookTable[kStages];
extern const StageRoutine StageUnloadTable[kStages];
extern const StageRoutine StageUnloadAllTable[kStages];

// The small-enemy kinds of each stage in load order, ended by 0 (none in the boss-rush stage).
extern const int8_t StageSmallKinds[kStages][9];

// What the stage loop calls through its links, on StageIndex:
// the loader-thread routine, after StageTexStart := GsTexPointer;
void RunStageLoadThread();
void RunStageFrameHook();
void DrawCurrentStage();
// FreeStageScenery, then the unload-all routine.
void UnloadCurrentStageAll();
