// The equip menu and the weapon stock's upkeep. Everything bought in the shop is held as stock;
// what the ship uses is chosen in the equip menu, a 2D overlay shown while the pause state is 2.
// It lists a leave row, then per section (engines, shot weapons, bombs) the default entry and
// the owned items, one of each marked equipped; choosing the leave row, or its time running out,
// shows "READY!" for a second and unfreezes the game. A shot weapon is spent once chosen: it
// lasts 20 seconds and then leaves the stock.
//
// Equip entries 0-15 are the shop's item ids, 16 SMALL WINGS, 17 TWIN SHOT, 18 SINGLE BOMB and
// 19 the leave row.
#pragma once

#include <cstdint>

constexpr int kEquipEntries = 20;
constexpr int kEquipRows = 21;
constexpr int kEquipLeaveEntry = 19;

struct EquipMenuRow {
  int8_t entry;     // -1 marks an empty row
  uint8_t equipped;
  uint8_t section;  // 0 the leave row, 1 engines, 2 shot weapons, 3 bombs
};

extern EquipMenuRow EquipMenuRows[kEquipRows];
extern int32_t EquipRowCount;
extern int8_t EquipCursor;
extern uint32_t EquipTime;  // frames left while choosing; frames of "READY!" while leaving
extern int32_t EquipLeaving;

extern const char* const EquipNameTable[kEquipEntries];
// Entry -> the value written into the engine, weapon slot 1 or weapon slot 2.
extern const int EquipValueTable[kEquipEntries];
// Stock index -> entry.
extern const int EquipEntryByStock[19];

// Rebuilds the rows from the owned bytes and the ship's slots and restarts the timer (10
// seconds, 5 in ARCADE play).
void BuildEquipMenu();
// One frame of the menu's input (newly pressed buttons of the game pad).
void UpdateEquipMenu();
// The overlay: the heading, the time, the rows and their frame; only "READY!" while leaving.
void DrawEquipMenu();
// The five-piece heading of font texture 11 at (x, y).
void DrawEquipHeading(float x, float y);
// DrawText with a style built from the arguments.
void DrawTextAt(const char* text, int colourRow, float x, float y, int inset, float alpha,
                float scaleX, float scaleY);

// Every frame of play: a timed shot weapon that ran out and a bomb stock used up fall back to
// the defaults (with an equip balloon when another of the kind is still in stock); the owned
// byte of a counted bomb follows its stock; BARRIER can be bought again below 3 hits.
void UpdateWeaponStock();
// Empties the stock: owned bytes, the shelf's sold bytes, the stock words, the shot timer, the
// ship's slots back to the defaults.
void ClearWeaponStock();
// ClearWeaponStock, every row's times bought, money, money earned and score := 0, and a music
// stop request.
void ResetStockAndMoney();
