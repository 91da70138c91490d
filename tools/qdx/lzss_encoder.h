// LZSS encoder for the racer's compression container: the 4096-byte ring that starts zeroed and
// is written from 4078, flag bytes read from the least significant bit (1 literal, 0 match), and
// matches of 3 to 18 bytes given as an absolute ring position and a length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qdx {

struct LzssOptions {
  // Candidates tried per position (more: smaller output, slower). 0 writes literals only.
  int chain_limit = 256;
  // Also match runs of zeros against ring bytes not written yet (they are zero at the start).
  bool use_initial_zeros = true;
};

// Encodes `size` bytes; decoding the result with the unpacked size gives them back.
std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size, const LzssOptions& options = {});
std::vector<uint8_t> LzssEncode(const std::vector<uint8_t>& data, const LzssOptions& options = {});

}  // namespace qdx
