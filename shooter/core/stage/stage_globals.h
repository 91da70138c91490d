// Words of the stage play loop that its modules share with the round timeline, the fire level
// and the screens around a stage (shop, equip menu, continue). Score, money, lives, the round
// count and the pause state are words of the actors' layer (stage_words.h); StateTimer lives
// with the effects (effects.h), CaptionAlpha with the sprites (sprite.h), ShipSteerHold with the
// ship (ship.h).
#pragma once

#include <cstdint>

// Frames of play since the stage started; +1 per UpdateGame while below 65,536. The second
// spawn schedule sets it back to its switch time.
extern int32_t SpawnClock;
// Frames of play since the stage started; counts with SpawnClock, never set back.
extern int32_t StageClock;
// Frames before the bases may launch enemies.
extern int32_t BaseHoldTimer;
// The state whose handler ran this frame.
extern int32_t DrawnState;
// 1 once the boss of a stage with index 5 or more has been created.
extern int32_t LateBossFlag;
// 1 when ARCADE play has wrapped from the boss rush back to stage 0.
extern int32_t LoopFlag;
// 0, 1 (music stopped), 2 (the boss may enter).
extern int32_t BossEntryPhase;
// The game level 0-2 (copied from the level setting at game start; 1 in the challenge hub).
extern int32_t GameLevel;
// The continue screen: frames shown, the choice (0 YES, 1 NO), 1 while its window is drawn.
extern int32_t ContinueTimer;
extern int32_t ContinueChoice;
extern int32_t ContinueWindow;
// The last result of the stage-clear sequence; 0 outside state 9.
extern int32_t StageClearDone;
// 1 when the shot or equip code asks for the pause sound; the paused stage loop plays it.
extern int32_t PauseSePending;

// The GameState values.
enum : int32_t {
  kGameStart = 0, kStageStart = 1, kFlyIn = 2, kIdle = 3, kWavePlay = 4, kBasesDestroyed = 5,
  kBossFight = 6, kBossDefeat = 7, kBossRush = 8, kStageClear = 9, kShop = 10, kShipLost = 11,
  kShipExplosion = 12, kGameOver = 13, kRespawn = 14, kChallengeHub = 16, kLoading = 17,
  kContinue = 18, kEnding = 19,
};

// The play modes.
enum : int32_t { kNormalPlay = 0, kArcadePlay = 1, kChallengePlay = 2 };
