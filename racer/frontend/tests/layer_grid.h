// A layout of the one-player race layer's scene (1) for the tests: every placement uses sprite
// 0 and stands on its own spot of a grid, 40 items a row (16 pixels apart, rows 24 pixels apart
// from y 8), and sprite s is a 12 x 20 cut-out of slot 1 at u = 4 + 24 (s mod 20),
// v = 4 + 24 (s / 20). Drawn with the front-end tests' pattern textures, the pixel at an item's
// spot so tells which sprite (placement sprite + offset) was drawn there: for digit items the
// digit, for times the marks 10 and 11.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "racer/frontend/myCF_Layout.h"

namespace layergrid {

constexpr int32_t kSprites = 112;
constexpr int32_t kItems = 605;

inline const std::array<LayoutSprite, kSprites>& Sprites() {
  static const auto table = [] {
    std::array<LayoutSprite, kSprites> s{};
    for (int i = 0; i < kSprites; ++i) s[size_t(i)] = {1, int16_t(4 + 24 * (i % 20)), int16_t(4 + 24 * (i / 20)), 12, 20};
    return s;
  }();
  return table;
}

inline const std::array<LayoutPlacement, kItems>& Placements() {
  static const auto table = [] {
    std::array<LayoutPlacement, kItems> p{};
    for (int i = 0; i < kItems; ++i) p[size_t(i)] = {0, int16_t(16 * (i % 40)), int16_t(8 + 24 * (i / 40))};
    return p;
  }();
  return table;
}

inline LayoutTables Tables() { return {Sprites().data(), kSprites, Placements().data(), kItems}; }

// A pixel of the 640 x 224 field inside item i's spot (race-side: y halved after the scene's
// offset of -4).
inline int ItemX(int32_t item) { return 16 * (item % 40) + 5; }
inline int ItemY(int32_t item) { return (8 + 24 * (item / 40) - 4) / 2 + 5; }

// The sprite a texel belongs to, nothing between cut-outs.
inline std::optional<int> SpriteOfTexel(int u, int v) {
  if (u < 4 || v < 4 || (u - 4) % 24 >= 12 || (v - 4) % 24 >= 20) return std::nullopt;
  return (u - 4) / 24 + 20 * ((v - 4) / 24);
}

// Reads the grid's items off a target's pixels (RGBA words as the front-end tests' pattern
// textures leave them: red and green the low bytes of u and v, blue their high bits and the
// texture's tag in its high nibble).
struct GridReader {
  std::function<uint32_t(int x, int y)> pixel;

  // The sprite an item shows (-1 nothing there), dx pixels right of its spot.
  int SpriteAt(int32_t item, int dx = 0) const {
    const int x = ItemX(item) + dx, y = ItemY(item);
    if (x < 0 || x >= 640 || y < 0 || y >= 448) return -1;
    const uint32_t p = pixel(x, y);
    const uint8_t b = uint8_t(p >> 16);
    if ((p >> 24) == 0 || b >> 4 != 2) return -1;
    const int u = int(p & 0xff) | (b & 1) << 8, v = int((p >> 8) & 0xff) | ((b >> 1) & 1) << 8;
    return SpriteOfTexel(u, v).value_or(-1);
  }
  // The digits of a number over its items (-1 for an item not named), or -1.
  int NumberAt(int32_t hundreds, int32_t tens, int32_t units) const {
    int value = -1;
    for (int32_t item : {hundreds, tens, units}) {
      if (item < 0) continue;
      const int d = SpriteAt(item);
      if (d < 0 || d > 9) continue;
      value = (value < 0 ? 0 : value * 10) + d;
    }
    return value;
  }
  // A time as shown over eight items: digits and the marks ' and ".
  std::string TimeAt(int32_t first, int dx = 0) const {
    std::string s;
    for (int32_t i = 0; i < 8; ++i) {
      const int d = SpriteAt(first + i, dx);
      if (d >= 0 && d <= 9) s += char('0' + d);
      if (d == 10) s += '\'';
      if (d == 11) s += '"';
    }
    return s;
  }
};

// A time of milliseconds the way the layer writes it (minutes without a leading zero).
inline std::string TimeText(uint32_t ms) {
  const uint32_t m = ms / 60000 > 99 ? 99 : ms / 60000, sec = (ms / 1000) % 60, cs = (ms / 10) % 100;
  return std::to_string(m) + "'" + char('0' + sec / 10) + char('0' + sec % 10) + '"' + char('0' + cs / 10) +
         char('0' + cs % 10);
}

}  // namespace layergrid
