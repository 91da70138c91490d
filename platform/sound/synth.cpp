/*
 * Models three sound modules as bookkeeping in one shared State, with real voices used only for
 * effects that have a bank. An effect message goes through PutMessage, which stops the same effect
 * if it is sounding, starts a voice when a bank header is known, and adds an entry to the effect
 * list. Nothing runs in the background: lengths are checked against the virtual clock when a tick,
 * a query or another call looks at the lists. Each module's Init has to come before the calls that
 * check its up flag, and a bank or sequence has to be loaded before a port can use it.
 */
#include "platform/sound/synth.h"

#include <cstring>
#include <functional>

#include "platform/core/iop_memory.h"
#include "platform/sound/bank.h"
#include "platform/sound/libsd.h"

namespace sound {
namespace {

// `body` is a sound-memory address and `header` an I/O-memory address. A loaded port has a nonzero
// header, since sceHSyn_Load refuses 0, so PutMessage can use 0 to mean that no bank was given.
struct SynthPort {
  bool loaded = false;
  uint32_t body = 0, header = 0;
  uint16_t volume = 0;
};

// `playing` can lag behind the clock: a sequence that has run its length stays marked until
// UpdateSequences runs, so call that before reading the flag.
struct SeqPort {
  bool loaded = false;
  uint32_t data = 0;
  int selected = 0;
  uint32_t location = 0;
  bool playing = false;
  platform::Ticks started = 0;
};

// Whether calls are recorded (kept apart from the state, which a reset replaces).
bool g_recording = false;

struct State {
  std::vector<ModuleCall> calls;
  platform::Ticks effect_length = 0;
  platform::Ticks sequence_length = 0;
  // modhsyn
  bool hsyn_up = false;
  int hsyn_inputs = 0;
  uint32_t tick_usec = 0;
  SynthPort synth[iop::kSynthPorts];
  // One voice mask per core. The core 0 mask is handed to PlayProgram for each effect that has a
  // bank.
  uint32_t reserved[2] = {0, 0};
  int output_mode = 0;
  int max_voices = 0;
  // modsein
  bool sein_up = false;
  int sein_ports = 0;
  std::vector<SoundingEffect> effects;
  // modmidi
  bool midi_up = false;
  // Borrowed from the caller of sceMidi_Init and written to by UpdateSequences, so it must stay
  // alive until another Init or a reset replaces it.
  iop::MidiEnv* midi_env = nullptr;
  SeqPort seq[iop::kSynthPorts];
};

State& S() {
  static State s;
  return s;
}

// A length of 0 means no limit. With a length of 100, something started at 1000 has expired from
// 1100 on, that tick included.
bool Expired(platform::Ticks start, platform::Ticks length) {
  return length > 0 && platform::Now() - start >= length;
}

// An effect without a voice can only end by length or by being stopped. One with a voice also ends
// with its sample; the serial tells its own use of the voice from a later one by another effect.
bool Sounding(const SoundingEffect& e) {
  if (Expired(e.start, S().effect_length)) return false;
  return e.voice < 0 || VoiceSounding(e.voice, e.serial);
}

void DropExpiredEffects() {
  State& s = S();
  std::erase_if(s.effects, [&](const SoundingEffect& e) {
    if (Sounding(e)) return false;
    // An effect that ran out of time may still hold its voice. The serial check avoids releasing a
    // voice that has since been given to another effect.
    if (e.voice >= 0 && VoiceSounding(e.voice, e.serial)) ReleaseVoice(e.voice);
    return true;
  });
}

void StopEffects(const std::function<bool(const SoundingEffect&)>& which) {
  std::erase_if(S().effects, [&](const SoundingEffect& e) {
    if (!which(e)) return false;
    if (e.voice >= 0 && VoiceSounding(e.voice, e.serial)) ReleaseVoice(e.voice);
    return true;
  });
}

// Drops ended effects first, so a match is still sounding. The pointer leads into the effect
// vector and is valid only until an effect is added or removed.
SoundingEffect* FindEffect(int port, uint32_t id) {
  DropExpiredEffects();
  for (auto& e : S().effects)
    if (e.port == port && e.effect_id == id) return &e;
  return nullptr;
}

void UpdateSequences() {
  State& s = S();
  for (int p = 0; p < iop::kSynthPorts; ++p) {
    SeqPort& q = s.seq[p];
    if (q.playing && Expired(q.started, s.sequence_length)) q.playing = false;
    // The status word belongs to the caller, so only the play bit is changed and the other bits
    // are kept. Null port records are skipped.
    if (s.midi_env && p < s.midi_env->port_count && s.midi_env->ports[p]) {
      uint32_t& st = s.midi_env->ports[p]->status;
      st = q.playing ? (st | iop::kMidiPlayBit) : (st & ~iop::kMidiPlayBit);
    }
  }
}

bool GoodSynthPort(int port) { return S().hsyn_up && port >= 0 && port < iop::kSynthPorts; }
// The limit is the environment's own port count. Init refuses counts above kSynthPorts, which
// keeps accepted ports inside the `seq` array as long as the count is not raised afterwards.
bool GoodSeqPort(int port) {
  State& s = S();
  return s.midi_up && s.midi_env && port >= 0 && port < s.midi_env->port_count;
}

}  // namespace

void RecordCalls(bool on) { g_recording = on; }
const std::vector<ModuleCall>& Calls() { return S().calls; }
void ClearCalls() { S().calls.clear(); }
// The exported functions that record do so before checking their arguments, so refused calls
// appear in the record too.
void RecordCall(const char* module, int function, std::vector<int64_t> args) {
  if (!g_recording) return;
  S().calls.push_back(ModuleCall{module, function, std::move(args), platform::Now()});
}
std::vector<ModuleCall> CallsOf(const std::string& module, int function) {
  std::vector<ModuleCall> out;
  for (const auto& c : S().calls)
    if (c.module == module && c.function == function) out.push_back(c);
  return out;
}

void SetEffectLength(platform::Ticks length) { S().effect_length = length; }
void SetSequenceLength(platform::Ticks length) { S().sequence_length = length; }

std::vector<SoundingEffect> SoundingEffects() {
  DropExpiredEffects();
  return S().effects;
}

void ResetSynthModules() {
  State& s = S();
  // Assigning a fresh State would wipe the record and the configured lengths, so they are taken
  // out first and put back afterwards.
  std::vector<ModuleCall> calls = std::move(s.calls);
  platform::Ticks el = s.effect_length, sl = s.sequence_length;
  s = State{};
  s.calls = std::move(calls);
  s.effect_length = el;
  s.sequence_length = sl;
}

}  // namespace sound

namespace iop {

using sound::RecordCall;
using sound::S;

// ---- modhsyn ----------------------------------------------------------------------------------

int sceHSyn_Init(const HSynEnv* env, uint32_t tick_usec) {
  RecordCall("modhsyn", 4, {env ? env->input_count : -1, tick_usec});
  if (!env || env->input_count < 0 || env->input_count > kSynthPorts) return -1;
  auto& s = S();
  s.hsyn_up = true;
  s.hsyn_inputs = env->input_count;
  s.tick_usec = tick_usec;
  for (auto& p : s.synth) p = {};
  s.effects.clear();
  return 0;
}

int sceHSyn_ATick() {
  RecordCall("modhsyn", 5, {});
  if (!S().hsyn_up) return -1;
  sound::DropExpiredEffects();
  return 0;
}

int sceHSyn_Load(int port, uint32_t body_spu_addr, uint32_t header_iop_addr) {
  RecordCall("modhsyn", 6, {port, body_spu_addr, header_iop_addr});
  if (!sound::GoodSynthPort(port) || header_iop_addr == 0) return -1;
  auto& p = S().synth[port];
  p.loaded = true;
  p.body = body_spu_addr;
  p.header = header_iop_addr;
  // A port whose volume is still 0 gets 255 at load; a nonzero volume set before the load is kept.
  if (p.volume == 0) p.volume = 255;
  return 0;
}

int sceHSyn_VoiceTrans(int16_t channel, uint32_t iop_addr, uint32_t spu_addr, uint32_t size) {
  RecordCall("modhsyn", 7, {channel, iop_addr, spu_addr, size});
  int r = sceSdVoiceTrans(channel, sd::kTransWrite, iop_addr, spu_addr, size);
  if (r < 0) return -1;
  // Blocks until the transfer has finished, so the caller may reuse the source memory on return. A
  // transfer that failed to start returns above without waiting.
  sceSdVoiceTransStatus(channel, sd::kStatusWait);
  return 0;
}

int sceHSyn_SetReservVoice(uint32_t core0_mask, uint32_t core1_mask) {
  RecordCall("modhsyn", 8, {core0_mask, core1_mask});
  if (!S().hsyn_up) return -1;
  S().reserved[0] = core0_mask;
  S().reserved[1] = core1_mask;
  return 0;
}

int sceHSyn_SetVolume(int port, uint16_t volume) {
  RecordCall("modhsyn", 10, {port, volume});
  if (!sound::GoodSynthPort(port)) return -1;
  // Read when an effect starts, so a change here reaches later effects and leaves those already
  // sounding as they are.
  S().synth[port].volume = volume;
  return 0;
}

int sceHSyn_SetWorkBlock(uint32_t iop_addr, uint32_t size) {
  RecordCall("modhsyn", 15, {iop_addr, size});
  return S().hsyn_up ? 0 : -1;
}

int sceHSyn_SetOutputMode(int mode) {
  RecordCall("modhsyn", 18, {mode});
  if (!S().hsyn_up || (mode != 0 && mode != 1)) return -1;
  S().output_mode = mode;
  return 0;
}

int sceHSyn_SESetMaxVoices(int count) {
  RecordCall("modhsyn", 19, {count});
  if (!S().hsyn_up || count < 0 || count > 48) return -1;
  S().max_voices = count;
  return 0;
}

int sceHSyn_SEAllVoiceOff(int port) {
  RecordCall("modhsyn", 21, {port});
  if (!sound::GoodSynthPort(port)) return -1;
  sound::StopEffects([&](const sound::SoundingEffect& e) { return e.port == port; });
  return 0;
}

int sceHSyn_GetVoiceStat(int port, uint32_t effect_id, void* status48) {
  RecordCall("modhsyn", 22, {port, effect_id});
  if (!sound::GoodSynthPort(port)) return -1;
  const sound::SoundingEffect* e = sound::FindEffect(port, effect_id);
  if (status48) {
    // Twelve 4-byte words make up the 48 bytes. They start at zero, so a caller asking about a
    // silent effect gets a fully cleared buffer.
    uint32_t words[12] = {};
    words[0] = e ? 1 : 0;
    if (e) {
      words[1] = uint32_t(e->program);
      words[2] = uint32_t(e->note);
    }
    std::memcpy(status48, words, sizeof(words));
  }
  return e ? 1 : 0;
}

// ---- modsein ----------------------------------------------------------------------------------

int sceSEIn_Init(const SEInEnv* env) {
  RecordCall("modsein", 4, {env ? env->port_count : -1});
  if (!env || env->port_count < 0 || env->port_count > kSynthPorts) return -1;
  S().sein_up = true;
  S().sein_ports = env->port_count;
  return 0;
}

int sceSEIn_ATick() {
  RecordCall("modsein", 5, {});
  return S().sein_up ? 0 : -1;
}

namespace {
// An effect message to a port; the bank that plays it is the port's, or the one given.
int PutMessage(int port, uint32_t effect_id, int pan, uint32_t message, uint32_t header = 0, uint32_t body = 0,
               int volume = -1) {
  if (port < 0 || port >= kSynthPorts || (message & 0xff) != 0xa0) return -1;
  const auto& sp = S().synth[port];
  // A caller's own header takes priority, along with its body and volume. With neither that nor a
  // loaded bank, the header stays 0 and the effect is tracked without a voice.
  if (header == 0 && sp.loaded) {
    header = sp.header;
    body = sp.body;
    volume = sp.volume;
  }
  // For message 0x643C05A0 the low byte 0xa0 passes the check above, then program is 5, note is
  // 0x3C = 60 and velocity is 0x64 = 100.
  int program = (message >> 8) & 0x7f;
  int note = (message >> 16) & 0x7f;
  int velocity = (message >> 24) & 0x7f;
  auto& effects = S().effects;
  // Runs for both starts and stops. Removing the old entry before adding a new one keeps at most
  // one effect per port and id, and a velocity of 0 needs nothing further.
  sound::StopEffects([&](const sound::SoundingEffect& e) { return e.port == port && e.effect_id == effect_id; });
  if (velocity != 0) {
    sound::SoundingEffect e;
    e.port = port;
    e.effect_id = effect_id;
    e.program = program;
    e.note = note;
    e.velocity = velocity;
    e.pan = pan;
    e.start = platform::Now();
    if (header) {
      e.voice = sound::PlayProgram(header, body, program, note, velocity, pan, volume < 0 ? 255 : volume, S().reserved[0]);
      e.serial = sound::VoiceSerial(e.voice);
    }
    effects.push_back(e);
  }
  return 0;
}
}  // namespace

int sceSEIn_PutSEMsg(int port, uint32_t effect_id, int pan, uint32_t message) {
  RecordCall("modsein", 7, {port, effect_id, pan, message});
  if (!S().sein_up) return -1;
  return PutMessage(port, effect_id, pan, message);
}

namespace {
// Shared by the three timed changes; `field` picks which amount is stored. The new amount replaces
// the last one at once, and `time` is only recorded. An effect that is no longer sounding is not
// an error: the call still returns 0.
int TimedChange(int function, int port, uint32_t id, int zero, int program, int note, int time, int amount,
                int code, int sound::SoundingEffect::*field) {
  RecordCall("modsein", function, {port, id, zero, program, note, time, amount, code});
  if (!S().sein_up) return -1;
  sound::SoundingEffect* e = sound::FindEffect(port, id);
  if (e) e->*field = amount;
  return 0;
}
}  // namespace

int sceSEIn_MakeTimeVolume(int port, uint32_t id, int zero, int program, int note, int time, int amount, int code) {
  return TimedChange(11, port, id, zero, program, note, time, amount, code, &sound::SoundingEffect::volume_change);
}
int sceSEIn_MakeTimePanpot(int port, uint32_t id, int zero, int program, int note, int time, int amount, int code) {
  return TimedChange(12, port, id, zero, program, note, time, amount, code, &sound::SoundingEffect::pan_change);
}
int sceSEIn_MakeTimePitch(int port, uint32_t id, int zero, int program, int note, int time, int amount, int code) {
  return TimedChange(13, port, id, zero, program, note, time, amount, code, &sound::SoundingEffect::pitch_change);
}

// ---- modmidi ----------------------------------------------------------------------------------

int sceMidi_Init(MidiEnv* env, uint32_t tick_usec) {
  RecordCall("modmidi", 4, {env ? env->port_count : -1, tick_usec});
  if (!env || env->port_count < 0 || env->port_count > kSynthPorts) return -1;
  auto& s = S();
  s.midi_up = true;
  s.midi_env = env;
  for (auto& q : s.seq) q = {};
  // The ports were just cleared, so this also clears any play bit left in the caller's status
  // words.
  sound::UpdateSequences();
  return 0;
}

int sceMidi_ATick() {
  RecordCall("modmidi", 5, {});
  if (!S().midi_up) return -1;
  sound::UpdateSequences();
  return 0;
}

int sceMidi_Load(int port, uint32_t seq_iop_addr) {
  RecordCall("modmidi", 6, {port, seq_iop_addr});
  if (!sound::GoodSeqPort(port) || seq_iop_addr == 0) return -1;
  auto& q = S().seq[port];
  // Loading over a playing port stops it and forgets its selection and location. The update below
  // then clears the play bit the caller sees.
  q = {};
  q.loaded = true;
  q.data = seq_iop_addr;
  sound::UpdateSequences();
  return 0;
}

int sceMidi_SelectMidi(int port, int index) {
  RecordCall("modmidi", 14, {port, index});
  if (!sound::GoodSeqPort(port) || !S().seq[port].loaded) return -1;
  S().seq[port].selected = index;
  return 0;
}

int sceMidi_MidiPlaySwitch(int port, int on) {
  RecordCall("modmidi", 15, {port, on});
  if (!sound::GoodSeqPort(port) || !S().seq[port].loaded) return -1;
  auto& q = S().seq[port];
  // Switching on a port already marked as playing keeps its first start time, so repeated calls do
  // not extend its length.
  if (on && !q.playing) q.started = platform::Now();
  q.playing = on != 0;
  sound::UpdateSequences();
  return 0;
}

int sceMidi_MidiSetLocation(int port, uint32_t position) {
  RecordCall("modmidi", 16, {port, position});
  if (!sound::GoodSeqPort(port) || !S().seq[port].loaded) return -1;
  S().seq[port].location = position;
  return 0;
}

// Refreshes before answering, so a sequence past its length reads as stopped even if no tick has
// run since. Bad ports give 0, the same as a stopped one.
uint32_t sceMidi_PortStatus(int port) {
  if (!sound::GoodSeqPort(port)) return 0;
  sound::UpdateSequences();
  return S().seq[port].playing ? kMidiPlayBit : 0;
}

}  // namespace iop

namespace sound {
// Goes straight to PutMessage, past the modsein Init check. The volume of 255 applies with the
// given header; if that is 0 and the port has a bank loaded, the port's bank and volume are used
// instead.
void SoundKitEffect(int port, uint32_t effect_id, uint32_t message, uint32_t header, uint32_t body) {
  iop::PutMessage(port, effect_id, 64, message, header, body, 255);
}
}  // namespace sound
