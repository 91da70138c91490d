// The shooter's boot files under MODULES: the I/O processor's replacement image and the
// fourteen module files (the thirteen of the start-up and the pad module). The machine runs its
// own code for a module file; the file only has to be on the disc, so each holds a short text
// that names it.
#pragma once

#include <string>
#include <vector>

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

// The disc paths, image first, then the modules in their load order.
std::vector<std::string> ShooterModulePaths();

void AddShooterModules(DiscTree* tree);

}  // namespace mkdisc
