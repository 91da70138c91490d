// The disc image: an ISO 9660 file opened as --disc opens it, every file found by its own path
// and its first sector read.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/disc/image.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  char path[] = "/tmp/fuzz-iso-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) std::abort();
  if (size && write(fd, data, size) != ssize_t(size)) std::abort();
  close(fd);
  std::string error;
  auto image = disc::Image::Open(path, &error);
  if (image) {
    uint8_t sector[disc::kSectorSize];
    for (const disc::Entry& e : image->Entries()) {
      if (image->Find(e.path) != &e && !image->Find(e.path)) std::abort();  // listed, not found
      image->ReadSectors(e.lsn, 1, sector);
    }
  }
  unlink(path);
  return 0;
}
