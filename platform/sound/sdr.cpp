/*
 * Carries sound library calls from the main CPU to the I/O processor as blocking remote calls.
 * sceSdRemoteInit allocates the request and reply buffers and binds the server; sceSdRemote then
 * packs the function and its arguments into words, sends them and returns the first reply word.
 * The buffers in C() are shared by all calls, so one call must end before the next begins.
 */
#include "platform/sound/sdr.h"

#include <cstdarg>
#include <cstring>

#include "platform/core/console.h"
#include "platform/core/halt.h"
#include "platform/core/hardware.h"
#include "platform/core/memory.h"
#include "platform/sif/rpc.h"

namespace {

struct Client {
  sceSifClientData cd;
  uint32_t* send = nullptr;  // main memory: the request
  uint32_t* recv = nullptr;  // main memory: the reply
  int64_t generation = -1;
};

Client& C() {
  static Client c;
  return c;
}

// Number of 32-bit words that sceSdRemote takes from its variable arguments. The caller must pass
// that many, so kSdrBlockTrans needs a start address even when the mode uses none.
int ArgCount(int function) {
  switch (function) {
    case kSdrInit: case kSdrGetParam: case kSdrGetSwitch: case kSdrGetAddr: case kSdrGetCoreAttr:
      return 1;
    case kSdrSetParam: case kSdrSetSwitch: case kSdrSetAddr: case kSdrSetCoreAttr:
    case kSdrVoiceTransStatus: case kSdrBlockTransStatus:
      return 2;
    case kSdrCleanEffectWorkArea: return 3;
    case kSdrVoiceTrans: case kSdrBlockTrans: return 5;
    case kSdrSetEffectAttr: return 6;
    default: return -1;
  }
}

}  // namespace

int sceSdRemoteInit() {
  Client& c = C();
  sceSifInitRpc(0);
  c = Client{};
  c.send = static_cast<uint32_t*>(ee::Memalign(64, sound::kSdrRequestBytes));
  c.recv = static_cast<uint32_t*>(ee::Memalign(64, 64));
  // A bind can return 0 while the server is not yet registered, which leaves cd.server null, so
  // both are tested.
  for (;;) {
    if (sceSifBindRpc(&c.cd, sound::kSdrServer, kSifRpcWait) == 0 && c.cd.server) break;
    platform::Spin();
  }
  return 0;
}

int sceSdRemote(int /*mode*/, int function, ...) {
  Client& c = C();
  if (!c.send) platform::Halt("sceSdRemote: the remote sound library is not initialised (sceSdRemoteInit)");
  std::memset(c.send, 0, sound::kSdrRequestBytes);
  c.send[0] = uint32_t(function);
  // The fixed part is eight words and a user block follows it at word 8: a block of 24 bytes makes
  // a request of 56.
  int size = 32;
  va_list ap;
  va_start(ap, function);
  if (function == kSdrUserCommand) {
    const void* block = va_arg(ap, const void*);
    int n = va_arg(ap, int);
    va_end(ap);
    if (!block || n < 0 || n > sound::kSdrMaxUserBlock) {
      platform::Printf("sceSdRemote: user command block of %d bytes refused\n", n);
      return -1;
    }
    c.send[1] = uint32_t(n);
    std::memcpy(c.send + 8, block, size_t(n));
    size += n;
  } else {
    int count = ArgCount(function);
    if (count < 0) {
      va_end(ap);
      platform::Printf("sceSdRemote: unknown function 0x%x\n", function);
      return -1;
    }
    for (int i = 0; i < count; ++i) c.send[1 + i] = va_arg(ap, uint32_t);
    va_end(ap);
  }
  c.recv[0] = uint32_t(-1);
  if (sceSifCallRpc(&c.cd, function, kSifRpcWait, c.send, size, c.recv, 16, nullptr, nullptr) != 0) {
    platform::Printf("sceSdRemote: the call of 0x%x failed\n", function);
    return -1;
  }
  return int(c.recv[0]);
}
