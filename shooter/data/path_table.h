// The built-in paths: 60 of them (59 in use), each up to 300 points of three floats x, y, z.
// A walker keeps its own cursor (NextPathPoint in shooter/core/camera.h).
//
//   3 s, 3 s + 1, 3 s + 2   stage s entry: camera eye, camera target, ship (s = 0..11); each
//                           has 300 points, and point 299 is where the stage starts
//   36 .. 43                the eight game-over objects (offsets from the camera target)
//   44 .. 55                the twelve stage-clear objects
//   56                      a spare path
//   57, 58                  the loading scene's two ships
//   59                      not in use (no points)
#pragma once

#include <cstdint>

constexpr int kPaths = 60;
constexpr int kPathMaxPoints = 300;

struct PathEntry {
  const float (*points)[3];
  int32_t count;
};

extern const PathEntry PathTable[kPaths];
