// Colour conversion of decoded pictures: YCbCr (BT.601, studio range, chroma subsampled 2 x 2)
// to 32-bit RGBA, in fixed integers so that every host gives the same bytes.
#pragma once

#include <cstdint>

namespace ipu {

// One pixel: 8-bit Y, Cb, Cr in; R, G, B out (0-255). Coefficients in 1/256 units, rounded.
void YCbCrToRgb(int y, int cb, int cr, uint8_t rgb[3]);

// Converts a w x h picture given by its three planes (the chroma planes at half width and height)
// into 16 x 16 macroblocks of RGBA32 (1024 bytes each, rows of 16 pixels) in raster order, the
// macroblock grid ceil(w / 16) x ceil(h / 16) read from the planes with coordinates clamped at the
// picture's edges. Writes `max_blocks` macroblocks at most (the rest of the grid is dropped) and
// returns how many it wrote. Alpha is `alpha` everywhere.
struct Planes {
  const uint8_t* y;
  const uint8_t* cb;
  const uint8_t* cr;
  int y_stride, c_stride;
  int width, height;
};
int ConvertToMacroblocks(const Planes& planes, uint8_t alpha, uint8_t* out, int max_blocks);

}  // namespace ipu
