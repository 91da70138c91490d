// The files of the shooter's challenge hub, lab and gallery: the hub pack "CHALLE" (the twelve
// round models, the locked model and the lab's five further models at the offsets the program
// fixes, and a texture pack for the hub's texture list), the lab pack "LABO" (its models where
// they fit its block, and its one-texture pack) and the gallery picture "GALLERY" (the window
// pieces and the button icons).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"
#include "tools/tav/tav_writer.h"

namespace mkdisc {

std::vector<uint8_t> ChallPackFile();
std::vector<uint8_t> LabPackFile();
std::vector<tavw::Image> GalleryPictures();
void AddShooterHub(DiscTree* tree);

}  // namespace mkdisc
