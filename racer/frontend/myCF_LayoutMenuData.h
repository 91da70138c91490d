// The menu scenes' layout rows: mode select (scene 6), name input (13) and name entry (14) have
// tables of their own; course select draws items 151-179 of the shared table. The cut-outs name
// places in the menu texture set (slot 0 "OP1_J.TM2", 2 "OP3_J.TM2", 3 "OP4_J.TM2", 5 "cong.tm2"
// with the letter font, 10 "mode_b.tm2").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "racer/frontend/myCF_Layout.h"

constexpr LayoutSprite LayoutSpriteRow(int slot, int u, int v, int w, int h) {
  return {int16_t(slot), int16_t(u), int16_t(v), int16_t(w), int16_t(h)};
}
constexpr LayoutPlacement LayoutPlacementRow(int sprite, int x, int y) {
  return {int16_t(sprite), int16_t(x), int16_t(y)};
}

// Course select's rows of the shared table: sprites 140-157, placements 151-179.
constexpr int32_t kCourseSelectFirstSprite = 140;
template <class Sprites>
constexpr void Layout_PutCourseSelectSprites(Sprites& s) {
  constexpr std::size_t b = kCourseSelectFirstSprite;
  for (int c = 0; c < 3; ++c) {
    s[b + std::size_t(c)] = LayoutSpriteRow(3, 168, 290 + 26 * c, 160, 24);       // 140-142 captions
    s[b + 4 + std::size_t(c)] = LayoutSpriteRow(2, 168 * c, 210, 160, 100);       // 144-146 panels
    s[b + 13 + std::size_t(c)] = LayoutSpriteRow(3, 336, 290 + 26 * c, 160, 24);  // 153-155 others
  }
  s[b + 3] = LayoutSpriteRow(2, 0, 316, 172, 112);     // 143 cursor
  s[b + 7] = LayoutSpriteRow(2, 208, 440, 60, 20);     // 147 car option: automatic
  s[b + 8] = LayoutSpriteRow(2, 272, 440, 60, 20);     // 148 car option: manual
  s[b + 9] = LayoutSpriteRow(2, 176, 316, 300, 40);    // 149 heading
  s[b + 10] = LayoutSpriteRow(2, 176, 360, 256, 24);   // 150 start help
  s[b + 11] = LayoutSpriteRow(2, 176, 388, 70, 24);    // 151 "TIME"
  s[b + 12] = LayoutSpriteRow(2, 176, 416, 300, 24);   // 152 choose help
  s[b + 16] = LayoutSpriteRow(2, 0, 440, 100, 40);     // 156 ready
  s[b + 17] = LayoutSpriteRow(2, 104, 440, 100, 40);   // 157 go
}
template <class Placements>
constexpr void Layout_PutCourseSelectPlacements(Placements& p) {
  constexpr int b = kCourseSelectFirstSprite;
  for (int c = 0; c < 3; ++c) {
    const int x = 40 + 200 * c;
    p[std::size_t(151 + c)] = LayoutPlacementRow(b, x, 256);           // caption, frame c
    p[std::size_t(154 + c)] = LayoutPlacementRow(b + 3, x - 6, 144);   // cursor
    p[std::size_t(157 + 3 * c)] = LayoutPlacementRow(b + 4, x, 150);   // panel, frame c
    p[std::size_t(158 + 3 * c)] = LayoutPlacementRow(b + 7, x + 50, 290);
    p[std::size_t(159 + 3 * c)] = LayoutPlacementRow(b + 7, x + 50, 290);
    p[std::size_t(173 + c)] = LayoutPlacementRow(b + 13, x, 256);      // others, frame c
  }
  p[166] = LayoutPlacementRow(b + 9, 21, 16);
  p[167] = LayoutPlacementRow(0, 560, 40);  // seconds: the shared digits
  p[168] = LayoutPlacementRow(0, 578, 40);
  p[169] = LayoutPlacementRow(b + 11, 480, 40);
  p[170] = LayoutPlacementRow(b + 12, 40, 330);
  p[172] = LayoutPlacementRow(b + 10, 40, 360);
  p[178] = LayoutPlacementRow(b + 16, 220, 190);
  p[179] = LayoutPlacementRow(b + 17, 330, 190);
}

// The words painted on the menus' cut-outs on the sample disc: of a layout sprite of a scene, ""
// for none.
const char* Layout_MenuCaption(int32_t scene, int32_t sprite);

// The menus' fixed cut-outs outside the layout tables (texture slot, texel rectangle) and the
// words painted on them.
struct MenuArtRow {
  int32_t slot;
  int32_t x, y, w, h;
  const char* text;
};
constexpr MenuArtRow kSetUpTitlePlate = {9, 3, 372, 136, 47, "RACE SETUP"};
constexpr MenuArtRow kSetUpArrowLeft = {5, 420, 82, 20, 30, "<"};
constexpr MenuArtRow kSetUpArrowRight = {5, 443, 82, 20, 30, ">"};
constexpr MenuArtRow kSetUpBar = {5, 3, 190, 256, 38, ""};
constexpr MenuArtRow kNameCursorFrame = {5, 300, 190, 40, 40, ""};
constexpr MenuArtRow kNameBadge = {5, 260, 190, 36, 36, "NEW"};
constexpr MenuArtRow kMenuArt[] = {kSetUpTitlePlate, kSetUpArrowLeft, kSetUpArrowRight, kSetUpBar,
                                   kNameCursorFrame, kNameBadge};

// The tables of the scenes of their own.
extern const std::array<LayoutSprite, 24> myCF_ModeSelectSprites;
extern const std::array<LayoutPlacement, 32> myCF_ModeSelectPlacements;
extern const std::array<LayoutSprite, 102> myCF_InputNameSprites;
extern const std::array<LayoutPlacement, 96> myCF_InputNamePlacements;
extern const std::array<LayoutSprite, 107> myCF_NameEntrySprites;
extern const std::array<LayoutPlacement, 90> myCF_NameEntryPlacements;
