/*
 * Holds the constant per-course data: names, section counts, layer maps, props, colour grades and
 * camera spots. Tables are indexed by course 0..5, with a leading index for one or two screens
 * where the split-screen race differs; the grade tables go by variant and by the column from
 * CourseGradeColumn. Spots expands the short section lists into the full camera table.
 */
#include "racer/data/course_tables.h"

const char kCourseDir[] = "cdrom0:\\ZEPT\\DATA\\COURSE\\";

const char* const CourseGridNames[kCourseCount][2] = {
    {"BIG_AT", "BIG_KB"}, {"BAY_AT", "BAY_KB"}, {"ACR_AT", "ACR_KB"},
    {"MOU_AT", "MOU_KB"}, {"ILA_AT", "ILA_KB"}, {"MEG_AT", "MEG_KB"},
};

const char* const CoursePathNames[6] = {"DIRLINE", "NORMAL", "RETURN", "PIT", "PIT", "CAM"};

const int32_t CourseSectionCounts[2][kCourseCount] = {{14, 14, 16, 14, 12, 14},
                                                      {6, 6, 8, 6, 6, 14}};

const int32_t CourseFlCounts[kCourseCount] = {2, 0, 2, 2, 0, 0};

// Stands for "no layer" in the two tables below and is undefined after them, so the one-letter
// macro does not reach later code.
#define N -1
// An entry here is either the section's own number or -1, and the same holds for CourseShSections.
const int8_t CourseKgSections[kCourseCount][kCourseMaxSections] = {
    {0, 1, 2, 3, N, 5, 6, 7, 8, 9, 10, 11, 12, 13, N, N},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, N, N},
    {0, N, 2, 3, 4, 5, 6, N, N, 9, N, 11, N, 13, 14, 15},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, N, N, 11, 12, 13, N, N},
    {0, 1, 2, N, N, N, 6, 7, 8, 9, 10, 11, N, N, N, N},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
};
const int8_t CourseShSections[kCourseCount][kCourseMaxSections] = {
    {0, 1, N, N, N, 5, 6, 7, 8, 9, 10, 11, 12, N, N, N},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, N, N},
    {0, N, N, 3, 4, 5, 6, N, N, N, N, 11, N, 13, 14, 15},
    {0, 1, 2, 3, 4, 5, 6, 7, N, N, N, 11, 12, 13, N, N},
    {0, 1, N, N, N, N, 6, 7, 8, 9, 10, 11, N, N, N, N},
    {0, 1, 2, 3, N, 5, 6, N, N, 9, 10, 11, 12, 13, N, N},
};
#undef N

bool CourseHasTunnel(int32_t course, int32_t section) {
  if (course == 1) return section == 3 || section == 4;
  if (course == 4) return section == 7 || section == 8;
  return false;
}

const int32_t CourseWindowSizes[2] = {3, 2};

// Entries past count are zero padding, so a search has to stop at count or it would match section
// 0 again. Course 2 lists four sections but reuses prop 2 for the last.
const CourseProps CoursePropTable[2][kCourseCount] = {
    {{3, {0, 5, 9, 0}, {0, 1, 2, 0}},
     {3, {0, 4, 8, 0}, {0, 1, 2, 0}},
     {4, {0, 5, 9, 11}, {0, 1, 2, 2}},
     {3, {0, 6, 11, 0}, {0, 1, 2, 0}},
     {3, {0, 6, 9, 0}, {0, 1, 2, 0}},
     {3, {0, 5, 10, 0}, {0, 1, 2, 0}}},
    {{3, {0, 2, 3, 0}, {0, 1, 2, 0}},
     {3, {0, 2, 3, 0}, {0, 1, 2, 0}},
     {4, {0, 3, 4, 6}, {0, 1, 2, 2}},
     {3, {0, 2, 4, 0}, {0, 1, 2, 0}},
     {3, {0, 2, 3, 0}, {0, 1, 2, 0}},
     {3, {0, 5, 10, 0}, {0, 1, 2, 0}}},
};

// The offset is subtracted, so a negative one brightens: 100 under variant 1, column 0, becomes
// 100 x 0.7 + 20 = 90.
const CourseGrade CourseColourGrade[kCourseVariants][2] = {
    {{{1.5f, 1.5f, 1.5f, 1}, {2, 1, 1, 0}}, {{1.5f, 1.5f, 1.5f, 1}, {2.5f, 1.5f, 1.5f, 0}}},
    {{{0.7f, 0.7f, 0.7f, 1}, {-20, -20, -20, 0}}, {{0.4f, 0.4f, 0.4f, 1}, {-35, -35, -35, 0}}},
    {{{0.7f, 0.7f, 0.7f, 1}, {-10, -10, -7, 0}}, {{0.3f, 0.3f, 0.3f, 1}, {-35, -35, -32, 0}}},
    {{{0.85f, 0.85f, 0.85f, 1}, {-5, 0, 0, 0}}, {{0.85f, 0.85f, 0.85f, 1}, {0, 5, 5, 0}}},
};

const float CourseAlphaOffset[kCourseVariants][2][4] = {
    {{0, 0, 0, 0}, {0, 0, 0, 0}},
    {{0, 0, 0, 70}, {0, 0, 0, 85}},
    {{0, 0, 0, 83}, {0, 0, 0, 75}},
    {{0, 0, 0, 10}, {0, 0, 0, 10}},
};

namespace {

// Spot i uses camera-path points 2i and 2i + 1.
constexpr CourseCamSpots Spots(int32_t count, std::initializer_list<int32_t> sections) {
  CourseCamSpots s{};
  s.count = count;
  // Filled with -1 first, because zeros would read as a spot of section 0 at path point 0.
  for (int32_t i = 0; i < kCourseMaxCamSpots; ++i) s.spots[i] = {-1, -1, -1};
  int32_t i = 0;
  for (int32_t section : sections) {
    s.spots[i] = {2 * i, 2 * i + 1, section};
    ++i;
  }
  return s;
}

}  // namespace

// A repeated section gets several spots: course 0 lists 11 twice, which gives {22, 23, 11} and
// {24, 25, 11}.
const CourseCamSpots CourseCamSpotTable[kCourseCount] = {
    Spots(15, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 13, 13}),
    Spots(14, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}),
    Spots(16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14, 15}),
    Spots(17, {0, 1, 1, 2, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11, 11, 12, 13}),
    Spots(15, {0, 1, 2, 4, 5, 5, 6, 6, 7, 8, 9, 9, 9, 10, 11}),
    Spots(21, {0, 0, 1, 2, 2, 3, 3, 4, 5, 6, 6, 7, 8, 8, 9, 10, 10, 11, 12, 13, 13}),
};

const char* const CourseSkyNames[kCourseSkyNames] = {"sky0a", "sky0b", "sea0"};

const uint8_t CourseClearColours[kCourseCount][4] = {
    {33, 72, 36, 128}, {1, 15, 112, 128}, {70, 100, 202, 128},
    {108, 94, 75, 128}, {1, 15, 112, 128}, {120, 120, 120, 128},
};
