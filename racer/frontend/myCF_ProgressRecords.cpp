// Scene 10, the course records view: the fastest-lap ranking of each course over its spinning
// course model, the course chosen with the pad or the wheel.
#include <cstdint>

#include "racer/core/input.h"
#include "racer/frontend/myCF_3D.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Progress.h"
#include "racer/frontend/myCF_Records.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myCF_Sprite.h"

myCF_RecordsViewState myCF_RecordsView = {};

namespace {

constexpr int32_t kCourses = 6;
constexpr int32_t kPlaces = 8;
constexpr int32_t kSeMove = 2, kSeLeave = 1;

constexpr uint8_t kVeil[4] = {128, 128, 128, 100};
constexpr uint8_t kNameColour[4] = {141, 128, 16, 128};

// The directions held in this frame's pad state, for the arrows' blink.
uint32_t held_now = 0;

// Texture slots of the menu texture set.
constexpr int32_t kSlotText = 0, kSlotArrows = 5, kSlotCourseNames = 8, kSlotTitle = 9,
                  kSlotBackground = 10, kSlotVeil = 19;

struct NamePlate {
  FrontSpriteRect texels;
  int32_t width;  // drawn width; the height is 24
};
constexpr NamePlate kCourseNames[kCourses] = {
    {{3, 39, 133, 24}, 133}, {{3, 66, 95, 24}, 95},   {{3, 470, 148, 24}, 141},
    {{3, 119, 124, 24}, 124}, {{3, 146, 141, 24}, 141}, {{139, 39, 117, 24}, 117},
};
// One suffix each for places 1 to 3; the fourth serves places 4 to 8.
constexpr FrontSpriteRect kSuffix[4] = {
    {183, 30, 21, 24}, {207, 30, 21, 24}, {231, 30, 21, 24}, {255, 30, 21, 24}};
// Each pair holds the source texels first and the screen rectangle second, in the order
// myCF_DrawSprite takes them.
constexpr FrontSpriteRect kHeadings[4][2] = {
    {{454, 114, 44, 18}, {80, 82, 44, 18}},
    {{401, 156, 44, 18}, {160, 82, 44, 18}},
    {{316, 365, 84, 18}, {300, 82, 84, 18}},
    {{407, 114, 44, 18}, {490, 82, 44, 18}},
};

// The screen rectangle takes its size from the texels, so these sprites are drawn unscaled.
void Sprite(int32_t slot, const FrontSpriteRect& texels, int32_t x, int32_t y,
            const uint8_t* colour = kFrontNeutral) {
  const FrontSpriteRect screen{x, y, texels.w, texels.h};
  myCF_DrawSprite(slot, &texels, &screen, colour);
}

// Letters 0 to 25 sit 18 texels apart in one row, so glyph 2 starts at x 39. Codes 26 and 27 have
// places of their own, and any other code, negative ones included, gives a single texel, so a bad
// name byte never reads outside the sheet.
FrontSpriteRect Glyph(int32_t g) {
  if (g >= 0 && g < 26) return {3 + 18 * g, 2, 15, 24};
  if (g == 26) return {313, 30, 15, 24};
  if (g == 27) return {347, 30, 15, 24};
  return {0, 0, 1, 1};
}

void DrawDigit(int32_t digit, int32_t x, int32_t y) {
  myCF_Sprite_DrawDigitSmall(digit, x, y, kFrontNeutral);
}

// The comparison is made unsigned, before the cast, so a huge value becomes 99 and not a negative
// number.
int32_t Capped(uint32_t v) { return v >= 99 ? 99 : int32_t(v); }

// Splits milliseconds into three fields and cuts off the last digit: 83456 gives 1 minute, 23
// seconds and 45 hundredths. From 100 minutes on, the minutes stay at 99 while the other two
// fields still follow the real time.
void DrawLapTime(uint32_t ms, int32_t y) {
  const int32_t minutes = Capped(ms / 60000);
  const int32_t seconds = Capped(ms / 1000 % 60);
  const int32_t hundredths = Capped(ms / 10 % 100);
  // The tens of minutes are left out when zero; seconds and hundredths always show two digits.
  if (minutes >= 10) DrawDigit(minutes / 10, 252, y);
  DrawDigit(minutes % 10, 272, y);
  Sprite(kSlotText, {279, 30, 15, 24}, 292, y);
  DrawDigit(seconds / 10, 312, y);
  DrawDigit(seconds % 10, 332, y);
  Sprite(kSlotText, {296, 30, 15, 24}, 352, y);
  DrawDigit(hundredths / 10, 372, y);
  DrawDigit(hundredths % 10, 392, y);
}

// Little-endian fields of a 12-byte ranking row.
uint32_t Word(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Place counts from 1, and its rows run from y 102 for place 1 to y 368 for place 8. The ranking
// row holds three name glyphs in bytes 0 to 2, the lap time in milliseconds at byte 4 and, at byte
// 8, a word that picks one of two labels.
void DrawPlace(int32_t position, int32_t place) {
  uint8_t row[12];
  myCF_Record_GetLapRow(row, myCF_PositionToCourse(position), place);
  const int32_t y = 38 * place + 64;
  DrawDigit(place, 75, y);
  Sprite(kSlotText, kSuffix[place < 4 ? place - 1 : 3], 97, y);
  int32_t x = 155;
  for (int32_t i = 0; i < 3; ++i) {
    const FrontSpriteRect g = Glyph(int8_t(row[i]));
    Sprite(kSlotText, g, x, y, kNameColour);
    // The step follows the glyph's width: 17 pixels for a normal one, 3 for the single-texel
    // fallback.
    x += g.w + 2;
  }
  if (Word(row + 8) == 0)
    Sprite(kSlotText, {365, 30, 100, 24}, 462, y);
  else
    Sprite(kSlotText, {266, 57, 151, 24}, 437, y);
  DrawLapTime(Word(row + 4), y);
}

// An arrow whose direction is not held is drawn steadily; a held one is drawn only while
// blink_flag is 1, so it flickers.
void DrawArrows(uint32_t held) {
  const bool blink = myCF_RecordsView.blink_flag == 1;
  if (!(held & kVbLeft) || blink) Sprite(kSlotArrows, {371, 445, 16, 20}, 184, 40);
  if (!(held & kVbRight) || blink) Sprite(kSlotArrows, {393, 445, 16, 20}, 440, 40);
}

}  // namespace

void myCF_Progress_RecordsInit() {
  myCF_3D_SetupView();
  myCF_3D_SetSlot(kMyCF3D_SelectCourse, 0, 1, 0);
  myCF_RecordsView.cursor = 0;
  myCF_RecordsView.blink_timer = 0.0f;
  myCF_RecordsView.blink_flag = 1;
  myCF_RecordsView.done = 0;
}

void myCF_Progress_RecordsExit() {
  myCF_3D_ReleaseAll();
  myCF_RecordsView.done = 0;
}

// Returns -1 while the view stays open and 0 once it is left. The course position is passed on
// before input is read, so a cursor move made in this update reaches it only at the next one.
int32_t myCF_Progress_RecordsUpdate(int32_t) {
  myCF_RecordsViewState& v = myCF_RecordsView;
  myCF_SetCoursePos(v.cursor);
  myCF_3D_UpdateAll();
  v.blink_timer += 1.0f;
  // Flips the flag on every third update, as the timer counts 1, 2, 3 and starts again.
  if (!(v.blink_timer < 3.0f)) {
    v.blink_timer = 0.0f;
    v.blink_flag ^= 1;
  }
  // Once left, later updates still move the models and the blink but ignore input, so the cursor
  // stays put and the leaving sound is not repeated.
  if (v.done) return 0;
  InputState in{};
  myCF_Pad_Read(&in);
  held_now = in.held;
  const int32_t before = v.cursor;
  if (in.source != kInputSourceWheel) {
    if (in.repeat & kVbLeft) --v.cursor;
    if (in.repeat & kVbRight) ++v.cursor;
  } else {
    // The wheel picks the course directly, in bands of 16 steering units: 40 is not below 32 but
    // is below 48, so it gives cursor 2. Values below 0 give 0, and 80 or more keep the last
    // course set here.
    v.cursor = kCourses - 1;
    for (int32_t i = 0; i < kCourses; ++i) {
      if (in.steering < 16 * (i + 1)) {
        v.cursor = i;
        break;
      }
    }
  }
  // Wraps the pad's steps around both ends, -1 to 5 and 6 to 0. This must come before the
  // comparison with the old cursor and before the next update passes the cursor on.
  if (v.cursor < 0) v.cursor = kCourses - 1;
  if (v.cursor >= kCourses) v.cursor = 0;
  if (v.cursor != before) myCF_PlaySe(kSeMove);
  if (in.pressed & (kVbDecide | kVbBack)) {
    myCF_PlaySe(kSeLeave);
    v.done = 1;
    return 0;
  }
  return -1;
}

// The order of calls sets the layering: background and models go out under overlay 0, then the
// veil, title, names and rows under overlay 1. Moving the veil before the models would leave them
// uncovered.
int32_t myCF_Progress_RecordsDraw() {
  myCF_RecordsViewState& v = myCF_RecordsView;
  myCF_Manager_SetOverlay(0);
  const FrontSpriteRect whole{0, 0, 512, 512};
  const FrontSpriteRect screen{-5, -5, 645, 453};
  myCF_DrawSprite(kSlotBackground, &whole, &screen, kFrontNeutral);
  myCF_3D_DrawAll(1);
  myCF_Manager_SetOverlay(1);
  myCF_DrawSprite(kSlotVeil, &whole, &screen, kVeil);
  myCF_Sprite_DrawPanel(21, 16, 133, 47, 128.0f, 0.0f, 128.0f, 0.0f);
  Sprite(kSlotTitle, {142, 372, 133, 47}, 21, 16);
  // Keeps the cursor from indexing past the end of the name plates.
  if (v.cursor > kCourses - 1) v.cursor = kCourses - 1;
  const NamePlate& plate = kCourseNames[v.cursor < 0 ? 0 : v.cursor];
  const FrontSpriteRect name_screen{320 - plate.texels.w / 2, 39, plate.width, 24};
  myCF_DrawSprite(kSlotCourseNames, &plate.texels, &name_screen, kFrontNeutral);
  DrawArrows(held_now);
  for (const auto& h : kHeadings) myCF_DrawSprite(kSlotText, &h[0], &h[1], kFrontNeutral);
  for (int32_t place = 1; place <= kPlaces; ++place) DrawPlace(v.cursor, place);
  myCF_Sprite_DrawButtonGuide(3, kFrontNeutral);
  return 1;
}
