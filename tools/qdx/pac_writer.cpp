// Writer of PAC packs.
#include "tools/qdx/pac_writer.h"

#include <algorithm>
#include <cstring>

namespace qdx {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> MakePac(const std::vector<PacEntry>& entries, bool padded) {
  std::vector<uint8_t> out;
  PutU32(out, uint32_t(entries.size()));
  // The flag is inverted: 0 means padded.
  PutU32(out, padded ? 0u : 1u);
  out.resize(16, 0);
  for (const PacEntry& e : entries) {
    // Starts zeroed, so a name under 16 characters is terminated by what the copy leaves.
    uint8_t name[16] = {};
    std::memcpy(name, e.name.data(), std::min<size_t>(e.name.size(), sizeof(name)));
    out.insert(out.end(), name, name + sizeof(name));
    PutU32(out, uint32_t(e.data.size()));
    out.resize(out.size() + 12, 0);
  }
  for (const PacEntry& e : entries) {
    out.insert(out.end(), e.data.begin(), e.data.end());
    // Padding depends on the entry's own size, not its file position: 100 bytes get 28 more. The
    // outer modulo keeps a size of 128 from gaining another 64.
    if (padded) out.resize(out.size() + ((64 - e.data.size() % 64) % 64), 0);
  }
  return out;
}

std::vector<uint8_t> MakePacFile(const std::vector<PacEntry>& entries, bool padded, uint32_t kind) {
  return MakeContainer(MakePac(entries, padded), kind);
}

}  // namespace qdx
