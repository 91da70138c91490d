// What every base (kinds 47-57) shares: the load through the kinds' pack loader, the spawn at
// the base's row of its position table, the launch cycle's tests (the hold timer, the ship
// near), the launch of the base's kind, the move frame (bob, damage look, hits, destruction,
// coin) and the sway of a falling wreck.
//
// A base is one group with one member. The member's words: work = the launch state, frame and
// tick = the launch cycle's counters, work2 = the settled flag of a fallen wreck, damageLook =
// 0-5 from the hit points, roll = the wreck's sway direction, speed = 0.5 (the bob's amplitude).
// A destroyed base keeps its group and member with 0 hit points and shape 0, so that the stage
// counts it as destroyed; nothing of a base is ever freed before the stage ends.
#pragma once

#include <cstdint>

#include "shooter/core/actors/actors.h"
#include "shooter/kinds/small_frame.h"

// A small kind's launch from a base: one group of the kind at the base's place.
using BaseLaunch = void (*)(EnemyGroup* base);

constexpr int kBaseLooks = 6;
constexpr int kBaseShipNear = 351;  // |ship x - base x| below this opens an idle base

// The constants of one base module.
struct BaseModule {
  int32_t kind;                     // 47-57
  int32_t hitPoints;
  int32_t closedShape, openShape;   // HitShapeTable ids
  int32_t looks[kBaseLooks];        // the lowest hit points of looks 0-5
};

// ---- load ------------------------------------------------------------------------------------
// Loads base kind `kind` into `assets` as the kinds' loader does (the pack, the objects at their
// offsets, hierarchies, textures at KindTexPointer, the motions' templates and slots).
void LoadBaseKind(int kind, SmallKindAssets* assets);

// ---- spawn -----------------------------------------------------------------------------------
// The row of the base being spawned: the group count, which CreateEnemyGroup raises only after
// the spawn, clamped to the table's last row (with a line in the log) for a count past it.
int BaseRow(int kind);
// The member of a new base: zeroed, at its row's position, with the module's hit points and
// closed shape, speed 0.5, and a copy of each of the kind's first `players` template players
// (member players 1.. = templates 0..), each with `playerFlags` set.
EnemyMember* SpawnBaseMember(EnemyGroup* group, const BaseModule& module,
                             const SmallKindAssets& assets, int players, uint32_t playerFlags);

// ---- the launch cycle ------------------------------------------------------------------------
// True while BaseHoldTimer runs: no base opens, launches, closes or rests.
bool BasesHeld();
// True when the integer part of |ship x - base x| is below 351.
bool ShipNearBase(const EnemyMember* member);
// The launched kind's launch with the base's group; nothing in the gallery.
void LaunchFromBase(EnemyGroup* group);
// FrameRate x `seconds`, truncated (the cycle's counts in seconds).
int32_t BaseFrames(float seconds);
// True when the player's last step reached `frame` (forwards: it stands within one step at or
// past it; backwards: at or before it), and then it stands exactly on it. At 60 Hz a player
// steps whole frames and this is the frame itself; at 50 Hz it steps 1.2 frames and would pass
// over the frame without ever standing on it, and the cycle would wait for good.
bool PlayerReached(MotionPlayer* player, float frame);
// The last frame of a player's motion.
float LastFrame(const MotionPlayer* player);
void PausePlayer(MotionPlayer* player);
void RunPlayer(MotionPlayer* player);

// ---- move ------------------------------------------------------------------------------------
struct BaseMoveRule {
  bool bob = false;                          // the 240-frame bob of velocity y
  // Turns the member into the copy the hit test is made on (BASE004's raised open lid); null
  // tests the member itself.
  void (*hitProbe)(EnemyMember* probe) = nullptr;
  // Runs after the bob and the look of a standing base, before the hit test (BASE003's light).
  void (*standing)(EnemyMember* member) = nullptr;
  // The wreck's move while the hit points are 0; null: nothing moves.
  void (*wreck)(EnemyMember* member) = nullptr;
};
// The move frame: nothing for a null group; wrap and project the member; off the screen nothing
// more. Standing: the bob, the damage look, the hit test (ram: destroyed and the ship charged;
// shot: damage by the hit code, sound 14 while it stands, else destroyed), and the bob's step
// when not hit. Destroyed: the wreck's move.
void MoveBase(EnemyGroup* group, const BaseModule& module, const BaseMoveRule& rule);
// The look of `hitPoints` by the module's thresholds; below the last the look stays `look`.
int32_t BaseLook(const BaseModule& module, int32_t hitPoints, int32_t look);
// The destruction: hit points and shape 0, the explosion effects, sound 13, the score and the
// base's coin.
void DestroyBase(EnemyGroup* group, EnemyMember* member);
// One sway step of a falling wreck: the angle moves 273 towards the direction's side, turning at
// 1820 and below -1819.
void SwayWreck(int32_t* angle, int32_t* direction);

// ---- draw ------------------------------------------------------------------------------------
// nlObjIsVisible of a loaded model is 1; a missing model is never visible.
bool ModelVisible(const void* object);
// The damage-look object `first` + look of a loaded object table.
void* LookObject(const SmallKindAssets& assets, int first, const EnemyMember* member);
