// The put list: translucent things collected during a frame with the matrices and colours of
// the moment they were put, sorted far to near by a radix sort on a 32-bit depth key and drawn
// at the frame's flush.
#pragma once

#include <cstdint>

#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlsprite.h"

enum TavPutKind : uint32_t { kTavPutObject = 0, kTavPutSprite = 1 };

struct TavPutEntry {
  uint32_t key;
  uint32_t kind;
  // kind 1
  TavSprite sprite;
  float spriteColour[3];
  // kind 0
  TavColourState colour;
  TavMatrix screen;   // current x camera
  TavMatrix current;
  void* object;
  int16_t alphaFlag;
  int16_t alpha128;
  float alphaValue;
  TavPutEntry* next;
  int16_t layer;
};

struct TavPutBuckets {
  TavPutEntry* head[256];
  TavPutEntry* tail[256];
};

struct TavPutList {
  TavPutEntry* entries;
  uint32_t max;
  uint32_t count;
  uint32_t overflow;
  TavPutBuckets tables[2];
  TavPutBuckets* final;
};
extern TavPutList g_tavPut;

void nlObjPutInit(TavPutEntry* buffer, uint32_t maxEntries);
void nlObjPutReset();
void nlObjPutAlpha(void* object, float alpha);
void nlObjPutAuto(void* object);
void nlMdlPutSorted(const TavSprite* sprite, int layer);
void nlObjPutSetOverflow(int mode);
void nlObjPutFlush();
void nlObjPutSort();
void nlObjPutDraw(int layer);

// The depth keys (exposed for the tests and tools).
uint32_t nlObjPutKey(float viewZ);
uint32_t nlObjPutSpriteKey(float depth);
// The alpha patch of a put object drawn with an alpha value.
void nlObjPatchAlpha(void* object, float alpha);
