// The GIF: PACKED register descriptors, REGLIST, IMAGE, DIRECT from VIF1 and path arbitration.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "platform/core/hardware.h"
#include "platform/dma/library.h"
#include "platform/dma/registers.h"
#include "platform/dma/tests/fixture.h"
#include "platform/gs/gs.h"
#include "platform/gs/regs.h"

namespace dmatest {
namespace {

using Writes = std::vector<std::pair<uint8_t, uint64_t>>;

// Adds writes straight to the GIF's FIFO port. They reach the GIF as PATH3 with no DMA channel
// involved, so a test can stop at any quadword and look at the state.
class GifTest : public DataPathTest {
 protected:
  void Fifo(std::initializer_list<uint32_t> words) {
    std::vector<uint32_t> w(words);
    // Sends whole quadwords, and fewer than four words left at the end are not sent. Nothing here
    // retries: a refused write fails the test, but the assertion returns from this helper only,
    // not from the test that called it.
    for (size_t i = 0; i + 4 <= w.size(); i += 4) ASSERT_TRUE(dma::WriteFifo(gif::kFifoAddr, &w[i]));
  }
  void FifoTag(const gif::Tag& t) {
    Fifo({uint32_t(t.lo), uint32_t(t.lo >> 32), uint32_t(t.hi), uint32_t(t.hi >> 32)});
  }
};

// Takes a quadword index, not a byte address: 1023 is the last one in VU1's memory.
void PutVuTag(uint32_t q, const gif::Tag& t) {
  uint32_t* w = vu::Vu1().Words(q);
  w[0] = uint32_t(t.lo);
  w[1] = uint32_t(t.lo >> 32);
  w[2] = uint32_t(t.hi);
  w[3] = uint32_t(t.hi >> 32);
}

// One quadword sent under one descriptor, and the register writes it must turn into, none at all
// for NOP.
struct PackedCase {
  const char* name;
  uint32_t desc;
  std::array<uint32_t, 4> data;
  Writes expect;
};

TEST_F(GifTest, PackedDescriptorsBecomeRegisterWrites) {
  // Each descriptor picks its own bits. PRIM keeps 11, so 0xffff gives 0x7ff. RGBAQ takes the low
  // byte of each word, 0x1ff giving 0xff, and with no ST before it Q is 1.0, 0x3f800000. UV keeps
  // 14 bits a side, so 0x12345 gives 0x2345. XYZF2 drops four low bits from Z and fog: 0x0abcdef0
  // gives 0xabcdef and 0x560 gives 0x56. Bit 15 of the last word is ADC, which turns the write
  // into the no-kick XYZF3 or XYZ3.
  const std::vector<PackedCase> cases = {
      {"PRIM", gif::kDescPrim, {0xffff, 1, 2, 3}, {{gs::kPRIM, 0x7ff}}},
      {"RGBAQ without ST", gif::kDescRgbaq, {0x1ff, 0x22, 0x33, 0x44},
       {{gs::kRGBAQ, 0x3f800000443322ffull}}},
      {"UV", gif::kDescUv, {0x12345, 0x23456, 0, 0}, {{gs::kUV, 0x34562345}}},
      {"XYZF2", gif::kDescXyzf2, {0x1000, 0x2000, 0x0abcdef0, 0x00000560},
       {{gs::kXYZF2, 0x56abcdef20001000ull}}},
      {"XYZF2 with ADC", gif::kDescXyzf2, {0x1000, 0x2000, 0x0abcdef0, 0x00008560},
       {{gs::kXYZF3, 0x56abcdef20001000ull}}},
      {"XYZ2", gif::kDescXyz2, {0x1000, 0x2000, 0xdeadbeef, 0}, {{gs::kXYZ2, 0xdeadbeef20001000ull}}},
      {"XYZ2 with ADC", gif::kDescXyz2, {0x1000, 0x2000, 7, 0x8000}, {{gs::kXYZ3, 0x0000000720001000ull}}},
      {"FOG", gif::kDescFog, {1, 2, 3, 0xab0}, {{gs::kFOG, 0xab00000000000000ull}}},
      {"TEX0_2", gif::kDescTex0_2, {0x11111111, 0x22222222, 3, 4}, {{gs::kTEX0_2, 0x2222222211111111ull}}},
      {"A+D", gif::kDescAd, {5, 6, gs::kSCISSOR_1, 0}, {{gs::kSCISSOR_1, 0x0000000600000005ull}}},
      {"NOP", gif::kDescNop, {5, 6, 7, 8}, {}},
  };
  for (const PackedCase& c : cases) {
    SCOPED_TRACE(c.name);
    receiver_.writes.clear();
    // One loop, one register and EOP make each case a whole packet, so the GIF must be idle again
    // before the next case begins.
    FifoTag(gif::MakeTag(1, true, false, 0, gif::kPacked, 1, c.desc));
    Fifo({c.data[0], c.data[1], c.data[2], c.data[3]});
    EXPECT_EQ(receiver_.writes, c.expect);
    EXPECT_TRUE(gif::Unit().Idle());
  }
}

// A receiver with routines of its own for RGBAQ and the no-kick XYZ3, which keep their writes
// apart from those that come through WriteRegister.
struct RoutingReceiver : RecordingReceiver {
  // The lambda captures nothing and finds its object through the receiver it is handed. The cast
  // therefore holds only while a routine is run with the receiver that supplied it.
  RegisterRoutine RoutineFor(uint8_t reg) override {
    if (reg != gs::kRGBAQ && reg != gs::kXYZ3) return ViaWriteRegister;
    return [](Receiver& rx, uint8_t r, uint64_t v) {
      static_cast<RoutingReceiver&>(rx).routed.emplace_back(r, v);
    };
  }
  std::vector<std::pair<uint8_t, uint64_t>> routed;
};

TEST_F(GifTest, PackedWritesTakeTheReceiversRoutinesAndANewReceiverInsideATag) {
  RoutingReceiver first;
  gif::Unit().SetReceiver(&first);
  // Two loops of RGBAQ, XYZ2; the second vertex with ADC. The receiver changes after the first.
  FifoTag(gif::MakeTag(2, true, false, 0, gif::kPacked, 2,
                       gif::RegList({gif::kDescRgbaq, gif::kDescXyz2})));
  // This is one loop of the two, so the GIF is still inside the tag afterwards. The 0x8000 sets
  // ADC, which makes the vertex an XYZ3, and so both writes go to the receiver's own routines:
  // bytes 4, 3, 2, 1 under Q 1.0, then Z 5, Y 0x20 and X 0x10.
  Fifo({1, 2, 3, 4, 0x10, 0x20, 5, 0x8000});
  EXPECT_EQ(first.routed, (Writes{{gs::kRGBAQ, 0x3f80000004030201ull}, {gs::kXYZ3, 0x500200010ull}}));
  EXPECT_TRUE(first.writes.empty());
  // The switch happens in the middle of a tag, so the GIF must look up the routines again and not
  // go on with the first receiver's. The second loop then lands in the new receiver's plain list.
  gif::Unit().SetReceiver(&receiver_);
  Fifo({5, 6, 7, 8, 0x30, 0x40, 9, 0});
  EXPECT_EQ(receiver_.writes, (Writes{{gs::kRGBAQ, 0x3f80000008070605ull}, {gs::kXYZ2, 0x900400030ull}}));
  // Still the two writes of the first loop, so nothing from the second reached the old receiver.
  EXPECT_EQ(first.routed.size(), 2u);
  EXPECT_TRUE(gif::Unit().Idle());
}

// REGLIST packs two 64-bit values into a quadword, so three loops of one register fill one and a
// half. The 0xdead half must be dropped, and the next tag must be read from the following
// quadword. The first tag also carries PRIM 3, which is written before its data.
TEST_F(GifTest, ReglistWithAnOddCountSkipsThePaddingHalf) {
  FifoTag(gif::MakeTag(3, false, true, 0x3, gif::kReglist, 1, gif::kDescRgbaq));
  Fifo({1, 0, 2, 0});
  Fifo({3, 0, 0xdead, 0xdead});
  FifoTag(gif::MakeTag(1, true, false, 0, gif::kPacked, 1, gif::kDescAd));
  Fifo({9, 0, gs::kLABEL, 0});
  EXPECT_EQ(receiver_.writes, (Writes{{gs::kPRIM, 3}, {gs::kRGBAQ, 1}, {gs::kRGBAQ, 2},
                                      {gs::kRGBAQ, 3}, {gs::kLABEL, 9}}));
}

// The values 1 to 6 number the data quadwords, so the expected list shows that the GIF writes them
// just as they come, each to the register named in its third word.
TEST_F(GifTest, AnAdTagWritesItsRegistersInLoopOrder) {
  // Two loops of three A+D writes, EOP set: the packet ends after six quadwords.
  FifoTag(gif::MakeAdTag(2, 3));
  Fifo({1, 0, gs::kFRAME_1, 0, 2, 0, gs::kZBUF_1, 0, 3, 0, gs::kTEST_1, 0});
  Fifo({4, 0, gs::kFRAME_2, 0, 5, 0, gs::kZBUF_2, 0, 6, 0, gs::kTEST_2, 0});
  EXPECT_EQ(receiver_.writes, (Writes{{gs::kFRAME_1, 1}, {gs::kZBUF_1, 2}, {gs::kTEST_1, 3},
                                      {gs::kFRAME_2, 4}, {gs::kZBUF_2, 5}, {gs::kTEST_2, 6}}));
  EXPECT_TRUE(gif::Unit().Idle());
  // Without EOP the path stays inside the packet until a tag with it.
  receiver_.writes.clear();
  FifoTag(gif::MakeAdTag(1, 1, false));
  Fifo({7, 0, gs::kLABEL, 0});
  EXPECT_FALSE(gif::Unit().Idle());
  FifoTag(gif::MakeAdTag(1));
  Fifo({8, 0, gs::kLABEL, 0});
  EXPECT_EQ(receiver_.writes, (Writes{{gs::kLABEL, 7}, {gs::kLABEL, 8}}));
  EXPECT_TRUE(gif::Unit().Idle());
}

TEST_F(GifTest, ARegisterListTagTakesItsDescriptorsInOrder) {
  constexpr uint64_t regs = gif::RegList({gif::kDescSt, gif::kDescRgbaq, gif::kDescXyz2});
  // Descriptors take four bits each with the first one lowest, so ST 2, RGBAQ 1 and XYZ2 5 read
  // from the right as 0x512.
  static_assert(regs == 0x512);
  static_assert(gif::MakeAdTag(1, 16).hi == 0xeeeeeeeeeeeeeeeeull);
  static_assert(gif::MakeAdTag(1, 16).lo >> 60 == 0);  // 16 registers are written as 0
  const uint32_t prim = uint32_t(gs::MakePrim(gs::kSprite, false, true, false, false, false, false,
                                              false));
  FifoTag(gif::MakeTag(1, true, true, prim, gif::kPacked, 3, regs));
  const float s = 0.5f, t = 0.25f, q = 2.0f;
  // The third word of an ST quadword is Q. It does not show in the ST write but is held for the
  // next RGBAQ, which is why 2.0 turns up there.
  Fifo({__builtin_bit_cast(uint32_t, s), __builtin_bit_cast(uint32_t, t),
        __builtin_bit_cast(uint32_t, q), 0});
  Fifo({0x10, 0x20, 0x30, 0x40});
  Fifo({0x100, 0x200, 0x300, 0});
  EXPECT_EQ(receiver_.writes,
            (Writes{{gs::kPRIM, prim}, {gs::kST, gs::MakeSt(s, t)},
                    {gs::kRGBAQ, gs::MakeRgbaq(0x10, 0x20, 0x30, 0x40, q)},
                    {gs::kXYZ2, gs::MakeXyz(0x100, 0x200, 0x300)}}));
}

TEST_F(GifTest, ImageDataGoesToTheImagePort) {
  // In IMAGE mode the loop count is the number of quadwords, so 2 means four 64-bit words. Within
  // each the first 32-bit word is the low half: 1, 2 gives 0x200000001.
  FifoTag(gif::MakeTag(2, true, false, 0, gif::kImage, 0, 0));
  Fifo({1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(receiver_.image, (std::vector<uint64_t>{0x200000001ull, 0x400000003ull,
                                                    0x600000005ull, 0x800000007ull}));
  EXPECT_TRUE(receiver_.writes.empty());
}

TEST_F(GifTest, DirectFromVif1ReachesTheReceiver) {
  // Tag transfer: the DMA tag's upper half carries NOP and DIRECT 2.
  dma::WriteRegister(dma::kChannelBase[dma::kVif1] + dma::kChcr, dma::kChcrTte);
  // DIRECT 2 covers the two quadwords that the END tag sends, the GIF tag and its A+D write. The
  // code itself travels in the DMA tag, so the data needs no padding before it.
  PutTag(0x200000, dma::MakeTag(dma::kEnd, 2, 0), vif::Code(vif::kNop),
         vif::Code(vif::kDirect, 0, 2));
  PutGifTag(0x200010, gif::MakeTag(1, true, false, 0, gif::kPacked, 1, gif::kDescAd));
  PutAd(0x200020, gs::kFRAME_1, 0x100000);
  // Relies on SendChain keeping the TTE bit written above, without which the codes in the DMA tag
  // would not reach VIF1.
  dma::SendChain(dma::GetChannel(dma::kVif1), 0x200000);
  // Waits for channel, VIF1 and GIF together, so the write has arrived when it returns.
  EXPECT_EQ(sceGsSyncPath(0, 0), 0);
  EXPECT_EQ(receiver_.writes, (Writes{{gs::kFRAME_1, 0x100000}}));
}

TEST_F(GifTest, DirectDataOverSeveralTagsReachesTheReceiverBeforeTheCodesAfterIt) {
  // DIRECT 3 with the interrupt bit: its tag and first register in one DMA tag, the second
  // register in the next, then a MARK, which waits for the stall the interrupt bit makes.
  Put(0x200000, {uint32_t(dma::MakeTag(dma::kCnt, 2, 0)), 0, 0, 0});
  // The DIRECT sits in the last word because its data must start on the next quadword, 0x200020.
  // Its three quadwords are then split, two under this DMA tag and one under the next, with the
  // DMA tags themselves not sent as TTE is off.
  Put(0x200010, {vif::Code(vif::kNop), vif::Code(vif::kNop), vif::Code(vif::kNop),
                 vif::Code(vif::kDirect, 0, 3) | 0x80000000u});
  PutGifTag(0x200020, gif::MakeTag(2, true, false, 0, gif::kPacked, 1, gif::kDescAd));
  Put(0x200030, {uint32_t(dma::MakeTag(dma::kCnt, 1, 0)), 0, 0, 0});
  PutAd(0x200040, gs::kLABEL, 1);
  Put(0x200050, {uint32_t(dma::MakeTag(dma::kEnd, 2, 0)), 0, 0, 0});
  PutAd(0x200060, gs::kLABEL, 2);
  Put(0x200070, {vif::Code(vif::kMark, 0, 7), vif::Code(vif::kNop), vif::Code(vif::kNop),
                 vif::Code(vif::kNop)});
  std::vector<size_t> writes_at_interrupt;
  // Takes the place of the fixture's observer and notes how many register writes had arrived when
  // VIF1 raised its interrupt. A 2 means the whole DIRECT went through first, even the part under
  // the second DMA tag.
  dma::SetInterruptObserver([&](bool is_dma, int) {
    if (!is_dma) writes_at_interrupt.push_back(receiver_.writes.size());
  });
  dma::SendChain(dma::GetChannel(dma::kVif1), 0x200000);
  platform::Spin();
  EXPECT_EQ(writes_at_interrupt, (std::vector<size_t>{2}));
  EXPECT_EQ(receiver_.writes, (Writes{{gs::kLABEL, 1}, {gs::kLABEL, 2}}));
  EXPECT_TRUE(dma::ReadRegister(vif::kVif1RegBase) & vif::kStatVis);
  // VIF1 stopped on its interrupt with MARK 7 already sent, so a mark of 0 shows the code was not
  // run during the stall.
  EXPECT_EQ(vif::Vif1().regs().mark, 0u);
  dma::WriteRegister(vif::kVif1RegBase + 0x10, 8);  // FBRST STC
  platform::Spin();
  EXPECT_EQ(vif::Vif1().regs().mark, 7u);
  EXPECT_TRUE(gif::Unit().Idle());
}

TEST_F(GifTest, APathInsideAPacketKeepsTheOthersWaiting) {
  // PATH3 begins a packet of two tags; VIF1's DIRECT packet waits until its EOP.
  FifoTag(gif::MakeTag(1, false, false, 0, gif::kPacked, 1, gif::kDescAd));
  // This is all the data the first tag asks for, yet without EOP the packet is still open and
  // PATH3 keeps the GIF.
  Fifo({1, 0, gs::kLABEL, 0});
  Put(0x200000, {vif::Code(vif::kNop), vif::Code(vif::kNop), vif::Code(vif::kNop),
                 vif::Code(vif::kDirect, 0, 2)});
  PutGifTag(0x200010, gif::MakeTag(1, true, false, 0, gif::kPacked, 1, gif::kDescAd));
  PutAd(0x200020, gs::kLABEL, 2);
  dma::SendNormal(dma::GetChannel(dma::kVif1), 0x200000, 3);
  platform::Spin();
  // VGW says that VIF1 is waiting for the GIF: the DIRECT packet is ready but cannot start inside
  // PATH3's packet.
  EXPECT_TRUE(dma::ReadRegister(vif::kVif1RegBase) & vif::kStatVgw);
  EXPECT_EQ(dma::ReadRegister(gif::kRegBase + 0x20) >> 10 & 3, 3u);  // APATH: PATH3
  EXPECT_NE(sceGsSyncPath(1, 0), 0);
  FifoTag(gif::MakeTag(1, true, false, 0, gif::kPacked, 1, gif::kDescAd));
  Fifo({3, 0, gs::kLABEL, 0});
  EXPECT_EQ(sceGsSyncPath(0, 0), 0);
  // Label 3 was sent after label 2 but comes out before it, because it belongs to the packet that
  // held the GIF.
  EXPECT_EQ(receiver_.writes, (Writes{{gs::kLABEL, 1}, {gs::kLABEL, 3}, {gs::kLABEL, 2}}));
}

TEST_F(GifTest, MaskedPath3WaitsAtAPacketBoundary) {
  Put(0x200000, {vif::Code(vif::kNop), vif::Code(vif::kNop), vif::Code(vif::kNop),
                 vif::Code(vif::kMskpath3, 0, 0x8000)});
  dma::SendNormal(dma::GetChannel(dma::kVif1), 0x200000, 1);
  // The mask has to be in force before the GIF channel is started below, so VIF1 gets its turn to
  // run the code here.
  platform::Spin();
  PutGifTag(0x210000, gif::MakeTag(1, true, false, 0, gif::kPacked, 1, gif::kDescAd));
  PutAd(0x210010, gs::kLABEL, 4);
  dma::SendNormal(dma::GetChannel(dma::kGif), 0x210000, 2);
  platform::Spin();
  EXPECT_TRUE(receiver_.writes.empty());
  // The masked packet leaves the channel running with its data still to go, so a wait on the
  // channel would not return until the mask is lifted.
  EXPECT_TRUE(dma::ChannelRunning(dma::kGif));
  // The first transfer is over, so its memory can be used again for the code that lifts the mask.
  Put(0x200000, {vif::Code(vif::kNop), vif::Code(vif::kNop), vif::Code(vif::kNop),
                 vif::Code(vif::kMskpath3, 0, 0)});
  dma::SendNormal(dma::GetChannel(dma::kVif1), 0x200000, 1);
  platform::Spin();
  EXPECT_EQ(receiver_.writes, (Writes{{gs::kLABEL, 4}}));
}

TEST_F(GifTest, PathSyncWaitsForTheReceiver) {
  // Each question to the hook lowers the count: the poll sees 2, so the receiver is the only thing
  // busy and the mask is 32. The waiting call can return only after the hook has seen 0, which
  // leaves the count below zero.
  int busy = 2;
  gif::SetReceiverIdleHook([&] { return busy-- <= 0; });
  EXPECT_EQ(sceGsSyncPath(1, 0), 32);
  EXPECT_EQ(sceGsSyncPath(0, 0), 0);
  EXPECT_LT(busy, 0);
}

TEST_F(GifTest, PathResetStopsTheChannelsAndClearsThePaths) {
  // With no EOP and its data still to come, this tag leaves the GIF inside a packet, one of the
  // two things the reset must clear.
  FifoTag(gif::MakeTag(1, false, false, 0, gif::kPacked, 1, gif::kDescAd));
  PutTag(0x200000, dma::MakeTag(dma::kEnd, 0, 0));
  // The hold keeps the VIF1 channel started but unserved, so it still counts as running when the
  // poll lets the devices run.
  dma::Dmac().Hold(dma::kVif1, true);
  dma::SendChain(dma::GetChannel(dma::kVif1), 0x200000);
  EXPECT_NE(sceGsSyncPath(1, 0), 0);
  sceGsResetPath();
  EXPECT_EQ(sceGsSyncPath(1, 0), 0);
  EXPECT_EQ(dma::ReadRegister(vif::kVif1RegBase + 0x40), 0x404u);  // VIF1 set up: cycle 4/4
}


TEST_F(GifTest, Path1PacketEndingAtTheLastQuadwordOfVuMemoryIsSent) {
  // Two tags: the first without EOP, the second's A+D data in VU1's last quadword.
  PutVuTag(1020, gif::MakeTag(1, false, false, 0, gif::kPacked, 1, gif::kDescAd));
  uint32_t* ad = vu::Vu1().Words(1021);
  ad[0] = 1, ad[1] = 0, ad[2] = gs::kLABEL, ad[3] = 0;
  PutVuTag(1022, gif::MakeTag(1, true, false, 0, gif::kPacked, 1, gif::kDescAd));
  ad = vu::Vu1().Words(1023);
  ad[0] = 2, ad[1] = 0, ad[2] = gs::kLABEL, ad[3] = 0;
  // The kick address counts quadwords. The packet fills 1020 to 1023, so reading right up to the
  // end of memory must not be taken for running past it.
  vu::Vu1().Xgkick(1020);
  EXPECT_EQ(receiver_.writes, (std::vector<std::pair<uint8_t, uint64_t>>{{gs::kLABEL, 1},
                                                                        {gs::kLABEL, 2}}));
  EXPECT_TRUE(gif::Unit().Idle());
}

// The vertices each GS was given to draw, field by field.
using VertexFields = std::tuple<int32_t, int32_t, uint32_t, uint8_t, uint8_t, uint8_t, uint8_t,
                                uint8_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t>;
// A global because the drawer below is a free function with no state of its own. It is handed the
// GS it draws for, and that pointer keeps the lists apart.
std::map<const gs::Gs*, std::vector<std::pair<uint32_t, VertexFields>>> g_drawn;
// The float fields are kept as bit patterns: the packets hold random words, some of which may be
// NaN, and a NaN never compares equal to itself as a float.
void RecordDraw(gs::Gs& gs, uint64_t, uint32_t type, const gs::Vertex* v) {
  // Sprites and lines are drawn from two vertices and the other types used here from three.
  const int count = type == gs::kSprite || type == gs::kLine || type == gs::kLineStrip ? 2 : 3;
  for (int i = 0; i < count; ++i) {
    g_drawn[&gs].emplace_back(
        type, VertexFields{v[i].x, v[i].y, v[i].z, v[i].f, v[i].r, v[i].g, v[i].b, v[i].a,
                           std::bit_cast<uint32_t>(v[i].s), std::bit_cast<uint32_t>(v[i].t),
                           std::bit_cast<uint32_t>(v[i].q), v[i].u, v[i].v});
  }
}

// Hands every write to a GS through WriteRegister, one register at a time.
struct OneByOne : gs::Receiver {
  // Keeps only a reference, so the GS must live as long as this receiver does.
  explicit OneByOne(gs::Gs& gs) : to(gs) {}
  void WriteRegister(uint8_t reg, uint64_t value) override { to.WriteRegister(reg, value); }
  void WriteImage(const uint64_t* words, size_t count) override { to.WriteImage(words, count); }
  gs::Gs& to;
};

// A register list with the drawing mode it runs under. With prmodecont false the attribute bits
// come from PRMODE and PRIM supplies only the type.
struct LoopCase {
  const char* name;
  std::vector<uint32_t> descs;
  uint64_t prim;  // PRIM as written before the packet
  bool prmodecont;
};

// Sends one random packet three ways and compares the vertices drawn and the last RGBAQ, ST, UV
// and FOG values. The GS fed one register at a time is the reference, so the faster ways must
// agree with it bit for bit.
TEST_F(GifTest, PackedLoopsOfVertexRegistersMakeTheVerticesOfOneRegisterAtATime) {
  using gif::kDescRgbaq, gif::kDescSt, gif::kDescUv, gif::kDescFog, gif::kDescXyzf2,
      gif::kDescXyz2, gif::kDescXyzf3, gif::kDescXyz3;
  const uint64_t strip = gs::kTriangleStrip | 1u << 3 | 1u << 4, context2 = 1u << 9;
  const std::vector<LoopCase> cases = {
      {"ST RGBAQ FOG XYZ2", {kDescSt, kDescRgbaq, kDescFog, kDescXyz2}, gs::kTriangle, true},
      {"ST RGBAQ XYZF2, context 2", {kDescSt, kDescRgbaq, kDescXyzf2}, strip | context2, true},
      {"RGBAQ ST XYZF2 ST XYZF2", {kDescRgbaq, kDescSt, kDescXyzf2, kDescSt, kDescXyzf2},
       gs::kSprite, true},
      {"UV RGBAQ XYZF3 XYZ2, PRMODE", {kDescUv, kDescRgbaq, kDescXyzf3, kDescXyz2},
       gs::kTriangleFan | context2, false},
      {"XYZ3 FOG XYZF2", {kDescXyz3, kDescFog, kDescXyzf2}, gs::kLineStrip, true},
      {"RGBAQ, ST XYZ2 four times",
       {kDescRgbaq, kDescSt, kDescXyz2, kDescSt, kDescXyz2, kDescSt, kDescXyz2, kDescSt, kDescXyz2},
       strip, true},
  };
  // A fixed seed gives the same packets on every run, so a failing case can be repeated. The
  // generator relies on unsigned overflow wrapping.
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t nreg = uint32_t(c.descs.size()), loops = 7;
    uint64_t list = 0;
    // The cast must come before the shift: the longest list has nine registers and the ninth
    // starts at bit 32.
    for (uint32_t r = 0; r < nreg; ++r) list |= uint64_t(c.descs[r]) << (4 * r);
    // The packet in VU1 memory: the tag, then the loops' quadwords (one XYZ in three without
    // its kick).
    PutVuTag(0, gif::MakeTag(loops, true, false, 0, gif::kPacked, nreg, list));
    std::vector<uint32_t> data;
    for (uint32_t q = 0; q < loops * nreg; ++q) {
      for (int k = 0; k < 4; ++k) data.push_back(next());
      const uint32_t d = c.descs[q % nreg];
      // The word just pushed is the quadword's fourth, and its bit 15 is ADC. About two vertices
      // in three have it cleared so that they draw, and the rest keep whatever the random word
      // holds.
      if ((d == kDescXyz2 || d == kDescXyzf2) && next() % 3 != 0) data.back() &= ~0x8000u;
    }
    std::memcpy(vu::Vu1().Words(1), data.data(), data.size() * 4);

    gs::Gs whole, run, single;
    for (gs::Gs* g : {&whole, &run, &single}) {
      g->SetDrawer(RecordDraw);
      g->WriteRegister(gs::kXYOFFSET_1, uint64_t{0x7000} | uint64_t{0x7400} << 32);
      g->WriteRegister(gs::kXYOFFSET_2, uint64_t{0x6000} | uint64_t{0x6800} << 32);
      g->WriteRegister(gs::kPRMODECONT, c.prmodecont);
      // Gives PRMODE the attribute bits 3 to 10 alone, as the primitive type is taken from PRIM in
      // either mode.
      g->WriteRegister(gs::kPRMODE, c.prim & 0x7f8);
      // In the PRMODE case PRIM gets only the three type bits, so a path that wrongly read
      // attributes from PRIM would draw something else.
      g->WriteRegister(gs::kPRIM, c.prmodecont ? c.prim : c.prim & 7);
    }
    // Makes sure there is a whole-loop routine for this list. Without one the comparison would say
    // nothing about that way of drawing.
    EXPECT_NE(whole.PackedLoopsFor(list, nreg), nullptr);
    // PATH1 kicks the packet to a GS that takes the loops whole; PATH2 hands it as a run; and
    // register by register.
    gif::Unit().SetReceiver(&whole);
    vu::Vu1().Xgkick(0);
    gif::Unit().SetReceiver(&run);
    // The return value counts quadwords taken, so the tag and all the data must go in a single
    // call.
    EXPECT_EQ(gif::Unit().AcceptRun(2, vu::Vu1().Words(0), 1 + loops * nreg, 0), 1 + loops * nreg);
    OneByOne one(single);
    gif::Unit().SetReceiver(&one);
    vu::Vu1().Xgkick(0);
    // The GS objects and the one-by-one receiver end with this round of the loop, so the GIF must
    // be pointed away from them first.
    gif::Unit().SetReceiver(&receiver_);

    // Two empty lists would also be equal, so the reference must have drawn something for the
    // comparison to count.
    EXPECT_FALSE(g_drawn[&single].empty());
    for (gs::Gs* g : {&whole, &run}) {
      EXPECT_EQ(g_drawn[g], g_drawn[&single]);
      EXPECT_EQ(g->regs().rgbaq, single.regs().rgbaq);
      EXPECT_EQ(g->regs().st, single.regs().st);
      EXPECT_EQ(g->regs().uv, single.regs().uv);
      EXPECT_EQ(g->regs().fog, single.regs().fog);
    }
    // The next round's GS objects may be built at the same addresses, and since those are the
    // map's keys, old vertices would mix with new ones.
    g_drawn.clear();
    EXPECT_TRUE(gif::Unit().Idle());
  }
}

TEST_F(GifTest, ARunStopsBeforeAnEventRegisterAndAcceptTakesIt) {
  // An A+D packet of LABEL, SIGNAL, LABEL, FINISH: a run takes the tag and the first LABEL, the
  // SIGNAL only by Accept, then the LABEL, and the FINISH again by Accept.
  uint32_t qws[5][4] = {};
  const gif::Tag t = gif::MakeAdTag(4);
  std::memcpy(qws[0], &t.lo, 8);
  std::memcpy(qws[0] + 2, &t.hi, 8);
  const uint8_t regs[4] = {gs::kLABEL, gs::kSIGNAL, gs::kLABEL, gs::kFINISH};
  // The third word names the register and the first holds the value, with the other two left zero
  // by the initialiser.
  for (uint32_t i = 0; i < 4; ++i) qws[1 + i][0] = i + 1, qws[1 + i][2] = regs[i];
  gif::Gif& g = gif::Unit();
  // Five quadwords are offered and two taken. The caller has to look at the count and carry on
  // from there, here at qws[2] and address 0x1000 + 2 * 0x10.
  EXPECT_EQ(g.AcceptRun(2, qws[0], 5, 0x1000), 2u);
  // Zero means nothing was taken, not that the data is bad: with SIGNAL in front, the caller must
  // hand over that one quadword with Accept.
  EXPECT_EQ(g.AcceptRun(2, qws[2], 3, 0x1020), 0u);
  EXPECT_TRUE(g.Accept(2, qws[2], 0x1020));
  // The run picks up in the middle of the same packet after the Accept, and stops again before
  // FINISH.
  EXPECT_EQ(g.AcceptRun(2, qws[3], 2, 0x1030), 1u);
  EXPECT_TRUE(g.Accept(2, qws[4], 0x1040));
  EXPECT_EQ(receiver_.writes, (Writes{{gs::kLABEL, 1}, {gs::kSIGNAL, 2}, {gs::kLABEL, 3},
                                      {gs::kFINISH, 4}}));
  // While PATH3 is inside a packet, a PATH2 run takes nothing.
  FifoTag(gif::MakeAdTag(1, 1, false));
  // The tag just sent opened a PATH3 packet, so what the quadword holds does not matter: the path
  // cannot start until that packet ends.
  EXPECT_EQ(g.AcceptRun(2, qws[1], 1, 0x1010), 0u);
  EXPECT_FALSE(g.Idle());
}

using GifDeathTest = GifTest;

TEST_F(GifDeathTest, Path1PacketWithoutEopBeforeTheEndOfVuMemoryHalts) {
  // Tags with no loops and no EOP lead straight from one to the next, 1020 to 1023, so the walk
  // would look for a fifth tag at 1024. That is the 0x400 in the message, and 0x3fc is 1020.
  for (uint32_t q = 1020; q < 1024; ++q) {
    PutVuTag(q, gif::MakeTag(0, false, false, 0, gif::kPacked, 1, gif::kDescAd));
  }
  EXPECT_DEATH(vu::Vu1().Xgkick(1020),
               "GIF PATH1: packet kicked at VU1 address 0x3fc runs past the end of VU1 data "
               "memory \\(tag expected at 0x400\\)");
}

TEST_F(GifDeathTest, Path1PacketPastTheEndOfVuMemoryHalts) {
  // Four loops of one register need four quadwords after the tag at 1020, but only 1021 to 1023
  // remain. Here the message names the tag whose data does not fit.
  gif::Tag t = gif::MakeTag(4, true, false, 0, gif::kPacked, 1, gif::kDescAd);
  uint32_t* q = vu::Vu1().Words(1020);
  q[0] = uint32_t(t.lo);
  q[1] = uint32_t(t.lo >> 32);
  q[2] = uint32_t(t.hi);
  EXPECT_DEATH(vu::Vu1().Xgkick(1020), "GIF PATH1: tag at VU1 address 0x3fc");
}

}  // namespace
}  // namespace dmatest
