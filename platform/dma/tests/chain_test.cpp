// DMA chains: every source-chain tag, the two-level call stack, the scratchpad bit, channel end.
#include <gtest/gtest.h>

#include "platform/core/hardware.h"
#include "platform/dma/dmac.h"
#include "platform/dma/library.h"
#include "platform/dma/registers.h"
#include "platform/dma/tests/fixture.h"

namespace dmatest {
namespace {

using dma::MakeTag;

// A whole GIF packet of two quadwords: a tag for one A+D write of `value` to LABEL.
uint32_t PutPacket(uint32_t addr, uint64_t value) {
  // The tag has EOP set and one loop, so the GIF is outside a packet again after these two
  // quadwords. The return value is the address after them, addr + 0x20.
  addr = PutGifTag(addr, gif::MakeTag(1, true, false, 0, gif::kPacked, 1, gif::kDescAd));
  return PutAd(addr, gs::kLABEL, value);
}

// Keeps arrival order, so giving each packet its own value lets a test read off the order in which
// the channel visited the tags.
std::vector<uint64_t> Labels(const RecordingReceiver& r) {
  std::vector<uint64_t> out;
  for (auto& [reg, value] : r.writes) {
    if (reg == gs::kLABEL) out.push_back(value);
  }
  return out;
}

using ChainTest = DataPathTest;

// The packet values number the tags in the order the channel must reach them: CNT, CALL, CALL,
// REF, RET, an empty RET, NEXT, END. A CALL sends the data behind its own tag first and pushes the
// address after that data: the first has data from 0x200040, two quadwords long, so it returns to
// 0x200060, where the NEXT tag lies.
TEST_F(ChainTest, NestedCallsReturnAndEndInOrder) {
  PutTag(0x200000, MakeTag(dma::kCnt, 2, 0));
  PutPacket(0x200010, 1);
  PutTag(0x200030, MakeTag(dma::kCall, 2, 0x201000));
  PutPacket(0x200040, 2);
  PutTag(0x201000, MakeTag(dma::kCall, 2, 0x202000));
  PutPacket(0x201010, 3);
  PutTag(0x202000, MakeTag(dma::kRef, 2, 0x203000));
  PutPacket(0x203000, 4);
  PutTag(0x202010, MakeTag(dma::kRet, 2, 0));
  PutPacket(0x202020, 5);
  // Moves no data and only pops the second return address, 0x200060, so it adds no label to the
  // expected list.
  PutTag(0x201030, MakeTag(dma::kRet, 0, 0));
  PutTag(0x200060, MakeTag(dma::kNext, 2, 0x200200));
  PutPacket(0x200070, 6);
  PutTag(0x200200, MakeTag(dma::kEnd, 2, 0));
  PutPacket(0x200210, 7);
  PutTag(0x200300, MakeTag(dma::kCnt, 2, 0));  // never reached
  PutPacket(0x200310, 99);

  dma::SendChain(dma::GetChannel(dma::kGif), 0x200000);
  EXPECT_TRUE(dma::ChannelRunning(dma::kGif));  // starts at the next scheduling point
  EXPECT_TRUE(receiver_.writes.empty());
  platform::Spin();

  EXPECT_EQ(Labels(receiver_), (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7}));
  const auto& r = dma::Dmac().channel(dma::kGif);
  EXPECT_FALSE(r.chcr & dma::kChcrStr);
  // Two pushes and two pops bring ASP back to 0, while ASR0 and ASR1 still hold the addresses that
  // were pushed.
  EXPECT_EQ((r.chcr >> dma::kChcrAspShift) & 3, 0u);
  EXPECT_EQ(r.asr0, 0x200060u);  // return addresses pushed by the two CALLs
  EXPECT_EQ(r.asr1, 0x201030u);
  // The END tag's data starts at 0x200210 and is two quadwords long, so MADR and TADR both stop at
  // 0x200210 + 0x20.
  EXPECT_EQ(r.madr, 0x200230u);
  EXPECT_EQ(r.tadr, 0x200230u);
  EXPECT_EQ(r.qwc, 0u);
  EXPECT_EQ((r.chcr >> 28) & 7, uint32_t(dma::kEnd));  // TAG holds the last tag's upper half
  EXPECT_TRUE(dma::ReadRegister(dma::kDStat) & (1u << dma::kGif));
  // The whole chain raises one interrupt, at its end, and not one for each tag.
  EXPECT_EQ(interrupts_, (std::vector<std::pair<bool, int>>{{true, dma::kGif}}));
}

TEST_F(ChainTest, RefeEndsAndScratchpadBitSelectsScratchpad) {
  // The packet sits in the scratchpad; the REFE tag reaches it through address bit 31.
  uint32_t spr = 0x70000100;
  PutPacket(spr, 0x5a);
  PutTag(0x200000, MakeTag(dma::kRefe, 2, 0x80000100));
  dma::SendChain(dma::GetChannel(dma::kGif), 0x200000);
  dma::Sync(dma::GetChannel(dma::kGif), 0);
  EXPECT_EQ(Labels(receiver_), (std::vector<uint64_t>{0x5a}));
  // REFE's data lies elsewhere, so TADR moves past the tag alone: 0x200000 + 0x10.
  EXPECT_EQ(dma::Dmac().channel(dma::kGif).tadr, 0x200010u);
}

// With ASP at 0 there is no address to return to, so RET sends its own two quadwords and the
// channel stops. The CNT tag right behind that data would add a 9 if the chain ran on.
TEST_F(ChainTest, RetWithEmptyStackEndsTheChain) {
  PutTag(0x200000, MakeTag(dma::kRet, 2, 0));
  PutPacket(0x200010, 8);
  PutTag(0x200030, MakeTag(dma::kCnt, 2, 0));
  PutPacket(0x200040, 9);
  dma::SendChain(dma::GetChannel(dma::kGif), 0x200000);
  platform::Spin();
  EXPECT_EQ(Labels(receiver_), (std::vector<uint64_t>{8}));
  EXPECT_FALSE(dma::ChannelRunning(dma::kGif));
}

TEST_F(ChainTest, TagInterruptStopsAfterItsDataWhenTieIsSet) {
  PutTag(0x200000, MakeTag(dma::kCnt, 2, 0, /*irq=*/true));
  PutPacket(0x200010, 1);
  PutTag(0x200030, MakeTag(dma::kEnd, 2, 0));
  PutPacket(0x200040, 2);
  // TIE goes in ahead of the send because SendChain carries that bit over from the old CHCR.
  // Without it the tag's interrupt bit would not stop the chain.
  dma::WriteRegister(dma::kChannelBase[dma::kGif] + dma::kChcr, dma::kChcrTie);
  dma::SendChain(dma::GetChannel(dma::kGif), 0x200000);
  platform::Spin();
  EXPECT_EQ(Labels(receiver_), (std::vector<uint64_t>{1}));
  EXPECT_FALSE(dma::ChannelRunning(dma::kGif));
  // TADR already points at the tag that was not run: 0x200000 plus the tag and its two quadwords,
  // 0x30 bytes.
  EXPECT_EQ(dma::Dmac().channel(dma::kGif).tadr, 0x200030u);
  EXPECT_EQ(interrupts_.size(), 1u);
}

TEST_F(ChainTest, RestartWithCountLeftFinishesThatDataFirst) {
  // A channel stopped inside a REF tag's data goes on with the rest of it, then follows TADR.
  PutPacket(0x203000, 1);
  PutTag(0x200000, MakeTag(dma::kEnd, 2, 0));
  PutPacket(0x200010, 2);
  dma::WriteRegister(dma::kChannelBase[dma::kGif] + dma::kMadr, 0x203000);
  dma::WriteRegister(dma::kChannelBase[dma::kGif] + dma::kQwc, 2);
  dma::WriteRegister(dma::kChannelBase[dma::kGif] + dma::kTadr, 0x200000);
  // CHCR's top bits carry the id of the tag whose data was cut short. REF does not end a chain, so
  // once the two quadwords at MADR are gone the channel reads the END tag at TADR. SendChain
  // cannot be used here, as it sets QWC to 0.
  dma::WriteRegister(dma::kChannelBase[dma::kGif] + dma::kChcr,
                     uint32_t(dma::kRef) << 28 | dma::kChcrDir | 1u << 2 | dma::kChcrStr);
  platform::Spin();
  EXPECT_EQ(Labels(receiver_), (std::vector<uint64_t>{1, 2}));
}

TEST_F(ChainTest, HeldChannelWaitsUntilReleased) {
  PutTag(0x200000, MakeTag(dma::kEnd, 2, 0));
  PutPacket(0x200010, 3);
  // The hold comes before the send, so the channel is marked as started but cannot move data at
  // the first scheduling point.
  dma::Dmac().Hold(dma::kGif, true);
  dma::SendChain(dma::GetChannel(dma::kGif), 0x200000);
  platform::Spin();
  // Mode 1 only looks. Mode 0 would spin here, since nothing releases the channel while it waits.
  EXPECT_EQ(dma::Sync(dma::GetChannel(dma::kGif), 1), 1);
  EXPECT_TRUE(receiver_.writes.empty());
  dma::Dmac().Hold(dma::kGif, false);
  platform::Spin();
  EXPECT_EQ(dma::Sync(dma::GetChannel(dma::kGif), 1), 0);
  EXPECT_EQ(Labels(receiver_), (std::vector<uint64_t>{3}));
}

TEST_F(ChainTest, ToScratchpadAndBackInNormalMode) {
  Put(0x200000, {1, 2, 3, 4, 5, 6, 7, 8});
  auto* to = dma::GetChannel(dma::kToSpr);
  dma::WriteRegister(to->base + dma::kSadr, 0x3ff0);  // wraps inside the 16 KB
  dma::SendNormal(to, 0x200000, 2);
  dma::Sync(to, 0);
  // The first quadword fills the scratchpad's last 16 bytes and the second lands at offset 0, so
  // word 5 is found at the scratchpad's start.
  EXPECT_EQ(ee::Load<uint32_t>(0x70003ff0), 1u);
  EXPECT_EQ(ee::Load<uint32_t>(0x70000000), 5u);
  auto* from = dma::GetChannel(dma::kFromSpr);
  // Each scratchpad channel has a SADR of its own, so the start offset is set again for the way
  // back.
  dma::WriteRegister(from->base + dma::kSadr, 0x3ff0);
  dma::SendNormal(from, 0x300000, 2);
  dma::Sync(from, 0);
  EXPECT_EQ(ee::Load<uint32_t>(0x300000), 1u);
  EXPECT_EQ(ee::Load<uint32_t>(0x30001c), 8u);
  // Two quadwords are 0x20 bytes, so MADR ends at 0x300020 although the scratchpad side wrapped.
  EXPECT_EQ(dma::ReadRegister(from->base + dma::kMadr), 0x300020u);
}

TEST_F(ChainTest, DStatClearsByOnesAndTogglesMasks) {
  // An END tag with count 0 moves nothing but still ends the channel, which is enough to set CIS2.
  PutTag(0x200000, MakeTag(dma::kEnd, 0, 0));
  dma::SendChain(dma::GetChannel(dma::kGif), 0x200000);
  platform::Spin();
  dma::WriteRegister(dma::kDStat, 1u << 18);  // toggle CIM2 on
  EXPECT_EQ(dma::ReadRegister(dma::kDStat), (1u << 18) | (1u << 2));
  // One write does both: bit 2 is cleared by its one and bit 18, which is on, flips off. A plain
  // store would leave both set.
  dma::WriteRegister(dma::kDStat, (1u << 18) | (1u << 2));  // clear CIS2, toggle CIM2 off
  EXPECT_EQ(dma::ReadRegister(dma::kDStat), 0u);
}

// A destination chain on fromSPR: tags in the scratchpad from SADR, each followed by its data.
void StartDestChain(uint32_t sadr) {
  // Written by hand because a destination chain finds its tags through SADR, not TADR. With QWC at
  // 0 the channel begins by reading a tag, and DIR stays 0 since fromSPR writes memory.
  const uint32_t base = dma::kChannelBase[dma::kFromSpr];
  dma::WriteRegister(base + dma::kSadr, sadr);
  dma::WriteRegister(base + dma::kQwc, 0);
  dma::WriteRegister(base + dma::kChcr, 1u << dma::kChcrModShift | dma::kChcrStr);
}

// Each tag follows the data of the one before it: tags at 0, 0x20 and 0x50 with one, two and one
// quadwords. The last data ends at 0x70, which is where SADR must stop.
TEST_F(ChainTest, DestinationChainPutsEachTagsDataWhereTheTagSays) {
  PutTag(0x70000000, MakeTag(dma::kCnts, 1, 0x200000));
  Put(0x70000010, {1, 2, 3, 4});
  PutTag(0x70000020, MakeTag(dma::kDestCnt, 2, 0x300000));
  Put(0x70000030, {5, 6, 7, 8, 9, 10, 11, 12});
  PutTag(0x70000050, MakeTag(dma::kDestEnd, 1, 0x400000));
  Put(0x70000060, {13, 14, 15, 16});
  StartDestChain(0);
  dma::Sync(dma::GetChannel(dma::kFromSpr), 0);
  EXPECT_EQ(ee::Load<uint32_t>(0x200000), 1u);
  EXPECT_EQ(ee::Load<uint32_t>(0x30001c), 12u);
  EXPECT_EQ(ee::Load<uint32_t>(0x40000c), 16u);
  EXPECT_EQ(dma::ReadRegister(dma::kChannelBase[dma::kFromSpr] + dma::kSadr), 0x70u);
}

TEST_F(ChainTest, ScratchpadByBit31WrapsInsideTheScratchpad) {
  // A GIF packet whose tag is the scratchpad's last quadword and whose data is its first.
  PutGifTag(0x70003ff0, gif::MakeTag(1, true, false, 0, gif::kPacked, 1, gif::kDescAd));
  PutAd(0x70000000, gs::kLABEL, 9);
  dma::SendNormal(dma::GetChannel(dma::kGif), 0x80003ff0, 2);
  dma::Sync(dma::GetChannel(dma::kGif), 0);
  EXPECT_EQ(Labels(receiver_), (std::vector<uint64_t>{9}));
  // MADR counts straight on, 0x80003ff0 + 0x20, and only the access wraps. Through 0x70000000
  // addresses the same overrun halts instead.
  EXPECT_EQ(dma::ReadRegister(dma::kChannelBase[dma::kGif] + dma::kMadr), 0x80004010u);
}

using ChainDeathTest = ChainTest;

// A transfer that runs off the end of RAM, a mirror or the scratchpad moves what lies inside
// and halts at the first quadword outside, naming the channel and that address.
TEST_F(ChainDeathTest, TransferRunningOffTheEndOfMemoryHaltsAtTheFirstQuadwordOutside) {
  // Every start lies two quadwords before an end while the send asks for three, so the third is
  // the first one outside, as in 0x01ffffe0 + 0x20 = 0x02000000.
  const struct {
    int channel;
    uint32_t addr;
    const char* message;
  } cases[] = {
      {dma::kGif, 0x01ffffe0, "channel 2 \\(GIF\\): source address 0x02000000 is outside"},
      {dma::kGif, 0x21ffffe0, "channel 2 \\(GIF\\): source address 0x22000000 is outside"},
      {dma::kGif, 0x70003fe0, "channel 2 \\(GIF\\): source address 0x70004000 is outside"},
      {dma::kVif1, 0x01ffffe0, "channel 1 \\(VIF1\\): source address 0x02000000 is outside"},
      {dma::kToSpr, 0x01ffffe0, "channel 9 \\(toSPR\\): source address 0x02000000 is outside"},
      {dma::kFromSpr, 0x01ffffe0,
       "channel 8 \\(fromSPR\\): destination address 0x02000000 is outside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The GIF decodes what it is sent, so the two quadwords that are inside memory must form a
    // whole packet. The mask brings the mirror address 0x21ffffe0 down to the RAM behind it,
    // 0x01ffffe0, and scratchpad addresses are used as they are.
    if (c.channel == dma::kGif) PutPacket(c.addr < 0x70000000 ? c.addr & 0x01ffffff : c.addr, 1);
    dma::Channel* ch = dma::GetChannel(c.channel);
    // The send is part of the statement, so it runs in the death test's child process and the
    // channel stays idle here for the next case.
    EXPECT_DEATH(
        {
          dma::SendNormal(ch, c.addr, 3);
          dma::Sync(ch, 0);
        },
        c.message);
  }
}

TEST_F(ChainDeathTest, BadDestinationTagHaltsNamingTheTagAndWhere) {
  // In the first case the halt prints the raw tag: address 0x200000 in the upper half, id 3 (REF)
  // in bits 28 to 30 and count 1 at the bottom. REF is a source-chain id only.
  const struct {
    uint32_t sadr;
    uint64_t tag;
    const char* message;
  } cases[] = {
      {0x100, MakeTag(dma::kRef, 1, 0x200000),
       "channel 8 \\(fromSPR\\): destination tag 0x0020000030000001 at scratchpad 0x0100 has "
       "no valid id \\(3\\)"},
      {0, MakeTag(dma::kDestCnt, 1, 0x04000000),
       "channel 8 \\(fromSPR\\): destination address 0x04000000 is outside memory"},
      {0, MakeTag(dma::kDestCnt, 1, 0x00080000),
       "channel 8 \\(fromSPR\\): destination address 0x00080000 is outside memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    PutTag(0x70000000 + c.sadr, c.tag);
    EXPECT_DEATH(
        {
          StartDestChain(c.sadr);
          dma::Sync(dma::GetChannel(dma::kFromSpr), 0);
        },
        c.message);
  }
}

// The first two CALLs fill ASR0 and ASR1, so the third has nowhere to put its return address. The
// message names the tag's own address, not its target 0x203000.
TEST_F(ChainDeathTest, ThirdCallLevelHaltsNamingChannelAndAddress) {
  PutTag(0x200000, MakeTag(dma::kCall, 0, 0x201000));
  PutTag(0x201000, MakeTag(dma::kCall, 0, 0x202000));
  PutTag(0x202000, MakeTag(dma::kCall, 0, 0x203000));
  dma::SendChain(dma::GetChannel(dma::kGif), 0x200000);
  EXPECT_DEATH(platform::Spin(), "channel 2 \\(GIF\\): CALL tag at 0x00202000");
}

TEST_F(ChainDeathTest, TagOutsideMemoryHalts) {
  // The NEXT tag itself can be read, and it is the fetch of the tag it points to that halts.
  PutTag(0x200000, MakeTag(dma::kNext, 0, 0x04000000));
  dma::SendChain(dma::GetChannel(dma::kGif), 0x200000);
  EXPECT_DEATH(platform::Spin(), "channel 2 \\(GIF\\): tag address 0x04000000");
}

}  // namespace
}  // namespace dmatest
