// Art data: the layout rows of mode select, the name input and the name entry.
#include "racer/frontend/myCF_LayoutMenuData.h"

#include <array>


namespace {

template <std::size_t N>
using Sprites = std::array<LayoutSprite, N>;
template <std::size_t N>
using Placements = std::array<LayoutPlacement, N>;

// Mode select: sprite and item 0 the heading, 1-6 the labels, 7-12 the pictures (cursor k owns
// label 1 + k and picture 7 + k; top row 0-2, bottom row 3-5), 13 the backdrop (a 512 x 512
// picture drawn 1.25 across and 0.875 down).
constexpr Sprites<24> kModeSprites = [] {
  Sprites<24> s{};
  s[0] = LayoutSpriteRow(3, 168, 368, 240, 48);
  for (int k = 0; k < 6; ++k) {
    s[std::size_t(1 + k)] = LayoutSpriteRow(3, 0, 290 + 26 * k, 160, 24);
    s[std::size_t(7 + k)] = LayoutSpriteRow(2, 168 * (k % 3), 104 * (k / 3), 160, 100);
  }
  s[13] = LayoutSpriteRow(10, 0, 0, 512, 512);
  return s;
}();
constexpr Placements<32> kModePlacements = [] {
  Placements<32> p{};
  p[0] = LayoutPlacementRow(0, 21, 16);
  for (int k = 0; k < 6; ++k) {
    const int x = 40 + 200 * (k % 3), y = 118 + 140 * (k / 3);
    p[std::size_t(1 + k)] = LayoutPlacementRow(1 + k, x, y + 104);
    p[std::size_t(7 + k)] = LayoutPlacementRow(7 + k, x, y);
  }
  p[13] = LayoutPlacementRow(13, 0, 0);
  return p;
}();

// The front end's letter font (slot 5) as sprites 0-28, glyph = frame: codes 65-93, 20 x 30
// texels ('I' 14 wide). These are the rows of FrontSpriteTable, which is built at start-up and
// so cannot be read while these tables are.
constexpr LayoutSprite Glyph(int k) {
  if (k <= 7) return LayoutSpriteRow(5, 3 + 23 * k, 49, 20, 30);
  if (k == 8) return LayoutSpriteRow(5, 190, 49, 14, 30);
  if (k <= 21) return LayoutSpriteRow(5, 210 + 23 * (k - 9), 49, 20, 30);
  return LayoutSpriteRow(5, 3 + 23 * (k - 22), 82, 20, 30);
}
template <std::size_t N>
constexpr void PutGlyphs(Sprites<N>& s) {
  for (int g = 0; g < 29; ++g) s[std::size_t(g)] = Glyph(g);
}
// The name (items 22-24) and the alphabet (items 31-59, ten a row), all on sprite 0 + glyph.
template <std::size_t N>
constexpr void PutEditor(Placements<N>& p, int name_y, int alphabet_y) {
  for (int i = 0; i < 3; ++i) p[std::size_t(22 + i)] = LayoutPlacementRow(0, 266 + 40 * i, name_y);
  for (int g = 0; g < 29; ++g)
    p[std::size_t(31 + g)] = LayoutPlacementRow(0, 95 + 46 * (g % 10), alphabet_y + 42 * (g / 10));
}

// Name input: item 2 the heading (sprite 29), 21 the name box (sprite 30).
constexpr Sprites<102> kInputSprites = [] {
  Sprites<102> s{};
  PutGlyphs(s);
  s[29] = LayoutSpriteRow(0, 0, 100, 300, 40);
  s[30] = LayoutSpriteRow(0, 0, 148, 200, 50);
  return s;
}();
constexpr Placements<96> kInputPlacements = [] {
  Placements<96> p{};
  p[2] = LayoutPlacementRow(29, 170, 40);
  p[21] = LayoutPlacementRow(30, 220, 140);
  PutEditor(p, 150, 250);
  return p;
}();

// Name entry: sprites 29-40 the medium digits (slot 5, 20 x 30 at u = 187 + 23 d) and the two
// time marks; items 2 (heading), 3 (race time caption), 12 (best lap caption), 21 (name box);
// 4-11 the race time and 13-20 the best lap (m'ss"cc); 25 and 26 the seconds left.
constexpr Sprites<107> kEntrySprites = [] {
  Sprites<107> s{};
  PutGlyphs(s);
  for (int d = 0; d < 10; ++d) s[std::size_t(29 + d)] = LayoutSpriteRow(5, 187 + 23 * d, 82, 20, 30);
  s[39] = LayoutSpriteRow(5, 466, 82, 10, 30);
  s[40] = LayoutSpriteRow(5, 479, 82, 14, 30);
  s[41] = LayoutSpriteRow(0, 0, 100, 300, 40);
  s[42] = LayoutSpriteRow(0, 0, 206, 120, 30);
  s[43] = LayoutSpriteRow(0, 0, 240, 120, 30);
  s[44] = LayoutSpriteRow(0, 0, 148, 200, 50);
  return s;
}();
constexpr Placements<90> kEntryPlacements = [] {
  Placements<90> p{};
  p[2] = LayoutPlacementRow(41, 170, 20);
  p[3] = LayoutPlacementRow(42, 100, 100);
  p[12] = LayoutPlacementRow(43, 100, 150);
  p[21] = LayoutPlacementRow(44, 220, 195);
  constexpr int kTimeX[8] = {250, 272, 294, 306, 328, 350, 366, 388};
  for (int i = 0; i < 8; ++i) {
    p[std::size_t(4 + i)] = LayoutPlacementRow(29, kTimeX[i], 100);
    p[std::size_t(13 + i)] = LayoutPlacementRow(29, kTimeX[i], 150);
  }
  p[25] = LayoutPlacementRow(29, 560, 24);
  p[26] = LayoutPlacementRow(29, 582, 24);
  PutEditor(p, 205, 280);
  return p;
}();

struct Caption {
  int32_t scene, sprite;
  const char* text;
};
constexpr Caption kCaptions[] = {
    {6, 0, "MODE SELECT"}, {6, 1, "SINGLE RACE"}, {6, 2, "STAGE"},     {6, 3, "ONE CAR"},
    {6, 4, "TWO PLAYERS"}, {6, 5, "RECORDS"},     {6, 6, "OPTIONS"},   {6, 7, "RACE"},
    {6, 8, "STAGE"},       {6, 9, "ONE CAR"},     {6, 10, "VERSUS"},   {6, 11, "RECORDS"},
    {6, 12, "OPTIONS"},    {13, 29, "ENTER YOUR NAME"},                {14, 41, "NEW RECORD"},
    {14, 42, "TIME"},      {14, 43, "BEST LAP"},
    {0, 140, "COURSE A"},  {0, 141, "COURSE B"},  {0, 142, "COURSE C"},
    {0, 144, "A"},         {0, 145, "B"},         {0, 146, "C"},
    {0, 147, "AT"},        {0, 148, "MT"},        {0, 149, "COURSE SELECT"},
    {0, 150, "START MT"},  {0, 151, "TIME"},      {0, 152, "CHOOSE"},
    {0, 153, "A"},         {0, 154, "B"},         {0, 155, "C"},
    {0, 156, "READY"},     {0, 157, "GO"},
};

}  // namespace

const char* Layout_MenuCaption(int32_t scene, int32_t sprite) {
  for (const Caption& c : kCaptions)
    if (c.scene == scene && c.sprite == sprite) return c.text;
  return "";
}

const std::array<LayoutSprite, 24> myCF_ModeSelectSprites = kModeSprites;
const std::array<LayoutPlacement, 32> myCF_ModeSelectPlacements = kModePlacements;
const std::array<LayoutSprite, 102> myCF_InputNameSprites = kInputSprites;
const std::array<LayoutPlacement, 96> myCF_InputNamePlacements = kInputPlacements;
const std::array<LayoutSprite, 107> myCF_NameEntrySprites = kEntrySprites;
const std::array<LayoutPlacement, 90> myCF_NameEntryPlacements = kEntryPlacements;
