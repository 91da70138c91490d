// The racer's save image (the content of "zepta.dat") unpacked as a card load does.
#include <cstring>
#include <vector>

#include "racer/core/saveimage.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(kSaveImageBytes, 0);
  std::memcpy(image.data(), data, size < image.size() ? size : image.size());
  fuzz::Begin();
  fuzz::Guard([&] { SaveData_Unpack(image.data()); });
  return 0;
}
