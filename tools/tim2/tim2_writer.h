// Writer of TIM2 texture images, for test fixtures and the sample disc.
//
// A picture is given by its types, size, level data and palette bytes; the writer lays out the
// file header, each picture header (with a mip header of level sizes when there are several
// levels), the levels and the palette. Header fields can be overridden after the layout to make
// damaged files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools::tim2 {

struct Picture {
  uint8_t clutType = 0;   // 0 none, 1 16-bit, 2 24-bit, 3 32-bit colour (upper bits are flags)
  uint8_t imageType = 3;  // 1 16-bit, 2 24-bit, 3 32-bit colour, 4 4-bit, 5 8-bit indexed
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<std::vector<uint8_t>> levels;  // level 0 first; their byte sizes as stored
  std::vector<uint8_t> clut;                 // palette bytes as stored
  uint16_t clutColors = 0;                   // 0: derived from the palette (entries of 4 bytes
                                             // for type 3, 3 for type 2, 2 for type 1)
  std::vector<uint8_t> userData;             // placed after the mip header
};

struct File {
  uint8_t version = 4;
  uint8_t formatId = 0;  // 0: pictures from offset 16; else from offset 128
  std::vector<Picture> pictures;
};

// The whole file.
std::vector<uint8_t> Write(const File& file);
// A one-picture file.
std::vector<uint8_t> WritePicture(const Picture& picture, uint8_t version = 4,
                                  uint8_t formatId = 0);

// Byte offset of picture n in a file written by Write.
std::size_t PictureOffset(const File& file, std::size_t n);

// Bytes of a level of a width x height picture of the image type at `level`, as the reader
// computes it: (width >> level) x (height >> level) pixels, rounded up to 16 bytes.
uint32_t LevelBytes(uint8_t imageType, uint16_t width, uint16_t height, int level);

// Little-endian field writes into a written file (for damaged variants).
void Put16(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value);
void Put32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value);

}  // namespace tools::tim2
