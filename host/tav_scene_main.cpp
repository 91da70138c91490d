// The render library's test scene as an executable: tav_scene [options] [-- PNG path].
#include <string>

#include "host/platform_options.h"
#include "host/runner.h"
#include "host/tav_scene.h"

namespace {

// The scene draws one picture, saves it and ends before its first field: the options that act on
// frames would leave nothing or empty files.
bool RefuseFrameOptions(const host::Options& options, std::string* error) {
  const char* option = options.frames > 0         ? "--frames"
                       : !options.shots.empty()    ? "--shots"
                       : !options.hash_log.empty() ? "--hash-log"
                                                   : nullptr;
  if (!option) return true;
  *error = std::string(option) +
           " is not acted on: the scene draws one picture, saves it as its PNG (give the path "
           "after --) and ends before its first frame";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Before the platform's set-up, which would create the files of those options.
  host::RegisterSetup("scene", RefuseFrameOptions);
  host::RegisterPlatformOptions();
  return host::RunMain(argc, argv, "tav_scene", tavscene::SceneMain);
}
