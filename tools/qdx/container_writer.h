// Writer of the racer's compression container: u32 kind (1 LZSS, 0 stored), u32 unpacked size,
// then the LZSS stream or the bytes themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/qdx/lzss_encoder.h"

namespace qdx {

constexpr uint32_t kContainerStored = 0;
constexpr uint32_t kContainerLzss = 1;

std::vector<uint8_t> MakeContainer(const std::vector<uint8_t>& data, uint32_t kind = kContainerLzss,
                                   const LzssOptions& options = {});

}  // namespace qdx
