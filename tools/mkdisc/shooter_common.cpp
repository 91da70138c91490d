/*
 * Makes the shooter's shared shot models and effect pictures and adds them to the disc tree. The
 * shooter's own tables supply the model offsets, the picture sizes and the pack directory, and the
 * code here fills them with boxes and soft discs. Pictures turns a texture table into images,
 * which go either into a texture pack or into a plain image file.
 */
#include "tools/mkdisc/shooter_common.h"

#include <cmath>

#include "shooter/data/common_assets.h"
#include "shooter/data/shot_tables.h"
#include "tools/image/image_writer.h"
#include "tools/mkdisc/pack_layout.h"
#include "tools/mkdisc/shapes.h"
#include "tools/mkdisc/shooter_packs.h"

namespace mkdisc {

namespace {

constexpr int kPlayerShotKinds = 13;

// Player shots are long cyan bolts, enemy bullets small orange blocks, the further objects grey
// blocks.
std::vector<uint8_t> ShotModel(int kind) {
  Mesh m;
  // Kinds 0 to 12 get a bolt 20 long in x and 4 thick, the rest a cube of 8, as Box takes half
  // sizes.
  if (kind < kPlayerShotKinds) m.Box({0, 0, 0}, {10, 2, 2}, {0x40, 0xd0, 0xe0});
  else m.Box({0, 0, 0}, {4, 4, 4}, {0xf0, 0x90, 0x20});
  return m.Bytes();
}

std::vector<uint8_t> ShotModelBlock() {
  std::vector<Piece> pieces;
  // Each model is paired with the offset its table gives. The block takes its size from entry 0 of
  // the pack directory, so it has to stay the first part in ShotPackFile.
  for (int k = 0; k < 32; ++k) pieces.push_back({ShotModelOffsets[k], ShotModel(k)});
  for (uint32_t offset : ShotExtraModelOffsets) {
    Mesh m;
    m.Box({0, 0, 0}, {3, 3, 3}, {0x70, 0x74, 0x80});
    pieces.push_back({offset, m.Bytes()});
  }
  return LayOutBlock(ShotPackEntries[0].size, pieces, "POL_BUL");
}

// A disc of `colour` fading out to a clear edge.
tavw::Image SoftDisc(const TavTexEntry& row, uint32_t colour) {
  tavw::Image im = imagefile::BlankPicture(row, 0);
  const int w = 1 << row.log2Width, h = 1 << row.log2Height;
  const float r = float(w) / 2;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Measured from the pixel's middle, d is 0 at the centre and 1 at the rim. In a picture 64
      // wide, pixel (32, 32) has d = 0.022 and alpha 125. Pixels at or past the rim stay as
      // BlankPicture left them.
      const float d = std::hypot(float(x) + 0.5f - r, float(y) + 0.5f - r) / r;
      if (d >= 1.0f) continue;
      const auto alpha = uint32_t(128.0f * (1.0f - d));
      im.pixels[size_t(y) * size_t(w) + size_t(x)] = (colour & 0x00ffffffu) | (alpha << 24);
    }
  }
  return im;
}

std::vector<tavw::Image> Pictures(const TavTexEntry* table, const std::vector<uint32_t>& colours) {
  std::vector<tavw::Image> out;
  // The table must close with an end row, which stops the loop, and the colour list must not be
  // empty. Colours repeat when the table is longer: with seven colours, picture 7 takes the first
  // again.
  for (size_t i = 0; !nlTexIsEndRow(table[i]); ++i) out.push_back(SoftDisc(table[i], colours[i % colours.size()]));
  return out;
}

const std::vector<uint32_t> kEffectColours = {0xf8f8f8, 0x40b0f8, 0x30d8f8, 0x3060f0, 0x808080,
                                              0xf8d040, 0x60f060};

}  // namespace

std::vector<uint8_t> ShotPackFile() {
  return PackForDirectory(
      ShotPackEntries, ShotPackNames, kShotPackEntries,
      {ShotModelBlock(), TexturePackForTable(ShotTextureTable, Pictures(ShotTextureTable, {0xf8f0c0}))},
      "BULLET");
}

std::vector<uint8_t> EffectPackFile() {
  return TexturePackForTable(EffectTextureTable, Pictures(EffectTextureTable, kEffectColours));
}

std::vector<uint8_t> BuiltInTexturePackFile() {
  return TexturePackForTable(BuiltInTextureTable, Pictures(BuiltInTextureTable, {0x40a0f8}));
}

void AddShooterCommonAssets(DiscTree* tree) {
  tree->Add("TELVO\\ETC00\\BULLET.BIN", ShotPackFile());
  const struct {
    const char* path;
    const TavTexEntry* table;
    uint32_t colour;
  } pictures[] = {
      {"cdrom0:\\TELVO\\ETC\\BIN\\LASER.BIN;1", LaserImageTable, 0x40d0f8},
      {"cdrom0:\\TELVO\\ETC\\BIN\\WIDE_B.BIN;1", WideImageTable, 0xf860c0},
      {"cdrom0:\\TELVO\\ETC\\BIN\\FIRE.BIN;1", FireImageTable, 0x2080f8},
  };
  // All pictures of one of these tables share its single colour.
  for (const auto& p : pictures)
    tree->Add(DiscPathOf(p.path), imagefile::Write(p.table, Pictures(p.table, {p.colour})));
  tree->Add(DiscPathOf("cdrom0:\\TELVO\\ETC\\BIN\\SCN1.BIN;1"), EffectPackFile());
  tree->Add(DiscPathOf("cdrom0:\\TELVO\\ETC\\BIN\\SSOTHER.BIN;1"), BuiltInTexturePackFile());
}

}  // namespace mkdisc
