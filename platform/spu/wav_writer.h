// A 16-bit PCM WAV file written as samples arrive; the header's sizes are completed on Close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace spu {

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter() { Close(); }

  // False when the file cannot be created.
  bool Open(const std::string& path, int sample_rate, int channels);
  bool IsOpen() const { return file_ != nullptr; }
  // Interleaved samples, `frames` of `channels` each.
  void Write(const int16_t* samples, size_t frames);
  // Completes the header and closes the file; nothing when none is open. False when a write
  // failed (a full disk, a file on a device that is gone).
  bool Close();

 private:
  std::FILE* file_ = nullptr;
  int channels_ = 0;
  uint64_t data_bytes_ = 0;
};

}  // namespace spu
