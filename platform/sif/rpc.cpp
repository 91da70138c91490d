/*
 * Carries remote calls from the main CPU to server functions on the I/O processor, with the link's
 * delay modelled by scheduled events. sceSifCallRpc copies the request and schedules Deliver,
 * which queues it and wakes the serving thread; sceSifRpcLoop then takes it with
 * sceSifGetNextRequest and runs it with sceSifExecRequest, and Complete puts the reply in place
 * one transfer time later. Events carry call numbers and handles, so one that arrives after a
 * removal or reset is dropped or completes empty. A queue must be set before a server registers on
 * it.
 */
#include "platform/sif/rpc.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/halt.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/disc/drive.h"
#include "platform/sif/link.h"

namespace {

struct Request {
  uint64_t call = 0;
  int32_t server = 0;
  int fno = 0;
  std::vector<uint8_t> data;
  uint32_t recv_size = 0;
};

struct Server {
  iop::sceSifServeData* sd = nullptr;
  int32_t queue = 0;
  bool has_current = false;
  Request current;
};

struct Queue {
  int thread_id = 0;
  std::deque<Request> pending;
};

// A call in flight: its record, and the reply block and end function the call was made with
// (the record may be bound anew, and called again, before the call completes).
struct InFlight {
  // Read when the call ends, so the record must stay alive until then, even if it has been bound
  // anew.
  sceSifClientData* cd = nullptr;
  void* recv = nullptr;
  SifEndFunction end_function = nullptr;
  void* end_param = nullptr;
};

std::map<int32_t, Server> g_servers;
std::map<uint32_t, int32_t> g_by_number;
std::map<int32_t, Queue> g_queues;
std::map<uint64_t, InFlight> g_inflight;
// Queues and servers share these handles, which start at 1 because 0 in a record means unbound or
// removed. ResetAll leaves both counters running, so a handle or call number from before a reset
// cannot match a new one.
int32_t g_next_handle = 1;
uint64_t g_next_call = 1;

// Completes a call (interrupt context): the reply goes into the block the call named, the record
// is free again (unless a bind has given it up since) and the call's end function runs.
void Complete(uint64_t call, const std::vector<uint8_t>& reply) {
  auto it = g_inflight.find(call);
  if (it == g_inflight.end()) return;
  const InFlight f = it->second;
  // Taken out before the end function runs, so the call cannot complete twice and the function may
  // start another call.
  g_inflight.erase(it);
  if (!reply.empty() && f.recv) {
    uint8_t* dst = ee::Translate(ee::AddrOf(f.recv), uint32_t(reply.size()));
    std::memcpy(dst, reply.data(), reply.size());
  }
  // A later bind sets call to 0 and a later call sets a new number; in either case busy no longer
  // speaks for this call and is left alone.
  if (f.cd->call == call) {
    f.cd->busy = 0;
    f.cd->call = 0;
  }
  if (f.end_function) f.end_function(f.end_param);
}

void CompleteLater(uint64_t call, std::vector<uint8_t> reply) {
  platform::Ticks time = sif::TransferTime(uint32_t(reply.size()));
  platform::ScheduleAfter(
      time, [call, reply = std::move(reply)] { Complete(call, reply); }, "sif reply");
}

// The request reaches the I/O processor (interrupt context).
void Deliver(Request r) {
  // The server or its queue may have gone while the request was on the link; completing at once
  // with no reply lets a waiting caller go.
  auto s = g_servers.find(r.server);
  if (s == g_servers.end()) {
    Complete(r.call, {});
    return;
  }
  auto q = g_queues.find(s->second.queue);
  if (q == g_queues.end()) {
    Complete(r.call, {});
    return;
  }
  int thread = q->second.thread_id;
  q->second.pending.push_back(std::move(r));
  iop::iWakeupThread(thread);
}

void ResetAll() {
  g_servers.clear();
  g_by_number.clear();
  g_queues.clear();
  g_inflight.clear();
}

}  // namespace

namespace sif {

int64_t TransferTime(uint32_t bytes) {
  // A fixed 5 microseconds plus 4 ticks a byte: a 64-byte block takes 5 microseconds and 256
  // ticks.
  return 5 * platform::kTicksPerMicrosecond + 4 * int64_t(bytes);
}

bool ServerRegistered(uint32_t rpc_number) { return g_by_number.count(rpc_number) != 0; }

namespace link {

// Frees the records of calls that will get no reply, which ends the wait loop in sceSifCallRpc;
// that call then returns 0 with its reply block untouched. End functions are not run.
void DropCalls() {
  for (auto& [call, f] : g_inflight) {
    if (f.cd->call != call) continue;
    f.cd->busy = 0;
    f.cd->call = 0;
  }
  ResetAll();
}

// Unlike DropCalls, leaves the client records alone, as they may no longer exist.
void ForgetCalls() { ResetAll(); }

}  // namespace link
}  // namespace sif

// ---- Main CPU ------------------------------------------------------------------------------

int sceSifInitRpc(int /*mode*/) {
  sif::link::EnsureRunHooks();
  sif::link::EnsureServices();
  return 0;
}

int sceSifBindRpc(sceSifClientData* cd, uint32_t rpc_number, int mode) {
  sif::link::EnsureRunHooks();
  if (!cd) return -1;
  // The wait comes before the lookup, so a server that registers during the round trip is still
  // found. With 16 bytes each way it lasts 10 microseconds and 128 ticks.
  if (mode == kSifRpcWait) disc::WaitFor(2 * sif::TransferTime(16));
  cd->rpc_number = rpc_number;
  auto it = g_by_number.find(rpc_number);
  cd->server = it == g_by_number.end() ? 0 : it->second;
  char what[32];
  std::snprintf(what, sizeof what, "server 0x%08x", unsigned(rpc_number));
  if (cd->server == 0) platform::NoteRetry("RPC bind", what);
  else platform::NoteSuccess("RPC bind", what);
  cd->generation = sif::link::Generation();
  // Gives up a call still in flight: its g_inflight entry stays, so its reply and end function
  // still come, but the record can be used again at once.
  cd->busy = 0;
  cd->call = 0;
  return 0;
}

int sceSifCallRpc(sceSifClientData* cd, int fno, int mode, const void* send, int send_size,
                  void* recv, int recv_size, SifEndFunction end, void* end_param) {
  sif::link::EnsureRunHooks();
  if (!cd || cd->busy || cd->server == 0 || cd->generation != sif::link::Generation())
    return -1;
  if (send_size < 0 || recv_size < 0) return -1;
  // Removing a server does not change the generation, so the handle is looked up as well.
  if (!g_servers.count(cd->server)) return -1;
  Request r;
  r.call = g_next_call++;
  r.server = cd->server;
  r.fno = fno;
  if (send_size > 0) {
    if (!send) platform::Halt("sceSifCallRpc: null request block of %d bytes", send_size);
    const uint8_t* src = ee::Translate(ee::AddrOf(send), uint32_t(send_size));
    r.data.assign(src, src + send_size);
  }
  if (recv_size > 0) {
    if (!recv) platform::Halt("sceSifCallRpc: null reply block of %d bytes", recv_size);
    ee::Translate(ee::AddrOf(recv), uint32_t(recv_size));
  }
  r.recv_size = uint32_t(recv_size);
  cd->busy = 1;
  cd->call = r.call;
  cd->recv = recv_size > 0 ? recv : nullptr;
  cd->recv_size = uint32_t(recv_size);
  cd->end_function = end;
  cd->end_param = end_param;
  g_inflight[r.call] = InFlight{cd, cd->recv, end, end_param};
  platform::Ticks time = sif::TransferTime(uint32_t(send_size));
  platform::ScheduleAfter(time, [r = std::move(r)]() mutable { Deliver(std::move(r)); },
                          "sif request");
  // Blocks until Complete or DropCalls clears busy, which needs a running machine to let time
  // pass.
  if (mode != kSifRpcNoWait) {
    if (!platform::Running()) platform::Halt("sceSifCallRpc: no machine runs");
    while (cd->busy) platform::Spin();
  }
  return 0;
}

int sceSifCheckStatRpc(sceSifClientData* cd) { return cd && cd->busy ? 1 : 0; }

void sceSifExitCmd() {}

// ---- I/O processor -------------------------------------------------------------------------

namespace iop {

void sceSifInitRpc(int /*mode*/) { sif::link::EnsureRunHooks(); }

void sceSifSetRpcQueue(sceSifQueueData* q, int thread_id) {
  sif::link::EnsureRunHooks();
  if (!q) platform::Halt("sceSifSetRpcQueue: null queue");
  q->thread_id = thread_id;
  q->handle = g_next_handle++;
  g_queues[q->handle].thread_id = thread_id;
}

int sceSifRegisterRpc(sceSifServeData* sd, uint32_t rpc_number, SifRpcFunc func, void* buffer,
                      uint32_t buffer_size, SifRpcFunc cfunc, void* cbuffer, sceSifQueueData* q) {
  if (!sd || !func || !q || !g_queues.count(q->handle)) return -1;
  if (buffer_size > 0) {
    if (!buffer) return -1;
    iop::Translate(iop::AddrOf(buffer), buffer_size);  // the buffer lies in I/O memory
  }
  if (g_by_number.count(rpc_number)) {
    platform::Printf("sceSifRegisterRpc: server 0x%x is already registered\n", rpc_number);
    return -1;
  }
  sd->rpc_number = rpc_number;
  sd->func = func;
  sd->buffer = buffer;
  sd->buffer_size = buffer_size;
  sd->cfunc = cfunc;
  sd->cbuffer = cbuffer;
  sd->queue = q;
  sd->handle = g_next_handle++;
  Server s;
  s.sd = sd;
  s.queue = q->handle;
  g_servers[sd->handle] = std::move(s);
  g_by_number[rpc_number] = sd->handle;
  return 0;
}

// Requests whose server has been removed are completed without a reply and skipped. The one found
// becomes the server's current request and must be run with sceSifExecRequest before another is
// taken, or it could be overwritten.
sceSifServeData* sceSifGetNextRequest(sceSifQueueData* q) {
  if (!q) return nullptr;
  auto qi = g_queues.find(q->handle);
  if (qi == g_queues.end()) return nullptr;
  while (!qi->second.pending.empty()) {
    Request r = std::move(qi->second.pending.front());
    qi->second.pending.pop_front();
    auto s = g_servers.find(r.server);
    if (s == g_servers.end()) {
      CompleteLater(r.call, {});
      continue;
    }
    s->second.current = std::move(r);
    s->second.has_current = true;
    return s->second.sd;
  }
  return nullptr;
}

void sceSifExecRequest(sceSifServeData* sd) {
  if (!sd) return;
  auto s = g_servers.find(sd->handle);
  if (s == g_servers.end() || !s->second.has_current) return;
  // Moved out before the function runs, as that may sleep while the tables change; with
  // has_current cleared, sceSifRemoveRpc cannot complete this call a second time.
  Request r = std::move(s->second.current);
  s->second.has_current = false;
  uint32_t size = uint32_t(r.data.size());
  if (size > sd->buffer_size)
    platform::Halt("remote call of server 0x%x: a %u-byte request for a %u-byte buffer",
                   sd->rpc_number, size, sd->buffer_size);
  if (size > 0) std::memcpy(iop::Translate(iop::AddrOf(sd->buffer), size), r.data.data(), size);
  void* reply = sd->func(r.fno, sd->buffer, int(size));
  std::vector<uint8_t> out;
  if (reply && r.recv_size > 0) {
    // Takes the size the caller asked for, whatever the function wrote, and copies now because the
    // server may reuse the block for its next call.
    const uint8_t* src = iop::Translate(iop::AddrOf(reply), r.recv_size);
    out.assign(src, src + r.recv_size);
  }
  CompleteLater(r.call, std::move(out));
}

void sceSifRpcLoop(sceSifQueueData* q) {
  for (;;) {
    sceSifServeData* sd = sceSifGetNextRequest(q);
    if (!sd) {
      iop::SleepThread();
      continue;
    }
    sceSifExecRequest(sd);
  }
}

void sceSifRemoveRpc(sceSifServeData* sd, sceSifQueueData* /*q*/) {
  if (!sd) return;
  auto s = g_servers.find(sd->handle);
  if (s == g_servers.end()) return;
  g_by_number.erase(sd->rpc_number);
  // Completes a request already taken but not yet run; those still queued complete when
  // sceSifGetNextRequest finds the server gone.
  if (s->second.has_current) CompleteLater(s->second.current.call, {});
  g_servers.erase(s);
  sd->handle = 0;
}

void sceSifRemoveRpcQueue(sceSifQueueData* q) {
  if (!q) return;
  auto qi = g_queues.find(q->handle);
  if (qi == g_queues.end()) return;
  // The queue's servers stay registered; a request that reaches one of them later completes empty
  // in Deliver.
  for (auto& r : qi->second.pending) CompleteLater(r.call, {});
  g_queues.erase(qi);
  q->handle = 0;
}

}  // namespace iop
