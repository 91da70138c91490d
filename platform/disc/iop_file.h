// File I/O of the I/O processor over the disc: open read-only, read, seek and close.
//
// Paths name the disc device: "cdrom0:\ZEPT\SOUND\SE00.BD;1" ("cdrom:" is taken too); names are
// matched as the disc matches them (disc/image.h). Buffers are host pointers into I/O memory
// (iop::AddrOf checks them). On an I/O processor thread an open and a read take the drive's
// modelled time, during which the thread waits and the others run.
//
// Errors are negative: kIoNoEntry (no such file, or no disc), kIoBadFd, kIoInvalid (bad whence
// or flags other than read-only), kIoError (the read failed or the tray is open), kIoNoDevice
// (a device other than the disc), kIoTooMany (all descriptors in use).
#pragma once

#include <cstdint>

namespace iop {

constexpr int kIoRdOnly = 0x0001;
constexpr int kIoSeekSet = 0;
constexpr int kIoSeekCur = 1;
constexpr int kIoSeekEnd = 2;

constexpr int kIoNoEntry = -2;
constexpr int kIoError = -5;
constexpr int kIoBadFd = -9;
constexpr int kIoNoDevice = -19;
constexpr int kIoInvalid = -22;
constexpr int kIoTooMany = -24;
constexpr int kIoMaxFiles = 32;

// A descriptor (0 or more) or an error. The descriptor is taken when the open starts: other
// threads that open while it waits for the drive get descriptors of their own.
int IoOpen(const char* path, int flags);
int IoClose(int fd);
// Reads up to `size` bytes at the file position: the count read (short at the end of the file,
// 0 at or past it) or an error; the position advances by the count. A read waiting for the drive
// takes the bytes at the position it started from: a seek made by another thread meanwhile
// stands, and a close meanwhile (the descriptor opened again included) makes it kIoBadFd.
int IoRead(int fd, void* buf, int size);
// The new position, or an error (a position before the start is kIoInvalid). A position past
// the end is allowed; reads there give 0.
int IoLseek(int fd, int offset, int whence);

// Closes every descriptor (an I/O processor reset, the start of a run).
void IoReset();

}  // namespace iop
