// Voices: the order in which blocks play under their loop and end flags, pitch, ENDX, the
// envelope, and the IRQ address.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/halt.h"
#include "platform/spu/adpcm.h"
#include "platform/spu/spu.h"
#include "platform/spu/tests/spu_test_util.h"

namespace {

using spu_test::AdvanceSamples;
using spu_test::AdvanceTo;
using spu_test::LevelBlock;
using spu_test::LevelOf;

constexpr uint32_t kBase = 0x10000;
constexpr uint8_t kEnd = spu::kAdpcmFlagEnd, kRep = spu::kAdpcmFlagRepeat, kStart = spu::kAdpcmFlagLoopStart;

// Writes blocks of levels 1, 2, 3 ... with the given flags at kBase.
void WriteLevels(const std::vector<uint8_t>& flags) {
  // A level has to fit a signed four-bit nibble, so the tests that compare levels use no more than
  // seven blocks.
  for (size_t i = 0; i < flags.size(); ++i) {
    std::vector<uint8_t> b = LevelBlock(int(i) + 1, flags[i]);
    spu::WriteMemory(kBase + uint32_t(i) * 16, b.data(), 16);
  }
}

class VoiceTest : public spu_test::SpuTest {
 protected:
  // The level of each `span`-sample stretch of the output from `from`, read in its middle.
  std::vector<int> Levels(size_t from, size_t count, size_t span = 28) {
    std::vector<int> out;
    // Reading the middle keeps clear of the change between two blocks: with a span of 28 the first
    // reading is sample 14, with a span of 8 it is sample 4.
    for (size_t k = 0; k < count; ++k) out.push_back(LevelOf(left_.at(from + k * span + span / 2)));
    return out;
  }
};

// One row of the flag table. A level in levels is the block's index plus 1, so a jump back shows
// as a repeated number.
struct FlagCase {
  const char* name;
  std::vector<uint8_t> flags;
  int loop_before_key_on;  // block index written as loop address before key-on, or -1
  int loop_after_key_on;   // the same after key-on
  std::vector<int> levels;  // of the first blocks played (0 = silence)
  bool playing;
  bool endx;
};

TEST_F(VoiceTest, BlocksPlayInTheOrderTheirFlagsGive) {
  // An end flag with repeat jumps to the loop address, and one without it stops the voice; repeat
  // alone does neither. A start flag met while playing replaces a loop address written before
  // key-on but not one written after it: with a write of block 2 after key-on, the last row but
  // one plays 1, 2, 3, 3, 3 although two blocks carry start flags.
  const FlagCase cases[] = {
      {"one shot", {0, 0, kEnd}, -1, -1, {1, 2, 3, 0, 0}, false, true},
      {"end inside", {0, kEnd, 0}, -1, -1, {1, 2, 0, 0}, false, true},
      {"loop from the start", {kStart | kRep, kRep, kEnd | kRep}, -1, -1, {1, 2, 3, 1, 2, 3, 1}, true, true},
      {"loop start flag later", {0, kStart, kEnd | kRep}, -1, -1, {1, 2, 3, 2, 3, 2}, true, true},
      {"loop written before key-on", {0, 0, kEnd | kRep}, 1, -1, {1, 2, 3, 2, 3, 2}, true, true},
      {"flag overrides an earlier write", {0, kStart, kEnd | kRep}, 0, -1, {1, 2, 3, 2, 3}, true, true},
      {"write after key-on overrides flags", {kStart, kStart, kEnd | kRep}, -1, 2, {1, 2, 3, 3, 3}, true, true},
      {"no end flag runs on", {kRep, kRep, kRep, kRep}, -1, -1, {1, 2, 3, 4}, true, false},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves no blocks or loop address from the previous case. The master volume is set again
    // after it, while the capture runs on, which is why positions are taken from t.
    spu::Reset();
    spu::SetCoreParam(0, spu::CoreParam::kMasterLeft, 0x3fff);
    WriteLevels(c.flags);
    SetUpVoice(0, 3, kBase);
    if (c.loop_before_key_on >= 0) spu::SetVoiceAddr(0, 3, spu::VoiceAddr::kLoop, kBase + 16 * uint32_t(c.loop_before_key_on));
    platform::Ticks t = platform::Now();
    KeyOn(0, 3);
    // No time passes between key-on and this write, so it comes before the voice has played
    // anything.
    if (c.loop_after_key_on >= 0) spu::SetVoiceAddr(0, 3, spu::VoiceAddr::kLoop, kBase + 16 * uint32_t(c.loop_after_key_on));
    AdvanceSamples(28 * c.levels.size() + 2);
    EXPECT_EQ(Levels(IndexAfter(t), c.levels.size()), c.levels);
    EXPECT_EQ(spu::VoicePlaying(0, 3), c.playing);
    // ENDX has a bit for each voice, 1 << 3 here. It is set when the end flag is reached, even if
    // the voice then loops.
    EXPECT_EQ(spu::GetSwitch(0, spu::Switch::kEndx), c.endx ? 1u << 3 : 0u);
  }
}

TEST_F(VoiceTest, KeyOnClearsEndxAndRestartsAtTheStart) {
  WriteLevels({0, kEnd});
  SetUpVoice(1, 0, kBase);
  KeyOn(1, 0);
  // The two blocks last 56 samples, so the voice is well past its end by now.
  AdvanceSamples(100);
  EXPECT_EQ(spu::GetSwitch(1, spu::Switch::kEndx), 1u);
  EXPECT_FALSE(spu::VoicePlaying(1, 0));
  platform::Ticks t = platform::Now();
  KeyOn(1, 0);
  // Both effects of key-on must show at once, before time advances.
  EXPECT_EQ(spu::GetSwitch(1, spu::Switch::kEndx), 0u);
  EXPECT_EQ(spu::GetVoiceAddr(1, 0, spu::VoiceAddr::kCurrent), kBase);
  // 40 samples end inside the second block, which covers samples 28 to 55.
  AdvanceSamples(40);
  EXPECT_EQ(Levels(IndexAfter(t), 1), std::vector<int>{1});
  EXPECT_EQ(spu::GetVoiceAddr(1, 0, spu::VoiceAddr::kCurrent), kBase + 16);
}

TEST_F(VoiceTest, PitchSetsHowLongEachBlockPlays) {
  struct Case {
    uint16_t pitch;
    // The span is 28 * 0x1000 / pitch: for 0x3800 it is 28 / 3.5 = 8.
    size_t span;  // output samples per block
  } cases[] = {{0x1000, 28}, {0x0800, 56}, {0x0400, 112}, {0x2000, 14}, {0x3800, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    spu::Reset();
    spu::SetCoreParam(0, spu::CoreParam::kMasterLeft, 0x3fff);
    WriteLevels({kStart | kRep, kRep, kRep, kEnd | kRep});
    SetUpVoice(0, 0, kBase, c.pitch);
    platform::Ticks t = platform::Now();
    KeyOn(0, 0);
    // One block more than is checked, so the last reading lies inside the capture.
    AdvanceSamples(c.span * 9);
    EXPECT_EQ(Levels(IndexAfter(t), 8, c.span), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
  }
}

TEST_F(VoiceTest, PitchAboveTheLimitPlaysAtTheLimit) {
  WriteLevels({kStart | kRep, kRep, kRep, kEnd | kRep});
  // The same sound plays on core 0 at 0x3fff and on core 1 at 0xffff. With each core sent to one
  // side only, any difference in speed shows as left and right drifting apart.
  SetUpVoice(0, 0, kBase, 0x3fff);
  SetUpVoice(1, 0, kBase, 0xffff);
  spu::SetSwitch(1, spu::Switch::kMixLeft, 0);  // core 1 on the right only
  spu::SetSwitch(0, spu::Switch::kMixRight, 0);
  platform::Ticks t = platform::Now();
  KeyOn(0, 0);
  KeyOn(1, 0);
  AdvanceSamples(500);
  for (size_t i = IndexAfter(t); i < left_.size(); ++i) ASSERT_EQ(left_[i], right_[i]) << i;
}

TEST_F(VoiceTest, EnvelopeRisesToFullAndReleasesToSilence) {
  // 64 blocks last 1792 samples and the test runs for 4600, so they form a loop. The level is
  // constant, which leaves the envelope as the only thing that changes.
  std::vector<uint8_t> flags(64, kRep);
  flags[0] |= kStart;
  flags.back() |= kEnd;
  for (size_t i = 0; i < flags.size(); ++i) {
    std::vector<uint8_t> b = LevelBlock(4, flags[i]);
    spu::WriteMemory(kBase + uint32_t(i) * 16, b.data(), 16);
  }
  // Attack rate 40 rises by 14 a sample; release rate 10 (40) falls by 16 a sample.
  SetUpVoice(0, 5, kBase);
  spu::SetVoiceParam(0, 5, spu::VoiceParam::kAdsr1, 40 << 8);
  spu::SetVoiceParam(0, 5, spu::VoiceParam::kAdsr2, 10);
  KeyOn(0, 5);
  AdvanceSamples(1000);
  int env = spu::GetVoiceParam(0, 5, spu::VoiceParam::kEnvelope);
  // 1000 samples at 14 each.
  EXPECT_NEAR(env, 14000, 30);
  AdvanceSamples(1500);
  // 2500 steps of 14 would make 35000, so the envelope has to stop at its maximum, which it
  // reaches after about 2341 samples.
  EXPECT_EQ(spu::GetVoiceParam(0, 5, spu::VoiceParam::kEnvelope), 0x7fff);
  spu::SetSwitch(0, spu::Switch::kKeyOff, 1u << 5);
  AdvanceSamples(1000);
  // Key-off starts the release and does not stop the voice. From 0x7fff at 16 a sample that takes
  // about 2048 samples, so the voice still plays after 1000 and has stopped by 2100.
  EXPECT_TRUE(spu::VoicePlaying(0, 5));
  EXPECT_NEAR(spu::GetVoiceParam(0, 5, spu::VoiceParam::kEnvelope), 0x7fff - 16000, 40);
  AdvanceSamples(1100);
  EXPECT_FALSE(spu::VoicePlaying(0, 5));
  EXPECT_EQ(spu::GetVoiceParam(0, 5, spu::VoiceParam::kEnvelope), 0);
  EXPECT_EQ(left_.back(), 0);
}

// ---- IRQ address -----------------------------------------------------------------------------

class IrqTest : public VoiceTest {
 protected:
  // The base SetUp removes any IRQ handler, so this one is set after it.
  void SetUp() override {
    VoiceTest::SetUp();
    spu::SetIrqHandler([this](int cores) { hits_.push_back({platform::Now(), cores}); });
  }
  struct Hit {
    platform::Ticks at;
    // Bit mask: 1 for core 0, 2 for core 1, 3 for both.
    int cores;
  };
  std::vector<Hit> hits_;
};

// The time of the sample during which a voice keyed on at `t` at pitch 0x1000 starts block `b`.
platform::Ticks BlockStart(platform::Ticks t, uint64_t b) {
  uint64_t first = uint64_t(t) / spu::kTicksPerSample + 1;
  // A later block is entered during the last sample of the one before it: block 5 starts in sample
  // first + 139, and its own first sample is first + 140.
  return platform::Ticks(b == 0 ? first : first + b * 28 - 1) * spu::kTicksPerSample;
}

TEST_F(IrqTest, FiresWhenAVoiceReachesTheAddressOnceUntilRearmed) {
  std::vector<uint8_t> flags(8, kRep);
  flags[0] |= kStart;
  flags[7] |= kEnd;
  WriteLevels(flags);
  // Any byte of a block matches, not just its first. The address belongs to core 1 while the voice
  // plays on core 0, so a core watches the voices of the other one too.
  spu::SetCoreAddr(1, spu::CoreAddr::kIrq, kBase + 5 * 16 + 6);  // inside block 5
  spu::SetCoreAttr(1, spu::CoreAttr::kIrqEnable, 1);
  SetUpVoice(0, 7, kBase);
  platform::Ticks t = platform::Now();
  KeyOn(0, 7);
  AdvanceSamples(8 * 28 * 3);
  ASSERT_EQ(hits_.size(), 1u);  // the voice passes it three times; the IRQ fired once
  EXPECT_EQ(hits_[0].at, BlockStart(t, 5));
  EXPECT_EQ(hits_[0].cores, 2);
  // Re-armed: the next pass fires again.
  spu::SetCoreAttr(1, spu::CoreAttr::kIrqEnable, 0);
  spu::SetCoreAttr(1, spu::CoreAttr::kIrqEnable, 1);
  AdvanceSamples(8 * 28);
  ASSERT_EQ(hits_.size(), 2u);
  // Blocks are counted on across the loop: after three passes of eight, block 5 is number 29.
  EXPECT_EQ(hits_[1].at, BlockStart(t, 5 + 8 * 3));
}

TEST_F(IrqTest, WhichCoresFire) {
  struct Case {
    const char* name;
    bool enable0, enable1;
    uint32_t addr0, addr1;
    // When both cores match in the same block the handler is called once, with both bits set. The
    // addresses tried are the first and last byte of block 2, the block just past the end and the
    // one just before the start.
    int cores;  // 0: no IRQ
  } cases[] = {
      {"disabled", false, false, kBase + 32, kBase + 32, 0},
      {"core 0 only", true, false, kBase + 32, kBase + 32, 1},
      {"both", true, true, kBase + 32, kBase + 47, 3},
      {"other address", true, true, kBase + 64, kBase - 16, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hits_.clear();
    spu::Reset();
    WriteLevels({0, 0, 0, kEnd});  // blocks 0-3, the voice stops after block 3
    spu::SetCoreAddr(0, spu::CoreAddr::kIrq, c.addr0);
    spu::SetCoreAddr(1, spu::CoreAddr::kIrq, c.addr1);
    spu::SetCoreAttr(0, spu::CoreAttr::kIrqEnable, c.enable0);
    spu::SetCoreAttr(1, spu::CoreAttr::kIrqEnable, c.enable1);
    SetUpVoice(1, 23, kBase);
    platform::Ticks t = platform::Now();
    KeyOn(1, 23);
    AdvanceSamples(28 * 8);  // block 2 is at kBase + 32 .. + 47
    if (c.cores == 0) {
      EXPECT_TRUE(hits_.empty());
    } else {
      ASSERT_EQ(hits_.size(), 1u);
      EXPECT_EQ(hits_[0].cores, c.cores);
      EXPECT_EQ(hits_[0].at, BlockStart(t, 2));
    }
  }
}

TEST_F(IrqTest, FiresOnTimeFarAheadAndAtKeyOn) {
  // A long sample: the address lies well beyond the processor's look-ahead.
  const uint32_t blocks = 3000;
  // With no flags set, the voice runs straight through all 3000 blocks.
  std::vector<uint8_t> silent(16, 0);
  for (uint32_t b = 0; b < blocks; ++b) spu::WriteMemory(kBase + b * 16, silent.data(), 16);
  spu::SetCoreAddr(0, spu::CoreAddr::kIrq, kBase + 2500 * 16);
  spu::SetCoreAttr(0, spu::CoreAttr::kIrqEnable, 1);
  SetUpVoice(0, 0, kBase, 0x0c00);
  platform::Ticks t = platform::Now();
  KeyOn(0, 0);
  AdvanceTo(t + platform::kTicksPerSecond * 3);
  ASSERT_EQ(hits_.size(), 1u);
  // At 0x0c00 a block takes 28 x 4/3 samples: 2500 blocks start during sample 93333.
  uint64_t first = uint64_t(t) / spu::kTicksPerSample + 1;
  // The division rounds up, because the block is entered in the first sample that reaches it:
  // 286720000 / 3072 is 93333.3, which becomes 93334, and the 1 taken off gives 93333 samples
  // after the first.
  EXPECT_EQ(hits_[0].at, platform::Ticks(first + (2500 * 28 * 0x1000 + 0xbff) / 0xc00 - 1) * spu::kTicksPerSample);
  // An address in the first block fires at the key-on.
  spu::SetCoreAttr(0, spu::CoreAttr::kIrqEnable, 0);
  spu::SetCoreAddr(0, spu::CoreAddr::kIrq, kBase + 8);
  spu::SetCoreAttr(0, spu::CoreAttr::kIrqEnable, 1);
  platform::Ticks t2 = platform::Now();
  KeyOn(0, 0);
  AdvanceSamples(10);
  ASSERT_EQ(hits_.size(), 2u);
  // The key-on itself reaches the first block, so the hit carries the time of the call and not
  // that of the next sample.
  EXPECT_EQ(hits_[1].at, t2);
}

TEST(SpuDeathTest, ABadVoiceNumberHalts) {
  // Voice numbers end at 23 and core numbers at 1, so these are the first bad ones. The halt ends
  // the process, so each call runs in a child whose exit code and error output are checked.
  EXPECT_EXIT(spu::SetVoiceParam(0, 24, spu::VoiceParam::kPitch, 0x1000),
              ::testing::ExitedWithCode(platform::kHaltExitCode), "voice 24");
  EXPECT_EXIT(spu::SetSwitch(2, spu::Switch::kKeyOn, 1), ::testing::ExitedWithCode(platform::kHaltExitCode),
              "core 2");
}

}  // namespace
