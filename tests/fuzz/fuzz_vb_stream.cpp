// Music streams as they reach the sound processor (the shooter's .VB files, the channels of the
// racer's IVB files): ADPCM blocks with any shift, filter and flags, played by two voices from a
// stream buffer in sound memory for a sixteenth of a second. The first two bytes give the pitch.
#include <cstring>

#include "platform/core/hardware.h"
#include "platform/spu/spu.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr uint32_t kBuffer = 0x5000;  // where a stream's chunks sit in sound memory
constexpr size_t kMaxStream = 0x10000;

void AdvanceSamples(uint64_t n) {
  const platform::Ticks t = platform::Now() + platform::Ticks(n) * spu::kTicksPerSample;
  bool reached = false;
  platform::ScheduleAt(t, [&] { reached = true; }, "fuzz clock");
  while (!reached) platform::FireNextEvent();
  spu::Sync();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > kMaxStream + 2) return 0;
  fuzz::Begin();
  fuzz::Guard([&] {
    while (platform::FireNextEvent()) {
    }
    spu::SetIrqHandler([](int) {});
    spu::Reset();
    const uint16_t pitch = uint16_t(data[0] | data[1] << 8);
    const uint32_t bytes = uint32_t(size - 2);
    spu::WriteMemory(kBuffer, data + 2, bytes);
    for (int voice = 0; voice < 2; ++voice) {
      spu::SetVoiceParam(0, voice, spu::VoiceParam::kVolumeLeft, 0x3fff);
      spu::SetVoiceParam(0, voice, spu::VoiceParam::kVolumeRight, 0x3fff);
      spu::SetVoiceParam(0, voice, spu::VoiceParam::kPitch, pitch);
      spu::SetVoiceAddr(0, voice, spu::VoiceAddr::kStart, kBuffer + voice * (bytes / 2 & ~15u));
    }
    spu::SetCoreAddr(0, spu::CoreAddr::kIrq, kBuffer + (bytes / 2 & ~15u));
    spu::SetCoreAttr(0, spu::CoreAttr::kIrqEnable, 1);
    spu::SetSwitch(0, spu::Switch::kKeyOn, 3);
    AdvanceSamples(spu::kSampleRate / 16);
    spu::SetSwitch(0, spu::Switch::kKeyOff, 3);
    AdvanceSamples(64);
    spu::SetIrqHandler({});
    spu::Reset();
  });
  return 0;
}
