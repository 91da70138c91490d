// The GS's 4 MB local memory and the arrangement of pixels in it.
//
// Memory is 512 pages of 8 KB; a page is 32 blocks of 256 bytes; a block is 4 columns of 64
// bytes. Each format lays its pixels into pages, blocks and columns in its own way (PSMCT32 pages
// are 64 x 32 pixels, PSMCT16 64 x 64, PSMT8 128 x 64, PSMT4 128 x 128; the Z formats use their
// own block orders), so that data written in one format and read in another lands exactly where
// it does on the console. Base pointers are in blocks (256 bytes); buffer widths in units of 64
// pixels; addresses wrap at 4 MB and coordinates at 2048.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gs {

class LocalMemory {
 public:
  static constexpr size_t kBytes = 4u << 20;
  static constexpr uint32_t kBlocks = kBytes / 256;

  LocalMemory();
  ~LocalMemory();
  LocalMemory(const LocalMemory&) = delete;
  LocalMemory& operator=(const LocalMemory&) = delete;

  void Clear();
  uint8_t* bytes() { return bytes_; }
  const uint8_t* bytes() const { return bytes_; }

  // Address of pixel (x, y) of a buffer at block `bp` with width `bw` (64-pixel units), in the
  // format's own unit: 32-bit words for the 32- and 24-bit formats and PSMT8H/PSMT4HL/PSMT4HH,
  // 16-bit halfwords for the 16-bit formats, bytes for PSMT8, nibbles for PSMT4.
  static uint32_t WordAddr32(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y);
  static uint32_t WordAddr32Z(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y);
  static uint32_t HalfAddr16(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y);
  static uint32_t HalfAddr16S(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y);
  static uint32_t HalfAddr16Z(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y);
  static uint32_t HalfAddr16SZ(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y);
  static uint32_t ByteAddr8(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y);
  static uint32_t NibbleAddr4(uint32_t bp, uint32_t bw, uint32_t x, uint32_t y);

  // The value of a pixel as the format stores it: 32 bits for the 32-bit formats, the low 24
  // bits for the 24-bit ones, 16 bits, the 8- or 4-bit index (for PSMT8H/PSMT4HL/PSMT4HH the
  // index taken from its bits of the 32-bit word). Unknown formats read 0 and write nothing.
  uint32_t ReadPixel(uint32_t psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y) const;
  void WritePixel(uint32_t psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t value);

  uint32_t Word(uint32_t word_addr) const;
  void SetWord(uint32_t word_addr, uint32_t value);
  uint16_t Half(uint32_t half_addr) const;
  void SetHalf(uint32_t half_addr, uint16_t value);
  uint8_t Byte(uint32_t byte_addr) const { return bytes_[byte_addr & (kBytes - 1)]; }
  void SetByte(uint32_t byte_addr, uint8_t value) { bytes_[byte_addr & (kBytes - 1)] = value; }
  uint8_t Nibble(uint32_t nibble_addr) const;
  void SetNibble(uint32_t nibble_addr, uint8_t value);

 private:
  uint8_t* bytes_;
};

}  // namespace gs
