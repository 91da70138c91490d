#include "platform/card/mc2.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/card/dbc.h"
#include "platform/card/timing.h"
#include "platform/core/hardware.h"

namespace mc2 {
namespace {

using card::Status;

struct Socket {
  bool open = false;
  int port = 0;
  std::string cwd = "/";
  uint64_t generation = 0;  // the card generation this socket last worked on
  // The request.
  bool running = false;
  bool finished = false;
  int32_t command = kCmdNone;
  int32_t result = 0;
  platform::EventId event = 0;
  std::function<int32_t(Socket&, card::Card&)> work;
};

bool g_initialised = false;
std::array<Socket, kMaxSockets> g_sockets;

int32_t Fail(Status s) {
  switch (s) {
    case Status::kOk: return 0;
    case Status::kNotFound: return Error(kNoEntry);
    case Status::kNoPath: return Error(kNoPath);
    case Status::kExists: return Error(kExists);
    case Status::kNoCard: return Error(kNoCard);
    case Status::kUnformatted: return Error(kUnformatted);
    case Status::kNoSpace: return Error(kNoSpace);
    case Status::kNotEmpty: return Error(kNotEmpty);
    case Status::kIsDirectory: return Error(kIsDirectory);
    case Status::kInvalid: return Error(kInvalid);
    case Status::kDamaged: return Error(kDamagedDirectory);
    case Status::kCardError: return Error(kAccessFailed);
    case Status::kBroken: return Error(kCardBroken);
  }
  return Error(kAccessFailed);
}

Socket* Find(int socket) {
  if (!g_initialised || socket < 0 || socket >= kMaxSockets) return nullptr;
  Socket& s = g_sockets[size_t(socket)];
  return s.open ? &s : nullptr;
}

int32_t SocketError() { return g_initialised ? Error(kBadSocket) : Error(kNotReady); }

// Copies a caller's zero-terminated path, bounded; false when it is missing or too long.
bool TakePath(const char* text, std::string* out) {
  if (!text) return false;
  size_t n = strnlen(text, size_t(card::kMaxPathLength) + 1);
  if (n == 0 || n > size_t(card::kMaxPathLength)) return false;
  out->assign(text, n);
  return true;
}

void Finish(Socket& s) {
  s.event = 0;
  s.running = false;
  s.finished = true;
  card::Card* c = card::CardAt(s.port);
  if (!c) {
    s.result = Error(kNoCard);
  } else if (card::CardGeneration(s.port) != s.generation) {
    // Another card (or the same one pulled and put back): the socket starts over on it.
    s.generation = card::CardGeneration(s.port);
    s.cwd = "/";
    s.result = Error(kCardChanged);
  } else {
    s.result = s.work(s, *c);
  }
  s.work = nullptr;
}

// Issues a request on a socket; `work` runs when it finishes, `time` later.
int Issue(int socket, int32_t command, platform::Ticks time, std::function<int32_t(Socket&, card::Card&)> work) {
  Socket* s = Find(socket);
  if (!s) return SocketError();
  if (!dbc::Running()) return Error(kNotReady);
  if (s->running) return Error(kBusy);
  s->running = true;
  s->finished = false;
  s->command = command;
  s->result = 0;
  s->work = std::move(work);
  s->event = platform::ScheduleAfter(time, [s] { Finish(*s); }, "mc2 request");
  return 0;
}

// A request whose argument was refused at issue: it finishes with that error like any other.
int IssueError(int socket, int32_t command, int32_t error) {
  return Issue(socket, command, card::kCommandTime, [error](Socket&, card::Card&) { return error; });
}

void FillEntry(const card::Entry& e, DirEntry* out) {
  std::memset(out, 0, sizeof *out);
  out->attributes = e.attributes;
  out->size = e.size;
  out->created = e.created;
  out->modified = e.modified;
  std::memcpy(out->name, e.name.data(), std::min(e.name.size(), sizeof out->name - 1));
}

void CloseSocket(Socket& s) {
  if (s.event) platform::CancelEvent(s.event);
  s = Socket{};
}

}  // namespace

int Init(int /*option*/) {
  if (!dbc::Running()) return Error(kNotReady);
  for (Socket& s : g_sockets) CloseSocket(s);
  g_initialised = true;
  return 0;
}

int End() {
  for (Socket& s : g_sockets) CloseSocket(s);
  g_initialised = false;
  return 0;
}

int CreateSocket(const SocketParam* param, void* work_area) {
  if (!g_initialised) return Error(kNotReady);
  if (!param || !work_area || param->device != kDeviceCard || param->connection != kConnectionPort ||
      param->port < 0 || param->port > 1) {
    return Error(kInvalid);
  }
  for (int i = 0; i < kMaxSockets; ++i) {
    Socket& s = g_sockets[size_t(i)];
    if (s.open) continue;
    s = Socket{};
    s.open = true;
    s.port = param->port;
    s.generation = card::CardGeneration(param->port);
    std::memset(work_area, 0, kWorkAreaSize);
    return i;
  }
  return Error(kTooManySockets);
}

int DeleteSocket(int socket) {
  Socket* s = Find(socket);
  if (!s) return SocketError();
  CloseSocket(*s);
  return 0;
}

int GetInfoAsync(int socket, CardInfo* info) {
  return Issue(socket, kCmdGetInfo, card::WorkTime(card::Work::kCommand), [info](Socket& s, card::Card& c) {
    (void)s;
    if (Status st = c.Probe(); st != Status::kOk) return Fail(st);
    CardInfo out{2, c.formatted() ? 1 : 0, c.FreeClusters(), card::kUsableClusters};
    if (info) *info = out;
    return c.formatted() ? 0 : Error(kUnformatted);
  });
}

int FormatAsync(int socket) {
  return Issue(socket, kCmdFormat, card::WorkTime(card::Work::kFormat), [](Socket& s, card::Card& c) {
    s.cwd = "/";
    return Fail(c.Format());
  });
}

int GetDirAsync(int socket, const char* pattern, int offset, int max_entries, DirEntry* entries, int* count) {
  std::string text;
  Socket* s = Find(socket);
  if (!s) return SocketError();
  if (!TakePath(pattern, &text) || offset < 0 || max_entries < 0 || (max_entries > 0 && !entries)) {
    return IssueError(socket, kCmdGetDir, Error(kInvalid));
  }
  size_t slash = text.rfind('/');
  std::string dir_part = slash == std::string::npos ? "." : (slash == 0 ? "/" : text.substr(0, slash));
  std::string name_part = slash == std::string::npos ? text : text.substr(slash + 1);
  std::string dir;
  if (name_part.empty() || name_part.size() > size_t(card::kMaxNameLength) ||
      card::ResolvePath(s->cwd, dir_part, &dir) != Status::kOk) {
    return IssueError(socket, kCmdGetDir, Error(kInvalid));
  }
  uint32_t bytes = uint32_t(max_entries) * uint32_t(sizeof(DirEntry));
  return Issue(socket, kCmdGetDir, card::WorkTime(card::Work::kRead, bytes),
               [dir, name_part, offset, max_entries, entries, count](Socket&, card::Card& c) {
                 if (count) *count = 0;
                 std::vector<card::Entry> list;
                 Status st = c.List(dir, name_part, &list);
                 if (st != Status::kOk) return Fail(st);
                 int n = 0;
                 int skip = offset;
                 for (const card::Entry& e : list) {
                   if (e.name == "." || e.name == "..") continue;
                   if (skip > 0) {
                     --skip;
                     continue;
                   }
                   if (n >= max_entries) break;
                   FillEntry(e, &entries[n++]);
                 }
                 if (count) *count = n;
                 return 0;
               });
}

// A request on one path resolved against the socket's current directory at issue.
static int PathRequest(int socket, int32_t command, const char* path, platform::Ticks time,
                       std::function<int32_t(Socket&, card::Card&, const std::string&)> work) {
  Socket* s = Find(socket);
  if (!s) return SocketError();
  std::string text, abs;
  if (!TakePath(path, &text) || card::ResolvePath(s->cwd, text, &abs) != Status::kOk) {
    return IssueError(socket, command, Error(kInvalid));
  }
  return Issue(socket, command, time, [abs, work](Socket& so, card::Card& c) { return work(so, c, abs); });
}

int MkdirAsync(int socket, const char* path) {
  return PathRequest(socket, kCmdMkdir, path, card::kCommandTime,
                     [](Socket&, card::Card& c, const std::string& p) { return Fail(c.MakeDirectory(p)); });
}

int ChdirAsync(int socket, const char* path) {
  return PathRequest(socket, kCmdChdir, path, card::kCommandTime, [](Socket& s, card::Card& c, const std::string& p) {
    card::Entry e;
    Status st = c.Stat(p, &e);
    if (st == Status::kOk && !e.directory) st = Status::kNoPath;
    if (st == Status::kOk) s.cwd = p;
    return Fail(st);
  });
}

int CreateFileAsync(int socket, const char* path) {
  return PathRequest(socket, kCmdCreateFile, path, card::kCommandTime,
                     [](Socket&, card::Card& c, const std::string& p) { return Fail(c.CreateFile(p)); });
}

int WriteFileAsync(int socket, const char* path, const void* buffer, int offset, int size) {
  if (Find(socket) && (offset < 0 || size < 0 || (size > 0 && !buffer))) {
    return IssueError(socket, kCmdWriteFile, Error(kInvalid));
  }
  return PathRequest(socket, kCmdWriteFile, path, card::WorkTime(card::Work::kWrite, uint32_t(std::max(size, 0))),
                     [buffer, offset, size](Socket&, card::Card& c, const std::string& p) {
                       Status st = c.Write(p, uint32_t(offset), buffer, uint32_t(size));
                       return st == Status::kOk ? int32_t(size) : Fail(st);
                     });
}

int ReadFileAsync(int socket, const char* path, void* buffer, int offset, int size) {
  if (Find(socket) && (offset < 0 || size < 0 || (size > 0 && !buffer))) {
    return IssueError(socket, kCmdReadFile, Error(kInvalid));
  }
  return PathRequest(socket, kCmdReadFile, path, card::WorkTime(card::Work::kRead, uint32_t(std::max(size, 0))),
                     [buffer, offset, size](Socket&, card::Card& c, const std::string& p) {
                       uint32_t got = 0;
                       Status st = c.Read(p, uint32_t(offset), uint32_t(size), buffer, &got);
                       return st == Status::kOk ? int32_t(got) : Fail(st);
                     });
}

int SearchFileAsync(int socket, const char* name, DirEntry* entry) {
  Socket* s = Find(socket);
  if (!s) return SocketError();
  std::string text;
  if (!TakePath(name, &text) || text.find('/') != std::string::npos || text.size() > size_t(card::kMaxNameLength)) {
    return IssueError(socket, kCmdSearchFile, Error(kInvalid));
  }
  return Issue(socket, kCmdSearchFile, card::kCommandTime, [text, entry](Socket& so, card::Card& c) {
    std::vector<card::Entry> list;
    Status st = c.List(so.cwd, text, &list);
    if (st == Status::kNoPath) st = Status::kNotFound;
    if (st != Status::kOk) return Fail(st);
    for (const card::Entry& e : list) {
      if (e.name == "." || e.name == "..") continue;
      if (entry) FillEntry(e, entry);
      return int32_t(0);
    }
    return Error(kNoEntry);
  });
}

int DeleteAsync(int socket, const char* path) {
  return PathRequest(socket, kCmdDelete, path, card::kCommandTime,
                     [](Socket&, card::Card& c, const std::string& p) { return Fail(c.Remove(p)); });
}

static int Collect(Socket& s, int* command, int* result) {
  if (!s.finished) return s.running ? kCheckRunning : kCheckIdle;
  if (command) *command = s.command;
  if (result) *result = s.result;
  s.finished = false;
  s.command = kCmdNone;
  return kCheckFinished;
}

int CheckAsync(int socket, int* command, int* result) {
  Socket* s = Find(socket);
  if (!s) return SocketError();
  return Collect(*s, command, result);
}

int Check(int socket, int* command, int* result) {
  Socket* s = Find(socket);
  if (!s) return SocketError();
  while (s->running) platform::Spin();
  return Collect(*s, command, result);
}

}  // namespace mc2
