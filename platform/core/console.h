// The debug console both processors print to. A run can capture it (the log that tests and the
// determinism check compare) and echo it to the host's standard output.
#pragma once

#include <cstdarg>
#include <string>

namespace platform {

int Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int VPrintf(const char* fmt, va_list args);
void PutText(const std::string& text);

// Adds text to the log without the echo: what host libraries report (the disc image's reader).
// Text logged while no machine runs opens the next run's log.
void LogText(const std::string& text);

// Everything printed since the last ClearConsoleLog.
const std::string& ConsoleLog();
void ClearConsoleLog();
// Echo to the host's standard output (on by default for runs, off for tests that set it).
void SetConsoleEcho(bool echo);

}  // namespace platform
