// The benchmark's program runs: the shooter and the racer booted from the sample disc on a new
// memory card, as their executables run them, with a fixed stretch of play timed and the last
// frame's picture hashed. The disc is the one of --disc DIR (written there by the disc tool when
// DIR does not exist), else one written into a temporary folder for the benchmark's run.
#pragma once

#include <string>

#include "host/bench/workloads.h"

namespace bench {

// Where the sample disc is (or is to be written); "" for a temporary folder of its own.
void SetDiscDirectory(const std::string& dir);
// Removes what the program runs left in the temporary directory (the temporary disc).
void RemoveRunFiles();

// Stage 1 started by "--stage 1" from the boot: `frames` frames of wave play timed.
Result ShooterStage(int frames);
// The racer's attract race under its title, from the boot: `frames` frames of the race timed.
Result Race(int frames);

}  // namespace bench
