// File calls of the main CPU. Each is a remote call to the I/O processor's file service (server
// 0x80000001), which does the work with the I/O processor's file I/O (disc/iop_file.h): the
// caller waits for the reply, the drive's time passes meanwhile, and read data comes into main
// memory over the link. Paths, flags, results and errors are those of disc/iop_file.h.
#pragma once

#include <cstdint>

constexpr uint32_t kFileServer = 0x80000001;
constexpr int kSceRdOnly = 0x0001;
constexpr int kSceSeekSet = 0;
constexpr int kSceSeekCur = 1;
constexpr int kSceSeekEnd = 2;

int sceOpen(const char* path, int flags);
int sceClose(int fd);
// `buf` in main memory.
int sceRead(int fd, void* buf, int size);
int sceLseek(int fd, int offset, int whence);
// Resets the file calls' client state after an I/O processor reset (the next call binds the
// service again by itself): 0.
int sceFsReset();
// The disc cannot be written: -9 (bad descriptor) for any descriptor.
int sceWrite(int fd, const void* buf, int size);
