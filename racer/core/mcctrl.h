// McCtrl: the racer's memory-card access layer over the card library (mc::). One wrapper per
// library command that either waits for the command or returns once it is issued; a completion
// routine that files each finished command into a status block per port and into the open-file
// table; and the counters and transfer words that the card screens poll once a frame.
//
// At most one command is in flight: whoever issues asynchronously calls McCtrl_Sync (mode 1
// each frame, or mode 0) until it no longer returns 0 before issuing the next one.
//
// Wrapper results: -1 with nothing issued for a port other than 0 and 1 (descriptor wrappers:
// a descriptor not in the open-file table); the library's non-zero issue result unchanged when
// it refuses (nothing filed); 0 once issued (and, when `async` is 0, completed and filed).
#pragma once

#include <cstdint>

#include "platform/card/mc.h"

constexpr int kMcPorts = 2;
constexpr int kMcOpenFiles = 5;

// cardState values.
constexpr int kMcCardSame = 0;      // the card of the previous get-info
constexpr int kMcCardNone = -3;     // no usable card, or no get-info yet
constexpr int kMcResultLost = -99;  // lastResult of an outcome below -10

// Library command numbers as McCtrl_LastCommand reports them.
constexpr int kMcCmdGetInfo = 1;
constexpr int kMcCmdOpen = 2;
constexpr int kMcCmdClose = 3;
constexpr int kMcCmdSeek = 4;
constexpr int kMcCmdRead = 5;
constexpr int kMcCmdWrite = 6;
constexpr int kMcCmdFlush = 10;
constexpr int kMcCmdMkDir = 11;
constexpr int kMcCmdChDir = 12;
constexpr int kMcCmdGetDir = 13;
constexpr int kMcCmdFormat = 16;
constexpr int kMcCmdUnformat = 17;

// Open modes the racer uses.
constexpr int kMcOpenReadWrite = mc::kReadWrite;
constexpr int kMcOpenCreate = mc::kCreate | mc::kReadWrite;
// The save set's writes: the file is emptied on open, so it holds exactly what is written.
constexpr int kMcOpenRewrite = mc::kTruncate | mc::kReadWrite;
constexpr int kMcOpenCreateEmpty = mc::kCreate | mc::kTruncate | mc::kReadWrite;

// McXferState values.
constexpr int kMcXferIdle = 0;
constexpr int kMcXferRunning = 1;
constexpr int kMcXferDone = 2;
constexpr int kMcXferFailed = 3;

struct McPortStatus {
  int32_t cardState;
  int32_t lastCommand;
  int32_t type;
  int32_t freeClusters;
  int32_t formatted;
  int32_t lastResult;
  int32_t count;
  int32_t fd;
};
static_assert(sizeof(McPortStatus) == 32);

struct McOpenFile {
  int32_t fd;
  int32_t port;
  int32_t count;
  int32_t lastResult;
};

// Resets the layer and starts the library: 0 when the library's start fails with -101, -120 or
// -121 (the layer is reset all the same), else 1.
int McCtrl_Init();
// Screen timer 30, poll counter 6, transfer state and error 0.
void McCtrl_InitScreen();

int McCtrl_GetInfo(int port, int async);      // type, free clusters and format state
int McCtrl_GetFreeInfo(int port, int async);  // free clusters only
int McCtrl_CheckCard(int port, int async);    // card state only
int McCtrl_Format(int port, int async);
int McCtrl_Unformat(int port, int async);
int McCtrl_MkDir(int port, const char* name, int async);
int McCtrl_ChDir(int port, const char* path, char* previous, int async);
// Lists into the caller's table of 64-byte entries, which must stay valid until completion.
int McCtrl_GetDir(int port, const char* pattern, int mode, int max_entries, mc::DirEntry* table,
                  int async);
int McCtrl_Open(int port, const char* name, int mode, int async);
// Frees the descriptor's open-file entry first, then closes.
int McCtrl_Close(int fd, int async);
int McCtrl_Seek(int fd, int offset, int origin, int async);
int McCtrl_Read(int fd, void* buffer, int size, int async);
int McCtrl_Write(int fd, const void* buffer, int size, int async);
// The library's completion call (mode 0 wait, 1 poll): 1 a command completed and is filed,
// 0 one is still running, -1 none is registered.
int McCtrl_Sync(int mode);
// Waits for any pending command, then closes the first open file (only that one).
void McCtrl_Abort();

// Status fields of a port (0 or 1; other ports give 0 and copy nothing).
int McCtrl_GetCardState(int port);
int McCtrl_GetFree(int port);
int McCtrl_GetCount(int port);
int McCtrl_LastResult(int port);
void McCtrl_GetStatus(int port, McPortStatus* out);
int McCtrl_LastCommand();
int McCtrl_LastFd();
// The open-file table entry i 0..4 (other i: a free entry). For tests and diagnostics.
McOpenFile McCtrl_GetOpenFile(int i);

// Card-screen words.
int McCtrl_GetXferState();
void McCtrl_SetXferState(int state);
int McCtrl_GetXferError();
void McCtrl_SetXferError();
void McCtrl_ClearXferError();
void McCtrl_ClearXfer();
void McCtrl_ResetTimer();
// 0 while the timer counts down, then 1 with the timer reloaded (every 32nd call after a reset).
int McCtrl_TickTimer();
void McCtrl_ResetPoll();
// Issues an asynchronous get-info on port 0 and returns 0 while the counter runs, then 1 with
// the counter reloaded (seven get-infos, then 1).
int McCtrl_PollCard();
