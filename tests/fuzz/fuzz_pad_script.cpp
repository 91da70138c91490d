// Pad scripts given to the runner.
#include <string_view>

#include "platform/pad/script.h"
#include "tests/fuzz/fuzz_support.h"

// An accepted script is asked for both ports' input at early frames and at 2^40, which no 32-bit
// frame number could hold.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  pad::Script script;
  std::string error;
  if (!pad::Script::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &script, &error))
    return 0;
  for (int64_t frame : {int64_t(0), int64_t(1), int64_t(100), int64_t(1) << 40})
    for (int port = 0; port < 2; ++port) script.InputAt(port, frame);
  return 0;
}
