/*
 * Joins texture ids to image data in GS memory and passes sprites to the render library. The
 * loaders read a file, send it to GS memory and fill TextureRecord; the draw calls later copy the
 * texture words from there into the sprite. An image therefore has to be loaded before its ids are
 * drawn, and loading another file that names the same id changes what later draws show.
 */
#include "shooter/core/draw/sprite.h"

#include <cstring>

#include "platform/core/machine.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/pack.h"
#include "shooter/core/draw/font.h"
#include "shooter/core/draw/texture_pack.h"
#include "shooter/data/image_tables.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlsprite.h"
#include "shooter/tav/nltexture.h"

SpriteRecord TextureRecord[kTextureRecords];
float CaptionAlpha;
int32_t CaptionStarted;
SpriteLinkTable SpriteLinks;

namespace {

// SpriteLinks is not cleared here, so its wiring outlasts a reset.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  std::memset(TextureRecord, 0, sizeof TextureRecord);
  CaptionAlpha = 0.0f;
  CaptionStarted = 0;
});

// The casts between the two types, including the one over the whole TextureRecord array, depend on
// equal sizes; with a different size the library would step to the wrong records.
static_assert(sizeof(SpriteRecord) == sizeof(TavSprite));

void CopyTexture(SpriteRecord* sprite) {
  int id = sprite->textureId;
  // Clearing the words keeps a reused sprite from being drawn with the texture of an earlier id.
  if (id < 0 || id >= kTextureRecords) {
    sprite->tex0 = 0;
    sprite->upload = 0;
    sprite->texFlags = 0;
    return;
  }
  const SpriteRecord& t = TextureRecord[id];
  sprite->tex0 = t.tex0;
  sprite->upload = t.upload;
  sprite->texFlags = t.texFlags;
}

TavSprite* AsTav(SpriteRecord* s) { return reinterpret_cast<TavSprite*>(s); }

}  // namespace

// Writes the texture words into the caller's record, so the sprite cannot be const.
void DrawSprite(SpriteRecord* sprite) {
  CopyTexture(sprite);
  nlMdlPut(AsTav(sprite));
}

void DrawSpriteAt(int textureId, float x, float y, float depth, float scaleX, float scaleY,
                  float u0, float u1, float v0, float v1, uint32_t flags, int32_t rotation) {
  SpriteRecord s{};
  s.x = x;
  s.y = y;
  s.depth = depth;
  s.scaleX = scaleX;
  s.scaleY = scaleY;
  s.uLeft = u0;
  s.uRight = u1;
  s.vTop = v0;
  s.vBottom = v1;
  s.rotation = rotation;
  s.alpha = 1.0f;
  s.blend = -1;
  s.drawFlags = flags;
  s.textureId = textureId;
  DrawSprite(&s);
}

void DrawSpriteNow(SpriteRecord* sprite) {
  CopyTexture(sprite);
  nlMatPush(nullptr);
  nlMdlDraw(AsTav(sprite));
  nlMatPop(1);
}

namespace {

void BindImages(uint32_t gsBase, const TavTexEntry* table) {
  nlMdlBindTextures(reinterpret_cast<TavSprite*>(TextureRecord), gsBase, table, nullptr, nullptr);
}

}  // namespace

void UploadImage(uint32_t gsBase, void* pack, const void* textureTable) {
  const auto* table = static_cast<const TavTexEntry*>(textureTable);
  SendTexturePack(gsBase, pack, table);
  BindImages(gsBase, table);
}

void UploadImage(uint32_t gsBase, const PackBlock& file, const void* textureTable,
                 const char* name) {
  const auto* table = static_cast<const TavTexEntry*>(textureTable);
  SendTexturePack(gsBase, file.block, file.size, table, name);
  BindImages(gsBase, table);
}

// The upload address is the word's value before it is advanced, so the next file lands behind this
// one. A file of 4100 bytes moves the word by 4096.
void LoadImageFile(const char* path, uint32_t* gsWord, const void* textureTable) {
  PackBlock file{};
  LoadWholeFile(&file, path);
  if (!file.block) return;
  UploadImage(*gsWord, file, textureTable, path);
  *gsWord += file.size & ~7u;
  // The block can go now because UploadImage has waited for the transfer to end.
  MyFree(file.block);
}

void LoadFontImages() {
  LoadImageFile("cdrom0:\\TELVO\\ETC\\BIN\\FONTS.BIN;1", &GsTexBase, FontImageTable);
  TextDepthMode = 0;
}

void LoadStageNameImages() {
  // Uses GsTexPointer, so this load does not move GsTexBase, the word that the font, test and fade
  // images share.
  LoadImageFile("cdrom0:\\TELVO\\ETC\\BIN\\ST_NAME.BIN;1", &GsTexPointer, StageNameImageTable);
  CaptionAlpha = 1.0f;
  CaptionStarted = 0;
  // Called without a null test, so WireCoreLinks must have run.
  SpriteLinks.stageCaptionReset();
}

void LoadTestImage() {
  LoadImageFile("cdrom0:\\TELVO\\ETC\\BIN\\TEST.BIN;1", &GsTexBase, TestImageTable);
}

// Placed wherever earlier loads left GsTexBase, so the order of the loaders decides the layout in
// GS memory.
void LoadFadeImage() {
  LoadImageFile("cdrom0:\\TELVO\\ETC\\BIN\\FADE.BIN;1", &GsTexBase, FadeImageTable);
}
