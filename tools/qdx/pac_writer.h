// Writer of the racer's PAC packs (the unpacked layout; MakePacFile wraps it in the container).
//
// Layout: u32 entry count, u32 padding flag (0: each entry's data padded with zeros to a
// multiple of 64 bytes; else no gaps), 8 zero bytes, count 32-byte directory entries {name in 16
// bytes, u32 size, 12 zero bytes}, then the entry data in directory order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/qdx/container_writer.h"

namespace qdx {

struct PacEntry {
  // Up to 15 characters get their terminator; 16 fill the field without one; more are cut to 16.
  std::string name;
  std::vector<uint8_t> data;
};

std::vector<uint8_t> MakePac(const std::vector<PacEntry>& entries, bool padded = true);
std::vector<uint8_t> MakePacFile(const std::vector<PacEntry>& entries, bool padded = true,
                                 uint32_t kind = kContainerLzss);

}  // namespace qdx
