/*
 * Gives every listed boot path a small text file holding its own file name, so that the path
 * exists on the disc.
 */
#include "tools/mkdisc/shooter_modules.h"

#include "shooter/data/boot_files.h"

namespace mkdisc {

std::vector<std::string> ShooterModulePaths() {
  std::vector<std::string> paths = {DiscPathOf(kIopImagePath)};
  // The table holds bare file names, so the folder is put in front here.
  for (const char* name : IopModuleNames) paths.push_back("MODULES\\" + std::string(name));
  paths.push_back(DiscPathOf(kPadModulePath));
  return paths;
}

void AddShooterModules(DiscTree* tree) {
  for (const std::string& path : ShooterModulePaths()) {
    const std::string name = SplitDiscPath(path).back();
    const std::string text = name + ": sample-disc stand-in; the machine runs its own code for this file.\n";
    tree->Add(path, std::vector<uint8_t>(text.begin(), text.end()));
  }
}

}  // namespace mkdisc
