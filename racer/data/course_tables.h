// The course tables: the names of each course's pack entries and files, its section counts and
// which sections carry which layer, props, sky, colour grades and replay camera spots. The
// course loader reads them, and the sample-disc writer lays out the course packs by them.
#pragma once

#include <cstdint>
#include <initializer_list>

constexpr int32_t kCourseCount = 6;
constexpr int32_t kCourseMaxSections = 16;
constexpr int32_t kCourseStProps = 3;
constexpr int32_t kCourseFlProps = 2;
constexpr int32_t kCourseVariants = 4;
constexpr int32_t kCourseMaxCamSpots = 30;
constexpr int32_t kCourseSkyNames = 3;
constexpr int32_t kCourseWindowMax = 4;

// The course directory on the disc (textures not given by a loader are read from it).
extern const char kCourseDir[];  // "cdrom0:\ZEPT\DATA\COURSE\"

// Per course the ground ("_AT") and wall ("_KB") grid name stems.
extern const char* const CourseGridNames[kCourseCount][2];
// Path-line name stems: dir line, normal line, return line, pit (twice), camera line.
enum CoursePathName : int32_t {
  kPathNameDir = 0,
  kPathNameNormal = 1,
  kPathNameReturn = 2,
  kPathNamePit = 3,
  kPathNameCamera = 5,
};
extern const char* const CoursePathNames[6];

// [two screens][course].
extern const int32_t CourseSectionCounts[2][kCourseCount];
extern const int32_t CourseFlCounts[kCourseCount];
// [course][section]: the section whose layer is loaded and drawn for the section, -1 none.
extern const int8_t CourseKgSections[kCourseCount][kCourseMaxSections];
extern const int8_t CourseShSections[kCourseCount][kCourseMaxSections];
// True when the section of the course has a tunnel model.
bool CourseHasTunnel(int32_t course, int32_t section);
// [two screens].
extern const int32_t CourseWindowSizes[2];

struct CourseProps {
  int32_t count;
  int32_t sections[4];
  int32_t stIndex[4];
};
// [two screens][course]: the ST prop drawn while one of the listed sections is current.
extern const CourseProps CoursePropTable[2][kCourseCount];

// [variant][column (0 courses 0-4, 1 course 5)]: the factor and the offset of the vertex
// colour grade (colour x factor, then - offset).
struct CourseGrade {
  float factor[4];
  float offset[4];
};
extern const CourseGrade CourseColourGrade[kCourseVariants][2];
extern const float CourseAlphaOffset[kCourseVariants][2][4];
// The grade column of a course.
inline int32_t CourseGradeColumn(int32_t course) { return course == 5 ? 1 : 0; }

// Replay camera spots: spot i of a course uses camera-path points first and second (2i and
// 2i + 1) and belongs to `section` (-1 in unused spots).
struct CourseCamSpot {
  int32_t first, second, section;
};
struct CourseCamSpots {
  int32_t count;
  CourseCamSpot spots[kCourseMaxCamSpots];
};
extern const CourseCamSpots CourseCamSpotTable[kCourseCount];

extern const char* const CourseSkyNames[kCourseSkyNames];  // "sky0a", "sky0b", "sea0"

// The race's per-course clear colours (r, g, b, a).
extern const uint8_t CourseClearColours[kCourseCount][4];
