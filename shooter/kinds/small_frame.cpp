/*
 * Carries the small enemy kinds from pack load to unload, as helpers their own routines call. A
 * load turns a resource record into a SmallKindAssets record, from which spawning copies motion
 * players and drawing takes models and hierarchies. In the shown kinds the think routine sets each
 * member's velocity, then MoveSmallGroup tests the member for leaving the screen and for hits
 * before it applies that velocity. Loads also change state shared by all kinds, namely MotionTable
 * with its count and KindTexPointer, while launched groups join the global group list.
 */
#include "shooter/kinds/small_frame.h"

#include <cstdio>
#include <cstring>

#include "platform/core/console.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/kind_tables.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/draw/texture_pack.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/world/motion.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlobject.h"

// DestroySmallMember calls playSe without a null check, so this table has to be filled before the
// first member dies.
SmallKindLinkTable SmallKindLinks;

namespace {

constexpr int kDeathEffect = 0;
constexpr int kDeathSe = 15;

// Hierarchies are stored in load order without gaps: one that fails takes no index, and those
// after it move down by one.
void LoadHierarchy(const KindResource& res, int entry, const PackBlock& models, const char* loader,
                   SmallKindAssets* a) {
  char path[64];
  KindEntryPath(res, entry, path);
  if (a->hierarchyCount >= kKindHierarchiesMax) {
    platform::Printf("%s: no hierarchy %.16s\n", loader, res.names[entry]);
    return;
  }
  if (HierarchyNode* h = LoadKindHierarchy(path, res.names[entry], models, loader)) a->hierarchies[a->hierarchyCount++] = h;
}

// The count rises only on success, so a motion that fails leaves its index to the next one.
// Motions beyond the array's room are dropped without a log line.
void LoadMotion(const KindResource& res, int entry, SmallKindAssets* a) {
  char path[64];
  KindEntryPath(res, entry, path);
  if (a->motionCount >= kKindMotionsMax) return;
  if (LoadKindMotion(path, res.names[entry], &a->players[a->motionCount], &a->motionSlots[a->motionCount])) ++a->motionCount;
}

}  // namespace

void LoadSmallKind(int kind, SmallKindAssets* a) {
  // Cleared before the lookup, so a kind without a resource record still ends with zero counts and
  // null pointers instead of old ones.
  std::memset(a, 0, sizeof *a);
  const KindResource* res = SmallKindResource(kind);
  if (res == nullptr) {
    platform::Printf("LoadEne%03d: no pack description\n", kind);
    return;
  }
  char loader[16];
  std::snprintf(loader, sizeof loader, "LoadEne%03d", kind);
  LoadKindResource(*res, loader, a);
}

void LoadKindResource(const KindResource& resource, const char* loader, SmallKindAssets* a) {
  std::memset(a, 0, sizeof *a);
  const KindResource* res = &resource;
  // LoadPack has to come first, because the lookups by path below find the blocks it brought in.
  // Entry 0 holds the models and the last entry the texture pack.
  LoadPack(res->packPath, PackDirectory{res->entries, res->names, a->outputs, res->entryCount});
  char path[64];
  KindEntryPath(*res, 0, path);
  PackBlock models{};
  FindPackEntry(&models, path);
  a->model = models.block;
  for (int i = 0; i < res->objectCount; ++i) a->objects[i] = PackModelAt(models, res->objectOffsets[i], path);
  for (int e = 0; e < res->entryCount; ++e)
    if (KindEntryTypeOf(*res, e) == kEntryHierarchy) LoadHierarchy(*res, e, models, loader, a);

  KindEntryPath(*res, res->entryCount - 1, path);
  PackBlock texture{};
  FindPackEntry(&texture, path);
  // Dropping the texture block from the outputs keeps UnloadSmallKind from freeing it a second
  // time.
  for (void*& out : a->outputs)
    if (out != nullptr && out == texture.block) out = nullptr;  // freed once in GS memory
  // The upload returns the base that models and hierarchies are prepared against, so it must
  // precede both loops below.
  const uint32_t base = UploadTexturePack(&texture, &KindTexPointer, res->textureList, path);
  for (int i = 0; i < res->objectCount; ++i)
    if (a->objects[i] != nullptr) nlObjPrepare(a->objects[i], base, res->textureList, nullptr, -1);
  for (int h = 0; h < a->hierarchyCount; ++h) PrepareHierarchy(a->hierarchies[h], base, res->textureList);

  for (int e = 0; e < res->entryCount; ++e)
    if (KindEntryTypeOf(*res, e) == kEntryMotion) LoadMotion(*res, e, a);
}

HierarchyNode* LoadKindHierarchy(const char* path, const char* name, const PackBlock& models, const char* owner) {
  PackBlock tree{};
  FindPackEntry(&tree, path);
  // A block smaller than one node cannot hold even the root, so it counts as missing.
  if (tree.block == nullptr || models.block == nullptr || tree.size < sizeof(HierarchyNode)) {
    platform::Printf("%s: no hierarchy %.16s\n", owner, name);
    return nullptr;
  }
  auto* h = static_cast<HierarchyNode*>(tree.block);
  // The hierarchy is relocated in place and stays inside the pack's block. It is therefore freed
  // through the outputs, never by itself.
  RelocateHierarchy(h, tree.block, tree.size, models.block, models.size, name);
  return h;
}

bool LoadKindMotion(const char* path, const char* name, MotionPlayer** player, int32_t* slot) {
  PackBlock motion{};
  FindPackEntry(&motion, path);
  if (motion.block == nullptr) return false;
  const int n = AddMotionFile(motion.block, motion.size, name);
  if (n < 0) return false;
  *player = CreateMotionPlayer(n, 0);
  BindMotion(*player, n, 0, 0);
  *slot = n;
  return true;
}

// Only the players are freed here; the table entries are just cleared, since the motion data
// belongs to the pack's blocks.
void FreeKindMotions(MotionPlayer* const* players, const int32_t* slots, int count) {
  for (int m = 0; m < count; ++m) {
    FreeMotionPlayer(players[m]);
    if (slots[m] >= 0 && slots[m] < kMotionTableSize) MotionTable[slots[m]] = nullptr;
    --MotionTableCount;
  }
}

void UnloadSmallKind(SmallKindAssets* a) {
  // Players and table entries go before the blocks, so MotionTable never points at freed motion
  // data.
  FreeKindMotions(a->players, a->motionSlots, a->motionCount);
  // Every block the pack gave (model, hierarchies, motions, and any the load did not take).
  for (void* block : a->outputs) MyFree(block);
  std::memset(a, 0, sizeof *a);
}

// ---- spawn -----------------------------------------------------------------------------------

bool InGallery() { return SceneState == kGallerySceneState; }

int SpawnCount(int count) { return InGallery() ? 1 : count; }

float CameraEyeX() { return CameraRecords[0].eye[0]; }

// The cast drops the fraction: at 60 frames per second an interval of 1.51 gives 90.6, stored as
// 90.
int32_t KindFireWait(int kind) {
  return static_cast<int32_t>(float(FrameRate) * GetKindRow(kind).fireInterval);
}

// With the camera at x 100 and `out` 39, the member starts at 499 when the ship's facing is 0,
// else at -299. AlongFacing then carries it back towards the camera.
void PlaceAheadOfShip(EnemyMember* m, float out) {
  if (Ship.facing == 0) {
    m->facing = 1;
    m->angle = 0x8000;
    m->x = CameraEyeX() + 360.0f + out;
  } else {
    m->facing = 0;
    m->angle = 0;
    m->x = CameraEyeX() - 360.0f - out;
  }
}

// The copy is byte for byte, so whatever the player points to is shared with the template. When
// the kind lacks the player, the member's slot is left untouched.
void CopyKindPlayer(EnemyMember* m, int to, const SmallKindAssets& a, int from) {
  if (from < 0 || from >= a.motionCount || a.players[from] == nullptr) return;
  auto* copy = static_cast<MotionPlayer*>(MyMalloc(sizeof(MotionPlayer)));
  std::memcpy(copy, a.players[from], sizeof(MotionPlayer));
  m->motions[to] = copy;
  m->motionSlots[to] = a.motionSlots[from];
}

// n counts from 1 and is not checked: EnemySpeed(21) reads index 20, and 0 would read before the
// table.
float EnemySpeed(int n) { return EnemySpeedTable[n - 1]; }

// ---- base launches ---------------------------------------------------------------------------

EnemyGroup* StartLaunchedGroup(int kind, int patternWord) {
  auto* g = static_cast<EnemyGroup*>(MyMalloc(sizeof(EnemyGroup)));
  // Zeroing gives the new tail a null next pointer and an empty member list.
  std::memset(g, 0, sizeof *g);
  g->prev = EnemyGroupTail;
  if (EnemyGroupTail != nullptr) EnemyGroupTail->next = g;
  else EnemyGroupHead = g;
  EnemyGroupTail = g;
  g->kind = kind;
  const KindRow& row = GetKindRow(kind);
  g->canFire = row.canFire;
  g->fireInterval = row.fireInterval;
  g->dropRule = row.dropRule;
  g->coinKind = row.coinKind;
  g->patternWord = patternWord;
  return g;
}

void FinishLaunchedGroup() { ++EnemyGroupCount; }

void BasePlace(const EnemyGroup* base, float* x, float* y, float* z) {
  *x = *y = *z = 0.0f;
  if (base->firstMember == nullptr) return;
  *x = base->firstMember->x;
  *y = base->firstMember->y;
  *z = base->firstMember->z;
}

// ---- move, collide and die -------------------------------------------------------------------

void StepByVelocity(EnemyGroup*, EnemyMember* m) {
  m->x += m->velocityX;
  m->y += m->velocityY;
}

// The order matters: the shot, the effect and the coin need the member, so they come before it is
// freed. The group outlives this call, so its kind can still be read for the score.
void DestroySmallMember(EnemyGroup* group, EnemyMember* m, int hitCode) {
  FireRevengeShot(m);
  const float position[3] = {m->x, m->y, m->z};
  AddEffect(position, kDeathEffect);
  DropCoin(group, m, group->kind);
  FreeEnemyMember(group, m);
  AddScore(group->kind);
  if (hitCode == 1) ChargeShipForRam();
  SmallKindLinks.playSe(kDeathSe, 0);
}

// With a barrier of 2 hits, the first ram leaves 1 and the second removes the barrier; a third
// would cost the ship.
void ChargeShipForRam() {
  if (Ship.barrier == 0) {
    LoseShip();
  } else if (--Ship.barrierHits <= 0) {
    Ship.barrierHits = 0;
    Ship.barrier = 0;
  }
}

void MoveSmallGroup(EnemyGroup* group, const SmallMoveRule& rule) {
  for (EnemyMember* m = group->firstMember; m != nullptr;) {
    // Read before the member can be freed, as its own link is gone afterwards.
    EnemyMember* next = m->next;
    if (IsOnScreen(m) == 0) {
      FreeEnemyMember(group, m);
    } else if (const int hit = HitEnemy(m); hit != 0) {
      DestroySmallMember(group, m, hit);
    } else {
      rule.step(group, m);
      if (rule.fire) UpdateEnemyFire(group, m);
      if (rule.afterStep != nullptr) rule.afterStep(group, m);
    }
    m = next;
  }
  // The group may be freed here, so a caller must not touch it after MoveSmallGroup returns.
  if (group->firstMember == nullptr) FreeEnemyGroup(group);
}

// ---- draw ------------------------------------------------------------------------------------

int32_t FacingYaw(const EnemyMember* m) { return m->facing == 0 ? 0 : 0x8000; }

bool BankingPlay() { return PlayMode == 0 || PlayMode == 2; }

int BlinkRow(const EnemyMember* m) { return m->windUpStep & 1; }

// With 24 columns, row 1 and column 3 give index 27. The column is not checked against `columns`,
// so one too large lands in the next row.
void* TableObject(const SmallKindAssets& a, int row, int column, int columns) {
  const int i = row * columns + column;
  if (i < 0 || i >= kKindObjectsMax) return nullptr;
  return a.objects[i];
}

void DrawPosedHierarchy(MotionPlayer* player, HierarchyNode* hierarchy) {
  if (player == nullptr || hierarchy == nullptr) return;
  nlMatPush(nullptr);
  AnimateHierarchy(player, hierarchy);
  DrawHierarchy(hierarchy);
  nlMatPop(1);
}

// With 4 rows, -1 becomes 0 and 7 becomes 3. `rows` must be at least 1, or the result can be -1.
int ClampRow(int index, int rows) { return index < 0 ? 0 : index >= rows ? rows - 1 : index; }

void PutModel(void* object) {
  if (object != nullptr) nlObjPut(object);
}

// Leaves its matrix on the stack, so the caller must pop once after drawing.
void PushAtMember(const EnemyMember* m) {
  nlMatPush(nullptr);
  nlMatTranslate(m->x, m->y, m->z);
}

float AlongFacing(const EnemyMember* m, float speed) { return m->facing == 0 ? speed : -speed; }

void PutSpun(const EnemyMember* m, void* object) {
  PushAtMember(m);
  nlMatRotZ(m->yawOffset);
  PutModel(object);
  nlMatPop(1);
}

// The turn is applied before the pose, so the whole hierarchy turns as one about the current
// origin.
void DrawTurnedHierarchy(MotionPlayer* player, HierarchyNode* hierarchy, int yaw) {
  nlMatPush(nullptr);
  nlMatRotY(yaw);
  if (player != nullptr && hierarchy != nullptr) {
    AnimateHierarchy(player, hierarchy);
    DrawHierarchy(hierarchy);
  }
  nlMatPop(1);
}

// Siblings are walked in the loop and children by recursion, each call with its own budget. The
// counter is shared through the pointer, so numbering runs on across subtrees: from 0, a root with
// children A and B, where A has one child, gets root 0, A 1, A's child 2, B 3.
void WalkHierarchyNodes(HierarchyNode* node, int32_t* counter, int frame, NodeVisit visit) {
  for (int budget = 0; node != nullptr && budget < kHierarchyMaxNodes; ++budget) {
    visit(node, (*counter)++, frame);
    if (node->child) WalkHierarchyNodes(node->child.get(), counter, frame, visit);
    node = node->sibling ? node->sibling.get() : nullptr;
  }
}

// Odd ticks keep the frame set on the tick before. Tick 30 gives frame 15 and tick 32 gives 16,
// which wraps to 0, so the frame stays within 0 to 15.
void AdvanceEne001Frame(EnemyMember* m) {
  if ((m->tick & 1) == 0) {
    m->frame = m->tick / 2;
    if (m->frame == 16) m->frame = 0;
  }
  if (++m->tick == 33) m->tick = 0;
}

// A leg of 30 frames returns true on its 30th call, with its velocity still set for that frame's
// move. An endless leg returns before counting, so the counter keeps its value.
bool RunLeg(EnemyMember* m, int32_t* counter, const KindLeg& leg, float signX) {
  m->velocityX = leg.velocityX * signX;
  m->velocityY = leg.velocityY;
  if (leg.frames <= 0) return false;
  if (++*counter < leg.frames) return false;
  *counter = 0;
  return true;
}
