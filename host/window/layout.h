// Where the picture goes in the window: at the console's 4:3 aspect, as large as fits, centred.
#pragma once

namespace window {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// The picture of image_w x image_h shown in a window of window_w x window_h. With `integer`
// every line of the picture gets the same whole number of window lines (at least one); the
// width follows from the aspect.
Rect PlacePicture(int image_w, int image_h, int window_w, int window_h, bool integer);

}  // namespace window
