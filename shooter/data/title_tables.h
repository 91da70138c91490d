// The title's disc data as the program holds it: the logo pack's directory, the logo objects'
// offsets inside its model block, the logo's texture list, the tile lists of the option captions
// and of the badge picture under the prompt, and the logo's rotation tracks. The sample-disc
// builder writes the files from these tables.
#pragma once

#include <cstdint>

#include "shooter/core/base/pack.h"
#include "shooter/tav/nltexture.h"

// "ETC00\T_ROGO.BIN": the model block POL_ROGO (every logo object) and the texture pack TITLE;
// the name slot after them is empty.
extern const char kTitlePackPath[];
extern const PackEntry TitlePackEntries[2];
extern const PackName TitlePackNames[3];
// The logo's four textures: 32, 16, 32 and 16 texels square, then an end row.
extern const TavTexEntry TitleTextureTable[5];

// The logo: two base objects, seven letters, five pieces; each piece has one object per model
// frame (51 for piece 0, 16 for each of the others).
constexpr int kLogoBases = 2;
constexpr int kLogoLetters = 7;
constexpr int kLogoPieces = 5;
constexpr int kLogoParts = kLogoLetters + kLogoPieces;
constexpr int kLogoPieceFrames[kLogoPieces] = {51, 16, 16, 16, 16};
constexpr int kLogoObjects = 124;
// Object n's byte offset in POL_ROGO: bases, letters, then each piece's frames in order.
extern const uint32_t LogoObjectOffsets[kLogoObjects];
// The index of piece `piece`'s first frame object.
int LogoPieceObject(int piece);

// "ETC\BIN2\OP_CAP.BIN": 53 tiles of 64 x 64 texels, ids 45-97, 8 KB apart; then an end row.
extern const char kOptionCaptionPath[];
constexpr int kOptionCaptionTiles = 53;
constexpr int kOptionCaptionFirstId = 45;
extern const TavTexEntry OptionCaptionTable[kOptionCaptionTiles + 1];
// The options' one-line captions, per page and item (page 1: six items, page 2: five and an
// empty row): strips of pieces drawn left to right, 64 units apart, each a tile id and which
// part of it (0 the whole tile, 1 its top half, 2 its bottom half).
struct OptionCaptionPiece {
  int8_t tile, part;
};
struct OptionCaption {
  OptionCaptionPiece pieces[10];
  int count;
};
extern const OptionCaption OptionCaptions[2][6];
// "ETC\BIN\BADGE.BIN": a 256 x 32 tile (id 110) and a 32 x 32 tile (id 111); then an end row.
extern const char kBadgePath[];
extern const TavTexEntry BadgeImageTable[3];

// One row of a logo track: the part's rotation about x, y and z in degrees.
struct LogoTrackRow {
  float x, y, z;
};
// The rest rotation of each part (letters 0-6, then pieces 0-4).
extern const LogoTrackRow LogoRestRotation[kLogoParts];
// The part positions in the logo frame (letters 0-6, then pieces 0-4).
extern const LogoTrackRow LogoPartPosition[kLogoParts];
// A part's track (piece 0 has two: track 0 and 1; every other part one, track 0): its rows,
// which begin and end at the part's rest rotation, and their count.
struct LogoTrack {
  const LogoTrackRow* rows;
  int length;
};
LogoTrack LogoTrackOf(int part, int track);
