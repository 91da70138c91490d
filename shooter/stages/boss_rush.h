// The boss-rush stage (stage index 7, files 008): no bases and no small enemies. Its load brings
// in all twelve boss kinds; its frame hook creates the bosses one after another, each once the
// previous one is defeated, in an order that depends on the lab purchases, and finally flies the
// ship to a fixed spot and creates the final boss (BOSS008, kind 42). Its scenery has set A (the
// rush: a static row, a two-frame row, a three-frame row and a four-frame piece, whose models
// carry their own world places) and set B (the final boss's arena: three rows of eight), which
// cross-fade when the final boss is created.
//
// BossRushActive (globals.h) is the stage's flag: 1 while it is loaded; every boss's defeat
// routine tests it and then calls RushBossDefeated instead of ending the stage.
#pragma once

#include <cstdint>

#include "platform/core/links.h"

#define BOSS_RUSH_LINKS(X)                                                                  \
  X(playSe, void (*)(int, int))                                                             \
  X(labPurchases, int (*)())           /* the save record's lab purchase bits */            \
  X(reloadBossTextures, void (*)(int)) /* rush boss i's textures at KindTexPointer */       \
  X(finalBossFade, float (*)())        /* the final boss's fade value (1.0 when opaque) */   \
  X(finalBossDefeated, int (*)())      /* 1 while the final boss's defeat sequence runs */
PLATFORM_LINK_TABLE(BossRushLinkTable, BOSS_RUSH_LINKS);
extern BossRushLinkTable BossRushLinks;

constexpr int kRushFinalApproach = 7;  // RushBossIndex of the final approach
constexpr int kFinalBossKind = 42;     // BOSS008

extern int32_t RushBossIndex;     // next boss 0-11 (kind 35 + index); 7 the final approach
extern int32_t RushBossActive;    // 1 from a boss's creation until the hook sees it defeated
extern int32_t RushBossAlive;     // 1 from a boss's creation until its defeat
extern int32_t RushApproachStep;  // 0-5
extern int32_t RushSceneryMode;   // 0 set A, 1 cross-fade, 2 set B
extern float RushAlphaA, RushAlphaB;
extern int32_t RushPulseRising;   // 1: arena row 1 brightens and row 2 darkens; 0 the reverse
extern int32_t RushPulseCount;    // pulses since the last turn (the flag turns every 60)
// (RushFinalPhase, 0 during the rush, 1 in the approach, 2 after the final boss is created, is
// a word of the weapons, which read it. The approach's scroll speed is the camera's
// BossScrollSpeed, which the camera scrolls at while the boss arena holds it.)

// The arena's vertex colours: rows 1 and 2 of set B, the first four models of each.
constexpr int kArenaPulseModels = 4;
constexpr uint32_t kArenaRow1Colour = 0x8050323c;  // R, G, B, A from the low byte
constexpr uint32_t kArenaRow2Colour = 0x807f7a7f;

// The rush words as a load leaves them: the stage flag 1, the first boss next, the reload state
// (RushBossActive 1, no boss alive), no approach, set A opaque and set B clear, scroll speed 2.
void ResetRushWords();
// The stage loop's reset of a rush's run (stage start and end, lives used up, a new try): no
// final phase or approach, the first boss next, the ship's input on, the music word 0. The
// stage flag and the reload state stay, so a continue reloads and creates the first boss.
void ClearRushRun();
// After a ship loss in the rush: the reload state, so the current boss is uploaded and created
// again; in the final approach the final boss is created at once (approach step 4) and the
// arena fades in again from set A.
void RushShipLost();
// > 0 while the rush holds the game (its scripted approach): START does nothing.
int RushHoldsGame();

// The boss that follows rush boss `index`: BOSS001-006 the next; BOSS007 BOSS009 when lab item 0
// is bought outside ARCADE play; BOSS009-011 the next when lab item 1-3 is bought; else (and
// after BOSS012) the final approach.
int NextRushBoss(int index, int labBits, int playMode);
// What a rush boss's defeat does: the next index, the boss no longer alive, all groups freed.
void RushBossDefeated();

// The stage's routines of the six stage tables, and its scenery builder and wrap.
void StageLoadThread08();  // the stage file; in stage or challenge play the twelve bosses
void LoadStageFile08();    // the stage pack, the scenery, the rush words reset
void DrawStage08();        // wrap; set A, set B or the cross-fade
void StageFrameHook08();   // the boss sequence, then the final approach
void UnloadStage08();
void UnloadStageAll08();   // BOSS001 ... BOSS012 unloaded, then the stage
void BuildScenery08();
void WrapScenery08();
// Every vertex colour of arena row 1's first four models := kArenaRow1Colour, row 2's :=
// kArenaRow2Colour.
void RecolourArena08();
// One pulse of the arena colours: the rising row's red, green and blue move by 1.5, 1.2 and 1.0
// up to 107, 102 and 112, the falling row's down to 60, 50 and 80, alpha 0x80.
void PulseArena08();
