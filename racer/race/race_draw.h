// The race draw: the 3D scene of one race frame (course, course objects, cars and their
// effects, pit crew, start signal) rendered into the race's 320 x 448 colour and depth targets
// and widened onto the 640 x 224 display buffer with one sprite. Three handlers: one screen
// (race types 0, 1, 4 and the attract demo), split screen (type 2, the two halves of the target)
// and the replay.
//
// What the draw needs of the race is kept in RaceDraw, which the race fills (the first player
// cars in car order give the view inputs); the car models, the pit, the signal and the course
// objects are reached through RaceDrawLinks.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "racer/qdx/rhm/rhm_tex.h"
#include "racer/race/course.h"

// The view inputs of a player car.
struct RaceDrawPlayer {
  int32_t section;       // its course section
  int32_t sectionEntry;  // its section entry
  int32_t reverse;       // 1 when its course direction is negative
  int32_t replayMode;    // replay camera mode: 0 trackside spot, 1 car view
  int32_t replayCamera;  // camera-path index of the replay camera
  int32_t replayForward; // forward flag of the replay camera
};

struct RaceDrawState {
  int32_t raceType;
  CourseRecord* course;
  void* carModels;  // the car-model set
  void* pit;        // null when the race has none
  void* companion;  // null when none
  void* signal;
  RhmTexture* colourTarget;
  RhmTexture* depthTarget;
  int32_t playerCount;  // 1, or 2 in the split screen
  RaceDrawPlayer players[2];
};
extern RaceDrawState RaceDraw;

#define RACE_DRAW_LINKS(X)                                                                      \
  X(draw_map_obj, void (*)(int32_t section, int32_t count, int32_t reverse, int32_t screen))   \
  X(pit_state, int32_t (*)(void* pit))                                                          \
  X(car_environment, void (*)(void* set, RhmTexture* colour, RhmTexture* depth,                 \
                              ModelInstance* sectionModel))                                     \
  X(car_draw_trails, void (*)(void* set))                                                       \
  X(car_set_course_target, void (*)(void* set, RhmTexture* target))                             \
  X(car_draw, void (*)(void* set, int32_t sectionCount, int32_t a, int32_t b))                  \
  X(car_draw_trails_split, void (*)(void* set, int32_t screen))                                 \
  X(car_draw_split, void (*)(void* set, int32_t screen))                                        \
  X(pit_draw_crew, void (*)(void* pit))                                                         \
  X(pit_draw_companion, void (*)(void* companion))                                              \
  X(signal_draw, void (*)(void* signal))
PLATFORM_LINK_TABLE(RaceDrawLinkTable, RACE_DRAW_LINKS);
extern RaceDrawLinkTable RaceDrawLinks;

// The clear colour of a course (r, g, b, a).
const uint8_t* Race_ClearColour(int32_t course);

// Draw handlers of the race processes; the slot is not used.
void Race_Draw(int slot);
void Race_DrawSplit(int slot);
void Race_DrawReplay(int slot);
