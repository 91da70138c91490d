/*
 * Runs as the machine's program: it sets up one 640 x 480 display and opens both pad ports, then
 * once a field reads the pads, keeps the bytes and paints them. The picture depends only on the
 * frame number and the pad data, so equal input gives equal frames. The frame count must be set
 * before the run, and the kept rows last until the next run clears them.
 */
#include "host/window/tests/pad_picture.h"

#include "platform/core/kernel.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/gs/gs.h"
#include "platform/gs/regs.h"
#include "platform/pad/pad.h"

namespace windowtest {
namespace {

int g_frames = 10;
std::vector<PadFrame> g_read;

constexpr uint32_t kWidth = 640, kHeight = 480;

void Draw(int frame, const PadFrame& data) {
  gs::Gs& gs = gs::Get();
  // Each port's half: its buttons and the frame in the colour, a marker where its left stick is.
  for (int port = 0; port < 2; ++port) {
    const uint8_t* d = data.data() + 32 * port;
    // The frame's share of the colour wraps after 32 frames, as 32 * 8 = 256.
    uint32_t colour = 0x80000000u | uint32_t(frame * 8 & 0xff) | uint32_t(d[2]) << 8 |
                      uint32_t(d[3]) << 16;
    uint32_t top = port * kHeight / 2;
    // The marker stays inside its port's half: at 255 it starts at x = 510 and 200 lines down, and
    // its 16 pixels end before 640 and 240.
    uint32_t mx = d[6] * 2, my = top + d[7] * 200 / 255;
    for (uint32_t y = top; y < top + kHeight / 2; ++y)
      for (uint32_t x = 0; x < kWidth; ++x) {
        bool marker = x >= mx && x < mx + 16 && y >= my && y < my + 16;
        gs.memory().WritePixel(gs::kPSMCT32, 0, kWidth / 64, x, y, marker ? 0x80ffffffu : colour);
      }
  }
}

}  // namespace

void SetPictureFrames(int frames) { g_frames = frames; }
const std::vector<PadFrame>& PadFrames() { return g_read; }

void PadPicture(int, char**) {
  g_read.clear();
  gs::Gs& gs = gs::Get();
  gs.WritePrivileged(gs::kPMODE, gs::MakePmode(false, true, 1, 0, 0, 0));
  gs.WritePrivileged(gs::kDISPFB2, gs::MakeDispfb(0, kWidth / 64, gs::kPSMCT32, 0, 0));
  gs.WritePrivileged(gs::kDISPLAY2, gs::MakeDisplay(636, 50, 3, 0, kWidth * 4 - 1, kHeight - 1));
  auto* buf = static_cast<uint8_t*>(ee::Memalign(64, 2 * kPadDmaBufferSize));
  scePadInit(0);
  scePadPortOpen(0, 0, buf);
  scePadPortOpen(1, 0, buf + kPadDmaBufferSize);
  for (int f = 1; f <= g_frames; ++f) {
    while (platform::FieldCount() < f) platform::Spin();
    // Zeroed, so bytes a read leaves unwritten do not vary between runs.
    PadFrame data{};
    scePadRead(0, 0, data.data());
    scePadRead(1, 0, data.data() + 32);
    g_read.push_back(data);
    Draw(f, data);
  }
}

}  // namespace windowtest
