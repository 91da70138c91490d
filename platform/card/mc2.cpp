/*
 * Turns each library call into remote calls to the server kMc2Server and keeps one RemoteCall per
 * socket, so sockets wait on their own requests side by side. Init must succeed first, then
 * CreateSocket; an Async function checks the socket with Ready, fills the request with Prepare and
 * sends it through Issue. Listings, reads and writes too big for one chunk go on in the closure
 * given to Issue, which sends the next piece and returns true, or settles the result and returns
 * false. CheckAsync or Check then hands the outcome over once.
 */
#include "platform/card/mc2.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "platform/card/client.h"
#include "platform/card/dbc.h"

namespace mc2 {
namespace {

using card::RemoteCall;
using card::Request;

constexpr int kEntriesPerCall = int(card::kChunkBytes / sizeof(DirEntry));

struct Socket {
  bool open = false;
  RemoteCall call;
};

struct State {
  uint64_t run = 0;
  bool initialised = false;
  RemoteCall control;  // initialise, end, sockets
  std::array<Socket, kMaxSockets> sockets;
};

State& S() {
  static State s;
  // When the run serial differs from the stored one, everything is rebuilt, so sockets and calls
  // of an earlier run are not taken for live ones. The serial is stored after the reset because
  // State{} puts it back to 0.
  if (s.run != card::RunSerial()) {
    s = State{};
    s.run = card::RunSerial();
  }
  return s;
}

Socket* Find(int socket) {
  State& st = S();
  if (!st.initialised || socket < 0 || socket >= kMaxSockets) return nullptr;
  Socket& s = st.sockets[size_t(socket)];
  return s.open ? &s : nullptr;
}

int32_t SocketError() { return S().initialised ? Error(kBadSocket) : Error(kNotReady); }

// The socket of a new request: 0 with `*out` set, or the refusal.
int Ready(int socket, Socket** out) {
  Socket* s = Find(socket);
  // Refusals happen here, before the caller runs Prepare, so the request buffer of a call still in
  // flight is left untouched.
  if (!s) return SocketError();
  if (!dbc::Running()) return Error(kNotReady);
  if (s->call.active) return Error(kBusy);
  *out = s;
  return 0;
}

// Sends the prepared first call of a request.
int Issue(Socket& s, int32_t command, uint32_t send_data, uint32_t reply_data,
          std::function<bool(RemoteCall&)> next = nullptr) {
  // The command serves both as the function number of the remote call and as the command that the
  // completion check reports.
  return card::Start(s.call, command, command, send_data, reply_data, Error(kNotReady), std::move(next))
             ? 0
             : Error(kNotReady);
}

// Waits for every socket's call in flight and forgets the sockets.
void DropSockets(State& st) {
  for (Socket& s : st.sockets) {
    card::Drop(s.call);
    s.open = false;
  }
}

int32_t Control(State& st, int fno) {
  return card::CallAndWait(st.control, fno, 0, 0) ? st.control.reply->result : Error(kNotReady);
}

// A request on one path.
int PathRequest(int socket, int32_t command, const char* path) {
  Socket* s = nullptr;
  if (int e = Ready(socket, &s)) return e;
  card::PutPath(card::Prepare(s->call, socket), path);
  return Issue(*s, command, 0, 0);
}

}  // namespace

int Init(int /*option*/) {
  State& st = S();
  if (!card::Connect(&st.control, card::kMc2Server)) return Error(kNotReady);
  // Calls in flight are waited out before the module is told to start, because kMc2Init clears the
  // module's socket table and both tables have to empty together.
  DropSockets(st);
  card::Prepare(st.control, 0);
  int32_t r = Control(st, card::kMc2Init);
  st.initialised = r == 0;
  return r;
}

int End() {
  State& st = S();
  DropSockets(st);
  if (card::Connected(st.control)) {
    card::Prepare(st.control, 0);
    Control(st, card::kMc2End);
  }
  st.initialised = false;
  return 0;
}

int CreateSocket(const SocketParam* param, void* work_area) {
  State& st = S();
  if (!st.initialised) return Error(kNotReady);
  Request& r = card::Prepare(st.control, 0);
  if (param) {
    r.args[0] = param->device;
    r.args[1] = param->connection;
    r.args[2] = param->port;
  }
  // The module learns only whether a work area was given, and refuses the socket when the flag is
  // missing; that is why the memset below can rely on a non-null pointer once id is 0 or more.
  if (work_area) r.flags |= card::kHasBuffer;
  int32_t id = Control(st, card::kMc2CreateSocket);
  if (id < 0) return id;
  if (id >= kMaxSockets) return Error(kTooManySockets);
  // The module's index is used as the local index too, so one id names the same socket on both
  // sides.
  Socket& s = st.sockets[size_t(id)];
  if (!card::Connect(&s.call, card::kMc2Server)) return Error(kNotReady);
  s.open = true;
  std::memset(work_area, 0, kWorkAreaSize);
  return id;
}

int DeleteSocket(int socket) {
  Socket* s = Find(socket);
  if (!s) return SocketError();
  card::Drop(s->call);
  s->open = false;
  State& st = S();
  card::Prepare(st.control, socket);
  int32_t r = Control(st, card::kMc2DeleteSocket);
  return r < 0 ? r : 0;
}

int GetInfoAsync(int socket, CardInfo* info) {
  Socket* s = nullptr;
  if (int e = Ready(socket, &s)) return e;
  card::Prepare(s->call, socket);
  return Issue(*s, kCmdGetInfo, 0, 0, [info](RemoteCall& c) {
    // The module sets word 4 once the first four words are filled, and does so for an unformatted
    // card as well. Testing that word instead of the result lets the caller get the information
    // along with the error kUnformatted.
    if (info && c.reply->values[4]) std::memcpy(info, c.reply->values, sizeof *info);
    return false;
  });
}

int FormatAsync(int socket) {
  Socket* s = nullptr;
  if (int e = Ready(socket, &s)) return e;
  card::Prepare(s->call, socket);
  return Issue(*s, kCmdFormat, 0, 0);
}

int GetDirAsync(int socket, const char* pattern, int offset, int max_entries, DirEntry* entries, int* count) {
  Socket* s = nullptr;
  if (int e = Ready(socket, &s)) return e;
  Request& r = card::Prepare(s->call, socket);
  card::PutPath(r, pattern);
  if (entries) r.flags |= card::kHasBuffer;
  bool ok = offset >= 0 && max_entries >= 0 && (max_entries == 0 || entries);
  int ask = ok ? std::min(max_entries, kEntriesPerCall) : max_entries;
  r.args[0] = offset;
  r.args[1] = ask;
  int done = 0;
  return Issue(*s, kCmdGetDir, 0, uint32_t(std::max(ask, 0)) * sizeof(DirEntry),
               [=](RemoteCall& c) mutable {
                 if (c.result < 0) {
                   if (count) *count = 0;
                   return false;
                 }
                 int n = std::clamp(int(c.reply->values[0]), 0, std::max(ask, 0));
                 if (n > 0) std::memcpy(entries + done, c.reply_data, size_t(n) * sizeof(DirEntry));
                 done += n;
                 // A short batch means the directory is exhausted. With max_entries equal to
                 // kEntriesPerCall + 5, a full first batch leads to a second ask of 5 at offset +
                 // kEntriesPerCall; a batch that exactly fills the table ends without another
                 // call. The last test keeps the next offset within an int.
                 if (n < ask || done >= max_entries || int64_t(offset) + done > INT_MAX) {
                   if (count) *count = done;
                   c.result = 0;
                   return false;
                 }
                 ask = std::min(max_entries - done, kEntriesPerCall);
                 c.request->args[0] = offset + done;
                 c.request->args[1] = ask;
                 if (card::Send(c, kCmdGetDir, 0, uint32_t(ask) * sizeof(DirEntry))) return true;
                 c.result = Error(kNotReady);
                 return false;
               });
}

int MkdirAsync(int socket, const char* path) { return PathRequest(socket, kCmdMkdir, path); }
int ChdirAsync(int socket, const char* path) { return PathRequest(socket, kCmdChdir, path); }
int CreateFileAsync(int socket, const char* path) { return PathRequest(socket, kCmdCreateFile, path); }
int DeleteAsync(int socket, const char* path) { return PathRequest(socket, kCmdDelete, path); }

int WriteFileAsync(int socket, const char* path, const void* buffer, int offset, int size) {
  Socket* s = nullptr;
  if (int e = Ready(socket, &s)) return e;
  Request& r = card::Prepare(s->call, socket);
  card::PutPath(r, path);
  if (buffer) r.flags |= card::kHasBuffer;
  bool ok = offset >= 0 && size >= 0 && (size == 0 || buffer) && int64_t(offset) + size <= INT_MAX;
  const auto* src = static_cast<const uint8_t*>(buffer);
  int n = ok ? std::min(size, int(card::kChunkBytes)) : 0;
  // An offset of -1 makes the module reject the request, whichever argument was bad; no data is
  // sent then.
  r.args[0] = ok ? offset : -1;
  r.args[1] = ok ? n : size;
  // A write that fits one chunk, or a refused one, is first and last piece at once. For a size of
  // two chunks plus 10 bytes the pieces are a chunk marked first, a chunk with neither mark, and
  // 10 bytes marked last.
  r.flags |= card::kFirstPiece | (!ok || n == size ? card::kLastPiece : 0);
  if (n > 0) std::memcpy(s->call.request_data, src, size_t(n));
  int done = n;
  return Issue(*s, kCmdWriteFile, uint32_t(n), 0, [=](RemoteCall& c) mutable {
    if (c.result < 0) return false;
    if (done >= size) {
      c.result = size;
      return false;
    }
    int k = std::min(size - done, int(card::kChunkBytes));
    // args[0] keeps the starting offset for all pieces, since the module compares it to recognise
    // a continuation; only the piece size and the flags change.
    c.request->args[1] = k;
    c.request->flags &= ~card::kFirstPiece;
    if (done + k == size) c.request->flags |= card::kLastPiece;
    std::memcpy(c.request_data, src + done, size_t(k));
    done += k;
    if (card::Send(c, kCmdWriteFile, uint32_t(k), 0)) return true;
    c.result = Error(kNotReady);
    return false;
  });
}

int ReadFileAsync(int socket, const char* path, void* buffer, int offset, int size) {
  Socket* s = nullptr;
  if (int e = Ready(socket, &s)) return e;
  Request& r = card::Prepare(s->call, socket);
  card::PutPath(r, path);
  if (buffer) r.flags |= card::kHasBuffer;
  bool ok = offset >= 0 && size >= 0 && (size == 0 || buffer) && int64_t(offset) + size <= INT_MAX;
  auto* dst = static_cast<uint8_t*>(buffer);
  int ask = ok ? std::min(size, int(card::kChunkBytes)) : size;
  r.args[0] = ok ? offset : -1;
  r.args[1] = ask;
  int done = 0;
  return Issue(*s, kCmdReadFile, 0, ok ? uint32_t(ask) : 0, [=](RemoteCall& c) mutable {
    if (c.result < 0) return false;
    int got = std::min(int(c.result), ask);
    if (got > 0) std::memcpy(dst + done, c.reply_data, size_t(got));
    done += got;
    // Fewer bytes than asked means the end of the file was reached, so a read that gets 120 of the
    // 500 bytes it asked for finishes with the result 120. Unlike a write, each further piece
    // carries its own offset.
    if (got < ask || done >= size) {
      c.result = done;
      return false;
    }
    ask = std::min(size - done, int(card::kChunkBytes));
    c.request->args[0] = offset + done;
    c.request->args[1] = ask;
    if (card::Send(c, kCmdReadFile, 0, uint32_t(ask))) return true;
    c.result = Error(kNotReady);
    return false;
  });
}

int SearchFileAsync(int socket, const char* name, DirEntry* entry) {
  Socket* s = nullptr;
  if (int e = Ready(socket, &s)) return e;
  card::PutPath(card::Prepare(s->call, socket), name);
  return Issue(*s, kCmdSearchFile, 0, sizeof(DirEntry), [entry](RemoteCall& c) {
    if (c.result == 0 && entry && c.reply->values[0]) std::memcpy(entry, c.reply_data, sizeof *entry);
    return false;
  });
}

static int Collect(RemoteCall& c, int* command, int* result) {
  // finished is looked at before active, and collecting clears it, so a second check without a new
  // request gives kCheckIdle. Both out-pointers may be null.
  if (!c.finished) return c.active ? kCheckRunning : kCheckIdle;
  if (command) *command = c.command;
  if (result) *result = c.result;
  c.finished = false;
  c.command = kCmdNone;
  return kCheckFinished;
}

int CheckAsync(int socket, int* command, int* result) {
  Socket* s = Find(socket);
  if (!s) return SocketError();
  card::Poll(s->call);
  return Collect(s->call, command, result);
}

int Check(int socket, int* command, int* result) {
  Socket* s = Find(socket);
  if (!s) return SocketError();
  card::WaitComplete(s->call);
  return Collect(s->call, command, result);
}

}  // namespace mc2
