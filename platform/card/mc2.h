// The shooter's memory card library (over the device library, dbc.h): sockets on a card port,
// asynchronous requests that finish after a modelled time, and a completion check.
//
// A socket runs one request at a time. Issuing a request returns 0 when it was accepted and an
// error (code kBusy) while the socket's previous request is still running; a request that has
// finished but was not collected is replaced by the next one. CheckAsync tells whether the
// request finished, which command it was and its result, and collects it; Check waits for it
// (spinning the machine). The card work happens when the request finishes, so a card pulled or
// exchanged in between is reported by that request.
//
// Results: 0 on success, the byte count for reads and writes, and on failure a negative value
// whose low 16 bits are the code (Error(code)).
//
// Each request crosses to the module MC2_S1 on the I/O processor (see modules.h), which does
// the card work on its server thread. Buffers, entry tables and out-words are the caller's
// memory (on the console, main memory): write data is taken when each piece of the request is
// sent, results are put in place by the completion check that sees the reply; they must stay
// valid until the request is collected.
#pragma once

#include <cstdint>

#include "platform/card/store.h"

namespace mc2 {

constexpr int32_t kErrorBase = int32_t(0x81010000u);
constexpr int32_t Error(uint16_t code) { return kErrorBase | int32_t(code); }
constexpr uint16_t CodeOf(int32_t result) { return uint16_t(uint32_t(result) & 0xffff); }

// Codes.
constexpr uint16_t kNoEntry = 0x0002;          // the file or directory does not exist
constexpr uint16_t kNotReady = 0x0005;         // library not initialised, device library not running
constexpr uint16_t kBadSocket = 0x0009;        // no such socket
constexpr uint16_t kBusy = 0x0010;             // the socket's request is still running
constexpr uint16_t kExists = 0x0011;           // create or make-directory over an existing entry
constexpr uint16_t kNoCard = 0x0013;           // no card in the port
constexpr uint16_t kNoPath = 0x0014;           // a directory of the path does not exist
constexpr uint16_t kIsDirectory = 0x0015;      // a file request on a directory
constexpr uint16_t kInvalid = 0x0016;          // malformed argument, name or path
constexpr uint16_t kNoSpace = 0x001c;          // not enough free space
constexpr uint16_t kNotEmpty = 0x0027;         // deleting a directory that holds entries
constexpr uint16_t kTooManySockets = 0x0018;   // every socket is in use
constexpr uint16_t kUnformatted = 0x002f;      // the card is not formatted
constexpr uint16_t kCardChanged = 0x006f;      // another card than the socket last saw
constexpr uint16_t kAccessFailed = 0x0086;     // the card failed the access
constexpr uint16_t kCardBroken = 0x9001;       // the card cannot be used
constexpr uint16_t kDamagedDirectory = 0x9002; // the directory's table is damaged

// Commands, as the completion check reports them.
enum Command : int32_t {
  kCmdNone = 0,
  kCmdGetInfo = 1,
  kCmdFormat = 2,
  kCmdGetDir = 3,
  kCmdMkdir = 4,
  kCmdChdir = 5,
  kCmdCreateFile = 6,
  kCmdWriteFile = 7,
  kCmdReadFile = 8,
  kCmdSearchFile = 9,
  kCmdDelete = 10,
};

// Completion check results.
constexpr int kCheckFinished = 1;
constexpr int kCheckRunning = 0;
constexpr int kCheckIdle = -1;  // no request was issued since the last collection

// The socket parameter block: device 2 (a memory card of this console), connection 2 (a card on
// the console's own ports), port 0 (MEMORY CARD slot 1) or 1.
struct SocketParam {
  int32_t device;
  int32_t connection;
  int32_t port;
};
constexpr int32_t kDeviceCard = 2;
constexpr int32_t kConnectionPort = 2;
constexpr int kWorkAreaSize = 256;  // the work area a socket is opened with, bytes
constexpr int kMaxSockets = 4;

// Card information. Word 2 is the free space in KB (1 KB clusters).
struct CardInfo {
  int32_t type;        // 2: a memory card of this console; 0: none
  int32_t formatted;   // 1 formatted, 0 not
  int32_t free_kb;     // free clusters
  int32_t capacity_kb; // clusters of a formatted card
};
static_assert(sizeof(CardInfo) == 16);

struct DirEntry {
  uint32_t attributes;  // card::kAttr* bits
  uint32_t size;        // bytes; for a directory its number of entries
  card::DateTime created;
  card::DateTime modified;
  char name[32];  // zero-terminated
};
static_assert(sizeof(DirEntry) == 56);

// Starts the library (option 0). Error(kNotReady) when MC2_S1 is not loaded or the device
// library is not running. Starting it again closes every socket.
int Init(int option);
// Closes every socket (a call in flight is waited for, its request dropped) and stops the
// library.
int End();

// Opens a socket; returns its id (0 or more) or an error (kInvalid for a bad parameter block or
// no work area, kTooManySockets). A new socket's current directory is "/".
int CreateSocket(const SocketParam* param, void* work_area);
int DeleteSocket(int socket);

int GetInfoAsync(int socket, CardInfo* info);
int FormatAsync(int socket);
// Lists the entries of the directory of `pattern` ("/DUDOVA-20417/*") whose names match its last
// component, in creation order ("." and ".." are not listed), skipping the first `offset`, at most
// `max_entries` into `entries`; `*count` gets the number listed.
int GetDirAsync(int socket, const char* pattern, int offset, int max_entries, DirEntry* entries, int* count);
int MkdirAsync(int socket, const char* path);
// Changes the socket's current directory (relative paths start there).
int ChdirAsync(int socket, const char* path);
int CreateFileAsync(int socket, const char* path);
// Writes `size` bytes at `offset` of an existing file; the result is the byte count.
int WriteFileAsync(int socket, const char* path, const void* buffer, int offset, int size);
// Reads up to `size` bytes from `offset`; the result is the byte count.
int ReadFileAsync(int socket, const char* path, void* buffer, int offset, int size);
// Looks `name` up in the current directory: 0 when found (its entry into `entry` when given),
// Error(kNoEntry) when not.
int SearchFileAsync(int socket, const char* name, DirEntry* entry);
// Deletes a file or an empty directory.
int DeleteAsync(int socket, const char* path);

// Completion check. CheckAsync returns kCheckFinished (with `*command` and `*result` filled and
// the request collected), kCheckRunning or kCheckIdle at once; Check waits while the request
// runs. Either returns an error for a bad socket or a stopped library.
int CheckAsync(int socket, int* command, int* result);
int Check(int socket, int* command, int* result);

}  // namespace mc2
