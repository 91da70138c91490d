// The mix as it leaves the processor: a tone written to a WAV file, volumes and dry-mix
// switches, and the lazy mix staying in step with virtual time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/spu/adpcm.h"
#include "platform/spu/spu.h"
#include "platform/spu/tests/spu_test_util.h"
#include "tools/adpcm/adpcm_encoder.h"

namespace {

using spu_test::AdvanceSamples;
using spu_test::AdvanceTo;

constexpr uint32_t kTone = 0x20000;

// One period of a 1 kHz sine at 48 kHz is 48 samples; 7 periods fill 12 blocks exactly.
void WriteTone(int16_t amplitude) {
  const double pi = std::acos(-1.0);
  // The tests play these 336 samples for far longer than the 7 ms they last, so the whole number
  // of periods matters: the last sample leads back to the first without a jump that would disturb
  // the peaks and crossings measured later.
  std::vector<int16_t> pcm(48 * 7);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(std::lround(amplitude * std::sin(2 * pi * double(i) / 48)));
  std::vector<uint8_t> blocks = adpcm::Encode(pcm.data(), pcm.size(), {true, 0});
  // A failed assertion returns from this helper only, so the calling test would carry on without
  // its tone.
  ASSERT_EQ(blocks.size(), 12u * 16);
  spu::WriteMemory(kTone, blocks.data(), uint32_t(blocks.size()));
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  // Little-endian. Each byte is widened to 32 bits before its shift, because a byte of 0x80 or
  // more moved up by 24 would not fit a signed int.
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Rising zero crossings of one side of interleaved stereo.
int RisingCrossings(const std::vector<int16_t>& s, int side) {
  int n = 0;
  // Starting at the side's second sample keeps i - 2 inside the vector. Only a step from below
  // zero to zero or above counts, so silence gives 0 and a run of zeros after a negative sample
  // counts once.
  for (size_t i = 2 + size_t(side); i < s.size(); i += 2) n += s[i - 2] < 0 && s[i] >= 0;
  return n;
}

class OutputTest : public spu_test::SpuTest {};

TEST_F(OutputTest, AToneGoesToTheWavFile) {
  WriteTone(20000);
  SetUpVoice(1, 4, kTone);
  spu::SetVoiceParam(1, 4, spu::VoiceParam::kVolumeRight, 0);  // left only
  std::string path = (std::filesystem::temp_directory_path() / ("spu_tone_" + std::to_string(::getpid()) + ".wav")).string();
  ASSERT_TRUE(spu::OpenWav(path.c_str()));
  KeyOn(1, 4);
  AdvanceTo(platform::Now() + platform::kTicksPerSecond / 2);
  spu::SetVoiceParam(1, 4, spu::VoiceParam::kPitch, 0x0800);  // an octave down
  AdvanceTo(platform::Now() + platform::kTicksPerSecond / 2);
  spu::CloseWav();

  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), {});
  std::filesystem::remove(path);
  // Guards the fixed header offsets read below, the last of which ends at byte 44.
  ASSERT_GE(b.size(), 44u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(U16(b, 20), 1);       // PCM
  EXPECT_EQ(U16(b, 22), 2);       // stereo
  EXPECT_EQ(U32(b, 24), 48000u);  // rate
  EXPECT_EQ(U16(b, 34), 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  uint32_t data = U32(b, 40);
  EXPECT_EQ(data, b.size() - 44);
  // The RIFF size leaves out the first 8 bytes of the file, so the 44-byte header adds only 36 to
  // the data size.
  EXPECT_EQ(U32(b, 4), data + 36);
  EXPECT_NEAR(double(data) / 4, 48000, 2);  // one second of stereo frames

  std::vector<int16_t> s(data / 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(U16(b, 44 + 2 * i));
  // 48000 interleaved values are 24000 frames, or half a second, so the split falls where the
  // pitch was changed.
  std::vector<int16_t> first(s.begin(), s.begin() + 48000), second(s.begin() + 48000, s.end());
  EXPECT_NEAR(RisingCrossings(first, 0), 500, 2);   // 1 kHz for half a second
  EXPECT_NEAR(RisingCrossings(second, 0), 250, 2);  // then 500 Hz
  double power = 0;
  int16_t right_peak = 0;
  for (size_t i = 0; i < s.size(); i += 2) {
    power += double(s[i]) * s[i];
    right_peak = std::max<int16_t>(right_peak, int16_t(std::abs(s[i + 1])));
  }
  // A sine's RMS is its peak over the square root of 2, here about 14142; the tolerance leaves
  // room for the attack and for coding error.
  EXPECT_NEAR(std::sqrt(power / double(s.size() / 2)), 20000 / std::sqrt(2.0), 250);  // the tone's level
  EXPECT_EQ(right_peak, 0);
}

TEST_F(OutputTest, VolumesMixSwitchesAndMuteShapeTheMix) {
  WriteTone(16000);
  // Every case writes all of these settings, so none carries over from the case before. The gains
  // are the expected peaks as fractions of 16000: a volume of 0x2000 is half of 0x4000 and gives
  // 8000, a master of 0x1000 gives 4000.
  struct Case {
    const char* name;
    uint16_t vol_left, vol_right, master_left;
    uint32_t mix_left;
    bool mute;
    double left_gain, right_gain;
  } cases[] = {
      {"full", 0x3fff, 0x3fff, 0x3fff, spu::kVoiceMask, false, 1.0, 1.0},
      {"half left", 0x2000, 0x3fff, 0x3fff, spu::kVoiceMask, false, 0.5, 1.0},
      {"inverted", 0x4000, 0x3fff, 0x3fff, spu::kVoiceMask, false, -1.0, 1.0},
      {"master quarter", 0x3fff, 0x3fff, 0x1000, spu::kVoiceMask, false, 0.25, 1.0},
      {"dry mix off", 0x3fff, 0x3fff, 0x3fff, 0, false, 0.0, 1.0},
      {"muted", 0x3fff, 0x3fff, 0x3fff, spu::kVoiceMask, true, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpVoice(0, 9, kTone);
    spu::SetVoiceParam(0, 9, spu::VoiceParam::kVolumeLeft, c.vol_left);
    spu::SetVoiceParam(0, 9, spu::VoiceParam::kVolumeRight, c.vol_right);
    spu::SetCoreParam(0, spu::CoreParam::kMasterLeft, c.master_left);
    spu::SetSwitch(0, spu::Switch::kMixLeft, c.mix_left);
    spu::SetCoreAttr(0, spu::CoreAttr::kMute, c.mute);
    platform::Ticks t = platform::Now();
    KeyOn(0, 9);
    AdvanceSamples(48 * 10);
    size_t i = IndexAfter(t) + 48;  // past the attack
    int16_t lmax = 0, lmin = 0, rmax = 0;
    // 48 samples are one whole period, so the window holds a crest and a trough whatever the
    // phase.
    for (int k = 0; k < 48; ++k) {
      lmax = std::max(lmax, left_[i + size_t(k)]);
      lmin = std::min(lmin, left_[i + size_t(k)]);
      rmax = std::max(rmax, right_[i + size_t(k)]);
    }
    EXPECT_NEAR(c.left_gain >= 0 ? lmax : -lmin, std::abs(c.left_gain) * 16000, 250);
    EXPECT_NEAR(rmax, c.right_gain * 16000, 250);
    // The peaks of an inverted sine look like those of a plain one, so the sign is proved sample
    // by sample against the right side, which is not inverted.
    if (c.left_gain < 0) {
      for (int k = 0; k < 48; ++k) ASSERT_NEAR(left_[i + size_t(k)], -right_[i + size_t(k)], 2) << k;
    }
    // The next case keys on the same voice, so this one gets 100 samples to release first.
    spu::SetSwitch(0, spu::Switch::kKeyOff, 1u << 9);
    AdvanceSamples(100);
  }
}

TEST_F(OutputTest, TheMixKeepsPaceWithVirtualTime) {
  uint64_t before = spu::SamplesProduced();
  platform::Ticks t = platform::Now();
  AdvanceTo(t + 1000 * spu::kTicksPerSample);
  spu::Sync();
  EXPECT_EQ(spu::SamplesProduced() - before, 1000u);
  AdvanceTo(platform::Now() + spu::kTicksPerSample / 2);
  spu::Sync();
  spu::Sync();
  // Sample n falls due at n sample times, so floor(now / T) + 1 samples are due by now. The half
  // step adds one or none depending on where t lay: from 10.7 T the clock ends at 1011.2 T and the
  // count is 1001, from 10.2 T it is 1000. The second Sync must add nothing, as time has not
  // moved.
  uint64_t expected = uint64_t(platform::Now()) / spu::kTicksPerSample + 1 - (uint64_t(t) / spu::kTicksPerSample + 1);
  EXPECT_EQ(spu::SamplesProduced() - before, expected);
}

}  // namespace
