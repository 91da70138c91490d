/*
 * Maps private anonymous pages and zeroes them by dropping the pages instead of writing to them.
 * Mapping, clearing and unmapping round the size by the same rule, so callers pass the same byte
 * count to each.
 */
#include "platform/core/zeroed_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/halt.h"

namespace platform {
namespace {

// With 4096-byte pages, 20580 bytes become (20580 + 4095) / 4096 = 6 pages, 24576 bytes.
size_t PageRound(size_t bytes) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace

uint8_t* MapZeroed(size_t bytes, const char* what) {
  void* p = mmap(nullptr, PageRound(bytes), PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    Halt("memory: cannot map %zu bytes for %s (%s)", bytes, what, std::strerror(errno));
  }
  return static_cast<uint8_t*>(p);
}

void ClearZeroed(uint8_t* base, size_t bytes) {
  // Private anonymous pages given back read as zero when next touched.
  if (madvise(base, PageRound(bytes), MADV_DONTNEED) != 0) std::memset(base, 0, bytes);
}

void UnmapZeroed(uint8_t* base, size_t bytes) {
  if (base != nullptr) munmap(base, PageRound(bytes));
}

}  // namespace platform
