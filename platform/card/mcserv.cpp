// MCSERV: the racer's card library's server on the I/O processor. Each command waits the
// card's time on the server thread, then MCMAN does its work.
#include <algorithm>
#include <string>

#include "platform/card/mc.h"
#include "platform/card/mcman.h"
#include "platform/card/module_server.h"
#include "platform/card/timing.h"

namespace card {
namespace {

// The block is built on the first call and lives as long as the process, which it must: the server
// thread works with pointers into it.
ModuleServer& S() {
  static ModuleServer s;
  return s;
}

// Reads and listings are charged by what the caller asks for, writes by the bytes that came with
// this call, so each piece of a long write pays for itself. A negative count becomes 0 first;
// converted directly, -1 would be charged as 4294967295.
platform::Ticks CommandTime(int command, const Request& r, uint32_t data_bytes) {
  switch (command) {
    case mc::kCmdRead: return WorkTime(Work::kRead, uint32_t(std::max(r.args[0], 0)));
    case mc::kCmdWrite: return WorkTime(Work::kWrite, data_bytes);
    case mc::kCmdGetDir: return WorkTime(Work::kRead, uint32_t(std::max(r.args[1], 0)) * sizeof(mc::DirEntry));
    case mc::kCmdFormat:
    case mc::kCmdUnformat: return kFormatTime;
    default: return kCommandTime;
  }
}

int32_t Command(int command, const Call& call) {
  const Request& r = *call.request;
  std::string text;
  const std::string* path = RequestPath(r, &text) ? &text : nullptr;
  bool buffer = (r.flags & kHasBuffer) != 0;
  // The time is taken before the arguments are checked, so a refused command costs as much as an
  // accepted one.
  TakeTime(CommandTime(command, r, call.data_bytes));
  switch (command) {
    case mc::kCmdGetInfo: {
      int32_t* v = call.reply->values;
      return mcman::GetInfo(r.target, &v[0], &v[1], &v[2]);
    }
    case mc::kCmdOpen: return mcman::Open(r.target, path, r.args[0]);
    case mc::kCmdClose: return mcman::Close(r.target);
    case mc::kCmdSeek: return mcman::Seek(r.target, r.args[0], r.args[1]);
    case mc::kCmdRead: {
      int size = r.args[0];
      // The reply has room for kChunkBytes after its record: 8192 still fits, 8193 would run past
      // it. Negative sizes go on to MCMAN.
      if (size > int(kChunkBytes)) return mc::kResInvalid;
      return mcman::Read(r.target, buffer ? call.reply_data : nullptr, size);
    }
    case mc::kCmdWrite: {
      int size = r.args[0];
      // A positive size must equal the bytes that arrived, or MCMAN would be given a length that
      // the data does not have.
      if (buffer && size > 0 && uint32_t(size) != call.data_bytes) return mc::kResInvalid;
      return mcman::Write(r.target, buffer ? call.data : nullptr, size, (r.flags & kFirstPiece) != 0,
                         (r.flags & kLastPiece) != 0);
    }
    case mc::kCmdFlush: return mcman::Flush(r.target);
    case mc::kCmdMkdir: return mcman::MkDir(r.target, path);
    case mc::kCmdChdir: return mcman::ChDir(r.target, path, buffer ? reinterpret_cast<char*>(call.reply_data) : nullptr);
    case mc::kCmdGetDir: {
      int max = r.args[1];
      if (max > int(kChunkBytes / sizeof(mc::DirEntry))) return mc::kResInvalid;
      return mcman::GetDir(r.target, path, r.args[0], max,
                           buffer ? reinterpret_cast<mc::DirEntry*>(call.reply_data) : nullptr);
    }
    case mc::kCmdDelete: return mcman::Delete(r.target, path);
    case mc::kCmdFormat: return mcman::Format(r.target, true);
    case mc::kCmdUnformat: return mcman::Format(r.target, false);
    default: return mc::kResInvalid;
  }
}

void* ServeCall(int fno, void* buffer, int size) {
  Call call = OpenCall(S(), buffer, size);
  int32_t& result = call.reply->result;
  if (!call.request) {
    result = mc::kResInvalid;
  } else if (!ModuleLoaded("MCMAN.IRX")) {
    // Without the card driver the library cannot start, and nothing reaches a card.
    result = fno == kMcInit ? -1 : mc::kResCardError;
  } else if (fno == kMcInit) {
    // Initialising again forgets open files and current directories, so descriptors from before it
    // no longer stand.
    mcman::Reset();
    result = 0;
  } else {
    result = Command(fno, call);
  }
  return call.reply;
}

}  // namespace

int McservEntry(int, char**) {
  ModuleServer& s = S();
  // A server already registered must keep its block as it is, since its thread is using it;
  // StartModuleServer then only reports this and returns 1.
  if (sif::ServerRegistered(kMcservServer)) return StartModuleServer(s);  // refused: resident
  s.module = "MCSERV";
  s.number = kMcservServer;
  s.priority = kMcservPriority;
  s.func = ServeCall;
  return StartModuleServer(s);
}

}  // namespace card
