/*
 * Fits a 4:3 rectangle, sized from the picture's line count alone, into the window.
 */
#include "host/window/layout.h"

#include <algorithm>
#include <cmath>

namespace window {

Rect PlacePicture(int image_w, int image_h, int window_w, int window_h, bool integer) {
  if (image_w <= 0 || image_h <= 0 || window_w <= 0 || window_h <= 0) return Rect{};
  // 448 lines in 1280 x 960 scale by 2.14; whole lines make that 2, so 896 high.
  double scale = std::min(double(window_h) / image_h, double(window_w) * 3 / (4.0 * image_h));
  if (integer) scale = std::max(1.0, std::floor(scale));
  Rect r;
  r.h = int(std::lround(image_h * scale));
  r.w = int(std::lround(image_h * scale * 4 / 3));
  r.x = (window_w - r.w) / 2;
  r.y = (window_h - r.h) / 2;
  return r;
}

}  // namespace window
