// Stand-ins for the I/O processor's synthesizer (modhsyn), sequence player (modmidi) and
// sound-effect input (modsein) modules, called by export. They accept every call, keep the
// state the calls imply (loaded banks and sequences per port, volumes, output mode, reserved
// voices, sounding effects and their timed changes, playing sequences), answer the status
// queries, and record every call for tests (sound::RecordCalls). Nothing is heard: an effect "sounds" from its
// message until it is stopped, or for sound::SetEffectLength of virtual time; a sequence plays
// until it is switched off, or for sound::SetSequenceLength. Effects are heard where the port
// holds a bank in this machine's format (platform/sound/bank.h): the program's sample plays on a
// voice of core 0, and a one-shot sample's effect ends when its voice does.
//
// Results: 0 for an accepted call, -1 for a refused one (a port outside the environment, a call
// before the module's Init). The export number of each call is given beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/hardware.h"

namespace iop {

constexpr int kSynthPorts = 16;

// ---- modhsyn ----------------------------------------------------------------------------------

struct HSynInput {
  uint32_t msg_buffer = 0;  // I/O address of the input's message buffer (its first word its size)
  uint32_t work_area = 0;   // I/O address of the port's work area
};
struct HSynEnv {
  int input_count = 0;
  HSynInput inputs[kSynthPorts];
};

int sceHSyn_Init(const HSynEnv* env, uint32_t tick_usec);                           // 4
int sceHSyn_ATick();                                                               // 5
int sceHSyn_Load(int port, uint32_t body_spu_addr, uint32_t header_iop_addr);      // 6
// Copies I/O memory into sound memory by a voice transfer on the channel and waits for it.
int sceHSyn_VoiceTrans(int16_t channel, uint32_t iop_addr, uint32_t spu_addr, uint32_t size);  // 7
int sceHSyn_SetReservVoice(uint32_t core0_mask, uint32_t core1_mask);               // 8
int sceHSyn_SetVolume(int port, uint16_t volume);                                  // 10
int sceHSyn_SetWorkBlock(uint32_t iop_addr, uint32_t size);                         // 15
int sceHSyn_SetOutputMode(int mode);  // 18: 0 stereo, 1 mono
int sceHSyn_SESetMaxVoices(int count);                                             // 19
int sceHSyn_SEAllVoiceOff(int port);                                               // 21
// The voices sounding for (port, effect id): the count (0 or 1); the 48-byte buffer (may be
// null) receives the count in its first word and the effect's program and note after it.
int sceHSyn_GetVoiceStat(int port, uint32_t effect_id, void* status48);              // 22

// ---- modsein ----------------------------------------------------------------------------------

struct SEInPort {
  int synth_port = 0;       // the synthesizer port the input writes into
  uint32_t msg_buffer = 0;  // that port's message buffer
};
struct SEInEnv {
  int port_count = 0;
  SEInPort ports[kSynthPorts];
};

int sceSEIn_Init(const SEInEnv* env);                                               // 4
int sceSEIn_ATick();                                                               // 5
// An effect message: 0xa0 + program * 0x100 + note * 0x10000 + velocity * 0x1000000; velocity
// 0 stops the effect of (port, effect id).
int sceSEIn_PutSEMsg(int port, uint32_t effect_id, int pan, uint32_t message);      // 7
// Timed changes of a sounding effect; `code` selects the sense (pitch 14/15, pan 12/13).
int sceSEIn_MakeTimeVolume(int port, uint32_t effect_id, int zero, int program, int note, int time, int amount, int code = 0);  // 11
int sceSEIn_MakeTimePanpot(int port, uint32_t effect_id, int zero, int program, int note, int time, int amount, int code);      // 12
int sceSEIn_MakeTimePitch(int port, uint32_t effect_id, int zero, int program, int note, int time, int amount, int code);       // 13

// ---- modmidi ----------------------------------------------------------------------------------

constexpr uint32_t kMidiPlayBit = 0x2;  // bit 1 of a port's status word: the sequence plays

using MidiCallback = int (*)(void* data);
struct MidiPort {
  uint32_t work_area = 0;
  uint32_t msg_buffer = 0;
  MidiCallback callback_a = nullptr;
  MidiCallback callback_b = nullptr;
  uint8_t channel_switch[16] = {};
  uint32_t status = 0;  // written by the player: kMidiPlayBit while playing
};
struct MidiEnv {
  int port_count = 0;
  MidiPort* ports[kSynthPorts] = {};
};

int sceMidi_Init(MidiEnv* env, uint32_t tick_usec);                                 // 4
int sceMidi_ATick();                                                               // 5
int sceMidi_Load(int port, uint32_t seq_iop_addr);                                  // 6
int sceMidi_SelectMidi(int port, int index);                                       // 14
int sceMidi_MidiPlaySwitch(int port, int on);                                      // 15
int sceMidi_MidiSetLocation(int port, uint32_t position);                          // 16
// The status word of a port (kMidiPlayBit), also kept in the environment's port record.
uint32_t sceMidi_PortStatus(int port);

}  // namespace iop

namespace sound {

// A call to one of the stand-ins, as recorded.
struct ModuleCall {
  std::string module;  // "modhsyn", "modmidi", "modsein", or a sound-kit module
  int function = 0;    // export number (sound-kit modules: module word | function)
  std::vector<int64_t> args;
  platform::Ticks time = 0;
};
// The record is kept only while it is switched on: tests that read it switch it on, and a
// program's run leaves it off (it would grow for as long as the program runs, by some ten calls a
// field). Off at first; a reset of the modules keeps both the switch and the record.
void RecordCalls(bool on);
const std::vector<ModuleCall>& Calls();
void ClearCalls();
void RecordCall(const char* module, int function, std::vector<int64_t> args);
// The calls of one module and function, in order.
std::vector<ModuleCall> CallsOf(const std::string& module, int function);

// How long an effect or a sequence sounds without being stopped; 0 (the default): until stopped.
void SetEffectLength(platform::Ticks length);
void SetSequenceLength(platform::Ticks length);

struct SoundingEffect {
  int port = 0;
  uint32_t effect_id = 0;
  int program = 0;
  int note = 0;
  int velocity = 0;
  int pan = 0;
  platform::Ticks start = 0;
  int volume_change = 0, pitch_change = 0, pan_change = 0;  // last amounts asked
  int voice = -1;        // the core 0 voice playing its sample, -1 when nothing is heard
  uint64_t serial = 0;   // that voice's use
};
// Effects sounding now.
std::vector<SoundingEffect> SoundingEffects();

// An effect started by the sound kit's sequencer from its bank (header in I/O memory, body in
// sound memory; 0 for none): it sounds as an effect message to `port` would, whether or not the
// effect input was set up.
void SoundKitEffect(int port, uint32_t effect_id, uint32_t message, uint32_t header, uint32_t body);

// Back to the state before any call (every port empty, nothing sounding, the call record kept).
void ResetSynthModules();

}  // namespace sound
