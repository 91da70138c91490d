/*
 * Runs the course pick of a single race against a countdown, from the init that fills the shared
 * state to the exit that frees it. Each update sets whether the 3D parts show, then steps the
 * blink timers, a pending back, the pad and the countdown, in that order. Pad choices go straight
 * into the settings, and the draw routines read the course and car option back from there. A
 * decision, by button or by the time running out, freezes the choice, and an end wait then gives
 * the result. Without a state, update stays in the scene and draw does nothing.
 */
#include "racer/frontend/myCF_CourseSelect.h"

#include <algorithm>

#include "platform/core/machine.h"
#include "racer/core/input.h"
#include "racer/frontend/myCF_3D.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myCF_Sprite.h"

namespace {

constexpr const char* kTag = "myCF_CourseSelect";
constexpr int32_t kSeconds = 18;
// A second is 59 steps here, so an untouched countdown lasts 18 * 59 = 1062 steps.
constexpr int32_t kFramesPerSecond = 59;
constexpr int32_t kEndWait = 90;
constexpr int32_t kFirstCue = 240;
constexpr int32_t kCourses = 3;

// The cues of the countdown: at these counts, these effects.
struct Cue {
  int32_t count, effect;
};
// The count starts at 240 and is raised before the test, so 300, 600 and 900 fall on the 60th,
// 360th and 660th step.
constexpr Cue kCues[] = {{300, 50}, {600, 60}, {900, 55}};

// Items: captions 151-153, cursor 154 + course, panels 157/160/163, car option marks 158/161/164
// (automatic) and 159/162/165 (manual), the heading 166 and help 172 (drawn at once), the
// seconds 167 (tens) and 168 (units), 169 and 170, the others' captions 173-175, and 178 and 179
// once the time is up.
constexpr int32_t kCaption = 151, kCursor = 154, kPanel = 157, kOtherCaption = 173;

myCF_CourseSelectState* state = nullptr;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { state = nullptr; });

void Item(int32_t item, int32_t frame) {
  Layout_DrawItem(item, frame, &LayoutFullRect, kFrontNeutral, 0.0f, 0.0f, 1.0f, 1.0f);
}

// Flips the flag after every `period` calls, so a period of 10 gives 10 frames off, then 10 on.
void Blink(float& timer, int32_t& on, float period) {
  timer += 1.0f;
  if (timer >= period) {
    timer = 0.0f;
    on = !on;
  }
}

// The course a wheel's steering points at.
int32_t WheelCourse(int32_t steering) {
  if (steering < 30) return 0;
  if (steering < 50) return 1;
  return 2;
}

void ReadChoice() {
  InputState pad{};
  myCF_Pad_Read(&pad);
  if (state->decided) return;
  // Sampled again in each step until the decision, so letting START go returns the option to 1.
  const int32_t option = (pad.held & kVbStart) ? 0 : 1;
  if (pad.pressed & kVbDecide) state->decided = 1;
  if (pad.pressed & kVbBack) state->back = 1;
  int32_t course = myCF_GetCourse();
  // A wheel sets the course outright (steering 29 gives 0, 30 gives 1, 50 gives 2), while a pad
  // moves the stored course by one and stops at the ends.
  if (pad.source == kInputSourceWheel) {
    course = WheelCourse(pad.steering);
  } else {
    if (pad.pressed & kVbRight) ++course;
    if (pad.pressed & kVbLeft) --course;
    course = std::clamp(course, 0, kCourses - 1);
  }
  myCF_SetCourse(uint8_t(course));
  myCF_SetTransmission(uint8_t(option));
}

void CountDown() {
  if (state->decided) {
    // Once decided, 51 frames go per step, so the 3 seconds left at most run out within 6 steps:
    // 59 becomes 8, then -43, which ends a second.
    state->frames_left -= 50;
    state->seconds_left = std::min(state->seconds_left, 3);
  }
  if (--state->frames_left < 1) {
    state->frames_left = kFramesPerSecond;
    --state->seconds_left;
  }
}

void DrawCountdown(int32_t course) {
  if (state->blink_a_on) Item(kCursor + course, 0);
  for (int32_t c = 0; c < kCourses; ++c) Item(kCaption + c, c);
  const int32_t seconds = std::max(state->seconds_left, 0);
  Item(167, (seconds / 10) % 10);
  Item(168, seconds % 10);
  const uint8_t overlay = myCF_Manager_GetOverlay();
  myCF_Manager_SetOverlay(0);
  Item(166, 0);
  Item(172, 0);
  myCF_Manager_SetOverlay(1);
  Item(169, 0);
  Item(170, 0);
  myCF_Manager_SetOverlay(overlay);
}

void DrawChosen(int32_t course) {
  // With course 1 chosen this draws items 173, 152 and 175.
  for (int32_t c = 0; c < kCourses; ++c) Item(c == course ? kCaption + c : kOtherCaption + c, c);
  if (state->blink_b_on) Item(kCursor + course, 0);
  Item(178, 0);
  Item(179, 0);
}

}  // namespace

const myCF_CourseSelectState* myCF_CourseSelect_State() { return state; }

void myCF_CourseSelect_Init() {
  myCF_StopAllSe();
  myCF_3D_ReleaseAll();
  myMemFree(kTag, __LINE__, state);
  state = static_cast<myCF_CourseSelectState*>(myMemAlloc(kTag, __LINE__, sizeof(*state)));
  if (!state) return;
  *state = {};
  state->seconds_left = kSeconds;
  state->frames_left = kFramesPerSecond;
  state->end_wait = kEndWait;
  state->cue = kFirstCue;
  myCF_SetCourse(0);
  myCF_SetPlayer(myCF_GetFirstPlayer());
  myCF_SetCar(0);
  myCF_SetColour(0);
  myCF_SetTransmission(0);
  myCF_3D_SetupView();
  myCF_3D_SetSlot(kMyCF3D_Accel, 0, 1, 0);
  myCF_3D_SetSlot(kMyCF3D_Hundle, 1, 1, 0);
}

int32_t myCF_CourseSelect_Update(int32_t) {
  if (!state) return kSceneStay;
  // Taken before the step, so the models vanish one update after the decision.
  const int32_t shown = state->decided ? 0 : 1;
  myCF_3D_SetShown(0, shown);
  myCF_3D_SetShown(1, shown);
  myCF_3D_UpdateAll();
  return myCF_CourseSelect_Step();
}

int32_t myCF_CourseSelect_Step() {
  Blink(state->blink_a, state->blink_a_on, 10.0f);
  Blink(state->blink_b, state->blink_b_on, 2.0f);
  // Tested ahead of the countdown, so back wins over a decision made in the same step.
  if (state->back) return 1;
  ReadChoice();
  CountDown();
  // The seconds go on falling below 0 during the end wait, so the test is for above 0, not for
  // exactly 0.
  if (state->seconds_left > 0) {
    ++state->cue;
    if (!state->decided)
      for (const Cue& c : kCues)
        if (state->cue == c.count) myCF_PlaySe(c.effect);
    return kSceneStay;
  }
  state->decided = 1;
  return --state->end_wait <= 0 ? 0 : kSceneStay;
}

void myCF_CourseSelect_DrawBody() {
  const uint8_t overlay = myCF_Manager_GetOverlay();
  myCF_Sprite_DrawBackdrop();
  myCF_Manager_SetOverlay(1);
  const int32_t option = myCF_GetTransmission();
  for (int32_t c = 0; c < kCourses; ++c) {
    // Each course has three items in a row: course 2 has panel 163 and marks 164 and 165.
    Item(kPanel + 3 * c, c);
    if (option == 1) {
      Item(kPanel + 1 + 3 * c, 0);
    } else {
      Item(kPanel + 2 + 3 * c, 1);
    }
  }
  const int32_t course = std::clamp(int32_t(myCF_GetCourse()), 0, kCourses - 1);
  if (state->seconds_left > 0) {
    DrawCountdown(course);
  } else {
    DrawChosen(course);
  }
  myCF_Manager_SetOverlay(overlay);
}

int32_t myCF_CourseSelect_Draw() {
  if (!state) return 0;
  myCF_CourseSelect_DrawBody();
  myCF_3D_DrawAll(1);
  return 0;
}

void myCF_CourseSelect_Exit() {
  myCF_StopAllSe();
  myCF_3D_ReleaseAll();
  myMemFree(kTag, __LINE__, state);
  state = nullptr;
}
