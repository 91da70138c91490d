/*
 * Checks where each pixel format puts its pixels in local memory, and that transfers move data
 * through those layouts intact. The tables give the order inside a block; the first layout test
 * compares them with the address functions, and the cross-format transfer tests search them to
 * predict what one format reads after another has written. Upload and Download set the buffer,
 * position and size registers before TRXDIR, which starts the transfer with the values then in
 * place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gs/gs.h"
#include "platform/gs/local_memory.h"
#include "platform/gs/regs.h"

namespace gs {
namespace {

// The hardware's arrangement inside the first block, as the console's documentation tabulates it.
// PSMCT32: word of pixel (x, y) of an 8 x 8 block.
const int kCt32[8][8] = {
    {0, 1, 4, 5, 8, 9, 12, 13},         {2, 3, 6, 7, 10, 11, 14, 15},
    {16, 17, 20, 21, 24, 25, 28, 29},   {18, 19, 22, 23, 26, 27, 30, 31},
    {32, 33, 36, 37, 40, 41, 44, 45},   {34, 35, 38, 39, 42, 43, 46, 47},
    {48, 49, 52, 53, 56, 57, 60, 61},   {50, 51, 54, 55, 58, 59, 62, 63}};
// PSMT8: byte of pixel (x, y), rows 0-7 of a 16 x 16 block.
const int kT8[8][16] = {
    {0, 4, 16, 20, 32, 36, 48, 52, 2, 6, 18, 22, 34, 38, 50, 54},
    {8, 12, 24, 28, 40, 44, 56, 60, 10, 14, 26, 30, 42, 46, 58, 62},
    {33, 37, 49, 53, 1, 5, 17, 21, 35, 39, 51, 55, 3, 7, 19, 23},
    {41, 45, 57, 61, 9, 13, 25, 29, 43, 47, 59, 63, 11, 15, 27, 31},
    {96, 100, 112, 116, 64, 68, 80, 84, 98, 102, 114, 118, 66, 70, 82, 86},
    {104, 108, 120, 124, 72, 76, 88, 92, 106, 110, 122, 126, 74, 78, 90, 94},
    {65, 69, 81, 85, 97, 101, 113, 117, 67, 71, 83, 87, 99, 103, 115, 119},
    {73, 77, 89, 93, 105, 109, 121, 125, 75, 79, 91, 95, 107, 111, 123, 127}};
// PSMT4: nibble of pixel (x, y), rows 0 and 2 of a 32 x 16 block.
const int kT4Row0[32] = {0, 8, 32, 40, 64, 72, 96, 104, 2, 10, 34, 42, 66, 74, 98, 106,
                         4, 12, 36, 44, 68, 76, 100, 108, 6, 14, 38, 46, 70, 78, 102, 110};
// Row 2 is row 0 with the halves of each group of eight swapped and one added: nibble 0 at x 0 in
// row 0 becomes nibble 1 at x 4 here.
const int kT4Row2[32] = {65, 73, 97, 105, 1, 9, 33, 41, 67, 75, 99, 107, 3, 11, 35, 43,
                         69, 77, 101, 109, 5, 13, 37, 45, 71, 79, 103, 111, 7, 15, 39, 47};

// The tables are indexed [y][x] while the address functions take x before y. Base 0 makes the
// returned address equal the offset inside the block.
TEST(LocalMemoryLayout, InsideTheFirstBlock) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(LocalMemory::WordAddr32(0, 1, x, y), uint32_t(kCt32[y][x]));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(LocalMemory::ByteAddr8(0, 2, x, y), uint32_t(kT8[y][x])) << x << "," << y;
  for (int x = 0; x < 32; ++x) {
    EXPECT_EQ(LocalMemory::NibbleAddr4(0, 2, x, 0), uint32_t(kT4Row0[x])) << x;
    EXPECT_EQ(LocalMemory::NibbleAddr4(0, 2, x, 2), uint32_t(kT4Row2[x])) << x;
  }
}

// One expected address at a block or page boundary. A block is 256 bytes, which is 64 words, 128
// halfwords, 256 bytes or 512 nibbles, hence the factors in the table below.
struct BlockCase {
  const char* name;
  // Takes base block, buffer width, x and y, so one loop can run the functions of every format
  // listed.
  uint32_t (*addr)(uint32_t, uint32_t, uint32_t, uint32_t);
  // The width bw counts 64 pixels: 10 means 640.
  uint32_t bw, x, y;
  uint32_t expected;  // in the format's unit
};

// Page steps depend on the page width. A PSMCT32 page is 64 x 32, so with bw 10 going down 32
// lines skips 10 pages of 2048 words. A PSMT8 page is 128 x 64, so bw 4 holds two pages and going
// down 64 lines skips 2 * 8192 bytes. The depth cases match the colour block number XOR 24: 0
// becomes 24 and 16 becomes 8.
TEST(LocalMemoryLayout, BlocksAndPages) {
  const BlockCase cases[] = {
      {"ct32 block 1", LocalMemory::WordAddr32, 1, 8, 0, 1 * 64},
      {"ct32 block 2", LocalMemory::WordAddr32, 1, 0, 8, 2 * 64},
      {"ct32 block 4", LocalMemory::WordAddr32, 1, 16, 0, 4 * 64},
      {"ct32 block 8", LocalMemory::WordAddr32, 1, 0, 16, 8 * 64},
      {"ct32 block 16", LocalMemory::WordAddr32, 1, 32, 0, 16 * 64},
      {"ct32 page 1 right", LocalMemory::WordAddr32, 10, 64, 0, 2048},
      {"ct32 page row", LocalMemory::WordAddr32, 10, 0, 32, 10 * 2048},
      {"z32 block 0 is 24", LocalMemory::WordAddr32Z, 1, 0, 0, 24 * 64},
      {"z32 block 16 is 8", LocalMemory::WordAddr32Z, 1, 32, 0, 8 * 64},
      {"ct16 high half", LocalMemory::HalfAddr16, 1, 8, 0, 1},
      {"ct16 x1", LocalMemory::HalfAddr16, 1, 1, 0, 2},
      {"ct16 block 1 below", LocalMemory::HalfAddr16, 1, 0, 8, 128},
      {"ct16 block 2 right", LocalMemory::HalfAddr16, 1, 16, 0, 2 * 128},
      {"ct16 block 8", LocalMemory::HalfAddr16, 1, 32, 0, 8 * 128},
      {"ct16s block 16", LocalMemory::HalfAddr16S, 1, 32, 0, 16 * 128},
      {"ct16s block 8 below", LocalMemory::HalfAddr16S, 1, 0, 16, 8 * 128},
      {"z16 block 24", LocalMemory::HalfAddr16Z, 1, 0, 0, 24 * 128},
      {"z16s block 8", LocalMemory::HalfAddr16SZ, 1, 32, 0, 8 * 128},
      {"t8 block 1", LocalMemory::ByteAddr8, 2, 16, 0, 256},
      {"t8 block 2", LocalMemory::ByteAddr8, 2, 0, 16, 512},
      {"t8 page 1 (bw 4)", LocalMemory::ByteAddr8, 4, 128, 0, 8192},
      {"t8 page row (bw 4)", LocalMemory::ByteAddr8, 4, 0, 64, 2 * 8192},
      {"t4 block 2", LocalMemory::NibbleAddr4, 2, 32, 0, 2 * 512},
      {"t4 block 1", LocalMemory::NibbleAddr4, 2, 0, 16, 512},
      {"t4 page 1 (bw 4)", LocalMemory::NibbleAddr4, 4, 128, 0, 16384},
  };
  for (const BlockCase& c : cases) EXPECT_EQ(c.addr(0, c.bw, c.x, c.y), c.expected) << c.name;
}

// Block 0x3fff is the last of 16384, and x 8 lies one block further: word 0x4000 * 64 = 0x100000
// wraps to 0. The pixel write must wrap the same way as the bare address function.
TEST(LocalMemoryLayout, AddressesWrapAtFourMegabytes) {
  // The last block plus one block is block 0.
  EXPECT_EQ(LocalMemory::WordAddr32(0x3fff, 1, 8, 0), 0u);
  LocalMemory mem;
  mem.WritePixel(kPSMCT32, 0x3fff, 1, 8, 0, 0x12345678);
  EXPECT_EQ(mem.Word(0), 0x12345678u);
}

// Local memory reads zero when made and after every power-on, whatever was written before, and
// works as before afterwards.
TEST(LocalMemoryLayout, ZeroWhenMadeAndAfterPowerOn) {
  Gs gs;
  // Taken once and used across the power-ons, so the test also needs the Gs to keep the same
  // memory object.
  LocalMemory& mem = gs.memory();
  // The first word, one inside and the last, so a clear that stops short of the end is noticed.
  const uint32_t words[] = {0, 0x1234, LocalMemory::kBytes / 4 - 1};
  // Round 0 checks the state after construction, round 1 the state after a power-on over written
  // words.
  for (int round = 0; round < 2; ++round) {
    for (uint32_t a : words) EXPECT_EQ(mem.Word(a), 0u) << "round " << round << " word " << a;
    for (uint32_t a : words) mem.SetWord(a, 0xdeadbeef);
    for (uint32_t a : words) EXPECT_EQ(mem.Word(a), 0xdeadbeefu);
    gs.PowerOn();
  }
  // The probes above sample three words; this scan after the second power-on covers every byte.
  const uint8_t* b = mem.bytes();
  EXPECT_TRUE(std::all_of(b, b + LocalMemory::kBytes, [](uint8_t v) { return v == 0; }));
}

// Writes words to a Gs through a host-to-local transfer.
void Upload(Gs& gs, uint32_t psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w,
            uint32_t h, const std::vector<uint64_t>& words) {
  // The destination goes in the last three arguments; the source half is unused in this direction.
  gs.WriteRegister(kBITBLTBUF, MakeBitbltbuf(0, 0, 0, bp, bw, psm));
  gs.WriteRegister(kTRXPOS, MakeTrxpos(0, 0, x, y));
  gs.WriteRegister(kTRXREG, MakeTrxreg(w, h));
  // Direction 0 is host to local. It must follow the other three writes because it starts the
  // transfer.
  gs.WriteRegister(kTRXDIR, 0);
  // The count is in 64-bit words. An empty vector leaves the transfer started but unfed.
  gs.WriteImage(words.data(), words.size());
}

// Reads a rectangle back through a local-to-host transfer, with the source in the first half of
// each register. The result is whole 64-bit words, so its end may hold padding beyond the last
// pixel.
std::vector<uint64_t> Download(Gs& gs, uint32_t psm, uint32_t bp, uint32_t bw, uint32_t x,
                               uint32_t y, uint32_t w, uint32_t h) {
  gs.WriteRegister(kBITBLTBUF, MakeBitbltbuf(bp, bw, psm, 0, 0, 0));
  gs.WriteRegister(kTRXPOS, MakeTrxpos(x, y, 0, 0));
  gs.WriteRegister(kTRXREG, MakeTrxreg(w, h));
  gs.WriteRegister(kTRXDIR, 1);
  // The pending count is known once TRXDIR has started the transfer, so the buffer can't be sized
  // earlier.
  std::vector<uint64_t> out(gs.PendingReadWords());
  EXPECT_EQ(gs.ReadImage(out.data(), out.size()), out.size());
  EXPECT_EQ(gs.PendingReadWords(), 0u);
  return out;
}

TEST(Transfers, Ct32WrittenReadAsT8) {
  // Each 32-bit pixel of a 16 x 16 area holds its coordinates in every byte lane, so a PSMT8
  // read tells which word and which byte of it each 8-bit pixel comes from.
  Gs gs;
  std::vector<uint64_t> words;
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 16; x += 2) {
      auto px = [&](uint32_t xx) {
        uint32_t v = 0;
        // Each byte holds lane, y and x as 2, 3 and 3 bits: lane 1 of pixel (5, 2) is 64 + 16 + 5
        // = 0x55. Just the low three bits of x and y fit, so the pattern repeats in each 8 x 8
        // block and tells the place inside a block, not which block.
        for (uint32_t b = 0; b < 4; ++b) v |= ((b << 6) | (y << 3 & 0x38) | (xx & 7)) << (8 * b);
        return v;
      };
      // Two 32-bit pixels share a 64-bit word, the left one in the low half.
      words.push_back(uint64_t{px(x)} | uint64_t{px(x + 1)} << 32);
    }
  }
  Upload(gs, kPSMCT32, 0, 1, 0, 0, 8, 32, {});  // a transfer that is never fed changes nothing
  Upload(gs, kPSMCT32, 0, 1, 0, 0, 16, 16, words);
  // PSMCT32 pixels (0..7, 0..7) make block 0; T8 with bw 2 reads block 0 as its first 16 x 16.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      int byte = kT8[y][x];
      // For example, T8 pixel (0, 2) is byte 33, so word 8, lane 1. Word 8 is PSMCT32 pixel (4,
      // 0), and the expected value is 64 + 4 = 68.
      int word = byte / 4, lane = byte % 4;
      int wx = -1, wy = -1;
      // Finds the pixel that owns the word. The largest byte here is 127, so word is at most 31
      // and is found in the first four rows.
      for (int yy = 0; yy < 8; ++yy)
        for (int xx = 0; xx < 8; ++xx)
          if (kCt32[yy][xx] == word) { wx = xx; wy = yy; }
      uint32_t expected = uint32_t(lane << 6 | wy << 3 | wx);
      EXPECT_EQ(gs.memory().ReadPixel(kPSMT8, 0, 2, x, y), expected) << x << "," << y;
    }
  }
}

TEST(Transfers, T4WrittenReadAsCt32) {
  // Nibble n of the first PSMT4 row lands in word kT4Row0[x] / 8, nibble kT4Row0[x] % 8.
  Gs gs;
  std::vector<uint64_t> words(2, 0);
  // The leftmost pixel takes the lowest nibble: x 17 goes to word 1, shifted by 4, with value 1.
  // Values repeat after 16 pixels because a nibble holds no more.
  for (int x = 0; x < 32; ++x) words[size_t(x / 16)] |= uint64_t(x & 0xf) << (4 * (x % 16));
  Upload(gs, kPSMT4, 0, 2, 0, 0, 32, 1, words);
  for (int x = 0; x < 32; ++x) {
    // For example, x 9 is nibble 10, so word 1, nibble 2: the value 9 appears in bits 8-11 of
    // PSMCT32 pixel (1, 0).
    int nib = kT4Row0[x];
    int word = nib / 8;
    int wx = 0, wy = 0;
    for (int yy = 0; yy < 8; ++yy)
      for (int xx = 0; xx < 8; ++xx)
        if (kCt32[yy][xx] == word) { wx = xx; wy = yy; }
    uint32_t v = gs.memory().ReadPixel(kPSMCT32, 0, 1, wx, wy);
    EXPECT_EQ((v >> (4 * (nib % 8))) & 0xf, uint32_t(x & 0xf)) << x;
  }
}

TEST(Transfers, T8HAndT4HShareTheTopByteOfCt24) {
  Gs gs;
  LocalMemory& m = gs.memory();
  // The 24-bit formats use bits 0-23 of the word, leaving bits 24-31 for the H formats.
  m.WritePixel(kPSMCT24, 0, 1, 3, 2, 0xabcdef);
  m.WritePixel(kPSMT8H, 0, 1, 3, 2, 0x5a);
  EXPECT_EQ(m.ReadPixel(kPSMCT32, 0, 1, 3, 2), 0x5aabcdefu);
  // 4HH is bits 28-31 and 4HL bits 24-27, so together they replace 0x5a with 0x17 and neither may
  // disturb the other.
  m.WritePixel(kPSMT4HH, 0, 1, 3, 2, 0x1);
  m.WritePixel(kPSMT4HL, 0, 1, 3, 2, 0x7);
  EXPECT_EQ(m.ReadPixel(kPSMCT32, 0, 1, 3, 2), 0x17abcdefu);
  // Clearing the colour must keep the top byte, the reverse of the checks above.
  m.WritePixel(kPSMCT24, 0, 1, 3, 2, 0);
  EXPECT_EQ(m.ReadPixel(kPSMT8H, 0, 1, 3, 2), 0x17u);
}

TEST(Transfers, RoundTripEveryFormat) {
  const uint32_t formats[] = {kPSMCT32, kPSMCT24, kPSMCT16, kPSMCT16S, kPSMT8, kPSMT4, kPSMT8H,
                              kPSMT4HL, kPSMT4HH, kPSMZ32, kPSMZ24, kPSMZ16, kPSMZ16S};
  for (uint32_t psm : formats) {
    // A new Gs for each format, so data left by the previous one can't make a failed write look
    // right.
    Gs gs;
    const uint32_t w = 10, h = 7;  // odd sizes: 24-bit pixels straddle words, 4-bit ones bytes
    // Rounds up to whole bytes and then whole words: 70 pixels take 210 bytes or 27 words at 24
    // bits, and 35 bytes or 5 words at 4 bits.
    size_t bytes = (size_t(w) * h * uint32_t(BitsPerPixel(psm)) + 7) / 8;
    std::vector<uint64_t> words((bytes + 7) / 8, 0);
    uint8_t* p = reinterpret_cast<uint8_t*>(words.data());
    // The odd factor gives 256 different bytes before the pattern repeats, so shifted or swapped
    // data shows up.
    for (size_t i = 0; i < bytes; ++i) p[i] = uint8_t(i * 37 + 11);
    // Starting at (5, 3) puts the rectangle off the block grid, so its edges cut through blocks.
    Upload(gs, psm, 64, 2, 5, 3, w, h, words);
    std::vector<uint64_t> back = Download(gs, psm, 64, 2, 5, 3, w, h);
    // Stops here on a size mismatch, since the loop below would otherwise index past a short
    // result.
    ASSERT_EQ(back.size(), words.size()) << psm;
    const uint8_t* q = reinterpret_cast<const uint8_t*>(back.data());
    // Compares the pixel bytes alone; the padding in the last word is left out.
    for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(q[i], p[i]) << "psm " << psm << " byte " << i;
  }
}

TEST(Transfers, LocalToLocalOverlapWithDirection) {
  // Moving a row right by one pixel over itself needs the right-to-left direction.
  Gs gs;
  LocalMemory& m = gs.memory();
  for (uint32_t x = 0; x < 8; ++x) m.WritePixel(kPSMCT32, 0, 1, x, 0, x + 1);
  gs.WriteRegister(kBITBLTBUF, MakeBitbltbuf(0, 1, kPSMCT32, 0, 1, kPSMCT32));
  // The last argument, 2, selects right to left. Going left to right, pixel 0 would overwrite
  // pixel 1 before it was read, and its value 1 would spread along the row.
  gs.WriteRegister(kTRXPOS, MakeTrxpos(0, 0, 1, 0, 2));
  gs.WriteRegister(kTRXREG, MakeTrxreg(7, 1));
  // Direction 2 copies inside local memory, so no image data follows.
  gs.WriteRegister(kTRXDIR, 2);
  // Pixel x now holds what x - 1 held, which is x. Pixel 0 lies outside the destination and keeps
  // its 1.
  for (uint32_t x = 1; x < 8; ++x) EXPECT_EQ(m.ReadPixel(kPSMCT32, 0, 1, x, 0), x) << x;
  EXPECT_EQ(m.ReadPixel(kPSMCT32, 0, 1, 0, 0), 1u);
}

TEST(Transfers, ImageDataWithoutTransferIsDropped) {
  Gs gs;
  uint64_t w = ~uint64_t{0};
  gs.WriteImage(&w, 1);
  // HWREG is the register route for the same image data, so it must drop the word as WriteImage
  // does.
  gs.WriteRegister(kHWREG, w);
  for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(gs.memory().Word(i), 0u);
}

}  // namespace
}  // namespace gs
