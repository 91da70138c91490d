/*
 * Keeps interleaved 16-bit samples in a deque under one mutex, two elements to a stereo sample, so
 * sizes are halved for the counts. Push adds at the back and trims the front; Pull takes from the
 * front.
 */
#include "host/window/audio_queue.h"

#include <algorithm>

namespace window {

void AudioQueue::Push(const int16_t* samples, size_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  samples_.insert(samples_.end(), samples, samples + frames * 2);
  counts_.pushed += frames;
  size_t queued = samples_.size() / 2;
  if (queued > limit_) {
    // With a limit of 1000 and 900 queued, a push of 300 drops the oldest 200.
    size_t drop = queued - limit_;
    samples_.erase(samples_.begin(), samples_.begin() + std::ptrdiff_t(drop * 2));
    counts_.dropped += drop;
  }
}

void AudioQueue::Pull(int16_t* out, size_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t have = std::min(frames, samples_.size() / 2);
  std::copy_n(samples_.begin(), have * 2, out);
  samples_.erase(samples_.begin(), samples_.begin() + std::ptrdiff_t(have * 2));
  std::fill(out + have * 2, out + frames * 2, int16_t(0));
  counts_.played += have;
  counts_.silent += frames - have;
}

AudioQueue::Counts AudioQueue::counts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return counts_;
}

size_t AudioQueue::queued() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return samples_.size() / 2;
}

}  // namespace window
