/*
 * Finds where each pixel of a buffer lies in GS memory and reads or writes it there. One table per
 * block order, built at first use, gives the block and the place within it for every pixel of one
 * page; an address is then a page computed from coordinates and buffer width, plus two lookups.
 * ReadPixel and WritePixel pick the address function by format and go through the word, halfword,
 * byte or nibble accessors, which wrap at the end of memory. Formats that share an address
 * function differ only in which bits of the word they touch.
 */
#include "platform/gs/local_memory.h"

#include <cstring>
#include <vector>

#include "platform/core/zeroed_memory.h"
#include "platform/gs/regs.h"

namespace gs {
namespace {

// Block order inside a page, as an offset built from the bits of the block's column (bx) and
// row (by) in the page.
uint32_t Block32(uint32_t bx, uint32_t by) {
  // The bits interleave as bx2 by1 bx1 by0 bx0, so bx = 5, by = 2 gives 16 + 8 + 1 = block 25.
  return (bx & 1) | (bx & 2) << 1 | (bx & 4) << 2 | (by & 1) << 1 | (by & 2) << 2;
}
// Four columns by eight rows here, so by has three bits and bx two: by2 bx1 by1 bx0 by0.
uint32_t Block16(uint32_t bx, uint32_t by) {
  return (bx & 1) << 1 | (bx & 2) << 2 | (by & 1) | (by & 2) << 1 | (by & 4) << 2;
}
// Differs from Block16 in its upper three bits, here bx1 by1 by2: bx = 2, by = 0 is block 16
// rather than 8.
uint32_t Block16S(uint32_t bx, uint32_t by) {
  return (bx & 1) << 1 | (bx & 2) << 3 | (by & 1) | (by & 2) << 2 | (by & 4);
}

// Word of pixel (x, y) inside an 8 x 8 block of 32-bit pixels (4 columns of 8 x 2).
uint32_t InBlock32(uint32_t x, uint32_t y) {
  // Takes x and y below 8. Pixels go in 2 x 2 groups from left to right, 16 words to a row pair:
  // (5, 3) is 16 + 1 + 2 + 8 = word 27.
  return (y >> 1) * 16 + (x & 1) + ((y & 1) << 1) + ((x >> 1) << 2);
}
// Halfword of (x, y) inside a 16 x 8 block: pixel x and x + 8 share the word of the 32-bit
// arrangement at (x & 7, y), low and high half.
uint32_t InBlock16(uint32_t x, uint32_t y) { return 2 * InBlock32(x & 7, y) + (x >> 3); }
// Byte of (x, y) inside a 16 x 16 block: 4 columns of 16 x 4; in every other row pair the two
// halves of the 8-pixel groups are exchanged, alternating by column.
uint32_t InBlock8(uint32_t x, uint32_t y) {
  uint32_t column = y >> 2;
  // The exchange starts with the second row pair in even columns and with the first in odd ones.
  uint32_t swap = ((y >> 1) & 1) ^ (column & 1);
  uint32_t xs = (x & 7) ^ (swap << 2);
  // InBlock32 gets only the low bit of y, as the column's 16 words are added here. For (0, 2) swap
  // is 1, xs is 4, word is 8, and the result is byte 33.
  uint32_t word = column * 16 + InBlock32(xs, y & 1);
  return 4 * word + ((y >> 1) & 1) + 2 * ((x >> 3) & 1);
}
// Nibble of (x, y) inside a 32 x 16 block, the 8-bit scheme with four 8-pixel groups per row.
uint32_t InBlock4(uint32_t x, uint32_t y) {
  uint32_t column = y >> 2;
  uint32_t swap = ((y >> 1) & 1) ^ (column & 1);
  uint32_t xs = (x & 7) ^ (swap << 2);
  // For (0, 4) column is 1, swap is 1 and xs is 4, so word is 16 + 8 = 24 and the nibble 192.
  uint32_t word = column * 16 + InBlock32(xs, y & 1);
  return 8 * word + ((y >> 1) & 1) + 2 * ((x >> 3) & 3);
}

// The arrangement of one format: page and block sizes, and per pixel of a page its block (0 to 31)
// and its unit within that block. in_block needs 16 bits because a block of nibbles has 512 units.
struct Layout {
  uint32_t page_w_shift, page_h_shift;  // page size as powers of two
  uint32_t block_w_shift, block_h_shift;
  bool half_width;                      // pages per row = bw / 2
  uint32_t unit_shift;                  // units per block = 1 << unit_shift
  std::vector<uint8_t> block;           // [y][x] in the page
  std::vector<uint16_t> in_block;

  // For the 32-bit layout with bp 0, bw 10, pixel (70, 40) is in page 1 x 10 + 1 = 11, block 2 of
  // it, word 12 of that block: (352 + 2) x 64 + 12 = 22668.
  uint32_t Addr(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) const {
    x &= 2047;
    y &= 2047;
    // Pages of these formats are 128 pixels wide while bw counts 64, so the lowest bit of an odd
    // bw drops out.
    uint32_t per_row = half_width ? bw >> 1 : bw;
    uint32_t page = (y >> page_h_shift) * per_row + (x >> page_w_shift);
    uint32_t i = ((y & ((1u << page_h_shift) - 1)) << page_w_shift) |
                 (x & ((1u << page_w_shift) - 1));
    // The wrap is applied to the whole block number, so a buffer that runs past the last block
    // goes on at block 0.
    uint32_t blk = (bp + page * 32 + block[i]) & (LocalMemory::kBlocks - 1);
    return (blk << unit_shift) + in_block[i];
  }
};

// Fills both tables for one page by splitting each coordinate into block number and offset within
// the block. block_xor rearranges the finished block order; it must stay below 32 so that blocks
// remain in their page.
template <typename BlockFn, typename InFn>
Layout MakeLayout(uint32_t pws, uint32_t phs, uint32_t bws, uint32_t bhs, bool half,
                  uint32_t unit_shift, BlockFn block_fn, InFn in_fn, uint32_t block_xor) {
  Layout l{pws, phs, bws, bhs, half, unit_shift, {}, {}};
  uint32_t w = 1u << pws, h = 1u << phs;
  l.block.resize(w * h);
  l.in_block.resize(w * h);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      l.block[y * w + x] = static_cast<uint8_t>(block_fn(x >> bws, y >> bhs) ^ block_xor);
      l.in_block[y * w + x] = static_cast<uint16_t>(
          in_fn(x & ((1u << bws) - 1), y & ((1u << bhs) - 1)));
    }
  }
  return l;
}

// The arguments are the shifts for page width, page height, block width and block height, then
// half_width, unit_shift, the two order functions and block_xor. unit_shift follows from the
// 256-byte block: 64 words, 128 halfwords, 256 bytes or 512 nibbles. The Z layouts use 24, which
// flips the two top bits of the block number, so block 0 trades places with 24 and block 7 with
// 31.
struct Layouts {
  Layout ct32 = MakeLayout(6, 5, 3, 3, false, 6, Block32, InBlock32, 0);
  Layout z32 = MakeLayout(6, 5, 3, 3, false, 6, Block32, InBlock32, 24);
  Layout ct16 = MakeLayout(6, 6, 4, 3, false, 7, Block16, InBlock16, 0);
  Layout ct16s = MakeLayout(6, 6, 4, 3, false, 7, Block16S, InBlock16, 0);
  Layout z16 = MakeLayout(6, 6, 4, 3, false, 7, Block16, InBlock16, 24);
  Layout z16s = MakeLayout(6, 6, 4, 3, false, 7, Block16S, InBlock16, 24);
  Layout t8 = MakeLayout(7, 6, 4, 4, true, 8, Block32, InBlock8, 0);
  Layout t4 = MakeLayout(7, 7, 5, 4, true, 9, Block16, InBlock4, 0);
};

// A function-local static is initialized once even when several threads come first together;
// afterwards the tables are only read.
const Layouts& L() {
  static const Layouts layouts;
  return layouts;
}

}  // namespace

bool IsKnownPsm(uint32_t psm) { return BitsPerPixel(psm) != 0; }

// Counts the bits that belong to the pixel, not the space it takes: PSMCT24 and PSMT8H give 24 and
// 8 although each pixel has a 32-bit word to itself. 0 marks an unknown format, which IsKnownPsm
// relies on.
int BitsPerPixel(uint32_t psm) {
  switch (psm) {
    case kPSMCT32: case kPSMZ32: return 32;
    case kPSMCT24: case kPSMZ24: return 24;
    case kPSMCT16: case kPSMCT16S: case kPSMZ16: case kPSMZ16S: return 16;
    case kPSMT8: case kPSMT8H: return 8;
    case kPSMT4: case kPSMT4HL: case kPSMT4HH: return 4;
    default: return 0;
  }
}

// The memory comes from the host zeroed, and clearing hands its used pages back, so a machine
// start costs only the pages that are drawn into.
LocalMemory::LocalMemory() : bytes_(platform::MapZeroed(kBytes, "GS local memory")) {}
LocalMemory::~LocalMemory() { platform::UnmapZeroed(bytes_, kBytes); }
void LocalMemory::Clear() { platform::ClearZeroed(bytes_, kBytes); }

uint32_t LocalMemory::WordAddr32(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
  return L().ct32.Addr(bp, bw, x, y);
}
uint32_t LocalMemory::WordAddr32Z(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
  return L().z32.Addr(bp, bw, x, y);
}
uint32_t LocalMemory::HalfAddr16(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
  return L().ct16.Addr(bp, bw, x, y);
}
uint32_t LocalMemory::HalfAddr16S(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
  return L().ct16s.Addr(bp, bw, x, y);
}
uint32_t LocalMemory::HalfAddr16Z(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
  return L().z16.Addr(bp, bw, x, y);
}
uint32_t LocalMemory::HalfAddr16SZ(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
  return L().z16s.Addr(bp, bw, x, y);
}
uint32_t LocalMemory::ByteAddr8(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
  return L().t8.Addr(bp, bw, x, y);
}
uint32_t LocalMemory::NibbleAddr4(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) {
  return L().t4.Addr(bp, bw, x, y);
}

// Masking the byte offset keeps it a multiple of 4, so the copy can't run past the end of memory;
// memcpy avoids aliasing trouble with the byte array.
uint32_t LocalMemory::Word(uint32_t a) const {
  uint32_t v;
  std::memcpy(&v, bytes_ + ((a * 4) & (kBytes - 1)), 4);
  return v;
}
void LocalMemory::SetWord(uint32_t a, uint32_t value) {
  std::memcpy(bytes_ + ((a * 4) & (kBytes - 1)), &value, 4);
}
uint16_t LocalMemory::Half(uint32_t a) const {
  uint16_t v;
  std::memcpy(&v, bytes_ + ((a * 2) & (kBytes - 1)), 2);
  return v;
}
void LocalMemory::SetHalf(uint32_t a, uint16_t value) {
  std::memcpy(bytes_ + ((a * 2) & (kBytes - 1)), &value, 2);
}
// Even addresses are the low half of a byte: nibble 3 is the high half of byte 1.
uint8_t LocalMemory::Nibble(uint32_t a) const {
  uint8_t b = bytes_[(a >> 1) & (kBytes - 1)];
  return (a & 1) ? b >> 4 : b & 0xf;
}
// Rewrites the whole byte to keep the neighbouring nibble, so two threads must not write the two
// halves of one byte at the same time.
void LocalMemory::SetNibble(uint32_t a, uint8_t value) {
  uint8_t& b = bytes_[(a >> 1) & (kBytes - 1)];
  b = (a & 1) ? static_cast<uint8_t>((b & 0x0f) | (value & 0xf) << 4)
              : static_cast<uint8_t>((b & 0xf0) | (value & 0xf));
}

uint32_t LocalMemory::ReadPixel(uint32_t psm, uint32_t bp, uint32_t bw, uint32_t x,
                                uint32_t y) const {
  switch (psm) {
    case kPSMCT32: return Word(WordAddr32(bp, bw, x, y));
    case kPSMCT24: return Word(WordAddr32(bp, bw, x, y)) & 0xffffff;
    case kPSMZ32: return Word(WordAddr32Z(bp, bw, x, y));
    case kPSMZ24: return Word(WordAddr32Z(bp, bw, x, y)) & 0xffffff;
    case kPSMCT16: return Half(HalfAddr16(bp, bw, x, y));
    case kPSMCT16S: return Half(HalfAddr16S(bp, bw, x, y));
    case kPSMZ16: return Half(HalfAddr16Z(bp, bw, x, y));
    case kPSMZ16S: return Half(HalfAddr16SZ(bp, bw, x, y));
    case kPSMT8: return Byte(ByteAddr8(bp, bw, x, y));
    case kPSMT4: return Nibble(NibbleAddr4(bp, bw, x, y));
    case kPSMT8H: return Word(WordAddr32(bp, bw, x, y)) >> 24;
    case kPSMT4HL: return (Word(WordAddr32(bp, bw, x, y)) >> 24) & 0xf;
    case kPSMT4HH: return Word(WordAddr32(bp, bw, x, y)) >> 28;
    default: return 0;
  }
}

void LocalMemory::WritePixel(uint32_t psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y,
                             uint32_t v) {
  switch (psm) {
    case kPSMCT32: SetWord(WordAddr32(bp, bw, x, y), v); break;
    case kPSMZ32: SetWord(WordAddr32Z(bp, bw, x, y), v); break;
    case kPSMCT24: case kPSMZ24: {
      uint32_t a = psm == kPSMCT24 ? WordAddr32(bp, bw, x, y) : WordAddr32Z(bp, bw, x, y);
      // The top byte stays, as it may hold PSMT8H, PSMT4HL or PSMT4HH pixels of the same words:
      // writing 0x445566 over 0xaa112233 leaves 0xaa445566.
      SetWord(a, (Word(a) & 0xff000000u) | (v & 0xffffff));
      break;
    }
    case kPSMCT16: SetHalf(HalfAddr16(bp, bw, x, y), static_cast<uint16_t>(v)); break;
    case kPSMCT16S: SetHalf(HalfAddr16S(bp, bw, x, y), static_cast<uint16_t>(v)); break;
    case kPSMZ16: SetHalf(HalfAddr16Z(bp, bw, x, y), static_cast<uint16_t>(v)); break;
    case kPSMZ16S: SetHalf(HalfAddr16SZ(bp, bw, x, y), static_cast<uint16_t>(v)); break;
    case kPSMT8: SetByte(ByteAddr8(bp, bw, x, y), static_cast<uint8_t>(v)); break;
    case kPSMT4: SetNibble(NibbleAddr4(bp, bw, x, y), static_cast<uint8_t>(v)); break;
    case kPSMT8H: {
      uint32_t a = WordAddr32(bp, bw, x, y);
      SetWord(a, (Word(a) & 0x00ffffffu) | (v & 0xff) << 24);
      break;
    }
    case kPSMT4HL: {
      uint32_t a = WordAddr32(bp, bw, x, y);
      // Only bits 24-27 change; the PSMT4HH index above them and the 24 colour bits below survive.
      SetWord(a, (Word(a) & 0xf0ffffffu) | (v & 0xf) << 24);
      break;
    }
    case kPSMT4HH: {
      uint32_t a = WordAddr32(bp, bw, x, y);
      SetWord(a, (Word(a) & 0x0fffffffu) | (v & 0xf) << 28);
      break;
    }
    default: break;
  }
}

}  // namespace gs
