// Car models, per frame: the effects a car's state triggers, the needle, the view shown, the
// skid marks, the brake lights and the driver's hands.
#include <cmath>

#include "racer/qdx/rhm/rhm_anim.h"
#include "racer/qdx/rhm/rhm_hrchy.h"
#include "racer/race/camera.h"
#include "racer/race/car_model.h"
#include "racer/race/car_trail.h"
#include "racer/race/model_material.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kSpeedEffectLow = 1.2f, kSpeedEffectHigh = 1.215f;
constexpr float kScrapeSpeed = 0.1f;
constexpr float kScrapeFacing = 0.5f;
constexpr float kRearSpin = 0.025f;
constexpr float kGearBand = 0.07f;
constexpr float kStraight = 0.98f;  // heading . travel above this: no drift
constexpr float kNeedleFull = 4.712389f;
constexpr float kNeedleLow = 6000.0f, kNeedleRange = 12000.0f, kNeedleTop = 18000.0f;
constexpr float kCockpitBlend = 0.85f;
constexpr float kSkidBrake = 0.3f;
constexpr float kSkidLift = -0.03f;
constexpr float kBrakeApproach = 0.35f;
constexpr float kBrakeOff = 0.01f;
constexpr int32_t kGroundGrass = 2, kGroundSand = 3;
constexpr int32_t kRaceFinished = 2;
constexpr int32_t kHandStopped = 2;
constexpr int32_t kHandStep = 3;
constexpr uint8_t kSmokeHeld = 1, kSmokeReleased = 2;

// Hand-animation key ranges by (previous shift key, shift key).
void HandRange(int32_t k0, int32_t k, int32_t* first, int32_t* last) {
  *first = *last = 0;
  // Pairs outside these four keep the range 0 to 0, as in a direct change from 1 to 2.
  if (k0 == 0 && k == 1) *first = 0, *last = 1;
  if (k0 == 0 && k == 2) *first = 2, *last = 3;
  if (k0 == 1 && k == 0) *first = 1, *last = 2;
  if (k0 == 2 && k == 0) *first = 3, *last = 4;
}

// For unit vectors this is the cosine of the angle between heading and travel, so a smaller value
// means more drift; 0.98 is about 11.5 degrees.
float Drift(const CarRecord* car) { return Vu0_Dot(car->matrix.row[2], car->travel); }

void TriggerPlayerEffects(CarEffectRecord* fx, const CarRecord* car) {
  if (car->speed >= kScrapeSpeed) {
    for (int32_t i = 0; i < kCarWheels; ++i) {
      const float f = car->wheels[i].wallFacing;
      // Exactly zero is skipped, and so is anything above 0.5; a negative value passes and
      // triggers the scrape.
      if (f == 0.0f || f > kScrapeFacing) continue;
      if (i < 2) {
        CarEffect_Trigger(fx, kCarEffectFrontScrape, i);
      } else {
        CarEffect_Trigger(fx, kCarEffectRearScrape, i - 2);
      }
    }
  }
  const float top = car->handling.gearTop[car->gear % kCarGears];
  // Here top belongs to the gear just entered. With gearMode 1 any downshift fires; otherwise the
  // car must still be at or above that top, as when dropping at speed 0.80 into a gear whose top
  // is 0.754.
  if (car->gear < car->previousGear && (car->gearMode == 1 || car->speed >= top)) {
    CarEffect_Trigger(fx, kCarEffectExhaust, 0);
    CarEffect_Trigger(fx, kCarEffectExhaust, 1);
  }
  // Equivalent to spinStep >= 0.025 - pi, about -3.117: only a step closer to -pi than that, or
  // beyond it, throws up no sand or grass.
  if (kPi + car->wheels[2].spinStep >= kRearSpin) {
    for (int32_t side = 0; side < 2; ++side) {
      const int32_t ground = car->groundKind[2 + side];
      if (ground == kGroundSand) CarEffect_Trigger(fx, kCarEffectSand, side);
      if (ground == kGroundGrass) CarEffect_Trigger(fx, kCarEffectGrass, side);
    }
  }
  // The band is the last 0.07 below the gear's top, so a top of 0.384 gives 0.314 to 0.384. First
  // gear smokes there without drift; the other gears need it.
  if (top - kGearBand <= car->speed && car->speed <= top && (Drift(car) <= kStraight || car->gear == 1)) {
    CarEffect_Trigger(fx, kCarEffectSmoke, 0);
    CarEffect_Trigger(fx, kCarEffectSmoke, 1);
    CarEffect_Trigger(fx, kCarEffectSmokeLate, 0);
    CarEffect_Trigger(fx, kCarEffectSmokeLate, 1);
  } else {
    // Out of the band the held smoke is let go: it grows to its last frame and fades.
    for (CarEffect& e : fx->entries[kCarEffectSmoke]) {
      if (e.state != 0 && e.stage == kSmokeHeld) e.stage = kSmokeReleased;
    }
  }
}

// Zero up to 6000, then linear to three quarters of a turn at 18000, wrapped so the result never
// exceeds pi. At 12000 the angle is 2.356; at 15000 it is 3.534, which wraps to -2.749.
float NeedleAngle(float rpm) {
  float a = 0.0f;
  if (rpm >= kNeedleTop) {
    a = kNeedleFull;
  } else if (rpm - kNeedleLow > 0.0f) {
    a = (rpm - kNeedleLow) / kNeedleRange * kNeedleFull;
  }
  if (a > kPi) a -= 2.0f * kPi;
  return a;
}

// A non-zero view takes effect at once. View 0 waits until the camera blend reaches 0.85, and
// until then viewShown keeps its last value, so the model does not switch before the camera has
// nearly arrived.
void UpdateView(CarModelEntry& e, const CarRecord* car) {
  if (car->view != 0) {
    e.viewShown = car->view;
  } else if (CarModelLinks.race_status(car) == kRaceFinished) {
    e.viewShown = 1;
  } else if (Camera_GetBlend(car->camera) >= kCockpitBlend) {
    e.viewShown = 0;
  }
}

void AddSkidMarks(const CarModelEntry& e, const CarRecord* car) {
  if (car->controlState == kCarInFlight || !(car->speed > 0.0f) || e.viewShown == 0) return;
  const bool sliding = Drift(car) <= kStraight || car->controlState == kCarSpinning;
  const bool braking = car->brake >= kSkidBrake && car->throttle == 0.0f;
  if (!sliding && !braking) return;
  Mat4 rotation = car->matrix;
  // Only the orientation is handed to the trail here; the position travels separately in point, so
  // the translation row is reset.
  rotation.row[3] = Vec4{0, 0, 0, 1};
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t w = 2 + side;
    if (car->wheels[w].contact == 0) continue;
    const Vec4& c = car->wheelContacts[w];
    Vec4 point = CarEffect_PlaceOffset(car->matrix, Vec4{c.x, 0, c.z, 0});
    point.y += kSkidLift;
    Trail_AddPoint(car->player, side, point, rotation, car->wheelRadius);
  }
}

void UpdateBrakeLights(CarModelEntry& e, const CarRecord* car) {
  if (e.brakeLights == nullptr) return;
  if (car->brake > 0.0f) {
    // Each frame closes 35% of the remaining gap, so from dark the level reaches 0.35, 0.5775 and
    // then about 0.725 of full.
    e.brakeLevel += kBrakeApproach * (kCarBrakeLightFull - e.brakeLevel);
    Model_SetAlpha(e.brakeLights, e.brakeLevel);
  } else if (e.brakeLevel <= kBrakeOff) {
    e.brakeLevel = 0.0f;
  } else {
    e.brakeLevel += kBrakeApproach * (0.0f - e.brakeLevel);
    Model_SetAlpha(e.brakeLights, e.brakeLevel);
  }
}

void UpdateHands(CarModelEntry& e, const CarRecord* car) {
  ModelInstance* wheel = e.steeringWheel;
  if (wheel == nullptr || wheel->animation == nullptr || wheel->hierarchy == nullptr) return;
  const int32_t k = car->shiftKey, k0 = car->previousShiftKey;
  // A key change restarts the animation even if the previous one is still running, and clearing
  // handState lets the update below run again after a stop.
  if (k != k0) {
    int32_t first = 0, last = 0;
    HandRange(k0, k, &first, &last);
    e.handTime = 1;
    RhmAnim_SetLoop(wheel->animation, 1);
    RhmAnim_SetRange(wheel->animation, first, last);
    e.handState = 0;
  }
  if (e.handState != kHandStopped) {
    e.handState = RhmAnim_Update(wheel->animation, wheel->hierarchy, e.handTime);
    RhmHrchy_Update(wheel->hierarchy);
    Model_ApplyNodes(wheel);
    e.handTime += kHandStep;
  } else {
    e.handTime = 0;
  }
}

}  // namespace

// Order matters for a player car: triggers come before CarEffect_Animate so new effects advance in
// the same frame, and UpdateView comes before the skid marks and hands because both depend on
// viewShown. Other cars stop after their effects are animated.
void CarModel_UpdateEffects(CarModelSet* set, int32_t index, CarRecord* car) {
  if (set == nullptr || car == nullptr || index < 0 || index >= set->count) return;
  CarModelEntry& e = set->entries[index];
  e.section = car->section;
  e.sectionEntry = car->sectionEntry;
  e.reverse = car->courseDirection < 0.0f ? 1 : 0;
  const bool player = car->kind == kCarPlayer;
  if (kSpeedEffectLow <= car->speed && car->speed < kSpeedEffectHigh) {
    CarEffect_Trigger(&e.effects, player ? kCarEffectSpeed : kCarEffectSpeedComputer, 0);
  }
  if (player) TriggerPlayerEffects(&e.effects, car);
  CarEffect_Animate(&e.effects, car->speed);
  if (!player) return;
  e.needleAngle = NeedleAngle(car->engineSpeed);
  UpdateView(e, car);
  e.steeringAngle = car->steerDisplay;
  AddSkidMarks(e, car);
  Trail_Update(car->player);
  UpdateBrakeLights(e, car);
  if (set->split == 0 && e.viewShown == 0) UpdateHands(e, car);
}

// The override comes after the whole update, so skid marks and hands in this call still follow the
// view that UpdateView chose.
void CarModel_UpdateEffectsExterior(CarModelSet* set, int32_t index, CarRecord* car) {
  CarModel_UpdateEffects(set, index, car);
  if (set != nullptr && index >= 0 && index < set->count) set->entries[index].viewShown = 1;
}

void CarModel_ResetEffects(CarModelSet* set) {
  if (set == nullptr) return;
  for (int32_t i = 0; i < set->count; ++i) {
    CarModelEntry& e = set->entries[i];
    CarEffect_Reset(&e.effects);
    if (e.kind != kCarPlayer) continue;
    // An entry without a car falls back to its screen number, so its trails can still be cleared.
    const int32_t player = e.car != nullptr ? e.car->player : e.screen;
    Trail_Reset(player, 0);
    Trail_Reset(player, 1);
  }
}

void CarModel_SetReflection(CarModelSet* set, int32_t index, RhmTexture* texture) {
  if (set != nullptr && index >= 0 && index < set->count) set->entries[index].reflectionTexture = texture;
}
