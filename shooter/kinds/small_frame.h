// What every small enemy (kinds 1-34) shares: its loaded assets, the load and unload of its
// pack, the members' start values, the groups that bases launch, the move-collide-die frame
// and the draw of a member's model.
//
// A kind keeps its assets in one SmallKindAssets record of its module (the bases keep theirs in
// the same record), filled by LoadSmallKind and emptied by UnloadSmallKind. Its members hold
// tracked-heap copies of the kind's motion players (CopyKindPlayer), which FreeEnemyMember frees
// with the member.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/world/hierarchy.h"
#include "shooter/data/kind_resources.h"
#include "shooter/kinds/kind_words.h"

// Every sound effect of the small kinds goes through this table (the wiring gives it PlaySe).
#define SMALL_KIND_LINKS(X) X(playSe, void (*)(int number, int second)) /* PlaySe */
PLATFORM_LINK_TABLE(SmallKindLinkTable, SMALL_KIND_LINKS);
extern SmallKindLinkTable SmallKindLinks;

constexpr int kKindHierarchiesMax = 9;  // BASE010 has nine
constexpr int kKindMotionsMax = 5;

struct SmallKindAssets {
  void* model;                                  // the POL_Enn block
  void* objects[kKindObjectsMax];               // model + the kind's offsets
  HierarchyNode* hierarchies[kKindHierarchiesMax];
  MotionPlayer* players[kKindMotionsMax];       // kind-level players, the members' templates
  int32_t motionSlots[kKindMotionsMax];         // MotionTable number of each motion
  int32_t motionCount;
  int32_t hierarchyCount;
  void* outputs[kKindPackMax];                  // the pack's blocks as LoadPack gave them
};

// Loads the pack of `kind` into `assets`: models at their offsets, hierarchies relocated against
// the model block, the texture pack placed at KindTexPointer (which then moves past it) and
// freed, every model and hierarchy prepared against it, and each motion stored in the
// MotionTable with a kind-level player bound to it. A kind without a resource record, or entries
// missing from a short pack, leave their pointers null (null models draw nothing).
void LoadSmallKind(int kind, SmallKindAssets* assets);
// The same load from a resource record (the bases load through it too); `loader` names the
// load routine in the log.
void LoadKindResource(const KindResource& resource, const char* loader, SmallKindAssets* assets);
// Frees what the load kept: every block of the pack (models, hierarchies, motions), the players
// and the MotionTable entries (the count is lowered once per motion, so kinds are unloaded in
// the reverse order of loading).
void UnloadSmallKind(SmallKindAssets* assets);

// Steps every kind module's load and unload share (small enemies, bases and bosses):
// the hierarchy of the pack entry found by `path`, relocated against the model block `models`;
// null, with "<owner>: no hierarchy <name>" in the log, when the entry or the models are missing.
HierarchyNode* LoadKindHierarchy(const char* path, const char* name, const PackBlock& models, const char* owner);
// The motion of the pack entry found by `path` stored in the MotionTable, with a player bound to
// its motion 0 and its table number; false when the entry is missing or the table is full.
bool LoadKindMotion(const char* path, const char* name, MotionPlayer** player, int32_t* slot);
// Frees `count` kind-level players and their MotionTable entries (the count lowered once each).
void FreeKindMotions(MotionPlayer* const* players, const int32_t* slots, int count);

// ---- spawn -----------------------------------------------------------------------------------
constexpr int kGallerySceneState = 5;
bool InGallery();
// 1 in the gallery, else `count`.
int SpawnCount(int count);
// The camera's x (the eye of the first camera record).
float CameraEyeX();
// Fire wait of a member of `kind`: frames per second x the kind's fire interval, truncated.
int32_t KindFireWait(int kind);
// Starts a member ahead of the ship: when the ship faces +x, facing 1, angle 0x8000 and x =
// camera x + 360 + `out`; else facing 0, angle 0 and x = camera x - 360 - `out`.
void PlaceAheadOfShip(EnemyMember* member, float out);
// A tracked-heap copy of the kind's player `from` in the member's motion slot `to`, with its
// MotionTable number. A kind without that player gives the member none.
void CopyKindPlayer(EnemyMember* member, int to, const SmallKindAssets& assets, int from);
// The speed constant n (1-23) of EnemySpeedTable.
float EnemySpeed(int n);

// ---- base launches ---------------------------------------------------------------------------
// A group made as CreateEnemyGroup makes one, without the spawn routine and SpawnParams: zeroed,
// appended to the list, its kind and KindRow copy set, the pattern word given. The caller adds
// its members and then calls FinishLaunchedGroup, which raises the group count.
EnemyGroup* StartLaunchedGroup(int kind, int patternWord);
void FinishLaunchedGroup();
// The base's place: its group's first member (the origin for a base without one).
void BasePlace(const EnemyGroup* base, float* x, float* y, float* z);

// ---- move, collide and die -------------------------------------------------------------------
// The per-member position step of a kind's move; the plain step adds the velocity.
using MemberStep = void (*)(EnemyGroup* group, EnemyMember* member);
void StepByVelocity(EnemyGroup* group, EnemyMember* member);

struct SmallMoveRule {
  MemberStep step = StepByVelocity;   // the position step of a member that was not hit
  bool fire = true;                   // UpdateEnemyFire after the step
  MemberStep afterStep = nullptr;     // run after the step of a member that lives on
};
// For each member: off the screen it is freed (no score, no drop); hit (by the ship or a player
// shot) it dies (DestroySmallMember); otherwise it steps and fires. An emptied group is freed.
void MoveSmallGroup(EnemyGroup* group, const SmallMoveRule& rule = {});
// The death of a member hit with `hitCode` (1 the ship, 2 or more a player shot): the revenge
// shot, effect 0 at its place, its coin, the member freed, the kind's score; a ram costs the
// ship its life or one barrier hit; sound effect 15.
void DestroySmallMember(EnemyGroup* group, EnemyMember* member, int hitCode);
// What ramming an enemy costs the ship: its life without a barrier, else one barrier hit (the
// barrier goes with the last).
void ChargeShipForRam();

// ---- draw ------------------------------------------------------------------------------------
// The yaw a member faces with: 0 for facing 0, else 0x8000.
int32_t FacingYaw(const EnemyMember* member);
// True in NORMAL and CHALLENGE play.
bool BankingPlay();
// The wind-up blink row: 0 or 1 by the parity of the wind-up step.
int BlinkRow(const EnemyMember* member);
// Cell (row, column) of an object table of `columns` columns, null outside the loaded models.
void* TableObject(const SmallKindAssets& assets, int row, int column, int columns);
// push, AnimateHierarchy (player, hierarchy), DrawHierarchy, pop; nothing without either.
void DrawPosedHierarchy(MotionPlayer* player, HierarchyNode* hierarchy);
// The clamp of a table index into 0..rows-1 (tables read by a disc frame or node count).
int ClampRow(int index, int rows);
// nlObjPut for a loaded model; a missing one draws nothing.
void PutModel(void* object);
// nlMatPush and nlMatTranslate to the member's position.
void PushAtMember(const EnemyMember* member);
// The member's first velocity along its facing: +speed for facing 0, else -speed.
float AlongFacing(const EnemyMember* member, float speed);
// The member's object at its place, turned about z by its spin (the yaw-offset word).
void PutSpun(const EnemyMember* member, void* object);
// push, nlMatRotY (yaw), AnimateHierarchy and DrawHierarchy when both are there, pop.
void DrawTurnedHierarchy(MotionPlayer* player, HierarchyNode* hierarchy, int yaw);

// ---- animation -------------------------------------------------------------------------------
// The 16-frame flip-book of ENE001 and the kinds animated like it: the tick runs 0-32 and at
// even ticks the frame is tick / 2 (16 becoming 0), so each frame shows twice and frame 0 three
// times.
void AdvanceEne001Frame(EnemyMember* member);

// ---- hierarchy poses ------------------------------------------------------------------------
// Visits a hierarchy in pre-order from `node` (the node, its child's subtree, then its sibling's)
// and calls `visit` with each node, the number *counter gives it (then raised) and `frame`; at
// most kHierarchyMaxNodes nodes a level, so a damaged tree cannot loop.
using NodeVisit = void (*)(HierarchyNode* node, int number, int frame);
void WalkHierarchyNodes(HierarchyNode* node, int32_t* counter, int frame, NodeVisit visit);

// ---- scripted legs ---------------------------------------------------------------------------
// One leg of a script: a constant velocity (x by the caller's sign) for `frames` frames (0: for
// good), then state `next`.
struct KindLeg {
  float velocityX, velocityY;
  int32_t frames;
  int32_t next;
};
// Sets the velocity of the leg, counts the frame in *counter and, on the frame the count
// reaches the leg's frames, restarts the count and gives true (the caller moves on).
bool RunLeg(EnemyMember* member, int32_t* counter, const KindLeg& leg, float signX);
