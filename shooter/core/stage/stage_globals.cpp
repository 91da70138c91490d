/*
 * Defines the words shared around the stage loop; they start at 0, except GameLevel at 1.
 */
#include "shooter/core/stage/stage_globals.h"

int32_t SpawnClock = 0;
int32_t StageClock = 0;
int32_t BaseHoldTimer = 0;
int32_t DrawnState = 0;
int32_t LateBossFlag = 0;
int32_t LoopFlag = 0;
int32_t BossEntryPhase = 0;
int32_t GameLevel = 1;
int32_t ContinueTimer = 0;
int32_t ContinueChoice = 0;
int32_t ContinueWindow = 0;
int32_t StageClearDone = 0;
int32_t PauseSePending = 0;
