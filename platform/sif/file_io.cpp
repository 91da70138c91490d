/*
 * Carries the main CPU's file calls to a service thread on the I/O processor. A public call fills
 * a FileRequest, Call sends it as a remote call and waits, and Serve runs the command and replies
 * with one integer. Read data does not travel in that reply: Serve copies it straight to the
 * caller's address by way of a bounce buffer in I/O memory. EnsureServices creates the service's
 * blocks and thread when none is running, and the client binds again whenever the boot generation
 * has changed.
 */
#include "platform/sif/file_io.h"

#include <algorithm>
#include <cstring>

#include "platform/core/halt.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/disc/drive.h"
#include "platform/disc/iop_file.h"
#include "platform/sif/link.h"
#include "platform/sif/rpc.h"

namespace {

enum Command : int { kOpen = 0, kClose = 1, kRead = 2, kSeek = 3 };

constexpr uint32_t kPathMax = 256;
constexpr uint32_t kChunk = 16 * 1024;

// The path comes last so that commands without one can send just the 16 bytes of the four fields
// before it. A new field for those commands must go before the path and raise the size they pass
// to Call.
struct FileRequest {
  int32_t fd;
  int32_t a;  // flags, size or offset
  int32_t b;  // whence
  uint32_t ee_addr;
  char path[kPathMax];
};

// ---- The service on the I/O processor ------------------------------------------------------

struct Service {
  bool running = false;
  int thread = 0;
  iop::sceSifQueueData queue;
  iop::sceSifServeData serve;
  uint32_t request = 0;  // I/O memory
  uint32_t reply = 0;
  uint32_t bounce = 0;
};
Service g_service;

void* Serve(int fno, void* buffer, int /*size*/) {
  FileRequest req;
  std::memcpy(&req, buffer, sizeof(req));
  int result = iop::kIoInvalid;
  switch (fno) {
    case kOpen:
      // Ends the path inside its array whatever bytes were sent.
      req.path[kPathMax - 1] = 0;
      result = iop::IoOpen(req.path, req.a);
      break;
    case kClose: result = iop::IoClose(req.fd); break;
    case kSeek: result = iop::IoLseek(req.fd, req.a, req.b); break;
    case kRead: {
      int done = 0;
      uint8_t* bounce = iop::Translate(g_service.bounce, kChunk);
      // Reads go through the bounce buffer a chunk at a time: 40000 bytes become 16384, 16384 and
      // 7232. A chunk that comes back short ends the loop, and the total so far is the result.
      while (done < req.a) {
        int want = std::min<int>(int(kChunk), req.a - done);
        int n = iop::IoRead(req.fd, bounce, want);
        if (n < 0) {
          // An error after some data gives the count already delivered; the error code is returned
          // just when the first chunk fails.
          done = done > 0 ? done : n;
          break;
        }
        if (n > 0) {
          std::memcpy(ee::Translate(req.ee_addr + uint32_t(done), uint32_t(n)), bounce, size_t(n));
          disc::WaitFor(sif::TransferTime(uint32_t(n)));
        }
        done += n;
        if (n < want) break;
      }
      result = done;
      break;
    }
    default: break;
  }
  iop::Store<int32_t>(g_service.reply, result);
  return iop::HostPtr<void>(g_service.reply);
}

void ServiceThread(void*) {
  iop::sceSifInitRpc(0);
  iop::sceSifSetRpcQueue(&g_service.queue, iop::GetThreadId());
  iop::sceSifRegisterRpc(&g_service.serve, kFileServer, Serve,
                         iop::HostPtr<void>(g_service.request), sizeof(FileRequest), nullptr,
                         nullptr, &g_service.queue);
  iop::sceSifRpcLoop(&g_service.queue);
}

// ---- The client on the main CPU ------------------------------------------------------------

sceSifClientData g_client;

int Call(int command, const FileRequest& req, uint32_t send_size) {
  sif::link::EnsureRunHooks();
  sif::link::WaitBoot();
  sif::link::EnsureServices();
  if (g_client.server == 0 || g_client.generation != sif::link::Generation()) {
    // EnsureServices starts the thread but does not wait for it to register its server, so the
    // first binds may find nothing. The 1002nd failure halts.
    for (int tries = 0;; ++tries) {
      sceSifBindRpc(&g_client, kFileServer, kSifRpcWait);
      if (g_client.server != 0) break;
      if (tries > 1000) platform::Halt("the file service of the I/O processor does not answer");
    }
  }
  sceSifClientData cd = g_client;  // one record a call, so that threads may call at once
  auto* send = static_cast<FileRequest*>(ee::Malloc(sizeof(FileRequest)));
  auto* recv = static_cast<int32_t*>(ee::Malloc(16));
  if (!send || !recv) platform::Halt("file call: no main memory for the request blocks");
  std::memcpy(send, &req, sizeof(req));
  *recv = iop::kIoError;
  int rc = sceSifCallRpc(&cd, command, kSifRpcWait, send, int(send_size), recv, 16, nullptr,
                         nullptr);
  // The reply block was preset to kIoError, so a call that a reset completes without a reply also
  // ends as an error.
  int result = rc < 0 ? iop::kIoError : *recv;
  ee::Free(send);
  ee::Free(recv);
  return result;
}

}  // namespace

namespace sif::link {

void EnsureServices() {
  EnsureRunHooks();
  // During a reset nothing is started; WaitBoot and sceSifSyncIop call this again once the boot is
  // over.
  if (g_service.running || Rebooting() || !platform::Running()) return;
  g_service = Service{};
  g_service.request = iop::AllocSysMemory(iop::kAllocHigh, sizeof(FileRequest));
  g_service.reply = iop::AllocSysMemory(iop::kAllocHigh, 16);
  g_service.bounce = iop::AllocSysMemory(iop::kAllocHigh, kChunk);
  if (!g_service.request || !g_service.reply || !g_service.bounce)
    platform::Halt("no I/O memory for the file service");
  iop::ThreadParam param;
  param.thread = ServiceThread;
  param.priority = 16;
  param.stacksize = 0x1000;
  g_service.thread = iop::CreateThread(param);
  if (g_service.thread < 0) platform::Halt("the file service's thread cannot be created");
  // Set before the thread starts, so that a call to EnsureServices from then on does not create a
  // second service.
  g_service.running = true;
  iop::StartThread(g_service.thread, nullptr);
}

// Frees nothing: sceSifRebootIop has already reset the I/O processor and its memory when it calls
// this.
void DropServices() {
  g_service = Service{};
  g_client = sceSifClientData{};
}

}  // namespace sif::link

int sceOpen(const char* path, int flags) {
  if (!path) return iop::kIoInvalid;
  FileRequest req{};
  // The longest path is 255 characters, which leaves a byte for the terminator.
  if (std::strlen(path) >= kPathMax) return iop::kIoInvalid;
  std::strncpy(req.path, path, kPathMax - 1);
  req.a = flags;
  return Call(kOpen, req, sizeof(req));
}

int sceClose(int fd) {
  FileRequest req{};
  req.fd = fd;
  return Call(kClose, req, 16);
}

int sceRead(int fd, void* buf, int size) {
  if (size < 0) return iop::kIoInvalid;
  if (size == 0) return 0;
  if (!buf) return iop::kIoInvalid;
  FileRequest req{};
  req.fd = fd;
  req.a = size;
  req.ee_addr = ee::AddrOf(buf);
  // The result is not needed: this makes a buffer outside main memory halt here, in the caller,
  // before a request is sent.
  ee::Translate(req.ee_addr, uint32_t(size));
  return Call(kRead, req, 16);
}

int sceLseek(int fd, int offset, int whence) {
  FileRequest req{};
  req.fd = fd;
  req.a = offset;
  req.b = whence;
  return Call(kSeek, req, 16);
}

int sceFsReset() {
  g_client = sceSifClientData{};
  return 0;
}

int sceWrite(int /*fd*/, const void* /*buf*/, int /*size*/) { return iop::kIoBadFd; }
