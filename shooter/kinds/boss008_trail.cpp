/*
 * Holds where the heads run and what they leave behind. The paths are generated by loops on first
 * use and stay constant; the trail is one global record. A path is walked by raising an index
 * until GetBoss008Waypoint returns 1, and a trail is taken apart by calling ShrinkBoss008Trail
 * once a frame until it returns 1.
 */
#include "shooter/kinds/boss008_trail.h"

#include <cstring>

Boss008Trail Boss008TrailRecord;

namespace {

struct Point {
  float x, y;
};

// The longest path has 95 points, so 96 leaves room for one more. Add does not check this: a
// longer path needs a larger array.
struct Paths {
  Point points[kBoss008Paths][96];
  int length[kBoss008Paths];

  void Add(int path, float x, float y) { points[path][length[path]++] = {x, y}; }
  float LastY(int path) const { return points[path][length[path] - 1].y; }
  // For each x of the run, (x, the previous point's y) and (x, the other of a and b).
  void Zigzag(int path, int from, int to, int step, float a, float b) {
    for (int x = from; step > 0 ? x <= to : x >= to; x += step) {
      // LastY is read again for each column, so the run joins on without a jump and alternates:
      // from y 200, x -136 gives (-136, 200), (-136, 216) and x -120 gives (-120, 216), (-120,
      // 200).
      const float y = LastY(path);
      Add(path, float(x), y);
      Add(path, float(x), y == a ? b : a);
    }
  }

  Paths() : points{}, length{} {
    for (int p = 0; p < kBoss008Paths; ++p) {
      Add(p, 272, 216);
      Add(p, 248, 216);
    }
    // Path 0: a serpentine of 35 columns between 56 and 392, the last one ending at 40.
    Add(0, 248, 392);
    for (int c = 0; c < 35; ++c) {
      const float x = float(232 - 16 * c);
      const float end = c == 34 ? 40.0f : c % 2 == 0 ? 56.0f : 392.0f;
      Add(0, x, LastY(0));
      Add(0, x, end);
    }
    Add(0, 248, 40);
    Add(0, 248, 200);
    // Path 1: ten shrinking rectangles, then a zigzag between 200 and 216.
    for (int k = 0; k < 10; ++k) {
      const float r = float(248 - 16 * k), l = float(-312 + 16 * k);
      const float b = float(40 + 16 * k), t = float(392 - 16 * k);
      const float first = k % 2 == 0 ? 216.0f : 200.0f, last = k % 2 == 0 ? 200.0f : 216.0f;
      const float y1 = k % 2 == 0 ? t : b, y2 = k % 2 == 0 ? b : t;
      // The first rectangle skips this point because (248, 216) is already laid. Later ones start
      // at the height where the one before stopped: k 0 ends at (248, 200), k 1 starts at (232,
      // 200).
      if (k != 0) Add(1, r, first);
      Add(1, r, y1);
      Add(1, l, y1);
      Add(1, l, y2);
      Add(1, r, y2);
      Add(1, r, last);
    }
    Add(1, 88, 216);
    Add(1, 88, 232);
    Add(1, -152, 232);
    Add(1, -152, 200);
    Zigzag(1, -136, 72, 16, 200, 216);
    Add(1, 88, 200);
    // Path 2: ten steps down the arena, then a zigzag between 40 and 56.
    for (int k = 0; k < 10; ++k) {
      const float a = float(248 - 32 * k), t = float(392 - 32 * k);
      Add(2, a, t);
      Add(2, -312, t);
      Add(2, -312, t - 16);
      Add(2, a - 16, t - 16);
      Add(2, a - 16, 56);
      Add(2, a - 32, 56);
    }
    Add(2, -72, 72);
    Add(2, -312, 72);
    Add(2, -312, 40);
    Zigzag(2, -296, -88, 16, 40, 56);
    Add(2, 248, 40);
    Add(2, 248, 200);
    // Path 3: wide columns, then narrow loops down and up.
    Add(3, 248, 360);
    for (int c = 0; c < 11; ++c) {
      const float x = float(200 - 48 * c);
      Add(3, x, LastY(3));
      Add(3, x, c % 2 == 0 ? 56.0f : 360.0f);
    }
    Add(3, -296, 56);
    Add(3, -296, 376);
    for (int x = -216; x <= 168; x += 96) {
      Add(3, float(x), 376);
      Add(3, float(x), 72);
      Add(3, float(x + 16), 72);
      Add(3, float(x + 16), 376);
    }
    Add(3, 248, 376);
    Add(3, 248, 392);
    Add(3, -312, 392);
    Add(3, -312, 40);
    for (int x = -264; x <= 216; x += 96) {
      Add(3, float(x), 40);
      Add(3, float(x), 344);
      Add(3, float(x + 16), 344);
      Add(3, float(x + 16), 40);
    }
    Add(3, 248, 40);
    Add(3, 248, 200);
  }
};

const Paths& ArenaPaths() {
  static const Paths paths;
  return paths;
}

int Truncate(float v) { return static_cast<int>(v); }

}  // namespace

int TrailSlot(int index) { return index < 0 ? 0 : index >= kTrailSlots ? kTrailSlots - 1 : index; }

Boss008TrailPiece& TrailPiece(int index) { return Boss008TrailRecord.pieces[TrailSlot(index)]; }

void ClearBoss008Trail() { std::memset(&Boss008TrailRecord, 0, sizeof Boss008TrailRecord); }

int Boss008PathLength(int path) {
  return path < 0 || path >= kBoss008Paths ? 0 : ArenaPaths().length[path];
}

int GetBoss008Waypoint(int path, int index, float out[3]) {
  // A bad path has length 0, so this one test also keeps points[path] in range.
  if (index < 0 || index >= Boss008PathLength(path)) return 1;
  const Point& p = ArenaPaths().points[path][index];
  out[0] = p.x;
  out[1] = p.y;
  out[2] = 0;
  return 0;
}

float SnapBoss008X(float x) {
  int v = Truncate(x);
  if (v > 240) v = 240;
  if (v < -319) v = -320;
  // Division cuts toward zero, so -15 to 15 share one cell. x 100 gives 100 / 16 = 6, index 9 and
  // 104. The clamps keep the index in 0 to 35, that is 248 down to -312; index 22 gives -108 where
  // the formula would give -104.
  const int index = 35 - (v / 16 + 20);
  return index == 22 ? -108.0f : float(248 - 16 * index);
}

float SnapBoss008Y(float y) {
  int v = Truncate(y);
  if (v > 160) v = 160;
  if (v < -191) v = -192;
  const int index = 22 - (v / 16 + 12);
  return float(162 - 16 * index);
}

int32_t Boss008DirectionAngle(int direction) { return (direction & 3) * 0x4000; }

int32_t Boss008CornerAngle(int previous, int direction) {
  if ((previous == kLeft && direction == kDown) || (previous == kUp && direction == kRight)) return 0;
  if ((previous == kLeft && direction == kUp) || (previous == kDown && direction == kRight)) return 0x4000;
  if ((previous == kRight && direction == kUp) || (previous == kDown && direction == kLeft)) return 0x8000;
  // Right to down and up to left end here, and so does a pair that is no turn.
  return 0xc000;
}

int ShrinkBoss008Trail() {
  Boss008Trail& t = Boss008TrailRecord;
  if (t.count == -1) return 1;
  Boss008TrailPiece& last = TrailPiece(t.count);
  // A slot that is already inactive costs a frame without shrinking. With a count of 200 the last
  // slot is read twice, first to remove it and then to step past it.
  if (!last.active) {
    --t.count;
  } else if (last.length == 1.0f) {
    last.active = 0;
    --t.count;
  } else {
    last.length -= 6.0f;
    if (last.length <= 1.0f) {
      last.active = 0;
      --t.count;
    }
  }
  return t.count == -1 ? 1 : 0;
}
