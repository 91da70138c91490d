#include "platform/card/mc.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/card/timing.h"
#include "platform/core/hardware.h"

namespace mc {
namespace {

using card::Status;

struct PortState {
  std::string cwd = "/";
  uint64_t seen = 0;  // card generation of the last get-info
  std::string list_dir, list_pattern;
  size_t list_next = 0;  // where a continued get-dir goes on
};

struct File {
  bool used = false;
  int port = 0;
  std::string path;
  int mode = 0;
  uint32_t position = 0;
  uint64_t generation = 0;
};

struct Pending {
  bool registered = false;  // issued and not yet reported by Sync
  bool running = false;
  int32_t command = kCmdNone;
  int32_t result = 0;
  platform::EventId event = 0;
  std::function<int32_t()> work;
};

bool g_initialised = false;
int g_init_result = kInitOk;
std::array<PortState, 2> g_ports;
std::array<File, kMaxFiles> g_files;
Pending g_pending;

int32_t Fail(Status s) {
  switch (s) {
    case Status::kOk: return kResOk;
    case Status::kNotFound:
    case Status::kNoPath: return kResNoEntry;
    case Status::kExists: return kResExists;
    case Status::kNoCard: return kResNoCard;
    case Status::kUnformatted: return kResUnformatted;
    case Status::kNoSpace: return kResFull;
    case Status::kNotEmpty: return kResNotEmpty;
    case Status::kIsDirectory: return kResDenied;
    case Status::kInvalid: return kResInvalid;
    case Status::kDamaged: return kResBrokenDirectory;
    case Status::kCardError:
    case Status::kBroken: return kResCardError;
  }
  return kResCardError;
}

bool TakeText(const char* text, std::string* out) {
  if (!text) return false;
  size_t n = strnlen(text, size_t(card::kMaxPathLength) + 1);
  if (n == 0 || n > size_t(card::kMaxPathLength)) return false;
  out->assign(text, n);
  return true;
}

void Finish() {
  g_pending.event = 0;
  g_pending.running = false;
  g_pending.result = g_pending.work();
  g_pending.work = nullptr;
}

int Issue(int32_t command, platform::Ticks time, std::function<int32_t()> work) {
  if (!g_initialised) return kIssueInvalid;
  if (g_pending.registered) return kIssueBusy;
  g_pending.registered = true;
  g_pending.running = true;
  g_pending.command = command;
  g_pending.result = 0;
  g_pending.work = std::move(work);
  g_pending.event = platform::ScheduleAfter(time, Finish, "mc command");
  return kIssueOk;
}

bool ValidPort(int port, int slot) { return g_initialised && port >= 0 && port <= 1 && slot == 0; }

// The card of a port for a command other than get-info: null with `*result` set when there is
// none or it was exchanged since the port's last get-info.
card::Card* PortCard(int port, int32_t* result) {
  card::Card* c = card::CardAt(port);
  if (!c) {
    *result = kResNoCard;
    return nullptr;
  }
  if (card::CardGeneration(port) != g_ports[size_t(port)].seen) {
    *result = kResNewCard;
    return nullptr;
  }
  return c;
}

void ForgetFiles(int port) {
  for (File& f : g_files) {
    if (f.used && f.port == port) f = File{};
  }
}

// A command on a path resolved against the port's current directory at issue.
int PathCommand(int port, int slot, int32_t command, const char* text, platform::Ticks time,
                std::function<int32_t(card::Card&, const std::string&)> work) {
  if (!ValidPort(port, slot)) return kIssueInvalid;
  std::string name, path;
  bool ok = TakeText(text, &name) && card::ResolvePath(g_ports[size_t(port)].cwd, name, &path) == Status::kOk;
  return Issue(command, time, [port, ok, path, work]() -> int32_t {
    if (!ok) return kResInvalid;
    int32_t result = 0;
    card::Card* c = PortCard(port, &result);
    return c ? work(*c, path) : result;
  });
}

// A command on a descriptor.
int FileCommand(int fd, int32_t command, platform::Ticks time, std::function<int32_t(card::Card&, File&)> work) {
  if (!g_initialised) return kIssueInvalid;
  return Issue(command, time, [fd, work]() -> int32_t {
    if (fd < 0 || fd >= kMaxFiles || !g_files[size_t(fd)].used) return kResInvalid;
    File& f = g_files[size_t(fd)];
    int32_t result = 0;
    card::Card* c = PortCard(f.port, &result);
    if (!c || card::CardGeneration(f.port) != f.generation) {
      ForgetFiles(f.port);
      return c ? kResNewCard : result;
    }
    return work(*c, f);
  });
}

}  // namespace

int Init() {
  if (g_pending.event) platform::CancelEvent(g_pending.event);
  g_pending = Pending{};
  g_ports = {};
  g_files = {};
  g_initialised = g_init_result == kInitOk;
  return g_init_result;
}

void InjectInitResult(int code) { g_init_result = code; }

int GetInfo(int port, int slot, int32_t* type, int32_t* free_clusters, int32_t* formatted) {
  if (!ValidPort(port, slot)) return kIssueInvalid;
  return Issue(kCmdGetInfo, card::kCommandTime, [port, type, free_clusters, formatted]() -> int32_t {
    PortState& ps = g_ports[size_t(port)];
    card::Card* c = card::CardAt(port);
    int32_t t = 0, f = 0, fmt = 0, result;
    if (!c) {
      ps.seen = 0;
      result = kResNoCard;
    } else if (Status st = c->Probe(); st != Status::kOk) {
      result = Fail(st);
    } else {
      uint64_t gen = card::CardGeneration(port);
      t = kCardTypeConsole;
      f = c->FreeClusters();
      fmt = c->formatted() ? 1 : 0;
      if (gen == ps.seen) {
        result = kResOk;
      } else {
        ps.seen = gen;
        ps.cwd = "/";
        ForgetFiles(port);
        result = c->formatted() ? kResNewCard : kResNewUnformattedCard;
      }
    }
    if (type) *type = t;
    if (free_clusters) *free_clusters = f;
    if (formatted) *formatted = fmt;
    return result;
  });
}

int Open(int port, int slot, const char* name, int mode) {
  return PathCommand(port, slot, kCmdOpen, name, card::kCommandTime, [port, mode](card::Card& c, const std::string& p) {
    if ((mode & kReadWrite) == 0) return kResInvalid;
    card::Entry e;
    Status st = c.Stat(p, &e);
    if (st == Status::kNotFound && (mode & kCreate)) {
      st = c.CreateFile(p);
      if (st == Status::kOk) st = c.Stat(p, &e);
    }
    if (st != Status::kOk) return Fail(st);
    if (e.directory) return kResDenied;
    auto it = std::find_if(g_files.begin(), g_files.end(), [](const File& f) { return !f.used; });
    if (it == g_files.end()) return kResTooManyFiles;
    if ((mode & kTruncate) && (mode & kWrite) && e.size > 0) {
      if (Status t = c.Truncate(p, 0); t != Status::kOk) return Fail(t);
    }
    *it = File{true, port, p, mode, 0, card::CardGeneration(port)};
    return int32_t(it - g_files.begin());
  });
}

int Close(int fd) {
  return FileCommand(fd, kCmdClose, card::kCommandTime, [](card::Card&, File& f) {
    f = File{};
    return kResOk;
  });
}

int Seek(int fd, int offset, int origin) {
  return FileCommand(fd, kCmdSeek, card::kCommandTime, [offset, origin](card::Card& c, File& f) {
    int64_t base;
    if (origin == kSeekSet) {
      base = 0;
    } else if (origin == kSeekCur) {
      base = f.position;
    } else if (origin == kSeekEnd) {
      card::Entry e;
      if (Status st = c.Stat(f.path, &e); st != Status::kOk) return Fail(st);
      base = e.size;
    } else {
      return kResInvalid;
    }
    int64_t pos = base + offset;
    if (pos < 0 || pos > int64_t(card::kCardBytes)) return kResInvalid;
    f.position = uint32_t(pos);
    return int32_t(pos);
  });
}

int Read(int fd, void* buffer, int size) {
  return FileCommand(fd, kCmdRead, card::WorkTime(card::Work::kRead, uint32_t(std::max(size, 0))),
                     [buffer, size](card::Card& c, File& f) {
                       if (size < 0 || (size > 0 && !buffer)) return kResInvalid;
                       if (!(f.mode & kRead)) return kResDenied;
                       uint32_t got = 0;
                       Status st = c.Read(f.path, f.position, uint32_t(size), buffer, &got);
                       if (st != Status::kOk) return Fail(st);
                       f.position += got;
                       return int32_t(got);
                     });
}

int Write(int fd, const void* buffer, int size) {
  return FileCommand(fd, kCmdWrite, card::WorkTime(card::Work::kWrite, uint32_t(std::max(size, 0))),
                     [buffer, size](card::Card& c, File& f) {
                       if (size < 0 || (size > 0 && !buffer)) return kResInvalid;
                       if (!(f.mode & kWrite)) return kResDenied;
                       if (size > 0) {
                         Status st = c.Write(f.path, f.position, buffer, uint32_t(size));
                         if (st != Status::kOk) return Fail(st);
                       }
                       f.position += uint32_t(size);
                       return int32_t(size);
                     });
}

int Flush(int fd) {
  // Writes reach the card whole, so there is nothing left to flush.
  return FileCommand(fd, kCmdFlush, card::kCommandTime, [](card::Card&, File&) { return kResOk; });
}

int MkDir(int port, int slot, const char* name) {
  return PathCommand(port, slot, kCmdMkdir, name, card::kCommandTime,
                     [](card::Card& c, const std::string& p) { return Fail(c.MakeDirectory(p)); });
}

int ChDir(int port, int slot, const char* path, char* previous) {
  return PathCommand(port, slot, kCmdChdir, path, card::kCommandTime,
                     [port, previous](card::Card& c, const std::string& p) {
                       card::Entry e;
                       Status st = c.Stat(p, &e);
                       if (st == Status::kOk && !e.directory) st = Status::kNoPath;
                       if (st != Status::kOk) return Fail(st);
                       PortState& ps = g_ports[size_t(port)];
                       if (previous) {
                         size_t n = std::min(ps.cwd.size(), size_t(card::kMaxPathLength));
                         std::memcpy(previous, ps.cwd.data(), n);
                         previous[n] = 0;
                       }
                       ps.cwd = p;
                       return kResOk;
                     });
}

int GetDir(int port, int slot, const char* pattern, int mode, int max_entries, DirEntry* table) {
  if (!ValidPort(port, slot)) return kIssueInvalid;
  std::string text, dir, name;
  bool ok = TakeText(pattern, &text) && max_entries >= 0 && (max_entries == 0 || table);
  if (ok) {
    size_t slash = text.rfind('/');
    std::string dir_part = slash == std::string::npos ? "." : (slash == 0 ? "/" : text.substr(0, slash));
    name = slash == std::string::npos ? text : text.substr(slash + 1);
    ok = !name.empty() && name.size() <= size_t(card::kMaxNameLength) &&
         card::ResolvePath(g_ports[size_t(port)].cwd, dir_part, &dir) == Status::kOk;
  }
  uint32_t bytes = uint32_t(std::max(max_entries, 0)) * uint32_t(sizeof(DirEntry));
  return Issue(kCmdGetDir, card::WorkTime(card::Work::kRead, bytes),
               [port, ok, dir, name, mode, max_entries, table]() -> int32_t {
                 if (!ok) return kResInvalid;
                 int32_t result = 0;
                 card::Card* c = PortCard(port, &result);
                 if (!c) return result;
                 std::vector<card::Entry> list;
                 if (Status st = c->List(dir, name, &list); st != Status::kOk) return Fail(st);
                 PortState& ps = g_ports[size_t(port)];
                 size_t start = 0;
                 if (mode != 0 && ps.list_dir == dir && ps.list_pattern == name) start = ps.list_next;
                 int n = 0;
                 for (size_t i = start; i < list.size() && n < max_entries; ++i, ++n) {
                   const card::Entry& e = list[i];
                   DirEntry& d = table[n];
                   std::memset(&d, 0, sizeof d);
                   d.created = e.created;
                   d.modified = e.modified;
                   d.size = e.size;
                   d.attributes = e.attributes;
                   std::memcpy(d.name, e.name.data(), std::min(e.name.size(), sizeof d.name - 1));
                 }
                 ps.list_dir = dir;
                 ps.list_pattern = name;
                 ps.list_next = start + size_t(n);
                 return int32_t(n);
               });
}

int Delete(int port, int slot, const char* name) {
  return PathCommand(port, slot, kCmdDelete, name, card::kCommandTime,
                     [](card::Card& c, const std::string& p) { return Fail(c.Remove(p)); });
}

static int FormatCommand(int port, int slot, int32_t command, bool format) {
  if (!ValidPort(port, slot)) return kIssueInvalid;
  return Issue(command, card::kFormatTime, [port, format]() -> int32_t {
    int32_t result = 0;
    card::Card* c = PortCard(port, &result);
    if (!c) return result;
    Status st = format ? c->Format() : c->Unformat();
    if (st != Status::kOk) return Fail(st);
    g_ports[size_t(port)].cwd = "/";
    ForgetFiles(port);
    return kResOk;
  });
}

int Format(int port, int slot) { return FormatCommand(port, slot, kCmdFormat, true); }
int Unformat(int port, int slot) { return FormatCommand(port, slot, kCmdUnformat, false); }

int Sync(int mode, int* command, int* result) {
  if (!g_pending.registered) return -1;
  if (mode == 0) {
    while (g_pending.running) platform::Spin();
  } else if (g_pending.running) {
    return 0;
  }
  if (command) *command = g_pending.command;
  if (result) *result = g_pending.result;
  g_pending.registered = false;
  g_pending.command = kCmdNone;
  return 1;
}

}  // namespace mc
