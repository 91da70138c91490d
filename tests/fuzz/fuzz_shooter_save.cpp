// The shooter's save record ("telvoda") checked and repaired as a card load does.
#include <cstring>

#include "shooter/frontend/saverecord.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GameSaveRecord record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
  fuzz::Begin();
  fuzz::Guard([&] {
    if (record.checksum != SaveChecksumOf(record)) return;
    RepairSettings(&record);
  });
  return 0;
}
