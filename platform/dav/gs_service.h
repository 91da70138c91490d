// The graphics framework's GS service: the video mode, the double-buffered frame buffers with
// their depth buffer, the clear of the new draw buffer at every flip, and the GS environment
// registers that drawing starts from.
//
// The set-up is a sequence of small calls, each storing one thing, followed by the rebuild of
// the drawing-context packet and of the general-register packet and the send of the latter:
//   GsSetDisplayMode, GsSetFrameSize, GsSetClearColor, GsSetClearDepth, GsSetClearTest,
//   GsSetEnvReg (FOGCOL, ALPHA_1, TEST_1, CLAMP_1, PRMODECONT, TEXA, TEX1_1, PRMODE),
//   GsBuildDrawPacket, GsBuildGeneralPacket, GsSendGeneralPacket.
// Puts go to the machine's GS directly, after the graphics paths have drained.
//
// Frame timing: a frame's chain is sent at the start of the next frame, after the flip that
// ends it. So what is queued now is drawn into the buffer that the next flip makes the draw
// buffer; GsChainDrawRegs gives that buffer's FRAME, ZBUF, SCISSOR and XYOFFSET values.
#pragma once

#include <cstdint>

namespace dav {

// Display mode word: bits 0-3 the video mode (0 NTSC frame progressive, 1 NTSC frame
// interlaced, 2 PAL frame progressive, 3 PAL frame interlaced, 4 NTSC field, 5 PAL field),
// bits 5-6 the pixel format (0 PSMCT32, 1 PSMCT24, 2 PSMCT16, 3 PSMCT16S), bits 8-10 the depth
// format (0 none, 1 PSMZ32, 2 PSMZ24, 3 PSMZ16, 4 PSMZ16S).
constexpr uint32_t kGsModeMask = 0xf;
constexpr uint32_t kGsPixelShift = 5;
constexpr uint32_t kGsDepthShift = 8;

// Resets the GS for the mode (display off until the first flip). 0; 1 for an unknown mode,
// pixel or depth code.
int GsSetDisplayMode(uint32_t word);
// Lays out the two frame buffers from page 0 and the depth buffer after them. 0; 1 before a
// display mode or for a size outside 1..2048.
int GsSetFrameSize(int32_t width, int32_t height);
// What the flip's clear draws. Each 0. Setting the clear test switches the clear on.
int GsSetClearColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
int GsSetClearDepth(uint32_t depth);
int GsSetClearTest(uint64_t test);
// One environment register (FOGCOL, ALPHA_1, TEST_1, CLAMP_1, PRMODECONT, TEXA, TEX1_1,
// PRMODE). 0; 1 for any other register.
int GsSetEnvReg(uint8_t reg, uint64_t value);
// 0; 1 before a frame size.
int GsBuildDrawPacket();
int GsBuildGeneralPacket();
// Puts the general registers and the current draw buffer's environment. 0; 1 before both
// packets were built.
int GsSendGeneralPacket();

// Exchanges the buffers: the draw buffer becomes the displayed one, the other one is drawn
// into (moved down by half a pixel when `half` is set in interlaced frame mode) and cleared
// when the clear is on. 0; 1 before a frame size.
int GsFlip(int half);

struct GsDrawRegs {
  uint64_t frame;
  uint64_t zbuf;
  uint64_t scissor;
  uint64_t xyoffset;
};
// The environment of the buffer that drawing queued now lands in (see the top of the file),
// with the half-pixel offset the field after the last flip's takes. Zeros before a frame size.
GsDrawRegs GsChainDrawRegs();

// For tests and statistics.
struct GsServiceState {
  uint32_t mode_word;
  int32_t width, height;
  int32_t draw_buffer;    // the buffer the GS draws into now (0 or 1)
  int32_t last_half;      // the half-pixel switch of the last flip
  uint32_t flips;
  uint8_t clear_rgba[4];
  uint32_t clear_depth;
  bool clear_on;
};
GsServiceState GsState();
// Back to the state before any call.
void GsResetService();

}  // namespace dav
