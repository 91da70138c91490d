// Disc files: file slots, opens retried until they succeed, whole-file loads, path fixing.
#include "racer/qdx/qdx_file.h"

#include <cstring>

#include "platform/core/console.h"
#include "platform/core/hardware.h"
#include "platform/core/kernel.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"

QdxFileSlot QdxFileSlots[kQdxFileSlots];

namespace {

// Taken around opens, reads and closes, so the device serves one call sequence at a time. It does
// not exist until QdxFile_Init has run.
int32_t g_file_sema = -1;
const QdxFileDevice* g_device = nullptr;

const QdxFileDevice& Device() { return g_device ? *g_device : QdxFilePlatformDevice; }

bool PathFits(const char* path) { return path && std::strlen(path) <= size_t(kQdxPathMax); }

void ClearSlot(QdxFileSlot& slot) {
  slot.busy = 0;
  slot.fd = -1;
  slot.size = 0;
}

// A close that fails is repeated until it succeeds.
void CloseForSure(int32_t fd, const char* path) {
  while (Device().close(fd) < 0) platform::NoteRetry("close", path);
}

// Releases a slot whose file is open. Takes the file semaphore itself.
void CloseSlot(int32_t slot, const char* path) {
  // The semaphore has a count of one, so a caller that already holds it would wait here for ever.
  ee::WaitSema(g_file_sema);
  ee::FlushCache(0);
  CloseForSure(QdxFileSlots[slot].fd, path);
  ClearSlot(QdxFileSlots[slot]);
  ee::SignalSema(g_file_sema);
}

}  // namespace

void QdxFile_SetDevice(const QdxFileDevice* device) { g_device = device; }

const QdxFileDevice* QdxFile_Device() { return &Device(); }

void QdxFile_Init() {
  for (QdxFileSlot& slot : QdxFileSlots) ClearSlot(slot);
  ee::SemaParam param;
  param.init_count = 1;
  param.max_count = 1;
  g_file_sema = ee::CreateSema(param);
}

int32_t QdxFile_Open(const char* path, int32_t mode) {
  if (!PathFits(path)) {
    platform::Printf("QdxFile_Open : path too long or missing\n");
    return -1;
  }
  // Held from the slot search until the open has succeeded, retries included, so two threads
  // cannot pick the same slot. Other opens, reads and closes wait meanwhile.
  ee::WaitSema(g_file_sema);
  int32_t slot = 0;
  while (slot < kQdxFileSlots && QdxFileSlots[slot].busy) ++slot;
  if (slot == kQdxFileSlots) {
    ee::SignalSema(g_file_sema);
    return -1;
  }
  QdxFileSlots[slot].busy = 1;

  char work[kQdxPathBuffer];
  std::strcpy(work, path);
  QdxPath_Fix(work);

  const QdxFileDevice& dev = Device();
  int32_t fd;
  int32_t size;
  for (;;) {
    fd = dev.open(work, mode);
    if (fd < 0) {
      platform::NoteRetry("open", work);
      continue;
    }
    // Seeking to the end gives the size as the position returned. If this or the seek back to 0
    // fails, the descriptor is closed and the open starts over, so a slot never records a file of
    // unknown size.
    size = dev.lseek(fd, 0, 2);
    if (size >= 0 && dev.lseek(fd, 0, 0) == 0) break;
    CloseForSure(fd, work);
    platform::NoteRetry("open", work);
  }
  platform::NoteSuccess("open", work);
  QdxFileSlots[slot].fd = fd;
  QdxFileSlots[slot].size = size;
  ee::SignalSema(g_file_sema);
  return slot;
}

uint8_t* QdxFile_Load(const char* path, uint32_t* size_out) {
  if (size_out) *size_out = 0;
  if (!PathFits(path)) {
    platform::Printf("QdxFile_Load : path too long or missing\n");
    return nullptr;
  }
  // The name the retries report: the path as it is opened.
  char fixed[kQdxPathBuffer];
  std::strcpy(fixed, path);
  QdxPath_Fix(fixed);
  for (;;) {
    // Every slot busy: wait for one to come free (another thread's load ends).
    int32_t slot = QdxFile_Open(path, kQdxOpenRead);
    // QdxFile_Open also gives -1 for a refused path, but that was ruled out above, so here it can
    // only mean that no slot is free.
    while (slot < 0) {
      platform::NoteRetry("file slot", fixed);
      platform::Spin();
      slot = QdxFile_Open(path, kQdxOpenRead);
    }
    const int32_t size = QdxFileSlots[slot].size;
    auto* buffer = static_cast<uint8_t*>(ee::Memalign(64, size_t(size)));
    if (!buffer) {
      platform::Printf("QdxFile_Load : can not allocate %d bytes for %s\n", size, fixed);
      CloseSlot(slot, fixed);
      return nullptr;
    }
    ee::WaitSema(g_file_sema);
    const int32_t got = Device().read(QdxFileSlots[slot].fd, buffer, size);
    ee::SignalSema(g_file_sema);
    // A negative result differs from the size too, so failed and short reads are handled alike.
    // Buffer and slot are both given up before the next pass, which opens the file and allocates
    // again.
    if (got != size) {
      ee::Free(buffer);
      CloseSlot(slot, fixed);
      platform::NoteRetry("read", fixed);
      continue;
    }
    platform::NoteSuccess("read", fixed);
    if (size_out) *size_out = uint32_t(size);
    CloseSlot(slot, fixed);
    ee::FlushCache(0);
    return buffer;
  }
}

void QdxPath_Fix(char* path, size_t capacity) {
  if (!path) return;
  size_t len = std::strlen(path);
  // Stopping at the last ':' keeps the device prefix in lower case, which the "cdrom0:" test below
  // depends on. "cdrom0:/data/a.pac" becomes "cdrom0:\DATA\A.PAC;1", and fixing that again changes
  // nothing.
  for (size_t i = len; i > 0; --i) {
    char& c = path[i - 1];
    if (c == ':') break;
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    else if (c == '/') c = '\\';
  }
  // The 3 covers ';', '1' and the terminator: in a 256-byte buffer a path of 253 characters just
  // fits.
  if (len > 7 && std::strncmp(path, "cdrom0:", 7) == 0 && !std::strstr(path, ";1") &&
      len + 3 <= capacity) {
    path[len] = ';';
    path[len + 1] = '1';
    path[len + 2] = '\0';
  }
}

char* QdxPath_StripDir(char* dest, const char* path) {
  if (!path) {
    dest[0] = '\0';
    return dest;
  }
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == ':' || *p == '\\') name = p + 1;
  }
  // The terminator is moved along with the name, and memmove allows `dest` to be the same buffer
  // as `path`. A path that ends in a separator yields an empty string.
  std::memmove(dest, name, std::strlen(name) + 1);
  return dest;
}
