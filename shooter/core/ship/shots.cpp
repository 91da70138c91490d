/*
 * Keeps every projectile in two doubly linked lists, player shots and enemy shots, and runs each
 * one through the create, update and draw routines that its kind selects in ShotKindTables.
 * SpawnShot links a zeroed node before its create routine fills it in. UpdateShots then moves or
 * frees nodes, DrawShots draws what is left, and the hit code reaches the same nodes through
 * HitViewShot, leaving its result in the hit flag for the next update. LoadShots and SetShotSpeeds
 * supply the models, textures and speeds that these routines use.
 */
#include "shooter/core/ship/shots.h"

#include "platform/core/machine.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/draw/texture_pack.h"
#include "shooter/core/ship/bullets.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/weapons.h"
#include "shooter/core/sound/se.h"
#include "shooter/core/world/camera.h"
#include "shooter/data/shot_tables.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nltexture.h"
#include "shooter/tav/nlview.h"

ShotList PlayerShots;
ShotList EnemyShots;
void* ShotModels[kShotKinds];
void* ShotExtraModels[kShotExtraModels];
void* ShotModelBlock;
float ShotSpeedTable[kShotSpeeds];
int32_t FireRepeat;
int32_t BombCooldown;
int32_t PairCount;
int32_t FireHeld;
int32_t LaserSoundOn;
ShotLinkTable ShotLinks;

// The row's position is the kind number, so inserting or moving a row renumbers the kinds after
// it. Rows 0-12 must stay the player kinds, because ListOf picks the list by number alone. Kinds 6
// and 7 share all three routines; SpawnShot tells them apart through its pair limit.
const ShotKindRow ShotKindTables[kShotKinds] = {
    {CreateTwinShot, UpdateCommonShot, DrawFacingShot},       // 0 SHOT
    {CreateLaser, UpdateLaser, DrawLaser},                    // 1 LASER
    {CreateWide, UpdateCommonShot, DrawWide},                 // 2 WIDE
    {CreateSevenWay, UpdateCommonShot, DrawPlainShot},        // 3 7 WAY
    {CreateWild, UpdateCommonShot, DrawWild},                 // 4 WILD
    {CreateFourteenWay, UpdateCommonShot, DrawPlainShot},     // 5 14WAY
    {CreateBomb, UpdateBomb, DrawFacingShot},                 // 6 1.BOMB
    {CreateBomb, UpdateBomb, DrawFacingShot},                 // 7 2.BOMB
    {CreateFireBomb, UpdateFireBomb, DrawFireBomb},           // 8 F.BOMB
    {CreateSmartBomb, UpdateSmartBomb, DrawSmartBomb},        // 9 S.BOMB
    {CreateHeavyBomb, UpdateHeavyBomb, DrawPlainShot},        // 10 H.BOMB
    {CreateHeavyBombs, UpdateHeavyBomb, DrawPlainShot},       // 11 G.BOMBS
    {CreateSmartBomb, UpdateSmartBomb, DrawSmartBomb},        // 12 mS.BOMB
    {CreateAimedBullet, UpdateAimedBullet, DrawAimedBullet},  // 13-17
    {CreateAimedBullet, UpdateAimedBullet, DrawAimedBullet},
    {CreateAimedBullet, UpdateAimedBullet, DrawAimedBullet},
    {CreateAimedBullet, UpdateAimedBullet, DrawAimedBullet},
    {CreateAimedBullet, UpdateAimedBullet, DrawAimedBullet},
    {CreateBendingBullet, UpdateBendingBullet, DrawSpinningBullet},  // 18 BOSS001
    {CreateDriftBullet, UpdateDriftBullet, DrawDriftBullet},         // 19 BOSS002
    {CreateBeamBullet, UpdateBeamBullet, DrawBeamBullet},            // 20 BOSS003
    {CreateBeamBullet, UpdateBeamBullet, DrawBeamBullet},            // 21
    {CreateAimedBullet, UpdateAimedBullet, DrawAimedBullet},         // 22
    {CreateSpreadBullet, UpdateCommonShot, DrawPlainShot},           // 23-26 BOSS005
    {CreateSpreadBullet, UpdateCommonShot, DrawPlainShot},
    {CreateSpreadBullet, UpdateCommonShot, DrawPlainShot},
    {CreateSpreadBullet, UpdateCommonShot, DrawPlainShot},
    {CreateTrailPiece, UpdateTrailPiece, DrawNothing},               // 27, 28 BOSS008
    {CreateTrailPiece, UpdateTrailPiece, DrawNothing},
    {CreateBoss009Bullet, UpdateScrollingBullet, DrawPlainShot},     // 29, 30 BOSS009
    {CreateBoss009Bullet, UpdateScrollingBullet, DrawPlainShot},
    {CreateBubble, UpdateBubble, DrawPlainShot},                     // 31 BOSS012
};

namespace {

constexpr float kRing = 4096.0f;

// ShotSpeedTable at 60 Hz; 50 Hz is 1.2 times each.
constexpr float kSpeeds60[kShotSpeeds] = {25, 25, 25, 30, 30, 2, 2, 22, 2, 3, 4, 5,
                                          6, 4, -3.5f, -20.5f, 1, 1.5f, 2, 2.5f, 2, 4, 2};

void* g_shotPackOutputs[kShotPackEntries];

// The kind alone decides the list: 12 gives the player list, 13 the enemy list. A node's kind must
// therefore not cross that border while it is linked, or FreeShot would unlink it from the wrong
// list.
ShotList& ListOf(int kind) { return kind < kFirstEnemyShot ? PlayerShots : EnemyShots; }

// Leaves the count alone; NewShotNode raises it, while Unlink lowers it itself.
void Append(ShotList& list, ShotNode* node) {
  node->next = nullptr;
  node->prev = list.tail;
  if (list.tail != nullptr) {
    list.tail->next = node;
  } else {
    list.head = node;
  }
  list.tail = node;
}

// A missing neighbour means the node is an end of the list, so head or tail moves instead.
// Removing the only node sets both to null. The node is freed here and must not be read
// afterwards.
void Unlink(ShotList& list, ShotNode* node) {
  if (node->prev != nullptr) {
    node->prev->next = node->next;
  } else {
    list.head = node->next;
  }
  if (node->next != nullptr) {
    node->next->prev = node->prev;
  } else {
    list.tail = node->prev;
  }
  --list.count;
  MyFree(node);
}

void FreeList(ShotList& list) {
  while (list.head != nullptr) {
    ShotNode* next = list.head->next;
    MyFree(list.head);
    list.head = next;
  }
  // Clears tail and count too; a stale tail would make the next Append write into a freed node.
  list = ShotList{};
}

void ShiftAll(float dx) {
  for (ShotList* list : {&PlayerShots, &EnemyShots}) {
    for (ShotNode* s = list->head; s != nullptr; s = s->next) s->x += dx;
  }
}


// Every run starts with empty lists; the heap that held the old ones is gone.
[[maybe_unused]] const int g_resetHook = platform::AddResetHook([] {
  PlayerShots = ShotList{};
  EnemyShots = ShotList{};
  ShotModelBlock = nullptr;
  for (void*& m : ShotModels) m = nullptr;
  for (void*& m : ShotExtraModels) m = nullptr;
  // ShotSpeedTable is not cleared here; its values stay until SetShotSpeeds runs again.
  FireRepeat = BombCooldown = PairCount = FireHeld = LaserSoundOn = 0;
});


}  // namespace

// ---- loading --------------------------------------------------------------------------------

void LoadShots() {
  LoadPack("cdrom0:\\TELVO\\ETC00\\BULLET.BIN;1",
           PackDirectory{ShotPackEntries, ShotPackNames, g_shotPackOutputs, kShotPackEntries});
  PackBlock models{}, texture{};
  FindPackEntry(&models, "cdrom0:\\TELVO\\ETC\\BIN\\POL_BUL.BIN;1");
  ShotModelBlock = models.block;
  // A model that would not lie inside the block is left out (null draws nothing).
  for (int k = 0; k < kShotKinds; ++k) ShotModels[k] = PackModelAt(models, ShotModelOffsets[k], "POL_BUL.BIN");
  for (int k = 0; k < kShotExtraModels; ++k) {
    ShotExtraModels[k] = PackModelAt(models, ShotExtraModelOffsets[k], "POL_BUL.BIN");
  }
  FindPackEntry(&texture, "cdrom0:\\TELVO\\ETC\\BIN\\BULLET.BIN;1");
  // The upload comes before the prepare loops because they need the base it returns. GsTexPointer
  // moves on with each upload, so the order of the uploads also decides where each picture lands.
  const uint32_t base = UploadTexturePack(&texture, &GsTexPointer, ShotTextureTable, "BULLET.BIN");
  for (void* m : ShotModels) {
    if (m != nullptr) nlObjPrepare(m, base, ShotTextureTable, nullptr, -1);
  }
  for (void* m : ShotExtraModels) {
    if (m != nullptr) nlObjPrepare(m, base, ShotTextureTable, nullptr, -1);
  }
  LoadImageFile("cdrom0:\\TELVO\\ETC\\BIN\\LASER.BIN;1", &GsTexPointer, LaserImageTable);
  LoadImageFile("cdrom0:\\TELVO\\ETC\\BIN\\WIDE_B.BIN;1", &GsTexPointer, WideImageTable);
  LoadImageFile("cdrom0:\\TELVO\\ETC\\BIN\\FIRE.BIN;1", &GsTexPointer, FireImageTable);
  if (models.block != nullptr) KeepBlockTemporarily(models.block);
}

// The model pointers point into the freed block, so they are cleared with it and PutShotModel then
// draws nothing. The shot lists are untouched, and a second call does nothing.
void UnloadShotModel() {
  if (ShotModelBlock != nullptr) MyFree(ShotModelBlock);
  ShotModelBlock = nullptr;
  for (void*& m : ShotModels) m = nullptr;
  for (void*& m : ShotExtraModels) m = nullptr;
}

// ---- lifetime -------------------------------------------------------------------------------

ShotNode* SpawnShot(const void* owner, int kind) {
  if (kind < 0 || kind >= kShotKinds) return nullptr;
  // Limits bombs in flight, counting kinds 6 and 7 together. With one in the list PairCount is 1:
  // another kind 6 is refused, a kind 7 is accepted. With two, both are refused.
  if ((kind == 6 || kind == 7) && PlayerShots.head != nullptr) {
    PairCount = 0;
    int n = PlayerShots.count;
    for (ShotNode* s = PlayerShots.head; s != nullptr && n > 0; s = s->next, --n) {
      if (s->kind == 6 || s->kind == 7) ++PairCount;
    }
    if (kind == 6 && PairCount != 0) return nullptr;
    if (kind == 7 && PairCount >= 2) return nullptr;
  } else {
    // Any other kind also resets the count, as does an empty player list.
    PairCount = 0;
  }
  ShotNode* node = NewShotNode(kind);
  // The node is already linked here, so nodes the create routine adds come after it in the list.
  ShotNode* made = ShotKindTables[kind].create(owner, node);
  if (made == nullptr) FreeShot(node);
  return made;
}

ShotNode* NewShotNode(int kind) {
  auto* node = static_cast<ShotNode*>(MyMalloc(sizeof(ShotNode)));
  *node = ShotNode{};
  node->kind = kind;
  ShotList& list = ListOf(kind);
  Append(list, node);
  ++list.count;
  return node;
}

void FreeShot(ShotNode* node) {
  if (node == nullptr) return;
  Unlink(ListOf(node->kind), node);
}

void FreePlayerShots() { FreeList(PlayerShots); }

void FreeEnemyShots() { FreeList(EnemyShots); }

void RemoveLaserShots() {
  for (ShotNode* s = PlayerShots.head; s != nullptr;) {
    ShotNode* next = s->next;
    if (s->kind == 1) FreeShot(s);
    s = next;
  }
}

// UpdateShots acts on these flags, so clearing them between the hit test and the update would let
// a shot that has hit fly on.
void ClearShotHitFlags() {
  for (ShotList* list : {&PlayerShots, &EnemyShots}) {
    for (ShotNode* s = list->head; s != nullptr; s = s->next) s->hitFlag = 0;
  }
}

void* HitFirstPlayerShot() { return PlayerShots.head; }
void* HitFirstEnemyShot() { return EnemyShots.head; }
void* HitNextShot(void* node) { return static_cast<ShotNode*>(node)->next; }
// Position, shape and flag are pointers into the node, so the hit code's writes reach the shot
// itself. The other values are copies. The view is void once the node is freed.
void HitViewShot(void* node, HitBody* out) {
  auto* s = static_cast<ShotNode*>(node);
  out->position = &s->x;
  out->shape = &s->hitShape;
  out->flag = &s->hitFlag;
  out->velocityX = s->velocityX;
  out->velocityY = s->velocityY;
  out->kind = s->kind;
  out->length = s->extra2;
}

// A shot at x 4100 moves to 4, keeping its distance to a camera shifted by the same amount.
void ShiftShotsLeft() { ShiftAll(-kRing); }

void ShiftShotsRight() { ShiftAll(kRing); }

// ---- per frame ------------------------------------------------------------------------------

void UpdateShots() {
  for (ShotList* list : {&PlayerShots, &EnemyShots}) {
    // Drops laser segments before the update pass when weapon 1 is no longer the laser, so they
    // get no further update.
    if (Ship.weapon1 != 1) {
      for (ShotNode* s = list->head; s != nullptr;) {
        ShotNode* next = s->next;
        if (s->kind == 1) FreeShot(s);
        s = next;
      }
    }
    // A laser segment that has hit frees the segments after it: the walk ends there.
    for (ShotNode* s = list->head; s != nullptr;) {
      // Taken before the update, which may free the node. For the same reason the hit flag and
      // kind are read first.
      ShotNode* next = s->next;
      const bool last = s->kind == 1 && s->hitFlag != 0;
      const int kind = s->kind;
      if (kind >= 0 && kind < kShotKinds) ShotKindTables[kind].update(s);
      if (last) break;
      s = next;
    }
  }
  // Both counters stop just past their limit instead of running on, so they cannot overflow
  // however long nothing is fired.
  if (FireRepeat <= kFireRepeatCap) ++FireRepeat;
  if (BombCooldown < 31) ++BombCooldown;
  // Clearing LaserSoundOn makes this call happen once per laser burst, not every frame after it.
  if ((Ship.weapon1 != 1 || FireHeld != 1) && LaserSoundOn == 1) {
    ShotLinks.playSe(30, 0);
    LaserSoundOn = 0;
  }
}

void DrawShots() {
  for (ShotList* list : {&PlayerShots, &EnemyShots}) {
    int n = list->count;
    // Reads next after the draw, so a draw routine must not free its node.
    for (ShotNode* s = list->head; s != nullptr && n > 0; s = s->next, --n) {
      if (s->kind >= 0 && s->kind < kShotKinds) ShotKindTables[s->kind].draw(s);
    }
  }
}

// ---- services -------------------------------------------------------------------------------

int IsShotOnScreen(const ShotNode* node) {
  if (node == nullptr) return 0;
  float screen[2];
  nlViewSetScreenMatrix();
  // The address of x is passed as the whole position, so x, y and z must stay adjacent and in this
  // order in ShotNode.
  nlViewProject(&node->x, screen);
  return screen[0] >= 0.0f && screen[0] <= 640.0f && screen[1] >= -102.0f &&
         screen[1] <= 286.0f;
}

int CommonShotUpdate(ShotNode* node) {
  // Tested before the move: a shot that leaves the screen in this step is freed by the next
  // update. After a return of 1 the caller must not touch the node.
  if (IsShotOnScreen(node) == 0 || node->hitFlag == 1) {
    FreeShot(node);
    return 1;
  }
  node->x += node->velocityX;
  node->y += node->velocityY;
  return 0;
}

void PutShotModel(int index, const ShotNode* node, int yaw, int spin) {
  if (index < 0 || index >= kShotKinds || ShotModels[index] == nullptr) return;
  nlMatPush(nullptr);
  // Translating before rotating turns the model about its own origin at the shot's position, not
  // about the world's.
  nlMatTranslate(node->x, node->y, node->z);
  if (yaw != 0) nlMatRotY(yaw);
  if (spin != 0) nlMatRotZ(spin);
  nlObjPut(ShotModels[index]);
  nlMatPop(1);
}

void CommonShotDraw(const ShotNode* node, bool faces) {
  // 0x8000 is half of the 65536 steps in a full turn.
  PutShotModel(node->kind, node, faces && node->facing == 1 ? 0x8000 : 0, 0);
}

// Counts from 1: ShotSpeed(15) reads entry 14, -3.5 at 60 Hz. A number out of range gives 0.
float ShotSpeed(int n) { return n >= 1 && n <= kShotSpeeds ? ShotSpeedTable[n - 1] : 0.0f; }

void SetShotSpeeds() {
  // Speeds are per frame, so fewer frames need longer steps: 25 x 60 and 30 x 50 both give 1500
  // units a second.
  const float scale = FrequencySetting == 1 ? 1.0f : 1.2f;
  for (int i = 0; i < kShotSpeeds; ++i) ShotSpeedTable[i] = kSpeeds60[i] * scale;
}
