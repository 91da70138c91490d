// The racer's pit crew under ZEPT\DATA\PIT: "PIT.PAC" with the five crew members "PIT00.BIN" to
// "PIT04.BIN", the wheel drill "DRILL.bin" and the three pit-area figures "RQ00.BIN" to
// "RQ02.BIN".
//
// Crew members and figures are skinned figures on a hierarchy: a body (legs, overalls, helmet)
// bound to node 0 and an arm with its hand bound to the hand node (node 1 for crew member 0
// and the figures, node 23 for members 1 to 4, whose nodes 1 to 22 carry nothing). Their
// motions: keys 0 to 3 a short waiting swing, keys 4 to K the work (K = 20, 32, 36, 29, 35 for
// members 0 to 4, spread over kPitWorkFrames), keys K to K + 2 a short swing when done. The
// body bobs and the hand circles.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

// The frames of each crew member's work motion (keys 4 to K).
extern const uint32_t kPitWorkFrames[5];
// Overall colours (r, g, b, 128 full) of the crew, the figures and the drill.
extern const uint8_t kPitCrewColour[3];
extern const uint8_t kPitFigureColour[3];
extern const uint8_t kPitDrillColour[3];

// The pack's bytes as stored on the disc.
std::vector<uint8_t> RacerPitPack();
void AddRacerPit(DiscTree* tree);

}  // namespace mkdisc
