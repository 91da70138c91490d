/*
 * Builds, wraps and draws the rows of scenery strips around the ring. The builders fill one slot
 * of StageScenery with an array, wrapping rewrites x in that array, and drawing only reads it, so
 * a frame wraps before it draws. Both skip a null slot, the state in which FreeStageScenery leaves
 * all of them.
 */
#include "shooter/stages/scenery.h"

#include <cstring>

#include "shooter/core/actors/stage_words.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/world/camera.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlview.h"

SceneryStrip* StageScenery[kScenerySlots];

void FreeStageScenery() {
  for (int slot = kScenerySlots - 1; slot >= 0; --slot) {
    MyFree(StageScenery[slot]);
    StageScenery[slot] = nullptr;
  }
}

// The slot's old pointer is overwritten without being freed, so a slot in use must go through
// FreeStageScenery first.
SceneryStrip* AllocSceneryLayer(int slot, int count) {
  auto* strips = static_cast<SceneryStrip*>(MyMalloc(sizeof(SceneryStrip) * size_t(count)));
  std::memset(strips, 0, sizeof(SceneryStrip) * size_t(count));
  StageScenery[slot] = strips;
  return strips;
}

SceneryStrip* BuildRegularLayer(int slot, int count, float spacing, float y, float z) {
  SceneryStrip* strips = AllocSceneryLayer(slot, count);
  for (int i = 0; i < count; ++i) {
    strips[i].x = spacing * float(i);
    strips[i].y = y;
    strips[i].z = z;
  }
  return strips;
}

SceneryStrip* BuildListedLayer(int slot, const SceneryPoint* points, int n, bool twice) {
  SceneryStrip* strips = AllocSceneryLayer(slot, twice ? 2 * n : n);
  for (int i = 0; i < (twice ? 2 * n : n); ++i) {
    const SceneryPoint& p = points[i % n];
    strips[i].x = p.x + (i >= n ? kRingWidth / 2 : 0.0f);
    strips[i].y = p.y;
    strips[i].z = p.z;
  }
  return strips;
}

int GroundStripBlock(int i, int count) {
  if (count != 16) return i;
  return i < 3 ? 0 : (i - 1) / 2;
}

void WrapSceneryLayer(const SceneryLayer& layer) {
  SceneryStrip* strips = StageScenery[layer.slot];
  if (strips == nullptr) return;
  const int ship = GetShipBlock();
  const bool ground = layer.sort == kSceneryGround;
  const bool respace = layer.count == 16 || (ground && layer.count == 8);
  for (int i = 0; i < layer.count; ++i) {
    SceneryStrip& s = strips[i];
    int block;
    if (ground) {
      // Restarting from 0 keeps the ring shift from adding up over the frames; the other sorts
      // keep their shifted x.
      s.x = 0;
      block = GroundStripBlock(i, layer.count);
    } else {
      if (layer.sort == kSceneryDrift && PauseState == 0) {
        s.drift = CameraRecords[0].scrollSpeed / layer.divisor;
        s.x += s.drift;
      }
      // Dividing by 512 rounds down: x = 1100 lies in block 2, x = -1 in block -1.
      block = int32_t(s.x) >> 9;
    }
    // With threshold 3, ship block 7 and strip block 0 give d = 7, so the strip moves up by 4096.
    const int d = ship - block;
    if (d >= layer.threshold) s.x += kRingWidth;
    else if (d <= -layer.threshold) s.x -= kRingWidth;
    // The predecessor must already hold this frame's x, hence the ascending loop; the first and
    // last strips keep their own wrapped place.
    if (respace && i >= 1 && i <= layer.count - 2) s.x = SnapToPrevStrip(s.x, strips[i - 1].x);
  }
}

void WrapSceneryLayers(const SceneryLayer* layers, int n) {
  for (int i = 0; i < n; ++i) WrapSceneryLayer(layers[i]);
}

void PlaceStrip(const SceneryStrip& strip, bool ground) {
  if (ground) nlMatTranslate(strip.x, 0, 0);
  else nlMatTranslate(strip.x, strip.y, strip.z);
}

void PutStripModel(void* model, float alpha) {
  // The test depends on the current matrix, so the strip's translation has to come first.
  if (model == nullptr || nlObjIsVisible(model) != 1) return;
  if (alpha >= 0.0f) nlObjPutAlpha(model, alpha);
  else nlObjPut(model);
}

void DrawStrip(const SceneryStrip& strip, bool ground, void* model) {
  nlMatPush(nullptr);
  PlaceStrip(strip, ground);
  PutStripModel(model);
  nlMatPop(1);
}

void DrawSceneryLayer(int slot, int count, bool ground, void* const* models, bool descending) {
  const SceneryStrip* strips = StageScenery[slot];
  if (strips == nullptr) return;
  for (int k = 0; k < count; ++k) {
    // Only the drawing order turns round; strip i still gets models[i].
    const int i = descending ? count - 1 - k : k;
    DrawStrip(strips[i], ground, models[i]);
  }
}
