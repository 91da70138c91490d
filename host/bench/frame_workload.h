// The benchmark's synthetic game frame: the register writes a GIF hands the GS for one frame of
// a 640 x 448 PSMCT32 frame buffer with a 24-bit depth buffer. A full-screen clear, 3000 Gouraud,
// perspective-textured triangles (8-bit palettised texture, bilinear, modulate, depth test and
// write, alpha blend; about 200 pixels each) and 300 blended 32 x 32 sprites. The set-up (the
// texture and its palette sent by image transfers) comes first, once.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

// One register write, as A+D hands it over (HWREG data words travel as writes of 0x54).
struct RegWrite {
  uint8_t reg;
  uint64_t value;
};

struct FrameWorkload {
  std::vector<RegWrite> setup;  // once: texture, palette, buffers
  std::vector<RegWrite> frame;  // every frame
};

// The same writes on every call (a fixed seed).
FrameWorkload MakeGameFrame();

}  // namespace bench
