#include "tools/mkdisc/shooter_title.h"

#include <cmath>
#include <cstring>
#include <string>

#include "shooter/data/title_tables.h"
#include "tools/image/image_writer.h"
#include "tools/mkdisc/pack_layout.h"
#include "tools/mkdisc/shapes.h"
#include "tools/mkdisc/shooter_packs.h"

namespace mkdisc {

const char kTitleWord[] = "SHOOTER";
static_assert(sizeof(kTitleWord) - 1 == kLogoLetters);

namespace {

constexpr Rgb kPanel{0x20, 0x30, 0x90}, kLine{0xf8, 0xd0, 0x30}, kLetter{0xf0, 0xf0, 0xf8},
    kSpark[kLogoPieces] = {{0xf8, 0x60, 0x30}, {0x60, 0xf0, 0x60}, {0x50, 0xa0, 0xf8},
                           {0xf8, 0x50, 0xc0}, {0xf8, 0xf0, 0x60}};
constexpr uint32_t kOpaqueWhite = 0xfff8f8f8u, kOpaqueYellow = 0xff40e8f8u;

// Where letter i's centre lies in the logo frame: evenly spaced across the panel. The letter's
// mesh is offset from its part position by the difference, so that the part turns about its
// position as the tracks say while the word reads in a line.
constexpr float kLetterStep = 44.0f, kLetterCell = 4.0f;
Vec3 LetterCentre(int i) {
  const LogoTrackRow& at = LogoPartPosition[i];
  return {kLetterStep * float(i - 3) - at.x, -at.y, -at.z};
}

std::vector<uint8_t> Base(int b) {
  Mesh m;
  if (b == 0)
    m.Box({0, 0, -20}, {170, 26, 3}, kPanel);  // behind the letters as the camera sees them
  else
    m.Box({0, -34, 0}, {160, 3, 3}, kLine);
  return m.Bytes();
}

std::vector<uint8_t> Letter(int i) {
  Mesh m;
  m.Letter(kTitleWord[i], LetterCentre(i), kLetterCell, 6, kLetter);
  return m.Bytes();
}

// A sparkle: a diamond whose size pulses with the model frame.
std::vector<uint8_t> Spark(int piece, int frame) {
  Mesh m;
  const float r = 4.0f + 3.0f * float(std::fabs(std::sin(0.4 * frame)));
  const Vec3 top{0, r, 0}, bottom{0, -r, 0}, px{r, 0, 0}, nx{-r, 0, 0}, pz{0, 0, r}, nz{0, 0, -r};
  const Rgb c = kSpark[piece];
  m.Triangle(top, px, nz, c);
  m.Triangle(top, nz, nx, c);
  m.Triangle(top, nx, pz, c);
  m.Triangle(top, pz, px, c);
  m.Triangle(bottom, nz, px, c);
  m.Triangle(bottom, nx, nz, c);
  m.Triangle(bottom, pz, nx, c);
  m.Triangle(bottom, px, pz, c);
  return m.Bytes();
}

std::vector<uint8_t> LogoModelBlock() {
  std::vector<Piece> pieces;
  for (int b = 0; b < kLogoBases; ++b) pieces.push_back({LogoObjectOffsets[b], Base(b)});
  for (int i = 0; i < kLogoLetters; ++i)
    pieces.push_back({LogoObjectOffsets[kLogoBases + i], Letter(i)});
  for (int j = 0; j < kLogoPieces; ++j)
    for (int f = 0; f < kLogoPieceFrames[j]; ++f)
      pieces.push_back({LogoObjectOffsets[LogoPieceObject(j) + f], Spark(j, f)});
  return LayOutBlock(TitlePackEntries[0].size, pieces, "POL_ROGO");
}

std::vector<tavw::Image> LogoTextures() {
  std::vector<tavw::Image> out;
  for (const TavTexEntry* row = TitleTextureTable; !nlTexIsEndRow(*row); ++row) {
    tavw::Image im = imagefile::BlankPicture(*row, 0xff903020u);
    const int size = 1 << row->log2Width;
    imagefile::FillRect(im, 0, size / 2 - 1, size, size / 2 + 1, kOpaqueYellow);
    out.push_back(im);
  }
  return out;
}

// The text each caption strip says (page 1, then page 2).
const char* const kCaptionTexts[2][6] = {
    {"SHIPS AT THE START", "HOW HARD THE GAME IS", "BUTTONS FOR SHOT/BOMB", "TITLES OF THE MUSIC",
     "SPEAKERS", "SAVE AND RETURN", },
    {"CONTINUE AFTER GAME OVER", "HOLD TO FIRE", "PRICES RISE", "PLAY THE MUSIC", "SAVE AND RETURN",
     ""},
};

}  // namespace

std::vector<tavw::Image> OptionCaptionPictures() {
  std::vector<tavw::Image> tiles;
  for (int i = 0; i < kOptionCaptionTiles; ++i)
    tiles.push_back(imagefile::BlankPicture(OptionCaptionTable[i], 0));
  for (int page = 0; page < 2; ++page) {
    for (int item = 0; item < 6; ++item) {
      const OptionCaption& c = OptionCaptions[page][item];
      if (c.count == 0) continue;
      // The caption's line on a strip as wide as its pieces and one tile high; piece k shows
      // the strip's cell k (its top half for a half piece).
      tavw::Image strip = imagefile::BlankPicture(
          TavTexEntry{16, 2, 0, 0, 10, 6, 0, 0, 0, 0, 0}, 0);
      imagefile::PaintString(strip, kCaptionTexts[page][item], 4, 8, 2, kOpaqueWhite);
      for (int k = 0; k < c.count; ++k) {
        const OptionCaptionPiece& p = c.pieces[k];
        tavw::Image& tile = tiles[size_t(p.tile - kOptionCaptionFirstId)];
        const int from = p.part == 2 ? 32 : 0, rows = p.part == 0 ? 64 : 32;
        for (int y = 0; y < rows; ++y)
          for (int x = 0; x < 64; ++x)
            tile.pixels[size_t(from + y) * 64 + size_t(x)] = strip.pixels[size_t(y) * 1024 + size_t(64 * k + x)];
      }
    }
  }
  return tiles;
}

std::vector<tavw::Image> BadgePictures() {
  tavw::Image wide = imagefile::BlankPicture(BadgeImageTable[0], 0xff602010u);
  imagefile::PaintString(wide, "SAMPLE DISC", 40, 8, 2, kOpaqueYellow);
  tavw::Image square = imagefile::BlankPicture(BadgeImageTable[1], 0xff602010u);
  imagefile::PaintString(square, "*", 8, 8, 2, kOpaqueYellow);
  return {wide, square};
}

std::vector<uint8_t> TitlePackFile() {
  return PackForDirectory(TitlePackEntries, TitlePackNames, 2,
                          {LogoModelBlock(), TexturePackForTable(TitleTextureTable, LogoTextures())},
                          "T_ROGO");
}

void AddShooterTitle(DiscTree* tree) {
  tree->Add(DiscPathOf(kTitlePackPath), TitlePackFile());
  tree->Add(DiscPathOf(kOptionCaptionPath), imagefile::Write(OptionCaptionTable, OptionCaptionPictures()));
  tree->Add(DiscPathOf(kBadgePath), imagefile::Write(BadgeImageTable, BadgePictures()));
}

}  // namespace mkdisc
