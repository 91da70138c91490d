// The shop's goods and the run's stock of them. ShopItemTable holds one row per item id for the
// whole run (price, rise, times bought, and the sold and owned bytes the shop and the equip
// menu share); ShopList is the shelf of the last visit in display order, which the weapon
// stock's upkeep walks after the shop has closed. The weapon stock itself is the ship record's
// 20 stock words, indexed by stock index: 1-5 shot weapons, 7-12 bombs, 14-18 engines.
#pragma once

#include <cstdint>

constexpr int kShopItems = 18;
enum ShopItem : int {
  kBigWings = 0, kJetEngine, kTurboEngine, kRocketEngine, kEvilWings,
  kLaserBeam = 5, kWideBeam, kSevenWayShot, kWildBeam, kFourteenWayShot,
  kTwinBombs = 10, kFireBomb, kSmartBomb, kHeavyBomb, kGravityBombs, kMicroSmartBomb,
  kBarrier = 16, kExtraShip = 17,
};

struct ShopItemRow {
  uint32_t id;
  uint32_t price;
  uint32_t rise;
  uint32_t timesBought;
  uint8_t sold;   // 1: cannot be bought now
  uint8_t owned;  // how many of the item are held
};
extern ShopItemRow ShopItemTable[kShopItems];

// One shelf place; a null row ends the shelf.
struct ShopListEntry {
  float labelX, labelY;
  uint32_t priceShown;
  uint8_t hovered;
  ShopItemRow* row;
};
extern ShopListEntry ShopList[kShopItems];

// The label texts: the first word and the suffix of each item.
extern const char* const ShopItemTexts[kShopItems][2];
// Item id -> stock word (0 for BARRIER and EXTRA SHIP, which hold no stock).
extern const int ItemStockIndex[kShopItems];
// The lab bit that puts an extra item on the shelf, 0 for the standard items.
extern const uint32_t ItemLabBit[kShopItems];

// Puts every row back to its base price and rise with nothing bought, sold or owned.
void ResetShopItems();
// price + rise x times bought; EXTRA SHIP 5000, 20000, 50000, then 100000. Unsigned 32-bit.
uint32_t GetItemPrice(const ShopItemRow& row);
// The effect of buying item `id` on the ship and the stock, then its row's sold and owned bytes.
void ApplyPurchase(int id);
// The shelf entry whose row is item `id`, or null when the item is not on the shelf.
ShopListEntry* FindShelfEntry(int id);
// The number of shelf rows marked sold (the equip menu's height); `exceptBarrier` leaves BARRIER
// out.
int CountSoldShelfRows(bool exceptBarrier);
