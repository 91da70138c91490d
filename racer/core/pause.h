// The in-race pause menu: a half-transparent dark layer with three picture items (retry, quit,
// continue) and a cursor, moved with the players' virtual buttons. The menu only tracks the
// cursor; the race's toggle and confirm routines decide what pausing and each item do.
//
// The picture PAUSE.TM2 is loaded once at boot and stays loaded until the program ends. When it
// cannot be loaded the handle stays null and the menu draws its dark layer alone.
#pragma once

#include <cstdint>

#include "racer/qdx/rhm/rhm_draw.h"

struct RhmTexture;

constexpr int kPauseItems = 3;
constexpr int kPauseContinue = 2;  // the item the cursor starts on

struct PauseMenuState {
  int32_t shown;     // 0 or 1
  int32_t cursor;    // 0..count-1
  int32_t previous;  // the cursor before the last move
  int32_t count;     // always kPauseItems
  RhmTexture* texture;
};

extern PauseMenuState PauseMenu;

// Texel rectangles in the picture.
extern const RhmTexRect kPauseItemTexels[kPauseItems];
extern const RhmTexRect kPauseCursorTexels;

using PauseRoutine = void (*)();

// Loads "PAUSE.TM2" from "cdrom0:\ZEPT\DATA\" (picture 0, no flags); then the cursor reset and
// the menu hidden. A failed load is not reported.
void Pause_LoadTexture();
// Releases the texture and forgets it.
void Pause_FreeTexture();
// Cursor 2, previous 0, count 3; hidden.
void Pause_Reset();
void Pause_SetMenu(int flag);
int Pause_GetCursor();
// Once a frame while the race runs. `player_count` is not used (the play mode decides: two
// players in play mode 2). `confirm` is given only while the menu is shown.
void Pause_Update(int player_count, PauseRoutine toggle, PauseRoutine confirm);
// The dark layer over the 640 x 224 race frame, then the items and the cursor.
void Pause_Draw();
