// The bitmap font: every character of the game's text is one screen sprite cut out of a font
// texture. Texture 10 holds colour rows 0-3 and texture 11 rows 4-7, each 256 texels wide in
// four bands of 64 texels, band n holding the 16 x 16 glyphs in that texture's colour row n.
#pragma once

#include <cstdint>

struct TextStyle {
  float x, y;         // top-left of the first glyph (640 x 448 screen units)
  uint8_t colourRow;  // 0-7
  uint8_t pad[3];
  float inset;        // exactly 1.0: texture coordinates pulled in by 1/16 of a texel
  float alpha;
  float scaleX, scaleY;
};
static_assert(sizeof(TextStyle) == 28);

struct GlyphRow {
  uint8_t code;
  uint8_t pad[3];
  float left, top, right, bottom;  // texels within a band
};
static_assert(sizeof(GlyphRow) == 20);

constexpr int kGlyphRows = 72;
extern const GlyphRow GlyphTable[kGlyphRows];

// 0: glyph depth 0.1 (in front), 1: 2000.0 (behind), 2: 0.5.
extern int32_t TextDepthMode;

constexpr int kFontTextureLow = 10;   // colour rows 0-3
constexpr int kFontTextureHigh = 11;  // colour rows 4-7

// Draws a zero-terminated string; characters without a glyph are skipped without advancing; the
// life icon "o" switches the style (the caller's too) to colour row 7. Afterwards the colour
// multipliers are (1, 1, 1).
void DrawText(const char* text, TextStyle* style);
// "%08d" with the leading zeros of the first seven characters turned into spaces.
void DrawNumber(int value, TextStyle* style);
float TexelToUv(float t);
// The row of a character (first match in table order), or null.
const GlyphRow* FindGlyph(uint8_t code);
