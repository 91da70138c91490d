// The title's 3D logo in front of its backdrop stage: two base objects, seven letters and five
// animated pieces. A fly-in of about ten seconds, which CIRCLE, CROSS or START skips, ends by
// switching the title to its "PRESS START BUTTON" phase; then an endless idle loop of bobbing
// and per-part wobbles (frames 691 to 1539 again and again).
#pragma once

#include <cstdint>

#include "shooter/data/title_tables.h"

// 0 reset, 1 drift, 2 hold, 3 fly in, 4 idle; the title sets 1 whenever it is left or restarted.
extern int32_t LogoAnimState;
// Angle16 of the idle bobbing.
extern int32_t LogoBobPhase;

// The logo's place (added to the camera's look-at point), its yaw in degrees and its frame
// counter.
struct TitleLogoRecord {
  float x, y, z;
  float yaw;
  int32_t counter;
};
extern TitleLogoRecord TitleLogo;

// A letter's or a piece's rotation in degrees, its key index into its track and (pieces only)
// its model frame.
struct LogoPartRecord {
  float rotX, rotY, rotZ;
  int32_t key;
  int32_t frame;
};
// Letters 0-6, then pieces 0-4.
extern LogoPartRecord LogoParts[kLogoParts];

// The logo objects inside the title model block (null when not loaded).
extern void* LogoObjects[kLogoObjects];

constexpr float kLogoRestY = 33.0f;

// Clears the logo and its parts, sets the reset place (121.0, 83.4, 1569.0, yaw -150.0) and
// every part's rest rotation, bob phase 0.
void ResetTitleLogo();
// Draws the logo with the current camera.
void DrawTitleLogo();
// One frame of the animation (reads pad 0's pressed edges, writes TitleMenuState).
void AnimateTitleLogo();
// While the menu is shown: the logo's y one step of 0.1 toward 33.0.
void SettleTitleLogo();
// The integer part of degrees x 65536 / 360 + 0.5, in double precision, low 16 bits.
int LogoAngle(float degrees);
