/*
 * Runs the mode menu as a small state machine over one heap block. Each update turns pad input
 * into a cursor position or a decision, then moves a value and a velocity per element; drawing
 * only reads them to set scale and alpha. Before a decision the values spring between 0 and 1 with
 * the cursor; after a choice they restart from 0 and drive the leaving animation. Init has to come
 * first, as update and draw do nothing while the block is null.
 */
#include "racer/frontend/myCF_ModeSelect.h"

#include <cmath>
#include <cstring>

#include "platform/core/machine.h"
#include "racer/core/input.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myCF_Sprite.h"

namespace {

constexpr const char* kTag = "myCF_ModeSelect";

// Per cursor position: the label and picture elements and the result.
struct CursorRow {
  // The rows follow the cursor order, which differs from the order of results and elements: cursor
  // 2 gives result 4, and cursor 3 uses elements 9 and 10.
  int32_t label, picture, result;
};
constexpr CursorRow kCursors[kModeSelectCursors] = {
    {1, 2, 0},    // single race
    {3, 4, 1},    // stage mode
    {5, 6, 4},    // one-car race
    {9, 10, 2},   // two players
    {7, 8, 3},    // course records
    {11, 12, 5},  // options
};
// An index into kCursors, so it has to move with the two-player row.
constexpr int32_t kTwoPlayerCursor = 3;
constexpr int32_t kBackResult = 6;
constexpr int32_t kBlinkFrames = 50;
// Compared after the increment, so the result leaves on the 100th update, counting the one that
// took the choice.
constexpr int32_t kResultAfter = 99;

// The layout item of each element: element 0 is item 0; labels are items 1-6, pictures 7-12.
constexpr int32_t kElementItem[kModeSelectElements] = {0, 1, 7, 2, 8, 3, 9, 5, 11, 4, 10, 6, 12};

// How an element is drawn as its value goes from 0 to 1: scales and alpha from and to.
struct DrawRow {
  float sx0, sy0, sx1, sy1, a0, a1;
};
constexpr DrawRow kStill = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
constexpr DrawRow kLabel = {0.5f, 0.5f, 1.0f, 1.0f, 0.3f, 1.0f};
constexpr DrawRow kPicture = {1.0f, 1.0f, 1.0f, 1.0f, 0.3f, 1.0f};
// After a decision: the same start values, every end value 0.
constexpr DrawRow Leaving(DrawRow r) { return {r.sx0, r.sy0, 0.0f, 0.0f, r.a0, 0.0f}; }

// Odd elements are labels and even ones pictures, with element 0 as neither.
constexpr bool IsLabel(int32_t e) { return e > 0 && (e % 2) == 1; }
constexpr DrawRow NormalRow(int32_t e) { return e == 0 ? kStill : IsLabel(e) ? kLabel : kPicture; }

// Colour words (bytes R, G, B, A from the lowest) and bytes.
constexpr uint32_t kNeutral = 0x80808080u;
constexpr uint32_t kDimmed = 0x80323232u;  // (50, 50, 50, 128)

myCF_ModeSelectState* state = nullptr;
int32_t second_has_no_device = 0;

// After a reset Init must allocate again instead of reusing a pointer from before.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  state = nullptr;
  second_has_no_device = 0;
});

bool IsChosen(int32_t e) {
  const CursorRow& c = kCursors[state->cursor];
  return e == c.label || e == c.picture;
}

bool IsTwoPlayer(int32_t e) {
  return e == kCursors[kTwoPlayerCursor].label || e == kCursors[kTwoPlayerCursor].picture;
}

// The cursor a wheel's steering value points at.
int32_t WheelCursor(int32_t steering) {
  if (steering < 30) return 0;
  if (steering < 50) return 1;
  if (steering < 70) return 2;
  if (steering < 90) return 3;
  if (steering > 109) return 5;
  return 4;
}

// The wheel sets the cursor outright, while buttons step it. Only one direction counts per frame,
// with left tested first.
void MoveCursor(const InputState& pad) {
  int32_t cursor = state->cursor;
  if (pad.source == kInputSourceWheel) {
    cursor = WheelCursor(pad.steering);
  } else if (pad.repeat & kVbLeft) {
    cursor -= 1;
  } else if (pad.repeat & kVbRight) {
    cursor += 1;
  } else if (pad.repeat & kVbUp) {
    cursor -= 3;
  } else if (pad.repeat & kVbDown) {
    cursor += 3;
  }
  // A step is at most 3, so one correction is enough: up from 1 gives -2 and then 4, right from 5
  // gives 6 and then 0.
  if (cursor < 0) cursor += kModeSelectCursors;
  if (cursor >= kModeSelectCursors) cursor -= kModeSelectCursors;
  if (cursor != state->cursor) myCF_PlaySe(kMenuSeCursor);
  state->cursor = int8_t(cursor);
}

void Decide(int32_t decision) {
  // The lock stops later input from moving the cursor, which still names the chosen row and its
  // result.
  state->locked = 1;
  state->decision = decision;
  state->counter = 0;
  // A choice restarts all elements from 0 for the leaving animation. Back needs no restart because
  // the scene ends in the same update.
  if (decision == 1) {
    std::memset(state->value, 0, sizeof(state->value));
    std::memset(state->velocity, 0, sizeof(state->velocity));
  }
}

// Spring towards the target before a decision.
void Settle(float& v, float& w, float goal) {
  // From rest at 0 with goal 1, w becomes 0.36, is damped to 0.2232, and v moves to 0.2232. Near
  // the goal only w is cleared, so v rests within 0.036 of it and not exactly on it.
  w += 0.36f * (goal - v);
  if (std::fabs(v - goal) < 0.036f && std::fabs(w) < 0.036f) {
    w = 0.0f;
  } else {
    w *= 0.62f;
    v += w;
  }
}

void Animate() {
  for (int32_t e = 0; e < kModeSelectElements; ++e) {
    float& v = state->value[e];
    float& w = state->velocity[e];
    if (state->decision != 1) {
      Settle(v, w, IsChosen(e) ? 1.0f : 0.0f);
    } else if (IsChosen(e)) {
      // The chosen pair holds at 0 while it blinks, so the zoom starts from its beginning at count
      // 50.
      if (state->counter < kBlinkFrames) continue;
      w += 0.21f * (1.0f - v);
      if (v > 0.979f && v < 1.021f && std::fabs(w) < 0.021f) {
        w = 0.0f;
      } else {
        w *= 0.76f;
        v += w;
      }
    } else {
      // Constant acceleration without a spring: after n updates v is 0.005 * n * (n + 1), which
      // passes 1 on the 14th and keeps growing.
      w += 0.01f;
      v += w;
    }
  }
}

void DrawFading(int32_t e, const DrawRow& r, uint32_t colour) {
  Layout_DrawItemFading(kElementItem[e], 1, colour, state->value[e], r.sx0, r.sy0, r.sx1, r.sy1,
                        r.a0, r.a1);
}

void DrawChosen(int32_t e) {
  const int32_t item = kElementItem[e];
  // Odd counts show the pair and even counts hide it.
  if (state->counter < kBlinkFrames) {
    if (state->counter % 2 == 1)
      Layout_DrawItem(item, 0, &LayoutFullRect, kFrontNeutral, 0.0f, 0.0f, 1.0f, 1.0f);
    return;
  }
  Layout_DrawItemMoving(item, 1, kNeutral, 320.0f, 224.0f, state->value[e], 1.0f, 1.0f, 1.5f, 1.5f,
                        1.0f, 1.0f);
}

}  // namespace

const myCF_ModeSelectState* myCF_ModeSelect_State() { return state; }

// Either pointer may be null when only the other element is wanted.
void myCF_ModeSelect_ElementsOf(int32_t cursor, int32_t* label, int32_t* picture) {
  const bool valid = cursor >= 0 && cursor < kModeSelectCursors;
  if (label) *label = valid ? kCursors[cursor].label : -1;
  if (picture) *picture = valid ? kCursors[cursor].picture : 255;
}

int32_t myCF_ModeSelect_ItemOf(int32_t element) {
  return element >= 0 && element < kModeSelectElements ? kElementItem[element] : -1;
}

void myCF_ModeSelect_Init() {
  // A second Init without an Exit reuses the block and clears it again.
  if (!state) state = static_cast<myCF_ModeSelectState*>(myMemAlloc(kTag, __LINE__, sizeof(*state)));
  if (!state) return;
  std::memset(static_cast<void*>(state), 0, sizeof(*state));
}

int32_t myCF_ModeSelect_Update(int32_t) {
  if (!state) return kSceneStay;
  second_has_no_device = myCF_Pad_HasNoDevice(myCF_GetSecondPlayer());
  InputState pad{};
  myCF_Pad_Read(&pad);
  if (!state->locked) {
    MoveCursor(pad);
    // Tested after the move, so it applies to the row reached in this frame. A refused decide
    // makes no sound and still lets back through.
    const bool refused = state->cursor == kTwoPlayerCursor && second_has_no_device;
    if ((pad.pressed & kVbDecide) && !refused) {
      myCF_PlaySe(kMenuSeConfirm);
      Decide(1);
    } else if (pad.pressed & kVbBack) {
      myCF_PlaySe(kMenuSeBack);
      Decide(-1);
    }
  }
  // The counter runs only after a choice, because the left side of the test guards the increment.
  if (state->decision == 1 && ++state->counter > kResultAfter) return kCursors[state->cursor].result;
  if (state->decision == -1) return kBackResult;
  Animate();
  return kSceneStay;
}

int32_t myCF_ModeSelect_Draw() {
  if (!state) return 0;
  // The backdrop is drawn with overlay 0, and the saved value is put back for everything after it.
  const uint8_t overlay = myCF_Manager_GetOverlay();
  myCF_Manager_SetOverlay(0);
  Layout_DrawItem(13, 0, &LayoutFullRect, kFrontNeutral, 0.0f, 0.0f, 1.25f, 0.875f);
  myCF_Manager_SetOverlay(overlay);
  if (state->decision != 1) {
    myCF_Sprite_DrawPanel(21.0f, 16.0f, 267.0f, 92.0f, 128.0f, 0.0f, 128.0f, 0.0f);
    // The two-player pair is dimmed under the same device flag that makes update refuse it.
    for (int32_t e = 0; e < kModeSelectElements; ++e)
      DrawFading(e, NormalRow(e), IsTwoPlayer(e) && second_has_no_device ? kDimmed : kNeutral);
  } else {
    for (int32_t e = 0; e < kModeSelectElements; ++e) {
      if (IsChosen(e)) {
        DrawChosen(e);
      } else {
        DrawFading(e, Leaving(NormalRow(e)), kNeutral);
      }
    }
  }
  myCF_Sprite_DrawButtonGuide(1, kFrontNeutral);
  return 0;
}

void myCF_ModeSelect_Exit() {
  myMemFree(kTag, __LINE__, state);
  // Cleared so that the accessor reports no state and the next Init allocates.
  state = nullptr;
}
