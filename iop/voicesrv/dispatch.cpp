// The two remote-call servers of voicesrv: each call's function number is split into group,
// command and channel bits, and the command's handler runs on the server's thread. The stream
// server sets its reply word to -1 at every call; the effect server keeps the word of the
// previous call for a command it does not handle.
#include "iop/voicesrv/voicesrv.h"
#include "iop/voicesrv/voicesrv_internal.h"
#include "platform/core/console.h"
#include "platform/core/iop_memory.h"

namespace voicesrv {
namespace {

// Turns each remote call into one handler call and one answer block. The two dispatch functions
// unpack the request with sndsrv::Receive and sndsrv::Split, choose a switch by group, let it
// choose the handler by command, and hand the result to Reply. The stream server's switches return
// their result, while the effect server's write it through a pointer into g_sesq_reply, which
// outlives the call. Slot, port and value checks are left to the handlers, so a new command needs
// its own.
int32_t g_sesq_reply = kReplyOk;

// Clears the whole block before setting word 0, so nothing of a longer earlier answer stays behind
// it. The block at addr is reused by the next call to the same server, so the returned pointer is
// good for one answer.
void* Reply(uint32_t addr, int32_t word) {
  auto* out = iop::HostPtr<int32_t>(addr);
  for (uint32_t i = 0; i < sndsrv::kBlockBytes / 4; ++i) out[i] = 0;
  out[0] = word;
  return out;
}

void Unknown(int fno) { platform::Printf("VAG driver error: unknown command %d \n", fno); }

// Commands whose handler gives no result answer -1, and so does a command number without a case:
// the caller cannot tell the two apart.
int32_t VagSetUp(uint32_t command, uint32_t ch, const sndsrv::Block& b) {
  switch (command) {
    // Unlike 0x20, this also creates the stream thread, which the stream commands of group 0x100
    // work with.
    case 0x10:
      _SndDrv_Init();
      _Vag_CreateThread();
      return kReplyOk;
    case 0x20:
      _SndDrv_Init();
      return kReplyOk;
    case 0x40:
      _SndDrv_Reset();
      return kReplyOk;
    case 0x50:
      return _SndDrv_SetMasterVolume(ch, b.Word(0));
    case 0x60:
      return _SndDrv_SetDefaultReverv(nullptr);
    case 0x70:
      return _SndDrv_SetReverb(ch, RecordOf<SndDrvReverbParam>(b));
    case 0x80:
      _SndDrv_SetEffectVolume(ch, b.Word(0));
      return kReplyOk;
    default:
      return kReplyOk;
  }
}

// Start and looped start share one routine and differ in its argument, 0 or 2. As in VagSetUp, a
// command without a case answers -1.
int32_t VagStream(uint32_t command, uint32_t ch, const sndsrv::Block& b) {
  switch (command) {
    case 0x20: return AdpcmPreLoadStart(0);
    case 0x30: return AdpcmPreLoadStart(2);
    case 0x40: return _Vag_Stop();
    // The status word goes out unchanged as the reply: running while a staged reverb change is
    // under way is 0x10000005.
    case 0x60: return int32_t(_Vag_GetStatus());
    case 0x70:
      platform::Printf("pause_on!!\n");
      return _Vag_Pause();
    case 0x80: return _Vag_Rewind();
    case 0x90: return _Vag_Open(b);
    case 0xa0: return _Vag_Close();
    case 0xb0:
      _Vag_SetVolume(b.Word(0));
      return kReplyOk;
    case 0xc0:
      _Vag_SetVolumeLater(ch, b.Word(0));
      return kReplyOk;
    case 0xd0: return _Vag_SetVoice(ch, b.Word(0));
    case 0xe0: return _Vag_StopDirect();
    default: return kReplyOk;
  }
}

// Group 0x900 of the effect server; false for a command it does not handle.
bool SeSqSetUp(uint32_t command, uint32_t ch, const sndsrv::Block& b, int32_t* reply) {
  switch (command) {
    case 0x00: *reply = _SeSq_Init(); return true;
    case 0x10: *reply = _SeSq_SetEnable(); return true;
    case 0x20: *reply = _SeSq_SetStereo(b.Word(0)); return true;
    case 0x30: *reply = _SeSq_SetPortVol(ch, b.Word(0)); return true;
    case 0x40: *reply = _SeSq_SetAllPortVol(b.Word(0)); return true;
    case 0x50: *reply = _SeSq_SetAllBdPortVol(b.Word(0)); return true;
    case 0x60: *reply = _SeSq_SetAllSqPortVol(b.Word(0)); return true;
    default: return false;
  }
}

// 0xa0 and 0xc0 have no case: they return false with *reply untouched.
bool SeSqSounds(uint32_t command, uint32_t ch, const sndsrv::Block& b, int32_t* reply) {
  switch (command) {
    case 0x00: *reply = SeSq_BdHdOpen(b); return true;
    case 0x10: *reply = SeSq_BdHdOpenLoop(b); return true;
    case 0x20: *reply = SeSq_SqOpen(b); return true;
    case 0x30: *reply = SeSq_SqOpenLoop(b); return true;
    case 0x40: *reply = _SeSq_SePlay(RecordOf<SeSqSeParam>(b)); return true;
    case 0x50: *reply = _SeSq_SeLoop(ch, RecordOf<SeSqSeParam>(b)); return true;
    case 0x60: *reply = _SeSq_SeStop(RecordOf<SeSqSeParam>(b)); return true;
    case 0x70: *reply = _SeSq_SeLoopStop(ch); return true;
    case 0x80: *reply = _SeSq_SqPlay(b.Word(0), 0); return true;
    case 0x90: *reply = _SeSq_SqPlay(b.Word(0), 1); return true;
    case 0xb0: *reply = _SeSq_SqStop(b.Word(0)); return true;
    case 0xd0: *reply = _SeSq_SqPause(b.Word(0)); return true;
    case 0xe0: *reply = _SeSq_SeAllOff(); return true;
    case 0xf0: *reply = _SeSq_SqAllStop(); return true;
    default: return false;
  }
}

bool SeSqExtras(uint32_t command, uint32_t ch, const sndsrv::Block& b, int32_t* reply) {
  switch (command) {
    case 0x00: *reply = _SeSq_SePortStop(ch); return true;
    case 0x10: *reply = _SeSq_SeLoopUpdate(ch, RecordOf<SeSqSeParam>(b)); return true;
    case 0x20: *reply = _SeSq_SeStereoPlay(RecordOf<SeSqStereoParam>(b)); return true;
    case 0x30: *reply = _SeSq_SeStereoStop(RecordOf<SeSqStereoParam>(b)); return true;
    case 0x40: *reply = _SeSq_MakeTimeVol(RecordOf<SeSqTimeParam>(b)); return true;
    case 0x50: *reply = _SeSq_MakeTimePitch(RecordOf<SeSqTimeParam>(b)); return true;
    case 0x60: *reply = _SeSq_MakeTimePan(RecordOf<SeSqTimeParam>(b)); return true;
    case 0x70: *reply = _SeSq_SeMakePlay(RecordOf<SeSqMakeParam>(b)); return true;
    default: return false;
  }
}

}  // namespace

// Needed for a fresh start of the module, because g_sesq_reply would otherwise carry the last
// result over into it.
void ResetDispatch() { g_sesq_reply = kReplyOk; }

// Example: 0x052 splits into group 0x000, command 0x50 and channel 2, so the master volume of both
// cores is set from word 0. An unknown group is printed and still answered with -1.
void* _Vag_Dispatch(int fno, void* buffer, int size) {
  sndsrv::Block b = sndsrv::Receive(buffer, size);
  sndsrv::Function f = sndsrv::Split(fno);
  int32_t reply = kReplyOk;
  switch (f.group) {
    case 0x000: reply = VagSetUp(f.command, f.channel, b); break;
    case 0x100: reply = VagStream(f.command, f.channel, b); break;
    case 0x800:
      // The test command echoes word 0 of the request; other commands of this group answer -1.
      if (f.command == 0x00) {
        platform::Printf("TEST_FUNC_OK\n");
        reply = int32_t(b.Word(0));
      }
      break;
    default: Unknown(fno); break;
  }
  return Reply(Memory().vag_reply, reply);
}

// The bool results of the group functions are dropped. If a play fails with -2 and the next call
// is 0xaa0, that call answers -2 as well, since nothing has rewritten the word.
void* _SeSq_Dispatch(int fno, void* buffer, int size) {
  sndsrv::Block b = sndsrv::Receive(buffer, size);
  sndsrv::Function f = sndsrv::Split(fno);
  switch (f.group) {
    case 0x900: SeSqSetUp(f.command, f.channel, b, &g_sesq_reply); break;
    case 0xa00: SeSqSounds(f.command, f.channel, b, &g_sesq_reply); break;
    case 0xb00: SeSqExtras(f.command, f.channel, b, &g_sesq_reply); break;
    default: Unknown(fno); break;
  }
  return Reply(Memory().sesq_reply, g_sesq_reply);
}

}  // namespace voicesrv
