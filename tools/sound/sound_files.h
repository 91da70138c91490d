// Writers of the shooter's sound files, for fixtures and sample-disc content: the stereo music
// streams (.VB: 16-byte ADPCM blocks of the left and the right channel alternating, no header)
// and the sound-effect bank "TQ_SE" (header, body and sequence in the machine's bank format).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundfiles {

// ADPCM blocks of one stream channel, encoded from 16-bit PCM (the last block padded with
// silence), with every flag byte 0: the stream player writes its own loop marks.
std::vector<uint8_t> EncodeStreamChannel(const int16_t* pcm, size_t count);

// Interleaves two channels of ADPCM blocks (the shorter one padded with silent blocks).
std::vector<uint8_t> MakeVbStream(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right);

// A stream of `bytes_per_channel` bytes a channel (rounded up to whole blocks): a sine tone of
// `left_hz` on the left and `right_hz` on the right (0: silence), at `amplitude`.
std::vector<uint8_t> MakeToneStream(uint32_t bytes_per_channel, double left_hz, double right_hz,
                                    int amplitude = 8000);

// The three files of an effect bank whose program n is a one-shot tone of `tone_hz[n]` lasting
// `samples` samples at 48 kHz (base note 60, pitch 0x1000).
struct SeBankFiles {
  std::vector<uint8_t> header, body, sequence;
};
SeBankFiles MakeSeBank(const std::vector<double>& tone_hz, uint32_t samples);

}  // namespace soundfiles
