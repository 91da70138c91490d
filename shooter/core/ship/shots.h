// The shot system: every projectile is a ShotNode in one of two lists, the player shot list
// (kinds 0-12, the ship's weapons, weapons.h) and the enemy shot list (kinds 13-31, enemy and
// boss bullets, bullets.h). SpawnShot creates a shot through its kind's create routine; the
// per-frame update and draw go through the kind's routines as well. The module also loads the
// shot models and pictures, holds the shot speed constants and the fire gates of PlayerFire, and
// fills the shot rows of the hit code's lists and of the ring shifts.
//
// Nodes are zeroed tracked-heap blocks (MyMalloc), appended at the tail of their list.
#pragma once

#include "platform/core/links.h"

#include <cstdint>

struct EnemyMember;
struct ShipRecord;

constexpr int kShotKinds = 32;
constexpr int kFirstEnemyShot = 13;  // kinds below are player shots
constexpr int kShotSpeeds = 23;
constexpr int kShotExtraModels = 16;
constexpr int kFireRepeatThreshold = 3;
constexpr int kFireRepeatCap = 4;
constexpr int kBombReady = 30;

// Texture ids of the three shot pictures.
constexpr int kLaserTexture = 19;
constexpr int kWideTexture = 20;
constexpr int kFireTexture = 39;

struct ShotNode {
  ShotNode* next;
  ShotNode* prev;
  int8_t facing;       // 1: the model turns half a turn about y
  float x, y, z;
  float velocityX, velocityY;  // per-frame displacement (some kinds keep other values here)
  int32_t kind;        // 0-31
  int32_t hitShape;    // HitShapeTable id; 0 hits nothing
  int32_t phase;       // per kind
  int32_t hitFlag;     // set by the hit code
  int32_t age;         // per kind
  float extra1, extra2;
  int32_t extra3;
  int32_t extra4;
  int32_t spin;        // Angle16 about z
};

struct ShotList {
  ShotNode* head;
  ShotNode* tail;
  int32_t count;
};

extern ShotList PlayerShots;
extern ShotList EnemyShots;

// The kind routine tables, indexed by shot kind. A create routine fills the node (and may add
// more nodes to the same list with NewShotNode); it returns the node, or null to have SpawnShot
// take the node away again.
using ShotCreateFn = ShotNode* (*)(const void* owner, ShotNode* node);
using ShotNodeFn = void (*)(ShotNode* node);
struct ShotKindRow {
  ShotCreateFn create;
  ShotNodeFn update;
  ShotNodeFn draw;
};
extern const ShotKindRow ShotKindTables[kShotKinds];

// The shot models inside the model block POL_BUL (null before LoadShots), and the 16 further
// objects of the block, which are prepared with them but drawn by no routine here.
extern void* ShotModels[kShotKinds];
extern void* ShotExtraModels[kShotExtraModels];
extern void* ShotModelBlock;

// The speed constants (index 0 is constant 1), set by SetShotSpeeds.
extern float ShotSpeedTable[kShotSpeeds];

// The fire gates of PlayerFire.
extern int32_t FireRepeat;    // frames since the last gated main shot, grows up to 5
extern int32_t BombCooldown;  // frames since the last bomb, grows up to 31
extern int32_t PairCount;     // kind-6 and kind-7 shots counted by the last spawn of either
extern int32_t FireHeld;      // 1 while the fire input is held this frame (the ship writes it)
extern int32_t LaserSoundOn;  // 1 while the laser's looping sound runs

// Every sound effect of the shot system (shots, weapons, bullets) goes through this table.
#define SHOT_LINKS(X) X(playSe, void (*)(int number, int second)) /* ShotPlaySe */
PLATFORM_LINK_TABLE(ShotLinkTable, SHOT_LINKS);
extern ShotLinkTable ShotLinks;

// ---- Loading ------------------------------------------------------------------------------
// At boot: the shot pack, the models prepared against its texture pack at GsTexPointer, the
// pictures LASER, WIDE_B and FIRE uploaded as textures 19, 20 and 39, GsTexPointer advanced
// past each; the pack's output block kept temporarily.
void LoadShots();
// Frees the shot model block and clears its pointer (and the model pointers into it).
void UnloadShotModel();

// ---- Lifetime -----------------------------------------------------------------------------
// Creates a shot of `kind` for `owner` (the ship for player kinds, the firing member for enemy
// kinds): the pair limit of kinds 6 and 7, then a zeroed node at the tail of its list and the
// kind's create routine. Returns the node, or null when nothing was created (a refused bomb, a
// laser with no room for a segment, a kind outside 0-31).
ShotNode* SpawnShot(const void* owner, int kind);
// A further node for a multi-shot create routine: zeroed, appended to the list of `kind`, count
// raised, kind stored.
ShotNode* NewShotNode(int kind);
// Unlinks the node from its kind's list, lowers the count and frees it; null is ignored.
void FreeShot(ShotNode* node);
void FreePlayerShots();
void FreeEnemyShots();
// Frees every laser segment (kind 1) of the player list; called at the end of every frame.
void RemoveLaserShots();
void ClearShotHitFlags();
// Every shot of both lists by -4096 or +4096 in x (the camera's ring shifts).
void ShiftShotsLeft();
void ShiftShotsRight();
// The hit code's view of the two lists: the first node of each, the next node, and a node's
// position, shape, hit flag, velocity, kind and beam length.
struct HitBody;
void* HitFirstPlayerShot();
void* HitFirstEnemyShot();
void* HitNextShot(void* node);
void HitViewShot(void* node, HitBody* out);

// ---- Per frame ----------------------------------------------------------------------------
void UpdateShots();
void DrawShots();

// ---- Services for the kinds ---------------------------------------------------------------
// 1 when the projected position lies within x 0..640 and y -102..286; 0 else (and for null).
int IsShotOnScreen(const ShotNode* node);
// The common update: frees the shot when it is off the screen or has hit, else moves it by its
// velocity. Returns 1 when the shot was freed.
int CommonShotUpdate(ShotNode* node);
// The common draw: the kind's model at the shot's position, turned half a turn about y when
// `faces` and the facing byte is 1.
void CommonShotDraw(const ShotNode* node, bool faces);
// The model ShotModels[index] at the shot's position, turned about y and z.
void PutShotModel(int index, const ShotNode* node, int yaw, int spin);
// ShotSpeedTable constant `n` (1-23).
float ShotSpeed(int n);
// ShotSpeedTable for the frame rate: the 60 Hz values when FrequencySetting is 1, else the
// 50 Hz values (60 Hz x 1.2).
void SetShotSpeeds();
