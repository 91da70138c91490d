// Helpers shared by the sound processor's tests: a clean processor per test, virtual time
// advanced to a point, a capture of the mix, and ADPCM blocks with a recognisable level.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/core/hardware.h"
#include "platform/spu/spu.h"

namespace spu_test {

// Fires events until virtual time reaches `t` (events due at `t` included), then brings the
// mix up to it.
void AdvanceTo(platform::Ticks t);
// The same, by a number of samples from now.
void AdvanceSamples(uint64_t n);
// Fires every pending event.
void Drain();

// A block whose 28 samples all decode to `level` x 4096 (level -8..7) with the given flags.
std::vector<uint8_t> LevelBlock(int level, uint8_t flags);
// The level (sample / 4096, rounded) a mixed sample stands for.
int LevelOf(int16_t sample);

// A processor in its power-on state, with both masters and the captured mix at full scale.
class SpuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Sets voice (core, voice) up at full volume on both sides.
  void SetUpVoice(int core, int voice, uint32_t start, uint16_t pitch = spu::kPitchNative);
  void KeyOn(int core, int voice) { spu::SetSwitch(core, spu::Switch::kKeyOn, 1u << voice); }
  // Left samples of the mix captured since SetUp (or the last Clear).
  std::vector<int16_t> left_;
  std::vector<int16_t> right_;
  // Absolute index of left_[0].
  uint64_t first_ = 0;
  // The index in left_ of the first sample after time `t`.
  size_t IndexAfter(platform::Ticks t) const;
};

}  // namespace spu_test
