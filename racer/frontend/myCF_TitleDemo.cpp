/*
 * Runs the title screen as two alternating sub-modes that share one allocated state block. The
 * update steps the title cycle until it reports its end, then hands over to the ranking pages,
 * which return to the title after the last page. The ranking page's timer is advanced by its draw
 * while the update tests it, so pages turn only if both run. Drawing turns the stored offsets and
 * timers into shutter bars, logo halves and partly shown ranking rows.
 */
#include "racer/frontend/myCF_TitleDemo.h"

#include <algorithm>
#include <cstring>

#include "platform/core/machine.h"
#include "racer/core/sound_se.h"
#include "racer/frontend/myCF_3D.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Records.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myCF_Sprite.h"

namespace {

constexpr const char* kTag = "myCF_TitleDemo";
constexpr uint8_t kNeutral[4] = {128, 128, 128, 128};

myCF_TitleDemoState* state = nullptr;
int8_t sub_mode = kTitleSubTitle;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  state = nullptr;
  sub_mode = kTitleSubTitle;
});

// The start values of the scene, and of every new title cycle.
void StartValues(myCF_TitleDemoState* s) {
  *s = myCF_TitleDemoState{};
  s->logoVisible = 1;
  s->shutterClosing = 1;
  s->cycleDone = 1;
  s->pagePhase = 1;
  s->blinkFlagA = 1;
  s->blinkFlagB = 1;
}

void Blink(float* timer, int32_t* flag, float period) {
  *timer += 1.0f;
  if (*timer >= period) {
    *timer = 0.0f;
    *flag ^= 1;
  }
}

// ---- Ranking rows -----------------------------------------------------------------------------

// A row has 18 parts from the left: the place's tens and units, its suffix, the three name
// glyphs, the eight parts of the time and the car in four quarters.
constexpr int32_t kRowParts = 18;
constexpr int32_t kCarPart = 14;

// Parts of the row still hidden at time t. Each row down the page runs 17 ticks behind the one
// above: the first row is complete at t = 17, the second starts after t = 16 and completes at 34,
// the sixth completes at 102.
int32_t RowStep(int32_t t, int32_t position) {
  const int32_t k = (position - 1) % kTitleRowsPerPage;
  return std::clamp(17 * (k + 1) - t, 0, kRowParts);
}

void Item(int32_t item, int32_t frame) {
  Layout_DrawItem(item, frame, &LayoutFullRect, kNeutral, 0.0f, 0.0f, 1.0f, 1.0f);
}

// Part `part` (0..13) of the row of ranking position p.
void DrawRowPart(int32_t part, int32_t course, int32_t p) {
  // Row on the page, 0 to 5, from which the item numbers follow: position 8 gives k = 1, so place
  // digits 48 and 49, name glyphs 25 to 27 and time parts 66 to 73.
  const int32_t k = (p - 1) % kTitleRowsPerPage;
  if (part <= 1) {
    if (part == 0 && p >= 10) Item(46 + 2 * k, (p / 10) % 10);
    if (part == 1) Item(47 + 2 * k, p % 10);
    return;
  }
  if (part == 2) {
    Item(40 + k, p <= 3 ? p - 1 : 3);
    return;
  }
  if (part <= 5) {
    const int32_t g = part - 3;
    Item(22 + 3 * k + g, myCF_Record_GetRaceName(course, p, g));
    return;
  }
  TimeParts time;
  Time_Split(&time, uint32_t(myCF_Record_GetRaceTime(course, p)));
  // Capped so that the tens of minutes stay a single digit frame.
  const int32_t m = std::min(time.minutes, 99);
  const int32_t d = part - 6, a = 58 + 8 * k;
  const int32_t frames[8] = {m / 10, m % 10, kLayoutMinuteMark, time.seconds / 10, time.seconds % 10,
                             kLayoutSecondMark, time.centiseconds / 10, time.centiseconds % 10};
  // No leading zero: under ten minutes the tens place is left blank but still counts as a part, so
  // the reveal keeps its pace.
  if (d == 0 && m < 10) return;
  Item(a + d, frames[d]);
}

// The car picture between the fractions r0 and r1 of its width.
void DrawRowCar(int32_t course, int32_t p, float r0, float r1) {
  // Catches the fully erased car, for which both fractions are 1.
  if (r1 <= r0) return;
  const int32_t k = (p - 1) % kTitleRowsPerPage;
  const LayoutRect fraction = {r0, 0.0f, r1, 1.0f};
  Layout_DrawItem(106 + k, myCF_Record_GetRaceCar(course, p), &fraction, kNeutral, 0.0f, 0.0f, 1.0f, 1.0f);
}

// Width of an item's sprite (with a frame).
int32_t ItemWidth(int32_t item, int32_t frame) {
  return Layout_GetSprite(Layout_GetPlacement(item, 0) + frame, 3);
}

// The black bar of the shutter from y0 to y1 (448-line units), across the screen.
void Bar(float y0, float y1) {
  // An open shutter puts the top bar's end above the screen and the bottom bar's start below it;
  // both then draw nothing.
  if (y1 <= y0) return;
  myCF_Sprite_DrawPanel(0.0f, y0 / 2.0f, 640.0f, y1 - y0, 128.0f, 128.0f, 128.0f, 128.0f);
}

}  // namespace

const myCF_TitleDemoState* myCF_TitleDemo_State() { return state; }
int8_t myCF_TitleDemo_SubMode() { return sub_mode; }

void myCF_TitleDemo_Init() {
  myCF_3D_ReleaseAll();
  if (state != nullptr) myMemFree(kTag, __LINE__, state);
  state = static_cast<myCF_TitleDemoState*>(myMemAlloc(kTag, __LINE__, sizeof(myCF_TitleDemoState)));
  sub_mode = kTitleSubTitle;
  // If the allocation fails the state stays null, and the update and draw test for that before
  // calling the routines that use it unchecked.
  if (state != nullptr) StartValues(state);
  myCF_3D_SetupView();
  myCF_3D_SetSlot(kMyCF3D_Orin, 0, 1, 0);
}

void myCF_TitleDemo_Exit() {
  myCF_3D_ReleaseAll();
  myMemFree(kTag, __LINE__, state);
  state = nullptr;
}

int32_t myCF_TitleDemo_Update(int32_t) {
  if (state == nullptr) return kSceneStay;
  myCF_TitleDemoState& s = *state;
  Blink(&s.blinkTimerA, &s.blinkFlagA, 10.0f);
  Blink(&s.blinkTimerB, &s.blinkFlagB, 7.0f);
  myCF_3D_UpdateAll();
  if (sub_mode == kTitleSubTitle) {
    if (myCF_TitleDemo_StepTitle() == 0) sub_mode = kTitleSubRanking;
  } else if (s.pageTimer > kTitlePageLimit) {
    s.pagePhase ^= 1;
    s.pageTimer = 0.0f;
    if (s.pagePhase == 1) {
      s.firstRow += kTitleRowsPerPage;
      if (s.firstRow >= kTitleRowsPerPage * kTitlePages) {
        s.firstRow = 0;
        sub_mode = kTitleSubTitle;
      }
    }
  }
  return kSceneStay;
}

int32_t myCF_TitleDemo_StepTitle() {
  myCF_TitleDemoState& s = *state;
  s.cycleDone = 0;
  if (s.blinkSteps < kTitleBlinkSteps) {
    s.titleTimer += 1.0f;
    // True on the 17th frame of a step, so the 13 blink steps last 221 frames. Being odd in
    // number, they leave the logo hidden.
    if (s.titleTimer > kTitleBlinkStepFrames - 1.0f) {
      s.titleTimer = 0.0f;
      s.blinkSteps += 1;
      s.logoVisible ^= 1;
    }
    return 1;
  }
  s.shutterStarted = 1;
  s.shutterLevel += s.shutterClosing ? kTitleShutterStep : -kTitleShutterStep;
  // The shutter moves only while the level is between 5 and 6. Below 5 the logo is hidden, above 6
  // the shutter is held closed; level 5.5 gives amount 0.5 and offsets of -240 and +240.
  const float slide = s.shutterLevel - 5.0f;
  // The level passes 6 on the way down too, so the flag limits the sound to once a cycle.
  if (slide > 1.0f && !s.soundPlayed) {
    Sound_PlaySe(kTitleShutterSe);
    s.soundPlayed = 1;
  }
  const float amount = std::min(slide, 1.0f);
  s.logoVisible = amount < 0.0f ? 0 : 1;
  if (s.shutterLevel > kTitleShutterTop) s.shutterClosing = 0;
  s.topOffset = -480.0f * (1.0f - amount);
  s.bottomOffset = 480.0f * (1.0f - amount);
  if (s.shutterLevel < 0.0f) {
    StartValues(&s);
    return 0;
  }
  return 1;
}

int32_t myCF_TitleDemo_Draw() {
  myCF_3D_DrawAll(1);
  if (state == nullptr) return 1;
  if (sub_mode == kTitleSubTitle) {
    myCF_TitleDemo_DrawTitle();
  } else {
    myCF_TitleDemo_DrawRankingPage();
  }
  return 1;
}

void myCF_TitleDemo_DrawTitle() {
  const myCF_TitleDemoState& s = *state;
  if (s.logoVisible && !s.cycleDone) {
    const float y = float(Layout_GetPlacement(0, 2));
    const float half = float(Layout_GetSprite(Layout_GetPlacement(0, 0), 4)) / 2.0f;
    // The bars meet at the logo's middle line and each carries its half of the logo. While the
    // logo blinks both offsets are still 0, so the closed shutter blinks with it.
    Bar(0.0f, y + half + s.topOffset);
    Bar(y + half + s.bottomOffset - 1.0f, 448.0f);
    const LayoutRect top = {0.0f, 0.0f, 1.0f, 0.5f}, bottom = {0.0f, 0.5f, 1.0f, 1.0f};
    Layout_DrawItem(0, 0, &top, kNeutral, 0.0f, s.topOffset, 1.0f, 1.0f);
    Layout_DrawItem(0, 0, &bottom, kNeutral, 0.0f, s.bottomOffset + 1.0f, 1.0f, 1.0f);
    myCF_Sprite_DrawSubtitle(0, int32_t(s.topOffset));
  }
  if (s.blinkFlagA) Item(10, 0);
  Item(11, 0);
  Item(12, 0);
}

void myCF_TitleDemo_DrawRankingPage() {
  myCF_TitleDemoState& s = *state;
  // Revealing runs at half speed: passing the limit of 150 takes 301 draws, against 151 for
  // erasing.
  s.pageTimer += s.pagePhase == 1 ? 0.5f : 1.0f;
  const int32_t course = myCF_GetCourse();
  const int32_t t = int32_t(s.pageTimer);
  for (int32_t p = s.firstRow + 1; p <= s.firstRow + kTitleRowsPerPage; ++p) {
    if (s.pagePhase == 1) {
      myCF_TitleDemo_DrawRowIn(t, course, p);
    } else {
      myCF_TitleDemo_DrawRowOut(t, course, p);
    }
  }
  const int32_t g = myCF_CourseClass(course);
  const int32_t heading[3][2] = {{13 + g, g}, {16, 0}, {17, 0}};
  int32_t w = 0;
  for (const auto& h : heading) w += ItemWidth(h[0], h[1]);
  // The 60 covers the gap of 20 added after each of the three items, the last included. Widths
  // adding up to 240 start at 320 - 150 = 170.
  float x = 320.0f - float(w + 60) / 2.0f;
  for (const auto& h : heading) {
    // Subtracting the item's own layout x makes x the place where it lands.
    Layout_DrawItem(h[0], h[1], &LayoutFullRect, kNeutral, x - float(Layout_GetPlacement(h[0], 1)), 0.0f,
                    1.0f, 1.0f);
    x += float(ItemWidth(h[0], h[1]) + 20);
  }
  Item(18, 1);
  Item(19, 3);
  Item(20, 2);
  Item(21, 0);
  if (s.blinkFlagA) Item(112, 0);
  Item(113, 0);
  Item(114, 0);
}

void myCF_TitleDemo_DrawRowIn(int32_t t, int32_t course, int32_t position) {
  const int32_t shown = kRowParts - RowStep(t, position);
  for (int32_t part = 0; part < std::min(shown, kCarPart); ++part) DrawRowPart(part, course, position);
  // The last four parts widen the car picture by quarters: 16 parts shown give its left half.
  if (shown > kCarPart) DrawRowCar(course, position, 0.0f, float(shown - kCarPart) / 4.0f);
}

void myCF_TitleDemo_DrawRowOut(int32_t t, int32_t course, int32_t position) {
  const int32_t removed = kRowParts - RowStep(t, position);
  for (int32_t part = removed; part < kCarPart; ++part) DrawRowPart(part, course, position);
  // Until the 14 text parts are gone the car is drawn whole; with 16 removed only its right half
  // remains.
  DrawRowCar(course, position, removed > kCarPart ? float(removed - kCarPart) / 4.0f : 0.0f, 1.0f);
}
