// The picture format is PLACEHOLDER layout: a 256 x 128 16-bit image fills the 64 KB of an
// entry after its 256-byte header space, which matches the entries' fixed size.
#include "shooter/data/ending_slides.h"

#include "shooter/data/texture_rows.h"

const char kEndingPicturePackPath[] = "cdrom0:\\TELVO\\ETC00\\ENDING.BIN;1";

// The entries lie end to end. Each size is a 0x100-byte header space plus 256 x 128 x 2 = 0x10000
// bytes of picture, so END_12 starts at 0xb0b70 and the pack ends at 0xc0c70.
const PackEntry EndingPicturePackEntries[kEndingPictures] = {
    {0x70 + 0 * kEndingPictureSize, kEndingPictureSize},  {0x70 + 1 * kEndingPictureSize, kEndingPictureSize},
    {0x70 + 2 * kEndingPictureSize, kEndingPictureSize},  {0x70 + 3 * kEndingPictureSize, kEndingPictureSize},
    {0x70 + 4 * kEndingPictureSize, kEndingPictureSize},  {0x70 + 5 * kEndingPictureSize, kEndingPictureSize},
    {0x70 + 6 * kEndingPictureSize, kEndingPictureSize},  {0x70 + 7 * kEndingPictureSize, kEndingPictureSize},
    {0x70 + 8 * kEndingPictureSize, kEndingPictureSize},  {0x70 + 9 * kEndingPictureSize, kEndingPictureSize},
    {0x70 + 10 * kEndingPictureSize, kEndingPictureSize}, {0x70 + 11 * kEndingPictureSize, kEndingPictureSize},
};

const PackName EndingPicturePackNames[kEndingPictures + 1] = {
    {"END_01"}, {"END_02"}, {"END_03"}, {"END_04"}, {"END_05"}, {"END_06"}, {"END_07"},
    {"END_08"}, {"END_09"}, {"END_10"}, {"END_11"}, {"END_12"}, {"ENDING_LS"}};

#define PICTURE(nn) {TexRow(4, 2, 8, 7, 0, 0, EndingPictureTextureId(nn)), kTexRowsEnd}
// Every picture has image offset 0 and block 0, so the lists differ only in texture id. PICTURE
// takes the number from 1, while the array index is one less.
const TavTexEntry EndingPictureTables[kEndingPictures][2] = {
    PICTURE(1), PICTURE(2), PICTURE(3), PICTURE(4),  PICTURE(5),  PICTURE(6),
    PICTURE(7), PICTURE(8), PICTURE(9), PICTURE(10), PICTURE(11), PICTURE(12)};
#undef PICTURE

#define POSITION(nn) {nn, EndingPictureTextureId(nn), EndingPictureTables[nn - 1]}
// END_08 is held back to the end, so from position 8 on position and picture number differ:
// position 8 shows END_09 with id 106 and the list at index 8.
const SlideshowRow SlideshowTable[kEndingPictures] = {
    POSITION(1), POSITION(2), POSITION(3),  POSITION(4),  POSITION(5),  POSITION(6),
    POSITION(7), POSITION(9), POSITION(10), POSITION(11), POSITION(12), POSITION(8)};
#undef POSITION
