/*
 * Generates sine tones, encodes them as ADPCM and packs them either as an interleaved stereo
 * stream or as an effect bank. The stream path works in whole 16-byte blocks: the tone length is
 * chosen in blocks, encoded per channel with the flag bytes cleared, then woven left and right.
 * The bank path encodes the samples directly and leaves the encoder's flag bytes as they are.
 */
#include "tools/sound/sound_files.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/sound/bank.h"
#include "tools/adpcm/adpcm_encoder.h"

namespace soundfiles {
namespace {

constexpr size_t kBlock = 16;
constexpr size_t kSamplesPerBlock = 28;

std::vector<int16_t> Sine(size_t count, double hz, int amplitude) {
  std::vector<int16_t> pcm(count, 0);
  // Zero or a negative frequency gives silence of the full length, not an empty buffer.
  if (hz <= 0) return pcm;
  for (size_t i = 0; i < count; ++i)
    pcm[i] = int16_t(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / 48000.0));
  return pcm;
}

}  // namespace

std::vector<uint8_t> EncodeStreamChannel(const int16_t* pcm, size_t count) {
  std::vector<uint8_t> out = adpcm::Encode(pcm, count);
  // The flags are the second byte of a block; the shift and filter byte before them stays.
  for (size_t b = 0; b < out.size() / kBlock; ++b) out[b * kBlock + 1] = 0;
  return out;
}

namespace {

std::vector<uint8_t> Channel(size_t blocks, double hz, int amplitude) {
  std::vector<int16_t> pcm = Sine(blocks * kSamplesPerBlock, hz, amplitude);
  std::vector<uint8_t> out = EncodeStreamChannel(pcm.data(), pcm.size());
  // Fixes the length to the blocks asked for, whatever length the encoder returned.
  out.resize(blocks * kBlock, 0);
  return out;
}

}  // namespace

std::vector<uint8_t> MakeVbStream(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right) {
  // A partial last block counts as a whole one: 40 bytes give 3 blocks.
  size_t blocks = (std::max(left.size(), right.size()) + kBlock - 1) / kBlock;
  std::vector<uint8_t> out(blocks * 2 * kBlock, 0);
  for (size_t b = 0; b < blocks; ++b) {
    for (int ch = 0; ch < 2; ++ch) {
      const std::vector<uint8_t>& src = ch == 0 ? left : right;
      size_t from = b * kBlock;
      if (from >= src.size()) continue;
      size_t n = std::min(kBlock, src.size() - from);
      // Block b goes to slot 2b on the left and 2b + 1 on the right; the zero fill stands wherever
      // a source has run out.
      std::memcpy(out.data() + (2 * b + size_t(ch)) * kBlock, src.data() + from, n);
    }
  }
  return out;
}

std::vector<uint8_t> MakeToneStream(uint32_t bytes_per_channel, double left_hz, double right_hz, int amplitude) {
  size_t blocks = (bytes_per_channel + kBlock - 1) / kBlock;
  return MakeVbStream(Channel(blocks, left_hz, amplitude), Channel(blocks, right_hz, amplitude));
}

SeBankFiles MakeSeBank(const std::vector<double>& tone_hz, uint32_t samples) {
  std::vector<std::vector<uint8_t>> bodies;
  std::vector<sound::BankProgram> programs;
  for (double hz : tone_hz) {
    std::vector<int16_t> pcm = Sine(samples, hz, 12000);
    // Bodies and programs grow in step, so index n means the same tone in both.
    bodies.push_back(adpcm::Encode(pcm.data(), pcm.size()));
    sound::BankProgram p;
    p.pitch = 0x1000;
    p.base_note = 60;
    p.flags = 0;
    programs.push_back(p);
  }
  sound::BankFiles bank = sound::MakeBank(bodies, programs);
  return SeBankFiles{bank.header, bank.body, sound::MakeSequence(64)};
}

}  // namespace soundfiles
