// Coins and value pop-ups. Destroyed enemies, bases and bosses drop coins that fall, bounce on
// the ground and lie for a while; when the ship touches one (TestShipHits sets its picked flag)
// its value goes to the money, a pop-up showing the value rises where it was and sound effect 11
// plays. In CHALLENGE play a destroyed kind may drop its item coin (kind 9) instead, which
// unlocks the creature's gallery entry when collected.
//
// Coins and pop-ups are zeroed tracked-heap nodes in two doubly linked lists. The coin models and
// the pop-up picture are loaded once at boot (LoadCoins) and stay until the program ends.
#pragma once

#include <cstdint>

#include "platform/core/links.h"

struct EnemyMember;
struct EnemyGroup;

constexpr int kCoinKinds = 10;
constexpr int kCoinLife = 360;          // frames an untouched coin lies
constexpr int kCoinModelStride = 3424;  // bytes between the coin models in their block
constexpr int kPopupTexture = 15;
constexpr int kPickupSe = 11;

struct CoinNode {
  CoinNode* next;
  CoinNode* prev;
  float x, y, z;
  float velocityX;
  float velocityY;
  int32_t spin;      // Angle16 about y
  float alpha;
  int32_t kind;      // 0-8 money, 9 item coin
  int32_t life;      // frames
  int32_t hitShape;
  int32_t picked;    // set by TestShipHits
  int8_t facing;
  int32_t itemKind;  // the kind whose item a kind-9 coin carries; -1 or the dropping kind else
};

struct PopupNode {
  PopupNode* next;
  PopupNode* prev;
  float x, y, z;
  float rise;        // -0.5: subtracted from y each frame
  float alpha;
  float size;
  int32_t state;     // 0 or 1 blink colour, 2 sparkle
  int32_t blinkTimer;
  int32_t life;
  int32_t phase;     // sparkle phase 0 or 1
  int32_t value;     // the coin kind shown, -1 for a sparkle alone
};

// What SpawnPopup reads of its source: a position and a coin kind (a coin, or a stage-clear
// coin laid out the same way from x on).
struct PopupSource {
  float x, y, z;
  int32_t kind;
};

extern const int32_t CoinValueTable[kCoinKinds];
extern const int32_t CoinShapeTable[kCoinKinds];
// Offsets of the ten models in the coin model block.
extern const int32_t CoinModelOffsets[kCoinKinds];
// Texel rectangles (left, top, right, bottom) of the pop-up picture: row 2v + s for coin kind v
// and blink state s, then the sparkle's.
constexpr int kPopupUvRows = 19;
constexpr int kSparkleUvRow = 18;
extern const float PopupUvTable[kPopupUvRows][4];

// The ten coin models (null before LoadCoins).
extern void* CoinModels[kCoinKinds];

extern CoinNode* CoinHead;
extern CoinNode* CoinTail;
extern int32_t CoinCount;
extern PopupNode* PopupHead;
extern PopupNode* PopupTail;
extern int32_t PopupCount;

// Step of the current boss coin shower (0 at stage start).
extern int32_t ShowerStep;
// 1 while the boss fight runs (GameState 6): coins spawned meanwhile burst out.
extern int32_t BossCoinBurst;

// Items collected, as two 64-bit masks of two words each (bits 0-31, bits 32-63): the saved
// mask (copied from the save record at every stage start in CHALLENGE play) and the run mask of
// items dropped in this run.
extern uint32_t ItemSavedMask[2];
extern uint32_t ItemRunMask[2];

// The front end's gallery: the entry of an object kind is unlocked when its item coin is picked
// up (UnlockGalleryEntry).
#define COIN_LINKS(X) X(unlockGalleryEntry, void (*)(int kind))
PLATFORM_LINK_TABLE(CoinLinkTable, COIN_LINKS);
extern CoinLinkTable CoinLinks;

// ---- Loading --------------------------------------------------------------------------------
// At boot: the coin pack, the models prepared against its texture pack (placed at GsTexPointer,
// which then advances), the pop-up picture uploaded as texture 15, the model block kept.
void LoadCoins();

// ---- The stage loop's hooks -----------------------------------------------------------------
// Stage start: ShowerStep and BossCoinBurst := 0.
void ResetCoinWords();
// Once a frame: BossCoinBurst := 1 while GameState is 6 (the boss fight), else 0.
void UpdateBossCoinBurst();
// Stage start in CHALLENGE play: the saved mask from the save record, the run mask cleared.
void ResetItemMasks(uint32_t savedLow, uint32_t savedHigh);

// ---- Coins ----------------------------------------------------------------------------------
// Appends a coin of `kind` (0-9; others are refused and give null) at the member.
CoinNode* SpawnCoin(int kind, const EnemyMember* member, int itemKind);
void UpdateCoins();
void DrawCoins();
void FreeCoin(CoinNode* coin);
void FreeAllCoins();
void ShiftCoinsLeft();
void ShiftCoinsRight();
// The hit code's view of the coin list: first, next, and a coin's position, shape, picked flag,
// velocity and kind.
struct HitBody;
void* HitFirstCoin();
void* HitNextCoin(void* node);
void HitViewCoin(void* node, HitBody* out);
// One coin model at a position, turned about y (the loading scene's coins).
void DrawCoinModel(int kind, const float* position, int spin);

// ---- Drops ----------------------------------------------------------------------------------
void DropCoin(EnemyGroup* group, EnemyMember* member, int kind);
void DropBaseCoin(EnemyGroup* group, EnemyMember* member, int kind);
// One step of a boss's death shower; row = boss number - 1 (0-11).
void DropBossCoin(int row, EnemyMember* member, int kind);
void RollBossItemCoin(EnemyMember* member, int kind);
void DropBoss8ItemCoin(EnemyMember* member);

// The item bit of an object kind (1-34 small enemies, 35-46 bosses, 47-57 bases), or -1.
int ItemBitOf(int kind);
// 1 when the kind's bit is set in the saved or the run mask; also 1 for a kind without a bit.
int IsItemCollected(int kind);
void MarkItemCollected(int kind);
void ClearItemMark(int kind);

// ---- Pop-ups --------------------------------------------------------------------------------
PopupNode* SpawnPopup(const PopupSource& source);
// A coin as the source of its pop-up.
PopupNode* SpawnPopup(const CoinNode* coin);
void UpdatePopups();
void DrawPopups();
void FreePopup(PopupNode* popup);
void FreeAllPopups();
