/*
 * Paints the card window's textures from the picture table and packs them as TIM2 files.
 * CardTexture paints palette indexes into a Sheet, and Write turns the finished sheet into a 4-bit
 * picture with its palette. What is painted later covers what came before: the window box first,
 * then the numbered pictures, then the choice strips. CardPack repeats this for each texture under
 * the table's file names.
 */
#include "tools/mkdisc/racer_card.h"

#include <array>

#include "racer/data/card_pictures.h"
#include "racer/frontend/myCF_Sprite.h"
#include "tools/qdx/pac_writer.h"
#include "tools/tim2/tim2_writer.h"

namespace mkdisc {

namespace {

// 3 x 5 glyphs, one row of three bits a line, the top line first.
constexpr std::array<std::array<uint8_t, 5>, 10> kGlyphs = {{
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
}};

// Palette indexes.
enum : uint8_t { kClear, kPanel, kBorder, kText, kYes, kNo, kColours };
// Indexed by the enum above, so both must keep the same order; index 0 is a colour with zero
// alpha.
constexpr uint32_t kPalette[kColours] = {0, kCardPanel, kCardBorder, kCardText, kCardChoiceYes,
                                         kCardChoiceNo};

// One byte per texel, row after row. `index` must be given width x height entries before painting.
struct Sheet {
  int32_t width, height;
  std::vector<uint8_t> index;

  // Texels outside the sheet are dropped, so the painters built on this need no bounds checks of
  // their own.
  void Put(int32_t x, int32_t y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height) index[size_t(y * width + x)] = c;
  }
  void Fill(const CardRect& r, uint8_t c) {
    for (int32_t y = r.y; y < r.y + r.h; ++y)
      for (int32_t x = r.x; x < r.x + r.w; ++x) Put(x, y, c);
  }
  void Panel(const CardRect& r) {
    // The whole rectangle is filled with the border colour and all but a one-texel rim is painted
    // over.
    Fill(r, kBorder);
    Fill({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, kPanel);
  }
  void Number(const CardRect& r, int32_t n) {
    // Two digits, so picture 7 shows "07". A number of 100 or more would give a tens value above
    // 9, for which CardDigitCellLit lights nothing.
    const int digits[2] = {n / 10, n % 10};
    for (int d = 0; d < 2; ++d)
      for (int cy = 0; cy < 5; ++cy)
        for (int cx = 0; cx < 3; ++cx) {
          if (!CardDigitCellLit(digits[d], cx, cy)) continue;
          // A digit takes four cells, the last one empty, so with cells of 2 texels the second
          // digit starts 8 texels after the first.
          const int32_t x0 = r.x + kCardDigitsX + (d * 4 + cx) * kCardDigitCell;
          const int32_t y0 = r.y + kCardDigitsY + cy * kCardDigitCell;
          // Rows below the picture's bottom edge are cut off, so a low picture does not write into
          // the one beneath it.
          for (int32_t y = y0; y < y0 + kCardDigitCell && y < r.y + r.h; ++y)
            for (int32_t x = x0; x < x0 + kCardDigitCell; ++x) Put(x, y, kText);
        }
  }
};

// The window box's rows in the frame sheet: light edges round a dark middle.
void PaintBox(Sheet* s) {
  for (int row = kFrontBoxTopLeft; row <= kFrontBoxBottomRight; ++row) {
    const FrontSpriteRect& f = FrontSpriteTable[size_t(row)];
    // The nine box rows are read as three lines of left, middle and right pieces, so the remainder
    // by 3 is the column and `right` is that of the right-hand pieces.
    const int32_t right = kFrontBoxTopRight - kFrontBoxTopLeft;
    const bool edge_row = row < kFrontBoxMiddleLeft || row > kFrontBoxMiddleRight;
    // The left and middle columns are drawn as wide as the caller asks: paint up to the right one.
    const int32_t x0 = f.x, x1 = (row - kFrontBoxTopLeft) % 3 == right ? f.x + f.w : 254;
    s->Fill({x0, f.y, x1 - x0, f.h}, edge_row ? kBorder : kPanel);
    // The right-hand pieces get a light strip two texels wide along their outer edge, which closes
    // the dark middle line.
    if ((row - kFrontBoxTopLeft) % 3 == right) s->Fill({f.x + f.w - 2, f.y, 2, f.h}, kBorder);
  }
}

std::vector<uint8_t> Write(const Sheet& s) {
  tools::tim2::Picture p;
  p.imageType = 4;
  p.clutType = 3;
  p.width = uint16_t(s.width);
  p.height = uint16_t(s.height);
  // Starts as zeros, since two texels are OR-ed into each byte, the even one in the low half:
  // indexes 3 and 5 give 0x53.
  std::vector<uint8_t> level(tools::tim2::LevelBytes(4, p.width, p.height, 0));
  for (size_t i = 0; i < s.index.size(); ++i)
    level[i / 2] = uint8_t(level[i / 2] | ((s.index[i] & 0xF) << ((i & 1) ? 4 : 0)));
  p.levels.push_back(level);
  for (int c = 0; c < 16; ++c) {
    // The palette always has 16 entries, those past the named colours being zero. Bytes go out low
    // first, so 0x80402010 is stored as 10 20 40 80.
    const uint32_t rgba = c < kColours ? kPalette[c] : 0;
    for (int b = 0; b < 4; ++b) p.clut.push_back(uint8_t(rgba >> (8 * b)));
  }
  return tools::tim2::WritePicture(p);
}

}  // namespace

bool CardDigitCellLit(int digit, int x, int y) {
  if (digit < 0 || digit > 9 || x < 0 || x > 2 || y < 0 || y > 4) return false;
  // Bit 2 is the left column. Row 1 of the digit 2 holds 1, so only x = 2 is lit there.
  return (kGlyphs[size_t(digit)][size_t(y)] >> (2 - x)) & 1;
}

// `texture` indexes the size table without a check, so it must be below kCardPictureTextures.
std::vector<uint8_t> CardTexture(int32_t texture) {
  Sheet s{CardTextureSize[texture][0], CardTextureSize[texture][1], {}};
  s.index.assign(size_t(s.width * s.height), kClear);
  if (texture == kCardTexMemoc2) PaintBox(&s);
  for (int32_t n = 0; n < kCardPictureCount; ++n) {
    if (CardPictures[n].texture != texture) continue;
    s.Panel(CardPictures[n].rect);
    // The number is the picture's index in the whole table, not its place within this texture.
    s.Number(CardPictures[n].rect, n);
  }
  if (texture == kCardTexMemoc) {
    s.Fill(kCardChoiceLeft, kYes);
    s.Fill(kCardChoiceRight, kNo);
  }
  return Write(s);
}

std::vector<uint8_t> CardPack() {
  std::vector<qdx::PacEntry> entries;
  for (int32_t t = 0; t < kCardPictureTextures; ++t)
    entries.push_back({CardTextureNames[t], CardTexture(t)});
  return qdx::MakePacFile(entries);
}

void AddRacerCardPack(DiscTree* tree) { tree->Add("ZEPT\\DATA\\SYUHEN\\MC_A.PAC", CardPack()); }

}  // namespace mkdisc
