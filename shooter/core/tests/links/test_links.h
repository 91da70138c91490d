// For the game core's tests: the link tables of the core filled with the core's own providers
// (shots, coins, effects, members, the ship's fire, the loading scene's draws, the caption reset,
// the music stop), and every slot whose provider lies above the core with a routine that does
// nothing and gives 0. A test binary that links this installs the tables before its first test
// (a test that changes a table puts it back, or calls InstallCoreLinks again).
#pragma once

void InstallCoreLinks();
