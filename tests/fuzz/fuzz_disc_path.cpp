// Disc paths as programs spell them: normalised, then split into their last component.
#include <string>
#include <string_view>

#include "platform/disc/image.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string norm = disc::NormalizePath(text);
  disc::BaseName(norm);
  disc::NormalizePath(norm);
  return 0;
}
