// The ways of the racer's moving course objects under ZEPT\DATA\MAPOBJ: the cows' ground
// "cow_gr.qcp" (course 1) and the yachts' path lines "YL00.PAT", "YL01.PAT" (course 2) and
// "YL02.PAT" (course 4).
//
// The cows' ground is a pasture around the cows' placement rows, its triangles' attribute byte
// (offset 64) telling the ground: 0 pasture, 1 the fence band around it, 2 a hollow past its far
// end (z beyond the pasture) where a fleeing cow is lost from sight. The yachts sail closed
// loops on the water beside the sections their rows name (section 5 of course 2, section 9 of
// course 4), off the road's right-hand side.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"
#include "tools/mkdisc/racer_courses.h"

namespace mkdisc {

// Ground attributes of the cows' grid.
constexpr uint8_t kCowPasture = 0, kCowFence = 1, kCowHollow = 2;
// The pasture (world x and z ranges) and its fence band's width and the hollow's depth.
struct CowPasture {
  float x0, x1, z0, z1;
};
CowPasture RacerCowPasture();
constexpr float kCowFenceWidth = 2.0f, kCowHollowDepth = 6.0f;
// Points of each yacht line.
constexpr int32_t kYachtLinePoints = 8;

// The files (paths as on the disc).
std::vector<CourseFile> RacerObjPathFiles();
void AddRacerObjPaths(DiscTree* tree);

}  // namespace mkdisc
