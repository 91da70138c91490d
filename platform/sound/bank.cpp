/*
 * Builds sound banks in memory and plays their programs on the voices of core 0. MakeBank lays out
 * the records that ReadProgram later checks and unpacks; PlayProgram reads through it, picks a
 * voice and sets that voice up through the libsd calls. A shared counter stamps starts and
 * releases, so a caller that takes VoiceSerial right after PlayProgram can later ask VoiceSounding
 * whether the voice is still its own.
 */
#include "platform/sound/bank.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/iop_memory.h"
#include "platform/sound/libsd.h"
#include "platform/spu/adpcm.h"
#include "platform/spu/spu.h"

namespace sound {
namespace {

constexpr int kCore = 0;

struct VoiceUse {
  uint64_t serial = 0;
  uint64_t started = 0;  // order of starting, for stealing the oldest
};
VoiceUse g_voices[spu::kVoicesPerCore];
uint64_t g_serial = 0;

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); }
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) { std::memcpy(v.data() + at, &x, 2); }

}  // namespace

BankFiles MakeBank(const std::vector<std::vector<uint8_t>>& samples, const std::vector<BankProgram>& programs) {
  BankFiles f;
  size_t n = samples.size();
  f.header.assign(kBankHeaderBytes + n * kProgramBytes, 0);
  std::memcpy(f.header.data(), kBankMagic, 8);
  Put32(f.header, 8, 1);
  Put32(f.header, 12, uint32_t(n));
  for (size_t i = 0; i < n; ++i) {
    // Samples beyond the end of `programs` get the default record, and surplus programs are
    // ignored. The caller's offset and size are overwritten below.
    BankProgram p = i < programs.size() ? programs[i] : BankProgram{};
    p.offset = uint32_t(f.body.size());
    p.size = uint32_t(samples[i].size());
    size_t at = kBankHeaderBytes + i * kProgramBytes;
    Put32(f.header, at, p.offset);
    Put32(f.header, at + 4, p.size);
    Put16(f.header, at + 8, p.pitch);
    f.header[at + 10] = p.base_note;
    f.header[at + 11] = p.flags;
    f.body.insert(f.body.end(), samples[i].begin(), samples[i].end());
  }
  return f;
}

std::vector<uint8_t> MakeSequence(uint32_t size) {
  std::vector<uint8_t> s(std::max<uint32_t>(size, 8), 0);
  std::memcpy(s.data(), kBankMagic, 8);
  return s;
}

bool ReadProgram(uint32_t header_iop, int program, BankProgram* out, uint32_t body_size) {
  // Summed in 64 bits, so an address near the top of the 32-bit range cannot wrap round and pass.
  if (header_iop < iop::kReservedEnd || header_iop + uint64_t(kBankHeaderBytes) > iop::kMemSize) return false;
  const uint8_t* h = iop::Translate(header_iop, kBankHeaderBytes);
  if (std::memcmp(h, kBankMagic, 8) != 0) return false;
  uint32_t count;
  std::memcpy(&count, h + 12, 4);
  if (program < 0 || uint32_t(program) >= count) return false;
  uint64_t at = header_iop + uint64_t(kBankHeaderBytes) + uint64_t(program) * kProgramBytes;
  if (at + kProgramBytes > iop::kMemSize) return false;
  const uint8_t* r = iop::Translate(uint32_t(at), kProgramBytes);
  BankProgram p;
  std::memcpy(&p.offset, r, 4);
  std::memcpy(&p.size, r + 4, 4);
  std::memcpy(&p.pitch, r + 8, 2);
  p.base_note = r[10];
  p.flags = r[11];
  // `*out` is written only after this last check, so a failed read leaves it untouched.
  if (p.size < spu::kAdpcmBlockBytes || (body_size && uint64_t(p.offset) + p.size > body_size)) return false;
  *out = p;
  return true;
}

int PlayProgram(uint32_t header_iop, uint32_t body_spu, int program, int note, int velocity, int pan, int volume,
                uint32_t reserved) {
  BankProgram p;
  if (!ReadProgram(header_iop, program, &p)) return -1;
  if (uint64_t(body_spu) + p.offset + p.size > spu::kMemSize) return -1;
  int voice = -1;
  for (int v = 0; v < spu::kVoicesPerCore; ++v)
    if (!(reserved >> v & 1) && !spu::VoicePlaying(kCore, v)) {
      voice = v;
      break;
    }
  // No free voice: take the one with the lowest start stamp. Voices never started here hold 0 and
  // go first; if all are reserved, voice stays -1.
  if (voice < 0) {
    for (int v = 0; v < spu::kVoicesPerCore; ++v)
      if (!(reserved >> v & 1) && (voice < 0 || g_voices[v].started < g_voices[voice].started)) voice = v;
  }
  if (voice < 0) return -1;
  g_voices[voice].serial = ++g_serial;
  g_voices[voice].started = g_serial;
  // Twelve semitones double the pitch: 0x1000 at base note 60 becomes 0x2000 for note 72.
  double pitch = p.pitch * std::pow(2.0, (note - p.base_note) / 12.0);
  uint16_t pitch_word = uint16_t(std::clamp(pitch, 1.0, double(spu::kPitchMax)));
  // Velocity 64 at volume 255 gives 16383 x 64 / 127 = 8256.
  double level = 0x3fff * std::clamp(velocity, 0, 127) / 127.0 * std::clamp(volume, 0, 255) / 255.0;
  double right = std::clamp(pan, 0, 127) / 127.0;
  uint16_t e = sd::Voice(kCore, voice);
  // A stolen voice may still be playing, so it is keyed off before its registers change; key on
  // comes last, once pitch, volumes and start address are set.
  iop::sceSdSetSwitch(sd::kSwitchKeyOff | kCore, 1u << voice);
  // The nearer side stays at full level and only the other fades: pan 64 gives left 126/127 and
  // right 1, pan 127 gives left 0.
  iop::sceSdSetParam(e | sd::kVoiceVolumeLeft, uint16_t(level * std::min(1.0, 2 * (1 - right))));
  iop::sceSdSetParam(e | sd::kVoiceVolumeRight, uint16_t(level * std::min(1.0, 2 * right)));
  iop::sceSdSetParam(e | sd::kVoicePitch, pitch_word);
  iop::sceSdSetParam(e | sd::kVoiceAdsr1, 0x000f);
  iop::sceSdSetParam(e | sd::kVoiceAdsr2, 0x1fc0);
  iop::sceSdSetAddr(sd::kVoiceAddrStart + e, body_spu + p.offset);
  iop::sceSdSetSwitch(sd::kSwitchKeyOn | kCore, 1u << voice);
  return voice;
}

void ReleaseVoice(int voice) {
  if (voice < 0 || voice >= spu::kVoicesPerCore) return;
  iop::sceSdSetSwitch(sd::kSwitchKeyOff | kCore, 1u << voice);
  // A new serial makes VoiceSounding answer false at once, even while the release is still fading
  // out.
  g_voices[voice].serial = ++g_serial;
}

bool VoiceSounding(int voice, uint64_t serial) {
  if (voice < 0 || voice >= spu::kVoicesPerCore) return false;
  return g_voices[voice].serial == serial && spu::VoicePlaying(kCore, voice);
}

uint64_t VoiceSerial(int voice) {
  return (voice >= 0 && voice < spu::kVoicesPerCore) ? g_voices[voice].serial : 0;
}

}  // namespace sound
