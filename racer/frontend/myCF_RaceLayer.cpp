/*
 * Turns a player's result record into item draws once a frame, with item numbers taken from the
 * table row of the current layer mode. DrawResult is the way in: record flags start the page
 * timers, then it chooses the end page, the ranking screen with gauges, the goal page or plain
 * gauges. Timers and lap marks are kept per player in a result state, while blink phase, countdown
 * and the page-finished flags sit in one shared context. Both must be reset before a race, and
 * Blink must run from the layer's update for blinking elements to change.
 */
#include "racer/frontend/myCF_RaceLayer.h"

#include <algorithm>

#include "platform/core/machine.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/frontend/myCF_Sprite.h"

myCF_RaceLayerCtx* myCF_RaceLayerContext = nullptr;
std::array<myCF_ResultState, 3> myCF_ResultStates{};

const uint8_t kLayerLapNumberColour[4] = {201, 105, 51, 128};
const uint8_t kLayerBestLapColour[4] = {118, 41, 30, 128};
// Also used for the best lap time on the end page.
const uint8_t kLayerGearColour[4] = {111, 40, 42, 128};

// clang-format off
const std::array<myCF_RaceLayerItems, 4> myCF_RaceLayerTable = {{
    // 0: one player
    {{-1, -1, -1, 198, 199, 200, 193, 195, 233, 234, 230, 210},
     208, 209, 203, 211, 212,
     215, 214, 213,
     226, 225, 224,
     -1, -1, -1, -1, -1,
     197, 202, 227,
     529, 537,
     229, 207, 228,
     201, 194, 196, 216,
     {246, 247, 249, 248, 245, 257, 241, 242, 243, 244},
     {237, 238, 239, 240},
     -1, -1, -1, -1},
    // 1: the first player of two
    {{38, -1, -1, 0, 30, 34, 10, 11, -1, 6, -1, 4},
     -1, 1, 2, -1, 5,
     9, 8, 7,
     33, 32, 31,
     39, 40, 41, 42, 43,
     35, 36, 37,
     -1, -1,
     90, 92, 91,
     100, 101, 102, 103,
     {128, 127, 129, 137, 138, 139, 122, -1, 124, 125},
     {94, 95, 96, 93},
     20, 21, 22, 12},
    // 2: the second player of two
    {{78, -1, -1, 44, 70, 74, 50, 51, -1, -1, -1, 48},
     -1, 45, 46, -1, 49,
     -1, -1, -1,
     73, 72, 71,
     79, 80, 81, 82, 83,
     75, 76, 77,
     -1, -1,
     97, 99, 98,
     111, 112, 113, 114,
     {153, 152, 154, 162, 163, 164, 147, -1, 149, 150},
     {94, 95, 96, 93},
     60, 61, 62, 52},
    // 3: the one-car race (no countdown)
    {{546, -1, -1, -1, 199, 200, 577, 578, 564, 296, 230, -1},
     -1, -1, -1, -1, -1,
     215, 214, 213,
     226, 225, 224,
     549, 550, -1, -1, -1,
     197, 202, 227,
     529, 537,
     229, 207, 228,
     201, 194, 196, 216,
     {246, 247, 249, 248, 245, 257, 241, 242, 243, 244},
     {-1, -1, -1, -1},
     579, 580, 589, 581},
}};
// clang-format on

namespace {

// The separator between laps done and race laps, and the frame's last item: sprite offset 12,
// three pixels right.
constexpr int32_t kSeparatorSprite = 12;
constexpr float kSeparatorShift = 3.0f;
// A record holding this largest value draws no remaining-time digits.
constexpr uint32_t kNoTimeLimit = 0xFFFFFFFFu;

// Zeroed result states are not ready for use: a lap mark of 0 means an ordinary lap already drawn,
// so ResetState has to set the marks to -1 before the lap list is shown.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  myCF_RaceLayerContext = nullptr;
  myCF_ResultStates = {};
});

// A mode outside 0 to 3 falls back to the one-player row, which keeps the table index in range.
const myCF_RaceLayerItems& Items() {
  const int8_t mode = myCF_GetLayerMode();
  return myCF_RaceLayerTable[size_t(mode >= 0 && mode <= 3 ? mode : 0)];
}

// k is added to the item's sprite, so one placement can show different digits or symbols. Item
// numbers of -1 from the table are passed on unfiltered.
void Whole(int32_t item, int32_t k = 0, float dx = 0.0f, const uint8_t* colour = kFrontNeutral) {
  Layout_DrawItem(item, k, &LayoutFullRect, colour, dx, 0.0f, 1.0f, 1.0f);
}

void Number(int32_t value, int32_t hundreds, int32_t tens, int32_t units, float dx = 0.0f,
            const uint8_t* colour = kFrontNeutral) {
  Layout_DrawNumber(value, hundreds, tens, units, dx, 0.0f, colour);
}

// Without a context the phase reads 0, so blinking elements stay hidden.
int32_t Blink() { return myCF_RaceLayerContext ? myCF_RaceLayerContext->blink : 0; }

// The remaining time is left out in the one-car race with the time limit off.
bool ShowsRemainingTime() { return !(myCF_GetTimeLimitOn() == 0 && myCF_GetPlayMode() == kPlayOneCar); }

// A lap's number in the lap list: laps 1-9 one digit at item L + 1, laps 10-20 two digits.
void LapNumber(int32_t lap) {
  // Items 2 to 10 serve laps 1 to 9, and the two-digit pairs follow directly: lap 10 uses items 11
  // and 12, lap 20 uses 31 and 32.
  if (lap <= 9) {
    Whole(lap + 1, lap, 0.0f, kLayerLapNumberColour);
  } else {
    Whole(2 * lap - 9, lap / 10, 0.0f, kLayerLapNumberColour);
    Whole(2 * lap - 8, lap % 10, 0.0f, kLayerLapNumberColour);
  }
}

// The time items start after the last lap number, eight per row: lap 1 at item 33, lap 2 at 41,
// lap 20 at 185.
void LapRow(int32_t lap, uint32_t ms, const uint8_t* colour) {
  LapNumber(lap);
  Layout_DrawTime(8 * lap + 25, ms, colour, 0.0f, 0.0f);
}

void DrawGauges(const ResultRecord* r, myCF_ResultState* s) {
  const myCF_RaceLayerItems& t = Items();
  myCF_RaceLayer_DrawMessages(r, s);
  Number(r->position, -1, t.position_tens, t.position_units);
  Layout_DrawPosition(t.position_suffix, r->position, 0.0f, 0.0f, kFrontNeutral);
  Number(r->car_count, -1, t.cars_tens, t.cars_units);
  if (ShowsRemainingTime() && r->time_limit != kNoTimeLimit) {
    // Milliseconds are cut to whole seconds, so 59999 shows as 59. There are three digit places,
    // so 1000 seconds or more draws nothing.
    const uint32_t seconds = uint32_t(float(r->time_limit) / 1000.0f);
    if (seconds < 1000) Number(int32_t(seconds), t.remaining_hundreds, t.remaining_tens, t.remaining_units);
  }
  Number(int32_t(r->speed), t.speed_hundreds, t.speed_tens, t.speed_units);
  Number(r->laps, -1, t.laps_done_tens, t.laps_done_units);
  Whole(t.laps_separator, kSeparatorSprite, kSeparatorShift);
  Number(myCF_GetLaps(), -1, t.laps_total_tens, t.laps_total_units);
  myCF_RaceLayer_DrawLaps(&r->lap_list, s, r->lap_time);
  // Transmission value 1 hides both labels and the gear. Otherwise the gear value itself picks the
  // sprite.
  if (r->transmission != 1) {
    Whole(t.gear_label_a);
    Whole(t.gear_label_b);
    Whole(t.gear, r->gear, 0.0f, kLayerGearColour);
  }
}

}  // namespace

void myCF_RaceLayer_ResetContext(myCF_RaceLayerCtx* ctx) {
  // Blink starts at 1, so messages are visible from the first frame, and countdown -1 draws
  // nothing until the race sets it.
  if (!ctx) return;
  *ctx = myCF_RaceLayerCtx{0.0f, 1, 0, 0, -1};
}

void myCF_RaceLayer_ResetState(myCF_ResultState* s) {
  if (!s) return;
  s->time_extended_timer = s->pit_start_timer = s->lap_timer = s->goal_timer = s->time_over_timer = 0;
  // The -1 marks make finished laps count as not yet drawn. They belong with an emptied overlay
  // list 2, because ordinary laps are written there a single time.
  std::fill(std::begin(s->lap_marks), std::end(s->lap_marks), -1);
}

void myCF_RaceLayer_Blink(myCF_RaceLayerCtx* ctx) {
  if (!ctx) return;
  ctx->blink_timer += 1.0f;
  // The timer counts calls, not time: ten calls in one phase, ten in the other, a full cycle of
  // 20.
  if (ctx->blink_timer >= float(kBlinkFrames)) {
    ctx->blink_timer = 0.0f;
    ctx->blink = ctx->blink == 0 ? 1 : 0;
  }
}

int32_t myCF_RaceLayer_SetCountdown(int32_t n) {
  if (myCF_RaceLayerContext) myCF_RaceLayerContext->countdown = n;
  return 1;
}
int32_t myCF_RaceLayer_IsGoalShown() { return myCF_RaceLayerContext ? myCF_RaceLayerContext->goal_shown : 0; }
int32_t myCF_RaceLayer_IsTimeOverShown() {
  return myCF_RaceLayerContext ? myCF_RaceLayerContext->time_over_shown : 0;
}

// The order of the tests is the priority: the end page replaces everything, the ranking scene
// comes before the goal page, and gauges are the default. The goal timer therefore does not run
// down while the ranking scene or the end page is drawn.
void myCF_RaceLayer_DrawResult(const ResultRecord* r, myCF_ResultState* s) {
  if (!r || !s) return;
  myCF_RaceLayerCtx* ctx = myCF_RaceLayerContext;
  // A set flag reloads the timer, so the page length counts from the last frame that carries the
  // flag.
  if (r->flags & kResultGoal) s->goal_timer = kGoalPageFrames;
  if (r->flags & kResultTimeOver) s->time_over_timer = kEndPageFrames;

  // The finished flag keeps the page on screen once the timer has passed zero.
  if (s->time_over_timer != 0 || (ctx && ctx->time_over_shown)) {
    const uint32_t total = LapList_Sum(&r->lap_list, r->lap_time);
    const uint32_t best = LapList_Best(&r->lap_list);
    // The offset begins at 2.5 * (460 - 230) = 575 pixels and reaches 0 when the timer is at 230,
    // halfway through the page. Later values are negative and DrawEndPage clamps them to 0.
    const int32_t slide = int32_t(2.5f * (float(s->time_over_timer) - 230.0f));
    myCF_RaceLayer_DrawEndPage(total, best, r->position, slide);
    if (--s->time_over_timer <= 0 && ctx) ctx->time_over_shown = 1;
    return;
  }
  if (myCF_Manager_GetScene() == kSceneRanking) {
    if (myCF_SceneTable[kSceneRanking].draw) myCF_SceneTable[kSceneRanking].draw();
    DrawGauges(r, s);
    return;
  }
  if (s->goal_timer != 0 || (ctx && ctx->goal_shown)) {
    const myCF_RaceLayerItems& t = Items();
    // The goal page is the normal gauges with the total time and its label added on top.
    DrawGauges(r, s);
    Layout_DrawTime(t.total_time, LapList_Sum(&r->lap_list, r->lap_time), kFrontNeutral, 0.0f, 0.0f);
    Whole(t.total_label);
    if (--s->goal_timer <= 0 && ctx) ctx->goal_shown = 1;
    return;
  }
  DrawGauges(r, s);
}

// Timers count down in both blink phases, so a message lasts a fixed number of frames although it
// is visible in about half of them. Flags are read before the timers, which lets a new event show
// in its own frame and restart a message still running.
void myCF_RaceLayer_DrawMessages(const ResultRecord* r, myCF_ResultState* s) {
  if (!r || !s) return;
  const myCF_RaceLayerItems& t = Items();
  const bool on = Blink() == 1;
  if (r->flags & kResultTimeExtended) s->time_extended_timer = kTimeExtendedFrames;
  if (s->time_extended_timer != 0) {
    --s->time_extended_timer;
    if (on) Whole(t.msg_time_extended);
  }
  if ((r->flags & kResultInPit) && on) Whole(t.msg_pit);
  if (r->flags & kResultPitStart) s->pit_start_timer = kPitStartFrames;
  // Ten frames equal one blink phase, so how much of the plate appears depends on where the blink
  // stands.
  if (s->pit_start_timer != 0) {
    --s->pit_start_timer;
    if (on) myCF_Sprite_DrawResultPlate(kFrontNeutral);
  }
  // Centres the sprite on x = 320. With a placement at x 200 and a sprite 100 wide, dx is 320 -
  // 200 - 50 = 70, giving a span from 270 to 370. The -1 test comes first because the placement is
  // looked up here, before the draw.
  if ((r->flags & kResultBelowZero) && on && t.msg_wrong_way != -1) {
    const int32_t sprite = Layout_GetPlacement(t.msg_wrong_way, 0);
    const float dx = 320.0f - float(Layout_GetPlacement(t.msg_wrong_way, 1)) -
                     0.5f * float(Layout_GetSprite(sprite, 3));
    Whole(t.msg_wrong_way, 0, dx);
  }
  if (r->flags & kResultLap) s->lap_timer = kLapMessageFrames;
  if (s->lap_timer != 0) {
    --s->lap_timer;
    const LapList& list = r->lap_list;
    const uint32_t last = LapList_Last(&list);
    if (on) {
      // The count is checked before it indexes the newest lap's best mark. A best lap has one
      // label, an ordinary lap two.
      if (list.count > 0 && list.count <= uint32_t(kLapListMax) && list.best[list.count - 1] == 1) {
        Whole(t.lap_best_label);
      } else {
        Whole(t.lap_label_a);
        Whole(t.lap_label_b);
      }
      Layout_DrawTime(t.lap_time, last, kFrontNeutral, 0.0f, 0.0f);
    }
  }
}

// In one-player mode the best lap is redrawn each frame in list 1, while ordinary laps go once
// into list 2. If lap 1 is best and lap 2 beats it, lap 1's mark changes from 1 to 0, so its row
// moves to list 2 in the neutral colour. The other modes show just the best and current times.
void myCF_RaceLayer_DrawLaps(const LapList* list, myCF_ResultState* s, uint32_t current_ms) {
  if (!list || !s) return;
  if (myCF_GetLayerMode() != kLayerOnePlayer) {
    const myCF_RaceLayerItems& t = Items();
    if (list->count != 0) {
      Whole(t.best_label_a);
      Whole(t.best_label_b);
      Layout_DrawTime(t.best_time, LapList_Best(list), kLayerBestLapColour, 0.0f, 0.0f);
    }
    Layout_DrawTime(t.current_time, current_ms, kFrontNeutral, 0.0f, 0.0f);
    return;
  }
  const uint8_t choice = myCF_Manager_GetOverlay();
  const int32_t laps = myCF_GetLaps();
  int32_t n = int32_t(std::min(list->count, uint32_t(kLapListMax)));
  // Limits the rows to the list's capacity, the race's laps and the 20 rows that have items, which
  // also keeps the mark index in range.
  n = std::min({n, laps, kResultListedLaps});
  for (int32_t i = 0; i < n; ++i) {
    const int32_t m = int32_t(list->best[i]);
    int32_t& e = s->lap_marks[i];
    if (m == 1) {
      myCF_Manager_SetOverlay(1);
      LapRow(i + 1, list->times[i], kLayerBestLapColour);
    } else if (m == 0 && e != 0) {
      myCF_Manager_SetOverlay(2);
      LapRow(i + 1, list->times[i], kFrontNeutral);
    }
    e = m;
  }
  // The running lap follows the finished ones: with 3 of 5 done it is row 4, and with all 5 done
  // row 6 is past the race, so nothing is drawn.
  const int32_t running = std::max(n, 0) + 1;
  if (running <= laps && running <= kResultListedLaps) {
    myCF_Manager_SetOverlay(1);
    LapRow(running, current_ms, kFrontNeutral);
  }
  // DrawGauges goes on drawing after this call, so the caller's list is put back.
  myCF_Manager_SetOverlay(choice);
}

void myCF_RaceLayer_DrawEndPage(uint32_t total_ms, uint32_t best_ms, int32_t position, int32_t slide) {
  const myCF_RaceLayerItems& t = Items();
  const int32_t* e = t.end_page;
  Whole(e[0]);
  Whole(e[1]);
  Layout_DrawTime(e[2], total_ms, kFrontNeutral, 0.0f, 0.0f);
  Whole(e[3]);
  Whole(e[4]);
  Layout_DrawTime(e[5], best_ms, kLayerGearColour, 0.0f, 0.0f);
  const float dx = float(std::max(slide, 0));
  Whole(e[6], 0, dx);
  const int8_t mode = myCF_GetLayerMode();
  // Two-player rows have no tens item, so the position is a single digit used directly as the
  // sprite offset and drawn at 0.85 on the last scale.
  if (mode == kLayerFirstOfTwo || mode == kLayerSecondOfTwo) {
    Layout_DrawItem(e[8], position, &LayoutFullRect, kFrontNeutral, dx, 0.0f, 1.0f, 0.85f);
  } else {
    Number(position, -1, e[7], e[8], dx);
  }
  Layout_DrawPosition(e[9], position, dx, 0.0f, kFrontNeutral);
}

void myCF_RaceLayer_DrawFrame(const ResultRecord*) {
  const myCF_RaceLayerItems& t = Items();
  const uint8_t choice = myCF_Manager_GetOverlay();
  const int32_t course_class = myCF_CourseClass(myCF_GetCourse());
  // List 2 keeps its contents between frames, so calling this again without emptying it would add
  // the frame twice.
  myCF_Manager_SetOverlay(2);
  for (int i = 0; i <= 8; ++i) Whole(t.frame[i]);
  if (ShowsRemainingTime()) Whole(t.frame[9]);
  // The class moves both the item and the sprite: base item 230 with class 2 draws item 232 with
  // sprite offset 2. A negative class draws none.
  if (t.frame[10] != -1 && course_class >= 0) Whole(t.frame[10] + course_class, course_class);
  Whole(t.frame[11], kSeparatorSprite, kSeparatorShift);
  myCF_Manager_SetOverlay(choice);
}

void myCF_RaceLayer_DrawCountdown(int32_t countdown) {
  const int8_t mode = myCF_GetLayerMode();
  // Tests the mode itself because Items would give an out-of-range mode the one-player row.
  if (mode < kLayerOnePlayer || mode > kLayerSecondOfTwo) return;
  const int32_t* items = Items().countdown;
  switch (countdown) {
    case 3: Whole(items[0], 0); break;
    case 2: Whole(items[1], 1); break;
    case 1: Whole(items[2], 2); break;
    case 0:
      // The start mark blinks; the numbers before it are steady.
      if (Blink() == 1) Whole(items[3], 0);
      break;
    default: break;
  }
}

// Belongs after the scene's last draw, since items added to the lists later would miss this flush.
void myCF_EndSceneDraw() {
  myCF_Manager_FlushOverlays();
  if (myCF_SceneContext* context = myCF_Manager_GetContext()) context->bound_slot = -1;
}
