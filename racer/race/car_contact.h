// Car contact with the course: which section a car is in and what lies under it, its wheels
// held on the ground and its body out of the walls and the course objects, its orientation on
// the road, jumps off walls, and the lap lines it crosses.
//
// Each frame, after every car's Car_Update, the race calls for every car Car_TrackSection,
// Car_CollideCourse and Car_CrossLapLines in this order.
//
// Course triangles carry two attribute values a0 and a1 (the grid's attribute pair; for the lap
// lines the texture coordinates u, v of the first corner of a check-model triangle), read by
// their decimal digits:
//   ground, section tracking: a0 / 10 section entry (0 the section and the one before it are
//     searched next time, 1 the section alone, 2 the section and the one after it); a0 mod 10
//     zone (1 cue, 2 light, 4 dark); a1 mod 10 material (0 the road); a1 / 10 zone code;
//   ground, wheel rays: a1 mod 10 the wheel's ground kind;
//   lap lines: int(10 x a0) line kind 0..3 (index of the race's lap handler); -int(10 x a1) the
//     line's number, compared with the car's lap phase.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "racer/race/car.h"
#include "racer/race/course.h"

// A lap handler (car, line number); the table's index is the line kind. Empty entries do
// nothing.
using CarLapHandler = void (*)(CarRecord* car, int32_t line);
constexpr int32_t kCarLapLineKinds = 4;
struct CarLapHandlerTable {
  CarLapHandler kinds[kCarLapLineKinds];
};

// Hits on a wall or a course object count at distances -2.7 < t < 0 along the probe (the probe
// starts inside); wheel rays meet the ground at -3.6 <= t <= 0.05; lap lines at
// -2.7 < t <= 2.5 + speed.
constexpr float kCarWallReach = -2.7f;
constexpr float kCarGroundAbove = -3.6f;
constexpr float kCarGroundBelow = 0.05f;
constexpr float kCarLapLineAhead = 2.5f;

// The course object code that a car's wheel contact on course 1 tells.
#define CAR_CONTACT_LINKS(X) X(yashi_check_hit, void (*)())
PLATFORM_LINK_TABLE(CarContactLinkTable, CAR_CONTACT_LINKS);
extern CarContactLinkTable CarContactLinks;

// The sections searched from `section` for a section entry: entry 0 {s, s - 1}, 1 {s}, 2
// {s, s + 1} (modulo `count`), any other entry none. In recovery the ground is searched in
// {s, s - 1, s + 1}. A section outside 0..count-1 gives none. Returns how many (at most 3).
int32_t Car_SectionList(int32_t section, int32_t entry, int32_t count, int32_t out[3]);
int32_t Car_RecoverySectionList(int32_t section, int32_t count, int32_t out[3]);
// The course objects that obstruct cars: bits of the handler table (1 sya, 2 ys, 4 gate) by
// course: course 0 the sya, course 1 the ys and the gate, others none.
int32_t Car_ObjectMask(int32_t course);

// A ray straight down from the car finds its section (every section's ground grid in turn while
// the section is -1), section entry, material, zone code and zone flags; a player car takes the
// ground's normal as its landing down row. Leaving the road for material 2 or more remembers the
// last road position as the recovery point. Outside a jump or a spin the car's course direction
// becomes the cosine between its heading and the dir line (negative: facing against the course).
void Car_TrackSection(CarRecord* car, const CourseRecord* course);
// Corner probes push the body out of walls and course objects (a player car's wall hit sets up
// its jump direction), wheel rays hold the wheels on the ground and give the car its pose on the
// road; in a jump the body's corners probe the walls and the ground for the bounce and the
// landing. Then the body is pushed away from nearby wall corners.
void Car_CollideCourse(CarRecord* car, const CourseRecord* course);
// The car's nose segment (its launch path in a jump) against the course's lap lines: line hits,
// the last line kind, the reverse counts, and the lap handlers (null: none).
void Car_CrossLapLines(CarRecord* car, const CourseRecord* course, const CarLapHandlerTable* handlers);
