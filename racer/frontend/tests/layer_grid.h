// A layout of the one-player race layer's scene (1) for the tests: every placement uses sprite
// 0 and stands on its own spot of a grid, 40 items a row (16 pixels apart, rows 24 pixels apart
// from y 8), and sprite s is a 12 x 20 cut-out of slot 1 at u = 4 + 24 (s mod 20),
// v = 4 + 24 (s / 20). Drawn with the front-end tests' pattern textures, the pixel at an item's
// spot so tells which sprite (placement sprite + offset) was drawn there: for digit items the
// digit, for times the marks 10 and 11.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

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

}  // namespace layergrid
