// PLACEHOLDER art data: the per-scene layout tables. The row counts of every table are the
// program's; the rows themselves are placeholders to be filled in to match the art, except these
// fixed rows: the shared table's sprites 0 to 9 (the digits 0-9 of slot 0, 15 x 24 texels at
// u = 3 + 18k, v = 2) and placement 4 (sprite 98 at 174, 164); the one-player race layer's
// sprites 8 to 17 (9 x 19 digits of slot 14 at u = 3 + 12k). The v of those race-layer digits and
// the time marks after each digit run (sprite offsets 10 and 11) are placeholders.
// The title's rows (shared sprites 12-64, placements 0-114) match the sample disc's title art.
#include <array>
#include <cstddef>

#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_LayoutMenuData.h"
#include "racer/frontend/myCF_Sprite.h"

namespace {

template <std::size_t N>
using Sprites = std::array<LayoutSprite, N>;
template <std::size_t N>
using Placements = std::array<LayoutPlacement, N>;

// Ten digits from sprite `first`, then the two time marks (placeholder cut-outs next to them).
template <std::size_t N>
constexpr void PutDigits(Sprites<N>& s, int first, int16_t slot, int16_t u0, int16_t du, int16_t v,
                         int16_t w, int16_t h) {
  for (int k = 0; k < 10; ++k) s[std::size_t(first + k)] = {slot, int16_t(u0 + du * k), v, w, h};
  s[std::size_t(first + 10)] = {slot, int16_t(u0 + du * 10), v, w, h};  // placeholder: minutes mark
  s[std::size_t(first + 11)] = {slot, int16_t(u0 + du * 11), v, w, h};  // placeholder: seconds mark
}

// ---- The title (scene 0) ----------------------------------------------------------------------
// Its texture set: slot 0 the digits, 3 the logo and captions, 5 the letter font, 6 the ranking
// pages' words and pictures.
constexpr int16_t kTitleWords = 6;

template <std::size_t N>
constexpr void PutRun(Sprites<N>& s, int first, int count, int16_t slot, int16_t u, int16_t v, int16_t w,
                      int16_t h, int16_t du, int16_t dv) {
  for (int f = 0; f < count; ++f)
    s[std::size_t(first + f)] = {slot, int16_t(u + du * f), int16_t(v + dv * f), w, h};
}

template <std::size_t N>
constexpr void PutTitleSprites(Sprites<N>& s) {
  s[kLayoutTitleLogo] = {3, 0, 0, 480, 144};
  PutRun(s, kLayoutTitleGroups, 3, kTitleWords, 0, 256, 200, 32, 0, 32);
  s[kLayoutTitleRanking] = {kTitleWords, 0, 352, 160, 32};
  s[kLayoutTitleTop] = {kTitleWords, 160, 352, 120, 32};
  PutRun(s, kLayoutTitleHeads, 4, kTitleWords, 200, 256, 96, 24, 0, 24);
  PutRun(s, kLayoutTitleSuffixes, 4, kTitleWords, 300, 256, 40, 24, 0, 24);
  PutRun(s, kLayoutTitleCars, 5, kTitleWords, 360, 256, 96, 24, 0, 24);
  // The names' glyphs: the letter font of slot 5.
  for (int g = 0; g < 29; ++g) {
    const FrontSpriteRect r = FrontLetterRect(g);
    s[std::size_t(kLayoutTitleLetters + g)] = {5, int16_t(r.x), int16_t(r.y), int16_t(r.w), int16_t(r.h)};
  }
  s[kLayoutTitlePress] = {3, 0, 160, 320, 32};
  s[kLayoutTitleNote] = {3, 0, 200, 400, 24};
  s[kLayoutTitleMark] = {3, 0, 232, 160, 16};
  s[kLayoutTitleHint] = {3, 0, 260, 240, 24};
  s[kLayoutTitleCourse] = {3, 256, 260, 200, 24};
}

// Ranking rows k = 0..5 at y 120 + 40k: place, suffix, name, time, car.
constexpr int16_t TitleRowY(int k) { return int16_t(120 + 40 * k); }

template <std::size_t N>
constexpr void PutTitlePlacements(Placements<N>& p) {
  p[0] = {kLayoutTitleLogo, 80, 96};
  p[10] = {kLayoutTitlePress, 160, 384};
  p[11] = {kLayoutTitleNote, 120, 418};
  p[12] = {kLayoutTitleMark, 470, 20};
  for (int g = 0; g < 3; ++g) p[std::size_t(13 + g)] = {kLayoutTitleGroups, 0, 40};
  p[16] = {kLayoutTitleRanking, 0, 40};
  p[17] = {kLayoutTitleTop, 0, 40};
  constexpr int16_t head_x[4] = {40, 170, 280, 500};
  for (int c = 0; c < 4; ++c) p[std::size_t(18 + c)] = {kLayoutTitleHeads, head_x[c], 88};
  for (int k = 0; k < 6; ++k) {
    const int16_t y = TitleRowY(k);
    p[std::size_t(46 + 2 * k)] = {0, 40, y};
    p[std::size_t(47 + 2 * k)] = {0, 58, y};
    p[std::size_t(40 + k)] = {kLayoutTitleSuffixes, 78, y};
    for (int g = 0; g < 3; ++g)
      p[std::size_t(22 + 3 * k + g)] = {kLayoutTitleLetters, int16_t(170 + 23 * g), int16_t(y - 3)};
    for (int d = 0; d < 8; ++d) p[std::size_t(58 + 8 * k + d)] = {0, int16_t(280 + 18 * d), y};
    p[std::size_t(106 + k)] = {kLayoutTitleCars, 500, y};
  }
  p[112] = {kLayoutTitlePress, 160, 384};
  p[113] = {kLayoutTitleHint, 40, 418};
  p[114] = {kLayoutTitleCourse, 400, 418};
}

constexpr Sprites<163> kSharedSprites = [] {
  Sprites<163> s{};
  PutDigits(s, 0, 0, 3, 18, 2, 15, 24);
  Layout_PutCourseSelectSprites(s);
  PutTitleSprites(s);
  return s;
}();
constexpr Placements<648> kSharedPlacements = [] {
  Placements<648> p{};
  p[4] = {98, 174, 164};
  Layout_PutCourseSelectPlacements(p);
  PutTitlePlacements(p);
  return p;
}();

constexpr Sprites<112> kRaceSprites = [] {
  Sprites<112> s{};
  PutDigits(s, 8, 14, 3, 12, 2, 9, 19);  // v 2: placeholder
  return s;
}();
constexpr Placements<605> kRacePlacements{};

constexpr Sprites<209> kVsRaceSprites{};
constexpr Placements<178> kVsRacePlacements{};
constexpr Sprites<46> kOptionSprites{};
constexpr Placements<56> kOptionPlacements{};
constexpr Sprites<20> kRecordsSprites{};
constexpr Placements<1> kRecordsPlacements{};
constexpr Sprites<76> kCarSelectSprites{};
constexpr Placements<72> kCarSelectPlacements{};

template <typename S, typename P>
constexpr LayoutTables Tables(const S& s, const P& p) {
  return {s.data(), int32_t(s.size()), p.data(), int32_t(p.size())};
}

constexpr LayoutTables kShared = Tables(kSharedSprites, kSharedPlacements);
constexpr LayoutTables kNone = {nullptr, 0, nullptr, 0};

}  // namespace

LayoutTables LayoutSceneTables[16] = {
    kShared,                                          // 0 title
    Tables(kRaceSprites, kRacePlacements),            // 1 one-player race layer
    Tables(kVsRaceSprites, kVsRacePlacements),        // 2 two-player race layer
    kShared,                                          // 3 ranking
    kShared,                                          // 4 course select
    Tables(kOptionSprites, kOptionPlacements),        // 5 options
    Tables(myCF_ModeSelectSprites, myCF_ModeSelectPlacements),// 6 mode select
    kShared,                                          // 7 card boot
    kShared,                                          // 8 card test
    kShared,                                          // 9 movie
    Tables(kRecordsSprites, kRecordsPlacements),      // 10 course records
    kShared,                                          // 11 stage progress
    Tables(kCarSelectSprites, kCarSelectPlacements),  // 12 car select
    Tables(myCF_InputNameSprites, myCF_InputNamePlacements),  // 13 name input
    Tables(myCF_NameEntrySprites, myCF_NameEntryPlacements),  // 14 name entry
    kNone,                                            // 15 set-up: no tables
};

LayoutTables Layout_TablesOf(int32_t scene) {
  if (scene < 0 || scene >= 16) return kNone;
  return LayoutSceneTables[scene];
}
