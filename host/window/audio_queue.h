// The sound processor's mix on its way to the audio device: the machine pushes each block as
// it is produced, the device's callback pulls what it plays. The queue is kept short: what is
// older than the limit is dropped (the host ran ahead), and a pull that finds too little plays
// silence for the rest (the host fell behind). Both are counted. Safe between two threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace window {

class AudioQueue {
 public:
  // `limit`: stereo samples kept at most.
  explicit AudioQueue(size_t limit) : limit_(limit) {}

  void Push(const int16_t* samples, size_t frames);  // interleaved left/right
  void Pull(int16_t* out, size_t frames);            // fills `frames` stereo samples

  struct Counts {
    uint64_t pushed = 0, played = 0, dropped = 0, silent = 0;  // stereo samples
  };
  Counts counts() const;
  size_t queued() const;

 private:
  mutable std::mutex mutex_;
  std::deque<int16_t> samples_;
  size_t limit_;
  Counts counts_;
};

}  // namespace window
