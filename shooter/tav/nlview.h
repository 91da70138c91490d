// The camera side of drawing: viewport, projection and its matrices, the depth mapping (also the
// put list's sort key), the bounding-sphere visibility test and the screen projection.
#pragma once

#include <cstdint>

#include "shooter/tav/nlmat.h"

// The viewport in GS coordinates; y and height in field lines (divided by the field factor).
struct TavViewport {
  float x, y, width, height;
  float offsetX, offsetY;  // subtracted from projected points (viewport-relative pixels)
};

// Depth mapping: view-space z (negative in front) to -C - S / z.
struct TavDepthMap {
  float zmax;
  float c;
  float s;
  float near;
  float far;
};

struct TavView {
  float near;
  float far;
  float invNear;
  float maxScale;   // max(sx x width, sy x height)
  float sx;
  float sy;
  float sphereX;    // 1 / cos(atan(1 / sx))
  float sphereY;    // 1 / cos(atan(1 / sy))
  float halfWidth;
  float halfHeight;
  float guard;      // G: the guard-band size in GS pixels
};

extern TavViewport g_tavViewport;
extern TavDepthMap g_tavDepth;
extern TavView g_tavView;
extern TavMatrix g_tavProjection;  // P
extern TavMatrix g_tavViewportMat; // V
extern TavMatrix g_tavCamera;      // P' x V
extern TavMatrix g_tavScreen;      // current x camera, for nlViewProject
// The two scale words that the projection block carries first (sx x W, sy x H).
extern float g_tavScreenScale[2];

void nlViewSetZRange(float near, float far);
void nlViewSetPerspective(int fovAngle, float aspect, float near, float far);
void nlViewSetProjection(float sx, float sy, float near, float far);
// y and height in frame lines; stored divided by the field factor.
void nlViewSetViewport(float x, float y, float width, float height);
void nlViewCalcCentre();
void nlViewSendViewport();
void nlViewSetScreenMatrix();
// Writes x and y of the point projected into viewport pixels.
void nlViewProject(const float* point, float* out2);

// Bounding-sphere tests of a TavObject (centre at byte 0x0c, radius at 0x18): 1 when visible.
int nlObjInView(const void* object, int farTest);
int nlObjIsVisible(const void* object);
// The same test on a centre and radius.
int nlViewSphereVisible(const float* centre, float radius, int farTest);

// The 14-quadword projection block as it is sent (for tests and tools).
void nlViewBuildProjectionBlock(uint32_t words[14][4]);

void nlDummy(void* record, void* vector);
