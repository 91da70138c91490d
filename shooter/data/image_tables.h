// Texture tables of the image files read whole and uploaded with UploadImage: one row per image
// of the file's texture pack, in the pack's order, each binding the texture id at row offset
// 0x14; a row of format -1 ends each table.
#pragma once

#include "shooter/tav/nltexture.h"

// "cdrom0:\TELVO\ETC\BIN\FONTS.BIN;1": the font, ids 10 (colour rows 0-3) and 11 (rows 4-7),
// 256 x 256 16-bit images.
extern const TavTexEntry FontImageTable[3];
// "cdrom0:\TELVO\ETC\BIN\ST_NAME.BIN;1": the caption letters, ids 12 and 13, 128 x 128 16-bit.
extern const TavTexEntry StageNameImageTable[3];
// "cdrom0:\TELVO\ETC\BIN\TEST.BIN;1": the HUD panel tiles, ids 0-9, 64 x 64 16-bit.
extern const TavTexEntry TestImageTable[11];
// "cdrom0:\TELVO\ETC\BIN\FADE.BIN;1": the fade covers, ids 17 and 18, 16 x 16 32-bit.
extern const TavTexEntry FadeImageTable[3];
// The built-in table of the two HUD pictures, ids 110 and 111.
extern const TavTexEntry HudPictureTable[4];
