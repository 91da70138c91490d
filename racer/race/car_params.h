// The cars' handling records and per-model tables.
//
// Two sets of five handling records live in the program's data, one for player cars and one
// for computer cars (they hold the same values). `Car_LoadParams` copies both into working
// memory once per race set-up; `Car_ResetRun` copies a car's body from the working copy of its
// set (the computer set for kind 1, the player set otherwise).
#pragma once

#include "racer/race/car.h"

// The data sets as the program carries them.
extern const CarParams CarPlayerParamData[kCarModels];
extern const CarParams CarCpuParamData[kCarModels];
// The working copies `Car_LoadParams` fills.
extern CarParams CarPlayerParams[kCarModels];
extern CarParams CarCpuParams[kCarModels];
// Wheel hubs, contacts, body box, radius, slip, momentum, suspension and display factor per
// model, read in place or copied into the car.
extern const CarModelTables CarModelTable[kCarModels];

// Copies the five player records and the five computer records (124 bytes each) into the
// working copies.
void Car_LoadParams();
// The working handling record of `model` (clamped to 0..4) for a car of `kind`.
const CarParams& Car_ParamsFor(int32_t kind, int32_t model);
// The per-model tables of `model`, clamped to 0..4.
const CarModelTables& Car_ModelTables(int32_t model);
