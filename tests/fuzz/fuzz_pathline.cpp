// Path lines (.PAT): built from the file, then asked the race's questions.
#include "racer/race/pathline.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  fuzz::Begin();
  fuzz::Guard([&] {
    PathLine* line = nullptr;
    if (Path_FromData(&line, fuzz::LoadIntoMemory(data, size), uint32_t(size)) != 0 || !line) return;
    Vec4 at{};
    Path_GetPoint(line, &at, 0);
    int segment = 0;
    Path_Nearest(line, at, -1, &segment);
    Path_Recover(line, at);
    Path_Progress(line, at, 0, 1, &segment);
    Path_Free(line);
  });
  return 0;
}
