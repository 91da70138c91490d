/*
 * Formats a fatal message and hands it to the installed handler; without one, or if it returns,
 * the message goes to stderr and the process exits.
 */
#include "platform/core/halt.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/core/console.h"

namespace platform {
namespace {
HaltHandler g_handler = nullptr;
}

void SetHaltHandler(HaltHandler handler) { g_handler = handler; }

void HaltMessage(const std::string& message) {
  if (g_handler) g_handler(message);  // ends the run; does not return on an emulated thread
  std::fprintf(stderr, "HALT: %s\n", message.c_str());
  // Flushed explicitly because _Exit runs no destructors or atexit handlers.
  std::fflush(stderr);
  std::_Exit(kHaltExitCode);
}

void Halt(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::vector<char> buf(size_t(n > 0 ? n : 0) + 1);
  std::vsnprintf(buf.data(), buf.size(), fmt, args);
  va_end(args);
  HaltMessage(std::string(buf.data()));
}

}  // namespace platform
