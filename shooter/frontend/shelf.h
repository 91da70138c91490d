// What the shop, the challenge hub and the lab share: a 3D cursor steered by the pad over a
// two-row shelf of turning models that scrolls sideways, hover tests around each label, models
// that grow under the cursor, the shelf camera, and the label panels and button pieces.
#pragma once

#include <cstdint>

struct ShopPlace;
struct ShopCamera;

// One frame of steering with the held directions: Up/Down move the cursor's y by 3 within
// 68..410; Right moves its x by 3 up to 584 while it is below 450 or the shelf offset has
// reached `end`, else scrolls the shelf (offset and every place's x) by -3; Left scrolls back by
// 3 while the cursor's x is below 190 and the offset is below 0, else moves the cursor left by 3
// down to 53.
void SteerShelfCursor(float cursor[3], float* offset, ShopPlace* places, int count, float end);
// The cursor projected through the current view to the screen, x reduced by 16.
void ProjectShelfCursor(const float cursor[3], float* sx, float* sy);
// True when (sx, sy) lies within 74 of x and within `halfHeight` of y.
bool OverShelfLabel(float x, float y, float sx, float sy, float halfHeight);
// A hovered model grows by 0.1 a frame up to scale 2, others shrink by 0.05 down to 1.
void GrowShelfModel(ShopPlace* place, bool hovered);
// The model at its place, turned by its yaw and scaled; the yaw then advances by 0x100 a frame.
void PutShelfModel(ShopPlace* place, void* model);
// A model at a point (the cursor), drawn when the view holds it.
void PutShelfCursor(const float at[3], void* model);
// Saves the camera record into `saved` and sets the shelf view: eye (320, 273, 1850), target
// (320, 273, 150), angle words 0; RestoreShelfCamera puts the saved record back. Both update
// the camera.
void SaveShelfCamera(ShopCamera* saved);
void RestoreShelfCamera(const ShopCamera& saved);
// The hub's and the lab's label panel: texture 16's upper right quarter, centred at (x, y),
// 1.25 x 1.015625, translucent, drawn at once.
void DrawShelfPanel(float x, float y);
// A piece of font texture 11's lower band, centred at (x, y), 0.125 high.
void DrawShelfFontPiece(float x, float y, float depth, float scaleX, float u0, float u1, float v0,
                        float v1);
// A button of font texture 11 (EXIT, STORE): lit shows the second third of the band.
void DrawShelfButton(float x, float y, float scaleX, bool lit);
// One drawing layer: scene begin, put lists reset, `draw`, flush, scene end, depth cleared.
void DrawSceneLayer(void (*draw)());
// Text in the style the shelves use (no inset, scale 1, alpha 1).
void ShelfText(const char* text, int row, float x, float y);
