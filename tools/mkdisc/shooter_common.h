// The shooter's common game assets, loaded once per game: the shot pack "BULLET" (the model
// block POL_BUL with a placeholder model per shot kind and further object, and its texture pack),
// the shot pictures LASER, WIDE_B and FIRE, the effect texture pack SCN1 (one soft disc per
// image) and the texture pack SSOTHER of the built-in models.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

std::vector<uint8_t> ShotPackFile();
std::vector<uint8_t> EffectPackFile();
std::vector<uint8_t> BuiltInTexturePackFile();

void AddShooterCommonAssets(DiscTree* tree);

}  // namespace mkdisc
