// ADPCM decoding against a second decoder of the same format (ffmpeg's adpcm_psx), on a file
// made by our encoder; and the encoder's own fidelity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/spu/adpcm.h"
#include "tools/adpcm/adpcm_encoder.h"

namespace {

// Two seconds that exercise every filter and shift: a sweep, a loud low tone, noise, silence,
// a square wave near full scale and a fade.
std::vector<int16_t> TestSignal() {
  std::vector<int16_t> pcm;
  uint32_t seed = 12345;
  const double pi = std::acos(-1.0);
  for (int i = 0; i < 96000; ++i) {
    double t = i / 48000.0;
    double v = 0;
    if (i < 24000) {
      v = 12000 * std::sin(2 * pi * (50 + 4000 * t) * t);
    } else if (i < 36000) {
      v = 30000 * std::sin(2 * pi * 110 * t);
    } else if (i < 48000) {
      seed = seed * 1103515245 + 12345;
      v = double(int32_t(seed >> 16 & 0x7fff) - 0x4000);
    } else if (i < 60000) {
      v = 0;
    } else if (i < 72000) {
      v = ((i / 40) & 1) ? 32000 : -32000;
    } else {
      v = 20000 * std::sin(2 * pi * 440 * t) * (96000 - i) / 24000.0;
    }
    pcm.push_back(int16_t(std::lround(v)));
  }
  return pcm;
}

std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& blocks) {
  std::vector<int16_t> out;
  spu::AdpcmHistory h;
  for (size_t b = 0; b + spu::kAdpcmBlockBytes <= blocks.size(); b += spu::kAdpcmBlockBytes) {
    int16_t s[spu::kAdpcmBlockSamples];
    spu::DecodeAdpcmBlock(&blocks[b], s, h);
    out.insert(out.end(), s, s + spu::kAdpcmBlockSamples);
  }
  return out;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST(AdpcmTest, DecodesAsFfmpegDoesSampleForSample) {
  if (std::system("ffmpeg -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
  std::vector<int16_t> pcm = TestSignal();
  std::vector<uint8_t> blocks = adpcm::Encode(pcm.data(), pcm.size());
  std::vector<uint8_t> vag = adpcm::MakeVagFile(blocks, 48000, "spu-test");

  auto dir = std::filesystem::temp_directory_path() / ("spu_adpcm_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string in = (dir / "tone.vag").string(), out = (dir / "tone.raw").string();
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(vag.data()), std::streamsize(vag.size()));
  std::string cmd = "ffmpeg -v error -y -f vag -i " + in + " -f s16le -acodec pcm_s16le " + out;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<uint8_t> raw = ReadFile(out);
  std::filesystem::remove_all(dir);

  std::vector<int16_t> ours = DecodeAll(blocks);
  ASSERT_EQ(raw.size(), ours.size() * 2);
  size_t mismatches = 0, first = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    int16_t theirs = int16_t(raw[2 * i] | raw[2 * i + 1] << 8);
    if (theirs != ours[i] && mismatches++ == 0) first = i;
  }
  EXPECT_EQ(mismatches, 0u) << "first at sample " << first;
}

TEST(AdpcmTest, EncoderStaysCloseToItsInput) {
  std::vector<int16_t> pcm = TestSignal();
  std::vector<int16_t> dec = DecodeAll(adpcm::Encode(pcm.data(), pcm.size()));
  ASSERT_GE(dec.size(), pcm.size());
  double signal = 0, noise = 0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    signal += double(pcm[i]) * pcm[i];
    noise += double(pcm[i] - dec[i]) * (pcm[i] - dec[i]);
  }
  EXPECT_GT(10 * std::log10(signal / noise), 25.0);
  // Silence encodes as silence.
  for (size_t i = 48000; i < 60000; ++i) ASSERT_EQ(dec[i], 0) << i;
}

TEST(AdpcmTest, EncoderSetsTheFlagsVoicesFollow) {
  std::vector<int16_t> pcm(28 * 4, 1000);
  struct Case {
    adpcm::EncodeOptions options;
    std::vector<uint8_t> flags;
  } cases[] = {
      {{false, 0}, {0, 0, 0, spu::kAdpcmFlagEnd}},
      {{true, 0}, {6, 2, 2, 3}},
      {{true, 2}, {2, 2, 6, 3}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> blocks = adpcm::Encode(pcm.data(), pcm.size(), c.options);
    ASSERT_EQ(blocks.size(), 64u);
    for (size_t b = 0; b < 4; ++b) EXPECT_EQ(blocks[b * 16 + 1], c.flags[b]) << "block " << b;
  }
}

TEST(AdpcmTest, SamplesAndHistoryClampToSixteenBits) {
  // Filter 1 and shift 0: 7 x 4096 plus 60/64 of the last sample soon passes full scale; the
  // decoder holds at full scale instead of wrapping, and predicts from the clamped value.
  uint8_t block[16] = {0x10, 0};
  for (int i = 2; i < 16; ++i) block[i] = 0x77;
  spu::AdpcmHistory h;
  int16_t out[28];
  spu::DecodeAdpcmBlock(block, out, h);
  EXPECT_EQ(out[0], 28672);
  for (int n = 1; n < 28; ++n) ASSERT_EQ(out[n], 32767) << n;
  EXPECT_EQ(h.s1, 32767);
  // A negative prediction truncates toward zero: -1 x 60 / 64 is 0, not -1.
  uint8_t zeros[16] = {0x10, 0};
  spu::AdpcmHistory neg{-1, 0};
  spu::DecodeAdpcmBlock(zeros, out, neg);
  EXPECT_EQ(out[0], 0);
}

}  // namespace
