// The machine's disc drive: the mounted disc, its timing, and the faults a test can inject.
//
// Every reader of the disc (the disc library on the main CPU, its stream reads, the I/O
// processor's file I/O and the module loader) goes through here, so that a hidden file, a failing
// read or an open tray is seen the same way by all of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/hardware.h"
#include "platform/disc/image.h"

namespace disc {

// Error codes of the drive, as the disc library's error call reports them.
constexpr int kErrNone = 0x00;
constexpr int kErrNotReady = 0x13;  // no disc, or the tray is open
constexpr int kErrRead = 0x30;      // the sectors could not be read

// ---- The disc ------------------------------------------------------------------------------

// Mounts a directory or an ISO image as the disc (replacing the one before). False with `error`
// set when it cannot be opened; the drive is then empty.
bool Mount(const std::string& root, std::string* error);
// Mounts an image that is already open.
void Mount(std::unique_ptr<Image> image);
void Unmount();
// The mounted disc, or null.
const Image* Current();

// ---- Faults for tests (they stay until cleared; a new run does not clear them) -------------

// The file of that path is missing from the disc (file search, open and module load fail).
void HideFile(std::string_view disc_path);
// The next `count` sector reads fail (-1: every read until cleared).
void FailReads(int count);
void SetTrayOpen(bool open);
// The disc library's init reports failure.
void SetInitFails(bool fails);
void ClearFaults();
bool TrayOpen();
bool InitFails();

// ---- For the readers -----------------------------------------------------------------------

// The file of a disc path with the faults applied; null when missing (or no disc).
const Entry* Lookup(std::string_view disc_path);
// Reads sectors with the faults applied: kErrNone, kErrNotReady or kErrRead.
int ReadSectors(uint32_t lsn, uint32_t count, uint8_t* out);

// Modelled time of a read: a seek (short when the head is already there) and the transfer at
// the drive's rate. Moves the head past the read. 32 KB from a new place take about 7.5 ms.
platform::Ticks ReadTime(uint32_t lsn, uint32_t count);
constexpr platform::Ticks kSeekTime = 1000 * platform::kTicksPerMicrosecond;
constexpr platform::Ticks kNearSeekTime = 100 * platform::kTicksPerMicrosecond;
constexpr platform::Ticks kSectorTime = 24'576;  // 2048 bytes at 5 MB/s: 409.6 microseconds

// Waits `ticks` of virtual time on the calling emulated thread (spinning on the main CPU,
// sleeping on the I/O processor); returns at once off a running machine.
void WaitFor(platform::Ticks ticks);

// Registers `fn` to run at the start of every run (the readers clear their open files and
// transfers there). Safe to call more than once with the same function.
void OnRunStart(void (*fn)());

}  // namespace disc
