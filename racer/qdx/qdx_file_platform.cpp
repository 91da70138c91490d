// The platform's disc file I/O as the device QDX reads through.
//
// The I/O processor's file calls (open, lseek, read, close by remote call) are not bound here
// yet: until they are, every open fails, so a load keeps retrying and the machine's watchdog
// ends the run naming the file. Tests install a device of their own (QdxFile_SetDevice).
#include "racer/qdx/qdx_file.h"

namespace {

int32_t NoOpen(const char*, int32_t) { return -1; }
int32_t NoSeek(int32_t, int32_t, int32_t) { return -1; }
int32_t NoRead(int32_t, void*, int32_t) { return -1; }
int32_t NoClose(int32_t) { return 0; }

}  // namespace

const QdxFileDevice QdxFilePlatformDevice = {NoOpen, NoSeek, NoRead, NoClose};
