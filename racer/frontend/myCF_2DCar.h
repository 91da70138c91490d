// The in-race position displays. In the one-player layer: a course map in the upper right that
// turns with the player's car (the course's map picture turned about the player's place, a dot
// for every other car in its livery colour, the player's arrow and dot) and a rev-counter needle
// at the top left. In the two-player layer: a progress track across the screen with one marker
// per player that runs along it as the car covers the lap.
//
// Everything comes from the race view and the players' result records, read through the front
// end's accessors; the state lives in module globals. The layers call these routines from their
// init, update, draw and exit.
#pragma once

#include <array>
#include <cstdint>

struct RhmTexture;

// One car on the map: map place (-0.1 world x, 0.1 world z), the heading row's x and negated
// z, the livery colour and the small flag (liveries 8 and above).
struct CourseMapCar {
  float x, y;
  float heading_x, heading_z;
  uint8_t colour[4];
  int32_t small;
};

// One course's map: the picture's rectangle in texels, the scale k at which it is drawn, the
// map-to-pixel factors and the texel at map place (0, 0).
struct CourseMapCourse {
  const char* picture;
  int32_t u, v, w, h;
  float k, sx, sy, ox, oy;
};
constexpr int32_t kCourseMapCourses = 6;
extern const std::array<CourseMapCourse, kCourseMapCourses> CourseMapCourses;
// The car colour by livery 0..8 (8 stands for every livery from 8 up).
extern const std::array<std::array<uint8_t, 4>, 9> CourseMapColours;

constexpr int32_t kCourseMapCars = 16;
constexpr float kCourseMapCentreX = 480.0f, kCourseMapCentreY = 115.0f;
// Sprites of the one-player layer's sprite table, cut out of "race.TM2".
constexpr int32_t kCourseMapNeedleSprite = 89, kCourseMapArrowSprite = 90, kCourseMapDotSprite = 91;
constexpr float kCourseMapNeedleX = 19.0f, kCourseMapNeedleY = 37.0f;
constexpr float kCourseMapNeedlePivotX = 9.0f, kCourseMapNeedlePivotY = 4.0f;

// The module's state, for those who watch it.
struct CourseMapState {
  RhmTexture* picture;
  RhmTexture* sheet;  // "race.TM2": needle, arrow and dot
  int32_t course;
  int32_t car_count;
  float engine_speed;
  CourseMapCar cars[kCourseMapCars];
};
extern CourseMapState CourseMap;

// ---- One-player layer ---------------------------------------------------------------------
// Clears the cars, takes the course and loads its map picture and the sprite sheet (a failed
// load leaves the handle null: the map then draws untextured groups). 1.
int32_t myCF_2DCar_Init();
// The player's engine speed and every car's place, heading and livery from the race view.
void myCF_2DCar_Update();
// The map, then the needle, into the active overlay list.
void myCF_2DCar_Draw();
// Frees both textures. 1.
int32_t myCF_2DCar_Exit();
void myCF_2DCar_SetCar(int32_t index, const float* position, const float* heading, int32_t livery);
void myCF_2DCar_DrawMap();
// The signed angle from a to b of their (x, y) parts: atan2 (a x b, a . b).
float Vec2_SignedAngle(const float* a, const float* b);
// The needle's angle for an engine speed: 0 up to 6000 revolutions, 90 degrees at 18000.
float myCF_2DCar_NeedleAngle(float engine_speed);
// The map's turn for the player's heading row (x, z): atan2 (-x, z), wrapped into -pi..pi.
float myCF_2DCar_MapAngle(const CourseMapCar& player);

// ---- Two-player layer ---------------------------------------------------------------------
struct TrackMarker {
  uint8_t car;    // the player's car number 0..4: the marker's item is 84 + car
  int8_t frame;   // the player's colour: added to the item's sprite
  uint8_t pad[2];
  float x;        // pixels along the track, 0..595
};
static_assert(sizeof(TrackMarker) == 8);
constexpr int32_t kTrackMarkerItemBase = 84;
constexpr int32_t kTrackItem = 89;
constexpr float kTrackPixels = 596.0f;

// Frees an existing marker array and allocates n uncleared markers.
void myCF_2DCar_CreateTrack(int32_t n);
void myCF_2DCar_SetMarker(int32_t index, int8_t frame, uint8_t car);
// Without markers nothing; else every marker's x from its car's course progress, wrapping at
// each lap.
void myCF_2DCar_UpdateTrack();
// The track strip, then the markers in increasing rank (the car further along on top).
void myCF_2DCar_DrawTrack();
void myCF_2DCar_FreeTrack();
// The marker array and its count (null and 0 without markers).
const TrackMarker* myCF_2DCar_Markers(int32_t* count);
// Rank i of n progress values: the number of strictly smaller ones; equal ranks are moved up in
// index order, so no two markers share one.
void myCF_2DCar_Ranks(const float* progress, int32_t n, int32_t* rank);
