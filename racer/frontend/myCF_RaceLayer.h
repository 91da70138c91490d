// The result display of the in-race layers: for each player, once a frame, the gauges
// (position, number of cars, remaining time, speed, laps, gear), the lap times, the blinking
// event messages (time extended, pit, pit start, wrong way, lap time), and at the end of the race
// the goal page and the end page. Also the small layer context the race reads: the start
// countdown the start signal sets, and the two page-finished flags the race phases wait for.
//
// Every operation takes its item numbers (placements of the current scene) from a table row
// chosen by the layer mode (myCF_GetLayerMode): 0 one player, 1 and 2 the first and second player
// of two, 3 the one-car race. The fixed frame and every lap time that no longer changes are drawn
// once into overlay list 2 (sent again every frame until its flush flag is cleared); the rest is
// drawn every frame into the current overlay choice.
#pragma once

#include <array>
#include <cstdint>

struct LapList;
struct ResultRecord;

struct myCF_RaceLayerCtx {
  float blink_timer;       // frames, 0..10
  int32_t blink;           // blinking elements are drawn only while 1
  int32_t time_over_shown; // a player's end page has run its course
  int32_t goal_shown;      // a player's goal page has run its course
  int32_t countdown;       // 3, 2, 1, 0 (the start mark) or -1 (nothing)
};
// The current layer's context; null while no layer exists.
extern myCF_RaceLayerCtx* myCF_RaceLayerContext;

constexpr int32_t kResultLapMarks = 99;
constexpr int32_t kResultListedLaps = 20;
constexpr int32_t kGoalPageFrames = 360;
constexpr int32_t kEndPageFrames = 460;
constexpr int32_t kTimeExtendedFrames = 160;
constexpr int32_t kPitStartFrames = 10;
constexpr int32_t kLapMessageFrames = 160;
constexpr int32_t kBlinkFrames = 10;

struct myCF_ResultState {
  int32_t time_extended_timer;
  int32_t pit_start_timer;
  int32_t lap_timer;
  int32_t goal_timer;       // 360 at the start of the goal page
  int32_t time_over_timer;  // 460 at the start of the end page
  int32_t lap_marks[kResultLapMarks];  // -1 not drawn, else the best mark it was drawn with
};
// Block 0 the one-player layer's, 1 and 2 the two-player layer's first and second player.
extern std::array<myCF_ResultState, 3> myCF_ResultStates;

// Layer modes.
constexpr int8_t kLayerOnePlayer = 0;
constexpr int8_t kLayerFirstOfTwo = 1;
constexpr int8_t kLayerSecondOfTwo = 2;
constexpr int8_t kLayerOneCar = 3;

// The item numbers of one layer mode (-1 not drawn).
struct myCF_RaceLayerItems {
  int32_t frame[12];
  int32_t position_tens, position_units, position_suffix, cars_tens, cars_units;
  int32_t remaining_units, remaining_tens, remaining_hundreds;
  int32_t speed_units, speed_tens, speed_hundreds;
  int32_t laps_done_tens, laps_done_units, laps_separator, laps_total_tens, laps_total_units;
  int32_t gear_label_a, gear_label_b, gear;
  int32_t total_time, total_label;
  int32_t msg_time_extended, msg_pit, msg_wrong_way;
  int32_t lap_best_label, lap_label_a, lap_label_b, lap_time;
  int32_t end_page[10];
  int32_t countdown[4];  // 3, 2, 1, the start mark
  // Best and current lap of modes 1-3: two labels, the best time, the current time.
  int32_t best_label_a, best_label_b, best_time, current_time;
};
extern const std::array<myCF_RaceLayerItems, 4> myCF_RaceLayerTable;

// Colours.
extern const uint8_t kLayerNeutral[4];
extern const uint8_t kLayerLapNumberColour[4];
extern const uint8_t kLayerBestLapColour[4];
extern const uint8_t kLayerGearColour[4];

// Context and result state resets (the layers' init and restart).
void myCF_RaceLayer_ResetContext(myCF_RaceLayerCtx* ctx);
void myCF_RaceLayer_ResetState(myCF_ResultState* s);
// The blink step of the layers' update: the flag toggles every 10 frames.
void myCF_RaceLayer_Blink(myCF_RaceLayerCtx* ctx);

// The race's accessors: the countdown := n (nothing without a context), 1; the flags, 0 without
// a context.
int32_t myCF_RaceLayer_SetCountdown(int32_t n);
int32_t myCF_RaceLayer_IsGoalShown();
int32_t myCF_RaceLayer_IsTimeOverShown();

// The per-frame result display of a player; the layer mode must already be the player's.
void myCF_RaceLayer_DrawResult(const ResultRecord* r, myCF_ResultState* s);
// The fixed frame, once into overlay list 2 (the record is not read).
void myCF_RaceLayer_DrawFrame(const ResultRecord* r);
void myCF_RaceLayer_DrawCountdown(int32_t countdown);
void myCF_RaceLayer_DrawLaps(const LapList* list, myCF_ResultState* s, uint32_t current_ms);
void myCF_RaceLayer_DrawMessages(const ResultRecord* r, myCF_ResultState* s);
void myCF_RaceLayer_DrawEndPage(uint32_t total_ms, uint32_t best_ms, int32_t position, int32_t slide);
// The end of every scene draw: both overlay lists flushed, the bound slot -1.
void myCF_EndSceneDraw();
