// The CD stream file layer: file handles with a position over disc files, reads queued as
// requests, and at most one disc read started or finished per frame (FileService, after the
// frame end). Requests are served in the order they were queued. The music streams read through
// it; packs and whole files do not.
//
// A stream handle (flags bit 0) reads byte-exact through the bounce buffer at stream spindle
// speed; a sector handle (flags 0) reads whole 2048-byte sectors at sector-aligned positions
// straight into the destination, at normal speed.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "platform/disc/cdvd.h"

constexpr int kFileHandles = 256;
constexpr int kReadRequests = 32;
constexpr uint32_t kFileSectorSize = 2048;
constexpr uint32_t kBounceSectors = 64;
constexpr uint32_t kBounceSize = kBounceSectors * kFileSectorSize;  // 131,072 bytes
constexpr uint32_t kFileStream = 1;  // flags bit 0: stream handle

struct FileHandle {
  int32_t position;  // byte position in the file; -1: the handle is free
  uint32_t flags;    // bit 0: stream handle
  int32_t pending;   // this handle's queued or running requests
  int32_t zero;      // always 0
  sceCdlFILE file;   // as the disc's file search fills it
  sceCdRMode mode;   // retry count 0, spindle control, 2048-byte sectors
};

struct ReadRequest {
  int32_t handle;
  int32_t position;   // byte position in the file
  int32_t size;       // bytes for the destination
  void* destination;  // main memory
};

extern FileHandle FileHandleTable[kFileHandles];

// When a disc read is refused for another reason than a drive that is not ready, the music is
// stopped (the music requests' StopMusic).
#define CD_FILE_LINKS(X) X(stopMusic, void (*)())
PLATFORM_LINK_TABLE(CdFileLinkTable, CD_FILE_LINKS);
extern CdFileLinkTable CdFileLinks;

// Marks all handles free and clears flags, pending and the zero word; empties the request ring.
void FileTableReset();
// Takes the lowest free handle and searches the disc path `name` (such as
// "\TELVO\SOUND\BGM1\M_S01.VB;1"), repeating the search until it succeeds. -1 when all 256
// handles are in use.
int FileOpen(const char* name, uint32_t flags);
// Marks the handle free: 0, or -1 for a handle outside the table.
int FileClose(int handle);
// whence 0 sets, 1 adds to, 2 sets from the file size: the new position, or -1 for a free handle
// or one outside the table. A sector handle's offset must be a multiple of 2048 and whence must
// be 0, 1 or 2; otherwise the program ends with status 1.
int FileLseek(int handle, int offset, int whence);
// Queues a read of up to `size` bytes at the handle's position and advances the position: the
// bytes queued (whole sectors for a sector handle), or -1 when the handle is free or outside the
// table, nothing remains before the end of the file, the stream request would not fit the bounce
// buffer, or the ring is full. Only the bytes before the end of the file and within `size` are
// written to the destination. The data is in place once FileIsDone reports 1.
int FileRead(int handle, void* destination, int size);
// 1 when the handle has no pending request (also for a handle outside the table), else 0.
int FileIsDone(int handle);
// Appends a request: the new count, or -1 with "ERROR: set_queue(): overflow\n" when 32 are
// queued.
int set_queue(int handle, int position, int size, void* destination);
// The oldest request, removed from the ring (valid until the next set_queue), or null.
const ReadRequest* get_queue();
// One step per frame: starts the oldest request's disc read, or completes the one in service.
void FileService();

// The bounce buffer (in main memory once FileTableReset has run) and the service state, for
// tests.
uint8_t* FileBounceBuffer();
bool FileServiceBusy();
int FileQueueCount();
