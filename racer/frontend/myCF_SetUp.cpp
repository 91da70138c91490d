/*
 * Runs the race set-up menu from entry to the hand-over of its choices. Init builds the menu from
 * the play mode's row table, Update moves the cursor and edits myCF_SetUpValues in place, and Draw
 * only reads that state. Exit calls Apply, which turns the shown rows into settings and then frees
 * the menu, so Apply needs the menu still allocated to see what the player chose. The values live
 * outside the menu and survive it, while the key-repeat and sound counters are shared by all rows.
 */
#include "racer/frontend/myCF_SetUp.h"

#include <algorithm>
#include <cstring>

#include "platform/core/machine.h"
#include "racer/core/input.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_LayoutMenuData.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Progress.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myCF_Sprite.h"
#include "racer/qdx/qdx_rand.h"

namespace {

constexpr const char* kTag = "myCF_SetUp";

// These numbers index kRows, ModeRows::y, the menu's shown and y arrays and myCF_SetUpValues
// alike, so a change of order has to be made in all of them together.
enum Row : int32_t {
  kRowDifficulty, kRowLapsChoice, kRowLaps20, kRowLaps50, kRowTimeLimit, kRowTime, kRowWeather,
  kRowOpponents,
};

// Per row: the label, the words of its values (null for a number row) and the range.
struct RowText {
  const char* label;
  const char* words[3];
  int32_t low, high;
};
// In the ON/OFF rows ON is value 0, the reverse of the flags passed to the settings; Apply inverts
// them.
constexpr RowText kRows[kSetUpValues] = {
    {"DIFFICULTY", {"EASY", "NORMAL", "HARD"}, 0, 2},
    {"LAPS", {"NORMAL", "GRAND PRIX"}, 0, 1},
    {"LAPS", {}, 1, 20},
    {"LAPS", {}, 1, 50},
    {"TIME LIMIT", {"ON", "OFF"}, 0, 1},
    {"TIME", {"AFTERNOON", "EVENING"}, 0, 1},
    {"WEATHER", {"CLEAR", "CLOUDY"}, 0, 1},
    {"OPPONENTS", {"ON", "OFF"}, 0, 1},
};

// The rows a play mode shows and their y positions.
struct ModeRows {
  // A y of 0 also means the row is hidden, so no visible row can sit at the top of the screen.
  int32_t y[kSetUpValues];
  int32_t first, last;
};
constexpr ModeRows kRaceRows = {{168, 224, 0, 0, 0, 0, 0, 0}, kRowDifficulty, kRowLapsChoice};
constexpr ModeRows kOneCarRows = {{0, 0, 0, 84, 140, 196, 252, 308}, kRowLaps50, kRowOpponents};
// First and last both 0 is the mark NoRows looks for. A mode showing row 0 alone would therefore
// be taken for one without rows.
constexpr ModeRows kNoRows = {{}, 0, 0};

const ModeRows& RowsOf(int32_t play_mode) {
  switch (play_mode) {
    case kPlaySingle:
    case kPlayTwoPlayer: return kRaceRows;
    case kPlayOneCar: return kOneCarRows;
    default: return kNoRows;
  }
}

// Stage mode's path speed factor by round 1-5.
constexpr float kRoundSpeed[5] = {1.02f, 1.08f, 1.11f, 1.14f, 1.17f};

constexpr uint8_t kDim[4] = {48, 48, 48, 128};
constexpr uint8_t kFrameColour[4] = {18, 18, 18, 128};
constexpr uint8_t kArrowLit[4] = {141, 128, 16, 128};
constexpr uint8_t kArrowDark[4] = {70, 64, 8, 128};
constexpr int32_t kLabelX = 64;
constexpr int32_t kValueX = 495;
constexpr int32_t kSoundCoolDown = 3;

// Cut-outs of the menu textures (slot 9: the title plate; slot 5: the arrows and the bar).
constexpr FrontSpriteRect Texels(const MenuArtRow& r) { return {r.x, r.y, r.w, r.h}; }
constexpr FrontSpriteRect kTitlePlate = Texels(kSetUpTitlePlate);
constexpr FrontSpriteRect kArrowLeft = Texels(kSetUpArrowLeft);
constexpr FrontSpriteRect kArrowRight = Texels(kSetUpArrowRight);
constexpr FrontSpriteRect kBar = Texels(kSetUpBar);
constexpr int32_t kArrowLeftX = 360, kArrowRightX = 610;
constexpr int32_t kBarX = 40, kBarWidth = 580;

myCF_SetUpMenu* menu = nullptr;
int32_t first_row = 0, last_row = 0;
int32_t sound_cool_down = 0;
float repeat_speed = 0.0f, repeat_accumulator = 0.0f;

// A machine reset drops the menu pointer without freeing it, so the next Init allocates anew.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  menu = nullptr;
  first_row = last_row = sound_cool_down = 0;
  repeat_speed = repeat_accumulator = 0.0f;
});

bool NoRows() { return first_row == 0 && last_row == 0; }
bool IsNumberRow(int32_t row) { return row == kRowLaps20 || row == kRowLaps50; }
bool IsStepped(int32_t row) { return row == kRowDifficulty || IsNumberRow(row); }

// Skips hidden rows and wraps past the last one. In one-car mode, 7 leads to 8, which is beyond
// last_row, so the cursor returns to 3.
int32_t NextShown(int32_t cursor) {
  int32_t c = cursor + 1;
  while (c <= last_row && !menu->shown[c]) ++c;
  return c > last_row ? first_row : c;
}

int32_t PreviousShown(int32_t cursor) {
  int32_t c = cursor - 1;
  while (c >= first_row && !menu->shown[c]) --c;
  return c < first_row ? last_row : c;
}

// LEFT and RIGHT on a stepped row: a press steps at once; holding steps ever faster, up to one
// step a frame.
int32_t StepHeld(const InputState& pad, int32_t value) {
  // A fresh press clears the repeat state, so speed built up by an earlier hold does not carry
  // over into this one.
  if (pad.pressed & kVbLeft) {
    --value;
    repeat_speed = repeat_accumulator = 0.0f;
  }
  if (pad.pressed & kVbRight) {
    ++value;
    repeat_speed = repeat_accumulator = 0.0f;
  }
  if (pad.held & (kVbLeft | kVbRight)) {
    // The speed itself grows every held frame, so the sum grows quadratically. At 0.1 a frame the
    // first repeat comes on frame 14 (0.1 x 105 = 10.5), at the wheel's 0.04 on frame 22 (0.04 x
    // 253 = 10.12).
    repeat_speed = std::min(repeat_speed + (pad.source == kInputSourceWheel ? 0.04f : 0.1f), 10.0f);
    repeat_accumulator += repeat_speed;
    if (repeat_accumulator >= 10.0f) {
      // Only the sum restarts here. The speed is kept, so the second repeat needs just 6 more
      // frames (1.5 up to 2.0); at the cap of 10 every frame steps.
      repeat_accumulator = 0.0f;
      // With both directions held, right wins.
      value += (pad.held & kVbRight) ? 1 : -1;
    }
  }
  return value;
}

int32_t ChangeValue(const InputState& pad, int32_t row) {
  int32_t value = myCF_SetUpValues[row];
  if (IsStepped(row)) {
    value = StepHeld(pad, value);
  } else {
    if (pad.repeat & kVbLeft) --value;
    if (pad.repeat & kVbRight) ++value;
  }
  // Values stop at the ends of the range and do not wrap. The clamp also pulls a stored value from
  // outside the range back in, such as a lap count of 0 after a reset.
  return std::clamp(value, kRows[row].low, kRows[row].high);
}

void DrawArrows(int32_t y) {
  const FrontSpriteRect left{kArrowLeftX, y, kArrowLeft.w, kArrowLeft.h};
  const FrontSpriteRect right{kArrowRightX, y, kArrowRight.w, kArrowRight.h};
  myCF_DrawSprite(5, &kArrowLeft, &left, menu->left_held ? kArrowLit : kArrowDark);
  myCF_DrawSprite(5, &kArrowRight, &right, menu->right_held ? kArrowLit : kArrowDark);
}

// A lap count as one digit at 437 or two at 426 and 448, then " LAPS".
void DrawLaps(int32_t value, int32_t y, const uint8_t* colour) {
  int32_t x = 437;
  if (value >= 10) {
    myCF_Sprite_DrawDigitMedium(value / 10, 426, y, colour);
    x = 448;
  }
  // The digit routine draws the value modulo 10, so the whole number can be passed for the units:
  // 20 gives a 2 at 426 and a 0 at 448.
  myCF_Sprite_DrawDigitMedium(value, x, y, colour);
  myCF_Sprite_DrawText(" LAPS", x + 22, y, colour, 0);
}

void DrawRow(int32_t row) {
  const int32_t y = menu->y[row];
  const bool current = row == menu->cursor;
  const uint8_t* colour = current ? kFrontNeutral : kDim;
  if (current) {
    // The bar goes first so that the label, value and arrows land on top of it.
    const FrontSpriteRect bar{kBarX, y - 4, kBarWidth, kBar.h};
    myCF_DrawSprite(5, &kBar, &bar, kFrontNeutral);
  }
  myCF_Sprite_DrawText(kRows[row].label, kLabelX, y, colour, 0);
  // The clamp keeps the words index inside its array even when the stored value is out of range.
  const int32_t value = std::clamp(myCF_SetUpValues[row], kRows[row].low, kRows[row].high);
  if (IsNumberRow(row)) {
    DrawLaps(value, y, colour);
  } else {
    myCF_Sprite_DrawText(kRows[row].words[value - kRows[row].low], kValueX, y, colour, 1);
  }
  if (current) DrawArrows(y);
}

// The computer drivers' path speed factor of the play mode.
float PathSpeed(int32_t play_mode) {
  if (play_mode == kPlayOneCar) return 1.1f;
  if (play_mode == kPlayStage) {
    const int32_t round = myCF_Progress_GetRound();
    // Rounds outside 1-5 would index past the table and get the plain factor 1.0 instead.
    return round >= 1 && round <= 5 ? kRoundSpeed[round - 1] : 1.0f;
  }
  return 1.0f;
}

// Time and weather: afternoon clear 0, afternoon cloudy 1, evening cloudy 2, evening clear 3.
int32_t TimeAndWeather(int32_t time, int32_t weather) {
  if (time == 0) return weather == 0 ? 0 : 1;
  return weather == 0 ? 3 : 2;
}

}  // namespace

myCF_SetUpLinkTable myCF_SetUpLinks;

const myCF_SetUpMenu* myCF_SetUp_Menu() { return menu; }
int32_t myCF_SetUp_FirstRow() { return first_row; }
int32_t myCF_SetUp_LastRow() { return last_row; }

void myCF_SetUp_Bounce(int32_t* direction, float* value, float step, float upper, float lower) {
  if (!direction || !value) return;
  *value += *direction == 0 ? step : -step;
  // An overshoot is cut to the bound before turning: with upper 10 and step 4, 8 becomes 10 and
  // the next call gives 6.
  if (*value > upper) {
    *value = upper;
    *direction = 1;
  } else if (*value < lower) {
    *value = lower;
    *direction = 0;
  }
}

void myCF_SetUp_Init() {
  if (!menu) menu = static_cast<myCF_SetUpMenu*>(myMemAlloc(kTag, __LINE__, sizeof(*menu)));
  // Without memory the scene still ends: Update returns 0, Draw does nothing and Apply falls back
  // to its values for hidden rows.
  if (!menu) return;
  std::memset(static_cast<void*>(menu), 0, sizeof(*menu));
  const ModeRows& rows = RowsOf(myCF_GetPlayMode());
  for (int32_t r = 0; r < kSetUpValues; ++r) {
    menu->y[r] = rows.y[r];
    menu->shown[r] = rows.y[r] != 0;
  }
  first_row = rows.first;
  last_row = rows.last;
  menu->blink = 1;
  // The cursor is raised before the first test, so the search starts at row 1: race modes open on
  // the laps choice, and one-car mode passes 1 and 2 and stops at 3. The last_row test ends the
  // loop when no row has a y.
  do {
    ++menu->cursor;
  } while (menu->y[menu->cursor] == 0 && menu->cursor < last_row);
}

int32_t myCF_SetUp_Update(int32_t) {
  if (!menu) return 0;
  InputState pad{};
  myCF_Pad_Read(&pad);
  menu->blink_timer += 1.0f;
  if (menu->blink_timer >= 2.0f) {
    menu->blink_timer = 0.0f;
    menu->blink = !menu->blink;
  }
  menu->left_held = (pad.held & kVbLeft) != 0;
  menu->right_held = (pad.held & kVbRight) != 0;

  const int32_t old_cursor = menu->cursor;
  if (pad.repeat & kVbDown) {
    menu->cursor = NextShown(menu->cursor);
  } else if (pad.repeat & kVbUp) {
    menu->cursor = PreviousShown(menu->cursor);
  }
  // The cursor moves before the value changes, so LEFT or RIGHT in the same frame acts on the new
  // row.
  const int32_t row = menu->cursor;
  bool changed = row != old_cursor;
  if (row >= 0 && row < kSetUpValues) {
    const int32_t value = ChangeValue(pad, row);
    changed = changed || value != myCF_SetUpValues[row];
    myCF_SetUpValues[row] = value;
  }

  if (NoRows()) return 0;
  // The value is already stored at this point, so a change made in the confirming frame counts.
  // Confirm is tested before back and wins if both are pressed.
  if (pad.pressed & kVbDecide) {
    myCF_PlaySe(kMenuSeConfirm);
    return 0;
  }
  if (pad.pressed & kVbBack) {
    myCF_PlaySe(kMenuSeBack);
    return 1;
  }
  // Fast stepping would otherwise restart the sound every frame; with a change in each frame it
  // plays on every third one.
  if (sound_cool_down > 0) --sound_cool_down;
  if (changed && sound_cool_down == 0) {
    myCF_PlaySe(kMenuSeCursor);
    sound_cool_down = kSoundCoolDown;
  }
  return kSceneStay;
}

int32_t myCF_SetUp_Draw() {
  if (!menu || NoRows()) return 0;
  // The caller's overlay choice is saved here and put back at the end, since the rows and plates
  // need list 1.
  const uint8_t overlay = myCF_Manager_GetOverlay();
  myCF_Manager_SetOverlay(1);
  myCF_Sprite_DrawBackdrop();
  // The alphas are 128 along the top and 0 along the bottom, so the panel fades out downwards.
  myCF_Sprite_DrawPanel(21.0f, 16.0f, 136.0f, 94.0f, 128.0f, 0.0f, 128.0f, 0.0f);
  const FrontSpriteRect plate{21, 16, kTitlePlate.w, kTitlePlate.h};
  myCF_DrawSprite(9, &kTitlePlate, &plate, kFrontNeutral);
  myCF_Sprite_DrawButtonGuide(1, kFrameColour);
  for (int32_t r = 0; r < kSetUpValues; ++r)
    if (menu->shown[r]) DrawRow(r);
  myCF_Manager_SetOverlay(overlay);
  return 0;
}

void myCF_SetUp_Apply() {
  // A missing menu counts as every row hidden, which selects the fallbacks below: difficulty 1, 4
  // laps, time limit and opponents on.
  const auto shown = [](int32_t row) { return menu && menu->shown[row]; };
  const int32_t* v = myCF_SetUpValues;
  myCF_SetDifficulty(uint8_t(shown(kRowDifficulty) ? v[kRowDifficulty] : 1));
  int32_t laps = 4;
  if (shown(kRowLapsChoice)) {
    // The first shown lap row decides, and this one holds a choice, not a count: 0 gives 4 laps
    // and 1 gives 20.
    laps = v[kRowLapsChoice] == 0 ? 4 : 20;
  } else if (shown(kRowLaps20)) {
    laps = v[kRowLaps20];
  } else if (shown(kRowLaps50)) {
    laps = v[kRowLaps50];
  }
  myCF_SetLaps(laps);
  myCF_SetTimeLimitOn(shown(kRowTimeLimit) ? (v[kRowTimeLimit] == 0 ? 1 : 0) : 1);
  myCF_SetOpponents(shown(kRowOpponents) ? (v[kRowOpponents] == 0 ? 1 : 0) : 1);
  if (shown(kRowTime) && shown(kRowWeather)) {
    myCF_SetStartPos(TimeAndWeather(v[kRowTime], v[kRowWeather]));
  } else if (!shown(kRowTime) && !shown(kRowWeather)) {
    // Modes that show neither time nor weather get one of the four combinations at random.
    myCF_SetStartPos(QdxRand_Next31() % 4);
  }
  myCF_SetUpLinks.set_path_speed_scale(PathSpeed(myCF_GetPlayMode()));
  // The free comes last because shown() reads the menu up to here; clearing the pointer lets the
  // next Init allocate again.
  myMemFree(kTag, __LINE__, menu);
  menu = nullptr;
}

void myCF_SetUp_Exit() { myCF_SetUp_Apply(); }
