/*
 * Paints the shooter's readable texture sheets from rectangles and the built-in font, and adds
 * them to the disc tree along with the font, test, fade and stage name pictures. The builders here
 * start from blank pictures sized by table rows, and the same table goes to the writer, so
 * pictures must be returned in row order. Coin values and card glyphs are placed by the program's
 * own rectangle and glyph tables, which keeps the sheets in step with them.
 */
#include "tools/mkdisc/shooter_images.h"

#include <string>

#include "shooter/core/ship/coins.h"
#include "shooter/data/coin_tables.h"
#include "shooter/data/image_tables.h"
#include "shooter/frontend/cardscreen.h"
#include "shooter/frontend/logo.h"
#include "tools/image/image_writer.h"

namespace mkdisc {

namespace {

constexpr uint32_t kOpaqueWhite = 0xfff8f8f8u, kOpaqueYellow = 0xff40e8f8u;

void AddImage(DiscTree* tree, const char* game_path, const TavTexEntry* table,
              const std::vector<tavw::Image>& pictures) {
  tree->Add(DiscPathOf(game_path), imagefile::Write(table, pictures));
}

}  // namespace

std::vector<tavw::Image> CoinFacePictures() {
  tavw::Image im = imagefile::BlankPicture(CoinFaceTable[0], 0);
  // The last kind gets no value text. The rectangles come in pairs, so kind 3 uses rows 6 and 7.
  for (int kind = 0; kind < kCoinKinds - 1; ++kind) {
    const std::string value = std::to_string(CoinValueTable[kind]);
    for (int blink = 0; blink < 2; ++blink) {
      const float* r = PopupUvTable[2 * kind + blink];
      // The corners are inclusive, hence the + 1: 0 to 31 is 32 wide, and a three-digit value of
      // 24 pixels then starts 4 pixels in.
      const int w = int(r[2] - r[0]) + 1, h = int(r[3] - r[1]) + 1;
      const int x = int(r[0]) + (w - 8 * int(value.size())) / 2, y = int(r[1]) + (h - 8) / 2;
      imagefile::PaintString(im, value.c_str(), x, y, 1, blink == 0 ? kOpaqueWhite : kOpaqueYellow);
    }
  }
  // The sparkle: a four-pointed star in the last rectangle.
  const float* s = PopupUvTable[kPopupUvRows - 1];
  const int cx = int(s[0] + s[2]) / 2, cy = int(s[1] + s[3]) / 2;
  for (int d = 0; d < 14; ++d) {
    // Short bars are thick and long ones thin, so the overlapping bars leave arms that taper from
    // 6 pixels to 4 to 2.
    const int t = d < 4 ? 3 : d < 9 ? 2 : 1;
    imagefile::FillRect(im, cx - d, cy - t, cx + d + 1, cy + t, kOpaqueYellow);
    imagefile::FillRect(im, cx - t, cy - d, cx + t, cy + d + 1, kOpaqueYellow);
  }
  return {im};
}

std::vector<tavw::Image> LogoPictures() {
  // The two tiles side by side make a 512 x 256 picture.
  std::vector<tavw::Image> tiles;
  for (int t = 0; t < 2; ++t) tiles.push_back(imagefile::BlankPicture(LogoImageTable[t], 0xff401808u));
  const char kName[] = "LUMORA";
  constexpr int kScale = 10, kLeft = 16, kTop = 88;
  for (int t = 0; t < 2; ++t) {
    // Both tiles get the whole name, the second shifted left by 256, so the painters must clip at
    // a tile's edges. Six letters of 80 pixels run from 16 to 496, with the seam between M and O.
    imagefile::PaintString(tiles[size_t(t)], kName, kLeft - 256 * t, kTop, kScale, kOpaqueWhite);
    imagefile::FillRect(tiles[size_t(t)], kLeft - 256 * t, kTop + 90, kLeft + 480 - 256 * t,
                        kTop + 96, kOpaqueYellow);
  }
  return tiles;
}

std::vector<tavw::Image> SaveLoadPictures() {
  tavw::Image sheet = imagefile::BlankPicture(SaveLoadImageTable[0], 0);
  for (int i = 0; i < kCardGlyphs; ++i) {
    const CardGlyph& g = CardGlyphTable[i];
    // Glyphs follow ASCII from the space, so glyph 33 is 'A' (65); the one exception shows an R.
    const char c = i == kCardR2Glyph ? 'R' : char(32 + i);
    // The built-in font doubled is 16 x 16; narrow glyph cells show its middle.
    tavw::Image cell = imagefile::BlankPicture(TavTexEntry{1, 2, 0, 0, 4, 4, 0, 0, 0, 0, 0}, 0);
    imagefile::PaintGlyph(cell, c, 0, 0, 2, kOpaqueWhite);
    // A glyph 10 wide takes columns 3 to 12 of the cell.
    const int from = g.width >= 16 ? 0 : (16 - g.width) / 2;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < g.width && x < 16; ++x) {
        const uint32_t p = cell.pixels[size_t(y) * 16 + size_t(from + x)];
        if (p != 0) imagefile::FillRect(sheet, g.u + x, g.v + y, g.u + x + 1, g.v + y + 1, p);
      }
  }
  tavw::Image prompt = imagefile::BlankPicture(SaveLoadImageTable[1], 0);
  imagefile::PaintString(prompt, "YES", 8, 0, 2, kOpaqueWhite);
  imagefile::PaintString(prompt, "NO", 80, 0, 2, kOpaqueWhite);
  return {sheet, prompt};
}

void AddShooterImages(DiscTree* tree) {
  AddImage(tree, "cdrom0:\\TELVO\\ETC\\BIN\\FONTS.BIN;1", FontImageTable,
           imagefile::ReadableFontPictures());
  AddImage(tree, "cdrom0:\\TELVO\\ETC\\BIN\\TEST.BIN;1", TestImageTable, imagefile::TestPictures());
  AddImage(tree, "cdrom0:\\TELVO\\ETC\\BIN\\FADE.BIN;1", FadeImageTable, imagefile::FadePictures());
  AddImage(tree, "cdrom0:\\TELVO\\ETC\\BIN\\ST_NAME.BIN;1", StageNameImageTable,
           imagefile::ReadableStageNamePictures());
  AddImage(tree, "cdrom0:\\TELVO\\ETC\\BIN\\COIN_F.BIN;1", CoinFaceTable, CoinFacePictures());
  AddImage(tree, "cdrom0:\\TELVO\\ETC\\BIN\\L_LUMORA.BIN;1", LogoImageTable, LogoPictures());
  AddImage(tree, kSaveLoadFile, SaveLoadImageTable, SaveLoadPictures());
}

}  // namespace mkdisc
