// The 2D layout of the front end and of the in-race layers: every element (frame, label, icon,
// digit, mark) is a rectangle cut out of one of the current scene's textures, put at a fixed
// screen place. Both come from per-scene tables, so scene code draws an element by its item
// number alone: plain items, items scaled and faded or moving towards a target, numbers with
// suppressed leading zeros, positions, and times as minutes, seconds and hundredths.
//
// Places are pixels of the 640 x 448 screen; race-side scenes (group 1) halve y and height.
#pragma once

#include <cstdint>

// A cut-out: texture slot of the current scene's context, u, v, width, height in texels.
struct LayoutSprite {
  int16_t slot, u, v, width, height;
};
static_assert(sizeof(LayoutSprite) == 10);

// An element: sprite index into the scene's sprite table and the top-left corner in pixels.
struct LayoutPlacement {
  int16_t sprite, x, y;
};
static_assert(sizeof(LayoutPlacement) == 6);

// One scene's tables and their row counts.
struct LayoutTables {
  const LayoutSprite* sprites;
  int32_t sprite_count;
  const LayoutPlacement* placements;
  int32_t placement_count;
};

// A screen offset added to every element of a scene.
struct LayoutOffset {
  float dx, dy;
};

// Float rectangles: {x, y, w, h} on the screen, {u, v, w, h} in texels, or the fractional corners
// {r0, m0, r1, m1} of a sprite.
struct LayoutRect {
  float x, y, w, h;
};
extern const LayoutRect LayoutFullRect;  // (0, 0)-(1, 1): the whole sprite

// The tables of each scene number (a test may put tables of its own into a row), and the tables
// of any scene number (all counts 0 for a scene without tables).
extern LayoutTables LayoutSceneTables[16];
LayoutTables Layout_TablesOf(int32_t scene);
LayoutOffset Layout_OffsetOf(int32_t scene);

// Fields of the current scene's rows; 0 for a row or field that is not there.
int16_t Layout_GetPlacement(int32_t item, int32_t field);  // 0 sprite, 1 x, 2 y
int16_t Layout_GetSprite(int32_t sprite, int32_t field);   // 0 slot, 1 u, 2 v, 3 width, 4 height

void Layout_BindPage(int32_t sprite);
// One textured quad; the status of the RHM call (11 DMA, 7 packet list full).
int32_t Layout_DrawQuad(const LayoutRect* screen, const LayoutRect* uv, const uint8_t* colour);
// Item -1 draws nothing and returns 0. k is added to the placement's sprite index.
int32_t Layout_DrawItem(int32_t item, int32_t k, const LayoutRect* fraction, const uint8_t* colour,
                        float dx, float dy, float sx, float sy);
// t runs 0..1; every start and end pair is interpolated. The colour word's alpha (byte 3) is
// multiplied by the interpolated alpha clamped to 0..1.
int32_t Layout_DrawItemFading(int32_t item, int32_t centre, uint32_t colour, float t, float sx0,
                              float sy0, float sx1, float sy1, float a0, float a1);
int32_t Layout_DrawItemMoving(int32_t item, int32_t centre, uint32_t colour, float target_x,
                              float target_y, float t, float sx0, float sy0, float sx1, float sy1,
                              float a0, float a1);
// Digits of a value 0..999 without leading zeros; an item -1 draws nothing.
int32_t Layout_DrawNumber(int32_t value, int32_t hundreds, int32_t tens, int32_t units, float dx,
                          float dy, const uint8_t* colour);
// The item's sprite + 0, 1, 2 for positions 1, 2, 3, + 3 for any other.
int32_t Layout_DrawPosition(int32_t item, int32_t position, float dx, float dy,
                            const uint8_t* colour);
// m'ss"cc over the items a .. a + 7 (minutes capped at 99); the status of the last digit.
int32_t Layout_DrawTime(int32_t a, uint32_t ms, const uint8_t* colour, float dx, float dy);

struct TimeParts {
  int32_t minutes, seconds, centiseconds;
};
void Time_Split(TimeParts* out, uint32_t ms);

// The title's rows of the shared sprite table (scene 0): the logo, the ranking pages' heading,
// column heads, place suffixes and cars (runs of frames), the letters of the names (the letter
// font's glyphs 0-28), and the captions.
enum LayoutTitleSprite : int16_t {
  kLayoutTitleLogo = 12,
  kLayoutTitleGroups = 13,    // three course groups
  kLayoutTitleRanking = 16,
  kLayoutTitleTop = 17,
  kLayoutTitleHeads = 18,     // car, place, time, name
  kLayoutTitleSuffixes = 22,  // st, nd, rd, th
  kLayoutTitleCars = 26,      // five cars
  kLayoutTitleLetters = 31,   // 29 glyphs
  kLayoutTitlePress = 60,
  kLayoutTitleNote = 61,
  kLayoutTitleMark = 62,
  kLayoutTitleHint = 63,
  kLayoutTitleCourse = 64,
};

// The one-player race layer's rows of its sprite table (scene 1), all cut out of "race.tm2"
// (slot 14): the digit run from 8 (0-9, the time marks, the slash), the countdown, the place
// suffixes, captions and the course map's needle, arrow and dot (89-91).
enum LayoutRaceSprite : int16_t {
  kLayoutRaceDigits = 8,
  kLayoutRaceSlash = 20,      // digit run + 12
  kLayoutRaceCountdown = 21,  // 3, 2, 1
  kLayoutRaceGo = 24,
  kLayoutRaceSuffixes = 25,   // st, nd, rd, th
  kLayoutRaceGear = 29,
  kLayoutRaceManual = 30,
  kLayoutRaceTotal = 31,
  kLayoutRaceExtended = 32,
  kLayoutRacePit = 33,
  kLayoutRaceWrongWay = 34,
  kLayoutRaceBestLap = 35,
  kLayoutRaceLap = 36,
  kLayoutRaceTime = 37,
  kLayoutRaceResult = 38,
  kLayoutRaceTotalTime = 39,
  kLayoutRaceFinish = 40,
  kLayoutRacePosition = 41,
  kLayoutRacePos = 42,
  kLayoutRaceSpeed = 43,
  kLayoutRaceRest = 44,
  kLayoutRaceLaps = 45,
  kLayoutRaceTimes = 46,
  kLayoutRaceKmh = 47,
  kLayoutRaceLimit = 48,
  kLayoutRaceClasses = 49,    // beginner, expert, master
  kLayoutRaceOneCar = 52,
  kLayoutRaceNeedle = 89,
  kLayoutRaceArrow = 90,
  kLayoutRaceDot = 91,
};

// Sprite offsets of the time marks after the ten digits.
constexpr int32_t kLayoutMinuteMark = 10;
constexpr int32_t kLayoutSecondMark = 11;
