// voicesrv's entry and server threads, the sound processor's set-up, master and effect
// volumes, the staged reverb change that the tick thread advances, and disc path conversion.
#include <cstdarg>
#include <cstring>

#include "iop/voicesrv/voicesrv.h"
#include "iop/voicesrv/voicesrv_internal.h"
#include "platform/core/console.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/sif/modules.h"
#include "platform/sound/libsd.h"

namespace voicesrv {
namespace {

constexpr int kVagServerPriority = 30;
constexpr int kSeSqServerPriority = 26;
constexpr int kReverbSettleTicks = 50;

const SndDrvReverbParam kStartReverb{0x103, 0, 0, 0x3fff, 0x3fff, 0, 0};

sndsrv::Server g_vag_server;
sndsrv::Server g_sesq_server;

// Lays the module's own I/O memory out in one block from the system allocator.
bool AllocModuleMemory() {
  ModuleMemory& m = Memory();
  m = ModuleMemory{};
  // Each take below can round up by at most 15 bytes, and the 512 spare bytes of the last term
  // cover that for up to 34 takes. A block added below must be added to this sum too, because take
  // does not compare its position with the end.
  uint32_t size = 4 * sndsrv::kBlockBytes + iop::kSynthPorts * (kSynthMsgBufferSize + kSynthPortWorkSize) +
                  kSeqSlots * kMidiPortWorkSize + kSynthWorkBlockSize + kVoiceStatusSize + 16 * 32;
  m.base = iop::AllocSysMemory(iop::kAllocLow, size);
  if (m.base == 0) return false;
  std::memset(iop::Translate(m.base, size), 0, size);
  uint32_t at = m.base;
  auto take = [&at](uint32_t n) {
    uint32_t a = at;
    // The address handed out is the one before this step, and the step is rounded up to 16, so the
    // blocks keep the base's 16-byte alignment: a request for 20 bytes moves on by 32.
    at += (n + 15) & ~15u;
    return a;
  };
  m.vag_receive = take(sndsrv::kBlockBytes);
  m.vag_reply = take(sndsrv::kBlockBytes);
  m.sesq_receive = take(sndsrv::kBlockBytes);
  m.sesq_reply = take(sndsrv::kBlockBytes);
  for (auto& a : m.msg_buffer) a = take(kSynthMsgBufferSize);
  for (auto& a : m.port_work) a = take(kSynthPortWorkSize);
  for (auto& a : m.midi_work) a = take(kMidiPortWorkSize);
  m.work_block = take(kSynthWorkBlockSize);
  m.voice_status = take(kVoiceStatusSize);
  return true;
}

void VagRpcServer(void*) {
  _Vag_InitState();
  _SeSq_ResetTables();
  // Serve does not return, so the tables and the server record have to be ready before it. The
  // record is static and can still hold the queue of an earlier start, hence the fresh one.
  g_vag_server = sndsrv::Server{};
  g_vag_server.buffer = Memory().vag_receive;
  _SndDrv_DbgPrintf("goto VAG cmd loop\n");
  sndsrv::Serve(&g_vag_server, kVagServer, _Vag_Dispatch);
}

void SeSqRpcServer(void*) {
  _SeSq_ResetTables();
  _SeSq_CreateTickThread();
  if (set_timer() < 0) _SndDrv_DbgPrintf("set_timer: something wrong ...");
  g_sesq_server = sndsrv::Server{};
  g_sesq_server.buffer = Memory().sesq_receive;
  _SndDrv_DbgPrintf("goto adpcm cmd loop\n");
  sndsrv::Serve(&g_sesq_server, kSeSqServer, _SeSq_Dispatch);
}

void SetEffectReturn(uint16_t left, uint16_t right) {
  iop::sceSdSetParam(sd::kEffectReturnLeft, left);
  iop::sceSdSetParam(sd::kEffectReturnRight, right);
}

sd::EffectAttr EffectAttrOf(const SndDrvReverbParam& r) {
  sd::EffectAttr a;
  a.core = 0;
  a.mode = uint16_t(r.mode);
  a.depth_left = r.depth_left;
  a.depth_right = r.depth_right;
  a.delay = r.delay;
  a.feedback = r.feedback;
  return a;
}

}  // namespace

ModuleMemory& Memory() {
  static ModuleMemory m;
  return m;
}

SndDrvState& Drv() {
  static SndDrvState s;
  return s;
}

int _SndDrv_DbgPrintf(const char*, ...) { return 0; }

// ---- Entry -----------------------------------------------------------------------------------

int _SndDrv_Start(int, char**) {
  // Every boot of the I/O processor starts the module afresh.
  Drv() = SndDrvState{};
  Vag() = VagState{};
  SeSq() = SeSqState{};
  ResetDispatch();
  iop::sceSifInitRpc(0);
  _SndDrv_DbgPrintf("voicesrv driver version 0.12\n");
  if (!AllocModuleMemory()) {
    platform::Printf("voicesrv: no memory for the module's buffers\n");
    return 1;
  }
  int vag = sndsrv::StartThread(VagRpcServer, kVagServerPriority);
  if (vag < 0) {
    // StartThread leaves no thread behind when it fails, so nothing uses the block at this point.
    iop::FreeSysMemory(Memory().base);
    return 1;
  }
  int sesq = sndsrv::StartThread(SeSqRpcServer, kSeSqServerPriority);
  if (sesq < 0) {
    // Nothing of a half-started module stays: the stream server goes too.
    iop::TerminateThread(vag);
    // The kernel deletes only a dormant thread, hence the terminate before it. The memory goes
    // last because the thread's receive buffer lies in it.
    iop::DeleteThread(vag);
    iop::FreeSysMemory(Memory().base);
    return 1;
  }
  return 0;
}

void RegisterModules() {
  static bool done = false;
  if (done) return;
  done = true;
  sif::RegisterModule(kModuleFile, _SndDrv_Start);
}

// ---- Sound-processor set-up ------------------------------------------------------------------

void _SndDrv_Init() {
  iop::sceSdInit(0);
  iop::sceSdSetCoreAttr(sd::kAttrSpdifMode, 0);
  SndDrvState& d = Drv();
  d.current = kStartReverb;
  d.fallback = kStartReverb;
  iop::sceSdSetAddr(sd::kAddrEffectEnd, 0x1fffff);
  sd::EffectAttr a = EffectAttrOf(d.current);
  iop::sceSdSetEffectAttr(&a);
  iop::sceSdSetCoreAttr(sd::kAttrEffectEnable, 1);
  SetEffectReturn(0x3fff, 0x3fff);
  // The library's start drops its interrupt handlers; a stream thread that exists needs them.
  if (Vag().sema >= 0) _Vag_InstallHandlers();
}

// ---- Reverb ----------------------------------------------------------------------------------

int _SndDrv_SetReverb(uint32_t flag, const SndDrvReverbParam& record) {
  SndDrvState& d = Drv();
  // One change runs at a time. Acceptance only stores the record and sets stage 1;
  // _SndDrv_ReverbStep makes the sound library calls later, so kReplyOk means accepted, not
  // finished.
  if (d.stage != 0) {
    platform::Printf("_SndDrv_SetReverb : Error\n");
    return kReplyError;
  }
  d.current = record;
  if (flag == 0) d.fallback = record;
  Vag().status = (Vag().status & ~kVagReverbMask) | kVagReverbBusy;
  // Set last, so that a tick which comes earlier still sees stage 0 and does not start on a
  // half-written record.
  d.stage = 1;
  return kReplyOk;
}

// A null record selects the fallback. The inner call passes flag 1, so the fallback itself stays
// as it was.
int _SndDrv_SetDefaultReverv(const SndDrvReverbParam* record) {
  SndDrvState& d = Drv();
  _SndDrv_DbgPrintf("_SndDrv_SetDefaultReverv : SetRev \n");
  // A change that runs keeps its record: refused before anything is copied.
  if (d.stage != 0) {
    platform::Printf("_SndDrv_SetReverb : Error\n");
    return kReplyError;
  }
  d.current = record ? *record : d.fallback;
  SndDrvReverbParam copy = d.current;
  return _SndDrv_SetReverb(1, copy);
}

// Handles one stage per call and polls for the end of the cleaning instead of waiting for it.
// Counting from ticks 0, a change takes at least 53 calls: one each for stages 1 and 2, one or
// more for stage 3, and 50 for stage 4.
void _SndDrv_ReverbStep() {
  SndDrvState& d = Drv();
  switch (d.stage) {
    case 0:
      d.ticks = 0;
      break;
    case 1: {
      // Effects stay off until stage 3 finds the work area clean, because their mode and that area
      // change in the meantime.
      iop::sceSdSetCoreAttr(sd::kAttrEffectEnable, 0);
      sd::EffectAttr a = EffectAttrOf(d.current);
      iop::sceSdSetEffectMode(&a);
      iop::sceSdSetEffectModeParams(&a);
      d.stage = 2;
      break;
    }
    case 2: {
      int err = iop::sceSdCleanEffectWorkArea(0, 1, int(d.current.mode));
      _SndDrv_DbgPrintf("iErr = %d\n", err);
      d.stage = 3;
      break;
    }
    case 3:
      // The 1 is the transfer channel that stage 2 gave to the cleaning; both calls must name the
      // same one. Until the transfer is done the stage stays 3 and the next tick asks again.
      if (iop::sceSdVoiceTransStatus(1, sd::kStatusCheck) == 1) {
        _SndDrv_DbgPrintf("_SndDrv_ReverbStep : work area clean\n");
        iop::sceSdSetCoreAttr(sd::kAttrEffectEnable, 1);
        d.stage = 4;
      } else {
        _SndDrv_DbgPrintf("_SndDrv_ReverbStep : cleaning work area\n");
      }
      break;
    case 4:
      if (++d.ticks >= kReverbSettleTicks) {
        // The record's return volume is applied only after the 50 ticks; clearing the mask then
        // ends the busy state that _SndDrv_SetReverb set.
        SetEffectReturn(d.current.volume_left, d.current.volume_right);
        Vag().status &= ~kVagReverbMask;
        _SndDrv_DbgPrintf("_SndDrv_ReverbStep : reverb set\n");
        d.stage = 0;
      }
      break;
    default:
      d.stage = 0;
      break;
  }
}

// ---- Volumes ---------------------------------------------------------------------------------

void _SndDrv_SetEffectVolume(uint32_t flag, uint32_t value) {
  uint16_t left = uint16_t(value >> 16), right = uint16_t(value & 0xffff);
  SetEffectReturn(left, right);
  // The volume acts at once either way. With flag 0 it is also kept in current, which stage 4
  // reads; with another flag, a volume set during a reverb change is replaced when that change
  // ends.
  if (flag == 0) {
    Drv().current.volume_left = left;
    Drv().current.volume_right = right;
  }
}

int _SndDrv_SetMasterVolume(uint32_t core, uint32_t value) {
  if (core > 2) return kReplyError;
  if (core == 2) {
    _SndDrv_DbgPrintf("_SndDrv_SetMasterVolume : core 0 , 1  vol = %x\n", value);
    sndsrv::SetMasterVolume(1, value);
    sndsrv::SetMasterVolume(0, value);
  } else {
    _SndDrv_DbgPrintf("_SndDrv_SetMasterVolume : core = %d , vol = %x\n", int(core), value);
    sndsrv::SetMasterVolume(int(core), value);
  }
  return kReplyOk;
}

void _SndDrv_Reset() {
  _Vag_ResetStream();
  _Vag_InitState();
  _SeSq_ResetTables();
  SeSq().banks = 0;
  SeSq().seqs = 0;
}

// ---- Disc paths ------------------------------------------------------------------------------

int _ChecngeISO(const char* path) {
  if (!path) {
    platform::Printf("_ChecngeISO : FileName Error\n");
    return -1;
  }
  return std::strncmp(path, "cdrom0", 6) == 0 ? 1 : 0;
}

// Rewrites the path in place: "cdrom0:/snd/a.bin" becomes "cdrom0:\SND\A.BIN;1". A path without
// the disc prefix is left alone and gives 0. The result is -1 for null, or when the suffix does
// not fit, and in that case the letters and slashes have already been changed.
int _MakeISOName(char* path, size_t capacity) {
  int r = _ChecngeISO(path);
  if (r != 1) return r;
  size_t len = std::strlen(path);
  for (size_t i = 6; i < len; ++i) {
    if (path[i] == '/') path[i] = '\\';
    else if (path[i] >= 'a' && path[i] <= 'z') path[i] = char(path[i] - 'a' + 'A');
  }
  // A path that already ends in ";1" gets no second suffix, so converting twice changes nothing.
  if (len >= 2 && path[len - 2] == ';' && path[len - 1] == '1') return 1;
  if (!sndsrv::AppendName(path, capacity, ";1")) return -1;
  return 1;
}

}  // namespace voicesrv
