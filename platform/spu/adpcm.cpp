/*
 * Turns 16-byte ADPCM blocks into 28 samples each, carrying the last two samples from block to
 * block in the caller's history so that the prediction runs on unbroken.
 */
#include "platform/spu/adpcm.h"

namespace spu {

const int kAdpcmFilterTable[kAdpcmFilters][2] = {
    {0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};

void DecodeAdpcmBlock(const uint8_t* block, int16_t* out, AdpcmHistory& history) {
  int filter = block[0] >> 4;
  int shift = block[0] & 0x0f;
  if (filter >= kAdpcmFilters) filter = 0;
  int32_t s1 = history.s1;
  int32_t s2 = history.s2;
  for (int n = 0; n < kAdpcmBlockSamples; ++n) {
    uint8_t byte = block[2 + n / 2];
    int32_t nibble = (n & 1) ? (byte >> 4) : (byte & 0x0f);
    // Sign-extends four bits: 15 becomes -1, 8 becomes -8.
    if (nibble >= 8) nibble -= 16;
    int32_t sample = DecodeAdpcmSample(nibble, shift, filter, s1, s2);
    out[n] = int16_t(sample);
    s2 = s1;
    s1 = sample;
  }
  history.s1 = s1;
  history.s2 = s2;
}

}  // namespace spu
