// The steps RHM's VU1 programs are made of, shared by every program of the table in
// rhm_vu1_prog.cpp: reading the map, fetching (and skinning) elements, transforming, clipping
// against the view, lighting, texture mapping, fog, and writing GIF packets. Internal to the
// library: only the native programs use it.
//
// Conventions of the renderers:
// - positions go local-world (0-3) then world-screen (16-19); the screen position is x / w,
//   y / w with the projection centre at 2048, the depth value z / w;
// - the view is the volume near <= depth <= far (depth middle -+ depth half-range, from 30) and
//   |screen offset from 2048| x clip x (clip y) <= depth half-range, i.e. a guard band of
//   (W + D) / 2 pixels around the centre that keeps every vertex inside the GS's coordinates;
// - colours use 128 as full; lit colours are clamped to 255, alphas to 128 (full opacity);
// - light directions (32-34) point towards the lights, so a face is lit by max(0, n . d).
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/dma/vu.h"

namespace rhmvu1 {

struct V4 {
  float x, y, z, w;
};
inline V4 Add(V4 a, V4 b) { return V4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline V4 Sub(V4 a, V4 b) { return V4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline V4 Scale(V4 a, float k) { return V4{a.x * k, a.y * k, a.z * k, a.w * k}; }
inline V4 Times(V4 a, V4 b) { return V4{a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
inline float Dot3(V4 a, V4 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// x, y, z scaled to length 1 with w 0; a zero vector stays zero.
V4 Unit3(V4 v);

// The planes of the view, as bits of an outcode.
enum Plane : uint32_t {
  kNear = 1, kFar = 2, kLeft = 4, kRight = 8, kTop = 16, kBottom = 32,
  kAllPlanes = 63, kNoFar = kAllPlanes & ~kFar,
};
constexpr int kPlanes = 6;

// What a batch reads of the map before its elements.
struct Map {
  vu::Vu* u;
  uint32_t top;      // the batch buffer: header, elements, then the output area
  uint32_t count;    // elements of the batch (from the header)
  uint32_t type;     // GS primitive type
  uint32_t kind;     // element kind 0, 4, 5 or 6
  uint32_t elemQw;   // quadwords of an element
  uint32_t input;    // input area of a buffer half (10 x)
  uint32_t output;   // output area after it
  uint32_t flags;    // PRIM attribute bits (29 z)
  V4 clip;           // clip x, clip y, depth middle, depth half-range (30)
  float depthScale;  // 1 / (range end - range start) (29 x)
  float depthStart;  // range start (29 y)
};
// Reads the header at TOP and the object's map values. False for an input size that belongs to
// no kind (nothing is drawn).
bool ReadMap(vu::Vu& u, Map* m);

V4 Load(const Map& m, uint32_t q);
// v x the 4 x 4 matrix at quadword q (row vectors).
V4 MulMatrix(const Map& m, V4 v, uint32_t q);
// v (x, y, z) x the rotation rows of the matrix at q, w 0.
V4 MulRotation(const Map& m, V4 v, uint32_t q);

// An element of kind 0 or 4 as its program sees it; kind 4 is skinned already.
struct Element {
  V4 position;  // w 1
  V4 normal;    // w 0
  V4 colour;
  float s, t;
};
// Kind 4 weights live in the free components (position w, normal w, texture z and w), the bone
// addresses in the fifth quadword; every bone that names a palette entry (44..137) moves the
// vertex by its weight; a vertex without any such bone keeps its position.
Element Fetch(const Map& m, uint32_t index);

// What the lighting and texture stages see of a vertex.
struct Surface {
  V4 world;   // world position
  V4 normal;  // world normal, unit length (zero for programs that take no normal)
  V4 colour;  // the element's colour
  float s, t;
};

// A vertex on its way to the GS: everything is linear in the object's space, so that cut
// vertices are interpolated from the ends of the cut edge.
struct Vertex {
  V4 pos;       // world-screen position (w = view depth)
  float depth;  // what the near and far planes test
  V4 colour;
  float s, t;
};
Vertex Lerp(const Vertex& a, const Vertex& b, float k);
// Signed distance of the vertex from a plane (>= 0 inside).
float PlaneDistance(const Map& m, uint32_t plane, const Vertex& v);
// The planes of `planes` that the vertex lies outside.
uint32_t Outcode(const Map& m, uint32_t planes, const Vertex& v);
// Cuts the convex polygon (n <= 3 vertices, room for 9) at each plane of `planes`; returns the
// vertices left (0 when nothing is inside).
uint32_t CutPolygon(const Map& m, uint32_t planes, Vertex* poly, uint32_t n);
// Cuts the segment at each plane of `planes`; false when nothing of it is inside.
bool CutLine(const Map& m, uint32_t planes, Vertex* a, Vertex* b);

// ---- The stages a program is made of ----

// Colour of a vertex (128 full) from the surface.
using ShadeFn = V4 (*)(const Map& m, const Surface& s);
V4 ShadeUnlit(const Map& m, const Surface& s);
// Ambient (43) + the three lights' colours (40-42) x max(0, n . direction).
V4 ShadeDiffuse(const Map& m, const Surface& s);
// Diffuse + highlights of the light colours towards the eye (28).
V4 ShadeGloss(const Map& m, const Surface& s);
// Car paint: (ambient + diffuse) x material 1 (its alpha too), highlights in material 2, the
// edge seen at a grazing angle in material 3.
V4 ShadePaint(const Map& m, const Surface& s);
// Course: ambient + material 0 + diffuse + a sky light, material 3 from above and material 2
// from below.
V4 ShadeCourse(const Map& m, const Surface& s);
// Diffuse with material 0 added as a glow.
V4 ShadeGlow(const Map& m, const Surface& s);

// Texture coordinates of a vertex.
using MapFn = void (*)(const Map& m, const Surface& s, float* sOut, float* tOut);
void MapElement(const Map& m, const Surface& s, float* sOut, float* tOut);
// Reflection: the eye ray (from 28) mirrored at the normal, turned into the view (20-23):
// s = 0.5 + 0.5 x z x r.x + y x world x, t = 0.5 + 0.5 x w x r.y + y x world z, with y, z, w of
// the parameter quadword (31).
void MapReflection(const Map& m, const Surface& s, float* sOut, float* tOut);

// Fog byte (255 none, 0 all fog) of a depth value.
using FogFn = uint32_t (*)(const Map& m, float z);
uint32_t FogNone(const Map& m, float z);
// 255 x (z - range start) / (range end - range start), clamped: fog thickens with distance.
uint32_t FogDepth(const Map& m, float z);

// Where a program takes the world normal from.
enum class Normals : uint8_t { kNone, kNormalMatrix, kLocalWorld };

struct Program {
  Normals normals;
  bool viewDepth;   // the near and far planes test the view-space depth (20-23), else w
  bool cut;         // primitives crossing the view are cut at its planes, else left out
  uint32_t planes;  // the planes it clips against
  ShadeFn shade;
  MapFn map;
  FogFn fog;
};

// The vertex of an element through the program's transform, lighting and texture stages.
Vertex MakeVertex(const Map& m, const Program& p, const Element& e);

// ---- GIF output ----

// Writes GIF packets into the batch's output area and kicks them through PATH1. Each primitive
// group is a register write (PRIM with the type, PRMODE with the PRIM flags, template 8) and a
// vertex tag (template 9) of `loops` loops.
class GifOut {
 public:
  explicit GifOut(const Map& m);
  // Opens a group; kicks what is waiting first when the group would not fit. False when it
  // cannot fit even an empty area.
  bool Open(uint32_t type, uint32_t loops, uint32_t loopQw);
  void Put(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
  // Ends the packet on its last tag and kicks it; the area is free again.
  void Kick();

 private:
  const Map& m_;
  uint32_t start_, end_, at_;
  uint32_t lastTag_ = 0;
  bool open_ = false;
};

uint32_t Bits(float f);
// XYZF2 of a screen position (12.4 x and y, 24-bit depth) with the fog byte; `noKick` holds the
// vertex back from drawing (ADC).
void PutXyzf(GifOut& g, float x, float y, float z, uint32_t fog, bool noKick);
// RGBAQ of a colour: r, g, b clamped to 255, alpha to 128.
void PutColour(GifOut& g, V4 c);
// ST (perspective: s / w, t / w, q = 1 / w), RGBAQ, XYZF2 of a vertex.
void PutVertex(GifOut& g, const Map& m, const Program& p, const Vertex& v, bool noKick);

}  // namespace rhmvu1
