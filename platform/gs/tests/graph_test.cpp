/*
 * Checks the double-buffer helpers, vertical sync, the CSR event flags and image transfers by
 * comparing register values and pixels with numbers worked out by hand. The fixture powers on the
 * shared Gs that Get() returns before each test, and the helpers then change that same instance.
 * The CSR test makes its own Gs and drives its registers directly. ResetGraph comes before
 * SetDefDBuff or SyncV in the tests that use them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/hardware.h"
#include "platform/gs/display.h"
#include "platform/gs/graph.h"
#include "platform/gs/gs.h"

namespace gs {
namespace {

class Graph : public ::testing::Test {
 protected:
  void SetUp() override { Get().PowerOn(); }
  // fbp counts pages of 32 blocks, so 70 becomes block 2240. The width 10 means 640 pixels, so
  // this reads correctly just for buffers of that width.
  uint32_t Px(uint32_t fbp, int x, int y) {
    return Get().memory().ReadPixel(kPSMCT32, fbp * 32, 10, uint32_t(x), uint32_t(y));
  }
};

TEST_F(Graph, DoubleBufferLayout) {
  ResetGraph(0, 1, kVideoNtsc, 1);
  static DBuff db;
  SetDefDBuff(&db, kPSMCT32, 640, 224, 2, kPSMZ32, 1);
  // 640 x 224 x 4 bytes = 70 pages per buffer: buffer 1 at 70, depth at 140, ending at 0x1a4000.
  EXPECT_EQ(Bits(db.draw[0].frame.value, 0, 9), 0u);
  EXPECT_EQ(Bits(db.draw[1].frame.value, 0, 9), 70u);
  EXPECT_EQ(Bits(db.draw[0].zbuf.value, 0, 9), 140u);
  EXPECT_EQ((140u + BufferPages(kPSMZ32, 640, 224)) * 8192, 0x1a4000u);
  EXPECT_EQ(Bits(db.disp[0].dispfb, 0, 9), 70u);  // disp[0] shows buffer 1
  EXPECT_EQ(Bits(db.disp[1].dispfb, 0, 9), 0u);
  // The offset centres the buffer on (2048, 2048) in 12.4 units: x is 1728 * 16 = 27648 and y is
  // 1936 * 16 = 30976.
  EXPECT_EQ(db.draw[0].xyoffset.value, MakeXyoffset((2048 - 320) << 4, (2048 - 112) << 4));
  EXPECT_EQ(db.draw[0].test.value, MakeTest(0, 0, 0, 0, 0, 0, 1, 2));
  // A PSMCT16 page is 64 x 64 pixels, so 224 lines take 3.5 pages and round up to 4.
  EXPECT_EQ(BufferPages(kPSMCT16, 640, 224), 10u * 4);
  // The last argument moves y by 8, half a pixel in 12.4 units, and leaves x alone.
  SetHalfOffset(&db.draw[1], 2048, 2048, 1);
  EXPECT_EQ(db.draw[1].xyoffset.value, MakeXyoffset((2048 - 320) << 4, ((2048 - 112) << 4) + 8));
}

TEST_F(Graph, SwapPutsEnvironmentsAndClears) {
  ResetGraph(0, 1, kVideoNtsc, 1);
  static DBuff db;
  SetDefDBuff(&db, kPSMCT32, 640, 224, 2, kPSMZ32, 1);
  db.clear[1].rgbaq.value = MakeRgbaq(1, 2, 3, 0x80);
  // Leaves a nonzero column at x 5 so that the check at (5, 100) proves old contents are
  // overwritten, not just zero memory.
  for (int y = 0; y < 224; ++y) Get().memory().WritePixel(kPSMCT32, 70 * 32, 10, 5, uint32_t(y), 0xdeadbeef);
  SwapDBuff(&db, 1);
  // Buffer 1 is now drawn into and cleared; buffer 0 is shown through circuit 2.
  EXPECT_EQ(Px(70, 0, 0), 0x80030201u);
  EXPECT_EQ(Px(70, 5, 100), 0x80030201u);
  EXPECT_EQ(Px(70, 639, 223), 0x80030201u);
  EXPECT_EQ(Px(0, 0, 0), 0u);
  const PrivRegs& p = Get().priv();
  EXPECT_EQ(p.dispfb2, db.disp[1].dispfb);
  EXPECT_EQ(p.pmode & 3, 2u);
  EXPECT_EQ(Get().regs().ctx[0].frame, db.draw[1].frame.value);
  EXPECT_EQ(Get().regs().ctx[0].test, db.draw[1].test.value);  // restored after the clear
  Image img;
  ReadDisplay(img);
  EXPECT_EQ(img.width, 640);
  EXPECT_EQ(img.height, 448);
}

TEST_F(Graph, SyncVWaitsForTheBlankAndReturnsTheField) {
  ResetGraph(0, 1, kVideoNtsc, 0);
  // Queues one blank for each of the three SyncV calls below; a further call would need another
  // event here.
  for (int i = 1; i <= 3; ++i)
    platform::ScheduleAfter(platform::kNtscField * i, [] { platform::VBlankDevices(true); }, "vblank");
  // Read before waiting, so the checks hold whichever field comes first.
  int f0 = Get().Field();
  platform::Ticks t0 = platform::Now();
  EXPECT_EQ(SyncV(0), 1 - f0);
  EXPECT_EQ(platform::Now() - t0, platform::kNtscField);
  EXPECT_EQ(SyncV(0), f0);
  EXPECT_EQ(Get().priv().csr & kCsrVsInt, kCsrVsInt);
  EXPECT_EQ(SyncV(0), 1 - f0);
}

TEST_F(Graph, CsrEventsInterruptsAndReset) {
  Gs gs;
  int interrupts = 0;
  gs.SetInterruptHandler([&] { ++interrupts; });
  // The high half is a write mask and the low half the value: mask 0xffff lets 0x1234 through.
  gs.WriteRegister(kSIGNAL, uint64_t{0xffff} << 32 | 0x1234);
  gs.WriteRegister(kFINISH, 0);
  EXPECT_EQ(gs.ReadPrivileged(kCSR) & 3, 3u);
  EXPECT_EQ(gs.ReadPrivileged(kSIGLBLID) & 0xffffffff, 0x1234u);
  EXPECT_EQ(interrupts, 0);  // masked by IMR after reset
  gs.WritePrivileged(kCSR, kCsrSignal);  // write 1 to clear
  EXPECT_EQ(gs.ReadPrivileged(kCSR) & 3, 2u);
  // Unmasks SIGNAL alone. FINISH is still pending from above but stays masked, so the count below
  // reaches exactly 1.
  gs.WritePrivileged(kIMR, 0x7f00 & ~kImrSigMsk);
  // Mask 0xff replaces just the low byte, turning 0x1234 into 0x1256.
  gs.WriteRegister(kSIGNAL, uint64_t{0xff} << 32 | 0x56);
  EXPECT_EQ(interrupts, 1);
  EXPECT_EQ(gs.ReadPrivileged(kSIGLBLID) & 0xffffffff, 0x1256u);
  gs.WriteRegister(kLABEL, uint64_t{0xffffffff} << 32 | 0xabc);
  EXPECT_EQ(gs.ReadPrivileged(kSIGLBLID) >> 32, 0xabcu);
  gs.VBlank(true);
  EXPECT_EQ(gs.Field(), 1);
  gs.VBlank(true);
  EXPECT_EQ(gs.Field(), 0);
  gs.WritePrivileged(kCSR, kCsrReset);
  EXPECT_EQ(gs.ReadPrivileged(kCSR) & 0x1f, 0u);
  EXPECT_EQ(gs.ReadPrivileged(kIMR), 0x7f00u);
  EXPECT_EQ(gs.ReadPrivileged(kCSR) >> 24, 0x55u);
}

TEST_F(Graph, LoadAndStoreImage) {
  // 8 x 4 pixels of 4 bits fill 16 bytes, 4 bytes a row.
  std::vector<uint8_t> pixels(8 * 2);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i + 1);
  LoadImage(0x1a40, 2, kPSMT4, 0, 8, 8, 4, pixels.data());
  // The low nibble is the left pixel: byte 1 gives pixels 1, 0. Row 9 starts at the fifth byte, so
  // its last byte, 8, gives pixel 6 the value 8 and pixel 7 the value 0.
  EXPECT_EQ(Get().memory().ReadPixel(kPSMT4, 0x1a40, 2, 0, 8), 1u);
  EXPECT_EQ(Get().memory().ReadPixel(kPSMT4, 0x1a40, 2, 1, 8), 0u);
  EXPECT_EQ(Get().memory().ReadPixel(kPSMT4, 0x1a40, 2, 7, 9), 0u);
  EXPECT_EQ(Get().memory().ReadPixel(kPSMT4, 0x1a40, 2, 6, 9), 8u);
  std::vector<uint8_t> back(pixels.size());
  StoreImage(0x1a40, 2, kPSMT4, 0, 8, 8, 4, back.data());
  EXPECT_EQ(back, pixels);
}

}  // namespace
}  // namespace gs
