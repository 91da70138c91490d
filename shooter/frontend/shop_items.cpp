/*
 * Keeps each item's price, sold and owned state and applies a purchase to the ship and its stock.
 * The constant tables are indexed by item id, and the kind tests are id ranges, so the order of
 * the ids ties them together. ResetShopItems has to fill ShopItemTable before prices mean
 * anything, while lookups and counts see only the rows listed in ShopList.
 */
#include "shooter/frontend/shop_items.h"

#include "platform/core/machine.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/ship_record.h"

ShopItemRow ShopItemTable[kShopItems];
ShopListEntry ShopList[kShopItems];

const char* const ShopItemTexts[kShopItems][2] = {
    {"BIG", " WINGS"},     {"JET", " ENGINE"},  {"TURBO", " ENGINE"}, {"ROCKET", " ENGINE"},
    {"EVIL", " WINGS"},    {"LASER", "  BEAM"}, {"WIDE", " BEAM"},    {"7 WAY", "  SHOT"},
    {"WILD", " BEAM"},     {"14WAY", " SHOT"},  {"TWIN", " BOMBS"},   {"FIRE", " BOMB +"},
    {"SMART", " BOMB +"},  {"HEAVY", " BOMB +"}, {"GRAVITY", "BOMBS +"}, {"mSMART", " BOMB"},
    {"BARRIER", " "},      {"EXTRA", "  SHIP"},
};

const int ItemStockIndex[kShopItems] = {14, 15, 16, 17, 18, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 0, 0};

const uint32_t ItemLabBit[kShopItems] = {0, 0, 0, 0, 0x200, 0, 0, 0, 0x400, 0x800,
                                         0, 0, 0, 0, 0x1000, 0x2000, 0x100, 0};

namespace {

constexpr uint32_t kBasePrice[kShopItems] = {100,  1000, 10000, 100000, 200000, 1000,
                                             500,  5000, 10000, 40000,  100,    2000,
                                             2000, 2000, 50000, 50,     20000,  0};
constexpr uint32_t kRise[kShopItems] = {0,   0,    0,    0,     0,       800,   400, 4000, 10000,
                                        10000, 100, 500, 1000, 1000, 10000, 9999940, 10000, 0};
// The extra ship has its own price steps, which is why its base price and rise above are 0.
constexpr uint32_t kExtraShipPrices[4] = {5000, 20000, 50000, 100000};
constexpr int kCountedBombLimit = 10;
constexpr int kBarrierHits = 3;
constexpr int kLivesLimit = 99;

[[maybe_unused]] const int g_resetHook = platform::AddResetHook([] {
  ResetShopItems();
  for (ShopListEntry& e : ShopList) e = ShopListEntry{};
});

bool IsEngine(int id) { return id >= kBigWings && id <= kEvilWings; }
bool IsShotWeapon(int id) { return id >= kLaserBeam && id <= kFourteenWayShot; }
bool IsCountedBomb(int id) { return id >= kFireBomb && id <= kGravityBombs; }

}  // namespace

void ResetShopItems() {
  for (int id = 0; id < kShopItems; ++id)
    ShopItemTable[id] = ShopItemRow{uint32_t(id), kBasePrice[id], kRise[id], 0, 0, 0};
}

uint32_t GetItemPrice(const ShopItemRow& row) {
  // Purchases beyond the third keep the last price instead of reading past the table.
  if (row.id == kExtraShip) return kExtraShipPrices[row.timesBought < 3 ? row.timesBought : 3];
  // A fire bomb bought twice under inflation costs 2000 + 2 x 500 = 3000.
  return row.price + row.rise * row.timesBought;
}

void ApplyPurchase(int id) {
  if (id < 0 || id >= kShopItems) return;
  int32_t* stock = Ship.weaponStock;
  const int word = ItemStockIndex[id];
  if (IsEngine(id)) {
    Ship.engine = id + 1;
    stock[word] = 1;
  } else if (IsShotWeapon(id)) {
    Ship.weapon1 = id - kLaserBeam + 1;
    stock[word] = 1;
  } else if (id >= kTwinBombs && id <= kMicroSmartBomb) {
    // Holds the stock word itself, 7 to 12, whereas engine and weapon1 count from 1 within their
    // kind.
    Ship.weapon2 = word;
    if (IsCountedBomb(id)) stock[word] += 1;
    else stock[word] = 1;
  } else if (id == kBarrier) {
    Ship.barrier = 1;
    Ship.barrierHits = kBarrierHits;
  } else {
    ++Lives;
  }
  ShopListEntry* entry = FindShelfEntry(id);
  // Ship and stock have already changed by now; an item missing from the shelf only skips the
  // row's bookkeeping.
  if (entry == nullptr) return;
  ShopItemRow& row = *entry->row;
  if (id == kExtraShip) {
    if (Lives == kLivesLimit) row.sold = 1;
    return;
  }
  row.owned += 1;
  // A counted bomb stays on sale until the tenth is owned; anything else sells out at once.
  if (!IsCountedBomb(id) || row.owned >= kCountedBombLimit) row.sold = 1;
}

ShopListEntry* FindShelfEntry(int id) {
  for (ShopListEntry& e : ShopList) {
    // Listed rows must be contiguous, since an entry behind a gap would never be found.
    if (e.row == nullptr) return nullptr;
    if (int(e.row->id) == id) return &e;
  }
  return nullptr;
}

int CountSoldShelfRows(bool exceptBarrier) {
  int n = 0;
  for (const ShopListEntry& e : ShopList) {
    if (e.row == nullptr) break;
    if (e.row->sold != 0 && !(exceptBarrier && e.row->id == kBarrier)) ++n;
  }
  return n;
}
