// Stopping the machine. "Stops the program" in the system's code means platform::Halt: the
// message is printed and recorded, and the run ends with a non-zero status.
#pragma once

#include <string>

namespace platform {

// Exit status of a host process whose run halted.
constexpr int kHaltExitCode = 3;

[[noreturn]] void Halt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void HaltMessage(const std::string& message);

// The machine installs a handler that ends the run from an emulated thread. Without one (unit
// tests that use memory or devices directly) Halt prints the message to stderr and exits the
// process with kHaltExitCode, which death tests observe.
using HaltHandler = void (*)(const std::string& message);
void SetHaltHandler(HaltHandler handler);

}  // namespace platform
