// Scenery strips: the prepared models of a stage placed along the world ring (4096 units in x,
// eight blocks of 512), in up to seven layers. A layer is an array of SceneryStrip records in one
// of the seven slots of StageScenery and is one of three sorts:
//   ground   - the models sit at their own place in the ring; each frame a strip's x is set to
//              0, +4096 or -4096 from its fixed block number so that no seam shows near the ship;
//   drifting - strips move with the camera at a fraction of its scroll speed (parallax) and are
//              wrapped by 4096 when they fall too far from the ship;
//   fixed    - placed once and wrapped like a drifting layer, without moving.
// A stage's builder allocates its layers at load time, its wrap moves them once per drawn frame
// and its draw puts each strip's model under a translation by the strip's place.
#pragma once

#include <cstdint>

struct SceneryStrip {
  float x;      // world x (ground layers: the offset 0, +4096 or -4096)
  float y;
  float z;      // negative is farther away
  float step;   // per-strip animation step (stage 4's animated layer), else 0
  float tick;   // per-strip animation tick, else 0
  float spare;  // always 0
  float drift;  // x moved on the last unpaused frame (drifting layers), else 0
};
static_assert(sizeof(SceneryStrip) == 28);

constexpr int kScenerySlots = 7;
constexpr float kRingWidth = 4096.0f;

// The seven layer slots of the current stage: null or a tracked-heap array of strips.
extern SceneryStrip* StageScenery[kScenerySlots];

enum ScenerySort : int8_t { kSceneryGround, kSceneryDrift, kSceneryFixed };

// How a layer wraps: its slot, strip count and sort; for a drifting layer the divisor of the
// scroll speed; the wrap threshold in blocks (3, or 6 for the two drifting layers of stage 0).
struct SceneryLayer {
  int8_t slot;
  int16_t count;
  ScenerySort sort;
  float divisor;
  int threshold;
};

// Frees the arrays of slots 6 down to 0 (MyFree; null is ignored) and clears all seven words.
void FreeStageScenery();

// ---- building --------------------------------------------------------------------------------
// A zeroed array of `count` strips in `slot`.
SceneryStrip* AllocSceneryLayer(int slot, int count);
// A layer of `count` strips at x = spacing x i with the given y and z.
SceneryStrip* BuildRegularLayer(int slot, int count, float spacing, float y, float z);
// A layer from a position list of `n` points {x, y, z}; with `twice` the list is used again at
// x + 2048 for strips n..2n-1.
struct SceneryPoint {
  float x, y, z;
};
SceneryStrip* BuildListedLayer(int slot, const SceneryPoint* points, int n, bool twice);

// ---- wrapping --------------------------------------------------------------------------------
// The fixed block number of strip i of a ground layer: 16 strips: 0 for strips 0-2, else
// (i - 1) / 2; 8 strips: i.
int GroundStripBlock(int i, int count);
// One frame of the layer: ground strips re-placed, drifting strips moved (not while PauseState
// is set), every strip moved by 4096 when its block lies `threshold` or more blocks from the
// ship's; in 16-strip layers and 8-strip ground layers strips 1..n-2 are then snapped 256 after
// their predecessor (SnapToPrevStrip).
void WrapSceneryLayer(const SceneryLayer& layer);
void WrapSceneryLayers(const SceneryLayer* layers, int n);

// ---- drawing ---------------------------------------------------------------------------------
// The strip's transform for the draw: translate by (x, y, z) (ground: (x, 0, 0)).
void PlaceStrip(const SceneryStrip& strip, bool ground);
// Puts the model when it is visible under the current matrix: nlObjPut, or nlObjPutAlpha with
// `alpha` when alpha is 0 or more. Null models are skipped.
void PutStripModel(void* model, float alpha = -1.0f);
// Push, place, put, pop: one strip of a layer without extras.
void DrawStrip(const SceneryStrip& strip, bool ground, void* model);
// Every strip of a layer without extras, strip i with models[i], ascending or descending.
void DrawSceneryLayer(int slot, int count, bool ground, void* const* models, bool descending = false);
