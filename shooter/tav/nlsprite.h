// Flat things drawn straight through the GS (VIF1 DIRECTHL, no microprogram): sprite models,
// triangle strips given vertex by vertex, the full-screen afterimage pass, and the register
// set-up of one drawing context.
#pragma once

#include <cstdint>

#include "shooter/tav/nltexture.h"

// A sprite-model record (20 words).
struct TavSprite {
  uint64_t tex0;
  uint32_t record;  // upload record of a relocated pack (emulated address), or 0
  float x, y;       // anchor, in a 640 x 448 screen
  float depth;      // positive distance; 0 or less: in front of everything
  float scaleW, scaleH;
  float uLeft, vTop, uRight, vBottom;
  int32_t rotation;  // Angle16
  float alpha;       // 0..1
  int32_t blend;     // 0 and 4 opaque, 2 translucent, others by the texture
  uint32_t flags;
  uint32_t colour;   // 0xRRGGBB
  uint32_t texFlags;
  uint32_t owner[2];
};
static_assert(sizeof(TavSprite) == 80);

// Draw flags (word 15).
constexpr uint32_t kTavSprAnchorX = 3u << 0;
constexpr uint32_t kTavSprAnchorY = 3u << 2;
constexpr uint32_t kTavSprMirrorU = 1u << 4;
constexpr uint32_t kTavSprMirrorV = 1u << 5;
constexpr uint32_t kTavSprZTestShift = 8;
constexpr uint32_t kTavSprBilinear = 1u << 12;
constexpr uint32_t kTavSprColourMul = 1u << 13;
constexpr uint32_t kTavSprColourWord = 1u << 14;
constexpr uint32_t kTavSprAdditive = 1u << 15;
constexpr uint32_t kTavSprPabe = 1u << 16;
constexpr uint32_t kTavSprShort = 1u << 17;
constexpr uint32_t kTavSprColourOnly = 1u << 18;
// Texture flags (word 17).
constexpr uint32_t kTavSprTexUpload = 1u << 0;
constexpr uint32_t kTavSprTexPalette = 1u << 1;
constexpr uint32_t kTavSprTexFunction = 1u << 31;

void nlMdlPut(TavSprite* sprite);
void nlMdlDraw(TavSprite* sprite);
// Draws at once with the given colour multipliers (r, g, b).
void nlMdlDrawDirect(TavSprite* sprite, const float* colour);
// True when nlMdlPut sorts the sprite instead of drawing it.
bool nlMdlIsTranslucent(const TavSprite& sprite);

void nlMdlFillTexture(TavSprite* record, uint32_t gsBase, const TavTexEntry* row,
                      int functionIndex, uint32_t packRecord);
void nlMdlBindTexture(TavSprite* record, uint32_t gsBase, const TavTexEntry* row,
                      int functionIndex, uint32_t packRecord);
// Rows until a row of format -1; records[row's index] for each (a palette row is consumed with
// its image). `pack` gives embedded-upload records when not null.
void nlMdlBindTextures(TavSprite* records, uint32_t gsBase, const TavTexEntry* textureTable,
                       const int* textureFunctions, void* pack);
void nlMdlBindTexturesEx(void* records, uint32_t stride, int rowGivesIndex, uint32_t gsBase,
                         const TavTexEntry* textureTable, const int* textureFunctions,
                         void* pack);

// A triangle strip: 24-byte vertices {RGBA, x, y, z (distance), u, v}.
struct TavStripVertex {
  uint32_t rgba;
  float x, y, z, u, v;
};
struct TavStrip {
  uint32_t prim;
  uint32_t count;
  const TavStripVertex* vertices;
};
void nlDrawStrip(const TavStrip* strip);

// The afterimage pass.
struct TavBlur {
  uint32_t alpha;
  float scale;
  int32_t rotation;
  float centreX, centreY;
  float offsetX, offsetY;
  int32_t blendIndex;
};
extern TavBlur g_tavBlur;
void nlBlurInit();
void nlBlurSetAlpha(int alpha);
void nlBlurDraw();
// Sets TEX0, TEX1, ALPHA, TEST, MIPTBP1, MIPTBP2 and CLAMP of context 0 (the _1 registers) or
// any other (_2) from a record laid out like a material record.
void nlBlurSendRegs(int context, const void* regs);

// GS depth of a positive distance (the nearest depth for 0 or less).
uint32_t nlSprDepth(float distance);
