// Transfers: voice transfers with their end interrupts, shared channels, the IRQ address under
// a transfer, and block transfers feeding a core's input once or looping by halves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/core/iop_memory.h"
#include "platform/spu/adpcm.h"
#include "platform/spu/spu.h"
#include "platform/spu/tests/spu_test_util.h"

namespace {

using spu_test::AdvanceSamples;
using spu_test::AdvanceTo;
using spu_test::Drain;

constexpr uint32_t kIop = 0x100000;
// A transfer of n bytes takes kSetup + kPerByte * n ticks: 0x2000 bytes take 600 + 6 * 8192 =
// 49752.
constexpr platform::Ticks kSetup = 600, kPerByte = 6;  // the channel's modelled speed

class TransferTest : public spu_test::SpuTest {
 protected:
  // The base SetUp clears the transfer handlers, so the recording ones are installed after it. A
  // test may replace them, and ends_ then holds only what its own handler adds.
  void SetUp() override {
    SpuTest::SetUp();
    iop::ResetMemory();
    for (int ch = 0; ch < spu::kTransferChannels; ++ch) {
      spu::SetTransferHandler(ch, [this](const spu::TransferEnd& e) { ends_.push_back({platform::Now(), e}); });
    }
  }
  void FillIop(uint32_t addr, uint32_t size, uint8_t seed) {
    // Stepping by 7, which is odd, runs through all 256 byte values before repeating, so data that
    // lands shifted by less than 256 bytes does not compare equal.
    for (uint32_t i = 0; i < size; ++i) iop::Store<uint8_t>(addr + i, uint8_t(seed + i * 7));
  }
  std::vector<uint8_t> Sound(uint32_t addr, uint32_t size) {
    std::vector<uint8_t> v(size);
    spu::ReadMemory(addr, v.data(), size);
    return v;
  }
  std::vector<uint8_t> Iop(uint32_t addr, uint32_t size) {
    std::vector<uint8_t> v(size);
    for (uint32_t i = 0; i < size; ++i) v[i] = iop::Load<uint8_t>(addr + i);
    return v;
  }
  struct End {
    platform::Ticks at;
    spu::TransferEnd e;
  };
  std::vector<End> ends_;
};

TEST_F(TransferTest, VoiceTransfersMoveTheirBytesAtTheEndWithTheInterrupt) {
  struct Case {
    const char* name;
    int channel;
    int kind;  // 0 to sound, 1 from sound, 2 clear
  } cases[] = {{"to sound", 0, 0}, {"from sound", 1, 1}, {"clear", 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The checks below index ends_ from 0, so entries from the previous case have to go.
    ends_.clear();
    const uint32_t spu_addr = 0x20010, size = 0x2000;
    FillIop(kIop, size, 3);
    // This fill differs from both the IOP pattern and zero, so an early or missing move shows up.
    // It is also the source data for the transfer from sound memory.
    std::vector<uint8_t> other(size, 0x5a);
    spu::WriteMemory(spu_addr, other.data(), size);
    std::vector<uint8_t> iop_before = Iop(kIop, size);
    platform::Ticks t = platform::Now();
    int id = c.kind == 2   ? spu::ClearTransfer(c.channel, spu_addr, size)
             : c.kind == 0 ? spu::VoiceTransfer(c.channel, spu::TransferDir::kToSound, kIop, spu_addr, size)
                           : spu::VoiceTransfer(c.channel, spu::TransferDir::kFromSound, kIop, spu_addr, size);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(spu::ChannelBusy(c.channel));
    EXPECT_TRUE(spu::TransferPending(id));
    EXPECT_EQ(spu::GetCoreAddr(c.channel, spu::CoreAddr::kTransferStart), spu_addr);
    // One tick before the due time nothing may have changed; the next advance, by that single
    // tick, must deliver both the data and the interrupt.
    AdvanceTo(t + kSetup + kPerByte * size - 1);
    EXPECT_TRUE(ends_.empty());
    EXPECT_EQ(Sound(spu_addr, size), other);  // nothing has moved yet
    AdvanceTo(t + kSetup + kPerByte * size);
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_EQ(ends_[0].at, t + kSetup + kPerByte * size);
    EXPECT_EQ(ends_[0].e.channel, c.channel);
    EXPECT_EQ(ends_[0].e.id, id);
    EXPECT_FALSE(ends_[0].e.block);
    EXPECT_FALSE(spu::TransferPending(id));
    EXPECT_FALSE(spu::ChannelBusy(c.channel));
    if (c.kind == 0) {
      EXPECT_EQ(Sound(spu_addr, size), iop_before);
    } else if (c.kind == 1) {
      EXPECT_EQ(Iop(kIop, size), other);
    } else {
      EXPECT_EQ(Sound(spu_addr, size), std::vector<uint8_t>(size, 0));
    }
  }
}

TEST_F(TransferTest, TwoUsersOnOneChannelRunInTurnEachWithItsInterrupt) {
  FillIop(kIop, 0x1000, 1);
  FillIop(kIop + 0x1000, 0x800, 9);
  FillIop(kIop + 0x2000, 0x400, 17);
  platform::Ticks t = platform::Now();
  // Worked times from t: the transfer on channel 1 ends at 600 + 6 * 1024 = 6744, a at 600 + 6 *
  // 4096 = 25176, and b, which pays the setup time again after a, at 25176 + 600 + 6 * 2048 =
  // 38064. The ends therefore arrive in another order than the requests.
  int a = spu::VoiceTransfer(0, spu::TransferDir::kToSound, kIop, 0x30000, 0x1000);
  int b = spu::VoiceTransfer(0, spu::TransferDir::kToSound, kIop + 0x1000, 0x31000, 0x800);
  int other = spu::VoiceTransfer(1, spu::TransferDir::kToSound, kIop + 0x2000, 0x32000, 0x400);
  // Ids grow with each request, across both channels.
  ASSERT_GT(a, 0);
  ASSERT_GT(b, a);
  ASSERT_GT(other, b);
  Drain();
  ASSERT_EQ(ends_.size(), 3u);
  platform::Ticks a_end = t + kSetup + kPerByte * 0x1000;
  // Channel 1 runs beside channel 0; channel 0's second transfer starts when its first ends.
  EXPECT_EQ(ends_[0].e.id, other);
  EXPECT_EQ(ends_[0].at, t + kSetup + kPerByte * 0x400);
  EXPECT_EQ(ends_[1].e.id, a);
  EXPECT_EQ(ends_[1].at, a_end);
  EXPECT_EQ(ends_[2].e.id, b);
  EXPECT_EQ(ends_[2].at, a_end + kSetup + kPerByte * 0x800);
  EXPECT_EQ(Sound(0x30000, 0x1000), Iop(kIop, 0x1000));
  EXPECT_EQ(Sound(0x31000, 0x800), Iop(kIop + 0x1000, 0x800));
  EXPECT_EQ(Sound(0x32000, 0x400), Iop(kIop + 0x2000, 0x400));
}

TEST_F(TransferTest, ATransferOverTheIrqAddressFiresIt) {
  std::vector<platform::Ticks> irqs;
  spu::SetIrqHandler([&](int cores) {
    // The argument is a bit mask of cores, so 1 stands for core 0.
    EXPECT_EQ(cores, 1);
    irqs.push_back(platform::Now());
  });
  spu::SetCoreAddr(0, spu::CoreAddr::kIrq, 0x40100);
  spu::SetCoreAttr(0, spu::CoreAttr::kIrqEnable, 1);
  platform::Ticks t = platform::Now();
  // 0x100 bytes from 0x40000 reach 0x400ff, one short of the IRQ address. The 0x101 bytes further
  // down include 0x40100, and the IRQ comes when that transfer ends, not when it starts.
  spu::VoiceTransfer(0, spu::TransferDir::kToSound, kIop, 0x40000, 0x100);  // ends just below it
  Drain();
  EXPECT_TRUE(irqs.empty());
  t = platform::Now();
  spu::VoiceTransfer(0, spu::TransferDir::kToSound, kIop, 0x40000, 0x101);
  Drain();
  ASSERT_EQ(irqs.size(), 1u);
  EXPECT_EQ(irqs[0], t + kSetup + kPerByte * 0x101);
}

TEST_F(TransferTest, ResetLeavesSoundMemoryZero) {
  // The first bytes, some in between and the last 16 of sound memory.
  const uint32_t at[] = {0, 0x1000, spu::kMemSize - 16};
  const std::vector<uint8_t> bytes(16, 0xa5);
  for (uint32_t a : at) spu::WriteMemory(a, bytes.data(), 16);
  // Shows that the writes took effect, without which the zero check after the reset would prove
  // nothing.
  EXPECT_EQ(Sound(0x1000, 16), bytes);
  spu::Reset();
  EXPECT_EQ(Sound(0, spu::kMemSize), std::vector<uint8_t>(spu::kMemSize, 0));
}

TEST_F(TransferTest, BadRequestsAreRefused) {
  EXPECT_EQ(spu::VoiceTransfer(2, spu::TransferDir::kToSound, kIop, 0, 16), spu::kErrBadChannel);
  EXPECT_EQ(spu::VoiceTransfer(-1, spu::TransferDir::kToSound, kIop, 0, 16), spu::kErrBadChannel);
  // Starts inside sound memory but runs 8 bytes past its end.
  EXPECT_EQ(spu::VoiceTransfer(0, spu::TransferDir::kToSound, kIop, spu::kMemSize - 8, 16), spu::kErrBadRange);
  EXPECT_EQ(spu::VoiceTransfer(0, spu::TransferDir::kToSound, kIop, 0, 0), spu::kErrBadRange);
  EXPECT_EQ(spu::VoiceTransfer(0, spu::TransferDir::kToSound, 0x8000, 0, 16), spu::kErrBadRange);  // IOP kernel
  EXPECT_EQ(spu::VoiceTransfer(0, spu::TransferDir::kToSound, iop::kMemSize - 8, 0, 16), spu::kErrBadRange);
  // The first address past the end is refused even for a single byte.
  EXPECT_EQ(spu::ClearTransfer(0, spu::kMemSize, 1), spu::kErrBadRange);
  EXPECT_EQ(spu::BlockTransfer(0, spu::BlockMode::kOnce, kIop, 1000), spu::kErrBadSize);
  // A once transfer takes whole units of 1024 bytes, so 1000 fails above. A loop also needs two
  // halves of at least one unit each, so 1024 is too small and 2048 is accepted below.
  EXPECT_EQ(spu::BlockTransfer(0, spu::BlockMode::kLoop, kIop, 1024), spu::kErrBadSize);
  EXPECT_EQ(spu::BlockTransfer(3, spu::BlockMode::kLoop, kIop, 2048), spu::kErrBadChannel);
  // None of the refused requests may leave the channel occupied.
  EXPECT_FALSE(spu::ChannelBusy(0));
  ASSERT_GT(spu::BlockTransfer(0, spu::BlockMode::kLoop, kIop, 2048), 0);
  // A loop has no end to wait for, so a voice transfer behind it is refused instead of queued. The
  // other channel is not affected, and stopping the loop makes this one usable again.
  EXPECT_EQ(spu::VoiceTransfer(0, spu::TransferDir::kToSound, kIop, 0x10000, 16), spu::kErrBusy);
  EXPECT_GT(spu::VoiceTransfer(1, spu::TransferDir::kToSound, kIop, 0x10000, 16), 0);
  spu::StopBlockTransfer(0);
  EXPECT_GT(spu::VoiceTransfer(0, spu::TransferDir::kToSound, kIop, 0x10000, 16), 0);
}

// A ring of two halves that a voice loops over, each half refilled by a voice transfer when the
// IRQ address at the other half says it has played: the way a stream server feeds a voice.
TEST_F(TransferTest, ARingRefilledFromTheIrqPlaysEveryChunkInTurn) {
  constexpr uint32_t kRing = 0x5010, kHalf = 0x200, kBlocks = kHalf / 16;  // 896 samples a half
  auto chunk = [](uint32_t k, uint32_t half, uint32_t iop_addr) {
    for (uint32_t b = 0; b < kBlocks; ++b) {
      // Only the first block of the ring carries the loop start and only the last carries the end,
      // so the voice runs from half 0 into half 1 and wraps to the start of the ring.
      uint8_t flags = spu::kAdpcmFlagRepeat;
      if (half == 0 && b == 0) flags |= spu::kAdpcmFlagLoopStart;
      if (half == 1 && b == kBlocks - 1) flags |= spu::kAdpcmFlagEnd;
      // Levels run from 1 to 7 and are never silent. Chunk k and the chunk k - 2 it overwrites
      // always differ, so a half that was not refilled in time is heard: chunk 2 has level 3 where
      // the stale chunk 0 had level 1.
      std::vector<uint8_t> block = spu_test::LevelBlock(int(k % 7) + 1, flags);
      for (uint32_t i = 0; i < 16; ++i) iop::Store<uint8_t>(iop_addr + b * 16 + i, block[i]);
    }
  };
  chunk(0, 0, kIop);
  chunk(1, 1, kIop + kHalf);
  std::vector<uint8_t> first(2 * kHalf);
  for (uint32_t i = 0; i < 2 * kHalf; ++i) first[i] = iop::Load<uint8_t>(kIop + i);
  spu::WriteMemory(kRing, first.data(), 2 * kHalf);

  uint32_t next_chunk = 2, refill_half = 0;
  // Reaching one half means the other has been played, so that other one is refilled. Interrupts
  // stay off until the transfer ends; switching them off and on again is also what re-arms the
  // IRQ.
  spu::SetIrqHandler([&](int) {
    spu::SetCoreAttr(1, spu::CoreAttr::kIrqEnable, 0);
    // One IOP buffer is enough, because the next IRQ is armed only after the transfer from it has
    // ended.
    chunk(next_chunk++, refill_half, kIop);
    spu::VoiceTransfer(0, spu::TransferDir::kToSound, kIop, kRing + refill_half * kHalf, kHalf);
  });
  spu::SetTransferHandler(0, [&](const spu::TransferEnd&) {
    // The IRQ moves to the start of the half just written. Doing so before the transfer ended
    // would let the transfer itself fire it. refill_half is flipped last, since this address needs
    // its old value.
    spu::SetCoreAddr(1, spu::CoreAddr::kIrq, kRing + refill_half * kHalf);
    spu::SetCoreAttr(1, spu::CoreAttr::kIrqEnable, 1);
    refill_half ^= 1;
  });
  spu::SetCoreAddr(1, spu::CoreAddr::kIrq, kRing + kHalf);
  spu::SetCoreAttr(1, spu::CoreAttr::kIrqEnable, 1);
  SetUpVoice(1, 22, kRing);
  platform::Ticks t = platform::Now();
  KeyOn(1, 22);
  // Nine chunks are played and the first eight checked, 14 samples from each, beginning a few
  // samples in from the boundary.
  AdvanceSamples(896 * 9);
  size_t i = IndexAfter(t);
  for (uint32_t k = 0; k < 8; ++k) {
    for (size_t j = 4; j < 896; j += 64) {
      ASSERT_EQ(spu_test::LevelOf(left_.at(i + k * 896 + j)), int(k % 7) + 1) << "chunk " << k << " sample " << j;
    }
  }
  // Chunks 0 and 1 were written by hand, so a count of 9 means that chunks 2 to 8 each came from
  // an IRQ.
  EXPECT_GE(next_chunk, 9u);
}

// ---- Block transfers -------------------------------------------------------------------------

// PCM for a block-transfer area: `units` of 1024 bytes, the left side of frame f holding
// left(f), the right side right(f).
void FillPcm(uint32_t addr, uint32_t units, int16_t (*left)(uint32_t), int16_t (*right)(uint32_t)) {
  // Each unit holds 256 left samples followed by 256 right ones. Frame 300 is sample 44 of unit 1:
  // left at byte 1024 + 88 = 1112, right 512 bytes later at 1624.
  for (uint32_t u = 0; u < units; ++u) {
    for (uint32_t i = 0; i < 256; ++i) {
      iop::Store<int16_t>(addr + u * 1024 + i * 2, left(u * 256 + i));
      iop::Store<int16_t>(addr + u * 1024 + 512 + i * 2, right(u * 256 + i));
    }
  }
}
// Wraps past frame 819: frame 820 gives 32800, which is stored as -32736. The checks call the same
// function, so they expect the same wrap.
int16_t Ramp(uint32_t f) { return int16_t(f * 40); }
// The frame number is made signed before it is negated.
int16_t NegRamp(uint32_t f) { return int16_t(-int32_t(f) * 30); }
// Lies 5000 above Ramp at the same frame, so a refilled half can be told from the original.
int16_t Raised(uint32_t f) { return int16_t(f * 40 + 5000); }

class BlockTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    for (int core = 0; core < spu::kCores; ++core) {
      spu::SetCoreParam(core, spu::CoreParam::kInputLeft, 0x7fff);
      spu::SetCoreParam(core, spu::CoreParam::kInputRight, 0x7fff);
    }
  }
  // The mix at full input and master volume stays within 2 + 1/4096 of the input (two
  // volume stages just below unity).
  void ExpectPlays(size_t from, uint32_t frames, int16_t (*left)(uint32_t), int16_t (*right)(uint32_t),
                   uint32_t f0 = 0) {
    // from is a position in the capture and f0 the source frame expected there, so a check can
    // begin in the middle of the area. The tolerance grows with the level: at 20000 it is 2 + 4 =
    // 6.
    for (uint32_t f = 0; f < frames; ++f) {
      int16_t l = left(f0 + f), r = right(f0 + f);
      ASSERT_NEAR(left_.at(from + f), l, 2 + std::abs(l) / 4096) << "frame " << f;
      ASSERT_NEAR(right_.at(from + f), r, 2 + std::abs(r) / 4096) << "frame " << f;
    }
  }
};

TEST_F(BlockTest, LoopingTransferInterruptsAtEachHalfAndTellsTheHalfNowPlaying) {
  FillPcm(kIop, 4, Ramp, NegRamp);  // 4096 bytes: halves of 512 frames
  std::vector<uint32_t> status;
  bool refill = true;
  spu::SetTransferHandler(1, [&](const spu::TransferEnd& e) {
    ends_.push_back({platform::Now(), e});
    // Read inside the handler, where the status must already name the half that starts next.
    status.push_back(spu::BlockTransferStatus(1));
    // Half 1 is playing when half 0 reports its end, so these 2048 bytes can be rewritten without
    // touching what is being heard.
    if (refill && e.half == 0) FillPcm(kIop, 2, Raised, NegRamp);  // the half just played
  });
  platform::Ticks t = platform::Now();
  int id = spu::BlockTransfer(1, spu::BlockMode::kLoop, kIop, 4096);
  ASSERT_GT(id, 0);
  uint64_t s0 = uint64_t(t) / spu::kTicksPerSample + 1;
  EXPECT_EQ(spu::BlockTransferStatus(1), kIop);
  AdvanceSamples(1024 * 2 + 100);
  ASSERT_EQ(ends_.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // The interrupt comes with the last frame of a half, not with the first of the next: for k = 0
    // that is sample s0 + 511.
    EXPECT_EQ(ends_[k].at, platform::Ticks(s0 + 512 * (k + 1) - 1) * spu::kTicksPerSample);
    EXPECT_EQ(ends_[k].e.id, id);
    EXPECT_TRUE(ends_[k].e.block);
    EXPECT_EQ(ends_[k].e.half, int(k % 2));
    uint32_t next_half = uint32_t(1 - k % 2);
    // Bits 24 and up hold the half, the bits below them the address. After half 0 the status is 1
    // << 24 with kIop + 2048.
    EXPECT_EQ(status[k], next_half << 24 | (kIop + next_half * 2048));
  }
  // First pass as filled; from the second pass the refilled first half plays.
  size_t i = IndexAfter(t);
  ExpectPlays(i, 1024, Ramp, NegRamp);
  ExpectPlays(i + 1024, 512, Raised, NegRamp);
  ExpectPlays(i + 1536, 512, Ramp, NegRamp, 512);
  // Status in the middle of the second half.
  AdvanceTo(platform::Ticks(s0 + 2048 + 512 + 100) * spu::kTicksPerSample);
  EXPECT_EQ(spu::BlockTransferStatus(1), 1u << 24 | (kIop + 2048 + 101 * 2));  // frame 613 next
  // Stopped: silence, no more interrupts, the channel free.
  refill = false;
  // The silence that follows lasts 3000 samples, over five halves, so a loop still running would
  // have added to this count.
  size_t n = ends_.size();
  platform::Ticks stop = platform::Now();
  EXPECT_EQ(spu::StopBlockTransfer(1) >> 24, 1u);
  AdvanceSamples(3000);
  EXPECT_EQ(ends_.size(), n);
  EXPECT_FALSE(spu::ChannelBusy(1));
  EXPECT_EQ(spu::BlockTransferStatus(1), 0u);
  for (size_t j = IndexAfter(stop); j < left_.size(); ++j) ASSERT_EQ(left_[j], 0) << j;
}

TEST_F(BlockTest, OnceTransferPlaysItsAreaAndEndsWithOneInterrupt) {
  FillPcm(kIop, 2, Ramp, NegRamp);
  // Waits behind a voice transfer on the same channel.
  platform::Ticks t = platform::Now();
  // Its only use is to occupy channel 0 for 600 + 6 * 1024 = 6744 ticks. The block transfer must
  // start when it ends, and has a status of 0 until then.
  int v = spu::VoiceTransfer(0, spu::TransferDir::kToSound, kIop, 0x50000, 0x400);
  int id = spu::BlockTransfer(0, spu::BlockMode::kOnce, kIop, 2048);
  ASSERT_GT(id, v);
  EXPECT_EQ(spu::BlockTransferStatus(0), 0u);
  AdvanceSamples(2000);
  ASSERT_EQ(ends_.size(), 2u);
  platform::Ticks start = t + kSetup + kPerByte * 0x400;
  EXPECT_EQ(ends_[0].e.id, v);
  EXPECT_EQ(ends_[0].at, start);
  uint64_t s0 = uint64_t(start) / spu::kTicksPerSample + 1;
  EXPECT_EQ(ends_[1].e.id, id);
  EXPECT_TRUE(ends_[1].e.block);
  EXPECT_EQ(ends_[1].at, platform::Ticks(s0 + 512 - 1) * spu::kTicksPerSample);
  size_t i = IndexAfter(start);
  ExpectPlays(i, 512, Ramp, NegRamp);
  // The area is 512 frames long and must not repeat.
  for (size_t j = i + 512; j < left_.size(); ++j) ASSERT_EQ(left_[j], 0) << j;
  EXPECT_FALSE(spu::ChannelBusy(0));
}

TEST_F(BlockTest, InputVolumeScalesAndCoreChannelsStaySeparate) {
  FillPcm(kIop, 2, Ramp, NegRamp);
  // Core 1 keeps its full input volume from SetUp. If the data on channel 0 reached that core as
  // well, the left side would not be exactly 0.
  spu::SetCoreParam(0, spu::CoreParam::kInputLeft, 0);
  spu::SetCoreParam(0, spu::CoreParam::kInputRight, 0x4000);  // half
  platform::Ticks t = platform::Now();
  spu::BlockTransfer(0, spu::BlockMode::kLoop, kIop, 2048);
  AdvanceSamples(600);
  size_t i = IndexAfter(t);
  for (uint32_t f = 0; f < 512; ++f) {
    ASSERT_EQ(left_[i + f], 0);
    // Frame 100 is -3000 in the area and should come out near -1500.
    ASSERT_NEAR(right_[i + f], NegRamp(f) / 2, 2);
  }
}

}  // namespace
