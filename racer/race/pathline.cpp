/*
 * Builds closed polylines from file images and answers where a position lies along or beside them.
 * Loading fills a point table and a segment table that share one index, and the queries only read
 * them. Path_Nearest and Path_Progress run the same growing-radius search from the caller's start
 * index, the first in three dimensions and the second with heights removed. When that search finds
 * nothing, both fall back on the segment that begins at the point Path_Recover picks.
 */
#include "racer/race/pathline.h"

#include <cstring>

#include "platform/core/memory.h"
#include "racer/qdx/qdx_file.h"

namespace {

Vec4 Flat(const Vec4& v) { return Vec4{v.x, 0.0f, v.z, v.w}; }

// One segment A -> B of the search at radius r: whether it is taken, the distance from A and the
// side distance (the perpendicular distance when the projection lies on the segment and is
// within r, else the distance from A).
struct SegmentTest {
  bool taken;
  float from_a;
  float side;
};

SegmentTest TestSegment(const Vec4& a, const Vec4& b, float length, const Vec4& position, float r) {
  Vec4 ab, u, pa;
  Vu0_Sub(ab, b, a);
  Vu0_Normalize(u, ab);
  Vu0_Sub(pa, position, a);
  // t is the distance along AB of the position's projection, as u has unit length. With A at the
  // origin, B at (10, 0, 0) and the position at (4, 0, 3), t is 4, from_a 5 and across 3. Beyond
  // either end only the distance from A counts; B is tested as the A of the next segment.
  const float t = Vu0_Dot(u, pa);
  const float from_a = Vu0_Length(pa);
  if (t < 0.0f || t > length) return {from_a <= r, from_a, from_a};
  Vec4 along, perp;
  Vu0_Scale(along, u, t);
  Vu0_Sub(perp, pa, along);
  const float across = Vu0_Length(perp);
  if (across <= r) return {true, from_a, across};
  return {from_a <= r, from_a, from_a};
}

const Vec4& PointAt(const PathLine& line, uint32_t i) { return line.points[i % line.count].position; }

struct SearchResult {
  int segment;  // -1: no segment within the last radius
  float radius;  // the radius the search ended at
  SegmentTest test;
};

// Scans the segments from `start` to the last one (no wrap) at growing radii.
SearchResult Search(const PathLine& line, const Vec4& position, int start, float radius, bool flat) {
  // A start at or past the count leaves the scan empty in each round, so the caller's fallback
  // decides.
  const uint32_t first = start < 0 ? 0u : uint32_t(start);
  const Vec4 p = flat ? Flat(position) : position;
  float r = radius;
  // The first segment in index order within the radius wins, not the closest one, so a small first
  // radius keeps the match near. From 9.5 the rounds run 24.5, 39.5 and so on to 189.5; a failed
  // search returns the radius that passed the limit, 204.5.
  for (; r <= kPathRadiusLimit; r += kPathRadiusStep) {
    for (uint32_t i = first; i < line.count; ++i) {
      Vec4 a = PointAt(line, i), b = PointAt(line, i + 1);
      if (flat) {
        a = Flat(a);
        b = Flat(b);
      }
      const SegmentTest test = TestSegment(a, b, line.segments[i].length, p, r);
      if (test.taken) return {int(i), r, test};
    }
  }
  return {-1, r, {false, 0.0f, 0.0f}};
}

const PathPoint* PointRecord(const PathLine* line, int index) {
  if (line == nullptr || index < 0 || uint32_t(index) >= line->count) return nullptr;
  return &line->points[index];
}

const Vec4* CopyOut(const Vec4& stored, Vec4* out) {
  if (out == nullptr) return &stored;
  *out = stored;
  return out;
}

float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

}  // namespace

uint32_t Path_FromData(PathLine** out, const void* image, uint32_t size) {
  if (out == nullptr) return kPathFailed;
  *out = nullptr;
  if (image == nullptr || size < 4) return kPathFailed;
  const auto* bytes = static_cast<const uint8_t*>(image);
  uint32_t n;
  std::memcpy(&n, bytes, 4);
  // A count of 0 leaves no segment to wrap to; a count beyond the data or beyond the line limit
  // would read past the image.
  if (n == 0 || n > kPathMaxPoints || 4 + uint64_t(n) * kPathFileRecordBytes > size) return kPathFailed;

  auto* line = static_cast<PathLine*>(ee::Malloc(sizeof(PathLine)));
  auto* points = static_cast<PathPoint*>(ee::Malloc(sizeof(PathPoint) * n));
  auto* segments = static_cast<PathSegment*>(ee::Malloc(sizeof(PathSegment) * n));
  if (line == nullptr || points == nullptr || segments == nullptr) {
    ee::Free(segments);
    ee::Free(points);
    ee::Free(line);
    return kPathFailed;
  }
  line->count = n;
  line->points = points;
  line->segments = segments;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* rec = bytes + 4 + i * kPathFileRecordBytes;
    Vec4_Set(points[i].position, ReadFloat(rec), ReadFloat(rec + 4), ReadFloat(rec + 8), ReadFloat(rec + 12));
  }
  float total = 0.0f;
  // A second pass, because each vector needs the next point already read. Lengths 3, 4 and 5 give
  // starts 0, 3 and 7 and a total of 12; the last segment closes back to point 0.
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t j = (i + 1) % n;
    Vu0_Sub(points[i].segment, points[i].position, points[j].position);
    segments[i].length = Vu0_Length(points[i].segment);
    segments[i].start = total;
    total += segments[i].length;
  }
  line->totalLength = total;
  *out = line;
  return 0;
}

uint32_t Path_LoadFile(PathLine** out, const char* path) {
  if (out == nullptr) return kPathFailed;
  *out = nullptr;
  uint32_t size = 0;
  uint8_t* file = QdxFile_Load(path, &size);
  if (file == nullptr) return kPathFailed;
  const uint32_t result = Path_FromData(out, file, size);
  // The line holds copies of the coordinates, so the image can go whether or not the build
  // succeeded.
  ee::Free(file);
  return result;
}

void Path_Free(PathLine* line) {
  if (line == nullptr) return;
  ee::Free(line->points);
  ee::Free(line->segments);
  ee::Free(line);
}

const Vec4* Path_GetPoint(const PathLine* line, Vec4* out, int index) {
  const PathPoint* p = PointRecord(line, index);
  return p ? CopyOut(p->position, out) : nullptr;
}

const Vec4* Path_GetPointDir(const PathLine* line, Vec4* out, int index) {
  const PathPoint* p = PointRecord(line, index);
  return p ? CopyOut(p->segment, out) : nullptr;
}

int Path_Recover(const PathLine* line, const Vec4& position) {
  if (line == nullptr) return 0;
  const Vec4 p = Flat(position);
  int best = 0;
  // Compared with squared distances, so the limit lies at about 1000 units.
  float best_d2 = kPathRecoverFar;
  for (uint32_t i = 0; i < line->count; ++i) {
    Vec4 d;
    Vu0_Sub(d, p, Flat(line->points[i].position));
    const float d2 = Vu0_Dot(d, d);
    if (d2 < best_d2) {
      best_d2 = d2;
      best = int(i);
    }
  }
  return best;
}

float Path_Nearest(const PathLine* line, const Vec4& position, int start, int* segment) {
  if (line == nullptr) return 0.0f;
  SearchResult found = Search(*line, position, start, kPathNearestRadius, false);
  const uint32_t i = found.segment >= 0 ? uint32_t(found.segment) : uint32_t(Path_Recover(line, position));
  const Vec4& a = PointAt(*line, i);
  Vec4 ab, u, side, pa;
  Vu0_Sub(ab, PointAt(*line, i + 1), a);
  Vu0_Normalize(u, ab);
  const Vec4 up{0.0f, 1.0f, 0.0f, 0.0f};
  Vu0_Cross(side, up, u);
  // The cross product of up and a sloping direction is shorter than 1, so it is scaled back to
  // unit length to make the dot product a true distance. The side vector is horizontal, so height
  // does not enter the offset; for a segment along +z it points to +x.
  Vu0_Normalize(side, side);
  side.w = 0.0f;
  Vu0_Sub(pa, position, a);
  if (segment) *segment = int(i);
  return Vu0_Dot(side, pa);
}

float Path_Progress(const PathLine* line, const Vec4& position, int start, int laps, int* segment) {
  if (line == nullptr) return 0.0f;
  SearchResult found = Search(*line, position, start, kPathProgressRadius, true);
  uint32_t i;
  SegmentTest test;
  if (found.segment >= 0) {
    i = uint32_t(found.segment);
    test = found.test;
  } else {
    // Nothing within the limit: the nearest point's segment, measured at the radius reached.
    i = uint32_t(Path_Recover(line, position));
    test = TestSegment(Flat(PointAt(*line, i)), Flat(PointAt(*line, i + 1)), line->segments[i].length,
                       Flat(position), found.radius);
  }
  if (segment) *segment = int(i);
  // When the projection misses the segment, from_a and side are equal and cancel, leaving the
  // segment's start: start 3, total length 12 and 2 laps give 27.
  return test.from_a + line->segments[i].start - test.side + line->totalLength * float(laps);
}
