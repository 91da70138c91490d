// The shooter's texture packs relocated against a table of rows.
#include <vector>

#include "shooter/tav/nltexture.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  fuzz::Begin();
  fuzz::Guard([&] {
    uint8_t* pack = fuzz::LoadIntoMemory(data, size);
    std::vector<TavTexEntry> table(8, TavTexEntry{1, 0, 0, 0, 4, 4, 0, 0, 0, 0, 0});
    table.push_back(TavTexEntry{0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    nlTexRelocate(0x100000, pack, table.data());
  });
  return 0;
}
