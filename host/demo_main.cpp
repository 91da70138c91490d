// The demonstration's executable. With --frames N it runs until the machine stops it.
#include <string>

#include "host/demo.h"
#include "host/platform_options.h"
#include "host/runner.h"

int main(int argc, char** argv) {
  host::RegisterPlatformOptions();
  host::RegisterSetup("demo", [](const host::Options& options, std::string*) {
    if (options.frames > 0) demo::SetFrames(-1);
    return true;
  });
  return host::RunMain(argc, argv, "demo", demo::DemoMain);
}
