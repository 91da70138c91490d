// The racer's memory card library: commands on port 0 or 1 (slot 0), one at a time, each
// finishing after a modelled time and collected by Sync.
//
// Issuing a command returns 0 when it was accepted, kIssueBusy while another command is
// registered (issued and not yet reported by Sync), kIssueInvalid for a port or slot that does
// not exist or a library that was not started. The card work happens when the command finishes.
//
// Results (as Sync reports them): 0 or a count on success (open: the descriptor; read and
// write: bytes; seek: the new position; get-dir: entries listed), negative on failure (kRes*).
// Get-info also says whether the card is the one of the previous get-info on that port: 0 the
// same card, kResNewCard or kResNewUnformattedCard another one, kResNoCard none. Every other
// command on a port whose card was exchanged since its last get-info fails with kResNewCard.
//
// Each command crosses to the module MCSERV on the I/O processor, whose server thread has the
// card driver MCMAN do the work (see modules.h). Buffers, tables and out-words are the caller's
// memory (on the console, main memory): write data is taken when each piece of the command is
// sent, results are put in place by the Sync that sees the reply; they must stay valid until
// Sync has reported the command.
#pragma once

#include <cstdint>

#include "platform/card/store.h"

namespace mc {

// Completion results.
constexpr int kResOk = 0;
constexpr int kResNewCard = -1;             // another (formatted) card; other commands: card exchanged
constexpr int kResNewUnformattedCard = -2;  // get-info: another card, not formatted
constexpr int kResUnformatted = -2;         // other commands: the card is not formatted
constexpr int kResFull = -3;                // not enough free clusters
constexpr int kResNoEntry = -4;             // no such file or directory
constexpr int kResDenied = -5;              // the open mode does not allow it, or a file op on a directory
constexpr int kResNotEmpty = -6;            // deleting a directory that holds entries
constexpr int kResTooManyFiles = -7;        // every descriptor is in use
constexpr int kResExists = -8;              // make-directory over an existing entry
constexpr int kResInvalid = -9;             // malformed argument, name, path or descriptor
constexpr int kResBrokenDirectory = -10;    // the directory's table is damaged
constexpr int kResNoCard = -11;             // no card in the port
constexpr int kResCardError = -12;          // the card failed the access, or cannot be used

// Issue results.
constexpr int kIssueOk = 0;
constexpr int kIssueBusy = -1;
constexpr int kIssueInvalid = -2;

// Init results (the failures are those of the I/O processor side of the library).
constexpr int kInitOk = 0;
constexpr int kInitNoModule = -101;      // MCSERV is not loaded: there is no card server
constexpr int kInitBindFailed = -120;    // the card server did not answer
constexpr int kInitServerFailed = -121;  // the card server refused to start (MCMAN is not loaded)

// Command numbers, as Sync reports them.
enum Command : int32_t {
  kCmdNone = 0,
  kCmdGetInfo = 1,
  kCmdOpen = 2,
  kCmdClose = 3,
  kCmdSeek = 4,
  kCmdRead = 5,
  kCmdWrite = 6,
  kCmdFlush = 10,
  kCmdMkdir = 11,
  kCmdChdir = 12,
  kCmdGetDir = 13,
  kCmdDelete = 15,
  kCmdFormat = 16,
  kCmdUnformat = 17,
};

// Open modes.
constexpr int kRead = 0x0001;
constexpr int kWrite = 0x0002;
constexpr int kReadWrite = 0x0003;
constexpr int kCreate = 0x0200;
constexpr int kTruncate = 0x0400;

// Seek origins.
constexpr int kSeekSet = 0;
constexpr int kSeekCur = 1;
constexpr int kSeekEnd = 2;

constexpr int kMaxFiles = 16;
constexpr int kCardTypeConsole = 2;  // get-info type of a memory card of this console

// The directory entry of GetDir (64 bytes).
struct DirEntry {
  card::DateTime created;   // 0
  card::DateTime modified;  // 8
  uint32_t size;            // 16: bytes; for a directory its number of entries
  uint16_t attributes;      // 20: card::kAttr* bits
  uint16_t reserved1;
  uint32_t reserved2;
  uint32_t reserved3;
  char name[32];  // 32: zero-terminated
};
static_assert(sizeof(DirEntry) == 64);

// Starts the library: forgets every descriptor, command and port state (a call in flight is
// waited for first). kInitOk, a failure above, or the injected failure.
int Init();
// The next Init returns `code` (0 clears the injection). For tests.
void InjectInitResult(int code);

// Get-info: `type` (2, or 0 with no card), `free_clusters` and `formatted` are written when the
// command finishes; any may be null.
int GetInfo(int port, int slot, int32_t* type, int32_t* free_clusters, int32_t* formatted);
int Open(int port, int slot, const char* name, int mode);
int Close(int fd);
int Seek(int fd, int offset, int origin);
int Read(int fd, void* buffer, int size);
int Write(int fd, const void* buffer, int size);
int Flush(int fd);
int MkDir(int port, int slot, const char* name);
// Changes the port's current directory; the previous one is copied to `previous` (1024 bytes)
// when it is not null.
int ChDir(int port, int slot, const char* path, char* previous);
// Lists the entries of the pattern's directory whose names match its last component: "." and
// ".." first, then creation order. Mode 0 starts at the first entry, any other mode goes on after
// the last entry listed by the port's previous get-dir. At most `max_entries` into `table`.
int GetDir(int port, int slot, const char* pattern, int mode, int max_entries, DirEntry* table);
int Delete(int port, int slot, const char* name);
int Format(int port, int slot);
int Unformat(int port, int slot);

// Completion. Mode 0 waits (spinning the machine) while the command runs, mode 1 polls. Returns
// 1 when a command finished (its number and result into `command` and `result`, and the
// command is no longer registered), 0 while it runs, -1 when none is registered.
int Sync(int mode, int* command, int* result);

}  // namespace mc
