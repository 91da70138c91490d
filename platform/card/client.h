// The main CPU's side of a card module's remote calls, shared by the card libraries: a client
// record bound to the module's server, its request and reply blocks in main memory, and the
// library request in progress on it, which may take several calls.
//
// A request is started with its first call, sent without waiting; each completion check polls
// it (Poll): once the call's reply is in, the request's continuation runs, which may send the
// next call (the next piece of a transfer), or the request is complete with its result.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/card/requests.h"
#include "platform/sif/rpc.h"

namespace card {

struct RemoteCall {
  sceSifClientData cd;
  Request* request = nullptr;  // main memory
  Reply* reply = nullptr;      // main memory
  uint8_t* request_data = nullptr;
  const uint8_t* reply_data = nullptr;
  uint32_t sequence = 0;
  uint64_t run = 0;  // the run the blocks belong to
  // The library request in progress.
  bool active = false;    // issued, not yet complete
  bool finished = false;  // complete, not yet collected
  int32_t command = 0;
  int32_t result = 0;
  int32_t lost = 0;  // the result when a call completes without a reply
  // Runs at each reply with `result` set to the reply's; true when it has sent the next call.
  std::function<bool(RemoteCall&)> next;
};

// A counter of machine runs: library state of an earlier run is stale.
uint64_t RunSerial();

// Makes the blocks (once a run) and binds the server: false when it is not registered (its
// module is not loaded).
bool Connect(RemoteCall* c, uint32_t server);
bool Connected(const RemoteCall& c);
// Clears the request record for a new call aimed at `target`; returns it.
Request& Prepare(RemoteCall& c, int32_t target);
// Copies the caller's zero-terminated text into the request's path (kHasPath, or kPathTooLong).
void PutPath(Request& r, const char* text);
// Sends the prepared request as function `fno` with `send_data` bytes of data after it and room
// for `reply_data` bytes after the reply record, without waiting. False when the link refuses.
bool Send(RemoteCall& c, int fno, uint32_t send_data, uint32_t reply_data);
// True while the call sent last is in flight.
bool InFlight(const RemoteCall& c);
// Sends and waits (spinning): false when the link refused it or no reply came.
bool CallAndWait(RemoteCall& c, int fno, uint32_t send_data, uint32_t reply_data);
// Waits for the call in flight, if any, and forgets the request in progress.
void Drop(RemoteCall& c);

// Starts a library request with the prepared first call; false when the link refuses it.
bool Start(RemoteCall& c, int32_t command, int fno, uint32_t send_data, uint32_t reply_data, int32_t lost,
           std::function<bool(RemoteCall&)> next = nullptr);
// Moves the request on when its call has completed (see above). Returns at once otherwise.
void Poll(RemoteCall& c);
// Polls until the request is complete (spinning while a call is in flight).
void WaitComplete(RemoteCall& c);

}  // namespace card
