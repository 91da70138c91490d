// Runs a test body as the main thread of a machine run: the one machine-boot fixture of the
// tests that need a running machine (devices, libraries and game code on the emulated threads).
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/core/hardware.h"
#include "platform/core/machine.h"

namespace machinetest {

inline std::function<void()>& Body() {
  static std::function<void()> body;
  return body;
}

inline void Entry(int, char**) { Body()(); }

// Runs `body` on the emulated main thread as the program `program`, with the console's echo
// off; returns how the run ended.
inline platform::RunResult RunOnMachine(std::function<void()> body,
                                        platform::RunConfig config = {},
                                        const std::string& program = "test") {
  config.echo = false;
  Body() = std::move(body);
  platform::RunResult result = platform::Run(config, Entry, program, {});
  Body() = nullptr;
  return result;
}

// On the emulated thread: waits until the next vertical-blank start.
inline void WaitFrame() {
  const int64_t field = platform::FieldCount();
  while (platform::FieldCount() == field) platform::Spin();
}

}  // namespace machinetest
