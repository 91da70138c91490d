// The sound processor: two cores of 24 voices over 2 MB of sound memory, two transfer channels,
// and a stereo mix at 48 kHz.
//
// Voices play 4-bit ADPCM (platform/spu/adpcm.h) from sound memory in virtual time. The mix is
// produced lazily: every call that reads or changes the processor first brings it up to
// platform::Now(), and the processor schedules events of its own for the moments that something
// must happen on time (a voice reaching the IRQ address, the end of a transfer, the half of a
// looping block transfer). Sample n of the mix belongs to virtual time n * kTicksPerSample; a
// change made at time t takes effect from the first sample after t.
//
// Addresses in sound memory are in bytes. Voice addresses are kept 16-byte aligned (one ADPCM
// block) and wrap at 2 MB, as the hardware's address counters do.
//
// Interrupts are delivered through callbacks, always from an event (interrupt context): the
// sound library on the I/O processor installs them and forwards to its own handlers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/core/hardware.h"

namespace spu {

constexpr int kCores = 2;
constexpr int kVoicesPerCore = 24;
constexpr uint32_t kVoiceMask = 0xffffff;
constexpr uint32_t kMemSize = 2u << 20;
constexpr int kSampleRate = 48000;
constexpr platform::Ticks kTicksPerSample = platform::kTicksPerSecond / kSampleRate;  // 1250
constexpr int kTransferChannels = 2;
constexpr uint16_t kPitchNative = 0x1000;  // one source sample per output sample: 48 kHz
constexpr uint16_t kPitchMax = 0x3fff;

// Results of the transfer calls (a started transfer returns its id, 1 or more).
constexpr int kErrBadChannel = -1;
constexpr int kErrBadRange = -2;  // sound or I/O processor memory range outside memory, or size 0
constexpr int kErrBusy = -3;      // the channel is held by a looping block transfer
constexpr int kErrBadSize = -4;   // block transfers take whole 1024-byte units (2 for a loop)

// Returns the processor to its power-on state: sound memory cleared, every register 0 except
// the dry mix switches (all voices on), transfers and pending events dropped, the mix position
// at the current time. Installed callbacks and output sinks stay. A run that drops every event
// (platform::ResetEvents) resets the processor after it.
void Reset();

// ---- Voices -------------------------------------------------------------------------------

enum class VoiceParam {
  kVolumeLeft,    // bit 15 clear: fixed volume, bits 0-14 signed (0x3fff full, 0x4000 inverted)
  kVolumeRight,   // bit 15 set: a sweep; not modelled, the current level holds
  kPitch,         // 0x1000 = 48 kHz; values above 0x3fff play as 0x3fff
  kAdsr1,         // kept; bits 8-14 the attack rate
  kAdsr2,         // kept; bits 0-4 the release rate
  kEnvelope,      // read: the current envelope level 0-0x7fff (writes set it)
  kVolumeLeftNow, // read: the current volume levels
  kVolumeRightNow,
};
void SetVoiceParam(int core, int voice, VoiceParam param, uint16_t value);
uint16_t GetVoiceParam(int core, int voice, VoiceParam param);

enum class VoiceAddr {
  kStart,    // where a key-on starts playing
  kLoop,     // where an end flag jumps; a block with the loop-start flag sets it, unless it
             // was written since the voice's last key-on
  kCurrent,  // the block now playing (read; a write moves a playing voice there)
};
void SetVoiceAddr(int core, int voice, VoiceAddr which, uint32_t addr);
uint32_t GetVoiceAddr(int core, int voice, VoiceAddr which);

// True from a key-on until the voice ends (an end flag without repeat, or a release that has
// reached silence).
bool VoicePlaying(int core, int voice);

// ---- Switches (bit n = voice n) --------------------------------------------------------------

enum class Switch {
  kPitchMod,   // kept
  kNoise,      // kept
  kKeyOn,      // write: key the voices of the set bits on; read: the last value written
  kKeyOff,     // write: release the voices of the set bits; read: the last value written
  kEndx,       // read: voices that have passed an end flag since their key-on; write: stores
  kMixLeft,    // dry mix of each voice into the core's left output
  kMixEffectLeft,  // kept
  kMixRight,
  kMixEffectRight,  // kept
};
void SetSwitch(int core, Switch which, uint32_t mask);
uint32_t GetSwitch(int core, Switch which);

// ---- Core parameters, addresses and attributes ---------------------------------------------

enum class CoreParam {
  kMasterLeft,  // volumes as the voice volumes; the mix of the core is scaled by them
  kMasterRight,
  kEffectReturnLeft,  // kept (the effect is not audible)
  kEffectReturnRight,
  kExternalInLeft,  // kept
  kExternalInRight,
  kInputLeft,   // the block-transfer input of the core (channel = core): a plain signed
                // level, 0x7fff full (not the voices' format)
  kInputRight,
  kMasterLeftNow,  // read: the current master levels
  kMasterRightNow,
};
void SetCoreParam(int core, CoreParam param, uint16_t value);
uint16_t GetCoreParam(int core, CoreParam param);

enum class CoreAddr {
  kEffectStart,  // kept
  kEffectEnd,    // kept
  kTransferStart,  // kept: the address of the last voice transfer
  kIrq,          // the IRQ address
};
void SetCoreAddr(int core, CoreAddr which, uint32_t addr);
uint32_t GetCoreAddr(int core, CoreAddr which);

enum class CoreAttr {
  kEffectEnable,
  kIrqEnable,  // an IRQ fires once; clearing the enable re-arms it
  kMute,       // the core's output is silent
  kNoiseClock,  // kept
  kSpdifMode,   // kept
};
void SetCoreAttr(int core, CoreAttr attr, int value);
int GetCoreAttr(int core, CoreAttr attr);

// Effect settings: stored only.
struct EffectAttr {
  int mode = 0;
  int depth_left = 0;
  int depth_right = 0;
  int delay = 0;
  int feedback = 0;
};
void SetEffectAttr(int core, const EffectAttr& attr);
EffectAttr GetEffectAttr(int core);

// ---- Sound memory --------------------------------------------------------------------------

// Direct access (tests, loaders that write what a transfer would). Ranges outside sound memory
// halt. Writes count as memory accesses for the IRQ address.
void ReadMemory(uint32_t addr, void* dst, uint32_t size);
void WriteMemory(uint32_t addr, const void* src, uint32_t size);
const uint8_t* MemoryBase();

// ---- Transfers -----------------------------------------------------------------------------

// Voice transfers move bytes between I/O processor memory and sound memory on a channel and end
// with the channel's interrupt after a modelled time. The channel runs its transfers one after
// the other: a transfer started while another runs waits for it, so several users may share a
// channel; each ends with its own interrupt. The bytes move at the end. Touching the IRQ address
// fires the IRQ there.
enum class TransferDir { kToSound, kFromSound };
int VoiceTransfer(int channel, TransferDir dir, uint32_t iop_addr, uint32_t spu_addr, uint32_t size);
// Fills sound memory with zeros the same way (the effect work-area clean).
int ClearTransfer(int channel, uint32_t spu_addr, uint32_t size);
// True while the transfer with this id (from VoiceTransfer, ClearTransfer or BlockTransfer) has
// not ended. A looping block transfer ends only when stopped.
bool TransferPending(int id);
// True while the channel runs or holds any transfer.
bool ChannelBusy(int channel);

// Block transfers feed the core of the same number (channel 0 -> core 0) with 16-bit PCM at
// 48 kHz from I/O processor memory, in units of 1024 bytes: 512 bytes (256 samples) of the left
// side, then 512 of the right. Once: the area plays once and the transfer ends with the
// channel's interrupt. Loop: the area plays for ever, its two halves in turn, with the
// channel's interrupt at the end of each half.
enum class BlockMode { kOnce, kLoop };
int BlockTransfer(int channel, BlockMode mode, uint32_t iop_addr, uint32_t size);
// Stops the channel's block transfer (running or waiting) at once, without an interrupt.
// Returns the status it had.
uint32_t StopBlockTransfer(int channel);
// While a block transfer plays: bit 24 = the half now playing (0 or 1), bits 0-23 the I/O
// processor address of the next sample. 0 when none plays.
uint32_t BlockTransferStatus(int channel);

// ---- Interrupts ----------------------------------------------------------------------------

struct TransferEnd {
  int channel;
  int id;      // the transfer's id
  bool block;  // a block transfer
  int half;    // for a looping block transfer: the half that has just played
};
using TransferHandler = std::function<void(const TransferEnd&)>;
void SetTransferHandler(int channel, TransferHandler handler);  // empty: none
// Called with the cores whose IRQ fired (bit 0 core 0, bit 1 core 1).
using IrqHandler = std::function<void(int cores)>;
void SetIrqHandler(IrqHandler handler);

// ---- Output --------------------------------------------------------------------------------

// Brings the mix up to platform::Now().
void Sync();
// Number of stereo samples produced so far (since Reset).
uint64_t SamplesProduced();
// Receives every block of the mix as it is produced: interleaved left/right.
using OutputSink = std::function<void(const int16_t* samples, size_t frames)>;
void SetOutputSink(OutputSink sink);
// Writes the mix from now on to a 16-bit stereo 48 kHz WAV file. False when it cannot be
// created. CloseWav brings the mix up to now, completes the header and closes the file; false
// when a write of the file failed.
bool OpenWav(const char* path);
bool CloseWav();

}  // namespace spu
