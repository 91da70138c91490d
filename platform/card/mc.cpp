/*
 * Turns each card command into one or more remote calls and reports its outcome later. A command
 * fills the request block, sends the first call through Issue and returns at once. Sync then
 * polls: continuations copy results to the caller and send the next piece of a long transfer, so
 * nothing advances between Syncs. A command stays registered until Sync collects it, and until
 * then CanIssue refuses others, which protects the shared request and reply blocks.
 */
#include "platform/card/mc.h"

#include <algorithm>
#include <cstring>

#include "platform/card/client.h"

namespace mc {
namespace {

using card::RemoteCall;
using card::Request;

constexpr int kEntriesPerCall = int(card::kChunkBytes / sizeof(DirEntry));

struct State {
  uint64_t run = 0;
  bool initialised = false;
  RemoteCall call;
};

// Kept outside State, so an injected result outlives the rebuild that S() makes after a machine
// reset.
int g_init_result = kInitOk;

State& S() {
  static State s;
  if (s.run != card::RunSerial()) {
    s = State{};
    s.run = card::RunSerial();
  }
  return s;
}

// 0 when a command may be issued now, else the refusal.
int CanIssue() {
  State& s = S();
  if (!s.initialised) return kIssueInvalid;
  if (s.call.active || s.call.finished) return kIssueBusy;
  return kIssueOk;
}

bool ValidPort(int port, int slot) { return port >= 0 && port <= 1 && slot == 0; }

// The command number doubles as the server's function number. When the link refuses the first
// call, nothing is registered and Sync has nothing to report.
int Issue(int32_t command, uint32_t send_data, uint32_t reply_data, std::function<bool(RemoteCall&)> next = nullptr) {
  return card::Start(S().call, command, command, send_data, reply_data, kResCardError, std::move(next)) ? kIssueOk
                                                                                                         : kIssueInvalid;
}

// Prepares a command aimed at a port (slot 0) or refuses it.
int PortCommand(int port, int slot, Request** out) {
  // Tested ahead of the busy check: port 2 gives kIssueInvalid even while another command is
  // registered.
  if (!S().initialised || !ValidPort(port, slot)) return kIssueInvalid;
  if (int e = CanIssue()) return e;
  *out = &card::Prepare(S().call, port);
  return kIssueOk;
}

// The descriptor travels in the same target field that port commands use for the port, and its
// range is not checked here.
int FileCommand(int fd, Request** out) {
  if (int e = CanIssue()) return e;
  *out = &card::Prepare(S().call, fd);
  return kIssueOk;
}

int PathCommand(int port, int slot, int32_t command, const char* text) {
  Request* r = nullptr;
  if (int e = PortCommand(port, slot, &r)) return e;
  card::PutPath(*r, text);
  return Issue(command, 0, 0);
}

}  // namespace

int Init() {
  State& s = S();
  card::Drop(s.call);
  s.initialised = false;
  if (g_init_result != kInitOk) return g_init_result;
  if (!card::Connect(&s.call, card::kMcservServer)) return kInitNoModule;
  card::Prepare(s.call, 0);
  // Waited for directly instead of going through Issue, so Init leaves no command for Sync to
  // collect.
  if (!card::CallAndWait(s.call, card::kMcInit, 0, 0)) return kInitBindFailed;
  if (s.call.reply->result != 0) return kInitServerFailed;
  s.initialised = true;
  return kInitOk;
}

void InjectInitResult(int code) { g_init_result = code; }

int GetInfo(int port, int slot, int32_t* type, int32_t* free_clusters, int32_t* formatted) {
  Request* r = nullptr;
  if (int e = PortCommand(port, slot, &r)) return e;
  // The words are written whatever the result, negative ones included, but stay untouched when the
  // call is lost, since Poll then skips the continuation.
  return Issue(kCmdGetInfo, 0, 0, [type, free_clusters, formatted](RemoteCall& c) {
    if (type) *type = c.reply->values[0];
    if (free_clusters) *free_clusters = c.reply->values[1];
    if (formatted) *formatted = c.reply->values[2];
    return false;
  });
}

int Open(int port, int slot, const char* name, int mode) {
  Request* r = nullptr;
  if (int e = PortCommand(port, slot, &r)) return e;
  card::PutPath(*r, name);
  r->args[0] = mode;
  return Issue(kCmdOpen, 0, 0);
}

int Close(int fd) {
  Request* r = nullptr;
  if (int e = FileCommand(fd, &r)) return e;
  return Issue(kCmdClose, 0, 0);
}

int Seek(int fd, int offset, int origin) {
  Request* r = nullptr;
  if (int e = FileCommand(fd, &r)) return e;
  r->args[0] = offset;
  r->args[1] = origin;
  return Issue(kCmdSeek, 0, 0);
}

int Read(int fd, void* buffer, int size) {
  Request* r = nullptr;
  if (int e = FileCommand(fd, &r)) return e;
  if (buffer) r->flags |= card::kHasBuffer;
  // A negative size or a missing buffer is not refused here: the size is sent as given, with no
  // reply room, and the outcome comes through Sync.
  bool ok = size >= 0 && (size == 0 || buffer);
  int ask = ok ? std::min(size, int(card::kChunkBytes)) : size;
  r->args[0] = ask;
  auto* dst = static_cast<uint8_t*>(buffer);
  int done = 0;
  // ask and done are the lambda's own copies and keep their values from one reply to the next.
  // With size = 2 * kChunkBytes + 10, the calls ask for kChunkBytes, kChunkBytes and 10 bytes.
  return Issue(kCmdRead, 0, ok ? uint32_t(ask) : 0, [=](RemoteCall& c) mutable {
    if (c.result < 0) return false;
    // Clamped to what was asked, so a larger count cannot run past the reply room or the caller's
    // buffer.
    int got = std::min(int(c.result), ask);
    if (got > 0) std::memcpy(dst + done, c.reply_data, size_t(got));
    done += got;
    // A short piece ends the read early, and the result becomes the total over all pieces. An
    // error on a later piece replaces that total, though earlier bytes are already in the buffer.
    if (got < ask || done >= size) {
      c.result = done;
      return false;
    }
    ask = std::min(size - done, int(card::kChunkBytes));
    c.request->args[0] = ask;
    if (card::Send(c, kCmdRead, 0, uint32_t(ask))) return true;
    c.result = kResCardError;
    return false;
  });
}

int Write(int fd, const void* buffer, int size) {
  Request* r = nullptr;
  if (int e = FileCommand(fd, &r)) return e;
  if (buffer) r->flags |= card::kHasBuffer;
  bool ok = size >= 0 && (size == 0 || buffer);
  int n = ok ? std::min(size, int(card::kChunkBytes)) : 0;
  r->args[0] = ok ? n : size;
  // A write that fits one chunk, an empty one or one with bad arguments carries both piece flags,
  // as no further call follows.
  r->flags |= card::kFirstPiece | (!ok || n == size ? card::kLastPiece : 0);
  const auto* src = static_cast<const uint8_t*>(buffer);
  if (n > 0) std::memcpy(S().call.request_data, src, size_t(n));
  int done = n;
  return Issue(kCmdWrite, uint32_t(n), 0, [=](RemoteCall& c) mutable {
    if (c.result < 0) return false;
    // done counts bytes handed over, not acknowledged, so reaching size here means the reply to
    // the last piece has arrived. Replies are tested only for a negative result, and the caller
    // gets the full size.
    if (done >= size) {
      c.result = size;
      return false;
    }
    int k = std::min(size - done, int(card::kChunkBytes));
    c.request->args[0] = k;
    // The request block is reused, so the first-piece flag must be taken off. For size = 2 *
    // kChunkBytes + 10, the pieces are marked first, unmarked and last, the last holding 10 bytes.
    c.request->flags &= ~card::kFirstPiece;
    if (done + k == size) c.request->flags |= card::kLastPiece;
    std::memcpy(c.request_data, src + done, size_t(k));
    done += k;
    if (card::Send(c, kCmdWrite, uint32_t(k), 0)) return true;
    c.result = kResCardError;
    return false;
  });
}

int Flush(int fd) {
  Request* r = nullptr;
  if (int e = FileCommand(fd, &r)) return e;
  return Issue(kCmdFlush, 0, 0);
}

int MkDir(int port, int slot, const char* name) { return PathCommand(port, slot, kCmdMkdir, name); }

int ChDir(int port, int slot, const char* path, char* previous) {
  Request* r = nullptr;
  if (int e = PortCommand(port, slot, &r)) return e;
  card::PutPath(*r, path);
  if (previous) r->flags |= card::kHasBuffer;
  constexpr uint32_t kPrevious = card::kMaxPathLength + 1;
  return Issue(kCmdChdir, 0, previous ? kPrevious : 0, [previous](RemoteCall& c) {
    if (c.result == kResOk && previous) {
      const char* text = reinterpret_cast<const char*>(c.reply_data);
      // The search stops one byte before the end of the reply room, so the terminator added below
      // fits within kPrevious bytes even if the text has none.
      size_t n = strnlen(text, kPrevious - 1);
      std::memcpy(previous, text, n);
      previous[n] = 0;
    }
    return false;
  });
}

int GetDir(int port, int slot, const char* pattern, int mode, int max_entries, DirEntry* table) {
  Request* r = nullptr;
  if (int e = PortCommand(port, slot, &r)) return e;
  card::PutPath(*r, pattern);
  if (table) r->flags |= card::kHasBuffer;
  bool ok = max_entries >= 0 && (max_entries == 0 || table);
  // Counted in entries, not bytes, so that a reply holds whole entries only.
  int ask = ok ? std::min(max_entries, kEntriesPerCall) : max_entries;
  r->args[0] = mode;
  r->args[1] = ask;
  int done = 0;
  return Issue(kCmdGetDir, 0, ok ? uint32_t(ask) * sizeof(DirEntry) : 0, [=](RemoteCall& c) mutable {
    if (c.result < 0) return false;
    int n = std::min(int(c.result), ask);
    if (n > 0) std::memcpy(table + done, c.reply_data, size_t(n) * sizeof(DirEntry));
    done += n;
    // Fewer entries than asked means the listing is exhausted; otherwise it stops once the table
    // is full. For max_entries = 0 the first reply completes it with result 0.
    if (n < ask || done >= max_entries) {
      c.result = done;
      return false;
    }
    ask = std::min(max_entries - done, kEntriesPerCall);
    // Repeating the caller's mode 0 would list the first entries again.
    c.request->args[0] = 1;  // go on after the entries listed
    c.request->args[1] = ask;
    if (card::Send(c, kCmdGetDir, 0, uint32_t(ask) * sizeof(DirEntry))) return true;
    c.result = kResCardError;
    return false;
  });
}

int Delete(int port, int slot, const char* name) { return PathCommand(port, slot, kCmdDelete, name); }

int Format(int port, int slot) {
  Request* r = nullptr;
  if (int e = PortCommand(port, slot, &r)) return e;
  return Issue(kCmdFormat, 0, 0);
}

int Unformat(int port, int slot) {
  Request* r = nullptr;
  if (int e = PortCommand(port, slot, &r)) return e;
  return Issue(kCmdUnformat, 0, 0);
}

int Sync(int mode, int* command, int* result) {
  RemoteCall& c = S().call;
  if (!c.active && !c.finished) return -1;
  if (mode == 0) {
    card::WaitComplete(c);
  } else {
    // One poll handles at most one reply. If that reply leads to another piece, the command is
    // still active and 0 is returned, so a long transfer needs several polls.
    card::Poll(c);
    if (c.active) return 0;
  }
  if (command) *command = c.command;
  if (result) *result = c.result;
  // Clearing this lets CanIssue accept the next command.
  c.finished = false;
  c.command = kCmdNone;
  return 1;
}

}  // namespace mc
