/*
 * Collects trail points per player and side in Trails, ages them and copies them into
 * double-buffered strips for drawing. Trail_AddPoint writes only the point list; Trail_Update ages
 * that list and rewrites the strips of the current buffer; Trail_Draw sends those strips and flips
 * the buffer. A frame therefore runs add, update, draw in that order, or a new pair shows a frame
 * late. Trail_Alloc must run first: while a player has no block, the calls for that player return
 * without effect.
 */
#include "racer/race/car_trail.h"

#include <algorithm>
#include <cstring>

#include "platform/core/memory.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_tex.h"
#include "racer/qdx/rhm/rhm_view.h"
#include "racer/qdx/rhm/rhm_vu1.h"

TrailTable Trails = {};

namespace {

constexpr int32_t kFailed = int32_t(0x80000000u);
constexpr uint8_t kTriangleStrip = 4;
// Trail_AddPoint sets the timer to 180 and one update takes it to 179, so a pair on the next frame
// still joins on; after one skipped frame it is 178 and the strip breaks.
constexpr int16_t kBreakAge = kTrailWait - 1;  // a timer below this: no pair last frame
constexpr float kFadeStep = 2.0f;
constexpr float kTrailShade[4] = {28, 28, 28, 120};
constexpr int32_t kMinDrawn = 4;

// An element of kind 0: position, normal, texture coordinates, colour.
struct Element {
  Vec4 position, normal, uv, colour;
};
static_assert(sizeof(Element) == 64);

const Vec4 kFreePoint = {0, kTrailFreeY, 0, 0};

Element* Elements(const TrailStrip& strip) {
  return reinterpret_cast<Element*>(strip.primitives->elements);
}

TrailSide* FindSide(int32_t player, int32_t side) {
  if (player < 0 || player > 1 || side < 0 || side >= kTrailSides) return nullptr;
  TrailBlock* b = Trails.blocks[player];
  return b != nullptr ? &b->sides[side] : nullptr;
}

void Empty(TrailSide& s) {
  s.timer = kTrailWait;
  s.count = 0;
  s.lastWidth = 0.0f;
  s.alpha = 0.0f;
  for (Vec4& p : s.points) p = kFreePoint;
}

void FreeStrip(TrailStrip& strip) {
  if (strip.object != nullptr) RhmObject_Free(strip.object);
  if (strip.primitives != nullptr) RhmPrim_Free(strip.primitives);
  strip = TrailStrip{};
}

// The strip keeps its full length, so the unused tail is parked on the last point, where its
// triangles have no area: with 6 points in use, elements 6 to 511 repeat point 5 with alpha 0.
void Fill(TrailStrip& strip, const TrailSide& s) {
  Element* e = Elements(strip);
  const int32_t n = strip.primitives->count;
  const Vec4 last = s.count > 0 ? s.points[s.count - 1] : kFreePoint;
  for (int32_t i = 0; i < n; ++i) {
    if (i < s.count) {
      e[i].position = s.points[i];
      e[i].colour.w = s.alpha;
    } else {
      e[i].position = last;
      e[i].colour.w = 0.0f;
    }
  }
}

}  // namespace

int32_t Trail_CreateStrip(TrailStrip* strip, int32_t count, const float* colourOffset,
                          const float* colourFactor) {
  *strip = TrailStrip{};
  if (RhmPrim_Create(&strip->primitives, kTriangleStrip, 0, count) != 0) {
    strip->primitives = nullptr;
    return kFailed;
  }
  if (RhmObject_Create(&strip->object, strip->primitives) != 0) {
    strip->object = nullptr;
    FreeStrip(*strip);
    return kFailed;
  }
  float c[4];
  for (int i = 0; i < 4; ++i) {
    // The clamp before the offset matters: shade 120 with factor 2 gives 240, cut to 128, and
    // offset 20 leaves 108; a single clamp at the end would give 128.
    const float tinted = std::clamp(kTrailShade[i] * colourFactor[i], 0.0f, 128.0f);
    c[i] = std::clamp(tinted - colourOffset[i], 0.0f, 128.0f);
  }
  Element* e = Elements(*strip);
  for (int32_t i = 0; i < count; ++i) {
    e[i].position = kFreePoint;
    e[i].normal = Vec4{0, -1, 0, 0};
    e[i].uv = Vec4{0, 0, 0, 0};
    e[i].colour = Vec4{c[0], c[1], c[2], c[3]};
  }
  return 0;
}

int32_t Trail_Alloc(uint32_t split, const float* colourOffset, const float* colourFactor) {
  Trails.split = split;
  for (uint32_t b = 0; b <= split && b < 2; ++b) {
    void* p = ee::Memalign(16, sizeof(TrailBlock));
    if (p == nullptr) return kFailed;
    std::memset(p, 0, sizeof(TrailBlock));
    TrailBlock* block = static_cast<TrailBlock*>(p);
    // Stored before the strips are made, so that Trail_Free can release a block whose strips
    // failed halfway; the zeroed pointers tell it which ones to skip.
    Trails.blocks[b] = block;
    for (TrailSide& s : block->sides) Empty(s);
    for (auto& side : block->strips) {
      for (TrailStrip& strip : side) {
        if (Trail_CreateStrip(&strip, kTrailPoints, colourOffset, colourFactor) != 0) return kFailed;
      }
    }
  }
  return 0;
}

void Trail_Free() {
  for (TrailBlock*& block : Trails.blocks) {
    if (block == nullptr) continue;
    for (auto& side : block->strips) {
      for (TrailStrip& strip : side) FreeStrip(strip);
    }
    ee::Free(block);
    block = nullptr;
  }
  Trails.split = 0;
}

void Trail_AddPoint(int32_t player, int32_t side, const Vec4& point, const Mat4& matrix, float width) {
  TrailSide* s = FindSide(player, side);
  if (s == nullptr || s->count + 2 >= kTrailPoints) return;
  if (s->count > 0 && s->timer < kBreakAge) {
    // The old piece ends in a repeated point and a free one, so the triangles linking it to the
    // new pair run down to the free point instead of across the ground.
    s->points[s->count] = s->points[s->count - 1];
    s->points[s->count + 1] = kFreePoint;
    s->count += 2;
    if (s->count + 2 > kTrailPoints) return;
  }
  s->timer = kTrailWait;
  s->alpha = kTrailAlpha;
  Vec4 half;
  Vu0_Scale(half, matrix.row[0], 0.5f * width);
  Vu0_Sub(s->points[s->count], point, half);
  Vu0_Add(s->points[s->count + 1], point, half);
  s->lastWidth = width;
  s->count = std::min(s->count + 2, kTrailPoints);
}

void Trail_Update(int32_t player) {
  if (player < 0 || player > 1 || Trails.blocks[player] == nullptr) return;
  TrailBlock& b = *Trails.blocks[player];
  for (int32_t i = 0; i < kTrailSides; ++i) {
    TrailSide& s = b.sides[i];
    if (s.count <= 0) continue;
    if (s.timer > 0) {
      --s.timer;
    } else {
      // Alpha goes from 120 to 0 in 60 steps and the next step empties the side. It is one value
      // for the whole side, so a new pair also brings older, faded points back to full strength.
      s.alpha -= kFadeStep;
      if (s.alpha < 0.0f) Empty(s);
    }
    Fill(b.strips[i][b.current], s);
  }
}

void Trail_Draw(int32_t player) {
  if (player < 0 || player > 1 || Trails.blocks[player] == nullptr) return;
  TrailBlock& b = *Trails.blocks[player];
  if (b.sides[0].count < kMinDrawn && b.sides[1].count < kMinDrawn) return;
  const RhmMatrix identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  RhmView_SetLocalWorld(&identity);
  RhmView_Update();
  RhmVu1_SelectProgram(1);
  RhmTex_Bind(nullptr, 1);
  RhmState_SetBlend(0);
  RhmState_SetTest(1, 0, 0, 3, 0, 0, 3);
  for (int32_t i = 0; i < kTrailSides; ++i) {
    if (b.sides[i].count >= kMinDrawn) RhmObject_Draw(b.strips[i][b.current].object);
  }
  RhmState_SetTest(1, 5, 0x80, 0, 0, 0, 2);
  b.current ^= 1;
}

void Trail_Reset(int32_t player, int32_t side) {
  TrailSide* s = FindSide(player, side);
  if (s != nullptr && s->count != 0) Empty(*s);
}
