// The racer's start light under ZEPT\DATA\SIGNAL: "SIGNAL.PAC" with the light model
// "SIGNAL.BIN" (a board with its face on both sides) and the three lamp textures
// "SIGNAL0.TM2" (red), "SIGNAL1.TM2" (amber) and "SIGNAL2.TM2" (green).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

// Lamp colours (RGBA, red in the low byte) of the three textures.
extern const uint32_t kSignalLampColour[3];

// The pack's bytes as stored on the disc.
std::vector<uint8_t> RacerSignalPack();
void AddRacerSignal(DiscTree* tree);

}  // namespace mkdisc
