// The shop (game state 10): a 3D scene of its own where the run's money buys engines, shot
// weapons, bombs, a barrier and extra ships. A curtain rises at the opening; then a cursor
// steered with the pad moves over a shelf of rotating item models in two rows (the shelf scrolls
// when the cursor nears either side), circle or cross buys the item under it, and EXIT, the
// countdown or an empty purse closes the shop. Closing waits for the music to end, hands the
// game back (wave play, or the fly-in after the boss rush's first shop) and opens the equip menu
// when something was bought.
//
// Its assets are loaded once a game with the common stage assets (LoadShop) and freed at the
// game's end (FreeShop).
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "shooter/frontend/shop_items.h"

struct HierarchyNode;
struct MotionPlayer;

// The sound effects of the shop and the equip menu.
#define SHOP_LINKS(X) X(playSe, void (*)(int number, int second))
PLATFORM_LINK_TABLE(ShopLinkTable, SHOP_LINKS);
extern ShopLinkTable ShopLinks;

// 3 opening (music), 0 curtain closed, 1 curtain rising, 2 shopping, 4 closing.
enum : int32_t { kShopCurtainDown = 0, kShopCurtainRising = 1, kShopShopping = 2, kShopOpening = 3,
                 kShopClosing = 4 };

struct ShopPlace {
  float x, y, z;
  float scaleX, scaleY, scaleZ;
  int32_t yaw;  // Angle16
};

struct CurtainPiece {
  float x, y, z;
  int32_t spin;   // Angle16 about z
  int32_t delay;  // frames before it moves
  float speedX, speedY;
};
constexpr int kCurtainPieces = 51;  // 0-41 falling, 42-50 fanned
constexpr int kFannedPieces = 9;

struct ShopCamera {
  float eye[3], target[3], up[3];
  float angle[3];
};

extern int32_t ShopState;
extern int32_t ShopFrame;
extern int32_t ShopTimeLeft;  // frames
extern float ShelfOffset;
extern int32_t ExtraItemCount;
extern float ShopCursor[3];
extern uint8_t ExitHighlighted;
extern float CurtainPoint[3];
extern float ShopLift;
extern ShopCamera ShopSavedCamera;
extern int32_t ShopMusicStopped;
extern int32_t ShopEntered;
extern int32_t ShopPurchaseMade;
// 1 once the boss-rush stage's first shop has handed over to the fly-in (the fly-in then opens
// the equip menu); cleared by LoadShop and with the stock.
extern int32_t ShopRushVisited;
extern ShopPlace ShopPlaces[kShopItems];
extern CurtainPiece CurtainPieces[kCurtainPieces];

// The loaded assets: the item and cursor models, the curtain pieces' models, the curtain
// hierarchy with its motion player and motion-table slot, and the GS word reached after the
// shop's pictures (the gallery starts its own there).
extern void* ShopModelBlock;
extern void* ShopModels[19];
extern void* CurtainModels[11];
extern HierarchyNode* ShopCurtain;
extern MotionPlayer* ShopCurtainPlayer;
extern int32_t ShopMotionSlot;
extern uint32_t ShopGsEnd;

// Item id -> the shop model drawn on its shelf place.
extern const int ShopModelIndex[kShopItems];

void LoadShop();
void FreeShop();
void OpenShop();
void RunShop();
void UpdateShop();
void DrawShopScene();
void DrawShopHud();
// 1 when the boss rush's first shop asked for the equip menu after the fly-in.
int ShopEquipRequest();
