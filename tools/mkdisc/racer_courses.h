// The racer's six sample courses under ZEPT\DATA\COURSE: for each course the model pack
// CCBIN<cc>.PAC, the data pack CC<cc>.PAC, the split-screen pack CCDIV<cc>.PAC, and the
// translucent models' texture beside them.
//
// A course is a closed road laid along a smooth centre line: a straight along the z axis through
// the origin (the start grid, driven towards +z) and a loop of the course's own shape back to
// it. Section s covers the s-th equal part of the centre line's length. Per section: the road
// with kerbs, verges and walls (main model), the ground and wall grids, the kerb and shadow
// layers, a translucent rail on some courses and tunnel arches on courses 1 and 4. The data
// pack holds the props, the sky with its variant textures, the lap lines (CHK.BIN) and the path
// lines; the split-screen pack the same course cut into the split-screen section count.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

struct CourseFile {
  std::string path;  // disc path ("ZEPT\DATA\COURSE\CC00.PAC")
  std::vector<uint8_t> data;
};

// Cross-section of every course's road, from the centre line outwards (world units).
constexpr float kCourseRoadHalf = 10.0f;
constexpr float kCourseKerbHalf = 12.0f;
constexpr float kCourseVergeHalf = 28.0f;
constexpr float kCourseWallHeight = 3.0f;
// Ground materials of the grids' attribute digits.
constexpr int32_t kCourseRoad = 0, kCourseKerb = 1, kCourseGrass = 2;

// The files of one course (0..5).
std::vector<CourseFile> RacerCourseFiles(int32_t course);
// The files every course shares (the translucent models' texture).
std::vector<CourseFile> RacerCourseSharedFiles();
void AddRacerCourses(DiscTree* tree);

// `count` points (x, z) at equal steps along course `course`'s centre line from the start.
std::vector<std::pair<float, float>> RacerCourseOutline(int32_t course, int32_t count);

}  // namespace mkdisc
