// The course objects: the moving and animated scenery of a race. Ten object types (yz, Cow,
// gate, tori, Yacht, yashi, kan, ya_mi, ys, sya) each keep an array of instances made from their
// placement tables (racer/data/map_obj_tables.h) and have create, update, draw and release
// routines, run in that fixed order by the four "all" entry points below.
//
// This module holds what all types share: the instance record, instance creation and model
// loading, the section window that decides which instances are updated and drawn, the generic
// instance draw, and the shared helpers of the types. The types live in their own modules and
// fill their row of MapObjKindTable (map_obj_kinds.cpp).
//
// Coordinates: world y points down; a placement row's position (x, y, z, w) becomes the world
// point (x, -y, -z, -w) and each row angle a (degrees) the angle -(a / 180 x 3.141592502).
//
// Lifecycle: the race set-up loads the course's object models from "MAPOBJ.PAC" and creates
// every type (myOb_LoadAll); a restart creates them again (myOb_CreateAll), which re-initialises
// each instance from its row and loads only missing models; the teardown releases everything
// (myOb_ReleaseAll). A failed model load leaves its slot empty and the instance is then not
// drawn with it; a type without a table for the course has no instances and does nothing.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "racer/data/map_obj_tables.h"
#include "racer/qdx/math/math.h"

struct ModelInstance;
struct RhmTexture;

// ---- Records ------------------------------------------------------------------------------

struct ObjInstance {
  int32_t state;       // type-specific state or wait counter (0 after creation)
  int32_t aux;         // type-specific word (0 after creation)
  int32_t flag2;       // type-specific flag (0 after creation)
  uint8_t kind;        // low byte of the row's kind
  int32_t animFrame;   // frame counter of myOb_Animate (0)
  int32_t animStatus;  // last status of the animation player (2 after creation)
  int32_t section;     // course section the instance belongs to
  int32_t cullTest;    // 1: the race camera's view-volume test before drawing (1 after creation)
  int32_t visible;     // 0: not drawn, and not updated by most types (1 after creation)
  int32_t useModel1;   // 1: model 1 drawn instead of model 0 (0 after creation)
  Vec4 basePos;        // the row's position in world coordinates
  Vec4 pos;            // current position (basePos at creation)
  Vec4 vel;            // velocity or direction (0 at creation)
  Vec4 angles;         // rotation in radians about x, y, z
  Vec4 spin;           // per-frame change of the angles (0 at creation)
  Vec4 orient;         // orientation quaternion (x, y, z, w), (0, 0, 0, 1) at creation
  ModelInstance* model0;   // model 0 for view 0
  ModelInstance* model1;   // model 1 for view 0
  ModelInstance* model0b;  // model 0 for view 1 (two-player play only)
  ModelInstance* model1b;  // model 1 for view 1 (two-player play only)
  int32_t wide;        // the row's wide flag
};

// The instances of one type (null and 0 when the type has none on the current course).
struct ObjSet {
  ObjInstance* items;
  int32_t count;
};

// Per view (0, 1): the section of the car of that view and the section it drives into. Written
// only by myOb_DrawAll; updates use the window the most recent draws left.
struct ObjSectionWindow {
  int32_t view;
  int32_t next[2];
  int32_t current[2];
};
extern ObjSectionWindow ObjWindow;

// One type's routines; a type whose routines are null is not built and has no instances.
struct MapObjKindRow {
  const char* name;
  void (*create)();
  void (*update)();
  void (*draw)();
  void (*release)();
};
enum MapObjKind : int32_t {
  kObjYz,
  kObjCow,
  kObjGate,
  kObjTori,
  kObjYacht,
  kObjYashi,
  kObjKan,
  kObjYaMi,
  kObjYs,
  kObjSya,
  kObjKinds
};
// In dispatch order (map_obj_kinds.cpp).
extern const MapObjKindRow MapObjKindTable[kObjKinds];

// The front end's services the course objects use: the course's object models from the pack
// ("MAPOBJ.PAC") and their release, model loading by path and freeing (the slot cleared), the
// current player (its car position, speed and contact radius), the play mode and course, the
// current scene, and sound effects.
#define MAP_OBJ_LINKS(X)                                                     \
  X(pack_load, int32_t (*)(uint32_t multiply, uint32_t subtract))            \
  X(pack_free, void (*)())                                                   \
  X(model_load, int32_t (*)(ModelInstance** out, const char* path, RhmTexture* texture)) \
  X(model_free, void (*)(ModelInstance** slot))                              \
  X(set_player, void (*)(int32_t player))                                    \
  X(first_player, int32_t (*)())                                             \
  X(player_car_pos, void (*)(float* out))                                    \
  X(player_speed, uint32_t (*)())                                            \
  X(player_car_radius, float (*)())                                          \
  X(play_mode, uint8_t (*)())                                                \
  X(course, uint8_t (*)())                                                   \
  X(current_scene, int32_t (*)())                                            \
  X(play_se, void (*)(int32_t effect))
PLATFORM_LINK_TABLE(MapObjLinkTable, MAP_OBJ_LINKS);
extern MapObjLinkTable MapObjLinks;

// ---- Entry points ---------------------------------------------------------------------------

// The course's object models from the pack (the two words passed on to MapObjLinks.pack_load),
// then myOb_CreateAll. 0.
int32_t myOb_LoadAll(int32_t a, int32_t b, uint32_t multiply, uint32_t subtract);
// Every type created for the current course and screen mode.
void myOb_CreateAll();
// Player 0 made the current player, then every type updated. The task slot is not used.
void myOb_UpdateAll(int32_t slot);
// The section window for the view (section, its next by `reverse` wrapped to 0..count-1),
// then every type drawn.
void myOb_DrawAll(int32_t section, int32_t sectionCount, int32_t reverse, int32_t view);
// Every type released, then the pack's models freed.
void myOb_ReleaseAll();

// The race's colour grade (offset and factor, four floats each), kept for the models of the
// pack: myOb_TintModel multiplies a model's vertex colours by the factor and then subtracts the
// offset, as the car models are tinted. The two words the pack load passes are not read: the
// vectors do not fit in them on this machine.
void myOb_SetTint(const float* offset, const float* factor);
void myOb_TintModel(ModelInstance* model, uint32_t multiply, uint32_t subtract);

// ---- Shared routines of the types -----------------------------------------------------------

// The instances of a table: counted, allocated unless the set has its array already (a restart
// keeps it), each initialised from its row, and each empty model slot with a row name loaded
// from "cdrom0:\ZEPT\DATA\MAPOBJ\<name>" (the second view's slots too in two-player play). A
// null table leaves the set as it is.
void myOb_CreateInstances(ObjSet* set, const ObjPlacement* table);
// The instance from row `row` without touching its model slots.
void myOb_InitInstance(ObjInstance* instance, int32_t row, const ObjPlacement* table);
// The four model slots of every instance freed, the array freed, the count 0.
void myOb_ReleaseInstances(ObjSet* set);
// The instance's section against the window (one or both views by the play mode).
bool myOb_InWindow(const ObjInstance& instance);
// The generic draw of one instance for the window's view, and of every instance of a set.
void myOb_DrawInstance(ObjInstance* instance);
void myOb_DrawSet(const ObjSet& set);
// 1 when the xyz distance between a and b is greater than r.
int32_t myOb_IsFar(const Vec4& a, const Vec4& b, float r);
// The nearest of cars 0..n-1 (current player index and race view position): its index and
// distance (0 and 200.0 when none is nearer); player n-1 is left current.
void myOb_FindNearestPlayer(const Vec4& pos, int32_t* index, float* distance, int32_t n);
// The effect for player 0, or player 1 in two-player play; never while scene 3 is current.
void myOb_PlaySe(int32_t effect, int32_t player);
// normalize((p1 - p0) x (p2 - p0)), w 0.
void myOb_TriangleNormal(Vec4* out, const Vec4& p0, const Vec4& p1, const Vec4& p2);
// v - 2 (v . n) n.
void myOb_Reflect(Vec4* out, const Vec4& v, const Vec4& n);
// The unit quaternion whose drawing matrix has rows r0 = normalize(up x d), r1 = d x r0,
// r2 = d = normalize(dir). `pos` does not change the result.
void myOb_QuatLookAt(Vec4* out, const Vec4& pos, const Vec4& dir, const Vec4& up);
// angles wrapped into [-pi, pi], then orient := Qz(-z) Qx(-x) Qy(-y) by the table sine.
void myOb_EulerToQuat(ObjInstance* instance);
// The half-angle rotation of one axis (0 x, 1 y, 2 z) by -t, as myOb_EulerToQuat builds it.
Quat myOb_AxisQuat(int32_t axis, float t);
// The cosine from the library's table with linear interpolation.
float myOb_CosLerp(float angle);
// An angle wrapped into [-pi, pi] (through whole ten-millionths of a radian); three in place.
float myOb_WrapAngle(float a);
void myOb_WrapAngles(float* angles);
// The drawing matrix of a quaternion (as stored) and a position.
void myOb_QuatMatrix(Mat4* out, const Vec4& q, const Vec4& pos);
// The quaternion divided by its length; a length of 0 or less gives the zero quaternion.
void myOb_NormalizeQuat(Vec4* q);
// One animation step of model 0's player over keys first..last (wrapping), `step` frames.
void myOb_Animate(ObjInstance* instance, int32_t first, int32_t last, int32_t step);
// The play mode is the split screen.
bool myOb_TwoPlayer();
