// The ending's picture pack "ENDING.BIN" as the program holds it: its directory of twelve
// pictures END_01..END_12, each picture's texture list (one row binding texture id 97 + nn, then
// the end row) and the order in which the ending's slideshow shows them. The sample-disc builder
// writes the pack from these tables.
#pragma once

#include <cstdint>

#include "shooter/core/base/pack.h"
#include "shooter/tav/nltexture.h"

extern const char kEndingPicturePackPath[];
constexpr int kEndingPictures = 12;
// Entry k (0-11) at 0x70 + k x 0x10100, 65,792 bytes; then the name "ENDING_LS".
constexpr uint32_t kEndingPictureSize = 0x10100;
extern const PackEntry EndingPicturePackEntries[kEndingPictures];
extern const PackName EndingPicturePackNames[kEndingPictures + 1];

// The texture id of picture END_nn (nn 1-12): 98..109.
constexpr int EndingPictureTextureId(int nn) { return 97 + nn; }
// Picture END_nn's texture list at index nn - 1: a 256 x 128 16-bit image at the pack's start.
extern const TavTexEntry EndingPictureTables[kEndingPictures][2];

// Slideshow position p (1-12) at index p - 1: the picture's entry number (1-12), its texture id
// and its texture list.
struct SlideshowRow {
  int32_t entry;
  int32_t textureId;
  const TavTexEntry* textureList;
};
extern const SlideshowRow SlideshowTable[kEndingPictures];
