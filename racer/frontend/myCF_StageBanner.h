// The stage intro banner: at the start of every race of the stage mode the one-player in-race
// layer shows the race number within the round and the round number for 160 frames, fading out
// over the last 20. The banner is a few fixed cut-outs of the race layer's textures placed by a
// table of its own.
#pragma once

#include <array>
#include <cstdint>

#include "racer/frontend/myCF_FrontEnd.h"

// One cut-out: texture slot of the current scene, texel rectangle, screen rectangle (640 x 448).
struct myCF_StageBannerRow {
  int32_t slot;
  FrontSpriteRect uv;
  FrontSpriteRect screen;
};
constexpr int32_t kStageBannerRows = 13;
// Row 0 the race caption, 1-5 the race numerals, 6 the caption of the sixth race, 7 the round
// caption, 8-12 the round numerals (the race numerals drawn smaller).
extern const std::array<myCF_StageBannerRow, kStageBannerRows> myCF_StageBannerTable;

constexpr int32_t kStageBannerFrames = 160;
constexpr int32_t kStageBannerFadeFrames = 20;

// Off with the timer at 0; then, in the stage mode (play mode 1), on for 160 frames.
void myCF_StageBanner_Start();
// Off, timer 0.
void myCF_StageBanner_Clear();
// Once a frame from the one-player layer's draw: while on, with a race 1-6 in the current stage
// step and frames left, the banner of the step's race and round; each such draw takes a frame.
void myCF_StageBanner_Draw();
// The frames left (for those who watch it).
int32_t myCF_StageBanner_Timer();
