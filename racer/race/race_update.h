// The rules of every race frame: the race processes of each race type (race, attract demo,
// replay run), the race clock and time limit, the lap lines (laps, lap times, time extensions,
// pit entry, finish), the pit exits, the standings, the per-car result records and the race view.
#pragma once

#include <cstdint>

#include "racer/race/car_contact.h"
#include "racer/race/race_state.h"

struct CourseGrids;

// Per course class 0..2: seconds added by a time extension.
extern const int32_t RaceTimeBonus[3];
// Per course 0..5: the reference lap time in seconds.
extern const int32_t RaceReferenceLap[kRaceCourses];
// Car indices, leader first: rebuilt by every Race_Standings.
extern int32_t RaceStandings[kCarMax];
// The line handlers by line kind: finish, checkpoint, pit line, trigger; the replay's table has
// only the trigger.
extern const CarLapHandlerTable RaceLapHandlerTable;
extern const CarLapHandlerTable RaceReplayLapHandlerTable;

// Music requests.
constexpr int32_t kRaceMusicCheckpoint = 4;  // + laps done mod 5
constexpr int32_t kRaceMusicLap = 9;         // + (laps done - 1) mod 4
constexpr int32_t kRaceMusicPitIn = 13, kRaceMusicPitOut = 14, kRaceMusicGoal = 15, kRaceMusicTimeOver = 16;
// Sound effects.
constexpr int32_t kRaceSeLastLap = 23, kRaceSeExtended = 25, kRaceSeLeaveDemo = 57;
// Lap timers stop here (seconds); the time limit never exceeds its cap.
constexpr float kRaceLapTimerCap = 6000.0f;
constexpr float kRaceTimeLimitCap = 999.0f;

// Whole milliseconds of a time in seconds.
uint32_t Race_Milliseconds(float seconds);
// The time limit rounded to whole seconds, the course class's bonus added, at most 999 s.
float Race_AddTimeBonus(float limit, int32_t courseClass);

// Process handlers.
void Race_Update(int slot);
void Race_UpdateDemo(int slot);
void Race_UpdateReplay(int slot);
void Race_AnimateCourse(int slot);
void Race_UpdateCameras(int slot);

// The signal, the lap timers, the time limit and the time over.
void Race_Clock(RaceState* r);
// The order by descending course progress (ties keep the lower index ahead) and each car's race
// position (0 leading).
void Race_Standings(RaceState* r);
// Every car's result header refreshed and stored with Results_Put.
void Race_StoreResults(RaceState* r);
// Once the player car has finished: the missing laps of the other cars made up.
void Race_FillUnfinished(RaceState* r);
// The race view of every car and the player's heading.
void Race_UpdateView(RaceState* r);

void Lap_CrossFinish(CarRecord* car, int32_t line);
void Lap_CrossCheckpoint(CarRecord* car, int32_t line);
void Lap_CrossPitLine(CarRecord* car, int32_t line);
void Lap_CrossTrigger(CarRecord* car, int32_t line);

// For the course objects.
int32_t Race_GetSectionCount();
CourseGrids* Race_GetSectionGrid(int32_t n);
// 1 once the start signal's countdown is exactly 0.
int32_t Race_HasStarted();
