// Writer of the compression container.
#include "tools/qdx/container_writer.h"

namespace qdx {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

// The size word holds the unpacked length even for LZSS data, because the encoded stream has no
// end mark of its own.
std::vector<uint8_t> MakeContainer(const std::vector<uint8_t>& data, uint32_t kind,
                                   const LzssOptions& options) {
  std::vector<uint8_t> out;
  PutU32(out, kind);
  PutU32(out, uint32_t(data.size()));
  // Any other kind stores the bytes unchanged under the given kind word: five bytes make a 13-byte
  // container.
  if (kind == kContainerLzss) {
    const std::vector<uint8_t> packed = LzssEncode(data, options);
    out.insert(out.end(), packed.begin(), packed.end());
  } else {
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

}  // namespace qdx
