// Voice playback: key-on and key-off, the envelope, ADPCM blocks decoded as the voice reaches
// them, loop and end flags, ENDX, and the look-ahead that tells when a voice will reach the IRQ
// address.
#include <algorithm>

#include "platform/spu/spu_internal.h"

namespace spu::internal {
namespace {

// An envelope rate 0-127 as a step and a period: fast rates step every sample by a large
// amount, slow ones by a small amount every 2^n samples. Rate 127 never moves.
struct EnvRate {
  int32_t step = 0;
  uint32_t period = 1;
};

EnvRate RateOf(int rate, bool increase) {
  EnvRate r;
  if (rate >= 127) return r;
  int shift = rate >> 2;
  int32_t step = increase ? 7 - (rate & 3) : -8 + (rate & 3);
  if (shift < 11) {
    r.step = step * (1 << (11 - shift));
  } else {
    r.step = step;
    r.period = 1u << (shift - 11);
  }
  return r;
}

int AttackRate(const Voice& v) { return (v.adsr1 >> 8) & 0x7f; }
int ReleaseRate(const Voice& v) { return (v.adsr2 & 0x1f) << 2; }

void StepEnvelope(Voice& v) {
  if (v.phase != EnvPhase::kAttack && v.phase != EnvPhase::kRelease) return;
  bool attack = v.phase == EnvPhase::kAttack;
  EnvRate r = RateOf(attack ? AttackRate(v) : ReleaseRate(v), attack);
  if (r.step == 0) return;
  if (++v.env_clock < r.period) return;
  v.env_clock = 0;
  v.envelope += r.step;
  if (attack && v.envelope >= 0x7fff) {
    v.envelope = 0x7fff;
    v.phase = EnvPhase::kHold;  // decay and sustain are not modelled: the note holds at full
  } else if (!attack && v.envelope <= 0) {
    v.envelope = 0;
    v.phase = EnvPhase::kOff;
    v.active = false;
  }
}

uint8_t FlagsAt(uint32_t addr) { return S().mem[(addr + 1) & kAddrMask]; }

void LoadBlock(Voice& v) {
  TouchMemory(v.current, kAdpcmBlockBytes);
  if ((FlagsAt(v.current) & kAdpcmFlagLoopStart) && !v.loop_written) v.loop = v.current;
  DecodeAdpcmBlock(S().mem + v.current, v.decoded, v.history);
}

// The block just played is done: follow its flags. False when the voice has ended.
bool FinishBlock(Core& c, int voice, Voice& v) {
  uint8_t flags = FlagsAt(v.current);
  if (flags & kAdpcmFlagEnd) {
    c.endx |= 1u << voice;
    v.current = v.loop;
    if (!(flags & kAdpcmFlagRepeat)) {
      v.active = false;
      v.phase = EnvPhase::kOff;
      v.envelope = 0;
      return false;
    }
    return true;
  }
  v.current = (v.current + kAdpcmBlockBytes) & kAddrMask;
  return true;
}

uint32_t Pitch(const Voice& v) { return std::min<uint32_t>(v.pitch, kPitchMax); }

}  // namespace

void KeyOn(int core, int voice) {
  Core& c = S().cores[core];
  Voice& v = c.voices[voice];
  v.active = true;
  v.current = v.start;
  v.loop_written = false;
  v.history = AdpcmHistory{};
  v.index = 0;
  v.counter = 0;
  v.envelope = 0;
  v.env_clock = 0;
  v.phase = EnvPhase::kAttack;
  c.endx &= ~(1u << voice);
  LoadBlock(v);
}

void KeyOff(int core, int voice) {
  Voice& v = S().cores[core].voices[voice];
  if (v.active && v.phase != EnvPhase::kOff) {
    v.phase = EnvPhase::kRelease;
    v.env_clock = 0;
  }
}

void MoveVoice(int core, int voice, uint32_t addr) {
  Voice& v = S().cores[core].voices[voice];
  v.current = addr;
  if (v.active) {
    v.index = 0;
    LoadBlock(v);
  }
}

int32_t StepVoice(int core, int voice) {
  Core& c = S().cores[core];
  Voice& v = c.voices[voice];
  StepEnvelope(v);
  if (!v.active) return 0;
  int32_t out = (int32_t(v.decoded[v.index]) * v.envelope) >> 15;
  v.counter += Pitch(v);
  while (v.counter >= 0x1000) {
    v.counter -= 0x1000;
    if (++v.index == kAdpcmBlockSamples) {
      v.index = 0;
      if (!FinishBlock(c, voice, v)) break;
      LoadBlock(v);
    }
  }
  return out;
}

bool PredictIrq(uint64_t horizon, uint64_t* found) {
  State& s = S();
  bool armed[kCores];
  bool any_armed = false;
  for (int k = 0; k < kCores; ++k) {
    armed[k] = s.cores[k].irq_enable && !s.cores[k].irq_fired;
    any_armed |= armed[k];
  }
  if (!any_armed) return false;
  auto holds_irq = [&](uint32_t block) {
    for (int k = 0; k < kCores; ++k) {
      if (armed[k] && s.cores[k].irq_addr - block < kAdpcmBlockBytes) return true;
    }
    return false;
  };
  const uint64_t end = s.next_sample + horizon;
  bool any = false;
  uint64_t best = end;
  for (int core = 0; core < kCores; ++core) {
    for (int voice = 0; voice < kVoicesPerCore; ++voice) {
      const Voice& v = s.cores[core].voices[voice];
      uint32_t p = Pitch(v);
      if (!v.active || p == 0) continue;
      // Walk the blocks ahead as StepVoice will play them.
      uint32_t current = v.current, loop = v.loop, counter = v.counter;
      uint32_t need = uint32_t(kAdpcmBlockSamples - v.index);
      uint64_t at = s.next_sample;
      for (;;) {
        uint64_t n = (uint64_t(need) * 0x1000 - counter + p - 1) / p;
        uint64_t load = at + n - 1;  // the sample during which the next block starts
        if (load >= best) break;
        uint32_t rest = uint32_t(counter + n * p - uint64_t(need) * 0x1000);
        uint8_t flags = FlagsAt(current);
        if (flags & kAdpcmFlagEnd) {
          if (!(flags & kAdpcmFlagRepeat)) break;
          current = loop;
        } else {
          current = (current + kAdpcmBlockBytes) & kAddrMask;
        }
        if (holds_irq(current)) {
          best = load;
          any = true;
          break;
        }
        if ((FlagsAt(current) & kAdpcmFlagLoopStart) && !v.loop_written) loop = current;
        need = uint32_t(kAdpcmBlockSamples) - (rest >> 12);
        counter = rest & 0xfff;
        at = load + 1;
      }
    }
  }
  if (any) *found = best;
  return any;
}

}  // namespace spu::internal
