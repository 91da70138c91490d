// The card screens: the full-screen messages of the memory-card flows drawn with the card font
// sheet, the YES/NO prompt and its cursor, the pad input that answers them, and the loader-thread
// body that brings the two pictures in.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/tav/nltexture.h"

// Glyphs of the 256 x 128 font sheet, all 16 pixels high: entry c - 32 for character code c
// (32..126), entry 95 the glyph drawn for the "R" of "R2".
struct CardGlyph {
  uint8_t u, v, width;
};
constexpr int kCardGlyphs = 96;
constexpr int kCardR2Glyph = 95;
extern const CardGlyph CardGlyphTable[kCardGlyphs];

struct CardMessage {
  const char* text;
  int32_t prompt;  // 1: the YES/NO prompt follows
};
constexpr int kCardRowSave = 0;
constexpr int kCardRowLoad = 1;
constexpr int kCardSlots = 10;
// Slots: 0 busy, 1 unformatted (YES/NO), 2 formatting, 3 low space (YES/NO), 4 creating,
// 5 no card (YES/NO), 6 failed, 7 format failed, 8 format refused, 9 corrupt.
extern const CardMessage CardMessageSlots[2][kCardSlots];

constexpr int kCardFontTexture = 43;
constexpr int kCardPromptTexture = 44;
constexpr int kCardCursorTexture = 18;
constexpr uint32_t kCardCursorColour = 0xff4040f0;
// The pictures of "SAVELOAD.BIN": the font sheet (id 43) and the prompt (id 44).
extern const TavTexEntry SaveLoadImageTable[3];
extern const char kSaveLoadFile[];

// Where the card screens' drawing goes: each sprite (DrawSprite), and the clear at the start of
// a frame (ClearCardScreen); tests may look at them instead.
#define CARD_SCREEN_LINKS(X)                    \
  X(drawSprite, void (*)(SpriteRecord* sprite)) \
  X(clearScreen, void (*)())
PLATFORM_LINK_TABLE(CardScreenLinkTable, CARD_SCREEN_LINKS);
extern CardScreenLinkTable CardScreenLinks;
// The card screens' clear: the whole screen black.
void ClearCardScreen();

// The YES/NO cursor: 0 YES, 1 NO.
extern int32_t CardCursor;

// Draws slot `slot` of row `row` (0 save, 1 load) for this frame; a slot outside the table draws
// nothing.
void ShowCardMessage(int row, int slot);
// The YES/NO input of this frame (pad 1, buttons pressed): LEFT selects YES, RIGHT NO, CIRCLE or
// CROSS confirms. Returns -1 while unanswered, else the answer (0 YES, 1 NO); the cursor goes back
// to YES after a confirmation.
int CardAnswer();
// True when CIRCLE or CROSS was pressed this frame (the single-button messages).
bool CardConfirmed();

// The loader-thread body: reads "SAVELOAD.BIN" whole, uploads it with SaveLoadImageTable, frees
// the file, clears the loading flag.
void LoadSaveScreenThread();
