/*
 * Writes a 44-byte header with zero data size, appends samples while counting their bytes, and at
 * the end seeks back to patch the two size fields. Open has to succeed before Write has any
 * effect, and the file's sizes are right only after Close.
 */
#include "platform/spu/wav_writer.h"

#include <cstring>
#include <vector>

namespace spu {
namespace {

void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
// Low half first, which gives the little-endian order RIFF needs on any host.
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xffff);
  Put16(p + 2, v >> 16);
}

constexpr size_t kHeaderBytes = 44;

void FillHeader(uint8_t* h, int sample_rate, int channels, uint32_t data_bytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36, plus the data.
  Put32(h + 4, 36 + data_bytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, uint32_t(channels));
  Put32(h + 24, uint32_t(sample_rate));
  // Bytes per second: 48000 Hz in stereo gives 48000 * 2 * 2 = 192000.
  Put32(h + 28, uint32_t(sample_rate * channels * 2));
  Put16(h + 32, uint32_t(channels * 2));
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data_bytes);
}

}  // namespace

bool WavWriter::Open(const std::string& path, int sample_rate, int channels) {
  // Completes a file still open from an earlier call, whose handle would otherwise be lost.
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  channels_ = channels;
  data_bytes_ = 0;
  uint8_t header[kHeaderBytes];
  FillHeader(header, sample_rate, channels, 0);
  // The rate is kept in the header already; Close rewrites only the sizes.
  std::fwrite(header, 1, kHeaderBytes, file_);
  return true;
}

void WavWriter::Write(const int16_t* samples, size_t frames) {
  if (!file_ || frames == 0) return;
  size_t count = frames * size_t(channels_);
  std::vector<uint8_t> bytes(count * 2);
  for (size_t i = 0; i < count; ++i) Put16(&bytes[i * 2], uint16_t(samples[i]));
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
  data_bytes_ += bytes.size();
}

bool WavWriter::Close() {
  if (!file_) return true;
  // A RIFF file holds at most 4 GB; a longer run keeps the sizes at their limit.
  uint32_t data = data_bytes_ > 0xffffffd0u ? 0xffffffd0u : uint32_t(data_bytes_);
  uint8_t sizes[4];
  Put32(sizes, 36 + data);
  std::fseek(file_, 4, SEEK_SET);
  std::fwrite(sizes, 1, 4, file_);
  Put32(sizes, data);
  std::fseek(file_, 40, SEEK_SET);
  std::fwrite(sizes, 1, 4, file_);
  bool ok = std::ferror(file_) == 0;
  // fclose flushes buffered data and can fail itself, so it is called first in the expression,
  // whatever ok holds.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}

}  // namespace spu
