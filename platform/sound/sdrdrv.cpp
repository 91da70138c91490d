/*
 * Serves the remote sound library on the I/O processor. ServerThread registers Serve and waits for
 * requests; Serve passes each one to SdrDispatch, which picks the library call by the request's
 * first word and narrows the argument words to the types the call takes. The result travels back
 * in the first of four reply words. Requests run one after another on the server's thread, so a
 * status call that waits for a transfer holds up those behind it.
 */
#include <cstring>

#include "platform/core/console.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/sif/rpc.h"
#include "platform/sound/libsd.h"
#include "platform/sound/sdr.h"

namespace sound {
namespace {

struct Server {
  iop::sceSifQueueData queue;
  iop::sceSifServeData serve;
  uint32_t buffer = 0, reply = 0;
  SdrUserCommand user = nullptr;
};

Server& V() {
  static Server s;
  return s;
}

// The call number is ignored because the request repeats the function in its first word. The other
// three reply words are sent as 0.
void* Serve(int /*fno*/, void* buffer, int size) {
  auto* out = iop::HostPtr<uint32_t>(V().reply);
  std::memset(out, 0, 16);
  out[0] = uint32_t(SdrDispatch(static_cast<const uint32_t*>(buffer), size));
  return out;
}

}  // namespace

void SetSdrUserCommand(SdrUserCommand handler) { V().user = handler; }

int SdrDispatch(const uint32_t* q, int size) {
  // 32 bytes are the function and seven argument words, so past this test the cases may read a[0]
  // to a[6]; the client sends arguments that a function does not use as 0.
  if (size < 32) return -1;
  const uint32_t* a = q + 1;
  switch (int(q[0])) {
    case kSdrInit: return iop::sceSdInit(int(a[0]));
    case kSdrSetParam: iop::sceSdSetParam(uint16_t(a[0]), uint16_t(a[1])); return 0;
    // The 16-bit value widens without a sign, so a parameter of 0xffff comes back as 65535 and not
    // as the error result -1.
    case kSdrGetParam: return iop::sceSdGetParam(uint16_t(a[0]));
    case kSdrSetSwitch: iop::sceSdSetSwitch(uint16_t(a[0]), a[1]); return 0;
    case kSdrGetSwitch: return int(iop::sceSdGetSwitch(uint16_t(a[0])));
    case kSdrSetAddr: iop::sceSdSetAddr(uint16_t(a[0]), a[1]); return 0;
    case kSdrGetAddr: return int(iop::sceSdGetAddr(uint16_t(a[0])));
    case kSdrSetCoreAttr: iop::sceSdSetCoreAttr(uint16_t(a[0]), uint16_t(a[1])); return 0;
    case kSdrGetCoreAttr: return iop::sceSdGetCoreAttr(uint16_t(a[0]));
    case kSdrVoiceTrans: return iop::sceSdVoiceTrans(int16_t(a[0]), uint16_t(a[1]), a[2], a[3], a[4]);
    case kSdrVoiceTransStatus: return iop::sceSdVoiceTransStatus(int16_t(a[0]), int(a[1]));
    case kSdrBlockTrans: return iop::sceSdBlockTrans(int16_t(a[0]), uint16_t(a[1]), a[2], a[3], a[4]);
    case kSdrBlockTransStatus: return int(iop::sceSdBlockTransStatus(int16_t(a[0]), int(a[1])));
    case kSdrSetEffectAttr: {
      sd::EffectAttr e;
      e.core = uint16_t(a[0]);
      e.mode = uint16_t(a[1]);
      e.depth_left = int16_t(a[2]);
      e.depth_right = int16_t(a[3]);
      e.delay = uint16_t(a[4]);
      e.feedback = uint16_t(a[5]);
      return iop::sceSdSetEffectAttr(&e);
    }
    case kSdrCleanEffectWorkArea: return iop::sceSdCleanEffectWorkArea(int(a[0]), int(a[1]), int(a[2]));
    case kSdrUserCommand: {
      int n = int(a[0]);
      // The block must lie within what was received: n = 24 needs a request of at least 56 bytes.
      // The range of n is tested first, which keeps 32 + n from overflowing.
      if (n < 0 || n > kSdrMaxUserBlock || 32 + n > size) return -1;
      if (!V().user) {
        platform::Printf("SDRDRV: no user command handler\n");
        return -1;
      }
      uint32_t block[kSdrMaxUserBlock / 4] = {};
      std::memcpy(block, q + 8, size_t(n));
      return V().user(block, n);
    }
    default:
      platform::Printf("SDRDRV: unknown function 0x%x\n", q[0]);
      return -1;
  }
}

namespace {
void ServerThread(void*) {
  Server& s = V();
  iop::sceSifInitRpc(0);
  iop::sceSifSetRpcQueue(&s.queue, iop::GetThreadId());
  iop::sceSifRegisterRpc(&s.serve, kSdrServer, Serve, iop::HostPtr<void>(s.buffer), kSdrRequestBytes, nullptr,
                         nullptr, &s.queue);
  iop::sceSifRpcLoop(&s.queue);
}
}  // namespace

void StartSdrServer() {
  Server& s = V();
  // The handler outlives the reset of the server state, so the module that installs it may start
  // before or after this one.
  SdrUserCommand user = s.user;
  s = Server{};
  s.user = user;
  s.buffer = iop::AllocSysMemory(iop::kAllocLow, kSdrRequestBytes);
  s.reply = iop::AllocSysMemory(iop::kAllocLow, 16);
  iop::ThreadParam p;
  p.thread = ServerThread;
  p.priority = 24;
  p.stacksize = 0x800;
  int id = iop::CreateThread(p);
  if (id > 0) iop::StartThread(id, nullptr);
  else platform::Printf("SDRDRV: cannot create the server thread (%d)\n", id);
}

}  // namespace sound
