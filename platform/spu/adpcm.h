// The sound processor's 4-bit ADPCM: 16-byte blocks of 28 samples.
//
// Byte 0 holds the filter (bits 4-7) and the shift (bits 0-3); byte 1 the flags; bytes 2-15 the
// 28 nibbles, low nibble first. A sample is the signed nibble shifted to the top of a 16-bit word
// and right by `shift`, plus the filter's prediction from the two previous samples.
#pragma once

#include <cstdint>

namespace spu {

constexpr uint32_t kAdpcmBlockBytes = 16;
constexpr int kAdpcmBlockSamples = 28;
constexpr int kAdpcmFilters = 5;

// Flag byte (byte 1 of a block).
constexpr uint8_t kAdpcmFlagEnd = 0x01;        // after this block: jump to the loop address
constexpr uint8_t kAdpcmFlagRepeat = 0x02;     // with End: keep playing from the loop address
constexpr uint8_t kAdpcmFlagLoopStart = 0x04;  // this block's address becomes the loop address

// Prediction coefficients, in 64ths, for the previous and the one before it.
extern const int kAdpcmFilterTable[kAdpcmFilters][2];

// The decoder's memory: the last two samples.
struct AdpcmHistory {
  int32_t s1 = 0;
  int32_t s2 = 0;
};

// The filter's prediction from the previous sample s1 and the one before, s2, truncated
// toward zero.
inline int32_t AdpcmPredict(int filter, int32_t s1, int32_t s2) {
  return (s1 * kAdpcmFilterTable[filter][0] + s2 * kAdpcmFilterTable[filter][1]) / 64;
}

// One sample: the signed nibble (-8..7) at the top of a 16-bit word shifted right by `shift`
// (0-15), plus the prediction; the result is clamped to 16 bits.
inline int32_t DecodeAdpcmSample(int32_t nibble, int shift, int filter, int32_t s1, int32_t s2) {
  int32_t sample = ((nibble * 4096) >> shift) + AdpcmPredict(filter, s1, s2);
  return sample < -32768 ? -32768 : sample > 32767 ? 32767 : sample;
}

// Decodes one block into 28 samples and updates the history. A filter number above 4 is
// taken as filter 0.
void DecodeAdpcmBlock(const uint8_t* block, int16_t* out, AdpcmHistory& history);

}  // namespace spu
