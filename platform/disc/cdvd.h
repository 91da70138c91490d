// The disc library of the main CPU: init, media mode, drive ready, file search, asynchronous
// sector reads with a read mode, busy and sync, the error code, and the stream reads.
//
// A sector read starts at once and finishes after the drive's modelled time (disc/drive.h); its
// data lands in main memory when it finishes. One read runs at a time: a second start while one
// runs is refused. Buffers are host pointers into main memory (ee::AddrOf checks them).
#pragma once

#include <cstdint>

// The file record that the search fills.
struct sceCdlFILE {
  uint32_t lsn;     // first sector
  uint32_t size;    // bytes
  char name[16];    // the file's name as the disc lists it, with its version ("M_S01.VB;1")
  uint8_t date[8];  // seconds, minutes, hours, day, month, year (2 bytes) and a spare byte
};
static_assert(sizeof(sceCdlFILE) == 32);

// The read mode of a sector read.
struct sceCdRMode {
  uint8_t trycount;     // retries (0: the drive's default)
  uint8_t spindlctrl;   // kCdSpinNormal or kCdSpinStream
  uint8_t datapattern;  // kCdSector2048
  uint8_t pad;
};

constexpr int kCdInit = 0;       // sceCdInit modes
constexpr int kCdInitNoCheck = 1;
constexpr int kCdExit = 5;
constexpr int kCdMediaCd = 1;    // sceCdMmode
constexpr int kCdMediaDvd = 2;
constexpr uint8_t kCdSpinStream = 0;
constexpr uint8_t kCdSpinNormal = 1;
constexpr uint8_t kCdSector2048 = 0;
constexpr int kCdWait = 0;       // sceCdDiskReady / sceCdSync modes
constexpr int kCdNoWait = 1;
constexpr int kCdComplete = 2;   // sceCdDiskReady results
constexpr int kCdNotReady = 6;
constexpr uint32_t kCdStreamNoBlock = 0;  // sceCdStRead modes
constexpr uint32_t kCdStreamBlock = 1;

// 1 on success, 0 when the drive cannot be started (an injected failure). kCdExit ends the
// library (1).
int sceCdInit(int mode);
// The media the program expects (kCdMediaCd or kCdMediaDvd); 1, 0 for another value.
int sceCdMmode(int media);
int sceCdGetMediaMode();
// kCdComplete when a disc is in and the tray closed, else kCdNotReady; kCdWait waits for that
// (for ever, until the watchdog names the wait).
int sceCdDiskReady(int mode);
// Searches a disc path such as "\TELVO\SOUND\BGM1\M_S01.VB;1" (a device prefix is allowed): 1 and
// the record filled when the file exists, 0 otherwise (the error code becomes kErrNotReady when
// the tray is open).
int sceCdSearchFile(sceCdlFILE* file, const char* name);
// Starts reading `sectors` sectors from `lsn` into `buf`: 1 when started; 0 when refused (a read
// is running: the error code stays; the drive is not ready: error 0x13).
int sceCdRead(uint32_t lsn, uint32_t sectors, void* buf, const sceCdRMode* mode);
// kCdWait: waits until no read runs, returns 0. kCdNoWait: 1 while a read runs, else 0.
int sceCdSync(int mode);
// The error code of the last operation (0 none, 0x13 not ready, 0x30 read error).
int sceCdGetError();
// Stops a running read (its data is not written). 1 when one was running.
int sceCdBreak();

// ---- Stream reads ----------------------------------------------------------------------------
// The drive reads ahead from the stream's position into a ring of `bufmax` sectors in I/O memory;
// reads take sectors from the ring, waiting (block mode) for the drive to deliver them.

// `bufmax` sectors in `bankmax` banks at I/O memory address `iop_buffer`. 1, or 0 for bad values.
int sceCdStInit(uint32_t bufmax, uint32_t bankmax, uint32_t iop_buffer);
// Starts streaming at `lsn`: 1, or 0 when the stream is not set up or the drive is not ready.
int sceCdStStart(uint32_t lsn, const sceCdRMode* mode);
// Copies up to `sectors` sectors into `buf` (main memory); returns the sectors delivered. Block
// mode waits until all are there; no-block mode takes what the ring holds. `err` receives the
// error code (0x30 for a failing read, whose sectors are not delivered).
int sceCdStRead(uint32_t sectors, void* buf, uint32_t mode, uint32_t* err);
// Moves the stream to `lsn` (the ring is emptied). 1, or 0 when not streaming.
int sceCdStSeek(uint32_t lsn);
// Stops streaming. 1.
int sceCdStStop();
// Sectors waiting in the ring.
int sceCdStStat();
