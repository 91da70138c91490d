// The stage play loop: GameLoop, the scene handler of stage play, runs one step of the GameState
// machine per frame (game start, the stage load on the loader thread, the fly-in, wave play
// against the bases, the boss entry, ship loss and respawn, continue and game over), then draws
// the stage through DrawGame unless the state draws for itself. UpdateGame is the fixed update
// order of all actors. The stages, the shop, the equip menu, the balloon, the ranking and the
// ending lie above the core and are called through StageLoopLinks.
#pragma once

#include <cstdint>

#include "platform/core/links.h"

struct EnemyGroup;
struct EnemyMember;

#define STAGE_LOOP_LINKS(X)                                                                      \
  X(loadGameAssets, void (*)())   /* the shot, shop and effect packs and the built-in models */ \
  X(loadShop, void (*)())         /* the shop's pack, kept temporarily */                      \
  X(stageLoadBody, void (*)())    /* the stage table's loader-thread routine of StageIndex */  \
  X(stageFrameHook, void (*)())   /* the stage table's per-frame hook */                       \
  X(stageDraw, void (*)())        /* the stage table's draw routine */                         \
  X(stageUnloadAll, void (*)())   /* the stage table's unload-all routine */                   \
  X(stageBaseKind, int (*)())     /* the stage table's base kind of StageIndex */              \
  X(resetBossRushWords, void (*)()) /* the boss rush's progress, hold and music words := 0 */  \
  X(bossRushShipLost, void (*)()) /* the boss rush after a ship loss: its boss made again */  \
  X(bossRushHold, int (*)())      /* > 0 while the boss rush holds the game (START ignored) */ \
  X(runStageClear, int (*)())     /* the stage-clear sequence; 1 when it is done */            \
  X(openShop, void (*)())                                                                      \
  X(runShop, void (*)())          /* the shop's per-frame run, which sets the next state */    \
  X(shopEquipRequest, int (*)())  /* 1 when the shop asked for the equip menu */              \
  X(bank, int (*)())              /* CHALLENGE play's money carried between rounds */         \
  X(setBank, void (*)(int))                                                                    \
  X(labPurchases, int (*)())      /* the lab purchase bits that open the extra rounds */      \
  X(savedGalleryMasks, void (*)(uint32_t* low, uint32_t* high))                                \
  X(mergeGalleryMasks, void (*)(uint32_t low, uint32_t high)) /* ORed into the saved ones */   \
  X(resetStockAndMoney, void (*)())                                                            \
  X(clearWeaponStock, void (*)()) /* what was bought, emptied after a lost ship */             \
  X(freeShop, void (*)())                                                                      \
  X(runEquipMenu, void (*)())                                                                  \
  X(drawEquipMenu, void (*)())                                                                 \
  X(runChallengeHub, void (*)())                                                               \
  X(runRanking, void (*)())                                                                    \
  X(rankingTopScore, int32_t (*)(int32_t playMode)) /* the top row of the mode's ranking */ \
  X(rankingPending, int (*)())    /* 1 from game start until the ranking screen has run */     \
  X(setRankingPending, void (*)(int))                                                          \
  X(runEnding, void (*)())                                                                     \
  X(trySpawnBalloon, void (*)())                                                               \
  X(updateBalloon, void (*)())                                                                 \
  X(drawBalloon, void (*)())                                                                   \
  X(balloonActive, int (*)())                                                                  \
  X(resetBalloon, void (*)())     /* the balloon and shop-visit words, threshold 2000 */       \
  X(removeBalloon, void (*)())                                                                 \
  X(setBalloonThreshold, void (*)())                                                           \
  X(updateWeaponStock, void (*)())                                                             \
  X(resetGameOverObjects, void (*)())                                                          \
  X(moveGameOverObjects, void (*)())                                                           \
  X(dropGameOverObjects, void (*)())                                                           \
  X(drawGameOverObjects, void (*)())                                                           \
  X(playSe, void (*)(int number, int second))  /* the stage loop's sound effects */         \
  X(setDefaultView, void (*)())   /* the start-up's default lights and view */                 \
  X(musicSilent, int (*)())       /* 1 when no music plays */                                 \
  X(livesSetting, int (*)())      /* the settings' lives */                                   \
  X(levelSetting, int (*)())      /* the settings' game level */                              \
  X(continueSetting, int (*)())   /* the settings' CONTINUE: 1 on */
PLATFORM_LINK_TABLE(StageLoopLinkTable, STAGE_LOOP_LINKS);
extern StageLoopLinkTable StageLoopLinks;

// The coin kind a destroyed base drops at the start of each stage.
extern const int32_t BaseCoinKindStart[12];

// The scene handler of stage play: the stage's fill colour, RunGameState, then DrawGame in the states that show the
// stage (2-8, 11-14, 18) unless the handler that ran was 0, 1 or 17.
void GameLoop();
// One frame of the state machine without the draw: START's pause toggle in states 4-8 and 14,
// then the handler of GameState.
void RunGameState();
// One update of all actors in the fixed order.
void UpdateGame();
// One draw of the stage in the fixed order.
void DrawGame();
// The loader-thread body of the stage start.
void RunStageLoad(void* arg);
// -1 without groups or in the boss-rush stage; 1 while a base (one of the first ten groups) has
// a first member with hit points; else 0. With fewer than ten groups the last is tested again.
int CheckBasesAlive();
// 1 while more than ten groups, an enemy shot, a coin or the balloon remain.
int BossEntryBlocked();
// Frames the bases hold back: what is left of the first ten seconds, later 2 s in stage 0 and
// 3 s elsewhere.
int32_t BaseHoldStart();
// One frame of a firing member's fire cadence: the wait, the 49-frame wind-up, the bullet.
void UpdateEnemyFire(EnemyGroup* group, EnemyMember* member);

// Frees the stage and chooses what follows: the next stage, the boss rush, the ending or the
// save scene (see the stage order of each play mode in the source).
void EndStage();
// The stage that follows `stage` in NORMAL play, given the lab purchase bits; -1 after the boss
// rush (the game is over).
int NextNormalStage(int stage, int labPurchases);
// Sets / clears the paused bit of the ship's motion players (up to its first empty slot) and of
// every member's of every enemy group.
void PauseAllMotions();
void ResumeAllMotions();
// The end-of-game bonus with the CONTINUE setting off: lives x 1,000,000 + money x 10 added
// (score capped at 99,999,990), money 0, one life, the balloon words reset.
void AddFinalBonus();
// A game started straight at `stage` (0-11): the game start's set-up, then that stage's start.
void StartGameAtStage(int stage);
// The continue screen's text: the question, the seconds left, YES and NO.
void DrawContinueText();
// The window behind the continue screen: a 3 x 3 frame of font glyphs.
void DrawContinueWindow();
