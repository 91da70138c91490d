/*
 * Paints a labelled placeholder for each ending picture, writes each as a texture file of its own
 * and packs those files in number order, then adds the pack to the disc tree. Picture numbers
 * start at 1 and table rows at 0, so table lookups subtract one.
 */
#include "tools/mkdisc/shooter_ending.h"

#include <cstdio>

#include "shooter/data/ending_slides.h"
#include "tools/image/image_writer.h"
#include "tools/mkdisc/pack_layout.h"

namespace mkdisc {

namespace {

// PLACEHOLDER pictures: twelve grounds far apart from each other and from the roll's near-white
// background, so that a picture on the screen tells which one it is.
constexpr uint32_t kGrounds[kEndingPictures] = {
    0xff2020c0u, 0xff20a0c0u, 0xff20c020u, 0xffc0c020u, 0xffc02020u, 0xffc020c0u,
    0xff206080u, 0xff802060u, 0xff608020u, 0xff404040u, 0xff2060c0u, 0xffc08040u};
constexpr uint32_t kLettering = 0xfff8f8f8u;

}  // namespace

// A number outside the range takes picture 1's colour, which keeps the index inside the array.
uint32_t EndingPictureGround(int nn) { return kGrounds[(nn >= 1 && nn <= kEndingPictures ? nn : 1) - 1]; }

// nn must be in range here, since it indexes the table directly.
tavw::Image EndingPicture(int nn) {
  const TavTexEntry& row = EndingPictureTables[nn - 1][0];
  tavw::Image im = imagefile::BlankPicture(row, EndingPictureGround(nn));
  const int width = 1 << row.log2Width, height = 1 << row.log2Height;
  char name[8];
  std::snprintf(name, sizeof name, "END_%02d", nn);
  imagefile::PaintString(im, name, 32, 40, 4, kLettering);
  // The foot band wraps round: picture 11 carries the colour of 12, and 12 that of 1.
  imagefile::FillRect(im, 0, height - 12, width, height,
                      EndingPictureGround(nn == kEndingPictures ? 1 : nn + 1));
  return im;
}

std::vector<uint8_t> EndingPicturePackFile() {
  std::vector<std::vector<uint8_t>> pictures;
  for (int nn = 1; nn <= kEndingPictures; ++nn)
    pictures.push_back(imagefile::Write(EndingPictureTables[nn - 1], {EndingPicture(nn)}));
  return PackForDirectory(EndingPicturePackEntries, EndingPicturePackNames, kEndingPictures,
                          pictures, "ENDING");
}

void AddShooterEnding(DiscTree* tree) {
  tree->Add(DiscPathOf(kEndingPicturePackPath), EndingPicturePackFile());
}

}  // namespace mkdisc
