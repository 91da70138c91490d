/*
 * Runs a small program on the assembled console that sends a drawing packet by DMA, then reads
 * pixels straight from GS memory. The program leaves its findings in globals, which the test
 * checks after the run returns. A second run checks that the reset hook cleared the first picture.
 */
#include "platform/system/console.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/dma/gif.h"
#include "platform/dma/library.h"
#include "platform/gs/gs.h"
#include "platform/gs/regs.h"

namespace {

// The sync result starts at 1 so that the expected 0 can only come from the program.
uint32_t g_inside = 0, g_outside = 0, g_sync = 1;

// A GIF packet on the GIF channel draws a red sprite through PATH3 into frame buffer 0.
void DrawSpriteProgram(int, char**) {
  using namespace gs;
  // State comes before the vertices, as the second XYZ2 triggers the sprite. Coordinates have 4
  // fraction bits, so 10 << 4 is pixel 10; the sprite spans 10 to 20, with (15, 15) inside and
  // (25, 25) outside.
  const std::pair<uint8_t, uint64_t> regs[] = {
      {kFRAME_1, MakeFrame(0, 10, kPSMCT32)},
      {kSCISSOR_1, MakeScissor(0, 639, 0, 447)},
      {kXYOFFSET_1, MakeXyoffset(0, 0)},
      {kTEST_1, MakeTest(0, 0, 0, 0, 0, 0, 1, 1)},
      {kPRIM, MakePrim(kSprite, false, false, false, false, false, false, false)},
      {kRGBAQ, MakeRgbaq(255, 0, 0, 128)},
      {kXYZ2, MakeXyz(10 << 4, 10 << 4, 0)},
      {kXYZ2, MakeXyz(20 << 4, 20 << 4, 0)},
  };
  constexpr uint32_t n = sizeof(regs) / sizeof(regs[0]);
  // One quadword for the tag and one for each of the 8 registers: 9 * 16 = 144 bytes.
  auto* qw = static_cast<uint64_t*>(ee::Memalign(16, 16 * (n + 1)));
  gif::Tag tag = gif::MakeTag(n, true, false, 0, gif::kPacked, 1, gif::kDescAd);
  qw[0] = tag.lo;
  qw[1] = tag.hi;
  for (uint32_t i = 0; i < n; ++i) {
    // In an A+D quadword the value is the low half and the register number the high half.
    qw[2 + 2 * i] = regs[i].second;
    qw[3 + 2 * i] = regs[i].first;
  }
  dma::Channel* gif_channel = dma::GetChannel(2);
  dma::SendNormal(gif_channel, ee::AddrOf(qw), n + 1);
  dma::Sync(gif_channel, 0);
  g_sync = uint32_t(sceGsSyncPath(1, 0));
  const LocalMemory& mem = gs::Get().memory();
  g_inside = mem.ReadPixel(kPSMCT32, 0, 10, 15, 15);
  g_outside = mem.ReadPixel(kPSMCT32, 0, 10, 25, 25);
}

TEST(ConsoleTest, AGifChannelPacketDrawsIntoGsMemory) {
  platform::AssembleConsole();
  platform::RunConfig config;
  config.echo = false;
  platform::RunResult r = platform::Run(config, DrawSpriteProgram, "draw", {});
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  // Alpha 128 is the top byte 0x80, and red 255 the low byte 0xff.
  EXPECT_EQ(g_inside, 0x800000ffu);
  EXPECT_EQ(g_outside, 0u);
  EXPECT_EQ(g_sync, 0u);
  // A second run starts from a powered-on GS: the sprite of the first is gone.
  g_inside = 1;
  // g_inside was set to 1 just before, so a 0 afterwards proves that this program ran and read a
  // cleared pixel.
  r = platform::Run(config, [](int, char**) {
    g_inside = gs::Get().memory().ReadPixel(gs::kPSMCT32, 0, 10, 15, 15);
  }, "again", {});
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(g_inside, 0u);
}

}  // namespace
