/*
 * Turns planar YCbCr pictures into RGBA macroblocks: ConvertToMacroblocks walks the grid and has
 * YCbCrToRgb write three colour bytes for each pixel, then adds the alpha byte after them.
 */
#include "platform/ipu/colour.h"

#include <algorithm>

namespace ipu {
namespace {

uint8_t Clamp(int v) { return uint8_t(std::clamp(v, 0, 255)); }

}  // namespace

void YCbCrToRgb(int y, int cb, int cr, uint8_t rgb[3]) {
  // 255/219 = 1.164, 1.596, 0.392, 0.813, 2.017 in 1/256 units.
  const int c = 298 * (y - 16);
  const int d = cb - 128, e = cr - 128;
  // Adding 128 before the shift rounds to nearest, and Clamp catches results outside a byte. White
  // (y 235, both chromas 128) gives (298 * 219 + 128) >> 8 = 255.
  rgb[0] = Clamp((c + 409 * e + 128) >> 8);
  rgb[1] = Clamp((c - 100 * d - 208 * e + 128) >> 8);
  rgb[2] = Clamp((c + 516 * d + 128) >> 8);
}

int ConvertToMacroblocks(const Planes& p, uint8_t alpha, uint8_t* out, int max_blocks) {
  if (p.width <= 0 || p.height <= 0) return 0;
  const int mbw = (p.width + 15) / 16, mbh = (p.height + 15) / 16;
  int written = 0;
  for (int my = 0; my < mbh; ++my) {
    for (int mx = 0; mx < mbw; ++mx) {
      if (written == max_blocks) return written;
      uint8_t* block = out + size_t(written) * 1024;
      for (int row = 0; row < 16; ++row) {
        // Past the picture's edge the last row and column repeat: with a height of 20, grid rows
        // 20-31 are read from row 19.
        const int y = std::min(my * 16 + row, p.height - 1);
        for (int col = 0; col < 16; ++col) {
          const int x = std::min(mx * 16 + col, p.width - 1);
          uint8_t* px = block + (row * 16 + col) * 4;
          YCbCrToRgb(p.y[y * p.y_stride + x], p.cb[(y / 2) * p.c_stride + x / 2],
                     p.cr[(y / 2) * p.c_stride + x / 2], px);
          px[3] = alpha;
        }
      }
      ++written;
    }
  }
  return written;
}

}  // namespace ipu
