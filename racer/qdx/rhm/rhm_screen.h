// The screen of RHM: the frame buffers and depth buffer that the framework's GS service lays
// out, the video mode, the viewport, the clear colour, and where drawing goes (the display draw
// buffer, or a render-target texture).
#pragma once

#include <cstdint>

#include "racer/qdx/rhm/rhm_tex.h"

// Video-mode flags of RhmScreen_Setup.
constexpr int32_t kRhmScreenProgressive = 1 << 0;
constexpr int32_t kRhmScreenField = 1 << 4;
constexpr int32_t kRhmScreenPal = 1 << 28;
constexpr int32_t kRhmNoDepth = 0xffff;

struct RhmScreenInfo {
  int32_t width;
  int32_t height;
  int32_t log2Width;
  int32_t log2Height;
  int32_t pixelFormat;
  int32_t depthFormat;
  int32_t flags;
  int32_t initialised;  // set by RhmSys_Init
  int32_t viewportX;
  int32_t viewportY;
  int32_t viewportWidth;
  int32_t viewportHeight;
  uint8_t clearColour[4];
};
static_assert(sizeof(RhmScreenInfo) == 13 * 4);
extern RhmScreenInfo RhmScreen;
// The values the program starts with.
constexpr RhmScreenInfo kRhmScreenInitial = {640, 224, 0, 0, 0, 0x30, 1, 0, 0, 0, 640, 224, {0, 0, 0, 0}};

// Base-2 logarithm rounded up: 640 gives 10, 224 gives 8, 0 and 1 give 0.
int32_t RhmScreen_Log2(int32_t value);

// Lays the frame buffers out again (ends the pending frame first). 0; 8 for an unsupported
// pixel or depth format (after the block took the new values); 1 when the GS service fails.
int32_t RhmScreen_Setup(int32_t width, int32_t height, int32_t pixelFormat, int32_t depthFormat,
                        int32_t flags);
int32_t RhmScreen_GetInfo(RhmScreenInfo* out);
// Scissor and drawing offset of the rectangle (its centre at GS 2048, 2048). 0; 11.
int32_t RhmScreen_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
// Keeps the colour and hands it to the GS service for the clear at every flip. 0; 1.
int32_t RhmScreen_SetClearColor(const uint8_t rgba[4]);
// Clears the current target (or the screen): mode 1 colour, 2 depth, 3 both. Leaves blend mode
// 0 and TEST_1 0x50003. 0; 11; 8 for another mode.
int32_t RhmScreen_Clear(const uint8_t rgba[4], uint32_t depth, int32_t mode);

// Drawing into a render target's base surface, with the depth target's base surface as depth
// buffer or depth writes masked without one. 0; 11 (targets unchanged); 8 for a colour target
// that is not a resident render target, or a depth target without GS memory.
int32_t RhmTarget_Set(RhmTexture* colour, RhmTexture* depth);
// Drawing into the display draw buffer again. 0; 11.
int32_t RhmTarget_Reset();
