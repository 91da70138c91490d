#include "tools/mkdisc/shooter_hub.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "shooter/data/hub_tables.h"
#include "tools/image/image_writer.h"
#include "tools/mkdisc/pack_layout.h"
#include "tools/mkdisc/shapes.h"

namespace mkdisc {

namespace {

constexpr Rgb kLockedGrey{0x70, 0x70, 0x78}, kGold{0xf0, 0xc0, 0x30};
// One colour a round.
constexpr Rgb kRoundColour[kHubRounds] = {
    {0x40, 0xd0, 0x50}, {0x40, 0x90, 0xf0}, {0xf0, 0xc0, 0x60}, {0xc0, 0xf0, 0xf8},
    {0x90, 0xd0, 0xf8}, {0xf0, 0x50, 0x30}, {0xb0, 0x90, 0x60}, {0x30, 0x50, 0xc0},
    {0xe0, 0xe0, 0x40}, {0x90, 0x90, 0xa0}, {0xe0, 0x40, 0xc0}, {0xf8, 0x30, 0x30}};
constexpr Rgb kExtraColour[kHubExtraModels] = {
    {0x50, 0xf0, 0xf0}, {0xf0, 0x90, 0x30}, {0xf0, 0x50, 0xa0}, {0x90, 0xf0, 0x50}, {0x60, 0x60, 0x60}};

// A round: a block of its colour on a gold stand (the models lie 5 KB apart in the block).
std::vector<uint8_t> RoundModel(int round) {
  Mesh m;
  m.Box({0, 8, 0}, {24, 20, 12}, kRoundColour[round]);
  m.Box({0, -18, 0}, {16, 4, 14}, kGold);
  return m.Bytes();
}

std::vector<uint8_t> LockedModel() {
  Mesh m;
  m.Box({0, 0, 0}, {22, 18, 10}, kLockedGrey);
  m.Cylinder({0, 22, 0}, 2, 12, 4, 8, kLockedGrey);
  return m.Bytes();
}

// The lab's option items and the "not on offer" model: a box with a ring on top.
std::vector<uint8_t> ExtraModel(int k) {
  Mesh m;
  m.Box({0, 0, 0}, {20, 20, 20}, kExtraColour[k]);
  m.Cylinder({0, 26, 0}, 1, 8, 4, 8, kGold);
  return m.Bytes();
}

std::vector<uint8_t> ChallModelBlock() {
  std::vector<Piece> pieces;
  for (int i = 0; i < kHubRounds; ++i) pieces.push_back({HubRoundModelOffsets[i], RoundModel(i)});
  pieces.push_back({HubRoundModelOffsets[kHubRounds], LockedModel()});
  for (int k = 0; k < kHubExtraModels; ++k) pieces.push_back({HubExtraModelOffsets[k], ExtraModel(k)});
  return LayOutBlock(ChallPackEntries[0].size, pieces, "POL_SHA");
}

// POL_LABO holds what fits its block of the eight offsets (the lab draws none of them).
std::vector<uint8_t> LabModelBlock() {
  std::vector<Piece> pieces;
  for (int k = 0; k < kLabPackModels; ++k) {
    std::vector<uint8_t> bytes = k < 4 ? RoundModel(7 + k) : ExtraModel(k - 4);
    if (LabPackModelOffsets[k] + bytes.size() <= LabPackEntries[0].size)
      pieces.push_back({LabPackModelOffsets[k], std::move(bytes)});
  }
  return LayOutBlock(LabPackEntries[0].size, pieces, "POL_LABO");
}

// A texture pack whose records lie where the table places them in GS memory: written in table
// order, then each record's destination block set from its row. Throws std::logic_error when a
// record's size, format or image offset does not match its row.
std::vector<uint8_t> PlacedTexturePack(const TavTexEntry* table, const std::vector<tavw::Image>& pictures,
                                       uint32_t header) {
  tavw::Pack pack = tavw::WritePack(pictures, header);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const TavTexEntry& want = table[i];
    const TavTexEntry& got = pack.rows[i];
    if (nlTexIsEndRow(want) || got.format != want.format || got.log2Width != want.log2Width ||
        got.log2Height != want.log2Height || got.imageOffset != want.imageOffset ||
        got.bufferWidth != want.bufferWidth)
      throw std::logic_error("hub texture record " + std::to_string(i) + " does not match its row");
    const size_t at = kTavPackRecords + kTavRecordSize * i + kTavRecBitbltHi;
    uint32_t hi;
    std::memcpy(&hi, &pack.file[at], 4);
    hi = (hi & ~0x3fffu) | (want.blockOffset & 0x3fffu);
    std::memcpy(&pack.file[at], &hi, 4);
  }
  if (!nlTexIsEndRow(table[pictures.size()]))
    throw std::logic_error("the hub texture table has more rows than pictures");
  return pack.file;
}

std::vector<tavw::Image> TablePictures(const TavTexEntry* table, uint32_t first, uint32_t step) {
  std::vector<tavw::Image> out;
  uint32_t colour = first;
  for (const TavTexEntry* row = table; !nlTexIsEndRow(*row); ++row, colour += step)
    out.push_back(imagefile::BlankPicture(*row, 0xff000000u | (colour & 0xffffffu)));
  return out;
}

}  // namespace

std::vector<uint8_t> ChallPackFile() {
  return PackForDirectory(ChallPackEntries, ChallPackNames, kChallPackEntries,
                          {ChallModelBlock(),
                           PlacedTexturePack(ChallTextureTable, TablePictures(ChallTextureTable, 0x305080, 0x0a0604),
                                             kChallTextureHeader)},
                          "CHALLE");
}

std::vector<uint8_t> LabPackFile() {
  return PackForDirectory(LabPackEntries, LabPackNames, kLabPackEntries,
                          {LabModelBlock(),
                           PlacedTexturePack(LabTextureTable, TablePictures(LabTextureTable, 0x80a0f0, 0),
                                             kLabTextureHeader)},
                          "LABO");
}

std::vector<tavw::Image> GalleryPictures() {
  // 64 x 64: the corner piece (top left quarter of the first band), the two edge pieces beside
  // it, the arrow icon below, and the button icons in the right of the second band.
  tavw::Image im = imagefile::BlankPicture(GalleryImageTable[0], 0);
  constexpr uint32_t kFrame = 0xfff0d040u, kInner = 0xff803010u, kIcon = 0xff40f0f0u;
  imagefile::FillRect(im, 0, 0, 16, 16, kFrame);
  imagefile::FillRect(im, 6, 6, 16, 16, kInner);
  imagefile::FillRect(im, 16, 0, 32, 16, kFrame);
  imagefile::FillRect(im, 16, 6, 32, 16, kInner);
  imagefile::FillRect(im, 32, 0, 48, 16, kFrame);
  imagefile::FillRect(im, 38, 0, 48, 16, kInner);
  for (int y = 0; y < 16; ++y) imagefile::FillRect(im, 2, 40 + y, 2 + (y < 8 ? y : 15 - y) + 1, 41 + y, kIcon);
  for (int k = 0; k < 4; ++k) imagefile::FillRect(im, 48 + 4 * k, 12, 51 + 4 * k, 16, kIcon);
  return {im};
}

void AddShooterHub(DiscTree* tree) {
  tree->Add(DiscPathOf(kChallPackPath), ChallPackFile());
  tree->Add(DiscPathOf(kLabPackPath), LabPackFile());
  tree->Add(DiscPathOf(kGalleryImagePath), imagefile::Write(GalleryImageTable, GalleryPictures()));
}

}  // namespace mkdisc
