// PLACEHOLDER art data: the per-scene layout tables. The row counts of every table are the
// program's; the rows themselves are placeholders to be filled in to match the art, except these
// fixed rows: the shared table's sprites 0 to 9 (the digits 0-9 of slot 0, 15 x 24 texels at
// u = 3 + 18k, v = 2) and placement 4 (sprite 98 at 174, 164); the one-player race layer's
// sprites 8 to 17 (9 x 19 digits of slot 14 at u = 3 + 12k). The v of those race-layer digits and
// the time marks after each digit run (sprite offsets 10 and 11) are placeholders.
// The title's rows (shared sprites 12-64, placements 0-114) match the sample disc's title art;
// so do the one-player race layer's (every row of scene 1).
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
  s[kLayoutTitleNote] = {3, 0, 200, 240, 20};
  s[kLayoutTitleMark] = {3, 0, 232, 160, 16};
  s[kLayoutTitleHint] = {3, 0, 260, 180, 20};
  s[kLayoutTitleCourse] = {3, 256, 260, 160, 20};
}

// Ranking rows k = 0..5 at y 120 + 40k: place, suffix, name, time, car.
constexpr int16_t TitleRowY(int k) { return int16_t(120 + 40 * k); }

template <std::size_t N>
constexpr void PutTitlePlacements(Placements<N>& p) {
  p[0] = {kLayoutTitleLogo, 80, 96};
  p[10] = {kLayoutTitlePress, 280, 330};
  p[11] = {kLayoutTitleNote, 20, 20};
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
  p[112] = {kLayoutTitlePress, 280, 352};
  p[113] = {kLayoutTitleHint, 40, 356};
  p[114] = {kLayoutTitleCourse, 470, 20};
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

// ---- The one-player race layer (scene 1) ------------------------------------------------------
// The digits and the course map's sprites are cut out of "race.tm2" (slot 14 in both texture
// sets the layer is drawn with), the countdown and the captions out of "rank_2.tm2" (slot 16 in
// both), whose texels no other scene's rows use.
constexpr int16_t kRaceSheet = 14;
constexpr int16_t kRaceWords = 16;

constexpr Sprites<112> kRaceSprites = [] {
  Sprites<112> s{};
  PutDigits(s, kLayoutRaceDigits, kRaceSheet, 3, 12, 2, 9, 19);
  s[kLayoutRaceSlash] = {kRaceSheet, 147, 2, 9, 19};
  PutRun(s, kLayoutRaceCountdown, 3, kRaceWords, 3, 30, 60, 80, 63, 0);
  s[kLayoutRaceGo] = {kRaceWords, 192, 30, 130, 80};
  PutRun(s, kLayoutRaceSuffixes, 4, kRaceWords, 3, 114, 24, 14, 27, 0);
  const LayoutSprite captions[] = {
      {kRaceWords, 3, 132, 48, 14},    // gear
      {kRaceWords, 54, 132, 30, 14},   // manual
      {kRaceWords, 87, 132, 64, 16},   // total
      {kRaceWords, 3, 152, 200, 24},   // time extended
      {kRaceWords, 206, 152, 100, 24}, // pit in
      {kRaceWords, 309, 152, 160, 24}, // wrong way
      {kRaceWords, 3, 180, 96, 16},    // best lap
      {kRaceWords, 102, 180, 40, 16},  // lap
      {kRaceWords, 145, 180, 48, 16},  // time
      {kRaceWords, 3, 200, 150, 28},   // result
      {kRaceWords, 156, 200, 130, 20}, // total time
      {kRaceWords, 289, 200, 100, 20}, // finish
      {kRaceWords, 3, 232, 110, 20},   // position
      {kRaceWords, 116, 232, 40, 16},  // pos
      {kRaceWords, 159, 232, 60, 16},  // speed
      {kRaceWords, 222, 232, 48, 16},  // rest
      {kRaceWords, 273, 232, 40, 16},  // laps
      {kRaceWords, 316, 232, 60, 16},  // times
      {kRaceWords, 379, 232, 50, 16},  // km/h
      {kRaceWords, 432, 232, 50, 16},  // limit
      {kRaceWords, 3, 256, 96, 16},    // beginner
      {kRaceWords, 102, 256, 96, 16},  // expert
      {kRaceWords, 201, 256, 96, 16},  // master
      {kRaceWords, 300, 256, 96, 16},  // one car
  };
  for (std::size_t i = 0; i < std::size(captions); ++i) s[std::size_t(kLayoutRaceGear) + i] = captions[i];
  s[kLayoutRaceNeedle] = {kRaceSheet, 3, 280, 133, 10};
  s[kLayoutRaceArrow] = {kRaceSheet, 140, 280, 27, 26};
  s[kLayoutRaceDot] = {kRaceSheet, 170, 280, 7, 7};
  return s;
}();

// A time's eight items from `first` at (x, y): digits 10 pixels apart, the marks 8.
template <std::size_t N>
constexpr void PutTime(Placements<N>& p, int first, int16_t x, int16_t y) {
  constexpr int16_t dx[8] = {0, 10, 20, 28, 38, 48, 56, 66};
  for (int i = 0; i < 8; ++i) p[std::size_t(first + i)] = {kLayoutRaceDigits, int16_t(x + dx[i]), y};
}

// A lap's row of the lap list: laps 1-10 in a column on the left, 11-20 beside it.
template <std::size_t N>
constexpr void PutLapRow(Placements<N>& p, int lap) {
  const int16_t x = lap <= 10 ? 20 : 150, y = int16_t(130 + 22 * ((lap - 1) % 10));
  if (lap <= 9) {
    p[std::size_t(lap + 1)] = {kLayoutRaceDigits, int16_t(x + 10), y};
  } else {
    p[std::size_t(2 * lap - 9)] = {kLayoutRaceDigits, x, y};
    p[std::size_t(2 * lap - 8)] = {kLayoutRaceDigits, int16_t(x + 10), y};
  }
  PutTime(p, 8 * lap + 25, int16_t(x + 28), y);
}

constexpr Placements<605> kRacePlacements = [] {
  Placements<605> p{};
  const auto at = [&p](int item, int16_t sprite, int16_t x, int16_t y) { p[std::size_t(item)] = {sprite, x, y}; };
  for (int lap = 1; lap <= 20; ++lap) PutLapRow(p, lap);
  // Frame: headings, the course class, the slash between place and cars.
  at(198, kLayoutRacePos, 30, 8);
  at(199, kLayoutRaceSpeed, 540, 384);
  at(200, kLayoutRaceRest, 300, 8);
  at(193, kLayoutRaceLaps, 20, 110);
  at(195, kLayoutRaceTimes, 64, 110);
  at(233, kLayoutRaceKmh, 580, 404);
  at(234, kLayoutRaceLimit, 240, 24);
  for (int c = 0; c < 3; ++c) at(230 + c, kLayoutRaceClasses, 540, 8);
  at(210, kLayoutRaceDigits, 80, 24);
  // Place of cars, remaining time, speed, gear.
  at(208, kLayoutRaceDigits, 30, 24);
  at(209, kLayoutRaceDigits, 40, 24);
  at(203, kLayoutRaceSuffixes, 52, 28);
  at(211, kLayoutRaceDigits, 92, 24);
  at(212, kLayoutRaceDigits, 102, 24);
  at(213, kLayoutRaceDigits, 300, 24);
  at(214, kLayoutRaceDigits, 310, 24);
  at(215, kLayoutRaceDigits, 320, 24);
  at(224, kLayoutRaceDigits, 540, 402);
  at(225, kLayoutRaceDigits, 550, 402);
  at(226, kLayoutRaceDigits, 560, 402);
  at(197, kLayoutRaceGear, 470, 370);
  at(202, kLayoutRaceManual, 520, 370);
  at(227, kLayoutRaceDigits, 560, 368);
  // Messages and the lap message.
  at(229, kLayoutRaceExtended, 220, 90);
  at(207, kLayoutRacePit, 270, 300);
  at(228, kLayoutRaceWrongWay, 240, 200);
  at(201, kLayoutRaceBestLap, 230, 60);
  at(194, kLayoutRaceLap, 230, 60);
  at(196, kLayoutRaceTime, 274, 60);
  PutTime(p, 216, 330, 60);
  // Countdown.
  for (int k = 0; k < 3; ++k) at(237 + k, kLayoutRaceCountdown, 290, 150);
  at(240, kLayoutRaceGo, 255, 150);
  // Goal page and end page.
  PutTime(p, 529, 300, 250);
  at(537, kLayoutRaceTotal, 230, 252);
  at(246, kLayoutRaceResult, 245, 100);
  at(247, kLayoutRaceTotalTime, 180, 150);
  PutTime(p, 249, 320, 150);
  at(248, kLayoutRaceBestLap, 180, 190);
  at(245, kLayoutRaceFinish, 270, 60);
  PutTime(p, 257, 320, 190);
  at(241, kLayoutRacePosition, 180, 240);
  at(242, kLayoutRaceDigits, 320, 240);
  at(243, kLayoutRaceDigits, 330, 240);
  at(244, kLayoutRaceSuffixes, 342, 244);
  // The one-car race: its frame, laps done, best and current lap.
  at(546, kLayoutRaceOneCar, 30, 8);
  at(577, kLayoutRaceBestLap, 420, 40);
  at(578, kLayoutRaceLap, 420, 64);
  at(564, kLayoutRaceKmh, 580, 404);
  at(296, kLayoutRaceLimit, 240, 24);
  at(549, kLayoutRaceDigits, 30, 24);
  at(550, kLayoutRaceDigits, 40, 24);
  at(579, kLayoutRaceBestLap, 420, 40);
  at(580, kLayoutRaceTime, 520, 40);
  PutTime(p, 589, 520, 56);
  PutTime(p, 581, 520, 80);
  return p;
}();

// ---- The two-player race layer (scene 2) -----------------------------------------------------
// The same cut-outs as the one-player layer (its texture set has race.tm2 in slot 14 and
// rank_2.tm2 in slot 16 as well). The first player's items sit on the upper half of the screen,
// the second player's are the same items 224 lines lower; the countdown, shared by both, stands
// across the middle.
constexpr Sprites<209> kVsRaceSprites = [] {
  Sprites<209> s{};
  for (std::size_t i = 0; i < kRaceSprites.size(); ++i) s[i] = kRaceSprites[i];
  return s;
}();

// The first player's items and the second player's item in the same place of the lower half.
struct VsPair {
  int16_t first, second;
};
constexpr VsPair kVsPairs[] = {
    {38, 78}, {0, 44}, {30, 70}, {34, 74}, {10, 50}, {11, 51}, {4, 48},                  // frame
    {1, 45}, {2, 46}, {5, 49},                                                           // position
    {31, 71}, {32, 72}, {33, 73},                                                        // speed
    {39, 79}, {40, 80}, {41, 81}, {42, 82}, {43, 83},                                    // laps
    {35, 75}, {36, 76}, {37, 77},                                                        // gear
    {90, 97}, {92, 99}, {91, 98},                                                        // messages
    {100, 111}, {101, 112}, {102, 113},                                                  // lap message
    {20, 60}, {21, 61},                                                                  // best lap
    {128, 153}, {127, 152}, {137, 162}, {138, 163}, {122, 147}, {124, 149}, {125, 150},  // end page
};
// The eight-item times: first player's first item, second player's.
constexpr VsPair kVsTimes[] = {{103, 114}, {22, 62}, {12, 52}, {129, 154}, {139, 164}};

constexpr Placements<178> kVsRacePlacements = [] {
  Placements<178> p{};
  const auto at = [&p](int item, int16_t sprite, int16_t x, int16_t y) { p[std::size_t(item)] = {sprite, x, y}; };
  // The first player's display on the upper half (y 0 to 223).
  at(38, kLayoutRacePos, 30, 8);
  at(0, kLayoutRaceSpeed, 540, 150);
  at(30, kLayoutRaceRest, 300, 8);
  at(34, kLayoutRaceLaps, 20, 64);
  at(10, kLayoutRaceTimes, 420, 8);
  at(11, kLayoutRaceKmh, 580, 170);
  at(6, kLayoutRaceLimit, 240, 24);
  at(1, kLayoutRaceDigits, 40, 24);
  at(2, kLayoutRaceSuffixes, 52, 28);
  at(4, kLayoutRaceDigits, 66, 24);
  at(5, kLayoutRaceDigits, 80, 24);
  at(7, kLayoutRaceDigits, 300, 24);
  at(8, kLayoutRaceDigits, 310, 24);
  at(9, kLayoutRaceDigits, 320, 24);
  at(31, kLayoutRaceDigits, 540, 168);
  at(32, kLayoutRaceDigits, 550, 168);
  at(33, kLayoutRaceDigits, 560, 168);
  at(39, kLayoutRaceDigits, 20, 82);
  at(40, kLayoutRaceDigits, 30, 82);
  at(41, kLayoutRaceDigits, 42, 82);
  at(42, kLayoutRaceDigits, 54, 82);
  at(43, kLayoutRaceDigits, 64, 82);
  at(35, kLayoutRaceGear, 470, 130);
  at(36, kLayoutRaceManual, 520, 130);
  at(37, kLayoutRaceDigits, 560, 128);
  at(90, kLayoutRaceExtended, 220, 60);
  at(92, kLayoutRacePit, 270, 150);
  at(91, kLayoutRaceWrongWay, 240, 110);
  at(100, kLayoutRaceBestLap, 230, 40);
  at(101, kLayoutRaceLap, 230, 40);
  at(102, kLayoutRaceTime, 274, 40);
  at(20, kLayoutRaceBestLap, 420, 28);
  at(21, kLayoutRaceTime, 480, 28);
  at(128, kLayoutRaceResult, 245, 30);
  at(127, kLayoutRaceTotalTime, 180, 70);
  at(137, kLayoutRaceBestLap, 180, 100);
  at(138, kLayoutRaceFinish, 270, 8);
  at(122, kLayoutRacePosition, 180, 140);
  at(124, kLayoutRaceDigits, 330, 140);
  at(125, kLayoutRaceSuffixes, 342, 144);
  PutTime(p, 103, 330, 40);
  PutTime(p, 22, 520, 28);
  PutTime(p, 12, 520, 48);
  PutTime(p, 129, 320, 70);
  PutTime(p, 139, 320, 100);
  // The second player's, 224 lines lower.
  for (const VsPair& v : kVsPairs) {
    p[std::size_t(v.second)] = p[std::size_t(v.first)];
    p[std::size_t(v.second)].y = int16_t(p[std::size_t(v.first)].y + 224);
  }
  for (const VsPair& v : kVsTimes)
    for (int i = 0; i < 8; ++i) {
      p[std::size_t(v.second + i)] = p[std::size_t(v.first + i)];
      p[std::size_t(v.second + i)].y = int16_t(p[std::size_t(v.first + i)].y + 224);
    }
  // The countdown (3, 2, 1, the start mark) across the middle.
  for (int k = 0; k < 3; ++k) at(94 + k, kLayoutRaceCountdown, 290, 184);
  at(93, kLayoutRaceGo, 255, 184);
  return p;
}();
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
