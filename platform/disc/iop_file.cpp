#include "platform/disc/iop_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/iop_memory.h"
#include "platform/core/machine.h"
#include "platform/disc/drive.h"

namespace iop {

namespace {

struct OpenFile {
  bool used = false;
  uint32_t lsn = 0;
  uint32_t size = 0;
  int64_t pos = 0;
  uint64_t open = 0;  // which open of the descriptor this is
};

OpenFile g_files[kIoMaxFiles];
uint64_t g_opens = 0;

void Ensure() { disc::OnRunStart(IoReset); }

// The part after the disc device, or null for another device.
const char* DiscPart(const char* path) {
  const char* colon = std::strchr(path, ':');
  if (!colon) return nullptr;
  std::string dev(path, colon);
  for (char& c : dev) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (dev != "cdrom0" && dev != "cdrom") return nullptr;
  return colon + 1;
}

OpenFile* File(int fd) {
  if (fd < 0 || fd >= kIoMaxFiles || !g_files[fd].used) return nullptr;
  return &g_files[fd];
}

}  // namespace

int IoOpen(const char* path, int flags) {
  Ensure();
  if (!path) return kIoInvalid;
  if ((flags & 3) != kIoRdOnly || (flags & ~3)) return kIoInvalid;
  const char* rest = DiscPart(path);
  if (!rest) return kIoNoDevice;
  if (disc::TrayOpen()) {
    platform::NoteRetry("open", path);
    return kIoError;
  }
  const disc::Entry* e = disc::Lookup(rest);
  if (!e) {
    platform::NoteRetry("open", path);
    return kIoNoEntry;
  }
  int fd = 0;
  while (fd < kIoMaxFiles && g_files[fd].used) ++fd;
  if (fd == kIoMaxFiles) return kIoTooMany;
  // The descriptor is taken before the drive's wait, during which other threads may open too.
  g_files[fd] = OpenFile{true, e->lsn, e->size, 0, ++g_opens};
  disc::WaitFor(disc::ReadTime(e->lsn, 0));
  platform::NoteSuccess("open", path);
  return fd;
}

int IoClose(int fd) {
  OpenFile* f = File(fd);
  if (!f) return kIoBadFd;
  *f = OpenFile{};
  return 0;
}

int IoRead(int fd, void* buf, int size) {
  OpenFile* f = File(fd);
  if (!f) return kIoBadFd;
  if (size < 0) return kIoInvalid;
  if (size == 0 || f->pos >= f->size) return 0;
  if (!buf) return kIoInvalid;
  // The read takes the bytes at the position it starts from. Other threads run while it waits
  // for the drive: they may move the descriptor's position (which then stands) or close it.
  const int64_t start = f->pos;
  const uint64_t open = f->open;
  uint32_t n = uint32_t(std::min<int64_t>(size, f->size - start));
  uint8_t* dst = iop::Translate(iop::AddrOf(buf), n);
  uint32_t first = uint32_t(start / disc::kSectorSize);
  uint32_t last = uint32_t((start + n - 1) / disc::kSectorSize);
  uint32_t count = last - first + 1;
  uint32_t lsn = f->lsn;
  disc::WaitFor(disc::ReadTime(lsn + first, count));
  f = File(fd);  // the descriptor may have been closed during the wait (or the processor reset)
  if (!f || f->open != open) return kIoBadFd;
  std::vector<uint8_t> data(size_t(count) * disc::kSectorSize);
  if (disc::ReadSectors(lsn + first, count, data.data()) != disc::kErrNone) return kIoError;
  std::memcpy(dst, data.data() + (start - int64_t(first) * disc::kSectorSize), n);
  if (f->pos == start) f->pos = start + n;
  return int(n);
}

int IoLseek(int fd, int offset, int whence) {
  OpenFile* f = File(fd);
  if (!f) return kIoBadFd;
  int64_t base;
  switch (whence) {
    case kIoSeekSet: base = 0; break;
    case kIoSeekCur: base = f->pos; break;
    case kIoSeekEnd: base = f->size; break;
    default: return kIoInvalid;
  }
  int64_t pos = base + offset;
  if (pos < 0 || pos > INT32_MAX) return kIoInvalid;
  f->pos = pos;
  return int(pos);
}

void IoReset() {
  for (auto& f : g_files) f = OpenFile{};
}

}  // namespace iop
