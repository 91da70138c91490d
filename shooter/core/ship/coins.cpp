/*
 * Runs the coins that enemies drop and the pop-ups shown when one is picked up, each in its own
 * doubly linked heap list. Drop routines decide between a money coin and an item coin and spawn
 * it; hit testing sets the coin's picked flag through a pointer, and the next coin update pays it
 * out, starts the pop-up and frees the node. Item drops are held back by two bit masks, one of
 * saved items and one of marks made during the run. Models must be loaded before coins can show,
 * but the lists work without them.
 */
#include "shooter/core/ship/coins.h"

#include "platform/core/crt.h"
#include "platform/core/machine.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/actors/kind_tables.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/draw/texture_pack.h"
#include "shooter/core/ship/hud.h"
#include "shooter/core/sound/se.h"
#include "shooter/core/world/camera.h"
#include "shooter/core/world/loadscene.h"
#include "shooter/data/coin_tables.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlview.h"

const int32_t CoinValueTable[kCoinKinds] = {10, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 0};
const int32_t CoinShapeTable[kCoinKinds] = {123, 124, 125, 126, 127, 128, 129, 130, 131, 131};
const int32_t CoinModelOffsets[kCoinKinds] = {0,     3424,  6848,  10272, 13696,
                                              17120, 20544, 23968, 27392, 30816};
// Each money kind has two rows, picked by 2 * kind + state: kind 3 in state 1 reads row 7, {48,
// 48, 79, 63}.
const float PopupUvTable[kPopupUvRows][4] = {
    {0, 0, 31, 15},    {48, 0, 79, 15},     // 10
    {0, 80, 31, 95},   {48, 80, 79, 95},    // 50
    {0, 16, 31, 31},   {48, 16, 79, 31},    // 100
    {0, 48, 31, 63},   {48, 48, 79, 63},    // 200
    {0, 96, 31, 111},  {48, 96, 79, 111},   // 500
    {0, 32, 31, 47},   {48, 32, 79, 47},    // 1000
    {0, 64, 47, 79},   {48, 64, 95, 79},    // 2000
    {0, 112, 31, 127}, {48, 112, 79, 127},  // 5000
    {80, 0, 127, 15},  {80, 16, 127, 31},   // 10000
    {96, 80, 127, 127},                     // the sparkle
};

void* CoinModels[kCoinKinds];
CoinNode* CoinHead;
CoinNode* CoinTail;
int32_t CoinCount;
PopupNode* PopupHead;
PopupNode* PopupTail;
int32_t PopupCount;
int32_t ShowerStep;
int32_t BossCoinBurst;
uint32_t ItemSavedMask[2];
uint32_t ItemRunMask[2];
CoinLinkTable CoinLinks;

namespace {

// The length by which the shift routines move coins along x.
constexpr float kRing = 4096.0f;
constexpr int kChallengeScene = 6;
constexpr int kBossFightState = 6;
constexpr int kItemChanceCap = 50;
constexpr int kBoss008Kind = 42;
constexpr int kCoinFade = 60;
constexpr float kFadeStep = 0.016f;
constexpr float kBounceFloor = 15.0f;
constexpr float kGravity = 0.25f;
constexpr float kBounce = -0.85f;
constexpr float kDrag = 0.01f;
constexpr int kSpinStep = 3840;
constexpr int kSpinLimit = 0xff00;
constexpr float kUvScale = 127.0f;

void* g_coinPackOutputs[2];

// The coins and pop-ups of a run live on its heap; every run starts with empty lists and the
// models not loaded.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  for (void*& m : CoinModels) m = nullptr;
  CoinHead = CoinTail = nullptr;
  CoinCount = 0;
  PopupHead = PopupTail = nullptr;
  PopupCount = 0;
  ShowerStep = BossCoinBurst = 0;
  ItemSavedMask[0] = ItemSavedMask[1] = ItemRunMask[0] = ItemRunMask[1] = 0;
});


bool InChallenge() { return SceneState == kChallengeScene; }

int32_t AddCapped(int32_t value, int32_t add) {
  // The 64-bit sum cannot overflow before it is compared with the cap.
  const int64_t sum = int64_t(value) + add;
  return sum >= kMoneyCap ? kMoneyCap : int32_t(sum);
}

// The item roll: chance = the kind's chance + ItemBonus (capped at 50 unless `uncapped`).
bool RollItem(int kind, bool uncapped) {
  int chance = GetKindItemChance(kind) + ItemBonus;
  if (!uncapped && chance > kItemChanceCap) chance = kItemChanceCap;
  const int roll = ee::Rand() % 100;
  // A chance of 50 wins on rolls 0 to 49. The random number is drawn even for a collected item, so
  // the sequence advances either way.
  return roll < chance && IsItemCollected(kind) == 0;
}

// Rejects the -1 of an unknown kind and bit 0, and keeps the word index within the two mask words.
bool ValidItemBit(int bit) { return bit > 0 && bit < 64; }

void SetBit(uint32_t* mask, int bit, bool on) {
  // Bit 37, for example, is bit 5 of word 1.
  const uint32_t b = 1u << (bit & 31);
  uint32_t& word = mask[bit >> 5];
  word = on ? (word | b) : (word & ~b);
}

bool TestBit(const uint32_t* mask, int bit) { return (mask[bit >> 5] >> (bit & 31)) & 1u; }

template <typename Node>
void Append(Node* node, Node*& head, Node*& tail, int32_t& count) {
  node->prev = tail;
  node->next = nullptr;
  if (tail != nullptr) tail->next = node;
  else head = node;
  tail = node;
  ++count;
}

// Frees the node as well, so a loop must read the next pointer before calling this.
template <typename Node>
void Unlink(Node* node, Node*& head, Node*& tail, int32_t& count) {
  if (node->prev != nullptr) node->prev->next = node->next;
  else head = node->next;
  if (node->next != nullptr) node->next->prev = node->prev;
  else tail = node->prev;
  --count;
  MyFree(node);
}

template <typename Node>
Node* NewNode() {
  // The node is then value-initialised, so fields the spawners leave alone, such as a pop-up's
  // state and phase, do not hold old heap contents.
  auto* n = static_cast<Node*>(MyMalloc(sizeof(Node)));
  *n = Node{};
  return n;
}

// The end of one coin: picked up (money or the item), then freed.
void EndCoin(CoinNode* c) {
  // A coin that ran out of life skips the reward and is only freed.
  if (c->picked == 1) {
    if (c->kind >= 0 && c->kind < kItemCoinKind) {
      SpawnPopup(c);
      Money = AddCapped(Money, CoinValueTable[c->kind]);
      MoneyEarned = AddCapped(MoneyEarned, CoinValueTable[c->kind]);
    } else {
      CoinLinks.unlockGalleryEntry(c->itemKind);
      AnnounceItemGet(c->itemKind);
    }
    PlaySe(kPickupSe, 0);
  }
  // These are copied out because the coin no longer exists when the mark is cleared.
  const bool item = c->kind == kItemCoinKind;
  const int itemKind = c->itemKind;
  FreeCoin(c);
  // The run mark goes whether the item was picked up or timed out; after that only the saved mask
  // or a new mark stops another drop.
  if (item) ClearItemMark(itemKind);
}

SpriteRecord PopupSprite(const PopupNode* p, float sx, float sy, const float* uv, float depth) {
  SpriteRecord s{};
  s.textureId = kPopupTexture;
  s.x = sx;
  s.y = sy;
  s.depth = depth;
  // Table values are texel edges from 0 to 127, so 31 becomes about 0.244.
  s.uLeft = uv[0] / kUvScale;
  s.vTop = uv[1] / kUvScale;
  s.uRight = uv[2] / kUvScale;
  s.vBottom = uv[3] / kUvScale;
  s.alpha = p->alpha;
  s.blend = -1;
  s.drawFlags = 0x100a;
  return s;
}

}  // namespace

// ---- loading --------------------------------------------------------------------------------

void LoadCoins() {
  LoadPack("cdrom0:\\TELVO\\ETC00\\COIN.BIN;1",
           PackDirectory{CoinPackEntries, CoinPackNames, g_coinPackOutputs, 2});
  PackBlock models{}, texture{};
  FindPackEntry(&models, "cdrom0:\\TELVO\\ETC\\BIN\\POL_COIN.BIN;1");
  FindPackEntry(&texture, "cdrom0:\\TELVO\\ETC\\BIN\\COIN.BIN;1");
  // The base is the pointer's value before the upload moves it on. The models below need this
  // value, while the pop-up image loads at the advanced pointer.
  const uint32_t base = UploadTexturePack(&texture, &GsTexPointer, CoinTextureTable, "COIN.BIN");
  for (int k = 0; k < kCoinKinds; ++k) {
    // A model that would not lie inside the block is left out (null draws nothing).
    CoinModels[k] = PackModelAt(models, uint32_t(CoinModelOffsets[k]), "POL_COIN.BIN");
    if (CoinModels[k] != nullptr) nlObjPrepare(CoinModels[k], base, CoinTextureTable, nullptr, -1);
  }
  // The pop-up picture is an image file of its own.
  LoadImageFile("cdrom0:\\TELVO\\ETC\\BIN\\COIN_F.BIN;1", &GsTexPointer, CoinFaceTable);
  // CoinModels points into this block, so it has to outlive the loading; the texture block was
  // already freed by the upload.
  if (models.block != nullptr) KeepBlock(models.block);
}

// ---- the stage loop's hooks -----------------------------------------------------------------

void ResetCoinWords() {
  // A boss shower stops for good at its last step, so the next one needs this reset.
  ShowerStep = 0;
  BossCoinBurst = 0;
}

void UpdateBossCoinBurst() { BossCoinBurst = GameState == kBossFightState ? 1 : 0; }

// Replaces the saved mask and forgets every mark made in the previous run.
void ResetItemMasks(uint32_t savedLow, uint32_t savedHigh) {
  ItemSavedMask[0] = savedLow;
  ItemSavedMask[1] = savedHigh;
  ItemRunMask[0] = ItemRunMask[1] = 0;
}

// ---- coins ----------------------------------------------------------------------------------

CoinNode* SpawnCoin(int kind, const EnemyMember* member, int itemKind) {
  if (member == nullptr || kind < 0 || kind >= kCoinKinds) return nullptr;
  CoinNode* c = NewNode<CoinNode>();
  c->kind = kind;
  c->itemKind = itemKind;
  c->x = member->x;
  c->z = 0.0f;
  c->facing = int8_t(member->facing);
  const float sign = c->facing == 0 ? 1.0f : -1.0f;
  // In a boss burst coins are thrown high, away at a whole speed of 1, 2 or 3, since the division
  // by 10 is done in integers.
  if (BossCoinBurst == 1) {
    c->y = member->y < 16.0f ? 16.0f : member->y;
    c->velocityX = sign * float(1 + ee::Rand() % 30 / 10);
    c->velocityY = 10.0f;
  } else {
    c->y = member->y <= 0.0f ? 10.0f : member->y;
    // The coin inherits the member's speed only when that is above 1 in the facing direction: 1.2
    // is kept, 0.5 becomes 1.5.
    if (c->facing == 0) c->velocityX = member->velocityX > 1.0f ? member->velocityX : 1.5f;
    else c->velocityX = member->velocityX < -1.0f ? member->velocityX : -1.5f;
    c->velocityY = 2.0f;
  }
  c->life = kCoinLife;
  c->spin = 0;
  c->alpha = 1.0f;
  c->hitShape = CoinShapeTable[kind];
  c->picked = 0;
  Append(c, CoinHead, CoinTail, CoinCount);
  return c;
}

void UpdateCoins() {
  for (CoinNode* c = CoinHead; c != nullptr;) {
    // Read first, because EndCoin frees the node.
    CoinNode* next = c->next;
    c->life -= 1;
    if (c->life <= 0 || c->picked == 1) {
      EndCoin(c);
      c = next;
      continue;
    }
    // The limit is 17 steps of 3840, so the angle passes through 18 positions and restarts at 0.
    c->spin = c->spin < kSpinLimit ? c->spin + kSpinStep : 0;
    c->x += c->velocityX;
    // Drag stops at exactly zero instead of pushing the coin backwards; a start of 1.5 lasts about
    // 150 updates.
    if (c->velocityX > 0.0f) c->velocityX = c->velocityX > kDrag ? c->velocityX - kDrag : 0.0f;
    else if (c->velocityX < 0.0f) c->velocityX = c->velocityX < -kDrag ? c->velocityX + kDrag : 0.0f;
    c->velocityY -= kGravity;
    // The bounce is tested on the position about to be reached. At y 16 with velocity -4 the coin
    // would land at 12, so it turns to 3.4 and moves to 19.4.
    if (c->y + c->velocityY < kBounceFloor) c->velocityY *= kBounce;
    c->y += c->velocityY;
    // Sixty steps of 0.016 bring alpha down to about 0.04 by the time the coin ends.
    if (c->life <= kCoinFade) {
      c->alpha -= kFadeStep;
      if (c->alpha < 0.0f) c->alpha = 0.0f;
    }
    c = next;
  }
}

void DrawCoins() {
  int n = CoinCount;
  for (CoinNode* c = CoinHead; c != nullptr && n > 0; c = c->next, --n) {
    nlMatPush(nullptr);
    nlMatTranslate(c->x, c->y, c->z);
    nlMatRotY(c->spin);
    // A missing model skips only the put; the matrix push and pop stay paired.
    if (CoinModels[c->kind] != nullptr) nlObjPutAlpha(CoinModels[c->kind], c->alpha);
    nlMatPop(1);
  }
}

void DrawCoinModel(int kind, const float* position, int spin) {
  if (kind < 0 || kind >= kCoinKinds || CoinModels[kind] == nullptr || position == nullptr) return;
  nlMatPush(nullptr);
  nlMatTranslate(position[0], position[1], position[2]);
  nlMatRotY(spin);
  nlObjPut(CoinModels[kind]);
  nlMatPop(1);
}

void FreeCoin(CoinNode* coin) {
  if (coin != nullptr) Unlink(coin, CoinHead, CoinTail, CoinCount);
}

// Each call moves CoinHead to the following coin, which is what ends the loop.
void FreeAllCoins() {
  while (CoinHead != nullptr) FreeCoin(CoinHead);
  CoinCount = 0;
}

void* HitFirstCoin() { return CoinHead; }
void* HitNextCoin(void* node) { return static_cast<CoinNode*>(node)->next; }
// Hands out pointers into the node, so a hit written through flag lands in picked and is handled
// by the next UpdateCoins. The pointers are valid only until the coin is freed.
void HitViewCoin(void* node, HitBody* out) {
  auto* c = static_cast<CoinNode*>(node);
  out->position = &c->x;
  out->shape = &c->hitShape;
  out->flag = &c->picked;
  out->velocityX = c->velocityX;
  out->velocityY = c->velocityY;
  out->kind = c->kind;
}

void ShiftCoinsLeft() {
  // Moves coins by one ring length and leaves their velocity and life alone.
  for (CoinNode* c = CoinHead; c != nullptr; c = c->next) c->x -= kRing;
}

void ShiftCoinsRight() {
  for (CoinNode* c = CoinHead; c != nullptr; c = c->next) c->x += kRing;
}

// ---- drops ----------------------------------------------------------------------------------

void DropCoin(EnemyGroup* group, EnemyMember* member, int kind) {
  if (group == nullptr || member == nullptr) return;
  // Outside the challenge scene the roll is skipped and uses no random number.
  const bool item = InChallenge() && RollItem(kind, false);
  // The dropping member must still be counted in its group when this is called.
  const bool last = group->memberCount == 1;
  if (item && last) {
    SpawnCoin(kItemCoinKind, member, kind);
    // The mark keeps the same item from dropping again while this coin is out.
    MarkItemCollected(kind);
    return;
  }
  // Rule 1 drops a coin for each member, rule 2 only for the last one, and other values drop none.
  // A won item roll on an earlier member is ignored.
  if (group->dropRule == 1 || (group->dropRule == 2 && last && !item))
    SpawnCoin(group->coinKind, member, -1);
}

void DropBaseCoin(EnemyGroup*, EnemyMember* member, int kind) {
  if (member == nullptr) return;
  if (InChallenge() && RollItem(kind, false)) {
    SpawnCoin(kItemCoinKind, member, kind);
    MarkItemCollected(kind);
    return;
  }
  // Unlike a group member, a base always leaves at least the ordinary coin.
  SpawnCoin(BaseCoinKind, member, kind);
}

void DropBossCoin(int row, EnemyMember* member, int kind) {
  // Each call drops one step of the shower, and calls past the last step do nothing.
  if (ShowerStep >= kShowerSteps || row < 0 || row >= kBosses || member == nullptr) return;
  const bool item = InChallenge() && RollItem(kind, false);
  // Only the first step can yield the item, which then replaces that step's money.
  if (item && ShowerStep == 0) {
    SpawnCoin(kItemCoinKind, member, kind);
  } else {
    const int coin = BossCoinShowerTable[row][ShowerStep];
    SpawnCoin(coin, member, kind);
    const int count = BossCoinShowerCount[row];
    // Early steps drop two coins to make up the boss's count: if it is two below kShowerSteps,
    // steps 0 and 1 are doubled.
    if (count < kShowerSteps && ShowerStep < kShowerSteps - count) SpawnCoin(coin, member, kind);
  }
  ShowerStep += 1;
}

void RollBossItemCoin(EnemyMember* member, int kind) {
  // This roll is made in whatever scene the game is in.
  if (member != nullptr && RollItem(kind, false)) SpawnCoin(kItemCoinKind, member, kind);
}

void DropBoss8ItemCoin(EnemyMember* member) {
  if (member == nullptr || !InChallenge()) return;
  // Passing true lifts the 50 percent cap, so a large ItemBonus can make this drop certain.
  if (RollItem(kBoss008Kind, true)) {
    SpawnCoin(kItemCoinKind, member, kBoss008Kind);
    MarkItemCollected(kBoss008Kind);
  }
}

// Packs three separate ranges of kinds into one run of bit numbers and gives -1 for kinds outside
// them.
int ItemBitOf(int kind) {
  int bit;
  if (kind >= 1 && kind < kFirstBossKind) bit = kind;
  else if (kind >= kFirstBossKind && kind <= kLastBossKind) bit = kind + 11;
  else if (kind >= kFirstBaseKind && kind <= kKindCount) bit = kind - 12;
  else return -1;
  // Raw 53 moves to 57 and raw 54 to 57 each move down by one, so the five bits stay distinct.
  if (bit == 53) return 57;
  if (bit >= 54 && bit <= 57) return bit - 1;
  return bit;
}

int IsItemCollected(int kind) {
  const int bit = ItemBitOf(kind);
  // An unknown kind counts as collected, so a roll for it cannot win.
  if (!ValidItemBit(bit)) return 1;
  return TestBit(ItemSavedMask, bit) || TestBit(ItemRunMask, bit) ? 1 : 0;
}

void MarkItemCollected(int kind) {
  const int bit = ItemBitOf(kind);
  if (ValidItemBit(bit)) SetBit(ItemRunMask, bit, true);
}

void ClearItemMark(int kind) {
  const int bit = ItemBitOf(kind);
  if (ValidItemBit(bit)) SetBit(ItemRunMask, bit, false);
}

// ---- pop-ups --------------------------------------------------------------------------------

PopupNode* SpawnPopup(const PopupSource& source) {
  PopupNode* p = NewNode<PopupNode>();
  p->x = source.x;
  p->y = source.y;
  p->z = source.z;
  p->value = source.kind;
  // The update subtracts this, so the pop-up climbs by 0.5 per step, 30 in a full life of 60.
  p->rise = -0.5f;
  p->alpha = 1.0f;
  p->blinkTimer = 2;
  // Kind -1 is a sparkle without a number: a life of 30 drops below the blinking range on the
  // first update.
  if (source.kind == -1) {
    p->life = 30;
    p->size = 0.0f;
  } else {
    p->life = 60;
    p->size = 1.0f;
  }
  Append(p, PopupHead, PopupTail, PopupCount);
  return p;
}

PopupNode* SpawnPopup(const CoinNode* coin) {
  if (coin == nullptr) return nullptr;
  return SpawnPopup(PopupSource{coin->x, coin->y, coin->z, coin->kind});
}

void UpdatePopups() {
  // The count at entry bounds the walk even though FreePopup lowers PopupCount on the way.
  int n = PopupCount;
  for (PopupNode* p = PopupHead; p != nullptr && n > 0; --n) {
    PopupNode* next = p->next;
    if (p->life <= 0) {
      FreePopup(p);
      p = next;
      continue;
    }
    p->y -= p->rise;
    p->life -= 1;
    if (p->life >= 31) {
      // Two updates count the timer down and the third swaps the picture, so each one shows for
      // three updates.
      if (p->blinkTimer != 0) {
        p->blinkTimer -= 1;
      } else {
        p->state = p->state == 0 ? 1 : 0;
        p->blinkTimer = 2;
      }
      // The number is drawn without using size, so it can be zeroed on the last blinking step for
      // the sparkle to grow from nothing.
      if (p->life == 31) p->size = 0.0f;
    } else {
      p->state = 2;
      if (p->phase == 0) {
        p->size += 0.066f;
        // By life 11 a number's sparkle has grown to about 1.32; it is set back to 1 and the
        // stretching phase begins.
        if (p->size >= 1.0f && p->life == 11) {
          p->phase = 1;
          p->size = 1.0f;
        }
      } else if (p->size <= 2.0f) {
        p->size += 0.166f;
      }
    }
    p = next;
  }
}

void DrawPopups() {
  int n = PopupCount;
  for (PopupNode* p = PopupHead; p != nullptr && n > 0; p = p->next, --n) {
    float screen[2];
    nlMatSelectStack(1);
    nlViewSetScreenMatrix();
    // The projection reads a point starting at x, so y and z must follow it directly in the node.
    nlViewProject(&p->x, screen);
    const float sx = screen[0], sy = screen[1] * 2.0f;
    if (p->state == 0 || p->state == 1) {
      // Guards the table index; a sparkle-only pop-up still in its first state has value -1 and
      // draws nothing.
      if (p->value < 0 || p->value >= kItemCoinKind) continue;
      const float* uv = PopupUvTable[2 * p->value + p->state];
      SpriteRecord s = PopupSprite(p, sx, sy, uv, 5.0f);
      s.scaleX = (uv[2] - uv[0]) / kUvScale;
      s.scaleY = (uv[3] - uv[1]) / kUvScale;
      DrawSprite(&s);
      continue;
    }
    const float* uv = PopupUvTable[kSparkleUvRow];
    const float w = (uv[2] - uv[0]) / kUvScale, h = (uv[3] - uv[1]) / kUvScale;
    // Both arms grow together at first. Later the long side keeps growing as the other shrinks:
    // size 1.5 leaves 0.5.
    const float thin = p->phase == 0 ? p->size : 2.0f - p->size;
    SpriteRecord wide = PopupSprite(p, sx, sy, uv, 5.0f);
    wide.scaleX = w * p->size;
    wide.scaleY = h * thin;
    // The same picture is drawn twice, stretched across and upright, to form a cross.
    SpriteRecord tall = PopupSprite(p, sx, sy, uv, 6.0f);
    tall.scaleX = w * thin;
    tall.scaleY = h * p->size;
    DrawSprite(&wide);
    DrawSprite(&tall);
  }
}

// A walk over the list must take the next pointer before this call.
void FreePopup(PopupNode* popup) {
  if (popup != nullptr) Unlink(popup, PopupHead, PopupTail, PopupCount);
}

void FreeAllPopups() {
  while (PopupHead != nullptr) FreePopup(PopupHead);
  PopupCount = 0;
}
