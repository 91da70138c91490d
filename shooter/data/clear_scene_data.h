// The stage-clear scenes' program data that the game and the disc tool share: where each
// scene's obstacle, ground-tile and backdrop models lie among the stage's clear-scene model
// entries (the entries of its clear-scene tables, one after another), the size of each obstacle
// kind, and the obstacles' collision meshes (boxes in the segment test's mesh format).
#pragma once

#include <cstdint>

#include "shooter/data/stage_view.h"
#include "shooter/tav/nlhit.h"

struct ClearSceneLayout {
  int16_t obstacleModels;  // entries 0..n-1: one model per obstacle kind
  int16_t groundAt;        // the four ground tiles
  int16_t backdropAt;      // the backdrop model, or -1
};
extern const ClearSceneLayout ClearSceneLayouts[kStages];

constexpr int kClearObstacleKindsMax = 18;
constexpr int kClearGroundTiles = 4;
// A ground tile: x -kClearTileHalfWidth..+kClearTileHalfWidth, top at y 0, z from 0 back to
// -kClearTileDepth.
constexpr float kClearTileDepth = 1024.0f;
constexpr float kClearTileHalfWidth = 1600.0f;

// Half extents of obstacle kind k's box, which stands on y 0 around its origin's x and z (its
// centre at (0, half y, 0)).
struct ClearBox {
  float half[3];
};
ClearBox ClearObstacleBox(int kind);

// A box mesh: the image header, one group of twelve triangles.
struct ClearBoxMesh {
  float min[3], max[3];
  uint32_t groups;
  uint32_t triangles;
  float groupMin[3], groupMax[3];
  uint32_t groupId;
  TavHitTriangle faces[12];
};
static_assert(sizeof(ClearBoxMesh) == kTavHitMeshHeader + kTavHitGroupHeader + 12 * sizeof(TavHitTriangle));
// The collision mesh of obstacle kind k (0..17).
const ClearBoxMesh& ClearObstacleMesh(int kind);
