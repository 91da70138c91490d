// The race in progress: one global RaceState, filled from the Settings when the race task is
// entered, the race built (render targets, cameras, course, car models, cars, pit, start signal,
// course objects, result records, sound banks), its processes registered in the task list by race
// type, the cars put on their start positions, and everything torn down when the task is left.
// Also the restart of the same race and the switch to the replay run.
//
// Race types (the play mode, Settings int 0): 0 single race, 1 stage mode, 2 two-player split
// screen, 3 course-record viewer, 4 one-car race, 5 attract demo.
//
// What the race needs of the front end (scene flow, scene layer, course objects, records, stage
// progress, options) and of the pit crew goes through RaceLinks.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "racer/core/settings.h"
#include "racer/qdx/math/math.h"
#include "racer/race/car.h"
#include "racer/race/signal.h"

struct CourseRecord;
struct CarModelSet;
struct CarModelEntry;
struct RhmTexture;

// Process slots of the race, in RaceProcessSlots order.
enum RaceProcess : int32_t {
  kRaceProcPhase,
  kRaceProcPause,
  kRaceProcRace,
  kRaceProcCourseAnim,
  kRaceProcCourseObjects,
  kRaceProcCamera,
  kRaceProcSceneLayer,
  kRaceProcDemoBanner,
  kRaceProcs
};

// Stage-mode outcomes.
constexpr int32_t kRaceOutcomeNone = 0, kRaceOutcomeFinished = 1, kRaceOutcomeQuit = 2,
                  kRaceOutcomeTimeOver = 3;

struct RaceState {
  int32_t raceType;     // 0..5
  int32_t carCount;     // 0..16
  int32_t course;       // 0..5
  int32_t variant;      // lighting variant 0..3
  int32_t raceLaps;
  int32_t playerCount;  // 2 in race type 2, else 1
  int32_t difficulty;   // 0..2
  int32_t timeLimitOn;  // 0 only in a one-car race with the time limit switched off
  int32_t model[kCarMax];
  int32_t livery[kCarMax];
  int32_t kind[kCarMax];
  int32_t gearMode[kCarMax];
  int32_t phase;
  int32_t previousPhase;
  int32_t processes[kRaceProcs];  // task-list slots, -1 when not registered
  int32_t outcome;                // stage mode
  int32_t paused;
  int32_t twoScreens;
  int32_t replay;       // the replay run is asked for, and kept while it runs
  int32_t retry;        // the pause menu's retry
  int32_t clockStopped; // non-zero: the time limit does not count down
  float timeLimit;      // seconds left
  float lapTimer[kCarMax];
  ResultRecord results[kResultRecords];
  CourseRecord* courseRecord;
  CarModelSet* carModels;
  CarRecord* cars;  // carCount records
  void* pit;        // the pit crew and pit area, null when the race has none
  void* companion;  // the second pit of race type 0 on course 2, null otherwise
  SignalRecord signal;
  RhmTexture* colourTarget;
  RhmTexture* depthTarget;
};

extern RaceState Race;
extern RhmTexture* RaceDemoBanner;  // null unless race type 5

// ---- Tables ---------------------------------------------------------------------------------

constexpr int32_t kRaceCourses = 6;
constexpr int32_t kRaceGridSets = 3;

// Cars by play mode 0..6.
extern const int32_t RaceCarCount[7];
// Course 0..5 to course class 0..2.
extern const int32_t RaceCourseClass[kRaceCourses];
// Grid sets 0..2, entry k stored as (x, y, z): a car stands at (x, -y, -z, 1).
extern const float RaceGridTable[kRaceGridSets][kCarMax][3];
// The grid set of course 0..5.
extern const int32_t RaceGridSetOfCourse[kRaceCourses];
// The pit-start grid of race type 0 on course 0 (x, y, z as above).
extern const float RacePitStartGrid[kCarMax][3];
// The two-player positions (x, y, z as above; y := RaceTwoPlayerCourse2Y on course 2).
extern const float RaceTwoPlayerGrid[2][3];
constexpr float kRaceTwoPlayerCourse2Y = 4.03f;

// The start position (x, -y, -z, 1) of grid entry `entry` of a table row.
Vec4 Race_GridPoint(const float entry[3]);

// ---- Links ----------------------------------------------------------------------------------

// Scene flow, scene layer, course objects, records, stage progress and options of the front end;
// the gates of the course objects; the pit crew (pit: the pit record, companion: the second pit).
#define RACE_LINKS(X)                                                                            \
  X(scene_flow_reset, void (*)())                                                                \
  X(scene_flow_set_next, void (*)(int8_t code))                                                  \
  X(scene_flow_dispatch, void (*)())                                                             \
  X(change_scene, void (*)(int32_t scene))                                                       \
  X(exit_scene, void (*)())                                                                      \
  X(add_scene_task, int32_t (*)())                                                               \
  X(reset_race_layer, void (*)())                                                                \
  X(goal_shown, int32_t (*)())                                                                   \
  X(time_over_shown, int32_t (*)())                                                              \
  X(load_map_obj, void (*)(int32_t raceType, int32_t course, const float* offset, const float* factor)) \
  X(add_map_obj_task, int32_t (*)())                                                             \
  X(create_map_obj, void (*)())                                                                  \
  X(release_map_obj, void (*)())                                                                 \
  X(gate_set_state, void (*)(int32_t open))                                                       \
  X(record_race_rank, int32_t (*)(int32_t course, uint32_t totalMs))                             \
  X(record_lap_rank, int32_t (*)(int32_t course, uint32_t bestMs))                               \
  X(progress_finish, void (*)())                                                                 \
  X(progress_quit, void (*)())                                                                   \
  X(progress_time_over, void (*)())                                                              \
  X(option_vibration, int32_t (*)())                                                             \
  X(pit_create, void (*)(void** pit, void** companion, int32_t withCompanion, CarModelEntry* entry, \
                         const float* offset, const float* factor))                              \
  X(pit_free, void (*)(void* pit, void* companion))                                              \
  X(pit_reset, void (*)(void* pit, void* companion))                                             \
  X(pit_set_state, void (*)(void* pit, int32_t state))                                           \
  X(pit_set_crew_motion, void (*)(void* pit, int32_t motion, int32_t frame))                     \
  X(pit_crew_motion, int32_t (*)(void* pit))                                                     \
  X(pit_jack_up, int32_t (*)(void* pit))                                                         \
  X(pit_crew_flags, uint32_t (*)(void* pit))                                                     \
  X(pit_set_base, void (*)(void* pit, const Vec4& position))                                    \
  X(pit_set_companion_base, void (*)(void* companion, const Vec4& position))                     \
  X(pit_update, void (*)(void* pit))                                                             \
  X(pit_animate, void (*)(void* companion))
PLATFORM_LINK_TABLE(RaceLinkTable, RACE_LINKS);
extern RaceLinkTable RaceLinks;

// ---- Set-up and teardown --------------------------------------------------------------------

// The state from the Settings; the race-side modules reset.
void Race_Reset(RaceState* r);
// Builds the race (Race_StartTasks included).
void Race_Setup(RaceState* r);
// The race processes by race type; every slot -1 first, the task list reset.
void Race_StartTasks(RaceState* r);
void Race_AssignPathLines(RaceState* r);
// Start positions (one Car_Simulate step each), then Race_Standings.
void Race_PlaceCars(RaceState* r);
// The same race back to its start; phase 0 follows.
void Race_Restart(RaceState* r);
// A finished race of type 1 or 4 to its replay run; phase 1 follows.
void Race_StartReplay(RaceState* r);
void Race_Teardown(RaceState* r);
// Draw of the attract demo's banner process.
void Race_DrawDemoBanner(int slot);
int32_t Race_Nop();
