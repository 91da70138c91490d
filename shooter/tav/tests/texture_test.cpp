// Texture packs: relocation and its size check, the GIF send read back from GS memory in every
// format the writer makes, and the mip-level placement.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/halt.h"
#include "platform/dma/dmac.h"
#include "platform/gs/regs.h"
#include "shooter/tav/nltexture.h"
#include "shooter/tav/tests/scene_fixture.h"

namespace tavtest {
namespace {

// These tests drive packs from writer to picture: Pattern makes an image, tavw::WritePack turns it
// into a file and a row table, Place puts the file in emulated memory, and nlTexRelocate patches
// its records before SendPack sends them. The results are read back either as record words,
// through RecWord, or as pixels and palette entries in GS memory. Relocation has to come before
// the send, because it writes the block addresses and image addresses the send uses. GS addresses
// count blocks of 256 bytes, hence the divisions of kTexBase. The GetBlockSize tests are plain
// arithmetic and need no scene.
uint32_t RecWord(void* pack, uint32_t record, uint32_t off) {
  return ee::Load<uint32_t>(ee::AddrOf(pack) + kTavPackRecords + kTavRecordSize * record + off);
}

// Makes each value depend on its position, so that a shifted or wrongly ordered image reads back
// differently. Sizes are log2, and direct-colour images must stay within 32 a side: x * 8 reaches
// 248 at x = 31 and would spill into green at 32.
tavw::Image Pattern(int format, int lw, int lh) {
  tavw::Image im;
  im.format = format;
  im.log2Width = lw;
  im.log2Height = lh;
  const uint32_t w = 1u << lw, h = 1u << lh;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // A 16 x 16 image uses each of the 256 indices exactly once.
      if (format == 19) im.pixels.push_back((x + 16 * y) & 0xff);
      else if (format == 20) im.pixels.push_back((x + y) & 0xf);
      else im.pixels.push_back(0x80000000u | (x * 8) | (y * 8) << 8 | 0x400000u);
    }
  // Red rises while blue falls, so no two entries are alike: entry 200 is 0x803700c8.
  if (format == 19)
    for (uint32_t i = 0; i < 256; ++i) im.palette.push_back(0x80000000u | i | (255 - i) << 16);
  // Sixteen entries told apart by red alone: entry 9 is 0x80001090.
  if (format == 20)
    for (uint32_t i = 0; i < 16; ++i) im.palette.push_back(0x80000000u | i * 16 | 0x1000u);
  return im;
}

class Textures : public Scene {};

// Relocating twice must give the same records as relocating once. The base is deliberately no
// multiple of 256.
TEST_F(Textures, RelocationAddsTheBaseOnce) {
  tavw::Pack pk = tavw::WritePack({Pattern(0, 4, 4), Pattern(20, 5, 5)}, 0x1000);
  void* pack = Place(pk.file);
  ASSERT_EQ(pk.rows.size(), 4u);  // image, image, palette, end row
  // The second image's block number before relocation; the low 14 bits of this word are
  // BITBLTBUF's DBP field.
  const uint32_t dbp1 = RecWord(pack, 1, kTavRecBitbltHi) & 0x3fff;
  // The second pass finds the flag set by the first and must add nothing.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(nlTexRelocate(kTexBase + 0x1234, pack, pk.rows.data()), 0);
    EXPECT_EQ(ee::Load<uint32_t>(ee::AddrOf(pack) + 4) & kTavPackFlagRelocated, 1u);
    // 0x1f1234 / 256 = 0x1f12, the rest dropped.
    EXPECT_EQ(RecWord(pack, 0, kTavRecBitbltHi) & 0x3fff, 0x1f12u);
    EXPECT_EQ(RecWord(pack, 1, kTavRecBitbltHi) & 0x3fff, 0x1f12u + dbp1);
    // The format shares the word with the block number, so adding the base must not disturb the
    // top byte.
    EXPECT_EQ(RecWord(pack, 1, kTavRecBitbltHi) >> 24, 20u);
    // Three records stand against four rows, since the end row has no image. Image offsets count
    // from 0x1000, the value given to the writer.
    for (uint32_t r = 0; r < 3; ++r)
      EXPECT_EQ(RecWord(pack, r, kTavRecImageAddr), ee::AddrOf(pack) + 0x1000 + pk.rows[r].imageOffset);
  }
}

TEST_F(Textures, PackEndingAtOnceIsLeftUntouched) {
  tavw::Pack pk = tavw::WritePack({Pattern(0, 3, 3)}, 0);
  // Turn the first record into the end marker.
  std::vector<uint8_t> f = pk.file;
  uint32_t mark = kTavRecEndMark;
  // The word at 0x10 of a record is where the end is recognised, so the walk stops before it
  // patches anything.
  std::memcpy(&f[kTavPackRecords + 0x10], &mark, 4);
  void* pack = Place(f);
  const uint32_t hi = RecWord(pack, 0, kTavRecBitbltHi);
  EXPECT_EQ(nlTexRelocate(kTexBase, pack, pk.rows.data()), 0);
  // Nothing was relocated, so the flag stays clear too.
  EXPECT_EQ(ee::Load<uint32_t>(ee::AddrOf(pack) + 4), 0u);
  EXPECT_EQ(RecWord(pack, 0, kTavRecBitbltHi), hi);
}

// An image size a record claims, and whether relocation must halt on it.
struct SizeCase {
  int format;
  uint32_t w, h;
  bool stops;
};

using TexturesDeath = Textures;

// The limit is 0x80000 bytes, and reaching it already halts. 512 x 256 at 4 bytes is exactly
// 524288 and stops, while 512 x 255 is 522240 and passes; 1024 x 1024 at half a byte reaches the
// limit as well.
TEST_F(TexturesDeath, ImageSizeCheck) {
  const SizeCase cases[] = {
      {0, 512, 256, true}, {0, 512, 255, false}, {20, 1024, 1024, true},
      {19, 1024, 511, false}, {19, 1024, 512, true}, {2, 512, 512, true}, {10, 512, 511, false},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << c.w << "x" << c.h);
    // A fresh pack for each case keeps the flag set by a passing case from carrying over. Its real
    // image is only 8 x 8, as the check goes by the record's fields.
    tavw::Pack pk = tavw::WritePack({Pattern(0, 3, 3)}, 0);
    void* pack = Place(pk.file);
    // The record claims a larger image.
    const uint32_t rec = ee::AddrOf(pack) + kTavPackRecords;
    ee::Store<uint32_t>(rec + kTavRecWidth, c.w);
    ee::Store<uint32_t>(rec + kTavRecHeight, c.h);
    // Puts the format in the top byte and clears the block number and buffer width below it.
    ee::Store<uint32_t>(rec + kTavRecBitbltHi, uint32_t(c.format) << 24);
    if (c.stops) {
      char msg[96];
      // The text is matched as a regular expression, so the brackets are escaped.
      std::snprintf(msg, sizeof msg, "FATAL: OVER MAX TEXTURE SIZE type\\[%d\\] size\\[%ux%u\\]",
                    c.format, c.w, c.h);
      // The call runs in a child process, so its halt does not end the test run.
      EXPECT_EXIT(nlTexRelocate(kTexBase, pack, pk.rows.data()),
                  ::testing::ExitedWithCode(platform::kHaltExitCode), msg);
    } else {
      EXPECT_EQ(nlTexRelocate(kTexBase, pack, pk.rows.data()), 0);
    }
  }
}

// Sends one pack per format and compares sampled pixels, then checks the palette by having the GS
// load it.
TEST_F(Textures, SentPacksLandInGsMemory) {
  const tavw::Image ims[] = {Pattern(0, 4, 3), Pattern(2, 4, 4), Pattern(10, 5, 4),
                             Pattern(19, 4, 4), Pattern(20, 5, 4)};
  for (const tavw::Image& im : ims) {
    SCOPED_TRACE(im.format);
    tavw::Pack pk = tavw::WritePack({im}, 0x180);
    void* pack = Place(pk.file);
    nlTexRelocate(kTexBase, pack, pk.rows.data());
    SendPack(pack);
    const TavTexEntry& row = pk.rows[0];
    const uint32_t tbp = kTexBase / 256 + row.blockOffset, bw = uint32_t(row.bufferWidth);
    const uint32_t w = 1u << im.log2Width;
    // Row 7 is the last row of the shortest image, and w - 1 is the right edge.
    for (uint32_t y : {0u, 3u, 7u})
      for (uint32_t x : {0u, 5u, w - 1}) {
        uint32_t v = Gs().memory().ReadPixel(uint32_t(im.format), tbp, bw, x, y);
        uint32_t want = im.pixels[y * w + x];
        // The 16-bit formats keep the top five bits of each colour, and the alpha 0x80 becomes bit
        // 15. The pixel at (5, 3) has r 5, g 3 and b 8, giving 0xa065.
        if (im.format == 2 || im.format == 10) {
          uint32_t r = (want & 0xff) >> 3, g = ((want >> 8) & 0xff) >> 3, b = ((want >> 16) & 0xff) >> 3;
          want = r | g << 5 | b << 10 | 1u << 15;
        }
        EXPECT_EQ(v, want) << x << "," << y;
      }
    if (im.format == 19 || im.format == 20) {
      // The palette row follows, and the CLUT read the way the GS reads it gives each index
      // its colour.
      const TavTexEntry& pal = pk.rows[1];
      // The last argument is CLD: a value of 1 makes the TEX0 write itself load the palette. The
      // texture size given here does not affect that load.
      uint64_t tex0 = gs::MakeTex0(tbp, bw, uint32_t(im.format), 4, 4, 1, 0,
                                   kTexBase / 256 + pal.blockOffset, 0, 0, 0, 1);
      nlDmaStartMFifo();
      TavAdWrite regs[1] = {{tex0, gs::kTEX0_1}};
      nlDmaSendAd(regs, 1);
      // The register write must have gone through before the CLUT is read.
      nlDmaStopMFifo(nullptr, nullptr);
      const uint16_t* clut = Gs().clut();
      // In a 256-colour palette CSM1 stores entries 8 to 15 on the second row, so 9 and 15 expose
      // a palette uploaded in plain order.
      for (uint32_t i : {1u, 9u, 15u}) {
        // A 32-bit entry is split over the CLUT: the low half at i, the high half 256 places on.
        uint32_t c = uint32_t(clut[i]) | uint32_t(clut[i + 256]) << 16;
        EXPECT_EQ(c, im.palette[i]) << "entry " << i;
      }
      // Only the 8-bit format has entries beyond 15.
      if (im.format == 19) {
        uint32_t c = uint32_t(clut[200]) | uint32_t(clut[200 + 256]) << 16;
        EXPECT_EQ(c, im.palette[200]);
      }
    }
  }
}

// Log2 sizes, format and filter given to GetBlockSize, with the level count it must return.
struct LevelCase {
  int lw, lh, format;
  uint32_t filter;
  int levels;
};

// The count does not follow from the size alone: 64 x 64 gives 6 levels in format 0, 3 in format 2
// and 2 in format 20, and filter bits can lower it further.
TEST(GetBlockSizeTest, LevelCounts) {
  const LevelCase cases[] = {
      {6, 6, 0, 0, 6},   {4, 4, 0, 0, 2},   {3, 3, 0, 0, 1},   {2, 2, 0, 0, 0},
      {5, 5, 0, 0, 3},   {6, 6, 2, 0, 3},   {4, 4, 2, 0, 1},   {5, 4, 19, 0, 1},
      {6, 6, 20, 0, 2},  {8, 8, 0, 1u << 5, 5}, {5, 5, 0, 1u << 8, 2}, {6, 6, 0, 0x40, 3},
      {6, 6, 0, 0x60, 3},  {8, 8, 20, 0, 6},
  };
  for (const LevelCase& c : cases) {
    // Entry 0 is the caller's base block; the other six leave room for levels 1 to 6.
    uint32_t lv[7] = {0x100};
    EXPECT_EQ(GetBlockSize(c.lw, c.lh, c.format, 1, c.filter, lv), c.levels)
        << c.lw << "x" << c.lh << " format " << c.format << " filter " << c.filter;
  }
}

TEST(GetBlockSizeTest, LevelAddressesFollowThePageAndBlockLayout) {
  // 64 x 64 in PSMCT32, buffer width 1: pages of 64 x 32, so level 1 at (0, 64) is two pages in.
  uint32_t lv[7] = {0x1000};
  GetBlockSize(6, 6, 0, 1, 0, lv);
  // A page holds 32 blocks, so two pages are 64.
  EXPECT_EQ(lv[1], 0x1000u + 64);
  // Blocks are numbered in an interleaved order within the page, which makes the fifth block
  // across number 16 and not 4.
  EXPECT_EQ(lv[2], 0x1000u + 64 + 16);       // (32, 64): x block 4
  EXPECT_EQ(lv[3], 0x1000u + 64 + 16 + 8);   // (32, 80): y block 2
  EXPECT_EQ(lv[4], 0x1000u + 64 + 16 + 8 + 1);  // (40, 80)
  EXPECT_EQ(lv[5], 0x1000u + 64 + 16 + 8 + 2);  // (32, 88)
  EXPECT_EQ(lv[6], 0x1000u + 64 + 16 + 8 + 3);  // (40, 88)
  // 256 x 128 in PSMT8, buffer width 4: pages of 128 x 64, two pages a row.
  uint32_t l8[7] = {0};
  GetBlockSize(8, 7, 19, 4, 0, l8);
  EXPECT_EQ(l8[1], 4u * 32);       // (0, 128): page row 2
  EXPECT_EQ(l8[2], 5u * 32);       // (128, 128)
}

TEST(GetBlockSizeDeath, OtherFormatsStop) {
  uint32_t lv[7] = {0};
  // Format 1 is outside the formats the function handles, and the message prints it as eight hex
  // digits.
  EXPECT_EXIT(GetBlockSize(6, 6, 1, 1, 0, lv), ::testing::ExitedWithCode(platform::kHaltExitCode),
              "GetBlockSize: type\\[00000001\\] is not support\\.\\.\\.");
}

// The writer places levels and GetBlockSize computes where a material will look for them; this
// test holds the two together.
TEST_F(Textures, MipLevelsAreWhereTheMaterialLooks) {
  tavw::Image im = Pattern(0, 5, 5);
  // Each level is a solid colour: level 1 has 256 pixels of 0x80000010, level 2 has 64 of
  // 0x80000020.
  for (int k = 1; k <= 2; ++k) im.levels.push_back(std::vector<uint32_t>(size_t(1) << (2 * (5 - k)), 0x80000000u | 0x10u * uint32_t(k)));
  tavw::Pack pk = tavw::WritePack({im});
  // The base image, its two levels and the end row.
  ASSERT_EQ(pk.rows.size(), 4u);
  void* pack = Place(pk.file);
  nlTexRelocate(kTexBase, pack, pk.rows.data());
  SendPack(pack);
  uint32_t lv[7] = {kTexBase / 256 + pk.rows[0].blockOffset};
  GetBlockSize(5, 5, 0, pk.rows[0].bufferWidth, 0, lv);
  EXPECT_EQ(Gs().memory().ReadPixel(0, lv[1], 1, 3, 3), 0x80000010u);
  EXPECT_EQ(Gs().memory().ReadPixel(0, lv[2], 1, 7, 7), 0x80000020u);
  EXPECT_EQ(Gs().memory().ReadPixel(0, lv[0], 1, 31, 31), im.pixels[31 * 32 + 31]);
  // Bounds the space used to 32 x 48 texels at 4 bytes, 6144, plus 8192 of slack: 14336 bytes.
  EXPECT_LE(pk.gsBytes, 32u * 48 * 4 + 0x2000);
}

TEST_F(Textures, UploadGroupAndTheLastImage) {
  tavw::Pack pk = tavw::WritePack({Pattern(20, 4, 4)}, 0);
  void* pack = Place(pk.file);
  nlTexRelocate(kTexBase, pack, pk.rows.data());
  const uint32_t rec = ee::AddrOf(pack) + kTavPackRecords;
  // Eight quadwords of emulated memory, of which the group fills five.
  uint32_t* buf = static_cast<uint32_t*>(ee::Static(128, 16));
  EXPECT_EQ(nlTexCheckUpload(rec), 1);
  const uint32_t end = nlTexAddUpload(ee::AddrOf(buf), rec, 1);
  // Two tags for the image record, two for its palette record and one for the flush packet.
  EXPECT_EQ(end - ee::AddrOf(buf), 5u * 16);
  // Word 1 of each quadword is the tag's address; a record's set-up data starts 16 bytes in, after
  // its own tag.
  EXPECT_EQ(buf[1], rec + 16);
  EXPECT_EQ(buf[5], nlTexRecordImage(rec));
  EXPECT_EQ(buf[9], rec + kTavRecordSize + 16);
  EXPECT_EQ(buf[13], nlTexRecordImage(rec + kTavRecordSize));
  EXPECT_EQ(buf[17], nlTexFlushPacket());
  // The same record is now the last image, so it needs no second upload.
  EXPECT_EQ(nlTexCheckUpload(rec), 0);
  EXPECT_EQ(g_tavTexUpload.skipped, 1u);
  EXPECT_EQ(g_tavTexUpload.uploaded, 1u);
}

// A whole pack passes; every kind of damage is named, and a pack cut anywhere before its end
// never passes.
TEST_F(Textures, DamagedPacksAreFoundBeforeAnythingIsRead) {
  tavw::Pack pk = tavw::WritePack({Pattern(0, 3, 3), Pattern(20, 4, 4)}, 0x200);
  const std::vector<uint8_t> whole = pk.file;
  const uint32_t size = uint32_t(whole.size());
  // Offset of the end record, which follows the three image records.
  const uint32_t end = kTavPackRecords + 3 * kTavRecordSize;  // two images and a palette
  auto put = [](std::vector<uint8_t>& f, uint32_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
  struct Case {
    const char* what;
    // Edits a private copy of the file and the rows, so cases cannot affect one another.
    std::function<void(std::vector<uint8_t>&, std::vector<TavTexEntry>&)> damage;
    const char* fault;  // null: whole
  };
  // Clearing the end mark makes record 3 count as one more set-up. The image count 0xffff claims
  // nearly 1 MiB, and the header value 0xfffffff0 is so high that adding an offset of 16 or more
  // would wrap in 32 bits. With the relocated flag set, plain offsets are taken for addresses and
  // fall outside the pack.
  const Case cases[] = {
      {"whole", [](auto&, auto&) {}, nullptr},
      {"no end mark", [&](auto& f, auto&) { put(f, end + 0x10, 0); }, "record 3 is not a set-up"},
      {"cut after the records", [&](auto& f, auto&) { f.resize(end + 0x20); }, "the image of record 0 lies outside"},
      {"end record not a return", [&](auto& f, auto&) { put(f, end, uint32_t(dma::MakeTag(dma::kNext, 0, 0))); },
       "its end record is not a return"},
      {"set-up tag", [&](auto& f, auto&) { put(f, kTavPackRecords + kTavRecordSize, uint32_t(dma::MakeTag(dma::kCnt, 0x7000, 0))); },
       "record 1 is not a set-up and an image reference"},
      {"image tag", [&](auto& f, auto&) { put(f, kTavPackRecords + kTavRecImageTag, uint32_t(dma::MakeTag(dma::kNext, 4, 0))); },
       "record 0 is not a set-up and an image reference"},
      {"image longer than the pack", [&](auto& f, auto&) { put(f, kTavPackRecords + 2 * kTavRecordSize + kTavRecImageTag, uint32_t(dma::MakeTag(dma::kRef, 0xffff, 0))); },
       "the image of record 2 lies outside"},
      {"header past the end", [&](auto& f, auto&) { put(f, 0, 0xfffffff0u); }, "the image of record 0 lies outside"},
      {"row offset past the end", [&](auto&, auto& rows) { rows[1].imageOffset = size; }, "the image of record 1 lies outside"},
      {"relocated flag on raw offsets", [&](auto& f, auto&) { put(f, 4, kTavPackFlagRelocated); }, "the image of record 0 lies outside"},
      {"table shorter than the pack", [&](auto&, auto& rows) { rows[1].format = -1; }, "the image of record 1 lies outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> f = whole;
    std::vector<TavTexEntry> rows = pk.rows;
    c.damage(f, rows);
    const char* fault = nlTexPackFault(Place(f), uint32_t(f.size()), rows.data());
    if (c.fault == nullptr) {
      EXPECT_EQ(fault, nullptr) << fault;
    } else {
      // Stops the test here on null, since the next line builds a string from the pointer.
      ASSERT_NE(fault, nullptr);
      EXPECT_NE(std::string(fault).find(c.fault), std::string::npos) << fault;
    }
  }
  void* pack = Place(whole);
  // Only the stated size shrinks, a quadword at a time from nothing at all; the bytes in memory
  // stay complete.
  for (uint32_t cut = 0; cut < size; cut += 16)
    EXPECT_NE(nlTexPackFault(pack, cut, pk.rows.data()), nullptr) << cut;
  // Relocated once, the pack still passes: its images now hold addresses.
  nlTexRelocate(kTexBase, pack, pk.rows.data());
  EXPECT_EQ(nlTexPackFault(pack, size, pk.rows.data()), nullptr);
}

}  // namespace
}  // namespace tavtest
