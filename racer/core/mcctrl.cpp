/*
 * Issues memory-card commands and files their outcomes in static tables, one status block per port
 * and one entry per open descriptor. A wrapper checks its port or descriptor, calls the library
 * and hands the issue result to Issued, which records the port and, for a synchronous call, waits
 * through McCtrl_Sync. Completion goes through McCtrl_Sync and File, which rely on g_currentPort
 * and g_currentEntry to know where the result belongs, so a second command issued too early would
 * misdirect it. McCtrl_Init comes before the wrappers; McCtrl_InitScreen sets the screen counters
 * separately.
 */
#include "racer/core/mcctrl.h"

#include <cstring>

namespace {

constexpr int kScreenTimerReload = 30;
constexpr int kPollReload = 6;

McPortStatus g_status[kMcPorts];
McOpenFile g_files[kMcOpenFiles];
int g_lastCommand = -1;
int g_currentPort = 0;
// Index of the entry whose seek, read or write is in flight; -1 for commands that carry no
// descriptor.
int g_currentEntry = -1;
int g_lastFd = -1;

int16_t g_screenTimer = 0;
int16_t g_pollCounter = 0;
int16_t g_xferState = 0;
int16_t g_xferError = 0;

bool ValidPort(int port) { return port == 0 || port == 1; }

void FreeEntry(McOpenFile& f) { f = {-1, -1, 0, 0}; }

// Forgets every open file of a port without closing it.
void ForgetPortFiles(int port) {
  for (McOpenFile& f : g_files) {
    if (f.fd != -1 && f.port == port) FreeEntry(f);
  }
}

// The entry of a descriptor, or -1.
int FindEntry(int fd) {
  // Searching for -1 matches a free entry, but that entry's port is -1 too, so the descriptor
  // wrappers still refuse it.
  for (int i = 0; i < kMcOpenFiles; ++i) {
    if (g_files[i].fd == fd) return i;
  }
  return -1;
}

// The common tail of every wrapper: `issued` is the library's issue result.
int Issued(int issued, int port, int async) {
  if (issued != 0) return issued;
  // The port must be recorded before the wait, since File reads it. The return stays 0 even when
  // the completed command failed; its outcome is in McCtrl_LastResult.
  g_currentPort = port;
  if (async == 0) McCtrl_Sync(0);
  return 0;
}

// Descriptor wrappers: the port of the descriptor's entry (currentEntry set), or -1.
int PortOfTransfer(int fd) {
  g_currentEntry = -1;
  int i = FindEntry(fd);
  if (i < 0) return -1;
  g_currentEntry = i;
  return g_files[i].port;
}

// Files a completed command's result against the port in flight; returns the result to store.
int File(int command, int result) {
  McPortStatus& st = g_status[g_currentPort];
  switch (command) {
    case kMcCmdGetInfo:
      // Results down to -10 are kept as the card state, while -11 or lower becomes kMcCardNone.
      // Because 0 is returned here, lastResult reads 0 after a get-info even with no card, so
      // callers look at cardState.
      st.cardState = result < -10 ? kMcCardNone : result;
      return 0;
    case kMcCmdOpen:
      if (result >= 0) {
        g_lastFd = result;
        st.fd = result;
        for (McOpenFile& f : g_files) {
          if (f.fd == -1) {
            f = {result, g_currentPort, 0, 0};
            break;
          }
        }
        return 0;
      }
      return result;
    case kMcCmdSeek:
    case kMcCmdRead:
    case kMcCmdWrite:
    case kMcCmdFlush:
      if (result >= 0) {
        st.count = result;
        if (g_currentEntry >= 0) g_files[g_currentEntry].count = result;
        return 0;
      }
      st.count = 0;
      if (g_currentEntry >= 0) g_files[g_currentEntry].count = 0;
      // A failed transfer drops all the port's entries: with descriptors 2 and 3 open on port 0, a
      // read of 2 ending in -5 forgets both, and later calls with either return -1. Entries of the
      // other port stay.
      ForgetPortFiles(g_currentPort);
      return result;
    case kMcCmdGetDir:
      if (result >= 0) {
        st.count = result;
        return 0;
      }
      return result;
    case kMcCmdFormat:
    case kMcCmdUnformat:
      // Any negative outcome becomes 1, so a failed format shows as a positive lastResult.
      return result < 0 ? 1 : result;
    default:  // close, make and change directory, and anything else: as is
      return result;
  }
}

}  // namespace

int McCtrl_Init() {
  for (McPortStatus& st : g_status) {
    st = {};
    st.cardState = kMcCardNone;
  }
  for (McOpenFile& f : g_files) FreeEntry(f);
  g_currentPort = 0;
  g_currentEntry = -1;
  g_lastFd = -1;
  g_lastCommand = -1;
  int r = mc::Init();
  return (r == mc::kInitNoModule || r == mc::kInitBindFailed || r == mc::kInitServerFailed) ? 0 : 1;
}

void McCtrl_InitScreen() {
  g_screenTimer = kScreenTimerReload;
  g_pollCounter = kPollReload;
  g_xferState = 0;
  g_xferError = 0;
}

int McCtrl_GetInfo(int port, int async) {
  if (!ValidPort(port)) return -1;
  McPortStatus& st = g_status[port];
  // The library gets pointers into the static status block, so they stay valid when an
  // asynchronous call returns before completion.
  return Issued(mc::GetInfo(port, 0, &st.type, &st.freeClusters, &st.formatted), port, async);
}

int McCtrl_GetFreeInfo(int port, int async) {
  if (!ValidPort(port)) return -1;
  return Issued(mc::GetInfo(port, 0, nullptr, &g_status[port].freeClusters, nullptr), port, async);
}

int McCtrl_CheckCard(int port, int async) {
  if (!ValidPort(port)) return -1;
  return Issued(mc::GetInfo(port, 0, nullptr, nullptr, nullptr), port, async);
}

int McCtrl_Format(int port, int async) {
  if (!ValidPort(port)) return -1;
  return Issued(mc::Format(port, 0), port, async);
}

int McCtrl_Unformat(int port, int async) {
  if (!ValidPort(port)) return -1;
  return Issued(mc::Unformat(port, 0), port, async);
}

int McCtrl_MkDir(int port, const char* name, int async) {
  if (!ValidPort(port)) return -1;
  return Issued(mc::MkDir(port, 0, name), port, async);
}

int McCtrl_ChDir(int port, const char* path, char* previous, int async) {
  if (!ValidPort(port)) return -1;
  return Issued(mc::ChDir(port, 0, path, previous), port, async);
}

int McCtrl_GetDir(int port, const char* pattern, int mode, int max_entries, mc::DirEntry* table,
                  int async) {
  if (!ValidPort(port)) return -1;
  return Issued(mc::GetDir(port, 0, pattern, mode, max_entries, table), port, async);
}

int McCtrl_Open(int port, const char* name, int mode, int async) {
  if (!ValidPort(port)) return -1;
  return Issued(mc::Open(port, 0, name, mode), port, async);
}

int McCtrl_Close(int fd, int async) {
  int port = -1;
  int i = FindEntry(fd);
  if (i >= 0) {
    port = g_files[i].port;
    FreeEntry(g_files[i]);
  }
  if (port < 0) return -1;
  return Issued(mc::Close(fd), port, async);
}

int McCtrl_Seek(int fd, int offset, int origin, int async) {
  int port = PortOfTransfer(fd);
  if (port < 0) return -1;
  return Issued(mc::Seek(fd, offset, origin), port, async);
}

int McCtrl_Read(int fd, void* buffer, int size, int async) {
  int port = PortOfTransfer(fd);
  if (port < 0) return -1;
  return Issued(mc::Read(fd, buffer, size), port, async);
}

int McCtrl_Write(int fd, const void* buffer, int size, int async) {
  int port = PortOfTransfer(fd);
  if (port < 0) return -1;
  return Issued(mc::Write(fd, buffer, size), port, async);
}

int McCtrl_Sync(int mode) {
  int command = 0;
  int result = 0;
  int r = mc::Sync(mode, &command, &result);
  if (r != 1) return r;
  g_lastCommand = command;
  int stored = File(command, result);
  McPortStatus& st = g_status[g_currentPort];
  // Outcomes of -10 and above are stored unchanged and lower ones become -99: -4 stays -4, -12
  // turns into -99.
  st.lastResult = stored < -10 ? kMcResultLost : stored;
  st.lastCommand = command;
  if (g_currentEntry != -1) {
    g_files[g_currentEntry].lastResult = st.lastResult;
    g_currentEntry = -1;
  }
  return 1;
}

void McCtrl_Abort() {
  // The close below may not be issued while another command is running, so the pending one is
  // finished and filed first. If that was a successful open, its new entry can already be found by
  // the loop.
  McCtrl_Sync(0);
  for (McOpenFile& f : g_files) {
    if (f.fd == -1) continue;
    int fd = f.fd;
    McCtrl_Close(fd, 0);  // frees the entry
    break;
  }
}

int McCtrl_GetCardState(int port) { return ValidPort(port) ? g_status[port].cardState : 0; }
int McCtrl_GetFree(int port) { return ValidPort(port) ? g_status[port].freeClusters : 0; }
int McCtrl_GetCount(int port) { return ValidPort(port) ? g_status[port].count : 0; }
int McCtrl_LastResult(int port) { return ValidPort(port) ? g_status[port].lastResult : 0; }

void McCtrl_GetStatus(int port, McPortStatus* out) {
  if (!ValidPort(port) || !out) return;
  std::memcpy(out, &g_status[port], sizeof(McPortStatus));
}

int McCtrl_LastCommand() { return g_lastCommand; }
int McCtrl_LastFd() { return g_lastFd; }

McOpenFile McCtrl_GetOpenFile(int i) {
  if (i < 0 || i >= kMcOpenFiles) return {-1, -1, 0, 0};
  return g_files[i];
}

int McCtrl_GetXferState() { return g_xferState; }
void McCtrl_SetXferState(int state) { g_xferState = int16_t(state); }
int McCtrl_GetXferError() { return g_xferError; }
void McCtrl_SetXferError() { g_xferError = 1; }
void McCtrl_ClearXferError() { g_xferError = 0; }
void McCtrl_ClearXfer() {
  g_xferState = 0;
  g_xferError = 0;
}

void McCtrl_ResetTimer() { g_screenTimer = kScreenTimerReload; }

int McCtrl_TickTimer() {
  // The test comes before the decrement, so a reload of 30 gives 31 calls returning 0 (30 down to
  // 0), and the next call finds -1.
  if (g_screenTimer >= 0) {
    --g_screenTimer;
    return 0;
  }
  g_screenTimer = kScreenTimerReload;
  return 1;
}

void McCtrl_ResetPoll() { g_pollCounter = kPollReload; }

int McCtrl_PollCard() {
  if (g_pollCounter >= 0) {
    // Each of these calls issues a command that has to be completed through McCtrl_Sync before the
    // next; the call that returns 1 issues none.
    McCtrl_CheckCard(0, 1);
    --g_pollCounter;
    return 0;
  }
  g_pollCounter = kPollReload;
  return 1;
}
