/*
 * Turns the owned stock into a list of rows, lets the pad mark one row per section, and writes
 * each choice straight into the ship's engine and weapon slots. BuildEquipMenu has to run first:
 * it fills EquipMenuRows and starts EquipTime, which UpdateEquipMenu counts down while choosing
 * and up once EquipLeaving is set. A chosen engine and the shot's running time are applied when
 * CloseMenu ends the pause. During play UpdateWeaponStock drops what is spent and falls back to
 * the defaults.
 */
#include "shooter/frontend/equip_menu.h"

#include <cstdio>

#include "platform/core/machine.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/stage/timeline.h"
#include "shooter/frontend/balloon.h"
#include "shooter/frontend/shop.h"
#include "shooter/frontend/shop_items.h"

EquipMenuRow EquipMenuRows[kEquipRows];
int32_t EquipRowCount;
int8_t EquipCursor;
uint32_t EquipTime;
int32_t EquipLeaving;

const char* const EquipNameTable[kEquipEntries] = {
    "BIG WINGS",  "JET ENGINE", "TURBO ENGINE", "ROCKET ENGINE", "EVIL WINGS",
    "LASER BEAM", "WIDE BEAM",  "7WAY SHOT",    "WILD BEAM",     "14WAY SHOT",
    "TWIN BOMB",  "FIRE BOMB",  "SMART BOMB",   "HEAVY BOMB",    "GRAVITY BOMBS",
    "mSMART BOMB", "SMALL WINGS", "TWIN SHOT",  "SINGLE BOMB",   "EXIT",
};

// A value is usable only together with its row's section: 3 is TURBO ENGINE as an engine but 7WAY
// SHOT as a shot. The defaults have 0, 0 and 6.
const int EquipValueTable[kEquipEntries] = {1, 2, 3, 4, 5, 1, 2, 3, 4, 5,
                                            7, 8, 9, 10, 11, 12, 0, 0, 6, 0};

// Shots (0-5) and bombs (6-12) are indexed by their slot value, engines by value + 13. Engine 2
// gives index 15, which holds entry 1, and EquipValueTable[1] is 2 again; a change to one table
// needs the matching change in the other.
const int EquipEntryByStock[19] = {17, 5, 6, 7, 8, 9, 18, 10, 11, 12, 13, 14, 15, 16, 0, 1, 2, 3, 4};

namespace {

constexpr int kSmallWings = 16, kTwinShot = 17, kSingleBomb = 18;
constexpr int kDefaultBomb = 6;
constexpr int kEngineStockBase = 13;
constexpr int kMoveSe = 25;
constexpr int kShotWeaponSeconds = 20;
constexpr int kBarrierHits = 3;

// Entry 0 is a real item, so an empty row must be -1, not zero.
[[maybe_unused]] const int g_resetHook = platform::AddResetHook([] {
  for (EquipMenuRow& r : EquipMenuRows) r = EquipMenuRow{-1, 0, 0};
  EquipRowCount = 0;
  EquipCursor = 0;
  EquipTime = 0;
  EquipLeaving = 0;
});

// The entry of a slot value (a stock index), or -1 outside the table.
int EntryOfStock(int stock) { return stock >= 0 && stock < 19 ? EquipEntryByStock[stock] : -1; }

// The leave row, three defaults and 16 items make 20 rows at most, so with 21 places a row with
// entry -1 remains behind the list to end it.
void Append(int entry, int section, bool equipped) {
  if (EquipRowCount >= kEquipRows) return;
  EquipMenuRows[EquipRowCount++] = EquipMenuRow{int8_t(entry), uint8_t(equipped ? 1 : 0), uint8_t(section)};
}

// Counts bought items only; the three default entries are listed regardless and give no real
// choice.
bool AnyItemOwned() {
  for (int i = 0; i < kSmallWings; ++i)
    if (ShopItemTable[i].owned != 0) return true;
  return false;
}

bool AnyStock(int first, int last) {
  for (int i = first; i <= last; ++i)
    if (Ship.weaponStock[i] != 0) return true;
  return false;
}

// An item's stock ran out: its owned byte and its shelf row's sold byte are cleared.
void ForgetItem(int id) {
  if (id < 0 || id >= kShopItems) return;
  ShopItemTable[id].owned = 0;
  if (ShopListEntry* e = FindShelfEntry(id)) e->row->sold = 0;
}

void CallEquipBalloon() {
  if (BalloonActive == 0 && CheckBasesAlive() == 1) SpawnBalloon(kBalloonEquip);
}

// The menu's last frame of "READY!": the game runs again with what was chosen.
void CloseMenu() {
  PauseState = 0;
  EquipLeaving = 0;
  // A chosen shot is spent here. At 60 frames a second its time becomes 20 * 60 = 1200 frames, and
  // the cleared owned byte keeps it out of the next menu. Its stock word stays set until
  // UpdateWeaponStock finds the time used up.
  if (Ship.weapon1 != 0) {
    Ship.weaponTime = kShotWeaponSeconds * FrameRate;
    const int entry = EntryOfStock(Ship.weapon1);
    if (entry >= 0 && entry < kShopItems) ShopItemTable[entry].owned = 0;
    FireRepeat = 0;
  }
  // Choose only stored the engine number; this puts it into effect before the motions resume.
  ApplyShipEngine();
  ResumeAllMotions();
  SetFireHeadStart();
}

void MoveCursor(uint16_t pressed) {
  if (pressed & kPadDown) {
    ShopLinks.playSe(kMoveSe, 0);
    const int next = EquipCursor + 1;
    EquipCursor = int8_t(next < kEquipRows && EquipMenuRows[next].entry >= 0 ? next : 0);
  } else if (pressed & kPadUp) {
    ShopLinks.playSe(kMoveSe, 0);
    if (EquipCursor == 0) {
      // Used rows are packed from the top, so the last one before an entry of -1 is where Up wraps
      // to.
      int last = 0;
      while (last + 1 < kEquipRows && EquipMenuRows[last + 1].entry >= 0) ++last;
      EquipCursor = int8_t(last);
    } else {
      --EquipCursor;
    }
  }
}

void Choose() {
  EquipMenuRow& row = EquipMenuRows[EquipCursor];
  if (row.section == 0) {
    // EquipTime counts up while leaving, so what was left of the countdown has to go, or "READY!"
    // would be cut short.
    EquipTime = 0;
    EquipLeaving = 1;
    return;
  }
  // Clearing the whole section first keeps exactly one row of it equipped, also when the chosen
  // row was already marked.
  for (EquipMenuRow& r : EquipMenuRows)
    if (r.entry >= 0 && r.section == row.section) r.equipped = 0;
  row.equipped = 1;
  const int value = EquipValueTable[row.entry];
  if (row.section == 1) Ship.engine = value;
  else if (row.section == 2) Ship.weapon1 = value;
  else Ship.weapon2 = value;
}

void Text(const char* text, int row, float x, float y) { DrawTextAt(text, row, x, y, 0, 1.0f, 1.0f, 1.0f); }

void DrawFrame(float x0, float y0, int n) {
  // The middle pieces stretch with the row count. For n = 4 they are 6 high, and the bottom edge
  // lies at y0 + 16 * 7 - 8 = y0 + 104. The width of 26 fills the 416 units between the left
  // column and the right one at x0 + 432.
  const float wide = 26.0f, tall = float(n + 2);
  const float bottom = y0 + 16.0f * float(n + 3) - 8.0f;
  const struct {
    const char* glyph;
    float x, y, sx, sy;
  } pieces[] = {
      {"b", x0, y0, 1, 1},           {"c", x0 + 16, y0, wide, 1},        {"e", x0 + 432, y0, 1, 1},
      {"f", x0, y0 + 16, 1, tall},   {"g", x0 + 16, y0 + 16, wide, tall}, {"h", x0 + 432, y0 + 16, 1, tall},
      {"i", x0, bottom, 1, 1},       {"j", x0 + 16, bottom, wide, 1},    {"k", x0 + 432, bottom, 1, 1},
  };
  for (const auto& p : pieces) DrawTextAt(p.glyph, 7, p.x, p.y, 0, 0.7f, p.sx, p.sy);
}

}  // namespace

void BuildEquipMenu() {
  EquipRowCount = 0;
  EquipCursor = 0;
  EquipLeaving = 0;
  EquipTime = uint32_t((PlayMode == kArcadePlay ? 5 : 10) * FrameRate);
  // Rows left from an earlier, longer list would otherwise show up behind the new one.
  for (EquipMenuRow& r : EquipMenuRows) r = EquipMenuRow{-1, 0, 0};
  Append(kEquipLeaveEntry, 0, false);
  Append(kSmallWings, 1, Ship.engine == 0);
  // With engine 0 this is entry 16, which the loop below never reaches, so no item is marked and
  // SMALL WINGS carries the mark. The default shot and bomb work the same way with entries 17 and
  // 18.
  const int engine = EntryOfStock(Ship.engine + kEngineStockBase);
  const int shot = EntryOfStock(Ship.weapon1), bomb = EntryOfStock(Ship.weapon2);
  int section = 1;
  // Item ids are grouped as engines, shots, bombs. The section changes at the first id of a group,
  // before the owned test, so the default row appears even when nothing of that group is owned.
  for (int i = 0; i < kSmallWings; ++i) {
    if (i == kLaserBeam) {
      section = 2;
      Append(kTwinShot, section, Ship.weapon1 == 0);
    } else if (i == kTwinBombs) {
      section = 3;
      Append(kSingleBomb, section, Ship.weapon2 == kDefaultBomb);
    }
    if (ShopItemTable[i].owned != 0) Append(i, section, i == engine || i == shot || i == bomb);
  }
}

void UpdateEquipMenu() {
  if (EquipLeaving != 0) {
    ++EquipTime;
    // The count starts at 0, so at 60 frames a second the menu closes on the 61st update after
    // leaving began.
    if (EquipTime > uint32_t(FrameRate)) CloseMenu();
    return;
  }
  if (EquipTime > 0) --EquipTime;
  const uint16_t pressed = GamePads[0].pressed;
  MoveCursor(pressed);
  if (!AnyItemOwned()) {
    // Nothing to choose from: the menu closes at once, and the frozen motions run again.
    PauseState = 0;
    ResumeAllMotions();
  }
  if ((pressed & (kPadCircle | kPadCross)) != 0) Choose();
  // The countdown ends at exactly 0, which is also where the "READY!" count has to start.
  if (EquipTime == 0) EquipLeaving = 1;
}

void DrawEquipMenu() {
  if (EquipLeaving != 0) {
    Text("READY!", 3, 272, 216);
    return;
  }
  const float x0 = 88.0f;
  // Each sold shelf row raises the top by 8, half a text row, which keeps the box centred: 0 rows
  // give 180, 3 rows give 156.
  const float y0 = 252.0f - 8.0f * float(CountSoldShelfRows(false) + 9);
  DrawEquipHeading(x0, y0);
  Text("TIME", 3, x0 + 335, y0 + 31);
  TextStyle seconds{x0 + 415, y0 + 31, 0, {}, 0.0f, 1.0f, 1.0f, 1.0f};
  char digits[12];
  // Whole seconds, rounded down: 299 frames show as 4, and the last 59 frames show 0.
  const uint32_t left = FrameRate > 0 ? EquipTime / uint32_t(FrameRate) : 0;
  std::snprintf(digits, sizeof digits, "%01u", left);
  DrawText(digits, &seconds);
  int colour = 3, n = 0;
  float y = y0 + 48.0f;
  for (int i = 0; i < kEquipRows; ++i, y += 16.0f) {
    const EquipMenuRow& row = EquipMenuRows[i];
    if (row.entry < 0) break;
    // Each default entry heads its section, so meeting one prints the section's title and sets the
    // colour for the rows up to the next default.
    if (row.entry == kSmallWings) {
      colour = 0;
      Text("SPEED UP", colour, x0 + 16, y);
    } else if (row.entry == kTwinShot) {
      colour = 2;
      Text("WEAPON 1", colour, x0 + 16, y);
    } else if (row.entry == kSingleBomb) {
      colour = 4;
      Text("WEAPON 2", colour, x0 + 16, y);
    }
    Text(EquipNameTable[row.entry], colour, x0 + 176, y);
    if (i == EquipCursor) Text(">", 3, x0 + 144, y);
    if (row.equipped != 0) Text("*", 1, x0 + 160, y);
    ++n;
  }
  DrawFrame(x0, y0, n);
}

void DrawEquipHeading(float x, float y) {
  // Each width equals u1 - u0, so the pieces are drawn at one common scale.
  const struct {
    float dx, width, u0, u1;
  } pieces[5] = {{128, 0.3125f, 0.0f, 0.3125f},
                 {224, 0.1875f, 0.25f, 0.4375f},
                 {272, 0.0625f, 0.3125f, 0.375f},
                 {288, 0.0625f, 0.4375f, 0.5f},
                 {304, 0.0625f, 0.1875f, 0.25f}};
  for (const auto& p : pieces)
    DrawSpriteAt(kFontTextureHigh, x + p.dx, y, 0.0f, p.width, 0.125f, p.u0, p.u1, 0.75f, 0.875f, 0x1005);
}

void DrawTextAt(const char* text, int colourRow, float x, float y, int inset, float alpha,
                float scaleX, float scaleY) {
  TextStyle style{x, y, uint8_t(colourRow), {}, inset != 0 ? 1.0f : 0.0f, alpha, scaleX, scaleY};
  DrawText(text, &style);
}

void UpdateWeaponStock() {
  int32_t* stock = Ship.weaponStock;
  // The slot number is still needed for the head start, the stock word and the owned byte, so the
  // slot is reset last. The balloon test follows the cleared stock word and therefore counts only
  // the other shots.
  if (Ship.weaponTime <= 0 && Ship.weapon1 > 0 && Ship.weapon1 < kDefaultBomb) {
    ReduceFireHeadStart(Ship.weapon1);
    stock[Ship.weapon1] = 0;
    ForgetItem(EntryOfStock(Ship.weapon1));
    Ship.weapon1 = 0;
    if (AnyStock(1, 5)) CallEquipBalloon();
  }
  if (Ship.weapon2 > kDefaultBomb && Ship.weapon2 < kEngineStockBase && stock[Ship.weapon2] <= 0) {
    ReduceFireHeadStart(Ship.weapon2);
    stock[Ship.weapon2] = 0;
    ForgetItem(EntryOfStock(Ship.weapon2));
    Ship.weapon2 = kDefaultBomb;
    // A running shot suppresses the balloon here, unlike in the shot case above, where the slot
    // has just been emptied.
    if (AnyStock(7, 12) && Ship.weapon1 == 0) CallEquipBalloon();
  }
  if (Ship.weapon2 >= 8 && Ship.weapon2 <= 11) {
    const int id = EntryOfStock(Ship.weapon2);
    const int32_t left = stock[Ship.weapon2];
    // The stock word is wider than the owned byte, so it is clamped: -1 becomes 0 and 300 becomes
    // 255. Below 9 left, the shelf row counts as unsold again.
    ShopItemTable[id].owned = uint8_t(left < 0 ? 0 : left > 255 ? 255 : left);
    if (left < 9)
      if (ShopListEntry* e = FindShelfEntry(id)) e->row->sold = 0;
  }
  if (Ship.barrierHits < kBarrierHits)
    if (ShopListEntry* e = FindShelfEntry(kBarrier)) e->row->sold = 0;
}

void ClearWeaponStock() {
  for (ShopItemRow& row : ShopItemTable) row.owned = 0;
  for (ShopListEntry& e : ShopList) {
    // A null row ends the shelf list.
    if (e.row == nullptr) break;
    e.row->sold = 0;
  }
  for (int32_t& word : Ship.weaponStock) word = 0;
  Ship.weaponTime = 0;
  Ship.weapon1 = 0;
  Ship.weapon2 = kDefaultBomb;
  Ship.engine = 0;
  // Comes after the engine is set to 0, so the ship takes on the default engine at once.
  ApplyShipEngine();
}

void ResetStockAndMoney() {
  ClearWeaponStock();
  for (ShopItemRow& row : ShopItemTable) row.timesBought = 0;
  ShopRushVisited = 0;
  Money = MoneyEarned = Score = 0;
  StopMusic();
}
