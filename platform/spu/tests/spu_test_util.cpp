/*
 * Runs the sound processor on virtual time and records the mix it produces. SetUp empties the
 * event queue, resets the processor and installs a sink that splits each stereo frame into left_
 * and right_; a test then keys voices on and advances time before it reads those vectors.
 * IndexAfter turns a time into a position in them through first_, which is fixed before capture
 * begins.
 */
#include "platform/spu/tests/spu_test_util.h"

#include <cmath>

#include "platform/spu/adpcm.h"

namespace spu_test {

void AdvanceTo(platform::Ticks t) {
  bool reached = false;
  // The event holds a reference to the local flag, which is sound because the loop below does not
  // return until the event has fired.
  platform::ScheduleAt(t, [&] { reached = true; }, "test clock");
  while (!reached) platform::FireNextEvent();
  spu::Sync();
}

void AdvanceSamples(uint64_t n) { AdvanceTo(platform::Now() + platform::Ticks(n) * spu::kTicksPerSample); }

void Drain() {
  while (platform::FireNextEvent()) {
  }
}

std::vector<uint8_t> LevelBlock(int level, uint8_t flags) {
  std::vector<uint8_t> b(spu::kAdpcmBlockBytes, 0);
  b[0] = 0x00;  // filter 0, shift 0: a nibble n decodes to n * 4096
  b[1] = flags;
  // Negative levels keep their low four bits, so -3 becomes 0xd and each data byte 0xdd; 14 such
  // bytes make the 28 samples.
  uint8_t nibble = uint8_t(level & 0x0f);
  for (int i = 2; i < 16; ++i) b[size_t(i)] = uint8_t(nibble | nibble << 4);
  return b;
}

int LevelOf(int16_t sample) { return int(std::lround(sample / 4096.0)); }

void SpuTest::SetUp() {
  Drain();
  spu::SetTransferHandler(0, {});
  spu::SetTransferHandler(1, {});
  spu::SetIrqHandler({});
  spu::Reset();
  for (int core = 0; core < spu::kCores; ++core) {
    spu::SetCoreParam(core, spu::CoreParam::kMasterLeft, 0x3fff);
    spu::SetCoreParam(core, spu::CoreParam::kMasterRight, 0x3fff);
  }
  first_ = (uint64_t(platform::Now()) / spu::kTicksPerSample) + 1;
  spu::SetOutputSink([this](const int16_t* s, size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
      left_.push_back(s[2 * i]);
      right_.push_back(s[2 * i + 1]);
    }
  });
}

void SpuTest::TearDown() {
  // The sink captured this fixture, so it is removed before the object goes away.
  spu::SetOutputSink({});
  spu::SetTransferHandler(0, {});
  spu::SetTransferHandler(1, {});
  spu::SetIrqHandler({});
  spu::Reset();
  Drain();
}

void SpuTest::SetUpVoice(int core, int voice, uint32_t start, uint16_t pitch) {
  spu::SetVoiceParam(core, voice, spu::VoiceParam::kVolumeLeft, 0x3fff);
  spu::SetVoiceParam(core, voice, spu::VoiceParam::kVolumeRight, 0x3fff);
  spu::SetVoiceParam(core, voice, spu::VoiceParam::kPitch, pitch);
  spu::SetVoiceParam(core, voice, spu::VoiceParam::kAdsr1, 0x000f);
  spu::SetVoiceParam(core, voice, spu::VoiceParam::kAdsr2, 0x1fc0);
  spu::SetVoiceAddr(core, voice, spu::VoiceAddr::kStart, start);
}

size_t SpuTest::IndexAfter(platform::Ticks t) const {
  return size_t(uint64_t(t) / spu::kTicksPerSample + 1 - first_);
}

}  // namespace spu_test
