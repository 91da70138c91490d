/*
 * Draws the memory-card messages glyph by glyph from a font sheet, adds the YES/NO prompt and
 * cursor where a message asks for them, and reads the pad for the answer. The glyph table is built
 * at compile time from rows of widths, and ShowCardMessage turns its entries into texture
 * coordinates. CardCursor links drawing and input: CardAnswer moves it and the next
 * ShowCardMessage shows it. The font and prompt pictures have to be uploaded by
 * LoadSaveScreenThread before a message is drawn, which the flows ensure by waiting for LoaderBusy
 * to clear.
 */
#include "shooter/frontend/cardscreen.h"

#include <array>

#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/base/pads.h"
#include "shooter/tav/nlsys.h"

namespace {

// The glyph layout of the font sheet. Fixed: space (0, 0, 8), "!" (8, 0, 5), "0" (150, 0, 11),
// "A" (105, 16, 13), "a" (220, 32, 11), "~" (0, 64, 18) and entry 95 (18, 64, 19), rows at
// v = 0, 16, 32, 48, 64. The other widths are PLACEHOLDER layout of the sheet, kept in step with
// the sheet's picture. Each row lists {first entry, widths...}; u runs on from 0.
struct SheetRow {
  // Entry number of the row's first glyph, which is its character code minus 32. The rows join
  // without gaps: 25 + 20 + 23 + 26 + 2 = 96 entries.
  int first;
  int count;
  uint8_t widths[32];
};
constexpr SheetRow kSheet[] = {
    {0, 25, {8, 5, 8, 14, 12, 16, 15, 5, 7, 7, 11, 12, 6, 9, 5, 10, 11, 11, 11, 11, 11, 11, 11, 11, 11}},
    {25, 20, {11, 8, 8, 14, 14, 14, 16, 20, 13, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12}},
    {45, 23, {15, 13, 14, 12, 14, 13, 12, 12, 13, 13, 17, 13, 13, 12, 6, 8, 6, 5, 5, 4, 11, 11, 10}},
    {68, 26, {11, 10, 7, 11, 11, 5, 6, 10, 5, 16, 11, 11, 11, 11, 7, 9, 7, 11, 10, 14, 10, 10, 9, 7, 4, 7}},
    {94, 2, {18, 19}},
};

// Each glyph's u is the sum of the widths to its left and each sheet row lies 16 lower than the
// last. Changing one width therefore moves every later glyph of that row. A glyph must start at
// 255 or less, because u is stored in a byte.
constexpr std::array<CardGlyph, kCardGlyphs> BuildGlyphs() {
  std::array<CardGlyph, kCardGlyphs> g{};
  int v = 0;
  for (const SheetRow& row : kSheet) {
    int u = 0;
    for (int i = 0; i < row.count; ++i) {
      g[size_t(row.first + i)] = CardGlyph{uint8_t(u), uint8_t(v), row.widths[i]};
      u += row.widths[i];
    }
    v += 16;
  }
  return g;
}
constexpr std::array<CardGlyph, kCardGlyphs> kGlyphs = BuildGlyphs();
static_assert(kGlyphs[0].u == 0 && kGlyphs[0].width == 8);
static_assert(kGlyphs[1].u == 8 && kGlyphs[1].width == 5);
// "0" is entry 16, and the 16 widths before it add up to 150. These checks stop the build when an
// edited width shifts one of the fixed glyphs.
static_assert(kGlyphs['0' - 32].u == 150 && kGlyphs['0' - 32].v == 0 && kGlyphs['0' - 32].width == 11);
static_assert(kGlyphs['A' - 32].u == 105 && kGlyphs['A' - 32].v == 16 && kGlyphs['A' - 32].width == 13);
static_assert(kGlyphs['a' - 32].u == 220 && kGlyphs['a' - 32].v == 32 && kGlyphs['a' - 32].width == 11);
static_assert(kGlyphs['~' - 32].u == 0 && kGlyphs['~' - 32].v == 64 && kGlyphs['~' - 32].width == 18);
static_assert(kGlyphs[95].u == 18 && kGlyphs[95].v == 64 && kGlyphs[95].width == 19);

// Builds a texture table row with its unused fields at 0. The sizes lw and lh are powers of two: 8
// and 7 stand for 256 x 128.
constexpr TavTexEntry Row(int bw, int format, int lw, int lh, uint32_t image, uint32_t block, uint32_t id) {
  return {int16_t(bw), int16_t(format), 0, 0, int16_t(lw), int16_t(lh), image, block, id, 0, 0};
}
constexpr TavTexEntry kEndRow = {-1, -1, -1, -1, -1, -1, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                                 0xffffffffu, 0xffffffffu};

constexpr uint32_t kBlack = 0x80000000;


// Top left of the text and the distance between lines, which leaves 2 pixels between glyphs 16
// high.
constexpr float kPenX = 64, kPenY = 144, kLineStep = 18;

// A sprite showing its whole texture at scale 1, fully opaque; fields not set here are zero.
// Callers then narrow it to a glyph or place it as it is.
SpriteRecord Sprite(int id, float x, float y) {
  SpriteRecord s{};
  s.textureId = id;
  s.x = x;
  s.y = y;
  s.scaleX = s.scaleY = 1;
  s.uRight = s.vBottom = 1;
  s.alpha = 1.0f;
  s.blend = -1;
  return s;
}

}  // namespace

// A plain array cannot be initialised from a std::array, so the entries are listed one by one.
// Leaving one out would compile and leave zero-width glyphs at the end.
const CardGlyph CardGlyphTable[kCardGlyphs] = {
#define G(i) kGlyphs[i]
    G(0),  G(1),  G(2),  G(3),  G(4),  G(5),  G(6),  G(7),  G(8),  G(9),  G(10), G(11), G(12), G(13),
    G(14), G(15), G(16), G(17), G(18), G(19), G(20), G(21), G(22), G(23), G(24), G(25), G(26), G(27),
    G(28), G(29), G(30), G(31), G(32), G(33), G(34), G(35), G(36), G(37), G(38), G(39), G(40), G(41),
    G(42), G(43), G(44), G(45), G(46), G(47), G(48), G(49), G(50), G(51), G(52), G(53), G(54), G(55),
    G(56), G(57), G(58), G(59), G(60), G(61), G(62), G(63), G(64), G(65), G(66), G(67), G(68), G(69),
    G(70), G(71), G(72), G(73), G(74), G(75), G(76), G(77), G(78), G(79), G(80), G(81), G(82), G(83),
    G(84), G(85), G(86), G(87), G(88), G(89), G(90), G(91), G(92), G(93), G(94), G(95),
#undef G
};

// A macro and not a constant, so that it joins the neighbouring string literals at compile time.
#define BUSY_TAIL                                                 \
  "Please do not turn off or reset the console,\nor remove the memory card (8MB)(for PlayStationR2)\n" \
  "or the DUALSHOCKR2 analog controller."

namespace {
// The line breaks in these texts are the layout: ShowCardMessage does not wrap. Each "R2" in them
// is drawn with the special glyph for its "R".
constexpr const char kUnformatted[] =
    "WARNING!!\nMemory card (8MB)(for PlayStationR2) in MEMORY CARD\nslot 1 is unformatted.\n"
    "Format memory card (8MB)(for PlayStationR2)?";
constexpr const char kFormatting[] = "Formatting.\n" BUSY_TAIL;
constexpr const char kLowSpace[] =
    "WARNING!\nInsufficient free space on memory card (8MB)\n(for PlayStationR2) in MEMORY CARD slot 1.\n"
    "If you wish to save your game data, insert\na memory card (8MB) (for PlayStationR2)\n"
    "with at least 95KB of free space into\nMEMORY CARD slot 1.\nStart the game without saving?";
constexpr const char kCreating[] = "Creating save file.\n" BUSY_TAIL;
constexpr const char kFormatFailed[] =
    "Format failed!\nPlease check the memory card (8MB)(for PlayStationR2)\nin MEMORY CARD slot 1 and try again.";
constexpr const char kFormatRefused[] =
    "Format cancelled.\nTo save game data, a formatted memory card (8MB)\n"
    "(for PlayStationR2) with at least 95KB of free space\nis required.";
constexpr const char kCorrupt[] =
    "The save data on memory card (8MB)(for PlayStationR2)\nin MEMORY CARD slot 1 is corrupt.";
}  // namespace

const CardMessage CardMessageSlots[2][kCardSlots] = {
    {
        {"Saving.\n" BUSY_TAIL, 0},
        {kUnformatted, 1},
        {kFormatting, 0},
        {kLowSpace, 1},
        {kCreating, 0},
        {"No memory card (8MB)(for PlayStationR2) inserted\nin MEMORY CARD slot 1.\n"
         "If you wish to save your game data, insert a memory\ncard (8MB)(for PlayStationR2) with at least 95KB\n"
         "of free space.\nStart the game without saving?",
         1},
        {"Save failed!\nPlease check the memory card (8MB)(for PlayStationR2)\nin MEMORY CARD slot 1 and please try again.",
         0},
        {kFormatFailed, 0},
        {kFormatRefused, 0},
        {kCorrupt, 0},
    },
    {
        {"Loading.\n" BUSY_TAIL, 0},
        {kUnformatted, 1},
        {kFormatting, 0},
        {kLowSpace, 1},
        {kCreating, 0},
        {"No memory card (8MB)(for PlayStationR2) inserted\nin MEMORY CARD slot 1.\n"
         "If you wish to save your game data, insert a memory\ncard (8MB)(for PlayStationR2) with at least 95KB of\n"
         "free space.\nStart the game without saving?",
         1},
        {"Load failed!\nPlease check the memory card (8MB)(for PlayStationR2)\nin MEMORY CARD slot 1 and please try again.",
         0},
        {kFormatFailed, 0},
        {kFormatRefused, 0},
        {kCorrupt, 0},
    },
};
#undef BUSY_TAIL

// The prompt picture starts 0x10000 into the file, right after the font sheet's 256 x 128 pixels
// of 2 bytes. The end row closes the list.
const TavTexEntry SaveLoadImageTable[3] = {
    Row(4, 2, 8, 7, 0x00000, 0x000, kCardFontTexture),
    Row(2, 2, 7, 4, 0x10000, 0x100, kCardPromptTexture),
    kEndRow,
};
const char kSaveLoadFile[] = "cdrom0:\\TELVO\\ETC\\BIN2\\SAVELOAD.BIN;1";

CardScreenLinkTable CardScreenLinks;

void ClearCardScreen() { nlSceneClear(kBlack, kBlack, kBlack); }
int32_t CardCursor = 0;

void ShowCardMessage(int row, int slot) {
  // Checked before the table is indexed, so a bad row or slot draws nothing.
  if (row < 0 || row > 1 || slot < 0 || slot >= kCardSlots) return;
  const CardMessage& m = CardMessageSlots[row][slot];
  float x = kPenX, y = kPenY;
  for (const char* p = m.text; *p; ++p) {
    // Taken as unsigned, so bytes from 128 up fail the range test below and are skipped instead of
    // giving a negative index.
    const auto c = uint8_t(*p);
    if (c == '\n') {
      x = kPenX;
      y += kLineStep;
      continue;
    }
    if (c < 32 || c > 126) continue;
    if (c == ' ') {
      x += 8;
      continue;
    }
    // Looking one character ahead reads the closing zero at worst. Only the "R" is replaced; the
    // "2" follows as an ordinary glyph on the next pass.
    const CardGlyph& g = CardGlyphTable[c == 'R' && p[1] == '2' ? kCardR2Glyph : c - 32];
    SpriteRecord s = Sprite(kCardFontTexture, x, y);
    // Scales are fractions of the 256 x 128 sheet, so a glyph appears at its own pixel size: 0.125
    // is 16 / 128.
    s.scaleX = float(g.width) / 256.0f;
    s.scaleY = 0.125f;
    // Left and top start half a texel inside the glyph, right and bottom end on its edge. "A" at
    // (105, 16), 13 wide, runs from 105.5 / 256 to 118 / 256 and from 16.5 / 128 to 32 / 128.
    s.uLeft = (float(g.u) + 0.5f) / 256.0f;
    s.vTop = (float(g.v) + 0.5f) / 128.0f;
    s.uRight = float(g.u + g.width) / 256.0f;
    s.vBottom = float(g.v + 16) / 128.0f;
    s.drawFlags = 5;
    CardScreenLinks.drawSprite(&s);
    x += float(g.width);
  }
  if (!m.prompt) return;
  // y is still that of the last text line, so the prompt sits two line steps below it however long
  // the text is. The unformatted message has three line breaks: 144 + 3 x 18 = 198, prompt at 234.
  SpriteRecord prompt = Sprite(kCardPromptTexture, 320, y + 36);
  prompt.drawFlags = 6;
  CardScreenLinks.drawSprite(&prompt);
  // This texture is not in SaveLoadImageTable, so it has to be in place already. The cursor stands
  // at x 256 for YES and 336 for NO.
  SpriteRecord cursor = Sprite(kCardCursorTexture, CardCursor == 0 ? 256.0f : 336.0f, y + 36);
  cursor.depth = 0.1f;
  cursor.scaleX = 3;
  cursor.colour = kCardCursorColour;
  cursor.drawFlags = 0x4005;
  CardScreenLinks.drawSprite(&cursor);
}

int CardAnswer() {
  const uint16_t pressed = GamePads[0].pressed;
  // Directions are applied before the confirmation, so RIGHT and CROSS in the same frame answer
  // NO. With LEFT and RIGHT together, RIGHT wins.
  if (pressed & kPadLeft) CardCursor = 0;
  if (pressed & kPadRight) CardCursor = 1;
  if (pressed & (kPadCircle | kPadCross)) {
    int answer = CardCursor;
    CardCursor = 0;
    return answer;
  }
  return -1;
}

bool CardConfirmed() { return (GamePads[0].pressed & (kPadCircle | kPadCross)) != 0; }

void LoadSaveScreenThread() {
  PackBlock file{};
  LoadWholeFile(&file, kSaveLoadFile);
  // A file that could not be loaded skips the upload but still reaches the line that clears the
  // flag.
  if (file.block) {
    UploadImage(GsTexPointer, file, SaveLoadImageTable, kSaveLoadFile);
    MyFree(file.block);
  }
  // Must come last and on every path: the flows leave their wait state on it, so the upload has to
  // be done by then, and a flag left set would hold them there for good.
  LoaderBusy = 0;
}
