#include "tools/adpcm/adpcm_encoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/spu/adpcm.h"

namespace adpcm {
namespace {

struct Trial {
  uint8_t nibbles[spu::kAdpcmBlockSamples];
  int64_t error;
};

// Quantises one block with a given filter and shift, one sample after the other, each nibble
// chosen against the decoder's own prediction. Clipping decodes are ruled out.
Trial Quantise(const int16_t* x, int filter, int shift, spu::AdpcmHistory h) {
  Trial t{};
  int32_t s1 = h.s1, s2 = h.s2;
  for (int n = 0; n < spu::kAdpcmBlockSamples; ++n) {
    int32_t pred = spu::AdpcmPredict(filter, s1, s2);
    // The nibble nearest the residual, and its neighbours (the shift rounds toward minus
    // infinity, so the nearest may be one off).
    int64_t guess = ((int64_t(x[n]) - pred) * (int64_t(1) << shift) + 2048) >> 12;
    int64_t best_err = std::numeric_limits<int64_t>::max();
    int best_nibble = 0;
    int32_t best_sample = 0;
    for (int64_t g = guess - 1; g <= guess + 1; ++g) {
      int nibble = int(std::clamp<int64_t>(g, -8, 7));
      int32_t unclamped = ((nibble * 4096) >> shift) + pred;
      if (unclamped < -32768 || unclamped > 32767) continue;
      int64_t d = int64_t(unclamped) - x[n];
      if (d * d < best_err) {
        best_err = d * d;
        best_nibble = nibble;
        best_sample = unclamped;
      }
    }
    if (best_err == std::numeric_limits<int64_t>::max()) {
      t.error = best_err;
      return t;
    }
    t.nibbles[n] = uint8_t(best_nibble & 0x0f);
    t.error += best_err;
    s2 = s1;
    s1 = best_sample;
  }
  return t;
}

}  // namespace

std::vector<uint8_t> Encode(const int16_t* pcm, size_t count, const EncodeOptions& options) {
  size_t blocks = std::max<size_t>(1, (count + spu::kAdpcmBlockSamples - 1) / spu::kAdpcmBlockSamples);
  std::vector<uint8_t> out(blocks * spu::kAdpcmBlockBytes, 0);
  spu::AdpcmHistory history;
  for (size_t b = 0; b < blocks; ++b) {
    int16_t x[spu::kAdpcmBlockSamples] = {};
    for (int n = 0; n < spu::kAdpcmBlockSamples; ++n) {
      size_t i = b * spu::kAdpcmBlockSamples + size_t(n);
      if (i < count) x[n] = pcm[i];
    }
    // Filter 0 with shift 12 never clips, so a choice always exists.
    Trial best{};
    best.error = std::numeric_limits<int64_t>::max();
    int best_filter = 0, best_shift = 12;
    // A loop-start block is reached from two places (the start and the loop's end), so it
    // takes filter 0, which does not depend on the samples before it.
    int filters = options.loop && b == options.loop_start_block ? 1 : spu::kAdpcmFilters;
    for (int filter = 0; filter < filters; ++filter) {
      for (int shift = 0; shift <= 12; ++shift) {
        Trial t = Quantise(x, filter, shift, history);
        if (t.error < best.error) {
          best = t;
          best_filter = filter;
          best_shift = shift;
        }
      }
    }
    uint8_t* block = &out[b * spu::kAdpcmBlockBytes];
    block[0] = uint8_t(best_filter << 4 | best_shift);
    for (int n = 0; n < spu::kAdpcmBlockSamples; n += 2) {
      block[2 + n / 2] = uint8_t(best.nibbles[n] | best.nibbles[n + 1] << 4);
    }
    uint8_t flags = 0;
    if (options.loop) {
      flags = spu::kAdpcmFlagRepeat;
      if (b == options.loop_start_block) flags |= spu::kAdpcmFlagLoopStart;
      if (b + 1 == blocks) flags |= spu::kAdpcmFlagEnd;
    } else if (b + 1 == blocks) {
      flags = spu::kAdpcmFlagEnd;
    }
    block[1] = flags;
    int16_t decoded[spu::kAdpcmBlockSamples];
    spu::DecodeAdpcmBlock(block, decoded, history);
  }
  return out;
}

std::vector<uint8_t> MakeVagFile(const std::vector<uint8_t>& blocks, uint32_t sample_rate, const std::string& name) {
  std::vector<uint8_t> file(48 + blocks.size(), 0);
  auto put_be = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
  };
  std::memcpy(file.data(), "VAGp", 4);
  put_be(4, 0x20);
  put_be(12, uint32_t(blocks.size()));
  put_be(16, sample_rate);
  std::memcpy(file.data() + 32, name.data(), std::min<size_t>(name.size(), 16));
  std::copy(blocks.begin(), blocks.end(), file.begin() + 48);
  return file;
}

}  // namespace adpcm
