// The shooter as an executable: shooter [options] [-- launcher arguments].
#include "host/platform_options.h"
#include "host/runner.h"
#include "host/shooter/shooter_wiring.h"
#include "shooter/core/startup/frameloop.h"

namespace {

void Entry(int argc, char** argv) {
  RegisterShooterModules();
  WireShooter();
  CheckShooterWiring();
  ShooterMain(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  host::RegisterPlatformOptions();
  return host::RunMain(argc, argv, "shooter", Entry);
}
