// The sound processor's state, shared by its modules: registers and mix (spu.cpp), voice
// playback (voice.cpp) and the transfer channels (transfer.cpp). Not for use outside platform/spu.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/core/hardware.h"
#include "platform/spu/adpcm.h"
#include "platform/spu/spu.h"

namespace spu::internal {

constexpr uint32_t kAddrMask = kMemSize - 1;

enum class EnvPhase { kOff, kAttack, kHold, kRelease };

struct Voice {
  uint16_t vol_left = 0;
  uint16_t vol_right = 0;
  uint16_t pitch = 0;
  uint16_t adsr1 = 0;
  uint16_t adsr2 = 0;
  int16_t level_left = 0;  // the volumes as they apply now
  int16_t level_right = 0;
  int32_t envelope = 0;  // 0 - 0x7fff
  EnvPhase phase = EnvPhase::kOff;
  uint32_t env_clock = 0;  // samples since the envelope last stepped (slow rates)
  uint32_t start = 0;
  uint32_t loop = 0;
  uint32_t current = 0;
  bool loop_written = false;  // the loop address was written since the last key-on
  bool active = false;
  int index = 0;         // sample of the current block now playing, 0-27
  uint32_t counter = 0;  // pitch phase, 0x1000 = one source sample
  AdpcmHistory history;
  int16_t decoded[kAdpcmBlockSamples] = {};
};

struct Core {
  Voice voices[kVoicesPerCore];
  uint32_t pitch_mod = 0, noise = 0, key_on = 0, key_off = 0, endx = 0;
  uint32_t mix_left = kVoiceMask, mix_effect_left = 0, mix_right = kVoiceMask, mix_effect_right = 0;
  uint16_t master_left = 0, master_right = 0;
  int16_t master_level_left = 0, master_level_right = 0;
  uint16_t effect_left = 0, effect_right = 0;
  uint16_t external_left = 0, external_right = 0;
  uint16_t input_left = 0, input_right = 0;
  int16_t input_level_left = 0, input_level_right = 0;
  uint32_t effect_start = 0, effect_end = 0, transfer_start = 0, irq_addr = 0;
  bool effect_enable = false, irq_enable = false, mute = false;
  int noise_clock = 0, spdif_mode = 0;
  bool irq_fired = false;  // fired since the enable was last set
  EffectAttr effect;
};

enum class JobKind { kVoice, kClear, kBlock };

struct Job {
  int id = 0;
  JobKind kind = JobKind::kVoice;
  TransferDir dir = TransferDir::kToSound;
  BlockMode mode = BlockMode::kOnce;
  uint32_t iop_addr = 0;
  uint32_t spu_addr = 0;
  uint32_t size = 0;
  bool started = false;
  uint64_t start_sample = 0;  // block transfers: the first sample they feed
  uint64_t halves_done = 0;   // looping block transfers
  platform::EventId event = 0;
};

struct Channel {
  std::deque<Job> jobs;  // the front one runs
  TransferHandler handler;
};

struct State {
  uint8_t* mem = nullptr;
  Core cores[kCores];
  Channel channels[kTransferChannels];
  uint64_t next_sample = 0;   // the first sample not yet produced (absolute: time / 1250)
  uint64_t first_sample = 0;  // next_sample at the last Reset
  uint32_t generation = 0;    // events of an earlier Reset do nothing
  int next_job_id = 1;
  int pending_irq = 0;  // cores whose IRQ fired and is not yet delivered
  // The plan and delivery events, at most one each for a point of time.
  bool delivery_scheduled = false;
  platform::Ticks delivery_at = 0;
  bool replan_scheduled = false;
  platform::Ticks replan_at = 0;
  platform::EventId wake_event = 0;
  bool wake_scheduled = false;
  IrqHandler irq_handler;
  OutputSink sink;
};

State& S();

// The first sample that a change made now affects.
inline uint64_t SampleAfterNow() { return uint64_t(platform::Now() / kTicksPerSample) + 1; }
inline platform::Ticks TimeOfSample(uint64_t sample) { return platform::Ticks(sample) * kTicksPerSample; }

int16_t FixedLevel(uint16_t value, int16_t current);  // a volume register's level

// Voices (voice.cpp).
void KeyOn(int core, int voice);
void KeyOff(int core, int voice);
void MoveVoice(int core, int voice, uint32_t addr);
// Produces the voice's next sample (before volume) and advances it.
int32_t StepVoice(int core, int voice);
// The first sample from `S().next_sample` within `horizon` samples at which a playing voice
// starts a block that holds an armed IRQ address; false when there is none.
bool PredictIrq(uint64_t horizon, uint64_t* sample);

// Sound memory accesses that the IRQ address watches.
void TouchMemory(uint32_t addr, uint32_t size);

// Transfers (transfer.cpp).
// The block-transfer input of a core for one sample; false when none plays.
bool BlockInput(int core, uint64_t sample, int16_t* left, int16_t* right);
void ResetTransfers();

// Mix and time (spu.cpp).
void SyncTo(uint64_t sample);  // produce every sample before `sample`
// Something changed that may move the next IRQ: plan the next wake-up once the running thread
// is done.
void Replan();

}  // namespace spu::internal
