// MC2_S1: the shooter's card library's side on the I/O processor. It holds the sockets (port,
// current directory, the card last seen) and does each request's card work on its server
// thread once the card's time has passed, so a card pulled meanwhile is reported by that
// request.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/card/mc2.h"
#include "platform/card/module_server.h"
#include "platform/card/timing.h"

namespace card {
namespace {

using mc2::Error;

// Module-side half of a socket. Its index in the table is the id the library uses for its own
// entry, and a fresh Socket{} is a closed one at "/".
struct Socket {
  bool open = false;
  int port = 0;
  std::string cwd = "/";
  uint64_t generation = 0;  // the card generation this socket last worked on
  // A write in pieces: where it goes and the bytes gathered so far.
  bool staging = false;
  std::string staged_path;
  uint32_t staged_offset = 0;
  std::vector<uint8_t> staged;
};

struct Mc2S1 {
  ModuleServer server;
  bool initialised = false;
  std::array<Socket, mc2::kMaxSockets> sockets;
};

Mc2S1& M() {
  static Mc2S1 m;
  return m;
}

int32_t Fail(Status s) {
  switch (s) {
    case Status::kOk: return 0;
    case Status::kNotFound: return Error(mc2::kNoEntry);
    case Status::kNoPath: return Error(mc2::kNoPath);
    case Status::kExists: return Error(mc2::kExists);
    case Status::kNoCard: return Error(mc2::kNoCard);
    case Status::kUnformatted: return Error(mc2::kUnformatted);
    case Status::kNoSpace: return Error(mc2::kNoSpace);
    case Status::kNotEmpty: return Error(mc2::kNotEmpty);
    case Status::kIsDirectory: return Error(mc2::kIsDirectory);
    case Status::kInvalid: return Error(mc2::kInvalid);
    case Status::kDamaged: return Error(mc2::kDamagedDirectory);
    case Status::kCardError: return Error(mc2::kAccessFailed);
    case Status::kBroken: return Error(mc2::kCardBroken);
  }
  return Error(mc2::kAccessFailed);
}

void FillEntry(const Entry& e, mc2::DirEntry* out) {
  // Zeroing first also terminates the name: at most 31 of the 32 bytes are copied, so a
  // 40-character name keeps its first 31 and a zero.
  std::memset(out, 0, sizeof *out);
  out->attributes = e.attributes;
  out->size = e.size;
  out->created = e.created;
  out->modified = e.modified;
  std::memcpy(out->name, e.name.data(), std::min(e.name.size(), sizeof out->name - 1));
}

// The request's path resolved against the socket's current directory.
bool SocketPath(const Socket& s, const Request& r, std::string* out) {
  std::string text;
  return RequestPath(r, &text) && ResolvePath(s.cwd, text, out) == Status::kOk;
}

// A listing pattern split into its directory (resolved) and its name pattern.
bool SplitPattern(const Socket& s, const Request& r, std::string* dir, std::string* name) {
  std::string text;
  if (!RequestPath(r, &text)) return false;
  size_t slash = text.rfind('/');
  std::string dir_part = slash == std::string::npos ? "." : (slash == 0 ? "/" : text.substr(0, slash));
  *name = slash == std::string::npos ? text : text.substr(slash + 1);
  return !name->empty() && name->size() <= size_t(kMaxNameLength) && ResolvePath(s.cwd, dir_part, dir) == Status::kOk;
}

// The card's time for a request, taken before its work; invalid arguments take a command's.
platform::Ticks RequestTime(int command, const Request& r, uint32_t data_bytes) {
  // The arguments are not checked yet at this point, so negative counts are raised to 0 before
  // they are turned into bytes. A listing of 10 entries is timed as 560 bytes of reading, one of
  // -3 as 0.
  switch (command) {
    case mc2::kCmdFormat: return WorkTime(Work::kFormat);
    case mc2::kCmdGetDir: return WorkTime(Work::kRead, uint32_t(std::max(r.args[1], 0)) * sizeof(mc2::DirEntry));
    case mc2::kCmdWriteFile: return WorkTime(Work::kWrite, data_bytes);
    case mc2::kCmdReadFile: return WorkTime(Work::kRead, uint32_t(std::max(r.args[1], 0)));
    default: return kCommandTime;
  }
}

// A request's card work on the socket's card.
int32_t Work(int command, Socket& s, Card& c, const Call& call) {
  const Request& r = *call.request;
  std::string path;
  switch (command) {
    case mc2::kCmdGetInfo: {
      if (Status st = c.Probe(); st != Status::kOk) return Fail(st);
      int32_t* v = call.reply->values;
      v[0] = mc2::kDeviceCard;
      v[1] = c.formatted() ? 1 : 0;
      v[2] = c.FreeClusters();
      v[3] = kUsableClusters;
      v[4] = 1;  // the information is filled
      // An unformatted card is reported as an error although the words above are filled; word 4
      // tells the library to hand them over all the same.
      return c.formatted() ? 0 : Error(mc2::kUnformatted);
    }
    case mc2::kCmdFormat:
      // The current directory goes back to the root before the outcome is known, so a failed
      // format moves the socket there too.
      s.cwd = "/";
      return Fail(c.Format());
    case mc2::kCmdGetDir: {
      std::string dir, name;
      int offset = r.args[0], max = r.args[1];
      // The final test keeps the entries within the one chunk of reply data; the library splits
      // longer listings itself.
      if (!SplitPattern(s, r, &dir, &name) || offset < 0 || max < 0 || (max > 0 && !(r.flags & kHasBuffer)) ||
          uint32_t(max) * sizeof(mc2::DirEntry) > kChunkBytes) {
        return Error(mc2::kInvalid);
      }
      std::vector<Entry> list;
      if (Status st = c.List(dir, name, &list); st != Status::kOk) return Fail(st);
      auto* out = reinterpret_cast<mc2::DirEntry*>(call.reply_data);
      int n = 0, skip = offset;
      for (const Entry& e : list) {
        // The dots are dropped before the offset is counted. With ".", "..", A, B, C, an offset of
        // 1 and a max of 1, A is skipped, B is filled and the loop stops at C, so offsets number
        // only the entries a caller can see.
        if (e.name == "." || e.name == "..") continue;
        if (skip > 0) {
          --skip;
          continue;
        }
        if (n >= max) break;
        FillEntry(e, &out[n++]);
      }
      call.reply->values[0] = n;
      return 0;
    }
    case mc2::kCmdMkdir:
      if (!SocketPath(s, r, &path)) return Error(mc2::kInvalid);
      return Fail(c.MakeDirectory(path));
    case mc2::kCmdChdir: {
      if (!SocketPath(s, r, &path)) return Error(mc2::kInvalid);
      Entry e;
      Status st = c.Stat(path, &e);
      // A path that leads to a file is refused as a missing directory, and cwd changes only after
      // the card has confirmed the directory, so a failed change leaves the socket where it was.
      if (st == Status::kOk && !e.directory) st = Status::kNoPath;
      if (st == Status::kOk) s.cwd = path;
      return Fail(st);
    }
    case mc2::kCmdCreateFile:
      if (!SocketPath(s, r, &path)) return Error(mc2::kInvalid);
      return Fail(c.CreateFile(path));
    case mc2::kCmdWriteFile: {
      int offset = r.args[0], size = r.args[1];
      bool first = (r.flags & kFirstPiece) != 0, last = (r.flags & kLastPiece) != 0;
      // A first piece abandons a write that was left half gathered, for instance one that ended
      // when its card was exchanged.
      if (first) s.staging = false;
      // A continuation has to repeat the resolved path and the starting offset of the first piece,
      // and the declared size has to match the bytes that arrived. A failed test ends the
      // gathering, so later pieces of that write are refused as well.
      if (offset < 0 || size < 0 || (size > 0 && !(r.flags & kHasBuffer)) || uint32_t(size) != call.data_bytes ||
          !SocketPath(s, r, &path) || (!first && (!s.staging || s.staged_path != path || s.staged_offset != uint32_t(offset)))) {
        s.staging = false;
        return Error(mc2::kInvalid);
      }
      if (first) {
        s.staging = true;
        s.staged_path = path;
        s.staged_offset = uint32_t(offset);
        s.staged.clear();
      }
      s.staged.insert(s.staged.end(), call.data, call.data + size);
      // Earlier pieces only answer their own size, which the library reads as leave to send the
      // next. The card is written once, by the last piece, so a write broken off before it leaves
      // the file as it was.
      if (!last) return size;
      s.staging = false;
      uint32_t total = uint32_t(s.staged.size());
      Status st = c.Write(path, uint32_t(offset), s.staged.data(), total);
      std::vector<uint8_t>().swap(s.staged);
      return st == Status::kOk ? int32_t(total) : Fail(st);
    }
    case mc2::kCmdReadFile: {
      int offset = r.args[0], size = r.args[1];
      if (offset < 0 || size < 0 || (size > 0 && !(r.flags & kHasBuffer)) || uint32_t(size) > kChunkBytes ||
          !SocketPath(s, r, &path)) {
        return Error(mc2::kInvalid);
      }
      uint32_t got = 0;
      Status st = c.Read(path, uint32_t(offset), uint32_t(size), call.reply_data, &got);
      return st == Status::kOk ? int32_t(got) : Fail(st);
    }
    case mc2::kCmdSearchFile: {
      std::string name;
      if (!RequestPath(r, &name) || name.find('/') != std::string::npos || name.size() > size_t(kMaxNameLength)) {
        return Error(mc2::kInvalid);
      }
      std::vector<Entry> list;
      Status st = c.List(s.cwd, name, &list);
      // If the current directory itself is gone, the search answers kNoEntry like any other miss,
      // not kNoPath.
      if (st == Status::kNoPath) st = Status::kNotFound;
      if (st != Status::kOk) return Fail(st);
      for (const Entry& e : list) {
        if (e.name == "." || e.name == "..") continue;
        FillEntry(e, reinterpret_cast<mc2::DirEntry*>(call.reply_data));
        call.reply->values[0] = 1;  // the entry is filled
        return 0;
      }
      return Error(mc2::kNoEntry);
    }
    case mc2::kCmdDelete:
      if (!SocketPath(s, r, &path)) return Error(mc2::kInvalid);
      return Fail(c.Remove(path));
    default:
      return Error(mc2::kInvalid);
  }
}

// A request on a socket: the card's time, then the checks of the card and the work.
int32_t Serve(int command, const Call& call) {
  Mc2S1& m = M();
  const Request& r = *call.request;
  int id = r.target;
  if (!m.initialised) return Error(mc2::kNotReady);
  if (id < 0 || id >= mc2::kMaxSockets || !m.sockets[size_t(id)].open) return Error(mc2::kBadSocket);
  if (!DbcmanRunning()) return Error(mc2::kNotReady);
  bool bad = (r.flags & kPathTooLong) != 0;
  // The time is spent before the card is looked at, and the socket may be closed meanwhile. Hence
  // the socket is tested again below, and card and generation are read only afterwards.
  TakeTime(bad ? kCommandTime : RequestTime(command, r, call.data_bytes));
  Socket& s = m.sockets[size_t(id)];
  if (!s.open) return Error(mc2::kBadSocket);  // closed while the card worked
  Card* c = CardAt(s.port);
  if (!c) return Error(mc2::kNoCard);
  // The new generation is stored at once, so the change is reported by one request and the next
  // one goes ahead. The refused request does no work, because its path could mean something else
  // on the other card.
  if (CardGeneration(s.port) != s.generation) {
    // Another card (or the same one pulled and put back): the socket starts over on it.
    s.generation = CardGeneration(s.port);
    s.cwd = "/";
    return Error(mc2::kCardChanged);
  }
  // A path that was too long is refused only after the card checks, so a missing or exchanged card
  // is reported first.
  if (bad) return Error(mc2::kInvalid);
  return Work(command, s, *c, call);
}

void* ServeCall(int fno, void* buffer, int size) {
  Mc2S1& m = M();
  Call call = OpenCall(m.server, buffer, size);
  int32_t& result = call.reply->result;
  if (!call.request) {
    result = Error(mc2::kInvalid);
    return call.reply;
  }
  const Request& r = *call.request;
  switch (fno) {
    case card::kMc2Init:
      if (!DbcmanRunning()) {
        result = Error(mc2::kNotReady);
        break;
      }
      m.sockets = {};
      m.initialised = true;
      result = 0;
      break;
    case card::kMc2End:
      m.sockets = {};
      m.initialised = false;
      result = 0;
      break;
    case card::kMc2CreateSocket: {
      if (!m.initialised) {
        result = Error(mc2::kNotReady);
        break;
      }
      int device = r.args[0], connection = r.args[1], port = r.args[2];
      if (!(r.flags & kHasBuffer) || device != mc2::kDeviceCard || connection != mc2::kConnectionPort || port < 0 ||
          port > 1) {
        result = Error(mc2::kInvalid);
        break;
      }
      // The full-table error stands unless the loop finds a closed slot; the lowest free index
      // becomes the id, so a deleted socket's id can be given out again.
      result = Error(mc2::kTooManySockets);
      for (int i = 0; i < mc2::kMaxSockets; ++i) {
        Socket& s = m.sockets[size_t(i)];
        if (s.open) continue;
        s = Socket{};
        s.open = true;
        s.port = port;
        // Taking the card's generation now lets the first request run without kCardChanged if the
        // same card is still in the port.
        s.generation = CardGeneration(port);
        result = i;
        break;
      }
      break;
    }
    case card::kMc2DeleteSocket: {
      int id = r.target;
      if (!m.initialised || id < 0 || id >= mc2::kMaxSockets || !m.sockets[size_t(id)].open) {
        result = m.initialised ? Error(mc2::kBadSocket) : Error(mc2::kNotReady);
        break;
      }
      m.sockets[size_t(id)] = Socket{};
      result = 0;
      break;
    }
    default:
      // Card commands, numbers 1 to 10, share the checks in Serve; the control functions above
      // work without a card.
      result = fno >= mc2::kCmdGetInfo && fno <= mc2::kCmdDelete ? Serve(fno, call) : Error(mc2::kInvalid);
      break;
  }
  return call.reply;
}

}  // namespace

int Mc2S1Entry(int, char**) {
  Mc2S1& m = M();
  // This return comes before the resets below, so a second load leaves the sockets and state of
  // the running server intact.
  if (sif::ServerRegistered(kMc2Server)) return StartModuleServer(m.server);  // refused: resident
  m.initialised = false;
  m.sockets = {};
  m.server.module = "MC2_S1";
  m.server.number = kMc2Server;
  m.server.priority = kMc2Priority;
  m.server.func = ServeCall;
  return StartModuleServer(m.server);
}

}  // namespace card
