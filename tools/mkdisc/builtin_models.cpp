#include "tools/mkdisc/builtin_models.h"

#include <cmath>
#include <numbers>

#include "tools/mkdisc/shapes.h"

namespace mkdisc {
namespace {

constexpr int kShadowSides = 12;
constexpr Rgb kShadow{0x10, 0x10, 0x10};
constexpr Rgb kDigit{0x80, 0x78, 0x30};

// Segments a..g: top, upper right, lower right, bottom, lower left, upper left, middle.
constexpr uint8_t kSegments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
constexpr float kHalfWidth = 7, kHalfHeight = 12, kBar = 1.5f;

// A bar from (x0, y0) to (x1, y1) (axis-aligned), kBar thick, as one quad facing +z.
void Bar(Mesh* m, float x0, float y0, float x1, float y1) {
  const float ax = x0 == x1 ? kBar : 0, ay = y0 == y1 ? kBar : 0;
  const float l = std::fmin(x0, x1) - ax, r = std::fmax(x0, x1) + ax;
  const float b = std::fmin(y0, y1) - ay, t = std::fmax(y0, y1) + ay;
  m->Quad({l, b, 0}, {r, b, 0}, {r, t, 0}, {l, t, 0}, kDigit);
}

}  // namespace

std::vector<uint8_t> ClearShadowObject() {
  Mesh m;
  for (int i = 0; i < kShadowSides; ++i) {
    const float a0 = 2 * std::numbers::pi_v<float> * float(i) / kShadowSides;
    const float a1 = 2 * std::numbers::pi_v<float> * float(i + 1) / kShadowSides;
    m.Triangle({0, 0, 0}, {std::cos(a1), 0, std::sin(a1)}, {std::cos(a0), 0, std::sin(a0)}, kShadow);
  }
  return m.Bytes();
}

std::vector<uint8_t> TimerDigitObject(int digit) {
  Mesh m;
  const uint8_t on = kSegments[digit % 10];
  const float w = kHalfWidth, h = kHalfHeight;
  const float ends[7][4] = {{-w, h, w, h},  {w, h, w, 0},  {w, 0, w, -h}, {-w, -h, w, -h},
                            {-w, 0, -w, -h}, {-w, h, -w, 0}, {-w, 0, w, 0}};
  for (int s = 0; s < 7; ++s)
    if (on & (1 << s)) Bar(&m, ends[s][0], ends[s][1], ends[s][2], ends[s][3]);
  return m.Bytes();
}

}  // namespace mkdisc
