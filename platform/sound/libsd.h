// The sound library of the I/O processor: the sound processor (platform/spu) addressed by the
// console library's entry numbers, with voice and block transfers, their status, and the
// transfer and sound-processor interrupt handlers, which run in I/O processor interrupt context.
//
// Entry numbers (16 bits):
// - voice parameters: (voice * 2 + core) + param, param 0x0000 volume left, 0x0100 volume right,
//   0x0200 pitch, 0x0300 envelope word 1, 0x0400 envelope word 2, 0x0500 envelope level (read),
//   0x0600 / 0x0700 current volume left / right (read);
// - core parameters: 0x0080 + core + param, param 0x0900 master volume left, 0x0a00 right,
//   0x0b00 / 0x0c00 effect return, 0x0d00 / 0x0e00 external input, 0x0f00 / 0x1000 block-transfer
//   input, 0x1100 / 0x1200 current master volume (read);
// - switches: core + 0x1300 pitch modulation, 0x1400 noise, 0x1500 key-on, 0x1600 key-off,
//   0x1700 ENDX, 0x1800 dry mix left, 0x1900 effect mix left, 0x1a00 dry mix right, 0x1b00 effect
//   mix right (bit n = voice n);
// - addresses: core + 0x1c00 effect area start, 0x1d00 effect area end, 0x1e00 transfer start,
//   0x1f00 IRQ address; voice addresses (voice * 2 + core) + 0x2040 start, 0x2140 loop,
//   0x2240 current;
// - core attributes: core + 0x02 effect enable, 0x04 IRQ enable, 0x06 mute, 0x08 noise clock,
//   0x0a S/PDIF mode.
// An entry outside these is reported on the console and ignored (reads give 0).
//
// Addresses of I/O memory are I/O processor addresses (iop::AddrOf of a host pointer).
#pragma once

#include <cstdint>

namespace sd {

// Entry builders.
constexpr uint16_t Voice(int core, int voice) { return uint16_t(voice * 2 + core); }
constexpr uint16_t kVoiceVolumeLeft = 0x0000;
constexpr uint16_t kVoiceVolumeRight = 0x0100;
constexpr uint16_t kVoicePitch = 0x0200;
constexpr uint16_t kVoiceAdsr1 = 0x0300;
constexpr uint16_t kVoiceAdsr2 = 0x0400;
constexpr uint16_t kVoiceEnvelope = 0x0500;
constexpr uint16_t kVoiceVolumeLeftNow = 0x0600;
constexpr uint16_t kVoiceVolumeRightNow = 0x0700;

constexpr uint16_t kMasterLeft = 0x0980;  // + core
constexpr uint16_t kMasterRight = 0x0a80;
constexpr uint16_t kEffectReturnLeft = 0x0b80;
constexpr uint16_t kEffectReturnRight = 0x0c80;
constexpr uint16_t kExternalInLeft = 0x0d80;
constexpr uint16_t kExternalInRight = 0x0e80;
constexpr uint16_t kInputLeft = 0x0f80;
constexpr uint16_t kInputRight = 0x1080;
constexpr uint16_t kMasterLeftNow = 0x1180;
constexpr uint16_t kMasterRightNow = 0x1280;

constexpr uint16_t kSwitchPitchMod = 0x1300;  // + core
constexpr uint16_t kSwitchNoise = 0x1400;
constexpr uint16_t kSwitchKeyOn = 0x1500;
constexpr uint16_t kSwitchKeyOff = 0x1600;
constexpr uint16_t kSwitchEndx = 0x1700;
constexpr uint16_t kSwitchMixLeft = 0x1800;
constexpr uint16_t kSwitchMixEffectLeft = 0x1900;
constexpr uint16_t kSwitchMixRight = 0x1a00;
constexpr uint16_t kSwitchMixEffectRight = 0x1b00;

constexpr uint16_t kAddrEffectStart = 0x1c00;  // + core
constexpr uint16_t kAddrEffectEnd = 0x1d00;
constexpr uint16_t kAddrTransferStart = 0x1e00;
constexpr uint16_t kAddrIrq = 0x1f00;
constexpr uint16_t kVoiceAddrStart = 0x2040;  // + voice * 2 + core
constexpr uint16_t kVoiceAddrLoop = 0x2140;
constexpr uint16_t kVoiceAddrCurrent = 0x2240;

constexpr uint16_t kAttrEffectEnable = 0x02;  // + core
constexpr uint16_t kAttrIrqEnable = 0x04;
constexpr uint16_t kAttrMute = 0x06;
constexpr uint16_t kAttrNoiseClock = 0x08;
constexpr uint16_t kAttrSpdifMode = 0x0a;

// Transfer modes. Voice transfers: write (I/O memory to sound memory) or read; the by-I/O bit
// is accepted and moves the bytes the same way. Block transfers: write, stop, or write from a
// start address, with the loop bit.
constexpr uint16_t kTransWrite = 0;
constexpr uint16_t kTransRead = 1;
constexpr uint16_t kTransStop = 2;
constexpr uint16_t kTransWriteFrom = 3;
constexpr uint16_t kTransByIo = 0x08;
constexpr uint16_t kBlockLoop = 0x10;

// Transfer status queries: check returns at once, wait spins until the channel's transfer ends.
constexpr int kStatusCheck = 0;
constexpr int kStatusWait = 1;

// Error results of the library calls.
constexpr int kErrBadChannel = -100;
constexpr int kErrBadArgument = -101;
constexpr int kErrBusy = -102;
constexpr int kErrNotInitialised = -103;

// Effect attributes: mode bits 0-7 the effect type (0 off, 1 room, 2-4 studio A-C, 5 hall,
// 6 space, 7 echo, 8 delay, 9 pipe); bit 8 (kEffectClear) clears the work area when set.
constexpr int kEffectClear = 0x100;
struct EffectAttr {
  uint16_t core = 0;
  uint16_t mode = 0;
  int16_t depth_left = 0;
  int16_t depth_right = 0;
  uint16_t delay = 0;
  uint16_t feedback = 0;
};
// Bytes of sound memory that the effect of a type uses below the core's effect-area end.
uint32_t EffectAreaSize(int mode);

}  // namespace sd

namespace iop {

// Starts the library: the sound processor is reset to its power-on state, both masters and
// every voice's dry mix stay as the processor gives them, the library's interrupt handlers are
// removed and the transfer bookkeeping is cleared. 0.
int sceSdInit(int flag);
bool SdInitialised();

void sceSdSetParam(uint16_t entry, uint16_t value);
uint16_t sceSdGetParam(uint16_t entry);
void sceSdSetSwitch(uint16_t entry, uint32_t value);
uint32_t sceSdGetSwitch(uint16_t entry);
void sceSdSetAddr(uint16_t entry, uint32_t value);
uint32_t sceSdGetAddr(uint16_t entry);
void sceSdSetCoreAttr(uint16_t entry, uint16_t value);
uint16_t sceSdGetCoreAttr(uint16_t entry);

// Voice transfer of `size` bytes between I/O memory and sound memory on channel 0 or 1. Returns
// the size, or a negative error (the channel held by a looping block transfer: sd::kErrBusy).
// The channel's transfer interrupt handler runs when the transfer ends; transfers of several
// users on one channel run in turn, each ending with its own interrupt.
int sceSdVoiceTrans(int16_t channel, uint16_t mode, uint32_t iop_addr, uint32_t spu_addr, uint32_t size);
// 1 when every transfer started on the channel through the library has ended, else 0 (check);
// with kStatusWait it spins until then and returns 1. A negative error for a bad channel.
int sceSdVoiceTransStatus(int16_t channel, int flag);

// Block transfer on channel 0 or 1 into the core of the same number: kTransWrite (| kBlockLoop)
// starts it over `size` bytes at `iop_addr`; kTransWriteFrom also names the address it begins
// at (the data always plays from the area's start: a start elsewhere is reported on the console);
// kTransStop stops it. 0, or a negative error.
int sceSdBlockTrans(int16_t channel, uint16_t mode, uint32_t iop_addr, uint32_t size, uint32_t start_addr = 0);
// Bit 24: the half now playing; bits 0-23: the I/O address of the next sample; 0 when none plays.
uint32_t sceSdBlockTransStatus(int16_t channel, int flag);

// Effect unit of a core: mode and parameters (with kEffectClear the work area below the
// effect-area end is zeroed at once), the mode or the parameters alone, and the clean of the
// work area by a transfer on a voice-transfer channel (its end is seen through
// sceSdVoiceTransStatus and the channel's interrupt). 0, or a negative error.
int sceSdSetEffectAttr(const sd::EffectAttr* attr);
void sceSdGetEffectAttr(int core, sd::EffectAttr* attr);
int sceSdSetEffectMode(const sd::EffectAttr* attr);
int sceSdSetEffectModeParams(const sd::EffectAttr* attr);
int sceSdClearEffectWorkArea(int core, int channel, int mode);
int sceSdCleanEffectWorkArea(int core, int channel, int mode);

// Interrupt handlers, run in I/O processor interrupt context (they may only use the i-variants
// of the kernel calls): the end of each transfer of a channel (each half of a looping block
// transfer), and the sound processor's IRQ with the cores whose IRQ address was reached (bit 0
// core 0, bit 1 core 1). Null removes. Returns the handler that was installed.
using SdTransIntrHandler = int (*)(int channel, void* data);
using SdSpu2IntrHandler = int (*)(int core_bits, void* data);
SdTransIntrHandler sceSdSetTransIntrHandler(int channel, SdTransIntrHandler handler, void* data);
SdSpu2IntrHandler sceSdSetSpu2IntrHandler(SdSpu2IntrHandler handler, void* data);

}  // namespace iop
