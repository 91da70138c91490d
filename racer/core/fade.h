// The screen fade: one full-screen coloured rectangle drawn over everything, its colour and
// alpha moving linearly to a target over a number of frames. Alpha 0x80 is opaque; the drawing
// doubles the RGB bytes (values up to 0x7F cover the range).
#pragma once

#include <cstdint>

struct FadeRecord {
  float x, y, width, height;  // 0, 0, 640, 224 after a reset
  float color[4];             // r, g, b, a
  uint8_t bytes[4];           // what is drawn
  float step[4];              // per frame
  float target[4];            // where the running fade ends
  int frames;                 // frames left
  int visible;
  int running;
};

extern FadeRecord ScreenFade;

// Rectangle 0, 0, 640, 224; colour, steps and frames cleared; invisible, not running.
void Fade_Reset();
// Rectangle 0, 0, 640, 448 (the logo screen).
void Fade_SetRect448();
// The current colour at once (bytes from the low 8 bits); starts or stops nothing.
void Fade_SetColor(uint32_t r, uint32_t g, uint32_t b, uint32_t a);
// Visible until the next Fade_Reset.
void Fade_Enable();
// A fade to the target over `frames` (kept to 16 bits) from the colour reached so far; a fade of
// no frames sets the target at once.
void Fade_Start(int frames, uint32_t r, uint32_t g, uint32_t b, uint32_t a);
int Fade_IsBusy();
// Once a frame: a running fade steps; the n-th update of an n-frame fade reaches the target.
void Fade_Update();
// Once a frame after everything else: the rectangle when visible and its alpha is not 0, drawn
// with RHM's doubled rectangle over alpha and depth tests that always pass, ordinary blending.
void Fade_Draw();
