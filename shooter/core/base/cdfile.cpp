#include "shooter/core/base/cdfile.h"

#include <cstring>

#include "platform/core/console.h"
#include "platform/core/halt.h"
#include "platform/core/hardware.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"

FileHandle FileHandleTable[kFileHandles];
CdFileLinkTable CdFileLinks;

namespace {

constexpr int kErrNotReady = 0x13;

struct RequestRing {
  ReadRequest slots[kReadRequests];
  int count;
  int write;
  int read;
};

// The request in service. A sector request whose size is not whole sectors is read in two
// steps: its whole sectors straight into the destination, then its last sector through the
// bounce buffer, of which only the bytes the destination asked for are copied.
struct Service {
  ReadRequest request;
  int busy;
  bool tail;  // the read in progress is the last sector of a sector request
};

RequestRing g_ring;
Service g_service;
uint8_t* g_bounce = nullptr;

// Every run starts with the layer's globals as a fresh program's are: zero (the bounce buffer
// is placed in the program's static data again by FileTableReset).
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  std::memset(FileHandleTable, 0, sizeof FileHandleTable);
  g_ring = RequestRing{};
  g_service = Service{};
  g_bounce = nullptr;
});

bool ValidHandle(int handle) { return handle >= 0 && handle < kFileHandles; }

[[noreturn]] void ExitWithStatus1(const char* routine) {
  platform::Halt("%s: program exit with status 1", routine);
}

uint32_t SectorsFor(uint32_t bytes) { return (bytes + kFileSectorSize - 1) / kFileSectorSize; }

// Starts a disc read; on refusal the drive's error is read and, unless the drive only was not
// ready, the music is stopped. The request stays in service either way.
void StartRead(const FileHandle& h, uint32_t lsn, uint32_t sectors, void* buf) {
  if (sceCdRead(h.file.lsn + lsn, sectors, buf, &h.mode) != 0) return;
  if (sceCdGetError() != kErrNotReady) CdFileLinks.stopMusic();
}

void StartService(const ReadRequest& r) {
  g_service.request = r;
  g_service.busy = 1;
  g_service.tail = false;
  const FileHandle& h = FileHandleTable[r.handle];
  uint32_t position = uint32_t(r.position);
  uint32_t size = uint32_t(r.size);
  if (h.flags & kFileStream) {
    uint32_t first = position / kFileSectorSize;
    uint32_t count = SectorsFor(position + size - first * kFileSectorSize);
    StartRead(h, first, count, g_bounce);
    return;
  }
  uint32_t whole = size / kFileSectorSize;
  if (whole > 0) {
    StartRead(h, position / kFileSectorSize, whole, r.destination);
  } else {
    g_service.tail = true;
    StartRead(h, position / kFileSectorSize, 1, g_bounce);
  }
}

// The disc read in service has ended: copies out what went through the bounce buffer, or starts
// the last sector of a sector request. True when the request is complete.
bool FinishStep() {
  const ReadRequest& r = g_service.request;
  const FileHandle& h = FileHandleTable[r.handle];
  auto* dest = static_cast<uint8_t*>(r.destination);
  if (h.flags & kFileStream) {
    std::memcpy(dest, g_bounce + uint32_t(r.position) % kFileSectorSize, uint32_t(r.size));
    return true;
  }
  uint32_t whole = uint32_t(r.size) / kFileSectorSize;
  uint32_t rest = uint32_t(r.size) % kFileSectorSize;
  if (!g_service.tail) {
    if (rest == 0) return true;
    g_service.tail = true;
    StartRead(h, uint32_t(r.position) / kFileSectorSize + whole, 1, g_bounce);
    return false;
  }
  std::memcpy(dest + whole * kFileSectorSize, g_bounce, rest);
  return true;
}

}  // namespace

void FileTableReset() {
  for (FileHandle& h : FileHandleTable) {
    h.position = -1;
    h.flags = 0;
    h.pending = 0;
    h.zero = 0;
  }
  g_ring = RequestRing{};
  g_service = Service{};
  if (g_bounce == nullptr) g_bounce = static_cast<uint8_t*>(ee::Static(kBounceSize, 64));
}

int FileOpen(const char* name, uint32_t flags) {
  int handle = -1;
  for (int i = 0; i < kFileHandles; ++i) {
    if (FileHandleTable[i].position == -1) {
      handle = i;
      break;
    }
  }
  if (handle < 0) {
    platform::Printf("FileOpen(%s): no free handle\n", name);
    return -1;
  }
  FileHandle& h = FileHandleTable[handle];
  h.position = 0;
  h.flags = 0;
  h.pending = 0;
  while (sceCdSearchFile(&h.file, name) == 0) platform::Spin();
  h.mode.trycount = 0;
  h.mode.spindlctrl = (flags & kFileStream) ? kCdSpinStream : kCdSpinNormal;
  h.mode.datapattern = kCdSector2048;
  h.mode.pad = 0;
  h.flags = flags;
  return handle;
}

int FileClose(int handle) {
  if (!ValidHandle(handle)) return -1;
  FileHandleTable[handle].position = -1;
  return 0;
}

int FileLseek(int handle, int offset, int whence) {
  if (!ValidHandle(handle) || FileHandleTable[handle].position == -1) return -1;
  FileHandle& h = FileHandleTable[handle];
  if ((h.flags & kFileStream) == 0 && offset % int(kFileSectorSize) != 0) {
    platform::Printf("WARNING: FileLseek(%d, %d, %d)\n", handle, offset, whence);
    ExitWithStatus1("FileLseek");
  }
  switch (whence) {
    case 0: h.position = offset; break;
    case 1: h.position += offset; break;
    case 2: h.position = int32_t(h.file.size) + offset; break;
    default:
      platform::Printf("ERROR: FileLseek(%d, %d, %d)\n", handle, offset, whence);
      ExitWithStatus1("FileLseek");
  }
  return h.position;
}

int FileRead(int handle, void* destination, int size) {
  if (!ValidHandle(handle) || FileHandleTable[handle].position == -1) return -1;
  FileHandle& h = FileHandleTable[handle];
  bool stream = (h.flags & kFileStream) != 0;
  if (!stream && h.position % int32_t(kFileSectorSize) != 0) {
    platform::Printf("WARNING: parameter is not aligned: FileRead(%d, 0x%x, %d)\n", handle,
                     ee::AddrOf(destination), size);
    ExitWithStatus1("FileRead");
  }
  int64_t remaining = int64_t(h.file.size) - h.position;
  int64_t n = size < remaining ? size : remaining;
  if (n <= 0) return -1;
  int64_t advance = n;
  if (stream) {
    // The request's sectors, from the one holding its first byte, must fit the bounce buffer.
    uint32_t first_byte = uint32_t(h.position) % kFileSectorSize;
    if (SectorsFor(first_byte + uint32_t(n)) > kBounceSectors) return -1;
  } else {
    advance = int64_t(SectorsFor(uint32_t(n))) * kFileSectorSize;
  }
  if (set_queue(handle, h.position, int(n), destination) < 0) return -1;
  h.position += int32_t(advance);
  h.pending += 1;
  return int(advance);
}

int FileIsDone(int handle) {
  if (!ValidHandle(handle)) return 1;
  return FileHandleTable[handle].pending == 0 ? 1 : 0;
}

int set_queue(int handle, int position, int size, void* destination) {
  if (g_ring.count != 0 && g_ring.write == g_ring.read) {
    platform::Printf("ERROR: set_queue(): overflow\n");
    return -1;
  }
  g_ring.slots[g_ring.write] = ReadRequest{handle, position, size, destination};
  g_ring.write = (g_ring.write + 1) % kReadRequests;
  g_ring.count += 1;
  return g_ring.count;
}

const ReadRequest* get_queue() {
  if (g_ring.count == 0) return nullptr;
  const ReadRequest* r = &g_ring.slots[g_ring.read];
  g_ring.read = (g_ring.read + 1) % kReadRequests;
  g_ring.count -= 1;
  return r;
}

void FileService() {
  if (g_service.busy == 0) {
    const ReadRequest* r = get_queue();
    if (r == nullptr) return;
    StartService(*r);
    return;
  }
  if (sceCdSync(kCdNoWait) != 0) return;
  if (!FinishStep()) return;
  FileHandle& h = FileHandleTable[g_service.request.handle];
  if (h.pending > 0) h.pending -= 1;
  g_service.busy = 0;
}

uint8_t* FileBounceBuffer() { return g_bounce; }
bool FileServiceBusy() { return g_service.busy != 0; }
int FileQueueCount() { return g_ring.count; }
