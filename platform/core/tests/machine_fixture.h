// Runs a test body as the main thread of a machine run (the device tests of disc, sif and pad
// share it).
#pragma once

#include <functional>
#include <string>

#include "platform/core/machine.h"

namespace devtest {

inline std::function<void()>& Body() {
  static std::function<void()> body;
  return body;
}

inline void Entry(int, char**) { Body()(); }

// Runs `body` on the emulated main thread; returns how the run ended.
inline platform::RunResult RunOnMachine(std::function<void()> body,
                                        platform::RunConfig config = {}) {
  config.echo = false;
  Body() = std::move(body);
  platform::RunResult result = platform::Run(config, Entry, "devtest", {});
  Body() = nullptr;
  return result;
}

}  // namespace devtest
