// The shooter's motion files (MTB1, MTB2): bound to a player and advanced over their frames.
#include "shooter/core/world/motion.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  fuzz::Begin();
  fuzz::Guard([&] {
    for (int i = 0; i < kMotionTableSize; ++i) MotionTable[i] = nullptr;
    MotionTableCount = 0;
    const int table = AddMotionFile(fuzz::LoadIntoMemory(data, size), uint32_t(size), "FUZZ.MTB");
    for (int motion = 0; motion < 4; ++motion) {
      MotionPlayer player{};
      InitMotionPlayer(&player, table, motion);
      for (int step = 0; step < 4; ++step) AdvanceMotion(&player);
    }
  });
  return 0;
}
