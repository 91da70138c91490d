// Car models: everything that makes a car visible. The body and, seen from the driver's seat,
// the cockpit with its steering wheel, hands and rev-counter needle; the four wheels; the brake
// lights; the shadow; two kinds of overlay (the zone view rendered around the car and the
// course's reflection); the simplified far models of distant cars; the car effects
// (racer/race/car_effects.h) and the skid marks (racer/race/car_trail.h).
//
// The race set-up makes one CarModelSet with one entry per car and loads every car from its car
// pack; the race update calls CarModel_UpdateEffects for each car after Car_Simulate; the race
// draw calls the draw operations through RaceDrawLinks' car slots. Everything is drawn from the
// car's record: matrix, tilt, wheels, speed, gear, engine speed, brake, body colour and view.
//
// In a one-screen race there is one player car in full detail and computer cars drawn with two
// far models; in the split-screen race two player cars, each drawn in full in its own viewport
// and with far models and clones in the other's.
//
// Placement: a car's matrix rows are right, down, heading and position. Body, cockpit and far
// models are modelled in the car's frame. Points of the per-model tables (pivots, effect
// offsets, wheel hubs) give the nose side as positive z and are placed at
// position - (x right + y down + z heading).
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "racer/qdx/rhm/rhm_tex.h"
#include "racer/race/car.h"
#include "racer/race/car_effects.h"
#include "racer/race/model_layer.h"

constexpr int32_t kCarModelFailed = int32_t(0x80000000u);
constexpr int32_t kCarLodLevels = 3;
constexpr int32_t kCarLiveries = 9;
constexpr float kCarBrakeLightFull = 96.0f;
constexpr float kCarShadowAlpha = 92.0f;

struct CarModelEntry {
  int32_t index;
  int32_t model;    // 0..4
  int32_t livery;   // 0..8, index into the body texture cache
  int32_t kind;     // CarKind
  int32_t screen;   // viewport of the car's player: 1 only for car 1 of the split screen
  int32_t viewShown;  // 0: the cockpit set is drawn, else the outside set
  int32_t section;
  int32_t sectionEntry;
  int32_t reverse;  // 1 when the car's course direction is negative
  RhmTexture* reflectionTexture;  // the course's scene texture; not owned
  ModelInstance* body;
  ModelInstance* cockpit;
  ModelInstance* bodyReflection;     // one screen only
  ModelInstance* cockpitReflection;  // one screen only
  ModelInstance* bodyZone;           // one screen only
  ModelInstance* cockpitZone;        // one screen only
  ModelInstance* brakeLights;
  ModelInstance* brakeLightsClone;   // split screen: for the other viewport
  RhmTexture* zoneTarget;            // the car's own 128 x 128 render target (one screen)
  int32_t zoneCounter;               // 0..2
  ModelInstance* steeringWheel;      // wheel and hands, animated along a hierarchy
  ModelInstance* needle;             // one screen only
  ModelInstance* farModels[kCarLodLevels];
  ModelInstance* farModelClones[kCarLodLevels];
  ModelInstance* shadow;
  ModelInstance* wheels[kCarWheels];
  ModelInstance* wheelClones[kCarWheels];
  CarEffectRecord effects;
  CarRecord* car;  // set by the race set-up
  Vec4 steeringPivot;
  Vec4 needlePivot;
  int32_t handState;  // last result of the hand animation step; 2 stopped
  int32_t handTime;
  float steeringAngle;
  float needleAngle;  // radians
  float brakeLevel;   // 0..96, the brake lights' alpha
  uint32_t wheelMask; // bit i: wheel i is on the car and drawn
};

struct CarModelSet {
  uint32_t split;  // 1 in the split-screen race
  int32_t count;
  CarModelEntry* entries;
};

// The per-model tables of the drawing, index = car model (left entries; the right ones have x
// negated).
struct CarModelDrawTable {
  Vec4 steeringPivot;
  Vec4 needlePivot;
  Vec4 exhaust;  // effect kind 0
  Vec4 smoke;    // kinds 1 and 8
};
extern const CarModelDrawTable CarModelDrawTables[kCarModels];
extern const Vec4 kCarFrontScrape;  // kind 2, every model
extern const Vec4 kCarRearScrape;   // kind 3, every model

// The two body texture caches: liveries of models 0..3, and of model 4.
struct CarTextureCache {
  RhmTexture* textures[kCarLiveries];
  int32_t loaded;
};
extern CarTextureCache CarTextureCaches[2];

// What the car models need of the car code.
#define CAR_MODEL_LINKS(X) X(race_status, int32_t (*)(const CarRecord* car))
PLATFORM_LINK_TABLE(CarModelLinkTable, CAR_MODEL_LINKS);
extern CarModelLinkTable CarModelLinks;

// ---- Set-up and teardown ---------------------------------------------------------------------

// 0, or kCarModelFailed when count is not positive or memory runs out.
int32_t CarModel_Alloc(CarModelSet* set, int32_t count, uint32_t split);
// Fills entry `index` (nothing when index is not below count).
void CarModel_SetEntry(CarModelSet* set, int32_t model, int32_t livery, int32_t index, int32_t kind,
                       int32_t screen);
// Every car from its pack, the skid marks and the effects. The three arguments are four floats
// each (racer/race/model_material.h). 0 or kCarModelFailed.
int32_t CarModel_LoadAll(CarModelSet* set, const float* colourOffset, const float* colourFactor,
                         const float* shadowOffset);
// One car's models from the pack at `packPath` (opened and closed when `openPack` is set).
int32_t CarModel_LoadCar(CarModelEntry* entry, const char* packPath, const float* colourOffset,
                         const float* colourFactor, const float* shadowOffset, uint32_t split,
                         int32_t openPack);
// Split screen: wheel, brake-light and effect clones of car `index`. 0 or kCarModelFailed.
int32_t CarModel_CreateInstances(CarModelSet* set, int32_t index);
// One screen: makes every zone target resident in graphics memory before the race.
void CarModel_PrepareTargets(CarModelSet* set);
// Everything freed; count and entries := 0. 0.
int32_t CarModel_Free(CarModelSet* set);

// ---- Per frame --------------------------------------------------------------------------------

// Effects, needle, view shown, steering, skid marks, brake lights and hands of car `index`.
// The tyre smoke (kind 1) is held on its first frame while the car stays in the smoke band
// of its gear and let go to grow and fade once it leaves it.
void CarModel_UpdateEffects(CarModelSet* set, int32_t index, CarRecord* car);
// The same, then the outside set is shown.
void CarModel_UpdateEffectsExterior(CarModelSet* set, int32_t index, CarRecord* car);
// Every effect stopped and every skid-mark side of the player cars emptied.
void CarModel_ResetEffects(CarModelSet* set);
void CarModel_SetReflection(CarModelSet* set, int32_t index, RhmTexture* texture);
// The course around player car `index` rendered into its zone target, two frames in three
// while the car is in a zone.
void CarModel_RenderZoneView(CarModelSet* set, int32_t index, RhmTexture* colourTarget,
                             RhmTexture* depthTarget, ModelInstance* sectionModel);
// Skid marks and shadows of the player cars: one screen, and viewport p of the split screen.
void CarModel_DrawTrails(CarModelSet* set);
void CarModel_DrawTrailsSplit(CarModelSet* set, int32_t viewport);
// The cars: one screen (with the course's section count and special stretch a..b, -1 none),
// and viewport p of the split screen.
void CarModel_Draw(CarModelSet* set, int32_t sectionCount, int32_t specialA, int32_t specialB);
void CarModel_DrawSplit(CarModelSet* set, int32_t viewport);
// The level of detail for a car at `car` seen from `camera`: -1 (not drawn), 0, 1 or 2.
int32_t CarModel_SelectLod(const Vec4& camera, const Vec4& car, uint32_t split, int32_t view);

// ---- The race draw's car slots (RaceDrawLinks), on a set passed as void* ---------------------

// The zone view of the first player car.
void CarModel_DrawEnvironment(void* set, RhmTexture* colourTarget, RhmTexture* depthTarget,
                              ModelInstance* sectionModel);
// The course's render target as the first player car's reflection texture.
void CarModel_SetCourseTarget(void* set, RhmTexture* target);
void CarModel_DrawTrailsSlot(void* set);
void CarModel_DrawSlot(void* set, int32_t sectionCount, int32_t specialA, int32_t specialB);
void CarModel_DrawTrailsSplitSlot(void* set, int32_t viewport);
void CarModel_DrawSplitSlot(void* set, int32_t viewport);
