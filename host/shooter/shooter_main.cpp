// The shooter as an executable: shooter [options] [-- launcher arguments]. Among the launcher
// arguments, "--stage N" (N 1-12) boots as usual and then starts a game at stage N where the
// title would run; with it, "--money N" (N 0-99999999) starts that game with N gold, so that the
// shop balloon comes at once (a start for test runs of the shop). The pairs are taken out before
// the program sees its arguments. "--boss" after "--stage N" starts the stage at its boss: the
// bases are taken away on the first frame of wave play (a start for test runs of the boss and
// the stage clear).
// "--ending" boots as usual and then goes straight to the ending that follows the twelfth round
// of NORMAL play (its staff roll, then the save).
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

// The number after the launcher argument `name`, taken out of the arguments, or `absent` without
// one; halts with `what` on a value outside low..high.
long TakeNumberOption(std::vector<char*>* args, const char* name, long low, long high, long absent,
                      const char* what) {
  for (size_t i = 0; i < args->size(); ++i) {
    if (std::string((*args)[i]) != name) continue;
    char* end = nullptr;
    const char* value = i + 1 < args->size() ? (*args)[i + 1] : "";
    const long n = std::strtol(value, &end, 10);
    if (*value == '\0' || *end != '\0' || n < low || n > high) {
      platform::Halt("%s: \"%s\" is not %s", name, value, what);
    }
    args->erase(args->begin() + long(i), args->begin() + long(i) + 2);
    return n;
  }
  return absent;
}

// Whether the launcher argument `name` is given; it is taken out of the arguments.
bool TakeFlagOption(std::vector<char*>* args, const char* name) {
  for (size_t i = 0; i < args->size(); ++i) {
    if (std::string((*args)[i]) != name) continue;
    args->erase(args->begin() + long(i));
    return true;
  }
  return false;
}

void Entry(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  // The stage index of "--stage N", -1 without one.
  const long stage = TakeNumberOption(&args, "--stage", 1, kStages, 0, "a stage 1-12") - 1;
  const long money = TakeNumberOption(&args, "--money", 0, kMoneyCap, 0, "an amount 0-99999999");
  const bool atBoss = TakeFlagOption(&args, "--boss");
  const bool ending = TakeFlagOption(&args, "--ending");
  RegisterShooterModules();
  WireShooter();
  if (stage >= 0) WireStageStart(int(stage), int(money), atBoss);
  if (ending) WireEndingStart();
  CheckShooterWiring();
  ShooterMain(int(args.size()), args.data());
}

}  // namespace

int main(int argc, char** argv) {
  host::RegisterPlatformOptions();
  return host::RunMain(argc, argv, "shooter", Entry);
}
