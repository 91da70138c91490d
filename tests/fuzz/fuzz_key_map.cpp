// Key-map files given to the window with --keys: parsed, then every bound key pressed on both
// ports.
#include <string>
#include <string_view>
#include <vector>

#include "host/window/controls.h"
#include "host/window/keymap.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  window::KeyMap map;
  std::string error;
  if (!window::ParseKeyMap(std::string_view(reinterpret_cast<const char*>(data), size), &map, &error))
    return 0;
  std::vector<int32_t> keys;
  for (const window::Binding& b : map) keys.push_back(b.key);
  for (int port = 0; port < 2; ++port) window::InputFor(map, keys, port, window::ControllerState{});
  return 0;
}
