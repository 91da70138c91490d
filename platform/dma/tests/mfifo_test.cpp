// The MFIFO ring: channel 8 writes packets from the scratchpad into a ring in main memory, the
// VIF1 channel reads them as a chain, both wrapping at the ring's end.
#include <gtest/gtest.h>

#include "platform/core/hardware.h"
#include "platform/dma/library.h"
#include "platform/dma/registers.h"
#include "platform/dma/tests/fixture.h"

namespace dmatest {
namespace {

constexpr uint32_t kRing = 0x380000;
constexpr uint32_t kSize = 0x100;

class MfifoTest : public DataPathTest {
 protected:
  void SetUp() override {
    DataPathTest::SetUp();
    dma::WriteRegister(dma::kDRbor, kRing);
    dma::WriteRegister(dma::kDRbsr, kSize - 16);
    dma::WriteRegister(dma::kDCtrl, dma::kCtrlDmae | 2u << dma::kCtrlMfdShift);
    dma::WriteRegister(dma::kChannelBase[dma::kFromSpr] + dma::kMadr, kRing);
    dma::WriteRegister(dma::kChannelBase[dma::kVif1] + dma::kChcr, dma::kChcrTte);
    dma::SendChain(dma::GetChannel(dma::kVif1), kRing);
    dma::WriteRegister(dma::kChannelBase[dma::kVif1] + dma::kChcr,
                       dma::kChcrTte | dma::kChcrDir | 1u << 2 | dma::kChcrStr);
  }
  // Free bytes as the ring's writer computes them from the two address registers.
  uint32_t Free() {
    uint32_t t = dma::ReadRegister(dma::kChannelBase[dma::kVif1] + dma::kTadr);
    uint32_t m = dma::ReadRegister(dma::kChannelBase[dma::kFromSpr] + dma::kMadr);
    return t == m ? kSize : (t + kSize - m) & (kSize - 16);
  }
  // One packet: a CNT tag carrying UNPACK V4-32 of `n` vectors to VU1 quadword `at`, each (v, v,
  // v, v); built in the scratchpad and sent by channel 8.
  void Send(uint32_t at, uint32_t v, uint32_t n = 1) {
    dma::Sync(dma::GetChannel(dma::kFromSpr), 0);
    uint32_t p = PutTag(0x70000000, dma::MakeTag(dma::kCnt, n, 0), vif::Code(vif::kStcycl, 0, 0x0404),
                        vif::Unpack(vif::kV4_32, n, at));
    for (uint32_t i = 0; i < n; ++i) p = Put(p, {v + i, v + i, v + i, v + i});
    SendEnd(n + 1);
  }
  void SendEnd(uint32_t qwc) {
    dma::Channel* ch = dma::GetChannel(dma::kFromSpr);
    dma::WriteRegister(ch->base + dma::kSadr, 0);
    dma::WriteRegister(ch->base + dma::kQwc, qwc);
    dma::WriteRegister(ch->base + dma::kChcr, dma::kChcrStr);
    platform::Spin();
  }
};

TEST_F(MfifoTest, FreeSpaceWithAHeldReaderAndTheDrain) {
  dma::Dmac().Hold(dma::kVif1, true);
  EXPECT_EQ(Free(), kSize);  // empty ring: all of it
  EXPECT_EQ(dma::Dmac().MfifoFree(), kSize);
  for (uint32_t k = 0; k < 7; ++k) Send(k, 100 + k);
  EXPECT_EQ(dma::ReadRegister(dma::kChannelBase[dma::kFromSpr] + dma::kMadr), kRing + 0xe0);
  EXPECT_EQ(Free(), 0x20u);
  EXPECT_EQ(dma::Dmac().MfifoFree(), 0x20u);  // a 2-quadword send must now wait (32 >= 32)
  EXPECT_EQ(vu::Vu1().Words(0)[0], 0u);
  dma::Dmac().Hold(dma::kVif1, false);
  platform::Spin();
  for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(vu::Vu1().Words(k)[0], 100 + k);
  EXPECT_EQ(Free(), kSize);
  EXPECT_TRUE(dma::ChannelRunning(dma::kVif1));  // the reader waits for more
  EXPECT_TRUE(dma::ReadRegister(dma::kDStat) & dma::kStatMeis);
}

TEST_F(MfifoTest, WriterAndReaderWrapAtTheRingEnd) {
  for (uint32_t k = 0; k < 7; ++k) Send(k, 100 + k);
  // Three quadwords from 0xe0: the tag and one data quadword before the end, one after it.
  Send(10, 200, 2);
  EXPECT_EQ(dma::ReadRegister(dma::kChannelBase[dma::kFromSpr] + dma::kMadr), kRing + 0x10);
  EXPECT_EQ(dma::ReadRegister(dma::kChannelBase[dma::kVif1] + dma::kTadr), kRing + 0x10);
  EXPECT_EQ(vu::Vu1().Words(10)[0], 200u);
  EXPECT_EQ(vu::Vu1().Words(11)[3], 201u);
  Send(12, 300);
  EXPECT_EQ(vu::Vu1().Words(12)[0], 300u);
  // The end packet stops the reader.
  PutTag(0x70000000, dma::MakeTag(dma::kEnd, 0, 0));
  SendEnd(1);
  EXPECT_FALSE(dma::ChannelRunning(dma::kVif1));
  EXPECT_EQ(Free(), kSize);
}

TEST_F(MfifoTest, ReferencesOutsideTheRingAreReadWhereTheyPoint) {
  // A CALL from the ring into an object's tag list outside it, returning into the ring.
  PutTag(0x200000, dma::MakeTag(dma::kRef, 1, 0x200100), vif::Code(vif::kStcycl, 0, 0x0404),
         vif::Unpack(vif::kV4_32, 1, 3));
  Put(0x200100, {7, 7, 7, 7});
  PutTag(0x200010, dma::MakeTag(dma::kRet, 0, 0));
  PutTag(0x70000000, dma::MakeTag(dma::kCall, 0, 0x200000));
  SendEnd(1);
  EXPECT_EQ(vu::Vu1().Words(3)[0], 7u);
  EXPECT_EQ(dma::ReadRegister(dma::kChannelBase[dma::kVif1] + dma::kTadr), kRing + 0x10);
  EXPECT_TRUE(dma::ChannelRunning(dma::kVif1));
}

}  // namespace
}  // namespace dmatest
