// The equip menu and the weapon stock: the rows built from what is owned, the cursor, choosing,
// "READY!" and the close, the time-out; the stock's upkeep as weapons run out and bombs are used;
// the two clearing routines.
#include <gtest/gtest.h>

#include <vector>

#include "shooter/core/ship/shots.h"
#include "shooter/frontend/tests/shop_fixture.h"

namespace {

using shoptest::g_sounds;

// Drives the equip menu and the stock upkeep directly through globals, with no drawing. A test
// sets the ship and the shop table, has BuildEquipMenu turn them into rows, then steps
// UpdateEquipMenu once per frame and reads back rows, cursor and ship. Build must come after the
// ownership changes, since the rows are not refreshed by Own. The last two tests open the shop and
// call the stock routines instead.
struct Row {
  int entry, equipped, section;
  bool operator==(const Row&) const = default;
};

std::vector<Row> Rows() {
  std::vector<Row> out;
  for (const EquipMenuRow& r : EquipMenuRows) {
    // A negative entry ends the list; rows after it are not read.
    if (r.entry < 0) break;
    out.push_back({r.entry, r.equipped, r.section});
  }
  return out;
}

class Equip : public shoptest::Visit {
 protected:
  void Own(int id, int32_t stock) {
    ShopItemTable[id].owned = 1;
    // Index 0 means the item has no stock slot, so `stock` is ignored for it.
    if (ItemStockIndex[id] != 0) Ship.weaponStock[ItemStockIndex[id]] = stock;
  }
  void Press(uint16_t pressed) {
    GamePads[0].pressed = pressed;
    UpdateEquipMenu();
    // Cleared so that later direct calls of UpdateEquipMenu see no new press.
    GamePads[0].pressed = 0;
  }
};

TEST_F(Equip, TheRowsListWhatIsOwnedUnderItsSectionWithTheEquippedMarked) {
  Own(kJetEngine, 1);
  Own(kLaserBeam, 1);
  Own(kFireBomb, 4);
  Own(kHeavyBomb, 2);
  Ship.engine = 2;
  Ship.weapon1 = 0;
  Ship.weapon2 = 10;
  BuildEquipMenu();
  // Entry, equipped, section. The default rows 16, 17 and 18 appear without being owned. Engine 2
  // marks entry 1, and weapon2 10 marks entry 13, so their defaults are unmarked; weapon1 0 marks
  // the default 17.
  const std::vector<Row> expected = {{19, 0, 0}, {16, 0, 1}, {1, 1, 1}, {17, 1, 2},
                                     {5, 0, 2},  {18, 0, 3}, {11, 0, 3}, {13, 1, 3}};
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(EquipTime, 600u);
  PlayMode = kArcadePlay;
  BuildEquipMenu();
  EXPECT_EQ(EquipTime, 300u);
}

TEST_F(Equip, TheCursorWrapsAtBothEnds) {
  Own(kWideBeam, 1);
  BuildEquipMenu();  // EXIT, SMALL WINGS, TWIN SHOT, WIDE BEAM, SINGLE BOMB
  Press(kPadUp);
  EXPECT_EQ(EquipCursor, 4);
  Press(kPadDown);
  EXPECT_EQ(EquipCursor, 0);
  Press(kPadDown);
  EXPECT_EQ(EquipCursor, 1);
  EXPECT_EQ(g_sounds, (std::vector<int>{25, 25, 25}));
}

// One update is enough: there is nothing to choose, so "READY!" is skipped and EquipLeaving stays
// 0.
TEST_F(Equip, WithNothingOwnedTheMenuClosesAtOnce) {
  PauseState = 2;
  BuildEquipMenu();
  UpdateEquipMenu();
  EXPECT_EQ(PauseState, 0);
  EXPECT_EQ(EquipLeaving, 0);
}

TEST_F(Equip, AChosenShotWeaponLastsTwentySecondsAndIsSpent) {
  Own(kLaserBeam, 1);
  PauseState = 2;
  BuildEquipMenu();
  // The rows are EXIT, SMALL WINGS, TWIN SHOT, laser, SINGLE BOMB, so three downs reach the laser
  // at index 3. The three ups below return to EXIT, where cross starts the leaving.
  for (int i = 0; i < 3; ++i) Press(kPadDown);
  Press(kPadCircle);
  EXPECT_EQ(Ship.weapon1, 1);
  EXPECT_EQ(Rows()[2], (Row{17, 0, 2}));
  EXPECT_EQ(Rows()[3], (Row{5, 1, 2}));
  Press(kPadUp);
  Press(kPadUp);
  Press(kPadUp);
  Press(kPadCross);
  EXPECT_EQ(EquipLeaving, 1);
  // Nonzero beforehand, so the 0 checked below shows that closing clears it.
  FireRepeat = 4;
  for (int i = 0; i < 60; ++i) UpdateEquipMenu();
  EXPECT_EQ(PauseState, 2);  // "READY!" for one second
  UpdateEquipMenu();
  EXPECT_EQ(PauseState, 0);
  EXPECT_EQ(Ship.weaponTime, 20 * 60);
  EXPECT_EQ(ShopItemTable[kLaserBeam].owned, 0);
  EXPECT_EQ(FireRepeat, 0);
  BuildEquipMenu();
  EXPECT_EQ(Rows().size(), 4u);  // the laser is no longer listed
}

TEST_F(Equip, LeftAloneTheMenuClosesAfterItsTimeWithTheMarkedChoices) {
  Own(kTurboEngine, 1);
  Ship.engine = 3;
  PauseState = 2;
  BuildEquipMenu();
  int frames = 0;
  while (PauseState == 2 && frames < 2000) {
    UpdateEquipMenu();
    ++frames;
  }
  // 600 updates run EquipTime out, then "READY!" takes the same 61 as after EXIT. The 2000 limit
  // only keeps a menu that never closes from hanging the test.
  EXPECT_EQ(frames, 600 + 61);
  EXPECT_EQ(Ship.engine, 3);
}

TEST_F(Equip, TheStockFallsBackToTheDefaultsAsItRunsOut) {
  GameSave.LabPurchaseMask = 0x100;  // BARRIER on the shelf
  Open();
  // For bombs, owned follows the stock: it starts at 1 and ends at 9 or 8. Nine keeps the item
  // sold, while eight puts it back on sale. A barrier down to 2 hits is on sale again but still
  // owned.
  const struct {
    const char* what;
    int32_t weapon1, weaponTime, weapon2, bombs, barrierHits;
    uint8_t soldBefore;
    int id;  // the item whose row is checked
    int32_t weapon1After, weapon2After;
    uint8_t ownedAfter, soldAfter;
  } cases[] = {
      {"laser time over", 1, 0, 6, 0, 3, 1, kLaserBeam, 0, 6, 0, 0},
      {"laser time left", 1, 5, 6, 0, 3, 1, kLaserBeam, 1, 6, 1, 1},
      {"last fire bomb used", 0, 0, 8, 0, 3, 1, kFireBomb, 0, 6, 0, 0},
      {"nine fire bombs left", 0, 0, 8, 9, 3, 1, kFireBomb, 0, 8, 9, 1},
      {"eight fire bombs left", 0, 0, 8, 8, 3, 1, kFireBomb, 0, 8, 8, 0},
      {"barrier worn", 0, 0, 6, 0, 2, 1, kBarrier, 0, 6, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the ship starts afresh; the shop table carries over between cases, so each case sets
    // the owned and sold values of its own row.
    Ship = ShipRecord{};
    Ship.weapon1 = c.weapon1;
    Ship.weaponTime = c.weaponTime;
    Ship.weapon2 = c.weapon2;
    Ship.barrierHits = c.barrierHits;
    if (c.weapon1 != 0) Ship.weaponStock[c.weapon1] = 1;
    // Weapon2 6 is the default bomb and needs no stock.
    if (c.weapon2 != 6) Ship.weaponStock[c.weapon2] = c.bombs;
    ShopItemTable[c.id].owned = 1;
    ShopItemTable[c.id].sold = c.soldBefore;
    UpdateWeaponStock();
    EXPECT_EQ(Ship.weapon1, c.weapon1After);
    EXPECT_EQ(Ship.weapon2, c.weapon2After);
    EXPECT_EQ(ShopItemTable[c.id].owned, c.ownedAfter);
    EXPECT_EQ(ShopItemTable[c.id].sold, c.soldAfter);
  }
}

TEST_F(Equip, ResettingClearsTheStockThePricesAndTheMoney) {
  Open();
  GameSave.settings.inflation = 1;
  MapScreen();
  PressOver(EntryOf(kFireBomb));
  PressOver(EntryOf(kJetEngine));
  Score = 500;
  ClearWeaponStock();
  EXPECT_EQ(Ship.engine, 0);
  EXPECT_EQ(Ship.weapon2, 6);
  EXPECT_EQ(Ship.weaponStock[8], 0);
  EXPECT_EQ(ShopItemTable[kJetEngine].sold, 0);
  EXPECT_EQ(ShopItemTable[kFireBomb].owned, 0);
  EXPECT_EQ(ShopItemTable[kFireBomb].timesBought, 1u);  // prices keep their rise
  // The two purchases use up the whole 3000, and ClearWeaponStock refunds nothing.
  EXPECT_EQ(Money, 3000 - 2000 - 1000);
  ResetStockAndMoney();
  EXPECT_EQ(ShopItemTable[kFireBomb].timesBought, 0u);
  EXPECT_EQ(Money, 0);
  EXPECT_EQ(Score, 0);
  EXPECT_NE(MusicRequest & kMusicStop, 0u);
}

}  // namespace
