// The DMA service: frame chains built, linked and sent to VIF1, and what reaches GS memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/memory.h"
#include "platform/dav/dma_service.h"
#include "platform/dav/heap.h"
#include "platform/dma/dmac.h"
#include "platform/dma/gif.h"
#include "platform/dma/library.h"
#include "platform/gs/gs.h"

namespace {

struct Qw {
  uint64_t lo, hi;
};

// An A+D pair has the value in the low 64 bits and the register number in the high ones.
Qw Ad(uint8_t reg, uint64_t value) { return Qw{value, reg}; }
Qw Tag(const gif::Tag& t) { return Qw{t.lo, t.hi}; }

class DmaServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before StartDma, which takes its chain buffer from this memory.
    ee::ResetMemory();
    dav::ResetHeap();
    dma::ResetHardware();
    gs::Get().PowerOn();
    gif::Unit().SetReceiver(&gs::Get());
    // Two halves of 0x4000 bytes each; the test that fills a half counts on this size.
    ASSERT_EQ(dav::StartDma(0x8000), 0);
  }
  void TearDown() override {
    gif::Unit().SetReceiver(nullptr);
    dav::ResetHeap();
  }

  // Sends what was closed and waits until it has reached the GS.
  void Run() {
    // The order matters: sending only starts the transfer, so the DMA and then the GS path must
    // finish before the chain room is released.
    ASSERT_EQ(dav::SendClosed(), 0);
    dav::WaitDma();
    sceGsSyncPath(0, 0);
    dav::ReleaseSent();
  }
  // Appends a register packet of A+D pairs.
  int Regs(const std::vector<Qw>& pairs) {
    // This vector ends with the call, so the test relies on AppendGif copying it. Pixels passed by
    // reference must instead stay alive until Run has finished.
    std::vector<Qw> packet;
    packet.push_back(Tag(gif::MakeTag(uint32_t(pairs.size()), true, false, 0, gif::kPacked, 1,
                                      gif::kDescAd)));
    packet.insert(packet.end(), pairs.begin(), pairs.end());
    return dav::AppendGif(packet.data(), uint32_t(packet.size()));
  }
  // Appends a host-to-local transfer of a 32-bit image at block `bp`, the pixels by reference.
  void Upload(uint32_t bp, uint32_t w, uint32_t h, const uint32_t* pixels) {
    ASSERT_EQ(dav::AppendFlush(), 0);
    // The last of these register writes starts the transfer, so the image data has to follow
    // directly.
    ASSERT_EQ(Regs({Ad(0x50, uint64_t(bp) << 32 | uint64_t(1) << 48), Ad(0x51, 0),
                    Ad(0x52, w | uint64_t(h) << 32), Ad(0x53, 0)}),
              0);
    // Four 32-bit pixels make a quadword: 8 by 8 pixels are 16. The pixel count must be a multiple
    // of 4.
    const uint32_t qwc = w * h / 4;
    const Qw image_tag = Tag(gif::MakeTag(qwc, true, false, 0, gif::kImage, 0, 0));
    ASSERT_EQ(dav::AppendGif(&image_tag, 1), 0);
    ASSERT_EQ(dav::AppendGifRef(pixels, qwc), 0);
  }
  // Reads with a buffer width of 1, the same that Upload sets, so x and y address the same pixels.
  uint32_t Pixel(uint32_t bp, uint32_t x, uint32_t y) {
    return gs::Get().memory().ReadPixel(0, bp, 1, x, y);
  }
};

uint32_t* Pixels(uint32_t count, uint32_t seed) {
  auto* p = static_cast<uint32_t*>(ee::Memalign(128, count * 4));
  // The step changes all four bytes of a pixel, so a misplaced pixel or a swapped byte shows up in
  // the comparison.
  for (uint32_t i = 0; i < count; ++i) p[i] = seed + i * 0x01010101u;
  return p;
}

TEST_F(DmaServiceTest, AnImageSentByReferenceLandsInGsMemory) {
  uint32_t* pixels = Pixels(8 * 8, 0x10203040);
  ASSERT_EQ(dav::OpenFrame(), 0);
  Upload(32, 8, 8, pixels);
  ASSERT_EQ(dav::CloseFrame(), 0);
  Run();
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 8; ++x) {
      ASSERT_EQ(Pixel(32, x, y), pixels[y * 8 + x]) << x << "," << y;
    }
  }
  // The column just right of the image must still be empty, which shows that the transfer kept to
  // its width.
  EXPECT_EQ(Pixel(32, 8, 0), 0u);
}

TEST_F(DmaServiceTest, ChainsClosedInBothHalvesAreSentTogetherInOrder) {
  uint32_t* first = Pixels(16, 0x11111111);
  uint32_t* second = Pixels(16, 0x22222222);
  ASSERT_EQ(dav::OpenFrame(), 0);
  Upload(0, 4, 4, first);
  ASSERT_EQ(dav::CloseFrame(), 0);
  // The first chain is closed but not yet sent, so the single send in Run has to pick up both
  // halves.
  dav::SwapBuffers();
  ASSERT_EQ(dav::OpenFrame(), 0);
  Upload(0, 4, 4, second);  // the same place: the later one must win
  Regs({Ad(0x3f, 1)});
  ASSERT_EQ(dav::CloseFrame(), 0);
  Run();
  EXPECT_EQ(Pixel(0, 0, 0), second[0]);
  EXPECT_EQ(Pixel(0, 3, 3), second[15]);
}

TEST_F(DmaServiceTest, AppendsNeedAnOpenChainWithRoom) {
  const Qw q = Ad(0x3f, 1);
  EXPECT_EQ(dav::AppendFlush(), 1);
  EXPECT_EQ(dav::AppendGif(&q, 1), 1);
  EXPECT_EQ(dav::CloseFrame(), 1);
  ASSERT_EQ(dav::OpenFrame(), 0);
  EXPECT_EQ(dav::OpenFrame(), 1);
  // 0x4000 bytes a half: 1023 quadwords fit with the link kept back.
  uint32_t appended = 0;
  while (dav::AppendFlush() == 0) ++appended;
  // A half has 0x4000 / 16 = 1024 quadwords and each flush takes one, so 1023 fit.
  EXPECT_EQ(appended, 0x4000u / 16 - 1);
  EXPECT_EQ(dav::AppendGifRef(Pixels(4, 0), 1), 1);
  // Closing works in a full half because the link's quadword was kept back.
  ASSERT_EQ(dav::CloseFrame(), 0);
  Run();
  EXPECT_EQ(dav::ChainUsed(), 0u);  // released
}

TEST_F(DmaServiceTest, RewindDropsAHalfBuiltSequence) {
  uint32_t* pixels = Pixels(16, 0x33333333);
  ASSERT_EQ(dav::OpenFrame(), 0);
  const uint32_t mark = dav::ChainMark();
  ASSERT_EQ(dav::AppendFlush(), 0);
  const Qw image_tag = Tag(gif::MakeTag(4, true, false, 0, gif::kImage, 0, 0));
  // The tag promises 4 quadwords. If it stayed in the chain, the GIF would take the next packet
  // for pixels.
  ASSERT_EQ(dav::AppendGif(&image_tag, 1), 0);  // an IMAGE tag whose data never comes
  dav::ChainRewind(mark);
  EXPECT_EQ(dav::ChainMark(), mark);
  Upload(0, 4, 4, pixels);
  ASSERT_EQ(dav::CloseFrame(), 0);
  Run();
  EXPECT_EQ(Pixel(0, 0, 0), pixels[0]);
  // A GIF still waiting for image data would not be idle, so this shows that the dropped tag never
  // arrived.
  EXPECT_TRUE(gif::Unit().Idle());
}

TEST_F(DmaServiceTest, TheChainBufferComesFromTheFrameworkHeapWhenThereIsOne) {
  void* region = ee::Memalign(64, 0x10000);
  ASSERT_EQ(dav::StartHeap(region, 0x10000), 0);
  // Replaces the buffer from SetUp, which was taken while no heap was started.
  ASSERT_EQ(dav::StartDma(0x8000), 0);
  // 0x10000 bytes less the 0x8000 of the chain buffer.
  EXPECT_EQ(dav::HeapFree(), 0x8000u);
  ASSERT_EQ(dav::OpenFrame(), 0);
  EXPECT_EQ(dav::ChainStart(), ee::AddrOf(region));
  EXPECT_EQ(dav::StartDma(0x10000), 0);  // no room left in the heap: the general heap serves
  EXPECT_EQ(dav::StartHeap(nullptr, 16), 1);
}

}  // namespace
