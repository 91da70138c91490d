// Writers of the music-stream files the sound servers read, for fixtures and sample-disc
// content: IVB (stereo sound-processor ADPCM behind a 16-byte header) and WAVE (16-bit PCM
// behind the canonical 44-byte header).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace music {

// An IVB file: "BVII", the per-channel size (little-endian), the sample rate (big-endian),
// four zero bytes, then the left and the right channel's data. The shorter channel is padded
// with silent blocks to the longer one's size.
std::vector<uint8_t> MakeIvb(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right, uint32_t rate);

// ADPCM blocks of a channel for an IVB file: encoded from 16-bit PCM, with every flag byte 0
// (the stream server writes the loop marks itself; an end flag inside the data would stop its
// voice).
std::vector<uint8_t> EncodeIvbChannel(const int16_t* pcm, size_t count);

// A WAVE file: RIFF/WAVE, a 16-byte "fmt " chunk (PCM, `channels`, `rate`, 16 bits) and the
// "data" chunk, so the channel count sits at offset 22 and the data size at 40. `samples` are
// interleaved for two channels.
std::vector<uint8_t> MakeWave(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate);

}  // namespace music
