// The packs of the bosses: each boss's pack file laid out by its directory (shooter/data
// boss_resources), with placeholder objects shaped and sized for the boss (the pieces of a body
// laid out round it, each with its bounding-sphere centre at its place, so that a break-up
// throws it outwards), hierarchies of four nodes, motions of 31 frames and a texture pack
// matching the boss's texture list. BOSS001-BOSS005 here; the later bosses add theirs beside.
#pragma once

#include <cstdint>
#include <vector>

#include "shooter/data/boss_resources.h"
#include "tools/mkdisc/disc_tree.h"
#include "tools/mkdisc/shapes.h"

namespace mkdisc {

// One object: a box of half sizes `half` at `centre`, its bounding-sphere centre there.
std::vector<uint8_t> BossBox(Vec3 centre, Vec3 half, Rgb colour);
// One object: a round drum of `radius` at `centre` facing the viewer, its bounding-sphere centre
// there.
std::vector<uint8_t> BossBall(Vec3 centre, float radius, Rgb colour);
// The colour of boss n (1-12), and darker shades of it (shade 0 the colour itself).
Rgb BossColour(int n, int shade = 0);
// The pack of `res` with `objects` (one a row of its offset table): the model block with the
// objects and the hierarchies' node models, the hierarchies, the motions and the texture pack.
std::vector<uint8_t> BossPackFromObjects(const BossResource& res, const std::vector<std::vector<uint8_t>>& objects);
// The pack file of boss kind 35-46; throws std::logic_error for any other kind.
std::vector<uint8_t> BossPackFile(int kind);
// The disc path of boss kind `kind`'s pack: "TELVO\BOSUBE\BOSSnnn.BIN".
std::string BossPackPath(int kind);
// BOSS001-BOSS005 under TELVO\BOSUBE.
void AddBossPacks(DiscTree* tree);

}  // namespace mkdisc
