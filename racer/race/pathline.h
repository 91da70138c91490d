// Path lines: closed polylines laid along a course (the racing line, pit lanes, camera rails,
// the routes of moving course objects), read from .PAT files, with the position queries the race
// asks of them.
//
// A .PAT file is a little-endian u32 point count n and n records of 32 bytes: the position as
// four f32 (x, y, z, w) and 16 bytes that are not read. The point after the last one is point 0.
// A line holds 1 to kPathMaxPoints points; files with no points, more than that, or a count that
// runs past the end of the data are refused.
#pragma once

#include <cstdint>

#include "racer/qdx/math/math.h"

constexpr uint32_t kPathMaxPoints = 448;
constexpr uint32_t kPathFailed = 0x80000000u;
constexpr uint32_t kPathFileRecordBytes = 32;

// Search radii of the segment searches: the first round, the step and the limit.
constexpr float kPathNearestRadius = 9.5f;
constexpr float kPathProgressRadius = 11.0f;
constexpr float kPathRadiusStep = 15.0f;
constexpr float kPathRadiusLimit = 200.0f;
// Squared horizontal distances at or above this are never "nearest".
constexpr float kPathRecoverFar = 999999.0f;

struct PathPoint {
  Vec4 position;
  Vec4 segment;  // position minus the next point's position (w included)
};

struct PathSegment {
  float length;  // xyz length from this point to the next
  float start;   // distance from point 0 to this point along the line
};

struct PathLine {
  uint32_t count;
  float totalLength;  // all count segments, the closing one included
  PathPoint* points;
  PathSegment* segments;
};

// Builds a line from a file image of `size` bytes (the caller keeps the image). 0, or
// kPathFailed (and *out null) for a missing image or out pointer, a refused count, or when
// memory runs out.
uint32_t Path_FromData(PathLine** out, const void* image, uint32_t size);
// Reads the whole file and builds the line from it; as Path_FromData.
uint32_t Path_LoadFile(PathLine** out, const char* path);
// Frees the line with its tables; null is ignored.
void Path_Free(PathLine* line);

// The position of point `index`: copied into `out` and `out` returned when it is given, else a
// pointer to the stored position. Null (nothing copied) for a null line or an index outside the
// line (-1 among them).
const Vec4* Path_GetPoint(const PathLine* line, Vec4* out, int index);
// The same for the segment vector of point `index`.
const Vec4* Path_GetPointDir(const PathLine* line, Vec4* out, int index);

// The signed lateral offset of the position from the segment found by a search that starts at
// `start` (a negative start scans from 0); the segment index goes to `segment` when given. 0 for a
// null line (the segment untouched).
float Path_Nearest(const PathLine* line, const Vec4& position, int start, int* segment);
// The index of the point nearest to the position in the horizontal plane, the first on ties; 0
// for a null line or when no point lies within the recover distance.
int Path_Recover(const PathLine* line, const Vec4& position);
// The distance travelled along the line, from a horizontal search that starts at `start`, plus
// `laps` whole lengths of the line; the segment index goes to `segment` when given. 0 for a null
// line.
float Path_Progress(const PathLine* line, const Vec4& position, int start, int laps, int* segment);
