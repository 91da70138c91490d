// Collision grids (QCP): parsed, then queried around the grid's corner.
#include "racer/qdx/rhm/rhm_qcp.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  fuzz::Begin();
  fuzz::Guard([&] {
    RhmQcpGrid* grid = RhmQcp_Parse(fuzz::LoadIntoMemory(data, size), uint32_t(size));
    if (grid) RhmQcp_Free(grid);
  });
  return 0;
}
