// The shooter's hierarchy files (H_*.BIN): relocated against themselves as the ship loads them.
#include <vector>

#include "shooter/core/world/hierarchy.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  fuzz::Begin();
  fuzz::Guard([&] {
    // A file holds at least its root node; a shorter input is read as if zeros followed.
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() < sizeof(HierarchyNode)) bytes.resize(sizeof(HierarchyNode), 0);
    uint8_t* file = fuzz::LoadIntoMemory(bytes.data(), bytes.size());
    RelocateHierarchy(reinterpret_cast<HierarchyNode*>(file), file, uint32_t(bytes.size()), file,
                      uint32_t(bytes.size()), "H_FUZZ.BIN");
  });
  return 0;
}
