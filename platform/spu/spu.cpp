// The sound processor's registers, its mix in virtual time, the IRQ address and the WAV output.
#include "platform/spu/spu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/halt.h"
#include "platform/core/zeroed_memory.h"
#include "platform/spu/spu_internal.h"
#include "platform/spu/wav_writer.h"

namespace spu {
namespace internal {
namespace {

// How far ahead the IRQ look-ahead walks; with nothing found the processor wakes there and
// looks again.
constexpr uint64_t kLookAhead = 16384;
constexpr size_t kChunkFrames = 1024;

WavWriter& Wav() {
  static WavWriter wav;
  return wav;
}

void CheckCore(int core, const char* what) {
  if (core < 0 || core >= kCores) platform::Halt("spu: %s of core %d (0 or 1)", what, core);
}
void CheckVoice(int core, int voice, const char* what) {
  CheckCore(core, what);
  if (voice < 0 || voice >= kVoicesPerCore) platform::Halt("spu: %s of voice %d (0-23)", what, voice);
}

int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

// Event that hands raised interrupts to the handler as a mask, bit 0 for core 0 and bit 1 for core
// 1, so 3 means both. The flag and mask are cleared before the handler runs, so an interrupt
// raised from inside it gets a delivery of its own. An event from before a Reset carries an older
// generation and does nothing.
void Deliver(uint32_t generation) {
  State& s = S();
  if (generation != s.generation) return;
  s.delivery_scheduled = false;
  int cores = s.pending_irq;
  s.pending_irq = 0;
  if (cores && s.irq_handler) s.irq_handler(cores);
}

void Wake(uint32_t generation);

// Brings the mix up to now, then replaces the wake event with one at the sample where PredictIrq
// expects an interrupt. That event runs Plan again, whose Sync mixes on, so the mix gets there in
// time even when nothing else calls Sync.
void Plan(uint32_t generation) {
  State& s = S();
  if (generation != s.generation) return;
  s.replan_scheduled = false;
  Sync();
  if (s.wake_scheduled) platform::CancelEvent(s.wake_event);
  s.wake_scheduled = false;
  uint64_t at = 0;
  if (!PredictIrq(kLookAhead, &at)) {
    // With no hit in range, a wake at the end of the look-ahead is worth setting only if some
    // core's interrupt is armed and some voice is playing. Otherwise none is set, and the next
    // Replan looks again.
    bool armed = false, playing = false;
    for (const Core& c : s.cores) {
      armed |= c.irq_enable && !c.irq_fired;
      for (const Voice& v : c.voices) playing |= v.active;
    }
    if (!armed || !playing) return;
    at = s.next_sample + kLookAhead;
  }
  s.wake_event = platform::ScheduleAt(TimeOfSample(at), [generation] { Wake(generation); }, "spu voice");
  s.wake_scheduled = true;
}

// The event has already run, so the flag is cleared first to keep Plan from cancelling it.
void Wake(uint32_t generation) {
  State& s = S();
  if (generation != s.generation) return;
  s.wake_scheduled = false;
  Plan(generation);
}

// One sample of one core's mix, before its master volume.
void MixCore(int core, uint64_t sample, int32_t* left, int32_t* right) {
  Core& c = S().cores[core];
  int32_t l = 0, r = 0;
  for (int v = 0; v < kVoicesPerCore; ++v) {
    Voice& voice = c.voices[v];
    if (!voice.active) continue;
    // Every active voice is stepped, also one switched out of both sides, so that its position
    // moves on with time.
    int32_t out = StepVoice(core, v);
    // Levels are 15-bit fractions: 8000 at level 0x7ffe gives 7999.
    if (c.mix_left >> v & 1) l += (out * voice.level_left) >> 15;
    if (c.mix_right >> v & 1) r += (out * voice.level_right) >> 15;
  }
  int16_t in_l, in_r;
  if (BlockInput(core, sample, &in_l, &in_r)) {
    l += (int32_t(in_l) * c.input_level_left) >> 15;
    r += (int32_t(in_r) * c.input_level_right) >> 15;
  }
  // Mute is applied after the voices and block input have advanced, so unmuting picks up at the
  // current position, not where muting began.
  if (c.mute) {
    *left = *right = 0;
    return;
  }
  *left = (int32_t(Clamp16(l)) * c.master_level_left) >> 15;
  *right = (int32_t(Clamp16(r)) * c.master_level_right) >> 15;
}

}  // namespace

// Shared state, made on first use and kept for the life of the program. The mix counts from the
// sample after the moment of that first use.
State& S() {
  static State* state = [] {
    auto* st = new State;
    st->mem = platform::MapZeroed(kMemSize, "sound memory");
    st->next_sample = st->first_sample = SampleAfterNow();
    return st;
  }();
  return *state;
}

// Turns a volume register into a signed 16-bit level by doubling: 0x3fff gives 0x7ffe, nearly
// full, and 0x4000 gives -32768, full with the sign turned.
int16_t FixedLevel(uint16_t value, int16_t current) {
  if (value & 0x8000) return current;  // a sweep: not modelled, the level holds
  return int16_t(uint16_t(value << 1));
}

void TouchMemory(uint32_t addr, uint32_t size) {
  State& s = S();
  for (int k = 0; k < kCores; ++k) {
    Core& c = s.cores[k];
    // The unsigned difference covers both bounds: for addr 0x2000 an irq_addr of 0x1000 wraps to a
    // huge value and fails, and size 0 matches nothing.
    if (!c.irq_enable || c.irq_fired || c.irq_addr - addr >= size) continue;
    c.irq_fired = true;
    s.pending_irq |= 1 << k;
    // The handler is called from a scheduled event, not from inside the mix or a memory write.
    // Hits of both cores at the same virtual time share one event.
    if (!s.delivery_scheduled || s.delivery_at != platform::Now()) {
      s.delivery_scheduled = true;
      s.delivery_at = platform::Now();
      uint32_t generation = s.generation;
      platform::ScheduleAt(platform::Now(), [generation] { Deliver(generation); }, "spu irq");
    }
  }
}

// Mixes all samples before target and hands them on in pieces; 2500 samples go out as 1024, 1024
// and 452. A target already reached does nothing.
void SyncTo(uint64_t target) {
  State& s = S();
  int16_t buffer[kChunkFrames * 2];
  while (s.next_sample < target) {
    size_t n = size_t(std::min<uint64_t>(kChunkFrames, target - s.next_sample));
    for (size_t i = 0; i < n; ++i) {
      uint64_t sample = s.next_sample + i;
      int32_t l = 0, r = 0;
      for (int core = 0; core < kCores; ++core) {
        int32_t cl, cr;
        MixCore(core, sample, &cl, &cr);
        l += cl;
        r += cr;
      }
      // The cores are summed before clamping: 30000 + 10000 becomes 32767.
      buffer[2 * i] = Clamp16(l);
      buffer[2 * i + 1] = Clamp16(r);
    }
    // Advanced before the sink runs, so SamplesProduced asked from there counts this piece too.
    s.next_sample += n;
    if (s.sink) s.sink(buffer, n);
    Wav().Write(buffer, n);
  }
}

// Asks for a new interrupt prediction at the current virtual time. Further calls at that time are
// merged, and as Plan runs from an event it sees the register writes made before it, such as
// address, pitch and key-on together.
void Replan() {
  State& s = S();
  if (s.replan_scheduled && s.replan_at == platform::Now()) return;
  s.replan_scheduled = true;
  s.replan_at = platform::Now();
  uint32_t generation = s.generation;
  platform::ScheduleAt(platform::Now(), [generation] { Plan(generation); }, "spu plan");
}

}  // namespace internal

using namespace internal;

void Sync() { SyncTo(SampleAfterNow()); }

uint64_t SamplesProduced() { return S().next_sample - S().first_sample; }

// Clears sound memory, the cores and the queued transfers; the interrupt handler, the sink and an
// open WAV file stay in place. The Sync comes first so that samples due before the reset still
// reach the sink and the file.
void Reset() {
  State& s = S();
  Sync();
  // Only the wake event is kept by handle and can be cancelled; plan and delivery events are
  // disarmed by the generation step below.
  if (s.wake_scheduled) platform::CancelEvent(s.wake_event);
  ResetTransfers();
  platform::ClearZeroed(s.mem, kMemSize);
  for (Core& c : s.cores) c = Core{};
  for (Channel& ch : s.channels) ch.jobs.clear();
  ++s.generation;  // pending plan and delivery events now do nothing
  s.pending_irq = 0;
  s.delivery_scheduled = s.replan_scheduled = s.wake_scheduled = false;
  // Virtual time may have been set back (a new run): the mix starts again from now.
  s.next_sample = s.first_sample = SampleAfterNow();
}

// ---- Voices ----------------------------------------------------------------------------------

void SetVoiceParam(int core, int voice, VoiceParam param, uint16_t value) {
  CheckVoice(core, voice, "voice parameter");
  // Samples up to now are mixed with the old value before it changes; SetSwitch and SetCoreParam
  // sync for the same reason.
  Sync();
  Voice& v = S().cores[core].voices[voice];
  switch (param) {
    case VoiceParam::kVolumeLeft:
      v.vol_left = value;
      v.level_left = FixedLevel(value, v.level_left);
      break;
    case VoiceParam::kVolumeRight:
      v.vol_right = value;
      v.level_right = FixedLevel(value, v.level_right);
      break;
    case VoiceParam::kPitch: v.pitch = value; break;
    case VoiceParam::kAdsr1: v.adsr1 = value; break;
    case VoiceParam::kAdsr2: v.adsr2 = value; break;
    case VoiceParam::kEnvelope: v.envelope = value & 0x7fff; break;
    // Sets the running level alone; the volume register still reads back what was last written to
    // it.
    case VoiceParam::kVolumeLeftNow: v.level_left = int16_t(value); break;
    case VoiceParam::kVolumeRightNow: v.level_right = int16_t(value); break;
  }
  // Pitch sets how fast the voice walks through memory, and so when it reaches an interrupt
  // address.
  if (param == VoiceParam::kPitch) Replan();
}

uint16_t GetVoiceParam(int core, int voice, VoiceParam param) {
  CheckVoice(core, voice, "voice parameter");
  Sync();
  const Voice& v = S().cores[core].voices[voice];
  switch (param) {
    case VoiceParam::kVolumeLeft: return v.vol_left;
    case VoiceParam::kVolumeRight: return v.vol_right;
    case VoiceParam::kPitch: return v.pitch;
    case VoiceParam::kAdsr1: return v.adsr1;
    case VoiceParam::kAdsr2: return v.adsr2;
    case VoiceParam::kEnvelope: return uint16_t(v.envelope);
    case VoiceParam::kVolumeLeftNow: return uint16_t(v.level_left);
    case VoiceParam::kVolumeRightNow: return uint16_t(v.level_right);
  }
  return 0;
}

void SetVoiceAddr(int core, int voice, VoiceAddr which, uint32_t addr) {
  CheckVoice(core, voice, "voice address");
  Sync();
  Voice& v = S().cores[core].voices[voice];
  // Rounds down to a block start, since voices decode whole 16-byte blocks: 0x12345 becomes
  // 0x12340.
  addr &= kAddrMask & ~(kAdpcmBlockBytes - 1);
  switch (which) {
    case VoiceAddr::kStart: v.start = addr; break;
    case VoiceAddr::kLoop:
      v.loop = addr;
      v.loop_written = true;
      break;
    case VoiceAddr::kCurrent: MoveVoice(core, voice, addr); break;
  }
  Replan();
}

uint32_t GetVoiceAddr(int core, int voice, VoiceAddr which) {
  CheckVoice(core, voice, "voice address");
  Sync();
  const Voice& v = S().cores[core].voices[voice];
  switch (which) {
    case VoiceAddr::kStart: return v.start;
    case VoiceAddr::kLoop: return v.loop;
    case VoiceAddr::kCurrent: return v.current;
  }
  return 0;
}

bool VoicePlaying(int core, int voice) {
  CheckVoice(core, voice, "voice state");
  Sync();
  return S().cores[core].voices[voice].active;
}

// ---- Switches --------------------------------------------------------------------------------

void SetSwitch(int core, Switch which, uint32_t mask) {
  CheckCore(core, "switch");
  Sync();
  Core& c = S().cores[core];
  mask &= kVoiceMask;
  switch (which) {
    case Switch::kPitchMod: c.pitch_mod = mask; break;
    case Switch::kNoise: c.noise = mask; break;
    case Switch::kKeyOn:
      // The register keeps the last mask, and only its set bits act: 0x5 starts voices 0 and 2 and
      // leaves the others as they are.
      c.key_on = mask;
      for (int v = 0; v < kVoicesPerCore; ++v) {
        if (mask >> v & 1) KeyOn(core, v);
      }
      break;
    case Switch::kKeyOff:
      c.key_off = mask;
      for (int v = 0; v < kVoicesPerCore; ++v) {
        if (mask >> v & 1) KeyOff(core, v);
      }
      break;
    case Switch::kEndx: c.endx = mask; break;
    case Switch::kMixLeft: c.mix_left = mask; break;
    case Switch::kMixEffectLeft: c.mix_effect_left = mask; break;
    case Switch::kMixRight: c.mix_right = mask; break;
    case Switch::kMixEffectRight: c.mix_effect_right = mask; break;
  }
  // Of the switches only these start or stop voices, which can move the next interrupt.
  if (which == Switch::kKeyOn || which == Switch::kKeyOff) Replan();
}

uint32_t GetSwitch(int core, Switch which) {
  CheckCore(core, "switch");
  Sync();
  const Core& c = S().cores[core];
  switch (which) {
    case Switch::kPitchMod: return c.pitch_mod;
    case Switch::kNoise: return c.noise;
    case Switch::kKeyOn: return c.key_on;
    case Switch::kKeyOff: return c.key_off;
    case Switch::kEndx: return c.endx;
    case Switch::kMixLeft: return c.mix_left;
    case Switch::kMixEffectLeft: return c.mix_effect_left;
    case Switch::kMixRight: return c.mix_right;
    case Switch::kMixEffectRight: return c.mix_effect_right;
  }
  return 0;
}

// ---- Core ------------------------------------------------------------------------------------

void SetCoreParam(int core, CoreParam param, uint16_t value) {
  CheckCore(core, "core parameter");
  Sync();
  Core& c = S().cores[core];
  switch (param) {
    case CoreParam::kMasterLeft:
      c.master_left = value;
      c.master_level_left = FixedLevel(value, c.master_level_left);
      break;
    case CoreParam::kMasterRight:
      c.master_right = value;
      c.master_level_right = FixedLevel(value, c.master_level_right);
      break;
    case CoreParam::kEffectReturnLeft: c.effect_left = value; break;
    case CoreParam::kEffectReturnRight: c.effect_right = value; break;
    case CoreParam::kExternalInLeft: c.external_left = value; break;
    case CoreParam::kExternalInRight: c.external_right = value; break;
    case CoreParam::kInputLeft:
      c.input_left = value;
      c.input_level_left = int16_t(value);  // a plain signed level: 0x7fff full
      break;
    case CoreParam::kInputRight:
      c.input_right = value;
      c.input_level_right = int16_t(value);
      break;
    case CoreParam::kMasterLeftNow: c.master_level_left = int16_t(value); break;
    case CoreParam::kMasterRightNow: c.master_level_right = int16_t(value); break;
  }
}

uint16_t GetCoreParam(int core, CoreParam param) {
  CheckCore(core, "core parameter");
  // MixCore reads these values without changing them, so no Sync is needed.
  const Core& c = S().cores[core];
  switch (param) {
    case CoreParam::kMasterLeft: return c.master_left;
    case CoreParam::kMasterRight: return c.master_right;
    case CoreParam::kEffectReturnLeft: return c.effect_left;
    case CoreParam::kEffectReturnRight: return c.effect_right;
    case CoreParam::kExternalInLeft: return c.external_left;
    case CoreParam::kExternalInRight: return c.external_right;
    case CoreParam::kInputLeft: return c.input_left;
    case CoreParam::kInputRight: return c.input_right;
    case CoreParam::kMasterLeftNow: return uint16_t(c.master_level_left);
    case CoreParam::kMasterRightNow: return uint16_t(c.master_level_right);
  }
  return 0;
}

void SetCoreAddr(int core, CoreAddr which, uint32_t addr) {
  CheckCore(core, "core address");
  Sync();
  Core& c = S().cores[core];
  // Only masked, not rounded to a block: an interrupt address may lie inside one.
  addr &= kAddrMask;
  switch (which) {
    case CoreAddr::kEffectStart: c.effect_start = addr; break;
    case CoreAddr::kEffectEnd: c.effect_end = addr; break;
    case CoreAddr::kTransferStart: c.transfer_start = addr; break;
    case CoreAddr::kIrq: c.irq_addr = addr; break;
  }
  if (which == CoreAddr::kIrq) Replan();
}

uint32_t GetCoreAddr(int core, CoreAddr which) {
  CheckCore(core, "core address");
  const Core& c = S().cores[core];
  switch (which) {
    case CoreAddr::kEffectStart: return c.effect_start;
    case CoreAddr::kEffectEnd: return c.effect_end;
    case CoreAddr::kTransferStart: return c.transfer_start;
    case CoreAddr::kIrq: return c.irq_addr;
  }
  return 0;
}

void SetCoreAttr(int core, CoreAttr attr, int value) {
  CheckCore(core, "core attribute");
  Sync();
  Core& c = S().cores[core];
  switch (attr) {
    case CoreAttr::kEffectEnable: c.effect_enable = value != 0; break;
    case CoreAttr::kIrqEnable:
      c.irq_enable = value != 0;
      // Disabling re-arms: after an interrupt has fired, the attribute must go to 0 and back to 1
      // before that core can raise another.
      if (!c.irq_enable) c.irq_fired = false;
      break;
    case CoreAttr::kMute: c.mute = value != 0; break;
    case CoreAttr::kNoiseClock: c.noise_clock = value; break;
    case CoreAttr::kSpdifMode: c.spdif_mode = value; break;
  }
  if (attr == CoreAttr::kIrqEnable) Replan();
}

int GetCoreAttr(int core, CoreAttr attr) {
  CheckCore(core, "core attribute");
  const Core& c = S().cores[core];
  switch (attr) {
    case CoreAttr::kEffectEnable: return c.effect_enable;
    case CoreAttr::kIrqEnable: return c.irq_enable;
    case CoreAttr::kMute: return c.mute;
    case CoreAttr::kNoiseClock: return c.noise_clock;
    case CoreAttr::kSpdifMode: return c.spdif_mode;
  }
  return 0;
}

void SetEffectAttr(int core, const EffectAttr& attr) {
  CheckCore(core, "effect attributes");
  S().cores[core].effect = attr;
}

EffectAttr GetEffectAttr(int core) {
  CheckCore(core, "effect attributes");
  return S().cores[core].effect;
}

// ---- Memory ----------------------------------------------------------------------------------

void ReadMemory(uint32_t addr, void* dst, uint32_t size) {
  // Summed in 64 bits, as addr 0xffffffff plus size 2 would wrap to 1 in 32 bits and pass the
  // check.
  if (uint64_t(addr) + size > kMemSize) platform::Halt("spu: read of %u bytes at 0x%x outside sound memory", size, addr);
  Sync();
  std::memcpy(dst, S().mem + addr, size);
}

void WriteMemory(uint32_t addr, const void* src, uint32_t size) {
  if (uint64_t(addr) + size > kMemSize) platform::Halt("spu: write of %u bytes at 0x%x outside sound memory", size, addr);
  // Voices first decode the old bytes up to now; only later samples see the new ones.
  Sync();
  std::memcpy(S().mem + addr, src, size);
  if (size) TouchMemory(addr, size);
  // New block flags can change where a voice goes next, so the prediction is made again.
  Replan();
}

const uint8_t* MemoryBase() { return S().mem; }

// ---- Interrupts and output -------------------------------------------------------------------

void SetTransferHandler(int channel, TransferHandler handler) {
  if (channel < 0 || channel >= kTransferChannels) platform::Halt("spu: transfer handler of channel %d (0 or 1)", channel);
  S().channels[channel].handler = std::move(handler);
}

void SetIrqHandler(IrqHandler handler) { S().irq_handler = std::move(handler); }

void SetOutputSink(OutputSink sink) {
  // Samples up to now go to the old sink; the new one starts with the next.
  Sync();
  S().sink = std::move(sink);
}

bool OpenWav(const char* path) {
  // Mixed before opening, so the file begins at the moment of the call.
  Sync();
  return Wav().Open(path, kSampleRate, 2);
}

bool CloseWav() {
  // Mixes up to now while the file is still open, so it ends at the moment of the call.
  Sync();
  return Wav().Close();
}

}  // namespace spu
