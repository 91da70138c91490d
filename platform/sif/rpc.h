// Remote calls between the main CPU and the I/O processor.
//
// The main CPU binds a client record to a server number and calls it: the request block is
// copied out of main memory when the call starts (the caller may reuse its block at once), lands
// in the server's receive buffer in I/O memory after the link's transfer time, the server's
// function runs on the server's I/O processor thread, and the reply is copied from I/O memory
// into the caller's reply block, after which the call is complete. Neither side ever sees the
// other's memory: both blocks are checked to lie in their own processor's memory.
//
// On the I/O processor a thread sets up a queue, registers its servers on it and serves them in
// its loop, one call at a time; calls to one server are served in the order they were made.
//
// Calls of the main CPU (global names) may block: they are made from emulated main-CPU threads.
#pragma once

#include <cstdint>

// ---- Main CPU ------------------------------------------------------------------------------

constexpr int kSifRpcWait = 0;    // the call returns when the reply is in place
constexpr int kSifRpcNoWait = 1;  // the call returns at once; poll with sceSifCheckStatRpc

// Runs in interrupt context when a call completes.
using SifEndFunction = void (*)(void* param);

struct sceSifClientData {
  uint32_t rpc_number = 0;
  int32_t server = 0;     // non-zero once a bind found the server
  int32_t busy = 0;       // a call is in flight
  SifEndFunction end_function = nullptr;
  void* end_param = nullptr;
  // The call in flight.
  uint64_t call = 0;
  void* recv = nullptr;
  uint32_t recv_size = 0;
  int32_t generation = 0;  // the I/O processor's boot the binding belongs to
};

// Starts the link (and the I/O processor's resident services when they do not run). 0.
int sceSifInitRpc(int mode);
// Looks the server up: 0, with cd->server non-zero when it is registered and 0 when it is not
// (yet). kSifRpcWait takes the link's round trip; -1 for a null record. A miss counts as a retry
// of "RPC bind" of "server 0x<number>" for the watchdog (a caller that binds for ever to a
// server that never comes, e.g. of a module that was not loaded, halts naming it).
int sceSifBindRpc(sceSifClientData* cd, uint32_t rpc_number, int mode);
// Calls function `fno` of the bound server with `send_size` bytes of `send` and room for
// `recv_size` bytes of reply in `recv` (both in main memory; null with size 0 for none). `end`
// (may be null) runs with `end_param` when the call completes. 0 when the call was made (for
// kSifRpcWait: has completed); -1 when the record is not bound, its server is gone (the I/O
// processor was reset since the bind), a call of this record is in flight, or a size is negative.
int sceSifCallRpc(sceSifClientData* cd, int fno, int mode, const void* send, int send_size,
                  void* recv, int recv_size, SifEndFunction end, void* end_param);
// 1 while a call of the record is in flight, else 0.
int sceSifCheckStatRpc(sceSifClientData* cd);
// Ends the command layer (the programs call it on their way out; nothing stays to undo here).
void sceSifExitCmd();

// ---- I/O processor -------------------------------------------------------------------------

namespace iop {

// The server's function: `fno`, the receive buffer holding the request and its size. Returns
// the reply (in I/O memory; null for none), of which the caller's reply size is copied.
using SifRpcFunc = void* (*)(int fno, void* buffer, int size);

struct sceSifQueueData {
  int thread_id = 0;
  int32_t handle = 0;
};

struct sceSifServeData {
  uint32_t rpc_number = 0;
  SifRpcFunc func = nullptr;
  void* buffer = nullptr;
  uint32_t buffer_size = 0;
  SifRpcFunc cfunc = nullptr;  // kept, not called
  void* cbuffer = nullptr;
  sceSifQueueData* queue = nullptr;
  int32_t handle = 0;
};

void sceSifInitRpc(int mode);
// The queue of the calling thread (`thread_id` its id).
void sceSifSetRpcQueue(sceSifQueueData* q, int thread_id);
// Registers server `rpc_number` on queue `q` with its receive buffer (I/O memory, `buffer_size`
// bytes; a request larger than it halts). 0, or -1 when the number is already registered or an
// argument is bad.
int sceSifRegisterRpc(sceSifServeData* sd, uint32_t rpc_number, SifRpcFunc func, void* buffer,
                      uint32_t buffer_size, SifRpcFunc cfunc, void* cbuffer, sceSifQueueData* q);
// The next server of the queue with a request waiting, or null.
sceSifServeData* sceSifGetNextRequest(sceSifQueueData* q);
// Serves that server's request: copies it in, runs the function, sends the reply.
void sceSifExecRequest(sceSifServeData* sd);
// Serves the queue for ever, sleeping while no request waits.
[[noreturn]] void sceSifRpcLoop(sceSifQueueData* q);
// Unregisters a server (its waiting calls complete with no reply); removes a queue.
void sceSifRemoveRpc(sceSifServeData* sd, sceSifQueueData* q);
void sceSifRemoveRpcQueue(sceSifQueueData* q);

}  // namespace iop

namespace sif {

// The link's transfer time for a block of `bytes` bytes.
int64_t TransferTime(uint32_t bytes);
// True when a server of that number is registered now (for tests).
bool ServerRegistered(uint32_t rpc_number);

}  // namespace sif
