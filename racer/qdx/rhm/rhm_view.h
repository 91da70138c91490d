// The camera and the matrices derived from it, the local-world matrix of the object about to be
// drawn, and the projection (near, far, screen distance) with its derived clip values. Drawable
// objects take the derived values in when they are drawn.
#pragma once

#include <cstdint>

#include "racer/qdx/rhm/rhm_state.h"

// Camera block: four rows (side, up, viewing direction, position).
void RhmView_SetCamera(const RhmVec4 rows[4]);
void RhmView_SetViewScreen(const RhmMatrix* m);
void RhmView_SetLocalWorld(const RhmMatrix* m);
// Copies the camera block out when `out` is given; returns the camera block.
const RhmMatrix* RhmView_GetCamera(RhmMatrix* out);
const RhmMatrix* RhmView_GetLocalWorld(RhmMatrix* out);
// World-view = inverse of the rigid camera (X = normalize(up x dir), Z = normalize(dir),
// Y = Z x X, position row 3); world-screen = world-view x view-screen; the object matrix pair
// (local-world copy and its normal matrix).
void RhmView_Update();

// Each setter stores its value and recomputes the derived clip values.
void RhmProj_SetNear(float v);
void RhmProj_SetFar(float v);
void RhmProj_SetScreenDist(float v);
float RhmProj_GetNear();
float RhmProj_GetFar();

// Row vector times matrix over all four components, and matrix product a x b.
RhmVec4 RhmView_Transform(const RhmVec4& v, const RhmMatrix& m);
RhmMatrix RhmView_Multiply(const RhmMatrix& a, const RhmMatrix& b);
