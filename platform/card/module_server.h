// I/O processor side of the card modules: a module's remote-call server thread and the pieces
// its serving routines share.
#pragma once

#include <cstdint>
#include <string>

#include "platform/card/requests.h"
#include "platform/core/hardware.h"
#include "platform/sif/rpc.h"

namespace card {

struct ModuleServer {
  const char* module = "";  // for messages
  uint32_t number = 0;
  int priority = 0;
  iop::SifRpcFunc func = nullptr;
  iop::sceSifQueueData queue;
  iop::sceSifServeData serve;
  uint32_t request_bytes = kRequestBytes;  // the largest request it takes
  uint32_t reply_bytes = kReplyBytes;      // the largest reply it sends
  uint32_t buffer = 0;  // I/O memory: the request
  uint32_t reply = 0;   // I/O memory: the reply
  int ready = -1;       // semaphore: the server is registered
};

// From a module's entry: makes the server's blocks, starts its thread and waits until the
// server is registered. 0 (the module stays resident), or 1 when it cannot start (a second
// load of the module, no I/O memory, no thread).
int StartModuleServer(ModuleServer& s);

// A call as the serving routine sees it.
struct Call {
  const Request* request = nullptr;  // null when the call is shorter than a request record
  const uint8_t* data = nullptr;     // the data after the request record
  uint32_t data_bytes = 0;
  Reply* reply = nullptr;
  uint8_t* reply_data = nullptr;  // room for the server's reply_bytes less the record
};
// Opens a call: the reply cleared and carrying the request's sequence.
Call OpenCall(ModuleServer& s, void* buffer, int size);

// The card's time, waited on the serving thread.
void TakeTime(platform::Ticks time);

// True when the module file of that name ("MCMAN.IRX") was loaded since the last reset.
bool ModuleLoaded(const char* file_name);

// The request's path, when it carried one; empty otherwise.
bool RequestPath(const Request& r, std::string* out);

// Module entries and state.
int DbcmanEntry(int argc, char** argv);
bool DbcmanRunning();
int Mc2S1Entry(int argc, char** argv);
int McmanEntry(int argc, char** argv);
int McservEntry(int argc, char** argv);

}  // namespace card
