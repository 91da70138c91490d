// The shooter's texture packs: checked against their block, then relocated against a table of
// rows. A pack that passes the check must leave every image reference inside its block.
#include <cstdlib>
#include <vector>

#include "platform/core/memory.h"
#include "shooter/tav/nltexture.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  fuzz::Begin();
  fuzz::Guard([&] {
    uint8_t* pack = fuzz::LoadIntoMemory(data, size);
    std::vector<TavTexEntry> table(8, TavTexEntry{1, 0, 0, 0, 4, 4, 0, 0, 0, 0, 0});
    table.push_back(TavTexEntry{0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    if (nlTexPackFault(pack, uint32_t(size), table.data()) != nullptr) return;
    nlTexRelocate(0x100000, pack, table.data());
    // What the send will read: the check must have seen it inside the block.
    if (nlTexPackFault(pack, uint32_t(size), table.data()) != nullptr) std::abort();
  });
  return 0;
}
