/*
 * Carries out file and directory commands on the cards of two ports, with open files as
 * descriptors and a current directory per port. GetInfo is the gate: it records the card's
 * generation in the port's seen, and the other card commands compare against it in PortCard and
 * refuse with kResNewCard until GetInfo has met the new card. Most commands on a path go through
 * PathCard and those on a descriptor through FileCard, which hand over the card only after these
 * checks. Ports and files live in g_ports and g_files, which Reset clears.
 */
#include "platform/card/mcman.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/card/module_server.h"
#include "platform/card/store.h"

namespace card::mcman {
namespace {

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
  bool staging = false;  // a write in pieces is being gathered
  std::vector<uint8_t> staged;
  bool truncate_pending = false;  // opened to truncate: emptied by the first write or the close
};

std::array<PortState, 2> g_ports;
std::array<File, mc::kMaxFiles> g_files;

// Several causes share one answer: a missing file and a missing directory both give kResNoEntry,
// and a directory where a file is needed gives kResDenied.
int32_t Fail(Status s) {
  switch (s) {
    case Status::kOk: return mc::kResOk;
    case Status::kNotFound:
    case Status::kNoPath: return mc::kResNoEntry;
    case Status::kExists: return mc::kResExists;
    case Status::kNoCard: return mc::kResNoCard;
    case Status::kUnformatted: return mc::kResUnformatted;
    case Status::kNoSpace: return mc::kResFull;
    case Status::kNotEmpty: return mc::kResNotEmpty;
    case Status::kIsDirectory: return mc::kResDenied;
    case Status::kInvalid: return mc::kResInvalid;
    case Status::kDamaged: return mc::kResBrokenDirectory;
    case Status::kCardError:
    case Status::kBroken: return mc::kResCardError;
  }
  return mc::kResCardError;
}

bool ValidPort(int port) { return port >= 0 && port <= 1; }

// The card of a port for a command other than get-info: null with `*result` set when there is
// none or it was exchanged since the port's last get-info.
Card* PortCard(int port, int32_t* result) {
  Card* c = CardAt(port);
  if (!c) {
    *result = mc::kResNoCard;
    return nullptr;
  }
  if (CardGeneration(port) != g_ports[size_t(port)].seen) {
    *result = mc::kResNewCard;
    return nullptr;
  }
  return c;
}

// The descriptors are dropped without touching the card, so bytes still being gathered and a
// pending truncation are lost.
void ForgetFiles(int port) {
  for (File& f : g_files) {
    if (f.used && f.port == port) f = File{};
  }
}

// The card and the resolved path of a command on a path.
Card* PathCard(int port, const std::string* text, std::string* path, int32_t* result) {
  if (!ValidPort(port) || !text || ResolvePath(g_ports[size_t(port)].cwd, *text, path) != Status::kOk) {
    *result = mc::kResInvalid;
    return nullptr;
  }
  return PortCard(port, result);
}

// The open file and its card of a command on a descriptor.
File* FileCard(int fd, Card** card, int32_t* result) {
  if (fd < 0 || fd >= mc::kMaxFiles || !g_files[size_t(fd)].used) {
    *result = mc::kResInvalid;
    return nullptr;
  }
  File& f = g_files[size_t(fd)];
  Card* c = PortCard(f.port, result);
  // One descriptor failing on a pulled or exchanged card invalidates all files of that port, so
  // its next use gives kResInvalid. When PortCard found no usable card, the result it set is kept.
  if (!c || CardGeneration(f.port) != f.generation) {
    ForgetFiles(f.port);
    if (c) *result = mc::kResNewCard;
    return nullptr;
  }
  *card = c;
  return &f;
}

}  // namespace

void Reset() {
  g_ports = {};
  g_files = {};
}

int32_t GetInfo(int port, int32_t* type, int32_t* free_clusters, int32_t* formatted) {
  *type = *free_clusters = *formatted = 0;
  if (!ValidPort(port)) return mc::kResInvalid;
  PortState& ps = g_ports[size_t(port)];
  Card* c = CardAt(port);
  if (!c) {
    ps.seen = 0;
    return mc::kResNoCard;
  }
  if (Status st = c->Probe(); st != Status::kOk) return Fail(st);
  uint64_t gen = CardGeneration(port);
  *type = mc::kCardTypeConsole;
  *free_clusters = c->FreeClusters();
  *formatted = c->formatted() ? 1 : 0;
  // A known card gives kResOk even when unformatted. The new-card answers come when the generation
  // differs, and then cwd and the open files, which belong to the former card, are discarded.
  if (gen == ps.seen) return mc::kResOk;
  ps.seen = gen;
  ps.cwd = "/";
  ForgetFiles(port);
  return c->formatted() ? mc::kResNewCard : mc::kResNewUnformattedCard;
}

int32_t Open(int port, const std::string* text, int mode) {
  std::string p;
  int32_t result = 0;
  Card* c = PathCard(port, text, &p, &result);
  if (!c) return result;
  if ((mode & mc::kReadWrite) == 0) return mc::kResInvalid;
  Entry e;
  Status st = c->Stat(p, &e);
  // Only kNotFound leads to creation, so kNoPath is still an error. The second Stat fills e for
  // the checks below.
  if (st == Status::kNotFound && (mode & mc::kCreate)) {
    st = c->CreateFile(p);
    if (st == Status::kOk) st = c->Stat(p, &e);
  }
  if (st != Status::kOk) return Fail(st);
  if (e.directory) return mc::kResDenied;
  auto it = std::find_if(g_files.begin(), g_files.end(), [](const File& f) { return !f.used; });
  if (it == g_files.end()) return mc::kResTooManyFiles;
  *it = File{};
  // An empty file has nothing to cut, and without kWrite the truncate bit has no effect.
  it->truncate_pending = (mode & mc::kTruncate) && (mode & mc::kWrite) && e.size > 0;
  it->used = true;
  it->port = port;
  it->path = p;
  it->mode = mode;
  it->generation = CardGeneration(port);
  return int32_t(it - g_files.begin());
}

int32_t Close(int fd) {
  Card* c = nullptr;
  int32_t result = 0;
  File* f = FileCard(fd, &c, &result);
  if (!f) return result;
  // The copy is needed because f points into the slot cleared next. The descriptor is free
  // afterwards even if the truncation fails.
  const File closed = *f;
  *f = File{};
  if (closed.truncate_pending) return Fail(c->Truncate(closed.path, 0));
  return mc::kResOk;
}

int32_t Seek(int fd, int offset, int origin) {
  Card* c = nullptr;
  int32_t result = 0;
  File* f = FileCard(fd, &c, &result);
  if (!f) return result;
  int64_t base;
  if (origin == mc::kSeekSet) {
    base = 0;
  } else if (origin == mc::kSeekCur) {
    base = f->position;
  } else if (origin == mc::kSeekEnd) {
    Entry e;
    if (Status st = c->Stat(f->path, &e); st != Status::kOk) return Fail(st);
    // The card still holds the old length while a truncation is pending, but this descriptor has
    // to see an empty file.
    base = f->truncate_pending ? 0 : e.size;
  } else {
    return mc::kResInvalid;
  }
  // 64 bits keep the sum from overflowing. From position 100, an offset of -30 gives 70 and one of
  // -101 is refused with the position unchanged; going past the end of the file is allowed up to
  // kCardBytes.
  int64_t pos = base + offset;
  if (pos < 0 || pos > int64_t(kCardBytes)) return mc::kResInvalid;
  f->position = uint32_t(pos);
  return int32_t(pos);
}

int32_t Read(int fd, void* buffer, int size) {
  Card* c = nullptr;
  int32_t result = 0;
  File* f = FileCard(fd, &c, &result);
  if (!f) return result;
  if (size < 0 || (size > 0 && !buffer)) return mc::kResInvalid;
  if (!(f->mode & mc::kRead)) return mc::kResDenied;
  if (f->truncate_pending) return 0;  // emptied as far as this descriptor goes
  uint32_t got = 0;
  Status st = c->Read(f->path, f->position, uint32_t(size), buffer, &got);
  if (st != Status::kOk) return Fail(st);
  f->position += got;
  return int32_t(got);
}

int32_t Write(int fd, const void* buffer, int size, bool first_piece, bool last_piece) {
  Card* c = nullptr;
  int32_t result = 0;
  File* f = FileCard(fd, &c, &result);
  if (!f) return result;
  if (first_piece) f->staging = false;
  // A later piece is refused unless a first one opened the gathering, so pieces after a refused
  // one cannot be joined to stale bytes.
  if (size < 0 || (size > 0 && !buffer) || (!first_piece && !f->staging)) {
    f->staging = false;
    return mc::kResInvalid;
  }
  if (!(f->mode & mc::kWrite)) return mc::kResDenied;
  if (first_piece) {
    f->staging = true;
    f->staged.clear();
  }
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (size > 0) f->staged.insert(f->staged.end(), bytes, bytes + size);
  // Three pieces of 1000, 1000 and 200 bytes answer 1000, 1000 and then 2200; position and card
  // stay as they were until the last one.
  if (!last_piece) return int32_t(size);
  f->staging = false;
  uint32_t total = uint32_t(f->staged.size());
  // A write of no bytes leaves the card alone and a pending truncation in force. The truncation
  // counts as done only once WriteOver succeeds; after a failure it is still owed by a later write
  // or Close.
  if (total > 0) {
    Status st = f->truncate_pending ? c->WriteOver(f->path, f->position, f->staged.data(), total)
                                    : c->Write(f->path, f->position, f->staged.data(), total);
    std::vector<uint8_t>().swap(f->staged);
    if (st != Status::kOk) return Fail(st);
    f->truncate_pending = false;
  }
  f->position += total;
  return int32_t(total);
}

int32_t Flush(int fd) {
  // Writes reach the card whole, so there is nothing left to flush.
  Card* c = nullptr;
  int32_t result = 0;
  // FileCard still runs, so a flush reports a bad descriptor or a pulled card.
  return FileCard(fd, &c, &result) ? mc::kResOk : result;
}

int32_t MkDir(int port, const std::string* text) {
  std::string p;
  int32_t result = 0;
  Card* c = PathCard(port, text, &p, &result);
  return c ? Fail(c->MakeDirectory(p)) : result;
}

int32_t ChDir(int port, const std::string* text, char* previous) {
  std::string p;
  int32_t result = 0;
  Card* c = PathCard(port, text, &p, &result);
  if (!c) return result;
  Entry e;
  Status st = c->Stat(p, &e);
  if (st == Status::kOk && !e.directory) st = Status::kNoPath;
  if (st != Status::kOk) return Fail(st);
  PortState& ps = g_ports[size_t(port)];
  // previous is filled only on success and needs room for kMaxPathLength characters and the zero.
  if (previous) {
    size_t n = std::min(ps.cwd.size(), size_t(kMaxPathLength));
    std::memcpy(previous, ps.cwd.data(), n);
    previous[n] = 0;
  }
  ps.cwd = p;
  return mc::kResOk;
}

int32_t GetDir(int port, const std::string* pattern, int mode, int max_entries, mc::DirEntry* table) {
  if (!ValidPort(port) || !pattern || max_entries < 0 || (max_entries > 0 && !table)) return mc::kResInvalid;
  size_t slash = pattern->rfind('/');
  std::string dir_part = slash == std::string::npos ? "." : (slash == 0 ? "/" : pattern->substr(0, slash));
  std::string name = slash == std::string::npos ? *pattern : pattern->substr(slash + 1);
  std::string dir;
  if (name.empty() || name.size() > size_t(kMaxNameLength) ||
      ResolvePath(g_ports[size_t(port)].cwd, dir_part, &dir) != Status::kOk) {
    return mc::kResInvalid;
  }
  int32_t result = 0;
  Card* c = PortCard(port, &result);
  if (!c) return result;
  std::vector<Entry> list;
  if (Status st = c->List(dir, name, &list); st != Status::kOk) return Fail(st);
  PortState& ps = g_ports[size_t(port)];
  size_t start = 0;
  // The listing is read anew each time and only the index is remembered. With 25 matches and
  // max_entries 10, a call with mode 0 and then three with mode 1 return 10, 10, 5 and 0, while
  // list_next goes 10, 20, 25, 25; another directory or pattern starts at 0.
  if (mode != 0 && ps.list_dir == dir && ps.list_pattern == name) start = ps.list_next;
  int n = 0;
  for (size_t i = start; i < list.size() && n < max_entries; ++i, ++n) {
    const Entry& e = list[i];
    mc::DirEntry& d = table[n];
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
}

int32_t Delete(int port, const std::string* text) {
  std::string p;
  int32_t result = 0;
  Card* c = PathCard(port, text, &p, &result);
  return c ? Fail(c->Remove(p)) : result;
}

int32_t Format(int port, bool format) {
  if (!ValidPort(port)) return mc::kResInvalid;
  int32_t result = 0;
  Card* c = PortCard(port, &result);
  if (!c) return result;
  // With format false the card is unformatted instead. cwd and the open files are reset only after
  // success, since they refer to contents that are then gone.
  Status st = format ? c->Format() : c->Unformat();
  if (st != Status::kOk) return Fail(st);
  g_ports[size_t(port)].cwd = "/";
  ForgetFiles(port);
  return mc::kResOk;
}

}  // namespace card::mcman

namespace card {

int McmanEntry(int, char**) {
  // Loading clears seen as well, so a card has to be met by GetInfo again before other commands
  // accept it.
  mcman::Reset();
  return 0;
}

}  // namespace card
