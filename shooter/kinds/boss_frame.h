// What the twelve bosses (kinds 35-46, BOSS001-BOSS012) share: their loaded assets and the load
// and unload of their packs (with the boss rush's texture reload), the routine table that the
// wiring installs, the move frame with its phase dispatch, the hit rules, the kill and the
// defeat sequence with its three endings (NORMAL play, the other play modes, the boss rush).
//
// A boss is one group whose members are its parts. Its module keeps its assets in one
// BossKindAssets record, filled by LoadBossKind and emptied by UnloadBossKind. The phase
// routines return the next value of BossPhase (0 entrance, 1 fight, 2 defeat); the move frame
// stores it. The think slot of every boss is NoThink: the fight runs in the move pass.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/world/hierarchy.h"
#include "shooter/core/world/motion.h"
#include "shooter/data/boss_resources.h"
#include "shooter/kinds/kind_words.h"

// The bosses' sound effects, and the boss rush's end of a boss (the rush lies above the kinds).
#define BOSS_KIND_LINKS(X)                                                   \
  X(playSe, void (*)(int number, int second)) /* PlaySe */                   \
  X(rushBossDefeated, void (*)())             /* the rush's RushBossDefeated */
PLATFORM_LINK_TABLE(BossKindLinkTable, BOSS_KIND_LINKS);
extern BossKindLinkTable BossKindLinks;

// Sound effects every boss uses.
constexpr int kBossHitSe = 6;       // a shot that takes hit points
constexpr int kBossDefeatSe = 7;    // the defeat begins
constexpr int kBossFallSe = 8;      // the pieces start to fall
constexpr int kBossBreakSe = 10;    // a part destroyed
constexpr int kBossBlockedSe = 21;  // a shot that does nothing; a barrier hit
constexpr int kBossKillEffect = 2;
constexpr int kBossBurstEffect = 1;
constexpr float kBossFloor = 20.0f;  // the floor height of the falling pieces

struct BossKindAssets {
  const BossResource* res;
  void* model;                              // the POL_Bnn block
  uint32_t modelSize;
  void* objects[kBossObjectsMax];           // model + the boss's offsets
  HierarchyNode* hierarchies[kBossHierarchiesMax];  // directory order of the H_ entries
  MotionPlayer* players[kBossMotionsMax];   // kind-level players, the parts' templates
  int32_t motionSlots[kBossMotionsMax];     // MotionTable number of each motion
  int32_t motionCount;
  int32_t hierarchyCount;
  void* outputs[kKindPackMax];              // the pack's blocks as LoadPack gave them
  PackBlock texture;                        // kept by a load in the boss rush, else empty
  uint32_t textureBase;                     // GS address the objects were last prepared at
  int32_t prepared;                         // 1 once the objects are prepared against textures
};

// ---- load, unload, texture reload ------------------------------------------------------------
// Loads the pack of `kind` into `assets`: the objects at their offsets, the hierarchies
// relocated against the model block, the motions stored in the MotionTable each with a
// kind-level player bound to motion 0. Outside the boss rush (stage index 7), or in the gallery,
// the textures are placed at KindTexPointer (which moves past them), the objects and the drawn
// hierarchies prepared against them and the texture block freed; in the rush the texture block
// is kept and nothing is prepared until ReloadBossTextures.
void LoadBossKind(int kind, BossKindAssets* assets);
// Frees what the load kept (model, hierarchies, motions, players, MotionTable entries, and a
// texture block kept by a rush load); every pointer is cleared.
void UnloadBossKind(BossKindAssets* assets);
// The boss rush's step before each boss: places boss n's (0-11) kept texture block at
// KindTexPointer, prepares its objects and drawn hierarchies against it and moves
// KindTexPointer past it; the block stays allocated. A boss without a kept block (not loaded, or
// loaded outside the rush) only logs the fact.
void ReloadBossTextures(int n);

// ---- the routine table -------------------------------------------------------------------------
struct BossKindRoutines {
  void (*load)();
  void (*unload)();
  KindRoutine spawn;
  KindRoutine move;
  KindRoutine draw;
  BossKindAssets* assets;  // what the load keeps (read by the texture reload and the tests)
};
// Row n of BOSS001 + n; a boss whose module is not built yet has an empty row.
extern const BossKindRoutines BossKindTable[kBossKindCount];
// The row of boss kind 35-46, or null for any other kind and for a boss not built yet.
const BossKindRoutines* FindBossKind(int kind);
// Fills the spawn, move and draw slots of every built boss, and its think slot with NoThink.
void InstallBossKindRoutines();

// The stage-clear scene's model `row` of stage `stage`'s boss (boss stage + 1; none in the boss
// rush): the object at that row of the boss's offset table, null outside it or while the boss
// is not loaded.
void* BossClearModel(int stage, int row);

// ---- parts and the move frame ------------------------------------------------------------------
// A zeroed part appended to the group (AddEnemyMember).
EnemyMember* AddBossPart(EnemyGroup* group);
// The x movement of the camera this frame.
float CameraMoveX();
// One part by its velocity, and in x also by the camera's movement (the boss keeps its place on
// the screen).
void MoveBossPart(EnemyMember* part);

struct BossPhaseRoutines {
  int (*enter)(EnemyGroup* group);
  int (*fight)(EnemyGroup* group);
  int (*defeat)(EnemyGroup* group);
};
// Runs the routine of BossPhase and stores its result (any other phase runs nothing). A change
// of phase is logged as "BOSSnnn: phase a -> b". Returns false when the defeat has just ended:
// the group may then be freed and the caller must not touch it again this frame.
bool DispatchBossPhase(EnemyGroup* group, const BossPhaseRoutines& routines);

// ---- hit rules ---------------------------------------------------------------------------------
// The ship touched a part: without its barrier the ship is lost; with it, sound effect 21 and one
// barrier hit less (the barrier ends at 0).
void AnswerShipContact();
// The damage of a player shot's hit code (2 + shot kind).
int BossShotDamage(int hitCode);
void PlayBossSe(int number);

// ---- kill and defeat ---------------------------------------------------------------------------
// The kill in its usual form: effect kind 2 at the part, every enemy and player shot freed, the
// kind's score. The caller clears the hit shapes and returns 2.
void KillBoss(const EnemyMember* at, int kind);
// Every part of the group loses its hit shape.
void ClearBossShapes(EnemyGroup* group);

// The words of one boss's defeat (module state, cleared by the spawn).
struct BossDefeat {
  int32_t fadeStarted;   // NORMAL ending: the fade runs
  int32_t soundPlayed;   // the defeat sound is played once
  int32_t fallStarted;   // step 1 has had its first frame
  int32_t counter;       // the defeat's frame counter
};

// True when the defeat is the NORMAL ending: NORMAL play outside the boss rush.
bool NormalBossEnding();
// The NORMAL ending: the 1-second fade to the cover (sound effect 7, shots freed when
// `freeShots`), then every particle row cleared and game state 9. 2 while it runs, 0 at its end.
int RunNormalBossEnding(BossDefeat* defeat, bool freeShots);
// The start of step 0 (every frame of it): outside the rush the arena lock is released, game
// state 7 and the music stopped; sound effect `se` (0: none) once.
void StartBossBreakUp(BossDefeat* defeat, int se);
// The first frame of step 1 (nothing afterwards): sound effect 8, and in the rush in CHALLENGE
// play the item coin roll for `first` (the boss's first part) of `kind`.
void StartBossFall(BossDefeat* defeat, EnemyMember* first, int kind);
// The end of the break-up: the counter 0, step 1.
void EndBossBreakUp(BossDefeat* defeat);

struct BossFallRule {
  float floor = kBossFloor;
  int coinRow = 0;        // the boss's row of the coin shower (boss number - 1)
  int coinKind = 0;       // the kind passed to DropBossCoin
  bool keepY = false;     // a landing piece keeps its y (BOSS004's pieces)
  bool coin = true;       // this piece drops a coin when it lands (outside the rush)
};
// One frame of one falling piece: it moves by its velocity; in landing state 0 a piece whose
// height (y + floorOffset) is at or below the floor lands (y = floor unless kept, vertical
// velocity x -0.85, landing state 1, and outside the rush it faces the way it moves and drops a
// coin at `coinAt`, the piece itself when null), any other falls by 0.25; in landing state 1 it
// fades by 0.05 to landing state 2. True when it is in landing state 2.
bool FallBossPiece(EnemyMember* piece, float floorOffset, const BossFallRule& rule,
                   EnemyMember* coinAt = nullptr);
// Step 2, the closing count on the defeat counter: the clear music when the counter equals
// `musicAt` (0 for most bosses), PauseState 3 at 4 seconds (outside the rush) and at 4.5
// seconds the end: BossDefeatStep 0, the stage ended (outside the rush) or the rush's next boss
// (all groups freed), PauseState 0. 2 while it counts, 0 at the end.
int RunBossClosingCount(BossDefeat* defeat, int musicAt = 0);
// The break-up's turn of the pieces: the first joined one (state 0) of `pieces` turns loose
// (state 1). False when all are loose already.
bool LoosenNextPiece(EnemyMember* const* pieces, int count);
// The break-up's throw: piece i gets velocity x = cx / 30 and velocity y = cy / 30 (or `vy` when
// not `fromCentre`), floor offset `floorBase` + cy, and piece index i, (cx, cy) being the
// bounding-sphere centre of its loose object `objects[i]`.
struct BossThrow {
  bool fromCentre = true;
  float vy = 0.0f;
  float floorBase = 0.0f;
};
void ThrowPieces(EnemyMember* const* pieces, void* const* objects, int count, float* floorOffsets,
                 const BossThrow& rule = {});
// The defeat phase routine outside the final boss: the NORMAL ending, or by BossDefeatStep the
// break-up (after the defeat sound once; `breakUp` ends it with EndBossBreakUp), the fall and
// fade (after its first-frame sound; step 2 once `fall` reports every awaited piece gone) and the
// closing count (its music at counter `musicAt`). 2 while the defeat runs, 0 at its end.
struct BossDefeatSteps {
  bool freeShotsAtFade;             // the NORMAL ending frees every shot
  void (*breakUp)(EnemyGroup* group);
  bool (*fall)(EnemyGroup* group);
  int musicAt;
};
int RunBossDefeat(EnemyGroup* group, BossDefeat* defeat, const BossDefeatSteps& steps);
// The centre of an object's bounding sphere (x, y); (0, 0) for a missing object.
void ObjectCentre(const void* object, float* cx, float* cy);

// ---- swings and shakes -------------------------------------------------------------------------
// A swing of a yaw through legs: from its start it steps to each leg's target (StepValueToTarget)
// and, a leg done, either finishes (after `legs` legs) or takes the next leg.
struct BossSwing {
  StepRecord yaw;
  int32_t legsDone;
  int32_t state;  // 0 start, 1 swinging, 2 leg done
};
struct BossSwingRule {
  int legs;
  StepRecord (*start)();               // yaw, first target and step
  void (*arrived)(BossSwing* swing);   // after a leg (legs done already counted); may be null
  void (*next)(BossSwing* swing);      // the next leg's target and step
};
// One frame; true on the frame the swing finishes (it then starts again from state 0).
bool RunBossSwing(BossSwing* swing, const BossSwingRule& rule);
// The next leg of a shake of +-`amplitude`: with fewer than 10 legs done, +amplitude after an even
// and -amplitude after an odd number, the step turned; after 10 legs `last`, the step kept.
void NextShakeLeg(BossSwing* swing, int amplitude, int last);
// The step of a swing through `turn` (Angle16 units) in half a second: whole part of
// turn / (FrameRate x 0.5).
int32_t HalfSecondStep(int turn);

// ---- draw helpers ------------------------------------------------------------------------------
// True in the gallery (scene state 5).
bool BossInGallery();
// True in NORMAL and CHALLENGE play (the bosses' shakes and rocks).
bool BossShakePlay();
// Puts an object at the current matrix with an alpha (1.0 opaque); a missing object draws nothing.
void PutBossObject(void* object, float alpha = 1.0f);
// The same at a place: push, translate, put, pop.
void PutBossObjectAt(float x, float y, float z, void* object, float alpha = 1.0f);
void PutBossObjectAtMember(const EnemyMember* member, void* object, float alpha = 1.0f);
// Degrees to Angle16: whole part of (a x 65536 / 360 + 0.5), low 16 bits.
int32_t DegreesToAngle(float degrees);
