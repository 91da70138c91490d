// The platform's disc file I/O as the device QDX reads through: the main CPU's file calls,
// each a remote call to the I/O processor's file service, so that opens and reads take the
// drive's time and block the caller as on the console.
#include "platform/sif/file_io.h"
#include "racer/qdx/qdx_file.h"

namespace {

int32_t Open(const char* path, int32_t mode) { return sceOpen(path, mode); }
int32_t Seek(int32_t fd, int32_t offset, int32_t whence) { return sceLseek(fd, offset, whence); }
int32_t Read(int32_t fd, void* buffer, int32_t count) { return sceRead(fd, buffer, count); }
int32_t Close(int32_t fd) { return sceClose(fd); }

}  // namespace

const QdxFileDevice QdxFilePlatformDevice = {Open, Seek, Read, Close};
