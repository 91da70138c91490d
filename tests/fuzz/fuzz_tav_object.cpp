// The shooter's model objects: checked against their block as a loader does, then prepared
// against a one-row texture table and walked.
#include "shooter/tav/nlobject.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  fuzz::Begin();
  fuzz::Guard([&] {
    uint8_t* object = fuzz::LoadIntoMemory(data, size);
    if (nlObjFault(object, uint32_t(size)) != nullptr) return;
    static const TavTexEntry kTable[2] = {{1, 0, 0, 0, 6, 6, 0, 0, 0, 0, 0}, {0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    nlObjPrepare(object, 0x100000, kTable, nullptr, -1);
    nlMdlWalk(object, nullptr, nullptr, nullptr);
  });
  return 0;
}
