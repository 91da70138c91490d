// The console assembled from its parts: the GIF feeds the GS, the graphics paths synchronise
// through the GS, VIF1's reverse direction reads GS memory back, and every device starts each
// run from its power-on state.
#pragma once

namespace platform {

// Wires the machine once per process (later calls do nothing). Programs' entry points, the
// runner and tests that draw call it before platform::Run.
void AssembleConsole();

}  // namespace platform
