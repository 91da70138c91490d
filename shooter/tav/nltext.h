// The text layer: UTF-16 text boxes laid out line by line with East Asian line-breaking rules
// and drawn as one textured sprite per glyph; and the built-in 8 x 8 debug font with its cursor.
#pragma once

#include <cstdint>

#include "shooter/tav/nlsprite.h"

// A glyph row (16 bytes), sorted by code; a second code column at offset 14.
struct TavGlyph {
  uint16_t code;
  uint16_t u, v;     // texel position in the font texture
  uint8_t width, height;
  int8_t offsetX, offsetY;
  uint8_t advance;
  uint8_t spare[3];
  uint16_t code2;
};
static_assert(sizeof(TavGlyph) == 16);

struct TavFont {
  const TavGlyph* glyphs;
  uint32_t count;
  uint64_t tex0;    // the font texture
  uint32_t record;  // its upload record in a relocated pack, or 0
  uint32_t texFlags;
};

struct TavTextBox {
  float colour[3];
  const TavFont* font;
  float x, y;
  uint32_t words[3];
  uint32_t glyphCount;
  uint16_t fallback;
  float spacing;      // added after every glyph
  float lineSpacing;  // added after every line
  float scaleX, scaleY;
  float width;        // line width that breaking keeps to
  float height;       // 0: no limit
  uint32_t packing;
  float colourVec[4];
  int8_t offsets[4];
  uint8_t offsetExtra;
  uint32_t word;
  uint16_t mode;  // 0 left, 1 centred, 2 left while the frame word is set, 3 right
  const uint16_t* text;
};

// The text state between boxes.
extern TavTextBox g_tavTextState;
extern uint32_t g_tavTextFrameWord;

void nlTextGetState(TavTextBox* box, int withColour);
void nlTextSetState(const TavTextBox* box, int withColour);
void nlTextFrameReset();
void nlTextFrameSet();

// Character modes: 1 reads character codes from the string, any other glyph indices.
const uint16_t* nlTextPrevChar(int mode, const uint16_t* p, const uint16_t* start);
int nlTextCanBreak(int mode, const TavFont* font, const uint16_t* lineStart,
                   const uint16_t* position);
int nlTextCmpGlyph(const void* key, const void* row);
int nlTextCmpGlyphAlt(const void* key, const void* row);
// The glyph for a code (binary search on the first code column, then the second); the fallback
// glyph when missing; null when neither exists.
const TavGlyph* nlTextFindGlyph(const TavFont* font, uint16_t code, uint16_t fallback);
// The end (exclusive) of the line that starts at `start`; *lineWidth gets its width.
const uint16_t* nlTextLayoutLine(const TavTextBox* box, const uint16_t* start, float* lineWidth);
void nlTextDraw(const TavTextBox* box);

// The break tables (sorted).
extern const uint16_t kTavNoLineStart[84];
extern const uint16_t kTavNoLineEnd[22];

// ---- built-in font -----------------------------------------------------------------------------
struct TavSysFont {
  int cellWidth, cellHeight;
  int x, y;  // cursor in pixels
  uint32_t flags;
  uint32_t lock;
};
extern TavSysFont g_tavSysFont;
constexpr uint32_t kTavSysFontBlock = 0x1a40;
// The 4-bit glyph bitmaps of the built-in font: 128 glyphs of 8 rows, one byte a row (bit 7 the
// leftmost pixel).
extern const uint8_t kTavSysFontBits[128][8];

void nlSysFontInit();
void nlSysFontSetCell(int width, int height);
void nlSysFontLocate(int column, int row);
void nlSysFontSetFlag();
// Draws an ASCII string with the built-in font at the cursor (a sprite per character) and moves
// the cursor on; colour 0xRRGGBB.
void nlSysFontPrint(const char* text, uint32_t colour);
