// The image writer: records laid out by the table (image offsets, GS blocks), pictures stored
// bottom row first, and refusals of pictures that do not fit their rows.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "shooter/data/image_tables.h"
#include "tools/image/image_writer.h"

namespace {

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

tavw::Image Picture(const TavTexEntry& row, uint32_t colour) {
  tavw::Image im;
  im.format = row.format;
  im.log2Width = row.log2Width;
  im.log2Height = row.log2Height;
  im.pixels.assign(size_t(1) << (row.log2Width + row.log2Height), colour);
  return im;
}

// The built-in HUD table puts its second picture at block 16 and image offset 0x4000: not where
// the pack writer alone would put them.
TEST(ImageWriter, RecordsFollowTheTableRows) {
  std::vector<tavw::Image> pics = {Picture(HudPictureTable[0], 0xff0000f8),
                                   Picture(HudPictureTable[1], 0xfff80000)};
  pics[1].pixels[0] = 0xff00f800;  // top-left texel of the second picture: green
  const std::vector<uint8_t> file = imagefile::Write(HudPictureTable, pics);
  const uint32_t header = Get32(file, 0);
  for (int i = 0; i < 2; ++i) {
    const size_t rec = kTavPackRecords + kTavRecordSize * size_t(i);
    EXPECT_EQ(Get32(file, rec + kTavRecImageAddr), HudPictureTable[i].imageOffset) << i;
    EXPECT_EQ(Get32(file, rec + kTavRecBitbltHi) & 0x3fff, HudPictureTable[i].blockOffset) << i;
    EXPECT_EQ(Get32(file, rec + kTavRecWidth), 1u << HudPictureTable[i].log2Width) << i;
    EXPECT_EQ(Get32(file, rec + kTavRecHeight), 1u << HudPictureTable[i].log2Height) << i;
  }
  EXPECT_EQ(Get32(file, kTavPackRecords + 2 * kTavRecordSize + 0x10), kTavRecEndMark);
  // 16-bit texels: the first picture's red, the second's blue, and the second's top-left texel
  // at the start of its last row.
  auto texel = [&](uint32_t offset) { return uint32_t(file[header + offset]) | file[header + offset + 1] << 8; };
  EXPECT_EQ(texel(0), 0x801fu);
  EXPECT_EQ(texel(0x4000), 0xfc00u);
  EXPECT_EQ(texel(0x4000 + 31 * 32 * 2), 0x83e0u);
  EXPECT_EQ(file.size(), header + 0x4000 + 32 * 32 * 2);
}

TEST(ImageWriter, PicturesThatDoNotFitTheirRowsAreRefused) {
  const TavTexEntry& row = FadeImageTable[0];
  tavw::Image good = Picture(row, 0x80ffffff);
  tavw::Image wrongFormat = good;
  wrongFormat.format = 2;
  tavw::Image wrongSize = Picture(FontImageTable[0], 0);
  wrongSize.format = row.format;
  const std::vector<std::vector<tavw::Image>> bad = {
      {good},                      // one picture short
      {good, good, good},          // one too many
      {wrongFormat, good},
      {wrongSize, good},
  };
  for (const auto& pics : bad) EXPECT_THROW(imagefile::Write(FadeImageTable, pics), std::invalid_argument);
  EXPECT_NO_THROW(imagefile::Write(FadeImageTable, {good, good}));
}

TEST(ImageWriter, PlaceholderFilesMatchTheirTables) {
  const struct {
    const TavTexEntry* table;
    std::vector<uint8_t> file;
  } files[] = {{FontImageTable, imagefile::WriteFontsFile()},
               {StageNameImageTable, imagefile::WriteStageNameFile()},
               {TestImageTable, imagefile::WriteTestFile()},
               {FadeImageTable, imagefile::WriteFadeFile()}};
  for (const auto& f : files) {
    const int rows = imagefile::TableRows(f.table);
    EXPECT_EQ(Get32(f.file, kTavPackRecords + kTavRecordSize * size_t(rows) + 0x10), kTavRecEndMark);
    for (int i = 0; i < rows; ++i)
      EXPECT_EQ(Get32(f.file, kTavPackRecords + kTavRecordSize * size_t(i) + kTavRecImageAddr),
                f.table[i].imageOffset);
  }
}

}  // namespace
