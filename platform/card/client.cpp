/*
 * Carries a card library's requests over remote calls, one at a time per RemoteCall, in blocks
 * that Connect allocates. Send stamps each call with a new sequence number, and a reply counts
 * only if it carries the same number. Start registers a request, then Poll stores its result and
 * runs its continuation until that sends no further call. CallAndWait goes around this bookkeeping
 * and leaves nothing to collect.
 */
#include "platform/card/client.h"

#include <cstring>

#include "platform/core/halt.h"
#include "platform/core/hardware.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"

namespace card {
namespace {
// Starts at 1 so that a record whose run is still 0 never matches.
uint64_t g_run = 1;
}  // namespace

uint64_t RunSerial() {
  static const int hook = platform::AddResetHook([] { ++g_run; });
  (void)hook;
  return g_run;
}

bool Connect(RemoteCall* c, uint32_t server) {
  uint64_t run = RunSerial();
  if (c->run != run || !c->request) {
    *c = RemoteCall{};
    c->run = run;
    c->request = static_cast<Request*>(ee::Memalign(64, kRequestBytes));
    c->reply = static_cast<Reply*>(ee::Memalign(64, kReplyBytes));
    if (!c->request || !c->reply) platform::Halt("card library: no main memory for its remote-call blocks");
    c->request_data = reinterpret_cast<uint8_t*>(c->request) + sizeof(Request);
    c->reply_data = reinterpret_cast<const uint8_t*>(c->reply) + sizeof(Reply);
    std::memset(c->reply, 0, sizeof(Reply));
  }
  Drop(*c);
  sceSifInitRpc(0);
  if (sceSifBindRpc(&c->cd, server, kSifRpcWait) != 0) return false;
  return c->cd.server != 0;
}

bool Connected(const RemoteCall& c) { return c.run == RunSerial() && c.request && c.cd.server != 0; }

Request& Prepare(RemoteCall& c, int32_t target) {
  std::memset(c.request, 0, sizeof(Request));
  c.request->target = target;
  return *c.request;
}

void PutPath(Request& r, const char* text) {
  if (!text) return;
  size_t n = strnlen(text, sizeof r.path);
  // No terminator within the array means no room for one, so nothing is copied; a null text leaves
  // both flags clear.
  if (n == sizeof r.path) {
    r.flags |= kPathTooLong;
    return;
  }
  std::memcpy(r.path, text, n);
  r.path[n] = 0;
  r.flags |= kHasPath;
}

bool Send(RemoteCall& c, int fno, uint32_t send_data, uint32_t reply_data) {
  if (!Connected(c) || send_data > kChunkBytes || reply_data > kChunkBytes) return false;
  // Zero is skipped on wrap-around because the reply's number is cleared to 0 before sending; a
  // call that ends without a reply then cannot match.
  if (++c.sequence == 0) ++c.sequence;
  c.request->sequence = c.sequence;
  c.reply->sequence = 0;
  return sceSifCallRpc(&c.cd, fno, kSifRpcNoWait, c.request, int(sizeof(Request) + send_data), c.reply,
                       int(sizeof(Reply) + reply_data), nullptr, nullptr) == 0;
}

bool InFlight(const RemoteCall& c) { return Connected(c) && c.cd.busy != 0; }

static bool Replied(const RemoteCall& c) { return c.reply->sequence == c.request->sequence; }

bool CallAndWait(RemoteCall& c, int fno, uint32_t send_data, uint32_t reply_data) {
  if (!Send(c, fno, send_data, reply_data)) return false;
  while (InFlight(c)) platform::Spin();
  return Replied(c);
}

void Drop(RemoteCall& c) {
  while (InFlight(c)) platform::Spin();
  c.active = false;
  c.finished = false;
  c.next = nullptr;
}

bool Start(RemoteCall& c, int32_t command, int fno, uint32_t send_data, uint32_t reply_data, int32_t lost,
           std::function<bool(RemoteCall&)> next) {
  if (!Send(c, fno, send_data, reply_data)) return false;
  c.active = true;
  c.finished = false;
  c.command = command;
  c.result = 0;
  c.lost = lost;
  c.next = std::move(next);
  return true;
}

void Poll(RemoteCall& c) {
  if (!c.active || InFlight(c)) return;
  bool more = false;
  if (!Connected(c) || !Replied(c)) {
    c.result = c.lost;
  } else {
    c.result = c.reply->result;
    // The continuation runs from inside c.next, so it goes on with Send; Start would replace the
    // function while it is executing.
    if (c.next) more = c.next(c);
  }
  if (more) return;
  c.active = false;
  c.finished = true;
  c.next = nullptr;
}

void WaitComplete(RemoteCall& c) {
  for (;;) {
    Poll(c);
    if (!c.active) return;
    platform::Spin();
  }
}

}  // namespace card
