// Screen sprites: every 2D element of the game is a 20-word sprite record whose texture is
// named by a small integer id. The game keeps one texture record per id, filled when the image
// file that holds the texture is uploaded (UploadImage); drawing a sprite copies the texture
// words of its id's record into it and hands it to the render library.
//
// Positions are in a 640 x 448 screen space whatever the viewport.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "shooter/core/base/pack.h"

// The render library's sprite-model record, with the game's texture id in word 18. Words 0-2
// and 17 are overwritten from the texture record on every draw.
struct SpriteRecord {
  uint64_t tex0;        // words 0-1: TEX0
  uint32_t upload;      // word 2: upload record of an embedded texture, or 0
  float x, y;           // words 3-4: anchor position
  float depth;          // word 5: positive distance; 0 or less draws in front
  float scaleX, scaleY; // words 6-7: size = texture size x scale
  float uLeft, vTop, uRight, vBottom;  // words 8-11
  int32_t rotation;     // word 12: Angle16
  float alpha;          // word 13: 0..1
  int32_t blend;        // word 14: 0 and 4 opaque, 2 translucent, others by the texture
  uint32_t drawFlags;   // word 15: anchor bits 0-3 (5 top-left, 10 centred), filtering, colour
  uint32_t colour;      // word 16: 0xRRGGBB
  uint32_t texFlags;    // word 17
  int32_t textureId;    // word 18
  uint32_t owner;       // word 19
};
static_assert(sizeof(SpriteRecord) == 80);

// The texture records: only words 0-2 and 17 of a record are used.
constexpr int kTextureRecords = 128;
extern SpriteRecord TextureRecord[kTextureRecords];

// Copies the texture words of TextureRecord[sprite.textureId] into the sprite and puts it
// (sorted when translucent, else drawn at once). An id outside the table draws untextured.
void DrawSprite(SpriteRecord* sprite);
// The same copy, then drawn at once under a pushed matrix: never deferred.
void DrawSpriteNow(SpriteRecord* sprite);
// A sprite of texture `textureId` at (x, y, depth) with the given scale, texel corners (u0..u1,
// v0..v1), anchor and filter flags and rotation (Angle16); fully opaque, blend by the texture.
void DrawSpriteAt(int textureId, float x, float y, float depth, float scaleX, float scaleY,
                  float u0, float u1, float v0, float v1, uint32_t flags, int32_t rotation = 0);

// Places an image file (a texture pack) in GS memory at gsBase, waits for the transfer and fills
// the texture record of every id its table names (rows until format -1).
void UploadImage(uint32_t gsBase, void* pack, const void* textureTable);
// The same for an image file read whole into `file`: a pack that would be read outside its
// block stops the program with a message naming `name` (SendTexturePack with the size).
void UploadImage(uint32_t gsBase, const PackBlock& file, const void* textureTable,
                 const char* name);

// Reads the image file `path` whole, uploads it at *gsWord (UploadImage), advances the word by
// the file size rounded down to a multiple of 8 and frees the file. A file that cannot be read
// uploads nothing and leaves the word.
void LoadImageFile(const char* path, uint32_t* gsWord, const void* textureTable);

// The image loaders: each loads its file (LoadImageFile) at its GS word.
void LoadFontImages();       // "FONTS.BIN" at GsTexBase: ids 10 and 11; text depth mode 0
void LoadStageNameImages();  // "ST_NAME.BIN" at GsTexPointer: ids 12 and 13; resets the caption
void LoadTestImage();        // "TEST.BIN" at GsTexBase: ids 0-9
void LoadFadeImage();        // "FADE.BIN" at GsTexBase: ids 17 and 18

// Caption words that LoadStageNameImages resets (the caption module reads them).
extern float CaptionAlpha;
extern int32_t CaptionStarted;
// LoadStageNameImages resets the caption module too (ResetStageCaption).
#define SPRITE_LINKS(X) X(stageCaptionReset, void (*)())
PLATFORM_LINK_TABLE(SpriteLinkTable, SPRITE_LINKS);
extern SpriteLinkTable SpriteLinks;
