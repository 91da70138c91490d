/*
 * Starts the server threads of the card modules and gives their serving routines the common steps
 * of a call. StartModuleServer takes the I/O memory for request and reply, starts ServerThread on
 * the module's block and waits on a semaphore until the thread has tried to register. From then on
 * the thread's loop hands calls to the module's function, which uses OpenCall to split the request
 * and prepare the reply. A module has one reply buffer, so a reply lasts only until its next call.
 */
#include "platform/card/modules.h"

#include <strings.h>

#include <cstring>

#include "platform/card/module_server.h"
#include "platform/core/console.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/sif/modules.h"

namespace card {
namespace {

void ServerThread(void* arg) {
  auto* s = static_cast<ModuleServer*>(arg);
  iop::sceSifInitRpc(0);
  iop::sceSifSetRpcQueue(&s->queue, iop::GetThreadId());
  int r = iop::sceSifRegisterRpc(&s->serve, s->number, s->func, iop::HostPtr<void>(s->buffer), s->request_bytes,
                                 nullptr, nullptr, &s->queue);
  // Signalled before the result is looked at: a failed registration must also wake
  // StartModuleServer, which would otherwise wait for ever.
  iop::SignalSema(s->ready);
  if (r != 0) return;
  iop::sceSifRpcLoop(&s->queue);
}

// The file name without directory and version, in capitals.
std::string BaseKey(const std::string& name) {
  // "cdrom0:\IOP\MCMAN.IRX;1" gives "MCMAN.IRX". Letters keep their case, which is why
  // ModuleLoaded compares without regard to it.
  std::string k = name;
  size_t slash = k.find_last_of("\\/:");
  if (slash != std::string::npos) k = k.substr(slash + 1);
  size_t semi = k.find(';');
  if (semi != std::string::npos) k.resize(semi);
  return k;
}

}  // namespace

void RegisterModules() {
  static bool done = false;
  if (done) return;
  done = true;
  sif::RegisterModule("DBCMAN.IRX", DbcmanEntry);
  sif::RegisterModule("MC2_S1.IRX", Mc2S1Entry);
  sif::RegisterModule("MCMAN.IRX", McmanEntry);
  sif::RegisterModule("MCSERV.IRX", McservEntry);
}

int StartModuleServer(ModuleServer& s) {
  if (sif::ServerRegistered(s.number)) {
    platform::Printf("%s: already resident\n", s.module);
    return 1;
  }
  s.queue = {};
  s.serve = {};
  s.buffer = iop::AllocSysMemory(iop::kAllocLow, s.request_bytes);
  s.reply = iop::AllocSysMemory(iop::kAllocLow, s.reply_bytes);
  if (!s.buffer || !s.reply) {
    platform::Printf("%s: no memory for the server\n", s.module);
    if (s.buffer) iop::FreeSysMemory(s.buffer);
    if (s.reply) iop::FreeSysMemory(s.reply);
    return 1;
  }
  iop::SemaParam sp;
  sp.initial = 0;
  sp.max = 1;
  s.ready = iop::CreateSema(sp);
  iop::ThreadParam p;
  p.thread = ServerThread;
  p.priority = s.priority;
  p.stacksize = 0x1000;
  int id = iop::CreateThread(p);
  if (s.ready < 0 || id <= 0) {
    platform::Printf("%s: cannot start the server thread (%d)\n", s.module, id);
    return 1;
  }
  iop::StartThread(id, &s);
  iop::WaitSema(s.ready);
  iop::DeleteSema(s.ready);
  s.ready = -1;
  // The thread hands back no result, so the registry tells whether its registration worked.
  return sif::ServerRegistered(s.number) ? 0 : 1;
}

Call OpenCall(ModuleServer& s, void* buffer, int size) {
  Call c;
  c.reply = iop::HostPtr<Reply>(s.reply);
  std::memset(c.reply, 0, sizeof(Reply));
  c.reply_data = reinterpret_cast<uint8_t*>(c.reply) + sizeof(Reply);
  // A call of exactly 1056 bytes is a request with no data; a shorter one leaves the request null
  // and the reply's sequence 0.
  if (buffer && size >= int(sizeof(Request))) {
    c.request = static_cast<const Request*>(buffer);
    c.data = static_cast<const uint8_t*>(buffer) + sizeof(Request);
    c.data_bytes = uint32_t(size) - uint32_t(sizeof(Request));
    c.reply->sequence = c.request->sequence;
  }
  return c;
}

void TakeTime(platform::Ticks time) {
  if (time <= 0) return;
  // Rounded up, so that a time under one microsecond still waits one.
  iop::DelayThread(uint32_t((time + platform::kTicksPerMicrosecond - 1) / platform::kTicksPerMicrosecond));
}

bool ModuleLoaded(const char* file_name) {
  for (const std::string& m : sif::LoadedModules()) {
    if (strcasecmp(BaseKey(m).c_str(), file_name) == 0) return true;
  }
  return false;
}

bool RequestPath(const Request& r, std::string* out) {
  if (!(r.flags & kHasPath)) return false;
  size_t n = strnlen(r.path, sizeof r.path - 1);
  if (n == 0) return false;
  out->assign(r.path, n);
  return true;
}

}  // namespace card
