// The shooter as an executable: shooter [options] [-- launcher arguments]. Among the launcher
// arguments, "--stage N" (N 1-12) boots as usual and then starts a game at stage N where the
// title would run; with it, "--money N" (N 0-99999999) starts that game with N gold, so that the
// shop balloon comes at once (a start for test runs of the shop). The pairs are taken out before
// the program sees its arguments.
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
constexpr long kMoneyCap = 99999999;

// The value of "--money N", 0 without one; halts on a value outside 0-99999999.
long TakeMoneyOption(std::vector<char*>* args) {
  for (size_t i = 0; i < args->size(); ++i) {
    if (std::string((*args)[i]) != "--money") continue;
    char* end = nullptr;
    const char* value = i + 1 < args->size() ? (*args)[i + 1] : "";
    const long n = std::strtol(value, &end, 10);
    if (*value == '\0' || *end != '\0' || n < 0 || n > kMoneyCap) {
      platform::Halt("--money: \"%s\" is not an amount 0-99999999", value);
    }
    args->erase(args->begin() + long(i), args->begin() + long(i) + 2);
    return n;
  }
  return 0;
}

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
  const long money = TakeMoneyOption(&args);
  RegisterShooterModules();
  WireShooter();
  if (stage >= 0) WireStageStart(stage, int(money));
  CheckShooterWiring();
  ShooterMain(int(args.size()), args.data());
}

}  // namespace

int main(int argc, char** argv) {
  host::RegisterPlatformOptions();
  return host::RunMain(argc, argv, "shooter", Entry);
}
