// A font picture whose every texel tells where it was read from, for tests that read drawn text
// back: red and the low green bit give the 16-texel cell (0-63), the rest of green the band,
// blue the texture (0xf8 for id 10, 0x80 for id 11).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/image/image_writer.h"

namespace codedfont {

inline std::vector<tavw::Image> CodedFont() {
  std::vector<tavw::Image> out = imagefile::FontPictures();
  for (int t = 0; t < 2; ++t)
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const uint32_t cell = uint32_t(y % 64 / 16 * 16 + x / 16), band = uint32_t(y / 64);
        const uint32_t r = (cell & 31) << 3, g = ((cell >> 5) | band << 1) << 3;
        const uint32_t b = t == 0 ? 0xf8 : 0x80;
        out[size_t(t)].pixels[size_t(y) * 256 + size_t(x)] = 0xff000000u | b << 16 | g << 8 | r;
      }
  return out;
}

// Where a texel of the coded font came from.
struct Texel {
  int texture, band, cell;
  bool operator==(const Texel&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Texel& t) {
  return o << "{texture " << t.texture << ", band " << t.band << ", cell " << t.cell << "}";
}
inline Texel Decode(uint32_t p) {
  const uint32_t r = (p & 0xff) >> 3, g = ((p >> 8) & 0xff) >> 3, b = (p >> 16) & 0xff;
  return {b == 0xf8 ? 10 : b == 0x80 ? 11 : -1, int(g >> 1), int(r | (g & 1) << 5)};
}

// The cell of character c in the font's layout.
inline int CellOf(char c) {
  const std::string cells = " 0123456789-()+*ABCDEFGHIJKLMNOPQRSTUVWXYZ.,!$\"><:\xb7;m?&/@z'";
  return int(cells.find(c));
}

}  // namespace codedfont
