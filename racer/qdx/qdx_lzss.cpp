// LZSS decoder: 4096-byte ring, matches of 3 to 18 bytes at absolute ring positions.
#include <cstring>

#include "platform/core/memory.h"
#include "racer/qdx/qdx_comp.h"
#include "racer/qdx/qdx_status.h"

namespace {

constexpr uint32_t kRingOffset = 4;
constexpr uint32_t kRingArea = kQdxLzssRing + kQdxLzssMaxMatch - 1;  // 4113 bytes cleared
constexpr uint32_t kRingStart = kQdxLzssRing - kQdxLzssMaxMatch;     // 4078

}  // namespace

int32_t QdxLzss_Decode(uint8_t* work, const uint8_t* source, uint32_t source_size, uint8_t** output,
                       uint32_t size, int32_t allocate) {
  if (size == 0) return QDX_ERR_LOAD;
  if (!work || !output || (!source && source_size)) return QDX_ERR_LOAD;
  if (allocate) {
    *output = static_cast<uint8_t*>(ee::Malloc(size));
    if (!*output) return QDX_ERR_LOAD;
  }
  uint8_t* out = *output;
  if (!out) return QDX_ERR_LOAD;

  uint8_t* ring = work + kRingOffset;
  // Matches may refer to positions not written yet and must read zeros there, whatever an earlier
  // decode left in the work area.
  std::memset(ring, 0, kRingArea);
  uint32_t r = kRingStart;
  uint32_t flags = 0;
  uint32_t in = 0;
  uint32_t done = 0;

  // Stores one output byte; true once `size` bytes are out.
  auto put = [&](uint8_t c) {
    out[done++] = c;
    if (done == size) return true;
    ring[r] = c;
    r = (r + 1) & (kQdxLzssRing - 1);
    return false;
  };

  for (;;) {
    flags >>= 1;
    // The 0xFF above the flag byte counts its bits: bit 8 stays set through seven shifts and is
    // clear after the eighth, which makes the next flag byte load.
    if (!(flags & 0x100)) {
      if (in >= source_size) return QDX_ERR_LOAD;
      flags = 0xFF00u | source[in++];
    }
    if (flags & 1) {
      if (in >= source_size) return QDX_ERR_LOAD;
      if (put(source[in++])) return QDX_OK;
    } else {
      // `in` never passes `source_size`, so this subtraction cannot wrap.
      if (source_size - in < 2) return QDX_ERR_LOAD;
      const uint32_t b0 = source[in++];
      const uint32_t b1 = source[in++];
      // For example, bytes 0xEE 0xF2 give position 0xFEE (4078) and length 2 + 3 = 5.
      const uint32_t pos = b0 | ((b1 & 0xF0u) << 4);
      const uint32_t len = (b1 & 0x0Fu) + 3;
      for (uint32_t k = 0; k < len; ++k) {
        // Each byte enters the ring before the next is read, so a match starting one position
        // behind `r` repeats the last byte.
        if (put(ring[(pos + k) & (kQdxLzssRing - 1)])) return QDX_OK;
      }
    }
  }
}
