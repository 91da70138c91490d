// Car models, drawing: the cars of the one-screen and split-screen races, their effects, skid
// marks and shadows, the zone view, the level of detail, and the race draw's car slots.
#include <algorithm>
#include <cstring>

#include "racer/qdx/rhm/rhm_light.h"
#include "racer/qdx/rhm/rhm_obj.h"
#include "racer/qdx/rhm/rhm_screen.h"
#include "racer/qdx/rhm/rhm_state.h"
#include "racer/qdx/rhm/rhm_view.h"
#include "racer/qdx/rhm/rhm_vu1.h"
#include "racer/race/car_model.h"
#include "racer/race/car_trail.h"
#include "racer/race/race_light.h"

namespace {

// These numbers go straight to RhmVu1_SelectProgram. A selected program stays in force until the
// next selection, so each drawing helper selects its own before Model_Draw.
constexpr int8_t kProgramZone = 0, kProgramPlain = 1, kProgramSkinned = 6, kProgramPaint = 14,
                 kProgramReflection = 16;
constexpr float kReflectionParams[3] = {0.03f, 1.0f, 1.0f};
constexpr float kLodLimits[2][4] = {{12500, 12500, 12500, 18750}, {12500, 12500, 12500, 22500}};
constexpr float kLodFar = 108, kLodNear = 72;
constexpr int32_t kZoneSize = 128;
constexpr float kZoneScale = 50, kZoneLift = 5;
constexpr uint32_t kAllWheels = 0xf;

// The test state that the helpers below leave behind. Zone overlay, brake lights, shadow and zone
// view each change the test and must end here, or the next model would be drawn with their
// settings.
void NormalTest() { RhmState_SetTest(1, 5, 0x80, 0, 0, 0, 2); }

// Draws with a program; a null model is not drawn.
void DrawWith(int8_t program, ModelInstance* model) {
  if (model == nullptr) return;
  RhmVu1_SelectProgram(program);
  Model_Draw(model);
}

// The car's matrix without its position. Products made from it keep the origin fixed, so the
// caller can write the final translation row afterwards.
Mat4 Rotation(const CarRecord* car) {
  Mat4 r = car->matrix;
  r.row[3] = Vec4{0, 0, 0, 1};
  return r;
}

// B = T x M.
Mat4 BodyMatrix(const CarRecord* car) {
  // The second argument of Vu0_MulMatrix acts on the model first: the tilt is applied in the car's
  // own frame, then the car's matrix carries it into the world.
  Mat4 b;
  Vu0_MulMatrix(b, car->matrix, car->tiltMatrix);
  return b;
}

// Rows RotZ(-a) x T x R, translation position - p . (T x R).
Mat4 PivotMatrix(const CarRecord* car, const Vec4& pivot, float angle) {
  Mat4 tr, id, rz, out;
  Vu0_MulMatrix(tr, Rotation(car), car->tiltMatrix);
  Mat4_Identity(id);
  Mat4_RotZ(rz, id, -angle);
  Vu0_MulMatrix(out, tr, rz);
  // The position is put in only after the rotation products. CarEffect_PlaceOffset needs the
  // tilted rows and the car's position in one matrix to place the pivot, and the turned matrix
  // takes just the resulting point.
  tr.row[3] = car->matrix.row[3];
  out.row[3] = CarEffect_PlaceOffset(tr, pivot);
  return out;
}

// Rows RotX(spin) x RotY(steer) x R (RotY for the steered wheels 0 and 1 only), translation
// position - hub . R. The wheels do not take the tilt.
Mat4 WheelMatrix(const CarRecord* car, int32_t wheel) {
  Mat4 s, out;
  Mat4_Identity(s);
  // Spin comes before steer so that the wheel turns about its own axle and the axle then swings
  // with the steering. The other way round, a steered wheel would roll about the car's axis and
  // wobble.
  Mat4_RotX(s, s, car->wheels[wheel].spinAngle);
  if (wheel < 2) Mat4_RotY(s, s, car->wheels[wheel].steerAngle);
  Vu0_MulMatrix(out, Rotation(car), s);
  out.row[3] = CarEffect_PlaceOffset(car->matrix, car->wheelHubs[wheel]);
  return out;
}

void DrawWheels(const CarRecord* car, ModelInstance* const* wheels, int32_t count, uint32_t mask) {
  RhmVu1_SelectProgram(kProgramPaint);
  for (int32_t w = 0; w < count; ++w) {
    // A wheel is skipped when its mask bit is clear or its model is null. With mask 0xd, for
    // example, bit 1 is clear and wheel 1 is left out.
    if ((mask & (1u << w)) == 0 || wheels[w] == nullptr) continue;
    Model_SetLocalWorld(WheelMatrix(car, w));
    Model_Draw(wheels[w]);
  }
}

// The body matrix, and for a player car the lights in its body colour.
void BodyAndLights(const CarRecord* car) {
  // The matrix set here stays current for the body, its overlays, the brake lights and, in the
  // split screen, the far model. None of them sets its own, so they must be drawn before a wheel,
  // needle or steering wheel replaces it.
  Model_SetLocalWorld(BodyMatrix(car));
  uint8_t c[4];
  for (int i = 0; i < 4; ++i) c[i] = uint8_t(int32_t(car->bodyColour[i]));
  for (int32_t light = 0; light < 3; ++light) Light_SetColor(light, c);
  Light_Apply();
  RhmLight_Update();
  RhmColor_Send();
}

// The flight and zone-code tests are the same as in CarModel_RenderZoneView, so the overlay goes
// away under the conditions that stop its picture from being refreshed there.
bool ShowsZone(const CarModelEntry& e, ModelInstance* overlay) {
  return overlay != nullptr && e.car->controlState != kCarInFlight && e.zoneTarget != nullptr &&
         e.car->zoneCode != 0;
}

void DrawZone(const CarModelEntry& e, ModelInstance* overlay, uint8_t afail) {
  if (!ShowsZone(e, overlay)) return;
  RhmVu1_SelectProgram(kProgramZone);
  RhmState_SetTest(1, 6, 0, afail, 0, 0, 2);
  Model_Draw(overlay);
  NormalTest();
}

void DrawReflection(const CarModelEntry& e, ModelInstance* overlay) {
  // The part count is checked because the code below takes parts[0] without a further test.
  if (e.reflectionTexture == nullptr || overlay == nullptr || overlay->partCount == 0) return;
  RhmVu1_SelectProgram(kProgramReflection);
  ModelPart& first = overlay->parts[0];
  if (first.object != nullptr) {
    // The three floats go in 4 bytes past the start of the parameter slot, filling bytes 4 to 15.
    // The first word keeps its value.
    std::memcpy(reinterpret_cast<uint8_t*>(&first.object->staging[kRhmObjParam]) + 4,
                kReflectionParams, sizeof kReflectionParams);
  }
  RhmState_SetBlend(1);
  // The texture is assigned at every draw because the entry only borrows it and
  // CarModel_SetReflection can change it. Only the first part receives it.
  first.drawTexture = e.reflectionTexture;
  Model_Draw(overlay);
  RhmState_SetBlend(0);
}

void DrawBrakeLights(const CarModelEntry& e, ModelInstance* lights) {
  // Written as a negated comparison, the test also rejects a level that is not a number. At level
  // 0 the lights would be fully transparent, so the draw is saved.
  if (lights == nullptr || !(e.brakeLevel > 0.0f)) return;
  RhmVu1_SelectProgram(kProgramPlain);
  RhmState_SetBlend(1);
  RhmState_SetTest(1, 0, 0, 3, 0, 0, 2);
  Model_Draw(lights);
  RhmState_SetBlend(0);
  NormalTest();
}

Vec4 NegX(Vec4 v) {
  v.x = -v.x;
  return v;
}

// The effects of a car: each running kind at its place on the car.
void DrawEffects(CarModelEntry& e, bool instances) {
  CarRecord* car = e.car;
  CarEffectRecord* fx = &e.effects;
  // A model number outside the table falls back to row 0, as in CarModel_SetEntry, so the lookup
  // stays within bounds.
  const CarModelDrawTable& t = CarModelDrawTables[e.model >= 0 && e.model < kCarModels ? e.model : 0];
  for (int32_t k = 0; k < kCarEffectKinds; ++k) {
    // A car holds only the kinds that LoadEffects gave it. A computer car has just kind 7, so the
    // other kinds end here for it.
    if (CarEffect_HasKind(fx, k) == 0 || CarEffect_IsRunning(fx, k) == 0) continue;
    Mat4 m = car->matrix;
    Vec4 left{0, 0, 0, 0}, right{0, 0, 0, 0};
    switch (k) {
      case kCarEffectExhaust:
        // The exhaust is fixed to the tilting body and so takes the body matrix. The other kinds
        // keep the car's untilted matrix.
        m = BodyMatrix(car);
        left = t.exhaust;
        right = NegX(t.exhaust);
        break;
      case kCarEffectSmoke:
      case kCarEffectSmokeLate:
        left = t.smoke;
        right = NegX(t.smoke);
        fx->drift = car->travel;
        break;
      case kCarEffectFrontScrape:
        left = kCarFrontScrape;
        right = NegX(kCarFrontScrape);
        break;
      case kCarEffectRearScrape:
        left = kCarRearScrape;
        right = NegX(kCarRearScrape);
        break;
      case kCarEffectGrass:
      case kCarEffectSand:
        left = car->wheelHubs[2];
        right = car->wheelHubs[3];
        // With y at 0 the dust starts level with the car's position and not at hub height; x and z
        // still come from the hubs of wheels 2 and 3.
        left.y = right.y = 0;
        break;
      default:  // the speed streaks: side 0 only
        left = Vec4{0, 0, car->wheelHubs[2].z, 0};
        break;
    }
    // DrawA serves a car seen in the other player's viewport, where the effect instances made by
    // CarModel_CreateInstances are needed. DrawB serves the car's own viewport and the one-screen
    // race.
    if (instances) {
      CarEffect_DrawA(fx, m, left, right, k);
    } else {
      CarEffect_DrawB(fx, m, left, right, k);
    }
  }
}

void DrawPlayerOneScreen(CarModelEntry& e) {
  const CarRecord* car = e.car;
  BodyAndLights(car);
  // The cockpit branch draws everything that uses the body matrix first, then the needle, steering
  // wheel and wheels, each with its own matrix. It returns before the brake lights and effects,
  // which belong to the outside set.
  if (e.viewShown == 0) {
    DrawWith(kProgramPaint, e.cockpit);
    DrawZone(e, e.cockpitZone, 1);
    DrawReflection(e, e.cockpitReflection);
    if (e.needle != nullptr) {
      Model_SetLocalWorld(PivotMatrix(car, e.needlePivot, e.needleAngle));
      DrawWith(kProgramPlain, e.needle);
    }
    ModelInstance* sw = e.steeringWheel;
    // The skinned program poses the model along its hierarchy from the animation, so a steering
    // wheel lacking either is left out.
    if (sw != nullptr && sw->animation != nullptr && sw->hierarchy != nullptr) {
      Model_SetLocalWorld(PivotMatrix(car, e.steeringPivot, e.steeringAngle));
      DrawWith(kProgramSkinned, sw);
    }
    DrawWheels(car, e.wheels, 2, e.wheelMask);
    return;
  }
  DrawWith(kProgramPaint, e.body);
  DrawZone(e, e.bodyZone, 3);
  DrawReflection(e, e.bodyReflection);
  DrawBrakeLights(e, e.brakeLights);
  DrawWheels(car, e.wheels, kCarWheels, e.wheelMask);
  DrawEffects(e, false);
}

Vec4 CameraPosition() {
  RhmMatrix camera;
  RhmView_GetCamera(&camera);
  const RhmVec4& p = camera.row[3];
  return Vec4{p.x, p.y, p.z, p.w};
}

// Null when no player car has its record yet; the callers then draw or set nothing.
CarModelEntry* FirstPlayer(CarModelSet* set) {
  for (int32_t i = 0; i < set->count; ++i) {
    if (set->entries[i].kind == kCarPlayer && set->entries[i].car != nullptr) return &set->entries[i];
  }
  return nullptr;
}

// Shadow rows in the car's frame: the projection along the light onto the car's ground plane.
Mat4 ShadowProjection(const CarRecord* car, const Mat4& r) {
  RhmVec4 d;
  RhmLight_GetDirection(0, &d);
  // The light's direction, with y turned over and made unit length, is expressed in the car's
  // frame by its dot product with each row of the rotation.
  Vec4 l{d.x, -d.y, d.z, 0}, lc;
  Vu0_Normalize(l, l);
  lc = Vec4{Vu0_Dot(l, r.row[0]), Vu0_Dot(l, r.row[1]), Vu0_Dot(l, r.row[2]), 0};
  Vec4 n{0, 1, 0, 0};
  // On the ground the plane's normal is the car's own down axis. In flight it is the world's y
  // axis seen from the car, that is, the y of each row, so the shadow lies level however the car
  // pitches or rolls.
  if (car->controlState == kCarInFlight) n = Vec4{r.row[0].y, r.row[1].y, r.row[2].y, 0};
  const float dot = Vu0_Dot(n, lc);
  const float nc[3] = {n.x, n.y, n.z};
  Mat4 p;
  for (int32_t i = 0; i < 3; ++i) {
    // Row i is the unit axis minus (n[i] / n.l) times the light, which removes the part along the
    // normal. With n = (0, 1, 0) and light (0.6, 0.8, 0) the factor for row 1 is 1.25, giving
    // (-0.75, 0, 0): no height is left. Normalising then makes it (-1, 0, 0), so the row keeps its
    // direction but not its length.
    const float k = Vu0_Div(nc[i], dot);
    Vec4 row{i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f, 0};
    row.x -= k * lc.x;
    row.y -= k * lc.y;
    row.z -= k * lc.z;
    Vu0_Normalize(p.row[i], row);
  }
  p.row[3] = Vec4{0, 0, 0, 1};
  return p;
}

// The shadow's shrink with the height of a jump: min(1, 1 / |position - collision position|).
float FlightScale(const CarRecord* car) {
  Vec4 d;
  Vu0_Sub(d, car->matrix.row[3], car->collisionPosition);
  // A car 4 units from its collision position gets scale 0.25. At 0.5 units the quotient is 2 and
  // is cut to 1, so the shadow never outgrows its modelled size.
  return std::min(1.0f, Vu0_Div(1.0f, Vu0_Length(d)));
}

Vec4 GroundPoint(const CarRecord* car) {
  // The collision position keeps the shadow on the ground while the car is in the air. As a
  // translation row it needs w = 1, whatever the record holds there.
  Vec4 p = car->collisionPosition;
  p.w = 1;
  return p;
}

void DrawShadow(ModelInstance* shadow, const Mat4& w, uint8_t date, uint8_t datm) {
  Model_SetLocalWorld(w);
  RhmVu1_SelectProgram(kProgramPlain);
  RhmState_SetBlend(0);
  // The one-screen shadow passes 1, 1 for date and datm and the split-screen one 0, 0. NormalTest
  // sets both back to 0 afterwards.
  RhmState_SetTest(1, 0, 0, 1, date, datm, 1);
  Model_Draw(shadow);
  NormalTest();
}

}  // namespace

// Limits are exclusive, so a distance exactly on one counts as nearer. At 8 units (64) the level
// is 0, at 10 units (100) it is 1, and at 20 units (400) it is 1 in one screen and 2 in the split
// screen. At 120 units (14400) the car is gone except in view 3. Masking the view with 3 keeps the
// table index in range.
int32_t CarModel_SelectLod(const Vec4& camera, const Vec4& car, uint32_t split, int32_t view) {
  const float dx = camera.x - car.x, dy = camera.y - car.y, dz = camera.z - car.z;
  const float d2 = dx * dx + dy * dy + dz * dz;
  if (d2 > kLodLimits[split != 0 ? 1 : 0][view & 3]) return -1;
  if (d2 > kLodFar) return split != 0 ? 2 : 1;
  if (d2 > kLodNear) return 1;
  return 0;
}

void CarModel_Draw(CarModelSet* set, int32_t n, int32_t specialA, int32_t specialB) {
  if (set == nullptr || n <= 0) return;
  const CarModelEntry* first = FirstPlayer(set);
  if (first == nullptr) return;
  const int32_t s = first->section;
  const int32_t view = first->car->view;
  int32_t visible[4];
  // The list runs two sections ahead, one ahead, own, one behind, in the driving direction. With n
  // = 10 and s = 0 it is 2, 1, 0, 9 forwards and 8, 9, 0, 1 in reverse. Adding n before the
  // remainder keeps the index from going negative at the start of the course.
  if (first->reverse == 0) {
    const int32_t v[4] = {(s + 2) % n, (s + 1) % n, s, (s + n - 1) % n};
    std::copy(v, v + 4, visible);
  } else {
    const int32_t v[4] = {(s + n - 2) % n, (s + n - 1) % n, s, (s + 1) % n};
    std::copy(v, v + 4, visible);
  }
  // Inside the special stretch the section test is waived for every computer car, but the distance
  // limit still applies. Either end at -1 turns this off.
  const bool special = specialA != -1 && specialB != -1 && specialA <= s && s <= specialB;
  for (int32_t i = 0; i < set->count; ++i) {
    CarModelEntry& e = set->entries[i];
    if (e.car == nullptr) continue;
    if (e.kind == kCarPlayer) {
      DrawPlayerOneScreen(e);
      continue;
    }
    const bool shown = std::find(visible, visible + 4, e.section) != visible + 4;
    if (!shown && !special) continue;
    const int32_t level = CarModel_SelectLod(CameraPosition(), e.car->matrix.row[3], set->split, view);
    if (level < 0) continue;
    Model_SetLocalWorld(BodyMatrix(e.car));
    DrawWith(kProgramPlain, e.farModels[level]);
    // The first two entries of the list are the sections ahead. On a course of four or more
    // sections, a computer car beside or behind the player is therefore drawn without effects.
    if (level < 2 && (e.section == visible[0] || e.section == visible[1])) DrawEffects(e, false);
  }
}

void CarModel_DrawSplit(CarModelSet* set, int32_t viewport) {
  if (set == nullptr) return;
  for (int32_t i = 0; i < set->count; ++i) {
    CarModelEntry& e = set->entries[i];
    const CarRecord* car = e.car;
    if (e.kind != kCarPlayer || car == nullptr) continue;
    BodyAndLights(car);
    // Each player car is visited once per viewport: in full in its own, and as a far model with
    // clones in the other.
    if (e.screen == viewport) {
      if (e.viewShown == 0) {
        DrawWith(kProgramPaint, e.cockpit);
        if (e.steeringWheel != nullptr) {
          Model_SetLocalWorld(PivotMatrix(car, e.steeringPivot, e.steeringAngle));
          DrawWith(kProgramPlain, e.steeringWheel);
        }
        DrawWheels(car, e.wheels, kCarWheels, kAllWheels);
        continue;  // no effects in the own cockpit
      }
      DrawWith(kProgramPaint, e.body);
      DrawBrakeLights(e, e.brakeLights);
      DrawWheels(car, e.wheels, kCarWheels, kAllWheels);
      DrawEffects(e, false);
      continue;
    }
    // The camera is read at the moment of drawing, so this viewport's camera must already be set.
    const int32_t level = CarModel_SelectLod(CameraPosition(), car->matrix.row[3], set->split, car->view);
    if (level < 0) continue;
    DrawWith(level == 0 ? kProgramPaint : kProgramPlain, e.farModels[level]);
    DrawBrakeLights(e, e.brakeLightsClone);
    // Only the nearest far model gets separate wheels and the paint program. They come after the
    // brake lights because they replace the body matrix.
    if (level == 0) DrawWheels(car, e.wheelClones, kCarWheels, kAllWheels);
    DrawEffects(e, true);
  }
}

void CarModel_DrawTrails(CarModelSet* set) {
  if (set == nullptr) return;
  for (int32_t i = 0; i < set->count; ++i) {
    CarModelEntry& e = set->entries[i];
    const CarRecord* car = e.car;
    if (e.kind != kCarPlayer || car == nullptr) continue;
    if (e.viewShown != 0) Trail_Draw(car->player);
    // One missing wheel removes the shadow. Only the low four bits count, since the mask starts
    // with all 32 set.
    if ((e.wheelMask & kAllWheels) != kAllWheels || e.shadow == nullptr) continue;
    const Mat4 r = Rotation(car);
    Mat4 w;
    // The projection works in the car's frame, so it comes first and the rotation then takes the
    // flattened rows into the world.
    Vu0_MulMatrix(w, r, ShadowProjection(car, r));
    if (car->controlState == kCarInFlight) {
      const float s = FlightScale(car);
      for (int32_t k = 0; k < 3; ++k) Vu0_Scale(w.row[k], w.row[k], s);
    }
    w.row[3] = GroundPoint(car);
    DrawShadow(e.shadow, w, 1, 1);
  }
}

void CarModel_DrawTrailsSplit(CarModelSet* set, int32_t viewport) {
  if (set == nullptr) return;
  for (int32_t i = 0; i < set->count; ++i) {
    CarModelEntry& e = set->entries[i];
    const CarRecord* car = e.car;
    if (e.kind != kCarPlayer || car == nullptr || e.screen != viewport) continue;
    if (e.viewShown != 0) Trail_Draw(car->player);
    if (e.shadow == nullptr) continue;
    Mat4 w = Rotation(car);
    if (car->controlState == kCarInFlight) {
      const float s = FlightScale(car);
      // In flight the shadow's frame is rebuilt on the landing surface: its row becomes the down
      // axis, down x heading gives right, and right x down gives a heading that lies in the
      // surface. The car's own heading may point out of it.
      w.row[1] = car->landingRows[0];
      Vu0_Cross(w.row[0], w.row[1], car->matrix.row[2]);
      Vu0_Normalize(w.row[0], w.row[0]);
      Vu0_Cross(w.row[2], w.row[0], w.row[1]);
      Vu0_Normalize(w.row[2], w.row[2]);
      for (int32_t k = 0; k < 3; ++k) Vu0_Scale(w.row[k], w.row[k], s);
    }
    w.row[3] = GroundPoint(car);
    DrawShadow(e.shadow, w, 0, 0);
  }
}

void CarModel_RenderZoneView(CarModelSet* set, int32_t index, RhmTexture* colourTarget,
                             RhmTexture* depthTarget, ModelInstance* sectionModel) {
  if (set == nullptr || index < 0 || index >= set->count) return;
  CarModelEntry& e = set->entries[index];
  const CarRecord* car = e.car;
  if (e.kind != kCarPlayer || car == nullptr) return;
  // The old count decides, after the new one is stored: 0 skips the frame, 1 and 2 render, then it
  // starts again at 0. Leaving the zone resets it, so each stay begins with a skipped frame.
  const int32_t old = e.zoneCounter;
  e.zoneCounter = (old + 1) % 3;
  if (e.zoneTarget == nullptr || sectionModel == nullptr || car->controlState == kCarInFlight ||
      car->zoneCode == 0) {
    e.zoneCounter = 0;
    return;
  }
  if (old == 0) return;
  RhmScreenInfo kept;
  RhmScreen_GetInfo(&kept);
  RhmState_SetBlend(0);
  RhmTex_LockTarget(e.zoneTarget, 1);
  RhmTex_Bind(e.zoneTarget, 0);
  RhmTex_Bind(nullptr, 1);
  RhmTarget_Set(e.zoneTarget, nullptr);
  const uint8_t black[4] = {0, 0, 0, 0};
  RhmScreen_Clear(black, 0, 1);
  RhmState_SetClamp(0, 0);
  RhmState_SetTest(1, 0, 0, 1, 0, 0, 1);
  RhmMatrix camera;
  RhmView_GetCamera(&camera);
  RhmScreen_SetViewport(0, 0, kZoneSize, kZoneSize);
  const Mat4& m = car->matrix;
  Vec4 eye;
  Vu0_Scale(eye, m.row[1], kZoneLift);
  Vu0_Sub(eye, m.row[3], eye);
  // The eye lies 5 units above the car and is multiplied by 50 because the section model is scaled
  // by 50 too. A car at (10, 0, 0) with down (0, 1, 0) gives the eye (500, -250, 0).
  Vu0_Scale(eye, eye, kZoneScale);
  // These are the car's axes turned a quarter about its right axis: down takes the heading's row,
  // so the view goes straight down on the car. The minus on the heading keeps the handedness.
  const RhmVec4 rows[4] = {{m.row[0].x, m.row[0].y, m.row[0].z, m.row[0].w},
                           {-m.row[2].x, -m.row[2].y, -m.row[2].z, -m.row[2].w},
                           {m.row[1].x, m.row[1].y, m.row[1].z, m.row[1].w},
                           {eye.x, eye.y, eye.z, 1}};
  RhmView_SetCamera(rows);
  const RhmMatrix scaled = {{{kZoneScale, 0, 0, 0}, {0, kZoneScale, 0, 0}, {0, 0, kZoneScale, 0}, {0, 0, 0, 1}}};
  RhmView_SetLocalWorld(&scaled);
  RhmView_Update();
  RhmState_SetTest(1, 0, 0, 1, 0, 0, 1);
  DrawWith(kProgramPlain, sectionModel);
  NormalTest();
  // Camera, viewport and targets are put back for the caller, who passes in the targets for this
  // purpose. The local-world matrix is not, so the next model must set its own.
  RhmView_SetCamera(camera.row);
  RhmScreen_SetViewport(kept.viewportX, kept.viewportY, kept.viewportWidth, kept.viewportHeight);
  RhmTex_Bind(nullptr, 1);
  RhmTarget_Reset();
  RhmTarget_Set(colourTarget, depthTarget);
  NormalTest();
  RhmTex_LockTarget(e.zoneTarget, 1);
  RhmTex_Bind(nullptr, 1);
}

// ---- The race draw's car slots ----------------------------------------------------------------

void CarModel_DrawEnvironment(void* set, RhmTexture* colourTarget, RhmTexture* depthTarget,
                              ModelInstance* sectionModel) {
  CarModelSet* s = static_cast<CarModelSet*>(set);
  if (s == nullptr) return;
  const CarModelEntry* first = FirstPlayer(s);
  // The stored index is used as the array position, so entries must have been filled through
  // CarModel_SetEntry.
  if (first != nullptr) CarModel_RenderZoneView(s, first->index, colourTarget, depthTarget, sectionModel);
}

void CarModel_SetCourseTarget(void* set, RhmTexture* target) {
  CarModelSet* s = static_cast<CarModelSet*>(set);
  if (s == nullptr) return;
  const CarModelEntry* first = FirstPlayer(s);
  if (first != nullptr) CarModel_SetReflection(s, first->index, target);
}

// The slot functions only cast. The pointer must really be a CarModelSet, since static_cast checks
// nothing; null passes through and is turned away by the function called.
void CarModel_DrawTrailsSlot(void* set) { CarModel_DrawTrails(static_cast<CarModelSet*>(set)); }

void CarModel_DrawSlot(void* set, int32_t sectionCount, int32_t specialA, int32_t specialB) {
  CarModel_Draw(static_cast<CarModelSet*>(set), sectionCount, specialA, specialB);
}

void CarModel_DrawTrailsSplitSlot(void* set, int32_t viewport) {
  CarModel_DrawTrailsSplit(static_cast<CarModelSet*>(set), viewport);
}

void CarModel_DrawSplitSlot(void* set, int32_t viewport) {
  CarModel_DrawSplit(static_cast<CarModelSet*>(set), viewport);
}
