// What the bosses BOSS006-BOSS012 share beyond the actor framework: their loaded models, the
// load and unload of their packs, the hit rules, the kill, the steps of the common defeat
// sequence, and the draw of a model at a place.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/data/boss_resources2.h"
#include "shooter/kinds/kind_words.h"

// Sound effects and the boss rush's hand-over to its next boss.
#define BOSS2_LINKS(X)                                                                       \
  X(playSe, void (*)(int number, int second))   /* PlaySe */                                 \
  X(rushBossDefeated, void (*)())               /* next rush boss, all groups freed */
PLATFORM_LINK_TABLE(Boss2LinkTable, BOSS2_LINKS);
extern Boss2LinkTable Boss2Links;

struct BossAssets2 {
  void* model;                        // the POL_Bnn block
  void* objects[kBossObjectsMax];     // model + the boss's offsets
  void* texture;                      // kept in the boss rush for the texture reload
  uint32_t textureSize;
  void* outputs[kBossPack2Entries];
};

// The pack of `kind` into `assets`: models at their offsets; outside the boss rush (and in the
// gallery) the textures placed at KindTexPointer, which moves past them, the models prepared
// and the texture block freed; in the boss rush the block is kept and nothing is prepared.
void LoadBossPack2(int kind, BossAssets2* assets);
void UnloadBossPack2(BossAssets2* assets);
// The boss rush's reload: the kept texture block placed at KindTexPointer (which moves past
// it) and every model prepared against it.
void ReloadBossPack2Textures(int kind, BossAssets2* assets);

// ---- part words --------------------------------------------------------------------------
inline float& PartFloorOffset(EnemyMember& m) { return m.centreY; }

// ---- camera --------------------------------------------------------------------------------
float BossCameraDx();    // the camera's x movement of this frame
float BossEyeX();
float BossTargetX();
float BossTargetY();

// ---- hit rules -----------------------------------------------------------------------------
// Ship contact: without the barrier the ship is lost; with it sound effect 21 and one barrier
// hit (the barrier ends at 0).
void BossShipContact();
// The damage of a player shot's hit code (HitDamageTable entry code - 2).
int BossShotDamage(int hitCode);
void BossSe(int number);
// Ship contact alone, for a part that shots pass through.
bool BossTouchesShip(const EnemyMember& part);
// Hit code of a part, with ship contact answered: 0 nothing or contact, else 2 + shot kind.
int BossShotHit(EnemyMember* part);

// ---- the kill and the defeat -----------------------------------------------------------------
// Effect kind 2 at the part, enemy and player shots freed, every part's hit shape cleared, the
// kind's score.
void BossKill(EnemyGroup* group, EnemyMember* at);
void ClearGroupShapes(EnemyGroup* group);

struct BossDefeatWords {
  int32_t soundPlayed, fadeStarted, counter, firstFall;
};
// True in NORMAL play outside the boss rush (the defeat is the fade only).
bool DefeatByFade();
// The NORMAL-play ending: the fade (the shots freed first when asked), then every particle
// cleared and GameState 9. Returns 2 while it runs, 0 at its end.
int RunDefeatFade(BossDefeatWords* words, bool freeShots);
// Once at the start of the break-up: outside the boss rush the arena opens, GameState 7 and the
// music stops; the defeat sound plays once.
void StartBreakUp(BossDefeatWords* words, int sound);
// The item coin of the boss rush in CHALLENGE play, for the boss's first part.
void RollRushItemCoin(EnemyGroup* group);
// One falling piece of step 1: moves it; lands it at `floor` when y + floor offset is at or
// below it (bounce -0.85, landing 1, facing by its x velocity and one step of the coin shower
// outside the rush, at `coinAt` or the piece itself); else gravity 0.25; a landed piece fades
// 0.05 a frame. Returns 1 for a piece that is gone.
int FallBossPiece(EnemyGroup* group, EnemyMember* piece, float floor, bool coins,
                  EnemyMember* coinAt = nullptr);
// Step 2: the clear music at frame 0, PauseState 3 at 4 s, at 4.5 s the end (outside the rush
// EndStage, in it the rush's hand-over to the next boss). Returns 0 at the end, else 2.
int RunClosingCount(BossDefeatWords* words);

// The centre of a model modelled in place (the bounding sphere's x and y in its header); 0 for a
// missing model.
float ObjectCentreX(const void* object);
float ObjectCentreY(const void* object);

// ---- the phase dispatch ---------------------------------------------------------------------
struct BossPhaseRoutines {
  int (*enter)(EnemyGroup* group);
  int (*fight)(EnemyGroup* group);
  int (*defeat)(EnemyGroup* group);
};
// Runs the routine of BossPhase (none for another value) and stores its result. False when the
// defeat has just ended: the group may be gone.
bool RunBossPhase(EnemyGroup* group, const BossPhaseRoutines& routines);

// ---- drawing -------------------------------------------------------------------------------
// The object at (x, y, z) with `alpha` (1.0 opaque); a null object draws nothing.
void PutBossObject(void* object, float x, float y, float z, float alpha);
