// The racer's course-object models under ZEPT\DATA\MAPOBJ: "MAPOBJ.PAC" with every model the
// courses' object lists name (cones, drums, crates, palms and their coconuts, the gate, signs,
// cows, birds, yachts, the fair's wheel, swing and ship, the windmill), each a shape of its own
// in untextured vertex colours. The palms and the cows sway or walk through a node hierarchy with
// key frames; the birds' two models of a group differ in their wings.
//
// Each model stands on its origin (y up is negative), except the turning ones, whose origin is
// their hub or pivot, and the loose props, whose origin is their centre.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

// The model names of the pack, each once.
std::vector<std::string> RacerMapObjNames();
// The model of a name (empty for a name the pack does not have).
std::vector<uint8_t> RacerMapObjModel(const std::string& name);
// The pack's bytes as stored on the disc.
std::vector<uint8_t> RacerMapObjPack();
void AddRacerMapObj(DiscTree* tree);

}  // namespace mkdisc
