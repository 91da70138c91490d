/*
 * Takes the finished race's times, finds their places in two rankings and lets the player spell a
 * name against a countdown. Init gathers times and ranks once; update then runs the shared name
 * editor until END or the time limit, waits while the name blinks, and only then writes the
 * records and returns 0. Draw reads the same state, with a rank of 0 meaning no badge and no
 * record.
 */
#include "racer/frontend/myCF_NameEntry.h"

#include "platform/core/machine.h"
#include "racer/core/input.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_LayoutMenuData.h"
#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Records.h"
#include "racer/frontend/myCF_Scenes.h"
#include "racer/frontend/myCF_Sprite.h"
#include "racer/qdx/rhm/rhm_draw.h"

namespace {

constexpr const char* kTag = "myCF_NameEntry";
constexpr int32_t kSeconds = 30;
// Each displayed second lasts 59 updates, so the whole limit is 30 * 59 = 1770 updates.
constexpr int32_t kFramesPerSecond = 59;
constexpr uint8_t kBackground[4] = {170, 170, 170, 128};

// Items: the plates, the seconds left (tens, units), the race time and the best lap.
constexpr int32_t kPlateItems[] = {2, 3, 12, 21};
constexpr int32_t kSecondsTens = 25, kSecondsUnits = 26;
constexpr int32_t kTotalTimeItem = 4, kBestLapItem = 13;
// The badge of a ranking entered (slot 5), right of its time, with the place in medium digits.
constexpr FrontSpriteRect kBadge = {kNameBadge.x, kNameBadge.y, kNameBadge.w, kNameBadge.h};
constexpr int32_t kBadgeX = 470;
constexpr int32_t kBadgeDigitsX = 510;

myCF_NameEntryState* state = nullptr;
// Kept outside the scene's block, so Init does not clear it; a new left or right press restarts
// it.
myCF_NameRepeat repeat = {};

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  state = nullptr;
  repeat = {};
});

void DrawBadge(int32_t place, int32_t time_item) {
  const int32_t y = Layout_GetPlacement(time_item, 2);
  const FrontSpriteRect at{kBadgeX, y - 6, kBadge.w, kBadge.h};
  myCF_DrawSprite(5, &kBadge, &at, kFrontNeutral);
  int32_t x = kBadgeDigitsX;
  // Places below 10 draw no tens digit. From 10 up, the tens take x 510 and the next digit moves
  // to 532.
  if (place >= 10) {
    myCF_Sprite_DrawDigitMedium(place / 10, x, y - 3, kFrontNeutral);
    x += 22;
  }
  myCF_Sprite_DrawDigitMedium(place, x, y - 3, kFrontNeutral);
}

void Store() {
  const myCF_NameEditor& e = state->editor;
  // The two rankings are independent, so a run may enter either one alone. The race record carries
  // the car, the lap record the play mode.
  if (state->race_rank != 0)
    myCF_Record_InsertRace(state->race_rank, state->course, state->total_ms, e.glyph, state->car);
  if (state->lap_rank != 0)
    myCF_Record_InsertLap(state->lap_rank, state->course, state->best_lap_ms, e.glyph,
                          myCF_GetPlayMode());
}

}  // namespace

const myCF_NameEntryState* myCF_NameEntry_State() { return state; }

void myCF_NameEntry_Init() {
  if (!state) state = static_cast<myCF_NameEntryState*>(myMemAlloc(kTag, __LINE__, sizeof(*state)));
  if (!state) return;
  *state = {};
  // Has to follow the clearing above, which leaves letter codes in the name.
  myCF_NameEdit_Reset(&state->editor);
  state->seconds_left = kSeconds;
  state->frames_left = kFramesPerSecond;
  // Selected first, because the player getters below take no player argument.
  myCF_SetPlayer(myCF_GetFirstPlayer());
  state->car = int8_t(myCF_GetPlayerCarByte());
  LapList laps{};
  myCF_GetPlayerLapList(&laps);
  state->total_ms = LapList_Sum(&laps, myCF_GetPlayerLapTimer());
  state->best_lap_ms = LapList_Best(&laps);
  state->course = myCF_GetCourse();
  // A run without a lap has no time to rank.
  if (laps.count == 0) return;
  // Reached only with at least one lap; otherwise both ranks keep the 0 from the clearing, and
  // storing writes nothing.
  state->race_rank = myCF_Record_FindRaceRank(state->course, state->total_ms);
  state->lap_rank = myCF_Record_FindLapRank(state->course, state->best_lap_ms);
}

int32_t myCF_NameEntry_Update(int32_t) {
  if (!state) return kSceneStay;
  myCF_NameEditor& e = state->editor;
  if (!e.done) {
    InputState pad{};
    myCF_Pad_Read(&pad);
    // Without a back button the step always returns -1, so its result is not needed.
    myCF_NameEdit_Step(&e, &repeat, pad, 0);
  }
  myCF_NameEdit_Blink(&e);
  // Tested again because the step may just have finished the name, and then the clock must not
  // run.
  if (!e.done) {
    if (--state->frames_left < 1) {
      state->frames_left = kFramesPerSecond;
      --state->seconds_left;
    }
    if (state->seconds_left <= 0) {
      // Time is up: the glyphs entered so far, the others blank.
      e.length = kNameGlyphs;
      // The length alone is enough above, since the editor keeps unused slots at END. The wait
      // starts with the next update.
      e.end_wait = kNameEndWait;
      e.done = 1;
    }
    return kSceneStay;
  }
  e.length = kNameGlyphs;
  // A name finished early also shows zero seconds during the wait.
  state->seconds_left = 0;
  // After END the countdown begins in the same update, so storing happens on the 90th, counting
  // that one.
  if (--e.end_wait > 0) return kSceneStay;
  Store();
  return 0;
}

int32_t myCF_NameEntry_Draw() {
  if (!state) return 0;
  RhmDraw_Rect(kBackground, 0.0f, 0.0f, 640.0f, 448.0f);
  Layout_DrawNumber(state->seconds_left, -1, kSecondsTens, kSecondsUnits, 0.0f, 0.0f, kFrontNeutral);
  for (int32_t item : kPlateItems)
    Layout_DrawItem(item, 0, &LayoutFullRect, kFrontNeutral, 0.0f, 0.0f, 1.0f, 1.0f);
  Layout_DrawTime(kTotalTimeItem, state->total_ms, kFrontNeutral, 0.0f, 0.0f);
  Layout_DrawTime(kBestLapItem, state->best_lap_ms, kFrontNeutral, 0.0f, 0.0f);
  // The badge takes its height from the time's layout item, so it follows that row.
  if (state->race_rank != 0) DrawBadge(state->race_rank, kTotalTimeItem);
  if (state->lap_rank != 0) DrawBadge(state->lap_rank, kBestLapItem);
  myCF_NameEdit_Draw(&state->editor);
  return 0;
}

void myCF_NameEntry_Exit() {
  myMemFree(kTag, __LINE__, state);
  // Cleared so that update and draw do nothing until the next Init.
  state = nullptr;
}
