/*
 * Times and draws the stage intro banner from a flag and a frame counter private to this unit.
 * Starting arms both in the stage play mode only, and clearing disarms them. The draw also does
 * the counting: it takes one frame, derives the opacity from what was left, and picks table rows
 * by race and round. Time therefore passes only in frames that really draw the banner.
 */
#include "racer/frontend/myCF_StageBanner.h"

#include <algorithm>

#include "platform/core/machine.h"
#include "racer/core/settings.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_Progress.h"

const std::array<myCF_StageBannerRow, kStageBannerRows> myCF_StageBannerTable = {{
    {8, {147, 93, 337, 76}, {82, 206, 337, 76}},    // race caption (races 1-5)
    {15, {3, 2, 87, 193}, {433, 96, 87, 193}},      // race numeral 1
    {15, {93, 2, 154, 193}, {423, 92, 154, 193}},   // 2
    {15, {250, 2, 137, 196}, {423, 92, 137, 196}},  // 3
    {15, {3, 198, 139, 192}, {423, 92, 139, 192}},  // 4
    {15, {145, 202, 145, 193}, {423, 92, 145, 193}},  // 5
    {7, {3, 419, 506, 61}, {67, 206, 506, 61}},     // caption of the sixth race
    {8, {357, 30, 116, 56}, {184, 136, 116, 56}},   // round caption
    {15, {3, 2, 87, 193}, {327, 76, 52, 115}},      // round numeral 1
    {15, {93, 2, 154, 193}, {327, 76, 92, 115}},    // 2
    {15, {250, 2, 137, 196}, {327, 76, 82, 117}},   // 3
    {15, {3, 198, 139, 192}, {327, 76, 83, 115}},   // 4
    {15, {145, 202, 145, 193}, {327, 76, 87, 115}}, // 5
}};

namespace {

constexpr int32_t kRowRaceCaption = 0, kRowSixthRace = 6, kRowRoundCaption = 7;

int32_t banner_on = 0;
int32_t banner_timer = 0;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] { banner_on = banner_timer = 0; });

void DrawRow(int32_t row, const uint8_t* colour) {
  // Drops a row outside the table: a round of 6 would ask for row 7 + 6 = 13, one past the end.
  if (row < 0 || row >= kStageBannerRows) return;
  const myCF_StageBannerRow& r = myCF_StageBannerTable[size_t(row)];
  myCF_DrawSprite(r.slot, &r.uv, &r.screen, colour);
}

}  // namespace

void myCF_StageBanner_Start() {
  banner_on = 0;
  banner_timer = 0;
  if (myCF_GetPlayMode() == kPlayStage) {
    banner_on = 1;
    banner_timer = kStageBannerFrames;
  }
}

void myCF_StageBanner_Clear() {
  banner_on = 0;
  banner_timer = 0;
}

int32_t myCF_StageBanner_Timer() { return banner_timer; }

void myCF_StageBanner_Draw() {
  const int32_t race = myCF_Progress_GetRace();
  const int32_t round = myCF_Progress_GetRound();
  // Returning before the decrement keeps the remaining frames while the race is out of range.
  if (!banner_on || race < 1 || race > 6 || banner_timer <= 0) return;
  const int32_t t = banner_timer;
  banner_timer = t - 1;
  // Opaque until fewer than 20 frames are left, then linear: t = 10 gives 0.5 and alpha 64, t = 1
  // gives alpha 6.
  const float a = std::min(1.0f, float(t) / float(kStageBannerFadeFrames));
  const uint8_t colour[4] = {128, 128, 128, uint8_t(128.0f * a)};
  if (race <= 5) {
    DrawRow(kRowRaceCaption, colour);
    // The race number is itself the row of its numeral, as races 1 to 5 sit in rows 1 to 5.
    DrawRow(race, colour);
  } else {
    DrawRow(kRowSixthRace, colour);
  }
  DrawRow(kRowRoundCaption, colour);
  DrawRow(kRowRoundCaption + round, colour);
}
