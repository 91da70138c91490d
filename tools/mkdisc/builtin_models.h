// The stage-clear scene's model objects that are built into the shooter (after the exhaust
// flame among its built-in models): the shadow under the ship and the coins, and the timer's
// digits. The program carries them as data (shooter/data/clear_models.cpp), written by the
// builtin_models program from these routines.
#pragma once

#include <cstdint>
#include <vector>

namespace mkdisc {

// A flat dark disc of radius 1 on y 0, seen from above (the scene scales it by the height).
std::vector<uint8_t> ClearShadowObject();
// Digit 0-9 as seven-segment bars 14 wide and 24 high around the origin, facing +z (the tally's
// camera looks along -z).
std::vector<uint8_t> TimerDigitObject(int digit);

}  // namespace mkdisc
