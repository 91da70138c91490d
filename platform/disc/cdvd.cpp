/*
 * Serves disc requests from the modelled drive, timed by the machine's clock. A sector read sets
 * the busy flag and schedules an event that delivers the data and clears the flag, which sync
 * polls. The stream works by counting: the number of sectors read ahead is worked out from the
 * elapsed time when it is needed, and their bytes are fetched on delivery. A stream has to be set
 * up and then started before it can be read, and it shares the error code with the sector reads.
 */
#include "platform/disc/cdvd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/halt.h"
#include "platform/core/iop_memory.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/disc/drive.h"

namespace {

using platform::Ticks;

struct Library {
  bool initialised = false;
  int media = kCdMediaDvd;
  int error = disc::kErrNone;
  // The sector read in progress.
  bool busy = false;
  // Goes up with each read, so an event can tell whether it belongs to the current one.
  uint64_t read_serial = 0;
  platform::EventId read_event = 0;
};

struct Stream {
  bool set_up = false;
  bool running = false;
  uint32_t bufmax = 0;
  uint32_t bankmax = 0;
  uint32_t iop_buffer = 0;
  uint32_t lsn = 0;         // next sector to deliver
  uint32_t buffered = 0;    // sectors read ahead into the ring
  // A start or a seek puts this ahead of now by the seek time, and no sectors are added until it
  // has passed.
  Ticks filled_until = 0;   // the drive has read ahead up to this time
};

Library g_lib;
Stream g_stream;

void ResetState() {
  g_lib = Library{};
  g_stream = Stream{};
}

void Ensure() { disc::OnRunStart(ResetState); }

// The buffer of `bytes` bytes at `buf`, which must lie in main memory. The size is counted
// wide: a sector count whose bytes pass 4 GB does not wrap to a small buffer.
uint8_t* EeBuffer(void* buf, uint64_t bytes, const char* call) {
  if (!buf) platform::Halt("%s: null buffer", call);
  uint32_t addr = ee::AddrOf(buf);
  if (bytes > UINT32_MAX)
    platform::Halt("%s: a buffer of %llu bytes at 0x%08x lies outside memory", call,
                   static_cast<unsigned long long>(bytes), addr);
  return ee::Translate(addr, uint32_t(bytes));
}

// Brings the stream's read-ahead up to now: the drive fills the ring at its rate while the
// ring has room.
void FillStream() {
  Ticks now = platform::Now();
  if (!g_stream.running) return;
  // With a full ring the drive rests. Moving the mark up to now keeps that rest from counting as
  // reading time once there is room again; the max preserves a mark that lies in the future.
  if (g_stream.buffered >= g_stream.bufmax) {
    g_stream.filled_until = std::max(g_stream.filled_until, now);
    return;
  }
  if (now <= g_stream.filled_until) return;
  // Counts whole sectors only. After 2.5 sector times, 2 are added and the mark moves on by 2
  // sector times, so the half is kept for the next call.
  Ticks sectors = (now - g_stream.filled_until) / disc::kSectorTime;
  uint32_t room = g_stream.bufmax - g_stream.buffered;
  uint32_t add = uint32_t(std::min<Ticks>(sectors, room));
  g_stream.buffered += add;
  g_stream.filled_until = g_stream.buffered >= g_stream.bufmax
                              ? now
                              : g_stream.filled_until + Ticks(add) * disc::kSectorTime;
}

}  // namespace

int sceCdInit(int mode) {
  Ensure();
  if (mode == kCdExit) {
    g_lib.initialised = false;
    return 1;
  }
  if (disc::InitFails()) return 0;
  g_lib.initialised = true;
  g_lib.error = disc::kErrNone;
  return 1;
}

int sceCdMmode(int media) {
  Ensure();
  if (media != kCdMediaCd && media != kCdMediaDvd) return 0;
  g_lib.media = media;
  return 1;
}

int sceCdGetMediaMode() { return g_lib.media; }

int sceCdDiskReady(int mode) {
  Ensure();
  if (mode != kCdWait) return disc::TrayOpen() ? kCdNotReady : kCdComplete;
  while (disc::TrayOpen()) {
    platform::NoteRetry("waiting for the drive", "the disc");
    platform::Spin();
  }
  platform::NoteSuccess("waiting for the drive", "the disc");
  return kCdComplete;
}

int sceCdSearchFile(sceCdlFILE* file, const char* name) {
  Ensure();
  if (!file || !name) return 0;
  std::string path = name;
  if (disc::TrayOpen()) {
    g_lib.error = disc::kErrNotReady;
    platform::NoteRetry("file search", path);
    return 0;
  }
  const disc::Entry* e = disc::Lookup(path);
  // A missing file leaves the error code as it was; only the open tray sets it here.
  if (!e) {
    platform::NoteRetry("file search", path);
    return 0;
  }
  platform::NoteSuccess("file search", path);
  std::memset(file, 0, sizeof(*file));
  file->lsn = e->lsn;
  file->size = e->size;
  // Copies at most 15 characters; the cleared record supplies the closing zero and an empty date.
  std::strncpy(file->name, e->name.c_str(), sizeof(file->name) - 1);
  return 1;
}

int sceCdRead(uint32_t lsn, uint32_t sectors, void* buf, const sceCdRMode* /*mode*/) {
  Ensure();
  if (g_lib.busy) return 0;
  if (disc::TrayOpen()) {
    g_lib.error = disc::kErrNotReady;
    return 0;
  }
  // At least one byte is asked for, so the buffer is checked even for a read of 0 sectors.
  uint8_t* dst = EeBuffer(buf, std::max<uint64_t>(uint64_t(sectors) * disc::kSectorSize, 1), "sceCdRead");
  const uint32_t bytes = sectors * disc::kSectorSize;  // within main memory now
  g_lib.busy = true;
  g_lib.error = disc::kErrNone;
  uint64_t serial = ++g_lib.read_serial;
  Ticks time = disc::ReadTime(lsn, sectors);
  g_lib.read_event = platform::ScheduleAfter(
      time,
      [serial, lsn, sectors, dst, bytes] {
        // Ignores the event when its read is no longer the current one, so it cannot write into a
        // buffer given up earlier or end a later read.
        if (!g_lib.busy || g_lib.read_serial != serial) return;
        // Read into a temporary first, so a failing read leaves the caller's buffer unchanged.
        std::vector<uint8_t> data(bytes);
        int err = disc::ReadSectors(lsn, sectors, data.data());
        if (err == disc::kErrNone) std::memcpy(dst, data.data(), bytes);
        g_lib.error = err;
        g_lib.busy = false;
      },
      "disc read");
  return 1;
}

int sceCdSync(int mode) {
  Ensure();
  if (mode != kCdWait) return g_lib.busy ? 1 : 0;
  while (g_lib.busy) platform::Spin();
  return 0;
}

int sceCdGetError() { return g_lib.error; }

int sceCdBreak() {
  if (!g_lib.busy) return 0;
  platform::CancelEvent(g_lib.read_event);
  g_lib.busy = false;
  return 1;
}

int sceCdStInit(uint32_t bufmax, uint32_t bankmax, uint32_t iop_buffer) {
  Ensure();
  if (bufmax == 0 || bankmax == 0 || bankmax > bufmax) return 0;
  // The ring must lie in I/O memory (its size counted wide: it does not wrap past 4 GB).
  const uint64_t ring = uint64_t(bufmax) * disc::kSectorSize;
  if (ring > UINT32_MAX)
    platform::Halt("sceCdStInit: a ring of %llu bytes at 0x%08x lies outside I/O memory",
                   static_cast<unsigned long long>(ring), iop_buffer);
  // Called for the range check alone; the result is not needed.
  iop::Translate(iop_buffer, uint32_t(ring));
  // A new setup also ends a stream that was running.
  g_stream = Stream{};
  g_stream.set_up = true;
  g_stream.bufmax = bufmax;
  g_stream.bankmax = bankmax;
  g_stream.iop_buffer = iop_buffer;
  return 1;
}

int sceCdStStart(uint32_t lsn, const sceCdRMode* /*mode*/) {
  Ensure();
  if (!g_stream.set_up) return 0;
  if (disc::TrayOpen()) {
    g_lib.error = disc::kErrNotReady;
    return 0;
  }
  g_lib.error = disc::kErrNone;
  g_stream.running = true;
  g_stream.lsn = lsn;
  g_stream.buffered = 0;
  g_stream.filled_until = platform::Now() + disc::kSeekTime;
  return 1;
}

int sceCdStRead(uint32_t sectors, void* buf, uint32_t mode, uint32_t* err) {
  Ensure();
  auto report = [&](int code) {
    if (err) *err = uint32_t(code);
  };
  if (!g_stream.running) {
    report(disc::kErrNotReady);
    return 0;
  }
  // The ring never holds more than bufmax sectors, so waiting in block mode for more would not
  // end.
  sectors = std::min(sectors, g_stream.bufmax);
  uint8_t* dst = EeBuffer(buf, std::max(sectors * disc::kSectorSize, 1u), "sceCdStRead");
  FillStream();
  if (mode == kCdStreamBlock) {
    while (g_stream.running && g_stream.buffered < sectors) {
      // With 5 sectors wanted and 2 buffered, this is 3 sector times after the mark. It is worked
      // out anew on each pass, since a seek during the wait moves the mark and empties the ring.
      Ticks until = g_stream.filled_until +
                    Ticks(sectors - g_stream.buffered) * disc::kSectorTime;
      if (!platform::Running()) {  // off a machine there is no time to wait for
        g_stream.buffered = sectors;
        break;
      }
      // The event does nothing itself; it puts the moment waited for on the machine's schedule.
      platform::ScheduleAt(until, [] {}, "disc stream");
      while (platform::Now() < until) platform::Spin();
      FillStream();
    }
    // The stream may have been stopped during the wait; then nothing is delivered.
    if (!g_stream.running) {
      report(disc::kErrNotReady);
      return 0;
    }
  }
  uint32_t n = std::min(sectors, g_stream.buffered);
  // An empty ring is no error: the caller gets 0 sectors with a clear code and can ask again
  // later.
  if (n == 0) {
    report(disc::kErrNone);
    return 0;
  }
  std::vector<uint8_t> data(size_t(n) * disc::kSectorSize);
  int code = disc::ReadSectors(g_stream.lsn, n, data.data());
  if (code != disc::kErrNone) {
    g_lib.error = code;
    // The position stays where it is, so a later read tries the same sectors again once the drive
    // has refilled the ring.
    g_stream.buffered = 0;
    report(code);
    return 0;
  }
  std::memcpy(dst, data.data(), data.size());
  g_stream.lsn += n;
  g_stream.buffered -= n;
  report(disc::kErrNone);
  return int(n);
}

int sceCdStSeek(uint32_t lsn) {
  Ensure();
  if (!g_stream.running) return 0;
  g_stream.lsn = lsn;
  g_stream.buffered = 0;
  g_stream.filled_until = platform::Now() + disc::kSeekTime;
  return 1;
}

int sceCdStStop() {
  Ensure();
  // The setup is kept, so the stream can be started again without another init.
  g_stream.running = false;
  g_stream.buffered = 0;
  return 1;
}

int sceCdStStat() {
  // The count is only as fresh as the last fill, so it is brought up to now first.
  FillStream();
  return int(g_stream.buffered);
}
