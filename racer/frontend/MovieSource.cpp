/*
 * Opens and reads the movie from a disc stream or a host file, and keeps the position counters of
 * the ring the data goes into. The path's device name picks the kind, and the later calls branch
 * on it. Opening records the file size and the bytes left, and each read lowers the latter. The
 * ring functions only do arithmetic: the caller reads to the write position and then commits, or
 * consumes from the read position and then removes.
 */
#include "racer/frontend/MovieSource.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/hardware.h"
#include "platform/sif/file_io.h"
#include "platform/sif/modules.h"

namespace {

bool g_disc_started = false;  // the disc library has been started for the movie

const sceCdRMode kStreamMode = {0, kCdSpinStream, kCdSector2048, 0};

// Clearing g_disc_started makes the next attempt initialise the disc library again.
void FailOpen(MovieSource* s) {
  if (s->iop_stream) sceSifFreeIopHeap(s->iop_stream);
  s->iop_stream = 0;
  g_disc_started = false;
  s->sectors = 0;
}

}  // namespace

// "a.pss" becomes "host0:a.pss" and "cdrom0:/data/a.pss" becomes "\DATA\A.PSS;1" without its
// device; a name on another device stays as it is.
void Movie_SourcePath(const char* name, char* out, int32_t size, int32_t* kind) {
  const char* colon = std::strchr(name, ':');
  if (!colon) {
    *kind = kSourceHost;
    std::snprintf(out, size_t(size), "host0:%s", name);
    return;
  }
  const std::string device(name, size_t(colon - name));
  if (device != "cdrom0") {
    *kind = kSourceHost;
    std::snprintf(out, size_t(size), "%s:%s", device.c_str(), colon + 1);
    return;
  }
  *kind = kSourceDisc;
  int32_t n = 0;
  for (const char* p = colon + 1; *p && n < size - 1; ++p) {
    const char c = *p == '/' ? '\\' : char(std::toupper(static_cast<unsigned char>(*p)));
    out[n++] = c;
  }
  out[n] = 0;
  // The version is added only if none is given and both characters and the terminator still fit.
  if (!std::strchr(out, ';') && n + 2 < size) std::strcat(out, ";1");
}

int Movie_OpenSource(MovieSource* s, const char* name) {
  char path[256];
  Movie_SourcePath(name, path, sizeof(path), &s->kind);
  s->fd = -1;
  s->iop_stream = 0;
  if (s->kind == kSourceDisc) {
    if (!g_disc_started) {
      sceCdInit(kCdInit);
      sceCdMmode(kCdMediaDvd);
      sceCdDiskReady(kCdWait);
      g_disc_started = true;
    }
    s->iop_stream = sceSifAllocIopHeap(kMovieStreamIopBytes);
    if (!s->iop_stream) {
      FailOpen(s);
      return 0;
    }
    // 80 sectors take 163840 bytes; the 16 more in the allocation allow for rounding the address
    // up to 16. The unrounded address is kept for freeing.
    sceCdStInit(kMovieStreamSectors, kMovieStreamBanks, (s->iop_stream + 15) & ~15u);
    if (!sceCdSearchFile(&s->file, path)) {
      FailOpen(s);
      sceCdStStop();
      sceCdDiskReady(kCdWait);
      return 0;
    }
    s->left = int32_t(s->file.size);
    sceCdStStart(s->file.lsn, &kStreamMode);
    s->sectors = 0;
    return 1;
  }
  s->fd = sceOpen(path, kSceRdOnly);
  // The size comes from seeking to the end, so the second seek must bring the file back to its
  // start before reading.
  const int size = s->fd >= 0 ? sceLseek(s->fd, 0, kSceSeekEnd) : -1;
  if (size < 0 || sceLseek(s->fd, 0, kSceSeekSet) < 0) {
    if (s->fd >= 0) sceClose(s->fd);
    s->fd = -1;
    FailOpen(s);
    return 0;
  }
  s->left = size;
  s->file.size = uint32_t(size);
  return 1;
}

void Movie_CloseSource(MovieSource* s) {
  if (s->kind == kSourceDisc) {
    // The stream has to stop before its I/O memory is freed, because it reads ahead into that
    // buffer.
    sceCdStStop();
    if (s->iop_stream) sceSifFreeIopHeap(s->iop_stream);
    s->iop_stream = 0;
  } else if (s->fd >= 0) {
    sceClose(s->fd);
    s->fd = -1;
  }
}

int32_t Movie_SourceSize(const MovieSource* s) { return int32_t(s->file.size); }

int32_t Movie_ReadSource(MovieSource* s, uint8_t* buf) {
  if (s->kind == kSourceHost) {
    const int n = sceRead(s->fd, buf, kMovieReadBytes);
    if (n > 0) s->left -= n;
    return n > 0 ? n : 0;
  }
  // 32 sectors, or the file's last ones: the sectors after a file at the disc's end do not read.
  const int32_t left = s->left > 0 ? s->left : 0;
  // Rounds up to whole sectors: 5000 bytes left give 3 sectors. That takes left to -1144, which
  // the clamp above turns into 0, and the next call returns 0.
  const uint32_t sectors = uint32_t(std::min(kMovieReadBytes, (left + 2047) / 2048 * 2048) / 2048);
  if (sectors == 0) return 0;
  uint32_t err = 0;
  int got = sceCdStRead(sectors, buf, kCdStreamBlock, &err);
  if (err) {
    // Start again at the file's start until the drive is well, go to where we were, once more.
    while (!sceCdStStart(s->file.lsn, &kStreamMode) || sceCdGetError() != 0) platform::Spin();
    // sectors has not been raised for the failed read, so this goes back to the block's first
    // sector and the whole block is read again.
    sceCdStSeek(s->file.lsn + uint32_t(s->sectors));
    got = sceCdStRead(sectors, buf, kCdStreamBlock, &err);
  }
  if (got < 0) got = 0;
  s->sectors += got;
  s->left -= got * 2048;
  return got * 2048;
}

void Movie_ReadRingReset(MovieReadRing* r, uint8_t* data, int32_t size) {
  r->data = data;
  r->write = r->count = 0;
  r->size = size;
}

int32_t Movie_ReadRingFree(const MovieReadRing* r) { return r->size - r->count; }

// Derived from write and count: with size 327680, write 65536 and count 131072 the oldest byte is
// at 262144.
int32_t Movie_ReadRingReadPos(const MovieReadRing* r) {
  return (r->write - r->count + r->size) % r->size;
}

// Neither this nor the removal checks n: it must not exceed the free space here, or the count
// there.
void Movie_ReadRingCommit(MovieReadRing* r, int32_t n) {
  r->write = (r->write + n) % r->size;
  r->count += n;
}

void Movie_ReadRingRemove(MovieReadRing* r, int32_t n) { r->count -= n; }
