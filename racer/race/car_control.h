// Car control: each frame one routine fills a car's throttle, brake, steer and gear (and, for
// cars the computer drives, its travel direction): the player's input, the computer driver
// that follows the main racing line and overtakes, the simpler line follower of finished player
// cars and the attract demo, and the pit-lane driver that paces a car along the pit stop line.
#pragma once

#include <cstdint>

#include "racer/race/car.h"

using CarControlRoutine = void (*)(CarRecord* car);
// The control handlers by car kind: player, computer, none.
extern const CarControlRoutine CarControlTable[3];

// State shared by every computer-driven car.
struct CarDriverState {
  float speedScale;     // difficulty factor k, 1.0 until set
  int32_t firstLapDone; // set once any computer car has completed a lap
  int32_t demoFrame;    // attract demo's frame counter 0..1799, never reset
};
extern CarDriverState CarDrivers;

// Player control: view keys (once the camera's blend reached 0.4, not in a jump), steering in
// steps of 38 input units, throttle and brake pedals, gears (automatic, or the shift keys in
// manual mode), the shift-key state, and the replay frame of a recording player car.
void Car_ControlPad(CarRecord* car);
// Computer control: automatic gears and the computer driver (nothing but coasting in a spin).
void Car_ControlCpu(CarRecord* car);
void Car_ControlNone(CarRecord* car);

// The computer driver: follows line 1, overtakes the car ahead, blocks the player behind on
// livery 8, with the difficulty factor and the first-lap throttle.
void Car_DriveCpu(CarRecord* car);
// The line follower of finished player cars and the demo car (line 4 in pit mode 1 with a pit
// lane line, else line 1); adds full throttle.
void Car_DriveAuto(CarRecord* car);
// The demo driver of a player car on autopilot: picks a random view now and then, full throttle
// and the line follower.
void Car_DriveDemo(CarRecord* car);
// The pit-lane driver (pit mode 1 with a pit stop line): steers along the pit stop line and sets
// the speed by the point reached, stopping the car on point 4 (pit mode 2).
void Car_DrivePitLane(CarRecord* car);

// The difficulty factor for the next race.
void Car_SetPathSpeedScale(float k);
// Clears the first-lap flag (race set-up, restart, replay start).
void CpuDriver_ResetLapFlag();

// The signed angle (radians) from the level heading row to the level direction of point
// `index` of `line` (taken modulo the point count): asin of the cross product's length,
// negative when the cross product's y is not above 0.
float Car_AngleToLine(const CarRecord* car, const PathLine* line, int32_t index);
