// Placeholder bodies until the machine lands.
#include "platform/core/machine.h"

#include "platform/core/halt.h"

namespace platform {

RunResult Run(const RunConfig&, void (*)(int, char**), const std::string&,
              const std::vector<std::string>&) {
  return RunResult{};
}
bool Running() { return false; }
int64_t FieldCount() { return 0; }
Ticks FieldTicks() { return kNtscField; }
int AddResetHook(std::function<void()>) { return 0; }
int AddFrameHook(std::function<void(int64_t)>) { return 0; }
int AddEndHook(std::function<void(const RunResult&)>) { return 0; }
void RemoveHook(int) {}
void NoteRetry(const char*, const std::string&) {}
void NoteSuccess(const char*, const std::string&) {}
std::string Summary(const RunResult&) { return {}; }
int ExitStatus(const RunResult& r) { return r.end == RunEnd::kHalted ? kHaltExitCode : 0; }

}  // namespace platform
