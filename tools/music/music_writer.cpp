/*
 * Builds two sound file images in memory, each as a byte vector returned to the caller. MakeIvb
 * joins two ADPCM channels, which EncodeIvbChannel can prepare from PCM, while MakeWave takes raw
 * samples and needs no encoding step. The small Put helpers append at the end, so the order of
 * calls is the file layout.
 */
#include "tools/music/music_writer.h"

#include <algorithm>
#include <cstring>

#include "tools/adpcm/adpcm_encoder.h"

namespace music {
namespace {

void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void PutTag(std::vector<uint8_t>& v, const char* tag) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(tag[i]));
}

}  // namespace

std::vector<uint8_t> MakeIvb(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right, uint32_t rate) {
  size_t size = std::max(left.size(), right.size());
  // Rounds up to whole 16-byte blocks: channels of 40 and 16 bytes both get 48, making a 112-byte
  // file.
  size = (size + 15) & ~size_t(15);
  std::vector<uint8_t> out;
  PutTag(out, "BVII");
  Put32(out, uint32_t(size));
  // High byte first, unlike the size field above.
  for (int i = 3; i >= 0; --i) out.push_back(uint8_t(rate >> (8 * i)));
  Put32(out, 0);
  // Zero-fills both channel areas, so the copies below leave the padding in place.
  out.resize(16 + 2 * size, 0);
  if (!left.empty()) std::memcpy(out.data() + 16, left.data(), left.size());
  if (!right.empty()) std::memcpy(out.data() + 16 + size, right.data(), right.size());
  return out;
}

std::vector<uint8_t> EncodeIvbChannel(const int16_t* pcm, size_t count) {
  std::vector<uint8_t> blocks = adpcm::Encode(pcm, count);
  // The flag is the second byte of each 16-byte block.
  for (size_t i = 1; i < blocks.size(); i += 16) blocks[i] = 0;
  return blocks;
}

std::vector<uint8_t> MakeWave(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate) {
  uint32_t data = uint32_t(samples.size() * 2);
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // Counts everything after this field: 4 for the form tag, 24 for the format chunk, 8 for the
  // data chunk's header, then the samples. 100 samples give 236.
  Put32(out, 36 + data);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, channels);
  Put32(out, rate);
  Put32(out, rate * channels * 2);
  Put16(out, uint16_t(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, data);
  size_t at = out.size();
  out.resize(at + data);
  if (data) std::memcpy(out.data() + at, samples.data(), data);
  return out;
}

}  // namespace music
