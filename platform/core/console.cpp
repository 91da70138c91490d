/*
 * Formats console output, collects it in memory and echoes it on request. Text logged between runs
 * waits in g_held until ClearConsoleLog makes it the start of the new log.
 */
#include "platform/core/console.h"

#include <cstdio>
#include <vector>

#include "platform/core/scheduler.h"

namespace platform {
namespace {
std::string g_log;
std::string g_held;  // logged between runs, for the next run's log
bool g_echo = false;
}  // namespace

int VPrintf(const char* fmt, va_list args) {
  va_list copy;
  // The measuring pass consumes its argument list, so it gets a copy and args stays fresh for the
  // second pass.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n <= 0) return n;
  std::vector<char> buf(size_t(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), fmt, args);
  PutText(std::string(buf.data(), size_t(n)));
  return n;
}

int Printf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int n = VPrintf(fmt, args);
  va_end(args);
  return n;
}

void PutText(const std::string& text) {
  g_log += text;
  sched::LeftSpin();  // a thread that prints is past its wait
  if (g_echo) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

void LogText(const std::string& text) {
  if (sched::Active())
    g_log += text;
  else
    g_held += text;
}

const std::string& ConsoleLog() { return g_log; }
void ClearConsoleLog() {
  g_log = std::move(g_held);
  // A moved-from string has unspecified contents, so it is emptied explicitly.
  g_held.clear();
}
void SetConsoleEcho(bool echo) { g_echo = echo; }

}  // namespace platform
