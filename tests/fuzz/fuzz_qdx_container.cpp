// The racer's compression container and its LZSS decoder.
#include "platform/core/memory.h"
#include "racer/qdx/qdx_comp.h"
#include "racer/qdx/qdx_mem.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  fuzz::Begin();
  static const bool started = (QdxMem_Init(), true);
  (void)started;
  for (QdxMemStream& s : QdxMemStreams) s = QdxMemStream{};  // streams a halted input left open
  fuzz::Guard([&] {
    uint8_t* input = fuzz::LoadIntoMemory(data, size);
    uint32_t unpacked = 0;
    uint8_t* out = QdxComp_Unpack(input, &unpacked, uint32_t(size));
    if (out) ee::Free(out);
  });
  return 0;
}
