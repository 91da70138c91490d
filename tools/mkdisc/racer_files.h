// The racer's boot files under ZEPT: the I/O processor's replacement image and the module files
// (stand-ins that name themselves: the machine runs its own code for a module), the effect banks
// SE00-SE02, the 26 music streams ZP01S-ZP26S.IVB (short generated tunes, as the shooter's but
// with tunes of their own), the pause picture and the boot logo.
#pragma once

#include <string>
#include <vector>

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

// The disc paths of the image and the modules, the image first, the modules in load order.
std::vector<std::string> RacerModulePaths();

void AddRacerBootFiles(DiscTree* tree);

}  // namespace mkdisc
