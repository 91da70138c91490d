// The racer as an executable: racer [options] [-- launcher arguments].
#include "host/platform_options.h"
#include "host/racer/racer_wiring.h"
#include "host/runner.h"
#include "racer/core/sysmain.h"

namespace {

void Entry(int argc, char** argv) {
  RegisterRacerModules();
  WireRacer();
  CheckRacerWiring();
  Sys_Main(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  host::RegisterPlatformOptions();
  return host::RunMain(argc, argv, "racer", Entry);
}
