// PLACEHOLDER art data: the per-scene layout tables. The row counts of every table are the
// program's; the rows themselves are placeholders to be filled in to match the art, except these
// fixed rows: the shared table's sprites 0 to 9 (the digits 0-9 of slot 0, 15 x 24 texels at
// u = 3 + 18k, v = 2) and placement 4 (sprite 98 at 174, 164); the one-player race layer's
// sprites 8 to 17 (9 x 19 digits of slot 14 at u = 3 + 12k). The v of those race-layer digits and
// the time marks after each digit run (sprite offsets 10 and 11) are placeholders.
#include <array>
#include <cstddef>

#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_LayoutMenuData.h"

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

constexpr Sprites<163> kSharedSprites = [] {
  Sprites<163> s{};
  PutDigits(s, 0, 0, 3, 18, 2, 15, 24);
  Layout_PutCourseSelectSprites(s);
  return s;
}();
constexpr Placements<648> kSharedPlacements = [] {
  Placements<648> p{};
  p[4] = {98, 174, 164};
  Layout_PutCourseSelectPlacements(p);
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
