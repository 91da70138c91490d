// The racer's boot files under ZEPT: the I/O processor's replacement image and the module files
// (stand-ins that name themselves: the machine runs its own code for a module), the effect banks
// SE00-SE02, the 26 music streams ZP01S-ZP26S.IVB (short generated tunes, as the shooter's but
// with tunes of their own), the pause picture and the boot logo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tim2/tim2_writer.h"

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

// A 32-bit TIM2 picture filled by `texel` (x, y) -> RGBA (red in the low byte).
template <class F>
std::vector<uint8_t> RacerPicture(uint16_t width, uint16_t height, F texel) {
  tools::tim2::Picture p;
  p.imageType = 3;
  p.width = width;
  p.height = height;
  std::vector<uint8_t> level(tools::tim2::LevelBytes(3, width, height, 0));
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t rgba = texel(x, y);
      for (int b = 0; b < 4; ++b) level[(y * width + x) * 4 + uint32_t(b)] = uint8_t(rgba >> (8 * b));
    }
  p.levels.push_back(level);
  return tools::tim2::WritePicture(p);
}

// The disc paths of the image and the modules, the image first, the modules in load order.
std::vector<std::string> RacerModulePaths();

void AddRacerBootFiles(DiscTree* tree);

}  // namespace mkdisc
