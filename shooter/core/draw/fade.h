// Full-screen fades: one translucent sprite over the whole screen whose alpha is stepped once a
// frame, towards a cover (direction 1) or away from it (direction 0). Two covers: texture 18
// (colour select 0) and texture 17 (any other select).
#pragma once

#include <cstdint>

struct FadeState {
  int32_t colourSelect;  // 0: texture 18, else texture 17
  int32_t direction;     // 1: to the cover (level rises to 1.0), 0: from it (falls to 0)
  float level;           // the cover's alpha
  int32_t frames;        // frames left
  float step;            // per frame
};

extern FadeState Fade;

constexpr int kFadeTextureSelect0 = 18;
constexpr int kFadeTextureOther = 17;

// Starts a fade of `seconds` (whole) x FrameRate frames. A fade of 0 frames ends at once at its
// end level.
void FadeStart(int colourSelect, int direction, int seconds);
// One frame of the fade: 1 while it still runs, 0 on the frame it ends and afterwards.
int FadeStep();
// Draws the cover while fading, and at any time after a fade to the cover.
void FadeDraw();
// Direction, level, frames and step := 0 (the colour select stays).
void FadeReset();
