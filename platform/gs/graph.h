// The graphics library's stand-in: GS reset for a video mode, display and drawing environments
// (records of our own layout, the drawing ones as ready GIF A+D packets), the double buffer with
// its clears, the half-pixel offset, the vertical-sync wait and image loads.
//
// The environments are written to the machine's GS directly, after the graphics paths have
// drained (through the path-sync hook), so they take effect in the order the program asked.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gs {

// One register write of an A+D packet.
struct AdReg {
  uint64_t value;
  uint64_t addr;  // general register address in the low byte
};

// A drawing environment: 9 quadwords, a GIF tag (PACKED, NLOOP 8, EOP, one A+D register) and
// the writes of FRAME_1, ZBUF_1, XYOFFSET_1, SCISSOR_1, PRMODECONT, COLCLAMP, DTHE and TEST_1.
// Sendable as it is through any path.
struct alignas(16) DrawEnv {
  uint64_t tag[2];
  AdReg frame, zbuf, xyoffset, scissor, prmodecont, colclamp, dthe, test;
};
static_assert(sizeof(DrawEnv) == 144);

// The clear of a buffer: 7 quadwords, a GIF tag (NLOOP 6) and TEST_1 (always pass, depth
// written), PRIM (sprite), RGBAQ (the clear colour), two XYZ2 (the buffer's corners, depth of
// the clear) and TEST_1 back to the drawing environment's value.
struct alignas(16) ClearPacket {
  uint64_t tag[2];
  AdReg test, prim, rgbaq, xyz2a, xyz2b, test_after;
};
static_assert(sizeof(ClearPacket) == 112);

// A display environment: the values PutDispEnv writes to PMODE, SMODE2, DISPFB2, DISPLAY2 and
// BGCOLOR (the default display reads through circuit 2; PMODE bit 1 switches it on).
struct alignas(16) DispEnv {
  uint64_t pmode, smode2, dispfb, display, bgcolor, reserved;
};
static_assert(sizeof(DispEnv) == 48);

// The double buffer: buffer 0 at frame page 0, buffer 1 after it, the depth buffer after that.
// draw[i] draws into buffer i while disp[i] shows the other buffer; SwapDBuff(id) puts disp[id
// & 1] and draw[id & 1] and, when clear_on is set, sends clear[id & 1].
struct alignas(16) DBuff {
  DispEnv disp[2];
  DrawEnv draw[2];
  ClearPacket clear[2];
  uint32_t clear_on;
  uint32_t reserved[3];
};

// Video standards of ResetGraph.
constexpr int kVideoNtsc = 2;
constexpr int kVideoPal = 3;

// Resets the GS (CSR reset, all interrupts masked, display off) and sets the video mode:
// interlace 0 or 1, video kVideoNtsc or kVideoPal, ffmd 0 field mode (full-height buffers,
// each field reads every other line) or 1 frame mode (each field reads a half-height buffer).
// `mode` 0 is the full reset; other modes only set the video registers. Returns 0.
int ResetGraph(int mode, int interlace, int video, int ffmd);
// The video mode of the last ResetGraph.
int VideoStandard();
bool Interlaced();
int FieldFrameMode();

// Size of a w x h buffer of format psm in 8 KB pages (2048 words).
uint32_t BufferPages(int psm, int w, int h);

void SetDefDispEnv(DispEnv* disp, int psm, int w, int h, int dx, int dy, uint32_t fbp);
// ztest: the ZTST code (0 means no depth buffer: depth writes masked, test always passes).
void SetDefDrawEnv(DrawEnv* draw, int psm, int w, int h, int ztest, int zpsm, uint32_t fbp,
                   uint32_t zbp);
void SetDefClear(ClearPacket* clear, const DrawEnv& draw, uint8_t r, uint8_t g, uint8_t b,
                 uint8_t a, uint32_t z);
// Lays the double buffer out from frame page 0 (as described at DBuff). clear: 1 clears the new
// draw buffer at every swap (colour 0, 0, 0, 0x80 and depth 0 by default).
void SetDefDBuff(DBuff* db, int psm, int w, int h, int ztest, int zpsm, int clear);
// XYOFFSET_1 := centre (cx, cy) at the middle of the buffer, moved up by half a pixel when
// `half` is set (the drawing for the other field of an interlaced frame).
void SetHalfOffset(DrawEnv* draw, int cx, int cy, int half);

void PutDispEnv(const DispEnv* disp);
void PutDrawEnv(const DrawEnv* draw);
// Sends a GIF A+D packet (tag with NLOOP register writes, PACKED, NREG 1) to the GS.
void SendAdPacket(const void* packet);
// Shows disp[id & 1], draws into draw[id & 1] and clears it when clear_on. Returns the field.
int SwapDBuff(DBuff* db, int id);

// Waits (spinning) for the next vertical-blank start; returns the field now displayed (CSR
// FIELD: 0 even, 1 odd). `mode` is accepted and ignored.
int SyncV(int mode);
// Waits (spinning) until the GS reports FINISH (a FINISH register write that came through a
// path), then clears the event. Returns 0.
int WaitFinish();

// Host to local / local to host image transfers of a w x h rectangle at (x, y) of a buffer
// (bp in blocks, bw in 64-pixel units), the pixels packed as the transfer packs them.
void LoadImage(uint32_t bp, uint32_t bw, int psm, int x, int y, int w, int h, const void* data);
void StoreImage(uint32_t bp, uint32_t bw, int psm, int x, int y, int w, int h, void* data);
// Bytes of a w x h rectangle in a transfer of format psm (rounded up to whole 64-bit words).
size_t ImageBytes(int psm, int w, int h);

// The graphics paths' sync (the DMA side registers it): mode 0 waits until PATH1-3 are idle and
// returns 0; mode 1 returns non-zero while they are busy. Without one the paths count as idle.
using PathSync = int (*)(int mode, int timeout);
void SetPathSync(PathSync sync);
int SyncPaths(int mode);

}  // namespace gs
