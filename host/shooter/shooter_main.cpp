// The shooter as an executable: shooter [options] [-- launcher arguments]. Among the launcher
// arguments, "--stage N" (N 1-12) boots as usual and then starts a game at stage N where the
// title would run; the pair is taken out before the program sees its arguments.
#include <cstdlib>
#include <string>
#include <vector>

#include "host/platform_options.h"
#include "host/runner.h"
#include "host/shooter/shooter_wiring.h"
#include "platform/core/halt.h"
#include "shooter/core/startup/frameloop.h"

namespace {

constexpr int kStages = 12;

// The stage index of "--stage N", -1 without one; halts on a value that names no stage.
int TakeStageOption(std::vector<char*>* args) {
  for (size_t i = 0; i < args->size(); ++i) {
    if (std::string((*args)[i]) != "--stage") continue;
    char* end = nullptr;
    const char* value = i + 1 < args->size() ? (*args)[i + 1] : "";
    const long n = std::strtol(value, &end, 10);
    if (*value == '\0' || *end != '\0' || n < 1 || n > kStages) {
      platform::Halt("--stage: \"%s\" is not a stage 1-12", value);
    }
    args->erase(args->begin() + long(i), args->begin() + long(i) + 2);
    return int(n) - 1;
  }
  return -1;
}

void Entry(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  const int stage = TakeStageOption(&args);
  RegisterShooterModules();
  WireShooter();
  if (stage >= 0) WireStageStart(stage);
  CheckShooterWiring();
  ShooterMain(int(args.size()), args.data());
}

}  // namespace

int main(int argc, char** argv) {
  host::RegisterPlatformOptions();
  return host::RunMain(argc, argv, "shooter", Entry);
}
