// Encoder for the sound processor's 4-bit ADPCM, for fixtures and sample-disc content: 16-bit
// PCM in, 16-byte blocks of 28 samples out, with the loop and end flags that the voices follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace adpcm {

struct EncodeOptions {
  // Loop: the loop-start block carries loop start (with repeat), every other block repeat, and
  // the last block end with repeat, so a voice plays the tail again and again. Otherwise the
  // last block carries end alone and the voice stops after it. The loop-start block is coded
  // with filter 0, so that it decodes the same whether reached from the start or the loop end.
  bool loop = false;
  size_t loop_start_block = 0;
};

// Encodes `count` samples; the last block is padded with silence. Each block takes the filter
// and shift that decode closest to the input (never clipping), starting from the decoder's
// state after the blocks before it, so encoding and decoding stay in step.
std::vector<uint8_t> Encode(const int16_t* pcm, size_t count, const EncodeOptions& options = {});

// A mono ".vag"-style file: the 48-byte header ("VAGp", version 0x20, data size and sample rate
// big-endian, a name of up to 16 bytes) followed by the blocks.
std::vector<uint8_t> MakeVagFile(const std::vector<uint8_t>& blocks, uint32_t sample_rate, const std::string& name);

}  // namespace adpcm
