// The shooter's hierarchy files (H_*.BIN): relocated against themselves as the ship loads them.
#include "shooter/core/world/hierarchy.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  fuzz::Begin();
  fuzz::Guard([&] {
    uint8_t* file = fuzz::LoadIntoMemory(data, size < sizeof(HierarchyNode) ? sizeof(HierarchyNode) : size);
    RelocateHierarchy(reinterpret_cast<HierarchyNode*>(file), file, file);
  });
  return 0;
}
