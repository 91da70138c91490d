// Scene 12, car select: a chain of pages per play mode (course, car and colour, transmission,
// yes/no), the choice written into the settings as the cursor moves, the turning course or car
// model behind 2D panels.
#include "racer/frontend/myCF_CarSelect.h"

#include <algorithm>

#include "platform/core/machine.h"
#include "racer/core/input.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_3D.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Progress.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myCF_Sprite.h"
#include "racer/frontend/myCF_StageBanner.h"
#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_tex.h"

int32_t myCF_CarSelectPage = 0;

namespace {

constexpr const char* kTag = "myCF_CarSelect";
constexpr float kStep = 1.0f / 15.0f;
constexpr int32_t kWaitFrames = 15;
constexpr int32_t kColours = 8;
constexpr int32_t kCoursePositions = 6;
constexpr int32_t kSeDecide = 0, kSeBack = 1, kSeChange = 2;

// Allocated by Init and freed by Exit. The page handlers and the panel functions use it without a
// null test, so they may run only between the two; Update and Draw test it first.
myCF_CarSelectState* state = nullptr;
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  state = nullptr;
  myCF_CarSelectPage = 0;
});

// ---- Pages ------------------------------------------------------------------------------------

enum PageKind : uint8_t { kPageCourse, kPageCar, kPageTransmission, kPageConfirm, kPageLast };
enum Want : uint8_t {
  kWantCourse = 1, kWantCar = 2, kWantTransmission = 4, kWantConfirm = 8, kWantColour = 16
};
constexpr int8_t kNoPlayer = -1;

// One page of a play mode's chain. A step value of 1 changes the page on the next frame, 2 first
// waits under the white flash. The slow change is used between the course and car pages and
// between the two players, in both directions: the first player's confirm page has forward 2 and
// the second player's car page has back 2.
struct PageRow {
  PageKind kind;
  uint8_t forward, back;  // step values stored on decide and on back (0: does nothing)
  int8_t pad;             // pad read by the page
  uint8_t wants;
  int8_t player;          // made current by the display step
};

constexpr uint8_t kCarPage = kWantCar | kWantColour;
// There is no course page here, so the cursor keeps the position it already had and that one is
// stored at the end. The kPageLast row closes each table: reaching it finishes the scene, and it
// takes no input.
constexpr PageRow kStagePages[] = {
    {kPageCar, 1, 1, 0, kCarPage, 0},
    {kPageTransmission, 1, 1, 0, kCarPage | kWantTransmission, 0},
    {kPageConfirm, 1, 1, 0, kCarPage | kWantConfirm, 0},
    {kPageLast, 0, 0, 0, 0, kNoPlayer},
};
constexpr PageRow kTwoPlayerPages[] = {
    {kPageCourse, 2, 1, 0, kWantCourse, kNoPlayer},
    {kPageCar, 1, 2, 0, kCarPage, 0},
    {kPageTransmission, 1, 1, 0, kCarPage | kWantTransmission, 0},
    {kPageConfirm, 2, 1, 0, kCarPage | kWantConfirm, 0},
    {kPageCar, 1, 2, 1, kCarPage, 1},
    {kPageTransmission, 1, 1, 1, kCarPage | kWantTransmission, 1},
    {kPageConfirm, 1, 1, 1, kCarPage | kWantConfirm, 1},
    {kPageLast, 0, 0, 0, 0, kNoPlayer},
};
constexpr PageRow kOneCarPages[] = {
    {kPageCourse, 2, 1, 0, kWantCourse, kNoPlayer},
    {kPageCar, 1, 2, 0, kCarPage, 0},
    {kPageTransmission, 1, 1, 0, kCarPage | kWantTransmission, 0},
    {kPageConfirm, 1, 1, 0, kCarPage | kWantConfirm, 0},
    {kPageLast, 0, 0, 0, 0, kNoPlayer},
};

bool TwoPlayers() { return Settings_GetPlayMode() == kPlayTwoPlayer; }

// The upper end hi is itself a valid value. Stepping past one end lands on the other, whatever the
// overshoot, which suits moves of one.
int32_t Wrap(int32_t v, int32_t hi) { return v < 0 ? hi : (v > hi ? 0 : v); }

// The first band 0..bands-1 whose limit (k + 1) * 96 / bands the steering is below, else bands.
int32_t SteeringBand(int32_t steering, int32_t bands) {
  for (int32_t i = 0; i < bands; ++i)
    if (steering < 96 * (i + 1) / bands) return i;
  return bands;
}

// Only records the request; RunPages carries it out from the next frame on. Decide wins when both
// buttons are pressed, unless the row has no forward step.
void DecideBack(const InputState& in, const PageRow& row) {
  myCF_CarSelectState& s = *state;
  if ((in.pressed & kVbDecide) && row.forward) {
    s.wait = kWaitFrames;
    s.direction = 0;
    s.step = row.forward;
    myCF_PlaySe(kSeDecide);
  } else if ((in.pressed & kVbBack) && row.back) {
    s.wait = kWaitFrames;
    s.direction = 1;
    s.step = row.back;
    myCF_PlaySe(kSeBack);
  }
}

// Left and right: the held flags, and -1/+1 by the repeat mask.
int32_t LeftRight(const InputState& in) {
  // The held flags only drive the blinking of the arrows; the move comes from the repeat mask.
  // Left and right together cancel out to 0.
  if (in.held & kVbLeft) state->left_held = 1;
  if (in.held & kVbRight) state->right_held = 1;
  return ((in.repeat & kVbRight) ? 1 : 0) - ((in.repeat & kVbLeft) ? 1 : 0);
}

bool ByWheel(const InputState& in) { return in.source == kInputSourceWheel; }

// The wheel picks a position outright, while buttons move from the old one. Only the shared cursor
// changes here; the settings get the course when the last page is reached.
void PageCourse(const InputState& in, const PageRow& row) {
  const int32_t before = myCF_GetCoursePos();
  int32_t pos = before;
  if (ByWheel(in))
    pos = SteeringBand(in.steering, kCoursePositions - 1);
  else
    pos = Wrap(pos + LeftRight(in), kCoursePositions - 1);
  DecideBack(in, row);
  myCF_SetCoursePos(pos);
  if (pos != before) myCF_PlaySe(kSeChange);
  state->dim_request = 0;
}

void PageCar(const InputState& in, const PageRow& row) {
  // The limit is the highest car number on offer, not a count: a limit of 3 allows cars 0 to 3. At
  // 0 there is nothing to choose and the car stays as it is.
  const int32_t limit = myCF_Progress_GetCarLimit();
  const int32_t before = myCF_GetCar();
  int32_t car = before;
  state->dim_request = 0;
  if (limit != 0) {
    if (ByWheel(in))
      car = SteeringBand(in.steering, limit);
    else
      car = Wrap(car + LeftRight(in), limit);
  }
  DecideBack(in, row);
  myCF_SetCar(uint8_t(car));
  if (car != before) myCF_PlaySe(kSeChange);
}

// Reads the settings directly because myCF_GetColour follows the current player, which may be the
// second one.
int32_t FirstPlayersColour() {
  Settings s;
  Settings_Get(&s);
  return s.ints[kSetColour0];
}

void PageColour(const InputState& in) {
  const int32_t before = myCF_GetColour();
  if (in.held & kVbL1) state->l1_held = 1;
  if (in.held & kVbR1) state->r1_held = 1;
  const int32_t move = ((in.repeat & kVbR1) ? 1 : 0) - ((in.repeat & kVbL1) ? 1 : 0);
  int32_t colour = Wrap(before + move, kColours - 1);
  // The second player never takes the first player's colour: one more step the same way.
  if (TwoPlayers() && myCF_GetPlayer() == myCF_GetSecondPlayer() &&
      colour == FirstPlayersColour())
    colour = Wrap(colour + (move < 0 ? -1 : 1), kColours - 1);
  myCF_SetColour(uint8_t(colour));
  if (colour != before) myCF_PlaySe(kSeChange);
  state->dim_request = 0;
}

// Yes/automatic (1) left or below 30 on the wheel, no/manual (0) right or above.
int32_t LeftIsOne(const InputState& in, int32_t value) {
  if (ByWheel(in)) return in.steering < 30 ? 1 : 0;
  if (in.repeat & kVbLeft) return 1;
  if (in.repeat & kVbRight) return 0;
  return value;
}

void PageTransmission(const InputState& in, const PageRow& row) {
  const int32_t before = myCF_GetTransmission();
  const int32_t value = LeftIsOne(in, before);
  DecideBack(in, row);
  myCF_SetTransmission(uint8_t(value));
  if (value != before) myCF_PlaySe(kSeChange);
  // Asks for the dark veil behind the question. Update moves the veil towards this request a
  // little each frame, so the pages set only the target.
  state->dim_request = 1;
}

void PageConfirm(const InputState& in, const PageRow& row) {
  myCF_CarSelectState& s = *state;
  const int32_t before = s.confirm;
  const int32_t value = LeftIsOne(in, before);
  if (in.pressed & kVbDecide) {
    myCF_PlaySe(kSeDecide);
    s.wait = kWaitFrames;
    // The decision uses the choice as it stood before this frame's input, so a left or right
    // pressed together with decide does not alter it. Choosing no takes the same way as the back
    // button: for the first of two players, yes waits and goes on to the second player's car, no
    // returns to the transmission page.
    s.direction = before == 1 ? 0 : 1;
    s.step = before == 1 ? row.forward : row.back;
  } else if (in.pressed & kVbBack) {
    myCF_PlaySe(kSeBack);
    s.wait = kWaitFrames;
    s.direction = 1;
    s.step = row.back;
  }
  s.confirm = value;
  if (value != before) myCF_PlaySe(kSeChange);
  s.dim_request = 1;
}

void RunHandler(const PageRow& row) {
  // With two players the pad is switched to the row's own for the read and put back to 0
  // afterwards, so code that reads the pad later gets the first one.
  if (TwoPlayers()) myCF_Pad_SetPlayer(row.pad);
  InputState in{};
  myCF_Pad_Read(&in);
  switch (row.kind) {
    case kPageCourse: PageCourse(in, row); break;
    case kPageCar:
      // Both run on the same page without conflict: the car moves by left, right or the wheel, the
      // colour by L1 and R1.
      PageCar(in, row);
      PageColour(in);
      break;
    case kPageTransmission: PageTransmission(in, row); break;
    case kPageConfirm: PageConfirm(in, row); break;
    case kPageLast: break;
  }
  if (TwoPlayers()) myCF_Pad_SetPlayer(0);
}

// Going back from page 0 gives -1, which RunPages reports as leaving the scene. The direction
// returns to forward after a back step.
void ChangePage() {
  myCF_CarSelectState& s = *state;
  if (s.direction == 1) {
    --myCF_CarSelectPage;
    s.direction = 0;
  } else {
    ++myCF_CarSelectPage;
  }
}

// Sets what the draw shows and which player it acts on. It runs after the page handler, so a newly
// set player applies to this frame's draw and to the handler from the next frame.
void ShowSlots(const PageRow& row) {
  myCF_CarSelectState& s = *state;
  myCF_3D_SetShown(0, 0);
  myCF_3D_SetShown(1, 0);
  // The want flags tested here are still those of the previous frame. A model therefore appears
  // one frame after its page is entered, while the car stays visible across the car, transmission
  // and confirm pages, which all want it.
  if (s.want_course && row.kind == kPageCourse) myCF_3D_SetShown(0, 1);
  if ((s.want_car || s.want_colour) &&
      (row.kind == kPageCar || row.kind == kPageTransmission || row.kind == kPageConfirm))
    myCF_3D_SetShown(1, 1);
  s.want_course = (row.wants & kWantCourse) != 0;
  s.want_car = (row.wants & kWantCar) != 0;
  s.want_transmission = (row.wants & kWantTransmission) != 0;
  s.want_confirm = (row.wants & kWantConfirm) != 0;
  s.want_colour = (row.wants & kWantColour) != 0;
  if (row.player != kNoPlayer) myCF_SetPlayer(row.player);
}

// Runs one frame of the page chain: first a pending page change, then the page's input, then the
// display flags. Returns -1 to stay, 0 when the choices are complete and 1 when the player has
// gone back past the first page.
int32_t RunPages(const PageRow* rows, int32_t count) {
  myCF_CarSelectState& s = *state;
  if (s.step == 1) {
    s.step = 0;
    ChangePage();
    // A confirm page opens with yes chosen.
    s.confirm = 1;
  } else if (s.step == 2) {
    // A decision sets wait to 15, the next 15 frames count it down and the one after changes the
    // page. The flash needs 15 steps to fill, so the page is swapped behind a full white screen.
    if (s.wait > 0) {
      --s.wait;
    } else {
      s.step = 0;
      ChangePage();
    }
    s.confirm = 1;
  }
  // Must come before the row lookup, where -1 would index in front of the table. The upper end is
  // held at the last row.
  if (myCF_CarSelectPage < 0) return 1;
  const PageRow& row = rows[std::min(myCF_CarSelectPage, count - 1)];
  // While a change is pending the handler is skipped, so the choices stay fixed, but the panels
  // are still kept up. After a change step is 0 again and the new page is handled in the same
  // frame.
  if (s.step == 0) {
    if (row.kind == kPageLast) {
      // The cursor counts display positions, so it has to be converted: position 1 stores course
      // 4.
      myCF_SetCourse(uint8_t(myCF_PositionToCourse(myCF_GetCoursePos())));
      s.dim_request = 1;
      return 0;
    }
    RunHandler(row);
  }
  ShowSlots(row);
  return -1;
}

// Crosses the whole range in 15 frames and stops at either end.
float Towards(float v, bool up) { return std::clamp(v + (up ? kStep : -kStep), 0.0f, 1.0f); }

void Pulse() {
  myCF_CarSelectState& s = *state;
  s.pulse += s.pulse_direction == 0 ? kStep : -kStep;
  if (s.pulse >= 1.0f) {
    s.pulse = 1.0f;
    s.pulse_direction = 1;
  } else if (s.pulse <= 0.0f) {
    s.pulse = 0.0f;
    s.pulse_direction = 0;
  }
}

// ---- Drawing ----------------------------------------------------------------------------------

constexpr uint8_t kArrow[4] = {120, 120, 120, 128};
constexpr uint8_t kChosen[4] = {120, 120, 120, 128};
constexpr uint8_t kOther[4] = {60, 60, 60, 60};
constexpr int32_t kSpriteFloor = 74;

void Item(int32_t item, const uint8_t* colour, int32_t k = 0, float dx = 0.0f) {
  Layout_DrawItem(item, k, &LayoutFullRect, colour, dx, 0.0f, 1.0f, 1.0f);
}

void ScreenVeil(const uint8_t* colour) {
  // Leaves the overlay set to 1 for whatever is drawn next.
  myCF_Manager_SetOverlay(1);
  Layout_DrawItem(0, 0, &LayoutFullRect, colour, 0.0f, 0.0f, 1.25f, 0.875f);
}

// A direction's marks blink while it is held.
bool MarkShown(int32_t held) { return !held || state->blink > 6.0f; }

void Arrow(int32_t item, int32_t k, int32_t held) {
  if (MarkShown(held)) Item(item, kArrow, k);
}

void HeaderPanel() {
  myCF_Sprite_DrawPanel(21, 16, 179, 92, 128, 0, 128, 0);
  Item(1, kFrontNeutral);
}

}  // namespace

void myCF_CarSelect_DrawCoursePanel(int32_t position) {
  myCF_Sprite_DrawPanel(21, 16, 210, 90, 128, 0, 128, 0);
  Item(32, kFrontNeutral);
  Arrow(15, 0, state->left_held);
  Arrow(16, 1, state->right_held);
  myCF_Sprite_DrawPanel(108, 112, 418, 52, 128, 128, 128, 128);
  const int32_t item = 33 + position;
  const int32_t sprite = Layout_GetPlacement(item, 0);
  const float centre = float(Layout_GetPlacement(item, 1)) + float(Layout_GetSprite(sprite, 3)) / 2;
  // Shifts the name so that its middle falls on 320, the centre of the 640-wide screen. A name
  // placed at 200 and 100 wide has its centre at 250 and moves right by 70.
  Item(item, kFrontNeutral, 0, 320.0f - centre);
}

void myCF_CarSelect_DrawCarPanel(int32_t car, int32_t player) {
  HeaderPanel();
  Item(13, kFrontNeutral);
  Item(14, kFrontNeutral, player + 1);
  myCF_Sprite_DrawPanel(108, 112, 418, 88, 128, 128, 128, 128);
  myCF_Sprite_DrawCarSelectCaption(car, kFrontNeutral);
  if (myCF_Progress_GetCarLimit() != 0) {
    Arrow(15, 0, state->left_held);
    Arrow(16, 1, state->right_held);
  }
  if (state->new_car) {
    // The pulse runs from 0 to 1, so the plate's alpha swings between 0 and 128.
    const uint8_t pulse[4] = {128, 128, 128, uint8_t(128.0f * state->pulse)};
    myCF_Sprite_DrawCarSelectPlate(pulse);
  }
}

void myCF_CarSelect_DrawColourPanel(int32_t player, int32_t colour, int32_t first_colour) {
  // The car panel draws the same header, so it is drawn here only when the colour panel stands
  // alone.
  if (!state->want_car) HeaderPanel();
  const bool second = player == myCF_GetSecondPlayer();
  // The second player's row has one chip fewer, so the R1 marks move 16 to the left.
  const float r1_shift = second ? -16.0f : 0.0f;
  if (MarkShown(state->l1_held)) {
    Item(2, kArrow);
    Item(30, kArrow);
  }
  if (MarkShown(state->r1_held)) {
    Item(31, kArrow, 0, r1_shift);
    Item(11, kArrow, 0, r1_shift);
  }
  int32_t chip = 0;
  for (int32_t c = 0; c < kColours; ++c) {
    // The first player's colour is left out and the later chips close the gap: with colour 2
    // taken, colours 0 and 1 use items 3 and 4 and colour 3 uses item 5. The chosen colour is
    // drawn with variant c, the others with c + 8.
    if (second && c == first_colour) continue;
    Item(3 + chip, kFrontNeutral, c + (c == colour ? 0 : 8));
    ++chip;
  }
}

myCF_CarSelectState* myCF_CarSelect_State() { return state; }

void myCF_CarSelect_Init() {
  // A state left from an earlier Init is used again rather than allocated twice; its contents are
  // reset below in either case.
  if (!state) state = static_cast<myCF_CarSelectState*>(myMemAlloc(kTag, __LINE__, sizeof(*state)));
  myCF_CarSelectPage = 0;
  if (!state) return;
  *state = myCF_CarSelectState{};
  // Falling 0.02 a frame, this takes about 100 frames. The draw caps it at 1, so the screen stays
  // black for the first half and clears during the second.
  state->fade_in = 2.0f;
  myCF_3D_SetupView();
  myCF_3D_SetSlot(kMyCF3D_SelectCourse, 0, 1, 0);
  myCF_3D_SetSlot(kMyCF3D_SelectCar, 1, 0, 0);
  myCF_StageBanner_Start();
  // A car that came free since the last visit is offered first.
  const int32_t limit = myCF_Progress_GetCarLimit();
  const int32_t shown = myCF_Progress_GetCarLimitShown();
  for (int32_t player : {myCF_GetFirstPlayer(), myCF_GetSecondPlayer()}) {
    myCF_SetPlayer(player);
    // With 4 shown before and a limit of 5, both players start on car 5. Otherwise only a stored
    // car above the limit is put back to 0. The loop leaves the second player current until a page
    // with its own player is displayed.
    if (shown < limit) myCF_SetCar(uint8_t(limit));
    if (myCF_GetCar() > limit) myCF_SetCar(0);
  }
}

void myCF_CarSelect_Exit() {
  myCF_Progress_SyncCarLimits();
  myCF_StageBanner_Clear();
  myCF_3D_ReleaseAll();
  if (state) {
    myMemFree(kTag, __LINE__, state);
    // Clearing the pointer makes later Update and Draw calls return at once and keeps a second
    // Exit from freeing it again.
    state = nullptr;
  }
  myCF_Pad_SetPlayer(0);
}

int32_t myCF_CarSelect_Update(int32_t) {
  if (!state) return -1;
  myCF_CarSelectState& s = *state;
  // Counts 0 to 12 in a 13-frame cycle. A held direction's marks are hidden from 0 to 6 and shown
  // from 7 to 12.
  s.blink += 1.0f;
  if (s.blink > 12.0f) s.blink = 0.0f;
  // The page handlers only ever set these flags, so they must be cleared before the pages run.
  s.left_held = s.right_held = s.l1_held = s.r1_held = 0;
  // Worked out before the page handler, so a car changed in this frame is judged on the next one.
  s.new_car = myCF_Progress_GetCarLimitShown() < myCF_GetCar() ? 1 : 0;
  // The pad block follows the fade and flash values left by the previous frame and is renewed
  // before the page reads its input.
  myCF_Pad_SetBlock(s.fade_in > 0.0f || s.flash > 0.0f ? 1 : 0);
  int32_t result = -1;
  switch (Settings_GetPlayMode()) {
    case kPlayStage: result = RunPages(kStagePages, int32_t(std::size(kStagePages))); break;
    case kPlayTwoPlayer: result = RunPages(kTwoPlayerPages, int32_t(std::size(kTwoPlayerPages))); break;
    case kPlayOneCar: result = RunPages(kOneCarPages, int32_t(std::size(kOneCarPages))); break;
    default: break;
  }
  s.fade_in = std::max(0.0f, s.fade_in - 0.02f);
  // Rises during a slow page change and after leaving backwards, and falls otherwise. This runs
  // after the pages, so the frame of the decision already counts as the first step.
  s.flash = Towards(s.flash, s.step == 2 || result == 1);
  s.dim = Towards(s.dim, s.dim_request != 0);
  Pulse();
  myCF_3D_UpdateAll();
  return result;
}

namespace {

// Depth only, outside the model's window (108, 106, 417 x 288), so the model shows only inside.
void MaskOutsideWindow() {
  constexpr uint8_t kAny[4] = {0, 0, 0, 0};
  RhmState_SetTest(1, 0, 0, 2, 0, 0, 1);
  // Four strips frame the window: full-width ones above 106 and below 394 (106 + 288), then the
  // sides up to 108 and from 525 (108 + 417). They meet without overlap and fill the 640 x 448
  // screen.
  RhmDraw_Rect(kAny, 0, 0, 640, 106);
  RhmDraw_Rect(kAny, 0, 394, 640, 54);
  RhmDraw_Rect(kAny, 0, 106, 108, 288);
  RhmDraw_Rect(kAny, 525, 106, 115, 288);
  // The test mode is changed back here because the model drawn next relies on it.
  RhmState_SetTest(1, 0, 0, 1, 0, 0, 1);
}

void DrawMirrorFloor() {
  RhmTexture* page = myCF_SlotTexture(Layout_GetSprite(kSpriteFloor, 0));
  if (page) RhmTex_Bind(page, 1);
  const uint8_t corners[4][4] = {{128, 128, 128, 0}, {128, 128, 128, 128},
                                 {128, 128, 128, 0}, {128, 128, 128, 128}};
  const RhmTexRect texels{0, 256, 512, 204};
  RhmDraw_GradQuad(corners, &texels, 0, 225, 640, 179.2f);
  constexpr uint8_t kClear[4] = {0, 0, 0, 0};
  RhmScreen_Clear(kClear, 0, 2);
}

void DrawChoice(int32_t item_a, int32_t item_b, int32_t k_b, bool a_chosen) {
  Item(item_a, a_chosen ? kChosen : kOther);
  Item(item_b, a_chosen ? kOther : kChosen, k_b);
}

}  // namespace

int32_t myCF_CarSelect_Draw() {
  if (!state) return 0;
  const myCF_CarSelectState& s = *state;
  myCF_3D_SetCarSelectLights();
  myCF_Manager_SetOverlay(0);
  constexpr uint8_t kBackground[4] = {100, 100, 100, 128};
  Layout_DrawItem(0, 0, &LayoutFullRect, kBackground, 0.0f, 0.0f, 1.25f, 0.875f);
  const int32_t player = myCF_GetPlayer();
  if (s.want_course) myCF_CarSelect_DrawCoursePanel(myCF_GetCoursePos());
  if (s.want_car) myCF_CarSelect_DrawCarPanel(myCF_GetCar(), player);
  if (s.want_colour) myCF_CarSelect_DrawColourPanel(player, myCF_GetColour(), FirstPlayersColour());
  if (myCF_3D_GetShown(0)) {
    MaskOutsideWindow();
    myCF_3D_DrawAll(1);
  }
  if (myCF_3D_GetShown(1)) {
    MaskOutsideWindow();
    // The order makes the mirror effect: the floor quad is blended over what the first pass drew,
    // and the second pass comes after the floor so that it is not covered.
    myCF_3D_DrawAll(2);
    DrawMirrorFloor();
    myCF_3D_DrawAll(1);
  }
  // Drawn over the panels and models but before the transmission and confirm items, so the
  // question stays bright on a darkened screen. Its alpha reaches at most 80.
  if (s.dim > 0.0f) {
    const uint8_t veil[4] = {0, 0, 0, uint8_t(80.0f * s.dim)};
    ScreenVeil(veil);
  }
  if (s.want_transmission) {
    Item(46, kFrontNeutral);
    DrawChoice(47, 48, 1, myCF_GetTransmission() == 1);
  }
  if (s.want_confirm) {
    Item(53, kFrontNeutral);
    Item(60, kFrontNeutral);
    DrawChoice(54, 55, 0, s.confirm == 1);
  }
  if (s.dim == 0.0f) {
    constexpr uint8_t kGuideDark[4] = {18, 18, 18, 128};
    myCF_Sprite_DrawButtonGuide(1, kGuideDark);
  } else {
    const uint8_t guide[4] = {250, 250, 250, uint8_t(128.0f * s.dim)};
    myCF_Sprite_DrawButtonGuide(1, guide);
  }
  if (s.flash > 0.0f) {
    const uint8_t white[4] = {128, 128, 128, uint8_t(128.0f * s.flash)};
    ScreenVeil(white);
  }
  // Set again because both veils above may have been skipped, and the fade and the title need the
  // overlay whether or not they were drawn.
  myCF_Manager_SetOverlay(1);
  if (s.fade_in > 0.0f) {
    const uint8_t black[4] = {0, 0, 0, uint8_t(128.0f * std::min(1.0f, s.fade_in))};
    Layout_DrawItem(0, 0, &LayoutFullRect, black, 0.0f, 0.0f, 1.25f, 0.875f);
  }
  const uint8_t mode = myCF_GetPlayMode();
  const int32_t title = mode == kPlayStage ? 23 : (mode == kPlayOneCar ? 24 : 25);
  Layout_DrawItemFading(title, 1, 0x80808080u, 0.3f + std::min(1.0f, s.fade_in), 1.0f, 1.0f, 1.0f,
                        1.0f, 0.0f, 1.0f);
  return 1;
}
