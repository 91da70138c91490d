// The defeat of the final boss: the camera moves onto the body, the body changes into its final
// form, a glow grows out of it, and the game ends - with the end screen (ARCADE play, and NORMAL
// play on the twelfth round), with the alternative end, the final bonus and the ranking (NORMAL
// play on an earlier round), or at once (CHALLENGE play). The screens after it are reached
// through Boss008Links.
#pragma once

#include <cstdint>

#include "shooter/core/actors/actors.h"

struct Boss008EndingWords {
  int32_t step;           // E: 0 start, 1 camera, 2 cross-fade, 3 glow, 4 end screen, 5 other end
  int32_t frames;         // frames since the defeat began
  int32_t seconds;        // frames counted after the first second
  int32_t cameraUp;       // 1: the camera moves up onto the body
  float alphaA, alphaB, alphaG, alphaD, scale;
  int32_t showGlow;
  int32_t hold;
  int32_t otherEndStep;   // 0-3
};
extern Boss008EndingWords Boss008Ending;

// The ending values as the spawn leaves them (G 0.05, D 1.0).
void ResetBoss008Ending();
int DefeatBoss008(EnemyGroup* group);
void DrawBoss008Defeat();
// The fade value the boss rush's scenery draw reads (D, 1.0 while opaque).
float Boss008FinalFade();
