// A car's set-up, its reset for a new run, the two per-frame passes and the small accessors the
// race and the front end use.
//
// Each frame the race runs `Car_Update` on every car (control, engine and speed, motion), then
// the course contact and car-to-car collision, then `Car_Simulate` on every car (lights, wheel
// spin, suspension, state machine, sound cues, camera, drift, surface drag, progress).
#pragma once

#include <cstdint>

#include "racer/race/car.h"

// Stores the set-up fields (gear mode is forced to automatic for a computer car), clears
// autopilot and replay present, then resets the run at (0, 0, 0, 1).
void Car_Init(CarRecord* car, int32_t raceLaps, int32_t model, int32_t livery, int32_t index, int32_t kind,
              int32_t player, int32_t camera, int32_t gearMode);
// Full reset for a new start, restart or replay: race counters, zones, jump and spin state,
// handling from the car's parameter set, gear 1 at 3000 rpm, identity matrices with the car at
// `start`, the six path-line slots cleared, the car's sounds reset and, for a player car, its
// camera told the car model.
void Car_ResetRun(CarRecord* car, const Vec4& start);
// First pass: the control handler of the car (or the finished / pit / demo / replay driver),
// the engine step, then the motion of the control state.
void Car_Update(CarRecord* car);
// Second pass, after contact and collision: body colour, wheel spin, suspension, state machine,
// sound cues, camera, travel drift towards the heading, surface drag, display speed and course
// progress along the main line.
void Car_Simulate(CarRecord* car);

// Automatic gear selection: the first gear g in 1..6 with speed < C[g] - 0.07, else 7; sets
// gear changed when the gear changes (and clears it otherwise).
void Car_SelectGearAuto(CarRecord* car);

// Type 0 racing (state 1), types 1 and 2 the pit (state 5), type 3 the grid (state 0); other
// types keep the state. The type is always stored as the pit mode, and the pit lane line's point
// index is cleared.
void Car_SetControlType(CarRecord* car, int32_t type);
// Stores a control state below 6; others are ignored.
void Car_SetControlState(CarRecord* car, int32_t state);
// 0 racing, 1 on the last lap, 2 finished; always 0 without a lap limit.
int32_t Car_RaceStatus(const CarRecord* car);
// One more lap below the limit; the replay camera line's point index restarts.
void Car_CountLap(CarRecord* car);
// Lap phase 0 -> 1 -> 2 -> 0.
void Car_NextLapPhase(CarRecord* car);
// The matrix position row and the collision position.
void Car_SetPosition(CarRecord* car, const Vec4& position);
// Body colour (r, g, b, 255).
void Car_SetColor(CarRecord* car, const uint8_t rgb[3]);
// The six path-line slots, each at point 0 (null entries allowed).
void Car_SetPathLines(CarRecord* car, const PathLine* const lines[kCarPathSlots]);
// Point 4 of the pit stop line with w = 1, or (0, 0, 0, 1) without a pit stop line.
void Car_GetPitStopPoint(const CarRecord* car, Vec4* out);
// With bit 0 of `flags` and pit mode 2 or 3: the car sits on point 4 of the pit stop line,
// lifted by 0.1.
void Car_HoldAtPitStop(CarRecord* car, int32_t flags);
// 1 when the car is 4 or more away from point 4 of its pit stop line; 0 nearer or without one.
int32_t Car_AwayFromPitStop(const CarRecord* car);
// Autopilot on a player car (the attract demo); other kinds are left alone.
void Car_EnableAutopilot(CarRecord* car);
