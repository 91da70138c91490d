/*
 * Builds the glyph table from a string of characters in cell order and draws text as one sprite
 * per glyph. DrawNumber formats into a buffer and passes it to DrawText, which looks up each
 * character with FindGlyph, adds the band of the colour row and hands the sprite to DrawSprite.
 * The font textures must have been uploaded before text is drawn.
 */
#include "shooter/core/draw/font.h"

#include <array>
#include <cstdio>
#include <utility>

#include "platform/core/machine.h"
#include "shooter/core/draw/sprite.h"
#include "shooter/tav/nlobject.h"

int32_t TextDepthMode;

namespace {

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { TextDepthMode = 0; });

// Cell 17, the letter B, gives left 16, top 16, right 31 and bottom 31. Right and bottom name the
// last texel inside the cell, which is why DrawText adds 1 to them.
constexpr GlyphRow Cell(char code, int cell) {
  float left = float(cell % 16 * 16), top = float(cell / 16 * 16);
  return {uint8_t(code), {0, 0, 0}, left, top, left + 15, top + 15};
}

// Cells of the first 59 rows in reading order, 16 to a line.
constexpr char kCellCodes[] = " 0123456789-()+*ABCDEFGHIJKLMNOPQRSTUVWXYZ.,!$\"><:\xb7;m?&/@z'";
// The 1 is the terminating zero. In the string, the escape \xb7 ends because a semicolon is no hex
// digit; a hex digit placed there would become part of it.
static_assert(sizeof kCellCodes - 1 == 59);

// A character that is not in the string gives -1, which Cell would turn into a left edge of -16,
// so the icon rows must name one that is.
constexpr int CellOf(char c) {
  for (int i = 0; i < 59; ++i)
    if (kCellCodes[i] == c) return i;
  return -1;
}

template <size_t... I>
constexpr auto FirstRows(std::index_sequence<I...>) {
  return std::array<GlyphRow, sizeof...(I)>{Cell(kCellCodes[I], int(I))...};
}

constexpr std::array<GlyphRow, 59> kFirstRows = FirstRows(std::make_index_sequence<59>{});

}  // namespace

// The 59 generated rows and 13 icon rows make up kGlyphRows. With too few rows the array would
// still compile, its tail filled with zeros.
const GlyphRow GlyphTable[kGlyphRows] = {
#define R(i) kFirstRows[i]
    R(0), R(1), R(2), R(3), R(4), R(5), R(6), R(7), R(8), R(9), R(10), R(11), R(12), R(13),
    R(14), R(15), R(16), R(17), R(18), R(19), R(20), R(21), R(22), R(23), R(24), R(25), R(26),
    R(27), R(28), R(29), R(30), R(31), R(32), R(33), R(34), R(35), R(36), R(37), R(38), R(39),
    R(40), R(41), R(42), R(43), R(44), R(45), R(46), R(47), R(48), R(49), R(50), R(51), R(52),
    R(53), R(54), R(55), R(56), R(57), R(58),
#undef R
    // Lower-case codes that reuse cells for icons.
    Cell('o', CellOf('J')), Cell('a', CellOf('7')), Cell('d', CellOf('8')),
    Cell('n', CellOf('I')), Cell('b', CellOf('.')), Cell('c', CellOf(',')),
    Cell('e', CellOf('!')), Cell('f', CellOf('\'')), Cell('g', 59), Cell('h', 60),
    Cell('i', CellOf('$')), Cell('j', CellOf('"')), Cell('k', CellOf('>')),
};

float TexelToUv(float t) { return t / 256.0f; }

const GlyphRow* FindGlyph(uint8_t code) {
  for (const GlyphRow& row : GlyphTable)
    if (row.code == code) return &row;
  return nullptr;
}

void DrawText(const char* text, TextStyle* style) {
  // The inset pulls the texture coordinates in by 1/16 of a texel on each side, so that
  // filtering never reaches the neighbouring cell.
  float inset = style->inset == 1.0f ? TexelToUv(0.0625f) : 0.0f;
  float advance = 0.0f;
  float depth = TextDepthMode == 1 ? 2000.0f : TextDepthMode == 2 ? 0.5f : 0.1f;
  for (const char* p = text; *p; ++p) {
    const GlyphRow* g = FindGlyph(uint8_t(*p));
    if (!g) continue;
    if (*p == 'o') style->colourRow = 7;
    int row = style->colourRow & 7;
    // Colour row 6 is band 2 of the second texture, so its bandTop is 0.5.
    int band = row < 4 ? row : row - 4;
    SpriteRecord s{};
    s.textureId = row < 4 ? kFontTextureLow : kFontTextureHigh;
    s.x = style->x + advance;
    s.y = style->y;
    s.depth = depth;
    // The texture is 256 texels wide, so 1/16 of it is 16 units at scale 1, the same as the
    // advance below.
    s.scaleX = style->scaleX / 16.0f;
    s.scaleY = style->scaleY / 16.0f;
    float bandTop = 64.0f * float(band) / 256.0f;
    s.uLeft = inset + TexelToUv(g->left);
    s.uRight = TexelToUv(g->right + 1.0f) - inset;
    s.vTop = bandTop + TexelToUv(g->top);
    s.vBottom = bandTop + TexelToUv(g->bottom + 1.0f);
    s.rotation = 0;
    s.alpha = style->alpha;
    s.blend = -1;
    s.drawFlags = 5;
    DrawSprite(&s);
    advance += 16.0f * style->scaleX;
  }
  nlColorSet(1.0f, 1.0f, 1.0f);
}

void DrawNumber(int value, TextStyle* style) {
  char text[16];
  std::snprintf(text, sizeof text, "%08d", value);
  // Stops before the last digit, so 0 still shows one: 1234 becomes four spaces and 1234. The
  // space has a glyph and advances, which keeps numbers right-aligned. A negative value starts
  // with a minus sign and keeps its zeros.
  for (int i = 0; i < 7 && text[i] == '0'; ++i) text[i] = ' ';
  DrawText(text, style);
}
