/*
 * Queues blended objects and sprites with the state they need, sorts them by depth key and draws
 * them in ascending key order. Each entry is filed by the lowest key byte when queued;
 * nlObjPutSort orders it by the other three, and nlObjPutDraw then sends one layer. nlObjPutInit
 * must run first, and nlObjPutReset empties the list before a new round of queueing. All of this
 * works on the shared g_tavPut.
 */
#include "shooter/tav/nlobjput.h"

#include <cmath>
#include <cstring>

#include "platform/core/halt.h"
#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/dma/library.h"
#include "platform/dma/vif.h"
#include "shooter/tav/nldma.h"
#include "shooter/tav/nlformat.h"
#include "shooter/tav/nltext.h"
#include "shooter/tav/nlview.h"

TavPutList g_tavPut;

namespace {

void Clear(TavPutBuckets& t) { std::memset(&t, 0, sizeof t); }

// Adding at the tail keeps entries of one bucket in arrival order. The sort depends on this, and
// entries with equal keys are drawn in the order they were queued.
void Append(TavPutBuckets& t, uint32_t bucket, TavPutEntry* e) {
  e->next = nullptr;
  if (t.tail[bucket]) t.tail[bucket]->next = e;
  else t.head[bucket] = e;
  t.tail[bucket] = e;
}

uint32_t KeyOf(double k) {
  if (!(k >= 0)) return 0;  // negative or not a number
  // Converting a double beyond the range of uint32_t is undefined in C++, so large keys are held
  // at the maximum.
  if (k >= 4294967296.0) return 0xffffffffu;
  return uint32_t(k);
}

// Takes the next entry, or draws at once (returning null) when the table is full and the
// overflow mode allows it.
TavPutEntry* Take() {
  if (g_tavPut.count >= g_tavPut.max) {
    if (g_tavPut.overflow == 0) platform::Halt("OVER MAX PUT ENTRY(%d)\n", int(g_tavPut.max));
    return nullptr;
  }
  return &g_tavPut.entries[g_tavPut.count++];
}

void PutObject(void* object, bool withAlpha, float alpha, int layer) {
  if (!object || ee::Load<uint32_t>(ee::AddrOf(object)) != kTavObjMagic) return;
  TavPutEntry* e = Take();
  if (!e) {
    nlObjDraw(object);
    return;
  }
  e->kind = kTavPutObject;
  e->layer = int16_t(layer);
  // Colour and matrices are copied now because the drawing happens later, when the current ones
  // may have changed.
  e->colour = g_tavColour;
  nlMatGet(&e->current);
  e->object = object;
  if (withAlpha) {
    e->alphaFlag = 1;
    e->alphaValue = alpha;
    e->colour.rowA[3] = alpha;
    // 0.5 gives 64, while 1.5 gives 192 and is held at 128. Negative values and NaN give 0.
    float a = std::trunc(128.0f * alpha);
    e->alpha128 = int16_t(std::isnan(a) ? 0 : a < 0 ? 0 : a > 128 ? 128 : a);
  } else {
    e->alphaFlag = 0;
    e->alphaValue = 0;
    e->alpha128 = 0;
  }
  const uint32_t obj = ee::AddrOf(object);
  float centre[3], view[3];
  std::memcpy(centre, ee::Translate(obj + kTavObjSphere, 12), 12);
  nlMatApply(centre, view);
  e->key = nlObjPutKey(view[2]);
  nlMatMulTo(&e->screen, e->current, g_tavCamera);
  Append(g_tavPut.tables[0], e->key & 0xff, e);
}

struct PatchContext {
  float alpha;
};

// Changes the object's own material, so the new values stay after the draw. Only texture functions
// 1 and 3 receive the fixed alpha: 0.5 stores 64, and 2.0 gives 256, held at 255.
void PatchMaterial(void* material, int, void* context, int) {
  auto* m = static_cast<uint8_t*>(material);
  auto* pc = static_cast<PatchContext*>(context);
  uint32_t alpha, hi;
  std::memcpy(&alpha, m + kTavMatAlpha, 4);
  if (alpha == 42) {
    alpha = 68;
    std::memcpy(m + kTavMatAlpha, &alpha, 4);
  }
  std::memcpy(&hi, m + kTavMatTex0 + 4, 4);
  uint32_t tfx = (hi >> 3) & 3;
  if (tfx == 1 || tfx == 3) {
    float f = std::trunc(128.0f * pc->alpha);
    uint32_t fix = uint32_t(std::isnan(f) || f < 0 ? 0 : f > 255 ? 255 : f);
    std::memcpy(m + kTavMatFix, &fix, 4);
  }
}

// Word 3 is also what nlObjPutAuto tests, so once patched an object is queued by it rather than
// drawn at once.
void PatchBlock(void* block, int, void*, void*) {
  auto* w = static_cast<uint32_t*>(block);
  w[3] |= kTavBlockBlendBit;
  w[4] |= kTavBlockBlendBit;
}

void DrawEntry(TavPutEntry* e) {
  if (e->kind == kTavPutSprite) {
    nlMdlDrawDirect(&e->sprite, e->spriteColour);
    return;
  }
  if (e->kind != kTavPutObject) return;
  if (e->alphaFlag) {
    // No earlier draw of the object may still be read while it is patched.
    nlDmaStopMFifo(nullptr, nullptr);
    nlDmaStartMFifo();
    nlObjPatchAlpha(e->object, e->alphaValue);
  }
  nlMatSet(&e->current);
  nlObjSend(e->object, e->colour, e->screen, e->current);
}

}  // namespace

uint32_t nlObjPutKey(float viewZ) {
  const double c = g_tavDepth.c, s = g_tavDepth.s, near = g_tavDepth.near;
  // Centres nearer than the near plane take its key. With c = -50 and s = 1000, z = -10 gives 50 +
  // 100 = 150, if near is not below -10.
  double z = viewZ <= near ? double(viewZ) : near;
  if (z == 0) return 0;  // the camera's own plane: as a centre behind the camera
  return KeyOf(-c - s / z);
}

// Matches nlObjPutKey for a depth of -z, so sprites and objects sort together. A depth of zero,
// below zero or NaN gets the highest key and is drawn last.
uint32_t nlObjPutSpriteKey(float depth) {
  if (!(depth > 0)) return 0xffffffffu;
  return KeyOf(-double(g_tavDepth.c) + double(g_tavDepth.s) / depth);
}

void nlObjPatchAlpha(void* object, float alpha) {
  // Through the uncached view: the data cache holds nothing the DMA could miss.
  PatchContext pc{alpha};
  nlMdlWalk(object, PatchMaterial, PatchBlock, &pc);
}

void nlObjPutInit(TavPutEntry* buffer, uint32_t maxEntries) {
  // The microprogram's double buffers: BASE 0x80, OFFSET 0xc0, straight on VIF1.
  uint32_t* t = static_cast<uint32_t*>(ee::Static(16, 16));
  t[0] = uint32_t(dma::MakeTag(dma::kEnd, 0, 0));
  t[2] = vif::Code(vif::kBase, 0, kTavVu1BufA);
  t[3] = vif::Code(vif::kOffset, 0, kTavVu1BufQw);
  dma::SendChain(dma::GetChannel(dma::kVif1), ee::AddrOf(t));
  dma::Sync(dma::GetChannel(dma::kVif1), 0);
  g_tavColour = TavColourState{{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  // The buffer is used in place, so it must hold maxEntries entries and outlive the list.
  g_tavPut.entries = buffer;
  g_tavPut.max = maxEntries;
  // Overflow goes back to halting, so nlObjPutSetOverflow has to be called after this.
  g_tavPut.overflow = 0;
  nlObjPutReset();
}

void nlObjPutReset() {
  Clear(g_tavPut.tables[0]);
  Clear(g_tavPut.tables[1]);
  g_tavPut.final = &g_tavPut.tables[0];
  g_tavPut.count = 0;
}

void nlObjPutAlpha(void* object, float alpha) { PutObject(object, true, alpha, 0); }

void nlObjPutAuto(void* object) {
  if (!object || ee::Load<uint32_t>(ee::AddrOf(object)) != kTavObjMagic) return;
  // The first block of the first material decides.
  struct Probe {
    bool seen = false;
    bool blended = false;
  } probe;
  // The walk has no early exit, so seen makes later blocks leave the answer alone. An object
  // without blocks counts as unblended and is drawn at once.
  nlMdlWalk(
      object, nullptr,
      [](void* block, int index, void* context, void*) {
        auto* p = static_cast<Probe*>(context);
        if (p->seen) return;
        p->seen = true;
        (void)index;
        p->blended = (static_cast<uint32_t*>(block)[3] & kTavBlockBlendBit) != 0;
      },
      &probe);
  if (probe.blended) PutObject(object, false, 0, 0);
  else nlObjDraw(object);
}

void nlMdlPutSorted(const TavSprite* sprite, int layer) {
  TavPutEntry* e = Take();
  if (!e) {
    TavSprite copy = *sprite;
    nlMdlDrawDirect(&copy, g_tavColour.rowA);
    return;
  }
  e->kind = kTavPutSprite;
  e->layer = int16_t(layer);
  e->sprite = *sprite;
  e->object = nullptr;
  e->alphaFlag = 0;
  std::memcpy(e->spriteColour, g_tavColour.rowA, sizeof e->spriteColour);
  e->key = nlObjPutSpriteKey(sprite->depth);
  Append(g_tavPut.tables[0], e->key & 0xff, e);
}

void nlObjPutSetOverflow(int mode) { g_tavPut.overflow = uint32_t(mode); }

// A radix sort, one byte per pass from low to high. Keys 0x0201 and 0x0102 start in that order by
// low byte; the pass on the second byte swaps them. Three passes alternate between the tables and
// finish in tables[1].
void nlObjPutSort() {
  int cur = 0;
  for (int shift = 8; shift < 32; shift += 8) {
    TavPutBuckets& from = g_tavPut.tables[cur];
    TavPutBuckets& to = g_tavPut.tables[cur ^ 1];
    Clear(to);
    for (int b = 0; b < 256; ++b) {
      TavPutEntry* e = from.head[b];
      while (e) {
        // Append clears e->next, so the link is read beforehand.
        TavPutEntry* next = e->next;
        Append(to, (e->key >> shift) & 0xff, e);
        e = next;
      }
    }
    cur ^= 1;
  }
  g_tavPut.final = &g_tavPut.tables[cur];
}

void nlObjPutDraw(int layer) {
  // DrawEntry replaces the current matrix for each object; the push and pop give the caller's
  // back.
  nlMatPush(nullptr);
  TavPutBuckets* t = g_tavPut.final ? g_tavPut.final : &g_tavPut.tables[0];
  for (int b = 0; b < 256; ++b)
    for (TavPutEntry* e = t->head[b]; e; e = e->next)
      if (e->layer == layer) DrawEntry(e);
  nlMatPop(1);
}

// Draws layer 0 only; entries in other layers need their own nlObjPutDraw call after the sort.
void nlObjPutFlush() {
  nlObjPutSort();
  nlObjPutDraw(0);
  nlTextFrameReset();
}
