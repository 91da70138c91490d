// The whole sample disc: each program adds its own files, in a module of its own.
#pragma once

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

// One program's part of the disc.
struct DiscPart {
  const char* name;
  void (*add)(DiscTree* tree);
};

// The parts in the order they are added.
const std::vector<DiscPart>& DiscParts();

// The shooter's files under TELVO and MODULES.
void AddShooterFiles(DiscTree* tree);

// The racer's files under ZEPT: its boot files and its ending movie.
void AddRacerFiles(DiscTree* tree);

DiscTree BuildSampleDisc();

}  // namespace mkdisc
