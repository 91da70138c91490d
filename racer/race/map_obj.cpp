/*
 * Creates, updates, draws and releases the objects placed along a course. The entry points walk
 * MapObjKindTable and call each kind's hooks, and the instance functions serve those hooks by
 * turning placement rows into ObjInstance records. Models, packs, players and sound are reached
 * through the function pointers in MapObjLinks, which must be filled in before anything here runs.
 * myOb_DrawAll stores the current and next section in ObjWindow, and myOb_DrawInstance reads them
 * to decide what to draw.
 */
#include "racer/race/map_obj.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/memory.h"
#include "racer/core/settings.h"
#include "racer/qdx/rhm/rhm_anim.h"
#include "racer/qdx/rhm/rhm_hrchy.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "racer/qdx/rhm/rhm_view.h"
#include "racer/qdx/rhm/rhm_vu1.h"
#include "racer/race/camera.h"
#include "racer/race/model_layer.h"
#include "racer/race/model_material.h"

MapObjLinkTable MapObjLinks;
ObjSectionWindow ObjWindow;

namespace {

constexpr const char* kMapObjDir = "cdrom0:\\ZEPT\\DATA\\MAPOBJ\\";
constexpr float kDegreeToRadian = 3.141592502f / 180.0f;
constexpr float kPi = 3.1415925f;
// Also the search limit of myOb_FindNearestPlayer: a car farther away than this is not found.
constexpr float kNearestStart = 200.0f;
constexpr int32_t kSceneNoEffects = 3;  // no course-object sound while this scene is current
constexpr int8_t kProgramPlain = 0, kProgramAnimated = 7;
constexpr uint8_t kKindNoAlphaTest = 5;

// The race's colour grade for the pack's models.
float tint_offset[4] = {0, 0, 0, 0};
float tint_factor[4] = {1, 1, 1, 1};

// The leading run of rows with a name in the given slot.
int32_t LeadingNames(const ObjPlacement* table, bool second) {
  // The count stops at the first null name, so the table needs a closing row with both names null.
  int32_t n = 0;
  while ((second ? table[n].model1 : table[n].model0) != nullptr) ++n;
  return n;
}

void LoadSlot(ModelInstance** slot, const char* name) {
  // A filled slot is kept, so creating a set again doesn't load its models twice.
  if (*slot != nullptr || name == nullptr) return;
  char path[128];
  std::snprintf(path, sizeof(path), "%s%s", kMapObjDir, name);
  MapObjLinks.model_load(slot, path, nullptr);
}

// Whether the section s (or, wide, a neighbour) is one of the n window entries.
bool Matches(int32_t s, bool wide, const int32_t* entries, int32_t n) {
  // A wide object in section 5 matches an entry of 4, 5 or 6, a narrow one just 5.
  for (int32_t i = 0; i < n; ++i) {
    if (s == entries[i]) return true;
    if (wide && (s + 1 == entries[i] || s - 1 == entries[i])) return true;
  }
  return false;
}


}  // namespace

// ---- Entry points ---------------------------------------------------------------------------

int32_t myOb_LoadAll(int32_t, int32_t, uint32_t multiply, uint32_t subtract) {
  // The pack comes before the create hooks and is held until myOb_ReleaseAll.
  MapObjLinks.pack_load(multiply, subtract);
  myOb_CreateAll();
  return 0;
}

void myOb_CreateAll() {
  for (const MapObjKindRow& k : MapObjKindTable)
    if (k.create) k.create();
}

void myOb_UpdateAll(int32_t) {
  // Selects a defined player before the hooks run, since myOb_FindNearestPlayer leaves another one
  // selected.
  MapObjLinks.set_player(MapObjLinks.first_player());
  for (const MapObjKindRow& k : MapObjKindTable)
    if (k.update) k.update();
}

void myOb_DrawAll(int32_t section, int32_t sectionCount, int32_t reverse, int32_t view) {
  // The view indexes the two-element arrays of ObjWindow.
  if (view < 0 || view > 1) return;
  ObjWindow.view = view;
  // Only this view's entries change; the other view's stay from its own last draw.
  ObjWindow.current[view] = section;
  // The next section in driving direction wraps around the lap: with 12 sections, 11 forward gives
  // 12 and then 0, and 0 in reverse gives -1 and then 11.
  int32_t next = reverse != 0 ? section - 1 : section + 1;
  if (next >= sectionCount) next = 0;
  if (next < 0) next = sectionCount - 1;
  ObjWindow.next[view] = next;
  for (const MapObjKindRow& k : MapObjKindTable)
    if (k.draw) k.draw();
}

void myOb_ReleaseAll() {
  for (const MapObjKindRow& k : MapObjKindTable)
    if (k.release) k.release();
  // Freed last, after the release hooks have let go of their models.
  MapObjLinks.pack_free();
}

void myOb_SetTint(const float* offset, const float* factor) {
  // A null argument keeps the earlier value of that half.
  if (offset) std::memcpy(tint_offset, offset, sizeof tint_offset);
  if (factor) std::memcpy(tint_factor, factor, sizeof tint_factor);
}

void myOb_TintModel(ModelInstance* model, uint32_t, uint32_t) {
  if (model) Model_TintVertexColor(model, tint_offset, tint_factor);
}

// ---- Instances ------------------------------------------------------------------------------

void myOb_InitInstance(ObjInstance* o, int32_t row, const ObjPlacement* table) {
  const ObjPlacement& p = table[row];
  o->state = o->aux = o->flag2 = 0;
  o->kind = uint8_t(p.kind & 0xFF);
  o->animFrame = 0;
  o->animStatus = 2;
  o->section = p.section;
  o->cullTest = 1;
  o->visible = 1;
  o->useModel1 = 0;
  // Placement data has y, z and w with opposite sign: (10, 2, 5) becomes (10, -2, -5).
  o->basePos = Vec4{p.position[0], -p.position[1], -p.position[2], -p.position[3]};
  o->pos = o->basePos;
  o->vel = Vec4{0, 0, 0, 0};
  // Degrees become negated radians, so 90 is stored as about -1.5708.
  o->angles = Vec4{-(p.rotation[0] * kDegreeToRadian), -(p.rotation[1] * kDegreeToRadian),
                   -(p.rotation[2] * kDegreeToRadian), -(p.rotation[3] * kDegreeToRadian)};
  o->spin = Vec4{0, 0, 0, 0};
  // No rotation yet. The angles take effect only when myOb_EulerToQuat turns them into this
  // quaternion.
  o->orient = Vec4{0, 0, 0, 1};
  o->wide = p.wide;
}

void myOb_CreateInstances(ObjSet* set, const ObjPlacement* table) {
  if (table == nullptr) return;
  const int32_t a = LeadingNames(table, false), b = LeadingNames(table, true);
  // The longer column counts: three names in the first and five in the second make five instances.
  set->count = a > b ? a : b;
  RhmTexMgr_SetDir(kMapObjDir);
  // An existing array is reused at its first size, so a later call must not bring a longer table.
  if (set->items == nullptr && set->count > 0) {
    // Zeroed memory matters, because LoadSlot takes a non-null slot for a loaded model.
    set->items = static_cast<ObjInstance*>(ee::Calloc(size_t(set->count), sizeof(ObjInstance)));
    if (set->items == nullptr) set->count = 0;
  }
  if (set->items == nullptr) return;
  const bool two = myOb_TwoPlayer();
  for (int32_t i = 0; i < set->count; ++i) {
    ObjInstance& o = set->items[i];
    myOb_InitInstance(&o, i, table);
    LoadSlot(&o.model0, table[i].model0);
    LoadSlot(&o.model1, table[i].model1);
    // The second view draws its own pair of models, needed with two players only.
    if (!two) continue;
    LoadSlot(&o.model0b, table[i].model0);
    LoadSlot(&o.model1b, table[i].model1);
  }
}

void myOb_ReleaseInstances(ObjSet* set) {
  if (set->items != nullptr) {
    for (int32_t i = 0; i < set->count; ++i) {
      ObjInstance& o = set->items[i];
      for (ModelInstance** slot : {&o.model0, &o.model1, &o.model0b, &o.model1b}) MapObjLinks.model_free(slot);
    }
    ee::Free(set->items);
  }
  set->items = nullptr;
  set->count = 0;
}

bool myOb_InWindow(const ObjInstance& o) {
  const int32_t entries[4] = {ObjWindow.current[0], ObjWindow.next[0], ObjWindow.current[1],
                              ObjWindow.next[1]};
  // With two players an object in either view's window passes, whichever view is being drawn.
  return Matches(o.section, o.wide != 0, entries, myOb_TwoPlayer() ? 4 : 2);
}

void myOb_DrawInstance(ObjInstance* o) {
  if (o->visible == 0 || !myOb_InWindow(*o)) return;
  const int32_t view = ObjWindow.view;
  ModelInstance* model = view == 0 ? (o->useModel1 ? o->model1 : o->model0)
                                   : (o->useModel1 ? o->model1b : o->model0b);
  if (model == nullptr) return;
  myOb_NormalizeQuat(&o->orient);
  Mat4 m;
  myOb_QuatMatrix(&m, o->orient, o->pos);
  // Camera_TestBox is given no position, so the object's matrix has to be in place before it.
  RhmView_SetLocalWorld(reinterpret_cast<const RhmMatrix*>(&m));
  RhmView_Update();
  if (o->cullTest != 0 && Camera_TestBox(view, 0, model) == 0) return;
  RhmVu1_SelectProgram(model->animation != nullptr && model->hierarchy != nullptr ? kProgramAnimated
                                                                                   : kProgramPlain);
  // This kind is drawn without the alpha test; the depth test is the same for both.
  if (o->kind == kKindNoAlphaTest) {
    RhmState_SetTest(0, 0, 0, 0, 0, 0, 2);
  } else {
    RhmState_SetTest(1, 5, 0x80, 0, 0, 0, 2);
  }
  Model_Draw(model);
}

void myOb_DrawSet(const ObjSet& set) {
  for (int32_t i = 0; i < set.count; ++i) myOb_DrawInstance(&set.items[i]);
}

// ---- Helpers --------------------------------------------------------------------------------

bool myOb_TwoPlayer() { return MapObjLinks.play_mode() == kPlayTwoPlayer; }

int32_t myOb_IsFar(const Vec4& a, const Vec4& b, float r) {
  // Height counts too, and a distance of exactly r is not far.
  const Vec4 d{a.x - b.x, a.y - b.y, a.z - b.z, 0};
  return Vu0_Length(d) > r ? 1 : 0;
}

// With no car within the limit the result is index 0 at distance 200, so callers must check the
// distance. The last player looked at stays selected.
void myOb_FindNearestPlayer(const Vec4& pos, int32_t* index, float* distance, int32_t n) {
  *index = 0;
  *distance = kNearestStart;
  for (int32_t i = 0; i < n; ++i) {
    MapObjLinks.set_player(i);
    float car[4];
    MapObjLinks.player_car_pos(car);
    const Vec4 d{car[0] - pos.x, car[1] - pos.y, car[2] - pos.z, 0};
    const float len = Vu0_Length(d);
    // On a tie the lower index wins.
    if (len < *distance) {
      *distance = len;
      *index = i;
    }
  }
}

void myOb_PlaySe(int32_t effect, int32_t player) {
  if (MapObjLinks.current_scene() == kSceneNoEffects) return;
  // Player 1 is heard only in a two-player race, and other numbers play nothing.
  if (player == 0 || (player == 1 && myOb_TwoPlayer())) MapObjLinks.play_se(effect);
}

// The corner order decides which side the normal points to: swapping p1 and p2 flips it.
void myOb_TriangleNormal(Vec4* out, const Vec4& p0, const Vec4& p1, const Vec4& p2) {
  Vec4 a, b, c;
  Vu0_Sub(a, p1, p0);
  Vu0_Sub(b, p2, p0);
  Vu0_Cross(c, a, b);
  Vu0_Normalize(*out, c);
  out->w = 0;
}

// n must have length 1. For v (1, -1, 0) and n (0, 1, 0), k is -2 and the result is (1, 1, 0).
void myOb_Reflect(Vec4* out, const Vec4& v, const Vec4& n) {
  const float k = 2 * Vu0_Dot(v, n);
  *out = Vec4{v.x - k * n.x, v.y - k * n.y, v.z - k * n.z, v.w};
}

// The unnamed position plays no part. up must not be parallel to dir, or their cross product is
// zero and gives no side axis.
void myOb_QuatLookAt(Vec4* out, const Vec4&, const Vec4& dir, const Vec4& up) {
  Vec4 d, r0, r1, t;
  Vu0_Normalize(d, dir);
  Vu0_Cross(t, up, d);
  Vu0_Normalize(r0, t);
  Vu0_Cross(r1, d, r0);
  // T is the transpose of the basis rows r0, r1, r2 = d.
  const float T[3][3] = {{r0.x, r1.x, d.x}, {r0.y, r1.y, d.y}, {r0.z, r1.z, d.z}};
  float q[4];
  const float trace = T[0][0] + T[1][1] + T[2][2];
  // 1 + trace is four times the squared w. Identity axes give trace 3, s 2, k 0.25 and the
  // quaternion (0, 0, 0, 1).
  if (1 + trace >= 1.0f) {
    const float s = std::sqrt(1 + trace);
    const float k = 0.5f / s;
    q[3] = 0.5f * s;
    q[0] = (T[1][2] - T[2][1]) * k;
    q[1] = (T[2][0] - T[0][2]) * k;
    q[2] = (T[0][1] - T[1][0]) * k;
  } else {
    // With a negative trace w may be near zero, so the component with the largest diagonal entry
    // is worked out first and used as the divisor. j and k follow it cyclically: i 2 gives j 0 and
    // k 1.
    int32_t i = T[0][0] <= T[1][1] ? 1 : 0;
    if (T[2][2] > T[i][i]) i = 2;
    const int32_t j = (i + 1) % 3, k = (j + 1) % 3;
    const float s = 1 + T[i][i] - T[j][j] - T[k][k];
    const float root = std::sqrt(s);
    const float r = 0.5f / root;
    q[i] = 0.5f * root;
    q[3] = r * (T[j][k] - T[k][j]);
    q[j] = r * (T[i][j] + T[j][i]);
    q[k] = r * (T[i][k] + T[k][i]);
  }
  *out = Vec4{q[0], q[1], q[2], q[3]};
}

float myOb_CosLerp(float angle) { return Math_CosLerp(angle); }

Quat myOb_AxisQuat(int32_t axis, float t) {
  // sin and cos of 2 pi - t / 2: -sin(t / 2) and cos(t / 2).
  const float h = 2 * kPi - t / 2;
  const float s = Math_SinLerp(h), c = myOb_CosLerp(h);
  Quat q{0, 0, 0, c};
  (axis == 0 ? q.x : axis == 1 ? q.y : q.z) = s;
  return q;
}

// The wrapped angles are written back, so they don't grow while an object spins. The product order
// z, x, y is part of the result; another order gives another orientation.
void myOb_EulerToQuat(ObjInstance* o) {
  float a[3] = {o->angles.x, o->angles.y, o->angles.z};
  myOb_WrapAngles(a);
  o->angles.x = a[0];
  o->angles.y = a[1];
  o->angles.z = a[2];
  Quat zx, zxy;
  Quat_Mul(zx, myOb_AxisQuat(2, a[2]), myOb_AxisQuat(0, a[0]));
  Quat_Mul(zxy, zx, myOb_AxisQuat(1, a[1]));
  o->orient = Vec4{zxy.x, zxy.y, zxy.z, zxy.w};
}

float myOb_WrapAngle(float a) {
  // Works in units of 1e-7, so the angle must stay below about 214 in size to fit 32 bits. 7.0
  // becomes 70000000, the remainder is 7168148 and the result 0.7168148; 4.0 ends as -2.283185.
  const int32_t n = int32_t(a * 10000000.0f);
  const int32_t m = n % 62831852;
  a = float(m) / 10000000.0f;
  if (a > kPi) a -= 6.283185f;
  if (a < -kPi) a += 6.283185f;
  return a;
}

void myOb_WrapAngles(float* angles) {
  for (int32_t i = 0; i < 3; ++i) angles[i] = myOb_WrapAngle(angles[i]);
}

// q must have length 1. Together with the negated sine from myOb_AxisQuat, a turn t about z makes
// row 0 (cos t, sin t, 0).
void myOb_QuatMatrix(Mat4* out, const Vec4& q, const Vec4& pos) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  out->row[0] = Vec4{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 0};
  out->row[1] = Vec4{2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 0};
  out->row[2] = Vec4{2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y), 0};
  out->row[3] = Vec4{pos.x, pos.y, pos.z, 1};
}

void myOb_NormalizeQuat(Vec4* q) {
  // A zero quaternion stays zero instead of dividing by zero, and myOb_QuatMatrix then yields no
  // rotation.
  const float len = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
  *q = len > 0 ? Vec4{q->x / len, q->y / len, q->z / len, q->w / len} : Vec4{0, 0, 0, 0};
}

// Plays frames first to last on model0. Frame 0 means a fresh start, so step must not be 0, or
// each call would start over.
void myOb_Animate(ObjInstance* o, int32_t first, int32_t last, int32_t step) {
  ModelInstance* m = o->model0;
  if (m == nullptr || m->animation == nullptr || m->hierarchy == nullptr) return;
  if (o->animFrame == 0) {
    RhmAnim_SetLoop(m->animation, 0);
    RhmAnim_SetRange(m->animation, first, last);
    o->animStatus = 0;
  }
  // A finished run spends one call resetting the frame, without a new pose, and the following call
  // starts it again.
  if (o->animStatus == 2) {
    o->animFrame = 0;
    return;
  }
  o->animFrame += step;
  o->animStatus = RhmAnim_Update(m->animation, m->hierarchy, o->animFrame);
  RhmHrchy_Update(m->hierarchy);
  Model_ApplyNodes(m);
}
