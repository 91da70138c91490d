// The render library's test scene as an executable: tav_scene [options] [-- PNG path].
#include "host/platform_options.h"
#include "host/runner.h"
#include "host/tav_scene.h"

int main(int argc, char** argv) {
  host::RegisterPlatformOptions();
  return host::RunMain(argc, argv, "tav_scene", tavscene::SceneMain);
}
