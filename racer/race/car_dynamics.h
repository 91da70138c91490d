// Car dynamics: engine speed and road speed, the steered-axle heading model with sideways
// momentum, suspension and body sway, the special states (put back on the course, a jump, a
// spin after a crash) and the alignment at the pit stop.
//
// Table sine and cosine are the library's 1024-step table, interpolated (Math_SinLerp). Speeds
// are world units per frame; display speed is speed x 209 x 0.54.
#pragma once

#include <cstdint>

#include "racer/race/car.h"

// Thresholds: 280 and 15 display units, and the stuck-frame limit.
constexpr float kCarJumpSpeed = 1.339713f;
constexpr float kCarContactSpeed = 0.07177033f;
constexpr int32_t kCarStuckFrames = 240;

// Engine speed towards its target, slipstream, road speed towards the gear's target with the
// slope, side slip and the brake. With no wheel on the ground the speed only decays by B[gear];
// in control state 5 the speed is left to the pit-lane driver.
void Car_EngineStep(CarRecord* car);
// Steering (the steered and driven axles' new points give the heading), the move along the
// travel direction (with momentum for player cars), momentum, body sway and the ground pull.
void Car_MoveStep(CarRecord* car);
// Per-wheel spring, the tilt matrix from the compressed hub points.
void Car_SuspensionStep(CarRecord* car);
// The lagging sway point drives the suspension compressions.
void Car_BodySwayStep(CarRecord* car);
// The control-state machine: jump trigger, head-on wall and stuck recoveries from state 1,
// the end of a recovery, the jump's steps, the spin's start, the pit stop alignment.
void Car_StateStep(CarRecord* car);
// One frame of the put-back: the car glides to the recovery point and turns to its heading.
void Car_RecoverStep(CarRecord* car);
// Starts (or restarts, for a bounce) the flight from the current position.
void Car_JumpLaunch(CarRecord* car);
// The ballistic flight of control state 3 (position, then rotation or settling).
void Car_FlightStep(CarRecord* car);
// Bounces on landing (at most twice) and ends the jump once the car rests in stage 2.
void Car_JumpStep(CarRecord* car);
// Turns the rows about the flight axis by the flight spin and rebuilds them orthonormal.
void Car_FlightRotate(CarRecord* car);
// Eases the down and heading rows towards the landing rows.
void Car_LandingSettle(CarRecord* car);
// Spin phase 1: step, angle and the heading at the start; vibration and the crash cue.
void Car_SpinStart(CarRecord* car);
// One frame of the spin: the heading turns about the down row, the speed dies away, the impact
// pushes the car; after a full turn the car races again.
void Car_SpinStep(CarRecord* car);
// A player car at the pit: heading and position eased onto the pit stop line.
void Car_PitStopAlign(CarRecord* car);
// The recovery point (on line 2) and heading (line 1's direction) for a car at `from`.
void Car_FindRecovery(CarRecord* car, const Vec4& from);
