// The camera and the world-ring scroll. The stage world is a ring 4096 units wide in x. The
// stage camera follows the player ship sideways with a lead, rises and falls with it between the
// stage's heights and tilts when the ship climbs higher still; when the ship crosses either end
// of the ring, the camera, the ship and every list of world-placed things move by 4096.
//
// Also here: the camera shake, the built-in paths' walker and the scenery strip snap.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "shooter/tav/nlmat.h"

struct CameraRecord {
  float eye[3];
  float target[3];
  float up[3];
  float scrollSpeed;   // x units added to eye and target this frame
  float verticalStep;  // vertical step per frame
  float spread;        // 2.0 at initialisation
  int32_t leadLatch;   // 1 once the lead zone was reached while pushing forward
  int32_t lastFacing;  // the ship's facing as the camera last settled on it
  int32_t turnCounter;
  int32_t angle[3];    // 0x10000, 0xc000 and 0 at initialisation (0x10000 to the turn)
  int32_t tilt;        // Angle16 pitch from the stage's heights
  float depth;         // eye z - target z
};

constexpr int kCameras = 3;
// 0 the stage camera, 1 a close camera at the ship, 2 a fixed view.
extern CameraRecord CameraRecords[kCameras];
extern int32_t CurrentCamera;
// 1: the stage loop does not call UpdateScroll.
extern int32_t CameraHold;
// The scroll speed while BossArenaLock is set.
extern float BossScrollSpeed;
// Light 0's direction angles (Angle16).
extern int32_t LightPitch;
extern int32_t LightYaw;
// The view matrix UpdateCamera last built.
extern TavMatrix GameViewMatrix;

// The pairs of operations that move every entry of a list of world-placed things by -4096
// (left) or +4096 (right) in x, from the modules that own the lists. UpdateScroll calls one of
// each pair once per ring crossing, in this order.
#define CAMERA_LINKS(X)                                                           \
  X(shiftMembersLeft, void (*)()) X(shiftMembersRight, void (*)())                \
  X(shiftShotsLeft, void (*)()) X(shiftShotsRight, void (*)())                    \
  X(shiftCoinsLeft, void (*)()) X(shiftCoinsRight, void (*)())                    \
  X(shiftBalloonLeft, void (*)()) X(shiftBalloonRight, void (*)())                \
  X(shiftEffectsLeft, void (*)()) X(shiftEffectsRight, void (*)())
PLATFORM_LINK_TABLE(CameraLinkTable, CAMERA_LINKS);
extern CameraLinkTable CameraLinks;

// Initialises the three cameras for the current scene and stage.
void InitStageCamera();
// The view matrix from the current camera (look-at on an identity matrix), kept in
// GameViewMatrix, and light 0's direction from LightPitch and LightYaw; updates the lights.
void UpdateCamera();
// Only the light of UpdateCamera: light 0's direction (cos p sin y, sin p, cos p cos y) from
// p = LightPitch and y = LightYaw, then the lights updated.
void UpdateLightDirection();
// One frame of scrolling: the lead, the heights and the ring wrap.
void UpdateScroll();
// Swings eye and target by (dx, dy) and back every `frames` frames until called with stop set,
// which puts them back where they were.
void ShakeCamera(int frames, int stop, float dx, float dy);
// When the cursor is below the path's point count: copies point [cursor] to out, advances the
// cursor and returns 0. Otherwise returns 1 and copies nothing (also for a path number outside
// the table).
int NextPathPoint(float* out, int path, int* cursor);
// previous + 256 when 200 < x - previous < 300 or -300 < x - previous < -200, else x.
float SnapToPrevStrip(float x, float previous);
