// The packs of the small-enemy kinds: for each kind the program describes, its pack file laid
// out by the kind's directory, with placeholder models (each kind its own shape and colour, the
// flip-book cells turning frame by frame, the blink row in white), hierarchies of the kind's
// node counts, motions and a texture pack matching the kind's texture list.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"
#include "shooter/tav/nltexture.h"
#include "tools/mkdisc/shapes.h"
#include "tools/tav/tav_writer.h"

namespace mkdisc {

// Nodes of each hierarchy of a kind: nine for ENE003 (a root and its eight pulsing nodes), two
// elsewhere.
int KindHierarchyNodes(int kind);
// The colour of a kind's models (the blink row is white).
Rgb KindColour(int kind);
// Frames of each motion of a kind: 60 for ENE014 (its turn table), 30 elsewhere.
int KindMotionFrames(int kind);
// One picture a row of a texture list: the colour with a dark line along its top.
std::vector<tavw::Image> PlainPictures(const TavTexEntry* list, int rows, Rgb colour);
// The pack file of small kind `kind`; throws std::logic_error for a kind without a description.
std::vector<uint8_t> KindPackFile(int kind);
// Every described kind's pack under TELVO\ZAKO01 and TELVO\ZAKO02.
void AddKindPacks(DiscTree* tree);

}  // namespace mkdisc
