/*
 * Implements the libsd calls on top of the emulated sound processor in spu. Each call decodes its
 * packed entry word into a core, voice and register, then passes the value on; an entry that does
 * not decode is logged and changes nothing. Transfers go to the processor too, and the id of the
 * last one started on a channel is kept for status queries. Processor events come back as raised
 * interrupts, which then run the handlers the program registered. sceSdInit must run first, since
 * it connects those events and resets the shared state.
 */
#include "platform/sound/libsd.h"

#include <vector>

#include "platform/core/console.h"
#include "platform/core/hardware.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/spu/spu.h"

namespace sd {

// Work-area sizes of the effect types, in bytes below the effect-area end. The effect is not
// audible in this machine, so these only decide what the clean zeroes (placeholder figures).
uint32_t EffectAreaSize(int mode) {
  static constexpr uint32_t kSizes[10] = {0x80,    0x4d80,  0x3e80,  0x9080,  0xdfc0,
                                          0x15bc0, 0x1ed80, 0x30080, 0x30080, 0x7800};
  // Only the low byte selects the type, so flag bits above it may be left in. A result of 0 means
  // there is no such type, and callers turn it into an error.
  int type = mode & 0xff;
  return (type >= 0 && type < 10) ? kSizes[type] : 0;
}

}  // namespace sd

namespace iop {
namespace {

struct TransSlot {
  SdTransIntrHandler handler = nullptr;
  void* data = nullptr;
  int channel = 0;
  // Stays 0 until the first such transfer after sceSdInit, which the status call counts as
  // finished. Block transfers are not recorded here.
  int last_id = 0;  // the last voice transfer or clean started through the library
};

struct SdState {
  bool initialised = false;
  TransSlot trans[spu::kTransferChannels];
  SdSpu2IntrHandler irq_handler = nullptr;
  void* irq_data = nullptr;
  // Each push is paired with one raised interrupt, and each delivery takes one entry from the
  // front.
  std::vector<int> irq_pending;  // cores of IRQs waiting for delivery, in order
};

// Built on first use. The state lives until exit, so the slot addresses handed to RaiseInterrupt
// stay valid.
SdState& S() {
  static SdState s;
  return s;
}

void Complain(const char* what, uint32_t entry) {
  platform::Printf("libsd: %s: bad entry 0x%04x\n", what, entry);
}

bool GoodChannel(int ch) { return ch >= 0 && ch < spu::kTransferChannels; }

// ---- Interrupt delivery ----------------------------------------------------------------------

void DeliverTrans(void* arg) {
  // The handler is looked up at delivery, not when the transfer ended, so one replaced in between
  // is not called.
  auto* slot = static_cast<TransSlot*>(arg);
  if (slot->handler) slot->handler(slot->channel, slot->data);
}

void DeliverIrq(void*) {
  SdState& s = S();
  // sceSdInit may have emptied the queue after this interrupt was raised.
  if (s.irq_pending.empty()) return;
  int cores = s.irq_pending.front();
  // Removed before the handler runs, so a delivery that happens inside the handler sees the next
  // entry rather than this one again.
  s.irq_pending.erase(s.irq_pending.begin());
  if (s.irq_handler) s.irq_handler(cores, s.irq_data);
}

void InstallProcessorHandlers() {
  for (int ch = 0; ch < spu::kTransferChannels; ++ch) {
    // sceSdInit resets every slot to channel 0, so the number must be set again here, after that
    // reset.
    S().trans[ch].channel = ch;
    spu::SetTransferHandler(ch, [ch](const spu::TransferEnd&) {
      // The program's handler is not called from the processor's callback; it runs when the raised
      // interrupt is delivered.
      RaiseInterrupt(DeliverTrans, &S().trans[ch]);
    });
  }
  spu::SetIrqHandler([](int cores) {
    S().irq_pending.push_back(cores);
    RaiseInterrupt(DeliverIrq, nullptr);
  });
}

// ---- Entry decoding --------------------------------------------------------------------------

bool VoiceOf(uint16_t entry, int* core, int* voice) {
  // Bit 0 is the core and the bits above it the voice: 0x07 is core 1, voice 3. The high byte is
  // left to the caller.
  int v = entry & 0xff;
  if (v >= spu::kCores * spu::kVoicesPerCore) return false;
  *core = v & 1;
  *voice = v >> 1;
  return true;
}

bool VoiceParamOf(uint16_t entry, spu::VoiceParam* p) {
  static constexpr spu::VoiceParam kMap[8] = {
      spu::VoiceParam::kVolumeLeft, spu::VoiceParam::kVolumeRight,     spu::VoiceParam::kPitch,
      spu::VoiceParam::kAdsr1,      spu::VoiceParam::kAdsr2,           spu::VoiceParam::kEnvelope,
      spu::VoiceParam::kVolumeLeftNow, spu::VoiceParam::kVolumeRightNow};
  // The high byte is the index into the table: 0x02 is the pitch, 0x05 the current envelope.
  int hi = entry >> 8;
  if (hi > 7) return false;
  *p = kMap[hi];
  return true;
}

bool CoreParamOf(uint16_t entry, int* core, spu::CoreParam* p) {
  static constexpr spu::CoreParam kMap[10] = {
      spu::CoreParam::kMasterLeft,       spu::CoreParam::kMasterRight,
      spu::CoreParam::kEffectReturnLeft, spu::CoreParam::kEffectReturnRight,
      spu::CoreParam::kExternalInLeft,   spu::CoreParam::kExternalInRight,
      spu::CoreParam::kInputLeft,        spu::CoreParam::kInputRight,
      spu::CoreParam::kMasterLeftNow,    spu::CoreParam::kMasterRightNow};
  int hi = entry >> 8;
  int lo = entry & 0xff;
  // The low byte must be 0x80 or 0x81, its bit 0 giving the core. Entry 0x0981 is thus the left
  // master volume of core 1.
  if (hi < 0x09 || hi > 0x12 || (lo & ~1) != 0x80) return false;
  *core = lo & 1;
  *p = kMap[hi - 0x09];
  return true;
}

bool SwitchOf(uint16_t entry, int* core, spu::Switch* w) {
  static constexpr spu::Switch kMap[9] = {
      spu::Switch::kPitchMod, spu::Switch::kNoise,         spu::Switch::kKeyOn,
      spu::Switch::kKeyOff,   spu::Switch::kEndx,          spu::Switch::kMixLeft,
      spu::Switch::kMixEffectLeft, spu::Switch::kMixRight, spu::Switch::kMixEffectRight};
  int hi = entry >> 8;
  // The low byte holds the core alone, so anything but 0 or 1 is refused. Entry 0x1500 is key on
  // for core 0.
  if (hi < 0x13 || hi > 0x1b || (entry & 0xfe) != 0) return false;
  *core = entry & 1;
  *w = kMap[hi - 0x13];
  return true;
}

bool CoreAddrOf(uint16_t entry, int* core, spu::CoreAddr* a) {
  static constexpr spu::CoreAddr kMap[4] = {spu::CoreAddr::kEffectStart, spu::CoreAddr::kEffectEnd,
                                            spu::CoreAddr::kTransferStart, spu::CoreAddr::kIrq};
  int hi = entry >> 8;
  // Entry 0x1d01 is the effect-area end of core 1. These high bytes do not overlap those of
  // VoiceAddrOf, so an entry can match only one of the two.
  if (hi < 0x1c || hi > 0x1f || (entry & 0xfe) != 0) return false;
  *core = entry & 1;
  *a = kMap[hi - 0x1c];
  return true;
}

bool VoiceAddrOf(uint16_t entry, int* core, int* voice, spu::VoiceAddr* a) {
  static constexpr spu::VoiceAddr kMap[3] = {spu::VoiceAddr::kStart, spu::VoiceAddr::kLoop,
                                             spu::VoiceAddr::kCurrent};
  int hi = entry >> 8;
  int lo = entry & 0xff;
  if (hi < 0x20 || hi > 0x22 || lo < 0x40) return false;
  // Past the 0x40 bias the low byte is an ordinary voice number: 0x2147 leaves 0x07, the loop
  // address of core 1, voice 3.
  if (!VoiceOf(uint16_t(lo - 0x40), core, voice)) return false;
  *a = kMap[hi - 0x20];
  return true;
}

bool AttrOf(uint16_t entry, int* core, spu::CoreAttr* a) {
  static constexpr spu::CoreAttr kMap[5] = {spu::CoreAttr::kEffectEnable, spu::CoreAttr::kIrqEnable,
                                            spu::CoreAttr::kMute, spu::CoreAttr::kNoiseClock,
                                            spu::CoreAttr::kSpdifMode};
  // Unlike the other entries, the whole word counts here: bit 0 is the core and the rest the
  // attribute, so 0x0005 is IRQ enable on core 1. A set bit in the high byte puts it out of range.
  int kind = (entry & 0xfffe) >> 1;
  if (kind < 1 || kind > 5) return false;
  *core = entry & 1;
  *a = kMap[kind - 1];
  return true;
}

// Finds the work area by counting down from the core's current end address. Start and size are
// written only on success.
int EffectArea(int core, int mode, uint32_t* start, uint32_t* size) {
  uint32_t end = spu::GetCoreAddr(core, spu::CoreAddr::kEffectEnd);
  uint32_t n = sd::EffectAreaSize(mode);
  if (n == 0) return sd::kErrBadArgument;
  // An end of 0x1ffff gives a top of 0x20000, so type 0, with 0x80 bytes, starts at 0x1ff80.
  uint32_t top = (end | 0xf) + 1;  // the end address names the area's last byte
  if (top > spu::kMemSize) top = spu::kMemSize;
  // An area larger than the memory below the top is cut short, so the start cannot go below 0.
  if (n > top) n = top;
  *start = top - n;
  *size = n;
  return 0;
}

}  // namespace

// ---- Start-up --------------------------------------------------------------------------------

int sceSdInit(int /*flag*/) {
  SdState& s = S();
  // Drops all handlers, pending IRQs and transfer ids, so a program must register its handlers
  // again after each call. The processor callbacks are installed only once the state is reset.
  spu::Reset();
  for (auto& t : s.trans) t = TransSlot{};
  s.irq_handler = nullptr;
  s.irq_data = nullptr;
  s.irq_pending.clear();
  InstallProcessorHandlers();
  s.initialised = true;
  return 0;
}

bool SdInitialised() { return S().initialised; }

// ---- Parameters, switches, addresses, attributes ---------------------------------------------

void sceSdSetParam(uint16_t entry, uint16_t value) {
  int core = 0, voice = 0;
  spu::VoiceParam vp;
  spu::CoreParam cp;
  // Low bytes from 0x80 up name a core register, lower ones a voice. Either way, an entry that
  // fails to decode falls through to the complaint.
  if ((entry & 0xff) >= 0x80) {
    if (CoreParamOf(entry, &core, &cp)) return spu::SetCoreParam(core, cp, value);
  } else if (VoiceOf(entry, &core, &voice) && VoiceParamOf(entry, &vp)) {
    return spu::SetVoiceParam(core, voice, vp, value);
  }
  Complain("sceSdSetParam", entry);
}

uint16_t sceSdGetParam(uint16_t entry) {
  int core = 0, voice = 0;
  spu::VoiceParam vp;
  spu::CoreParam cp;
  if ((entry & 0xff) >= 0x80) {
    if (CoreParamOf(entry, &core, &cp)) return spu::GetCoreParam(core, cp);
  } else if (VoiceOf(entry, &core, &voice) && VoiceParamOf(entry, &vp)) {
    return spu::GetVoiceParam(core, voice, vp);
  }
  Complain("sceSdGetParam", entry);
  // The same value a register holding zero would give; only the log tells them apart.
  return 0;
}

void sceSdSetSwitch(uint16_t entry, uint32_t value) {
  int core = 0;
  spu::Switch w;
  if (!SwitchOf(entry, &core, &w)) return Complain("sceSdSetSwitch", entry);
  // Bits that stand for no voice are dropped, whichever switch is being set.
  spu::SetSwitch(core, w, value & spu::kVoiceMask);
}

uint32_t sceSdGetSwitch(uint16_t entry) {
  int core = 0;
  spu::Switch w;
  if (!SwitchOf(entry, &core, &w)) {
    Complain("sceSdGetSwitch", entry);
    return 0;
  }
  return spu::GetSwitch(core, w);
}

void sceSdSetAddr(uint16_t entry, uint32_t value) {
  int core = 0, voice = 0;
  spu::CoreAddr ca;
  spu::VoiceAddr va;
  if (CoreAddrOf(entry, &core, &ca)) return spu::SetCoreAddr(core, ca, value);
  if (VoiceAddrOf(entry, &core, &voice, &va)) return spu::SetVoiceAddr(core, voice, va, value);
  Complain("sceSdSetAddr", entry);
}

uint32_t sceSdGetAddr(uint16_t entry) {
  int core = 0, voice = 0;
  spu::CoreAddr ca;
  spu::VoiceAddr va;
  if (CoreAddrOf(entry, &core, &ca)) return spu::GetCoreAddr(core, ca);
  if (VoiceAddrOf(entry, &core, &voice, &va)) return spu::GetVoiceAddr(core, voice, va);
  Complain("sceSdGetAddr", entry);
  return 0;
}

void sceSdSetCoreAttr(uint16_t entry, uint16_t value) {
  int core = 0;
  spu::CoreAttr a;
  if (!AttrOf(entry, &core, &a)) return Complain("sceSdSetCoreAttr", entry);
  spu::SetCoreAttr(core, a, value);
}

uint16_t sceSdGetCoreAttr(uint16_t entry) {
  int core = 0;
  spu::CoreAttr a;
  if (!AttrOf(entry, &core, &a)) {
    Complain("sceSdGetCoreAttr", entry);
    return 0;
  }
  return uint16_t(spu::GetCoreAttr(core, a));
}

// ---- Transfers -------------------------------------------------------------------------------

namespace {
// Transfer ids start at 1, so callers pass anything lower here. Codes without a case of their own
// become a bad argument.
int FromSpuError(int r) {
  switch (r) {
    case spu::kErrBadChannel: return sd::kErrBadChannel;
    case spu::kErrBusy: return sd::kErrBusy;
    default: return sd::kErrBadArgument;
  }
}
}  // namespace

int sceSdVoiceTrans(int16_t channel, uint16_t mode, uint32_t iop_addr, uint32_t spu_addr, uint32_t size) {
  if (!GoodChannel(channel)) return sd::kErrBadChannel;
  int dir = mode & 3;
  if (dir != sd::kTransWrite && dir != sd::kTransRead) return sd::kErrBadArgument;
  if (iop_addr < iop::kReservedEnd) return sd::kErrBadArgument;  // the kernel's memory
  int id = spu::VoiceTransfer(channel, dir == sd::kTransWrite ? spu::TransferDir::kToSound : spu::TransferDir::kFromSound,
                              iop_addr, spu_addr, size);
  if (id < 1) return FromSpuError(id);
  // Recorded only on success: a refused transfer leaves the status of the earlier one in place.
  S().trans[channel].last_id = id;
  return int(size);
}

int sceSdVoiceTransStatus(int16_t channel, int flag) {
  if (!GoodChannel(channel)) return sd::kErrBadChannel;
  const TransSlot& t = S().trans[channel];
  // The id is read again on each pass, so a transfer started on this channel by a handler during
  // the wait is waited for as well.
  if (flag == sd::kStatusWait) {
    while (t.last_id != 0 && spu::TransferPending(t.last_id)) platform::Spin();
    return 1;
  }
  return (t.last_id == 0 || !spu::TransferPending(t.last_id)) ? 1 : 0;
}

int sceSdBlockTrans(int16_t channel, uint16_t mode, uint32_t iop_addr, uint32_t size, uint32_t start_addr) {
  if (!GoodChannel(channel)) return sd::kErrBadChannel;
  int op = mode & 3;
  // Stopping needs no address, so it is handled before the address checks.
  if (op == sd::kTransStop) {
    spu::StopBlockTransfer(channel);
    return 0;
  }
  if (op != sd::kTransWrite && op != sd::kTransWriteFrom) return sd::kErrBadArgument;
  if (iop_addr < iop::kReservedEnd) return sd::kErrBadArgument;
  if (op == sd::kTransWriteFrom && start_addr != iop_addr)
    platform::Printf("libsd: sceSdBlockTrans: start 0x%x inside the area plays from its start 0x%x\n",
                     start_addr, iop_addr);
  // The id is only tested, not stored, so sceSdVoiceTransStatus does not see block transfers;
  // sceSdBlockTransStatus asks the processor instead.
  int id = spu::BlockTransfer(channel, (mode & sd::kBlockLoop) ? spu::BlockMode::kLoop : spu::BlockMode::kOnce,
                              iop_addr, size);
  if (id < 1) return FromSpuError(id);
  return 0;
}

uint32_t sceSdBlockTransStatus(int16_t channel, int /*flag*/) {
  // The status is unsigned, so a bad channel reads as 0 rather than as an error code.
  if (!GoodChannel(channel)) return 0;
  return spu::BlockTransferStatus(channel);
}

// ---- Effects ---------------------------------------------------------------------------------

int sceSdSetEffectAttr(const sd::EffectAttr* attr) {
  if (!attr || attr->core > 1) return sd::kErrBadArgument;
  // The mode goes first because it validates the type and places the area; if it fails, the depths
  // are left alone and nothing is cleared.
  int r = sceSdSetEffectMode(attr);
  if (r < 0) return r;
  sceSdSetEffectModeParams(attr);
  // Channel -1 clears the area before the call returns, with no transfer to wait for.
  if (attr->mode & sd::kEffectClear) return sceSdClearEffectWorkArea(attr->core, -1, attr->mode);
  return 0;
}

void sceSdGetEffectAttr(int core, sd::EffectAttr* attr) {
  if (!attr || core < 0 || core > 1) return;
  spu::EffectAttr a = spu::GetEffectAttr(core);
  attr->core = uint16_t(core);
  attr->mode = uint16_t(a.mode);
  attr->depth_left = int16_t(a.depth_left);
  attr->depth_right = int16_t(a.depth_right);
  attr->delay = uint16_t(a.delay);
  attr->feedback = uint16_t(a.feedback);
}

int sceSdSetEffectMode(const sd::EffectAttr* attr) {
  if (!attr || attr->core > 1 || sd::EffectAreaSize(attr->mode) == 0) return sd::kErrBadArgument;
  // Read, change and write back, so the depths, delay and feedback already set survive a change of
  // mode.
  spu::EffectAttr a = spu::GetEffectAttr(attr->core);
  a.mode = attr->mode & 0xff;
  spu::SetEffectAttr(attr->core, a);
  uint32_t start = 0, size = 0;
  // The start follows from the end address as it is now. Set the end first: moving it later does
  // not move the start.
  if (EffectArea(attr->core, attr->mode, &start, &size) == 0)
    spu::SetCoreAddr(attr->core, spu::CoreAddr::kEffectStart, start);
  return 0;
}

int sceSdSetEffectModeParams(const sd::EffectAttr* attr) {
  if (!attr || attr->core > 1) return sd::kErrBadArgument;
  // The mode is kept, and neither the area's start nor its contents are touched.
  spu::EffectAttr a = spu::GetEffectAttr(attr->core);
  a.depth_left = attr->depth_left;
  a.depth_right = attr->depth_right;
  a.delay = attr->delay;
  a.feedback = attr->feedback;
  spu::SetEffectAttr(attr->core, a);
  return 0;
}

// Zeroes the work area at once (channel -1) or by a transfer on the channel.
int sceSdClearEffectWorkArea(int core, int channel, int mode) {
  if (core < 0 || core > 1) return sd::kErrBadArgument;
  uint32_t start = 0, size = 0;
  int r = EffectArea(core, mode, &start, &size);
  if (r < 0) return r;
  if (channel < 0) {
    std::vector<uint8_t> zeros(size, 0);
    spu::WriteMemory(start, zeros.data(), size);
    return 0;
  }
  if (!GoodChannel(channel)) return sd::kErrBadChannel;
  int id = spu::ClearTransfer(channel, start, size);
  if (id < 1) return FromSpuError(id);
  // Kept in the same slot as voice transfers, so sceSdVoiceTransStatus can also wait for a clear.
  S().trans[channel].last_id = id;
  return 0;
}

int sceSdCleanEffectWorkArea(int core, int channel, int mode) {
  // Refusing negative channels here rules out the immediate path, so this call either starts a
  // transfer or fails.
  if (!GoodChannel(channel)) return sd::kErrBadChannel;
  return sceSdClearEffectWorkArea(core, channel, mode);
}

// ---- Interrupt handlers ----------------------------------------------------------------------

SdTransIntrHandler sceSdSetTransIntrHandler(int channel, SdTransIntrHandler handler, void* data) {
  if (!GoodChannel(channel)) return nullptr;
  TransSlot& t = S().trans[channel];
  SdTransIntrHandler old = t.handler;
  // A null handler turns delivery off for the channel. The old handler is returned without its
  // data pointer, so a caller that means to restore it must keep the pointer itself.
  t.handler = handler;
  t.data = data;
  return old;
}

// One handler serves both cores; it learns which raised the IRQ from its first argument.
SdSpu2IntrHandler sceSdSetSpu2IntrHandler(SdSpu2IntrHandler handler, void* data) {
  SdState& s = S();
  SdSpu2IntrHandler old = s.irq_handler;
  s.irq_handler = handler;
  s.irq_data = data;
  return old;
}

}  // namespace iop
