// The built-in paths. PLACEHOLDER content: the shapes are ours, made to suit each path's use;
// only the number of paths, the 300-point limit and the uses of the numbers are fixed. Each path
// is given by a few key points and a point count, and expanded at compile time into evenly
// spaced points of a Catmull-Rom curve through the keys (the first and last points are the
// first and last keys exactly).
#include "shooter/data/path_table.h"

#include <array>
#include <cstddef>

namespace {

struct Key {
  float x, y, z;
};

constexpr int kMaxKeys = 8;

struct PathShape {
  int count;                      // points to make (0: an empty path)
  int keys;                       // keys in use
  std::array<Key, kMaxKeys> key;  // the keys in order
};

struct Points {
  float p[kPathMaxPoints][3];
};

constexpr float CatmullRom(float p0, float p1, float p2, float p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

constexpr Points Expand(const PathShape& s) {
  Points out{};
  if (s.count <= 0 || s.keys <= 0) return out;
  int segments = s.keys - 1;
  for (int i = 0; i < s.count; ++i) {
    if (segments == 0 || i == s.count - 1) {
      const Key& k = s.key[size_t(s.keys - 1)];
      out.p[i][0] = k.x;
      out.p[i][1] = k.y;
      out.p[i][2] = k.z;
      continue;
    }
    float u = float(i) * float(segments) / float(s.count - 1);
    int seg = int(u);
    if (seg >= segments) seg = segments - 1;
    float t = u - float(seg);
    auto at = [&](int k) -> const Key& {
      if (k < 0) k = 0;
      if (k > s.keys - 1) k = s.keys - 1;
      return s.key[size_t(k)];
    };
    const Key &a = at(seg - 1), &b = at(seg), &c = at(seg + 1), &d = at(seg + 2);
    out.p[i][0] = CatmullRom(a.x, b.x, c.x, d.x, t);
    out.p[i][1] = CatmullRom(a.y, b.y, c.y, d.y, t);
    out.p[i][2] = CatmullRom(a.z, b.z, c.z, d.z, t);
  }
  return out;
}

// Stage entry paths: the ship swoops in from behind and above the play plane to its start at
// (1200, 288, 0); the eye and the target close in on the stage camera's start (x 1200, the
// stage's lower height, depths 1850 and 150). Each stage swings in from its own side.
constexpr PathShape StageEye(float h0, float side) {
  return {300, 4, {{{1200 + 900 * side, 620, 3200}, {1200 + 600 * side, 460, 2600},
                    {1200 + 150 * side, 260, 2000}, {1200, h0, 1850}}}};
}
constexpr PathShape StageTarget(float h0, float side) {
  return {300, 4, {{{1200 + 500 * side, 360, -400}, {1200 + 300 * side, 300, -100},
                    {1200 + 60 * side, 230, 100}, {1200, h0, 150}}}};
}
constexpr PathShape StageShip(float side) {
  return {300, 5, {{{1200 + 700 * side, 460, -1400}, {1200 + 500 * side, 420, -900},
                    {1200 + 200 * side, 360, -400}, {1200 + 40 * side, 300, -60},
                    {1200, 288, 0}}}};
}

// Game-over objects: offsets from the camera target; each drops in from above to its place in
// a loose arc across the screen.
constexpr PathShape GameOver(float x, float y) {
  return {300, 4, {{{x * 1.6f, y + 420, -300}, {x * 1.3f, y + 200, -150}, {x * 1.05f, y + 30, -20},
                    {x, y, 0}}}};
}

// Stage-clear objects: rise from below into a row.
constexpr PathShape Clear(float x, float y) {
  return {200, 4, {{{x * 0.4f, y - 420, 0}, {x * 0.7f, y - 200, 0}, {x * 0.95f, y - 30, 0},
                    {x, y, 0}}}};
}

constexpr PathShape kShapes[kPaths] = {
    StageEye(216, -1), StageTarget(216, -1), StageShip(-1),  // stage 0
    StageEye(216, 1), StageTarget(216, 1), StageShip(1),     // 1
    StageEye(216, -1), StageTarget(216, -1), StageShip(-1),  // 2
    StageEye(216, 1), StageTarget(216, 1), StageShip(1),     // 3
    StageEye(224, -1), StageTarget(224, -1), StageShip(-1),  // 4
    StageEye(216, 1), StageTarget(216, 1), StageShip(1),     // 5
    StageEye(216, -1), StageTarget(216, -1), StageShip(-1),  // 6
    StageEye(216, 1), StageTarget(216, 1), StageShip(1),     // 7
    StageEye(216, -1), StageTarget(216, -1), StageShip(-1),  // 8
    StageEye(216, 1), StageTarget(216, 1), StageShip(1),     // 9
    StageEye(216, -1), StageTarget(216, -1), StageShip(-1),  // 10
    StageEye(216, 1), StageTarget(216, 1), StageShip(1),     // 11
    GameOver(-280, 40), GameOver(-200, -60), GameOver(-120, 60), GameOver(-40, -40),  // 36-39
    GameOver(40, 50), GameOver(120, -50), GameOver(200, 60), GameOver(280, -30),      // 40-43
    Clear(-330, 60), Clear(-270, 0), Clear(-210, 40), Clear(-150, -20), Clear(-90, 30),  // 44-48
    Clear(-30, -10), Clear(30, -10), Clear(90, 30), Clear(150, -20), Clear(210, 40),     // 49-53
    Clear(270, 0), Clear(330, 60),                                                       // 54-55
    {120, 2, {{{700, 0, 0}, {-700, 0, 0}}}},                                             // 56
    {300, 5, {{{760, 120, 0}, {380, -40, 0}, {0, 140, 0}, {-380, -20, 0}, {-760, 100, 0}}}},  // 57
    {300, 6, {{{900, -80, -200}, {520, 60, -100}, {160, -60, 0}, {-160, 120, 0},
               {-520, -40, -100}, {-900, 80, -200}}}},                                   // 58
    {0, 0, {}},                                                                          // 59
};

template <size_t... I>
constexpr std::array<Points, kPaths> ExpandAll(std::index_sequence<I...>) {
  return {Expand(kShapes[I])...};
}

constexpr std::array<Points, kPaths> kPoints = ExpandAll(std::make_index_sequence<kPaths>{});

}  // namespace

const PathEntry PathTable[kPaths] = {
#define P(i) {kPoints[i].p, kShapes[i].count}
    P(0), P(1), P(2), P(3), P(4), P(5), P(6), P(7), P(8), P(9), P(10), P(11),
    P(12), P(13), P(14), P(15), P(16), P(17), P(18), P(19), P(20), P(21), P(22), P(23),
    P(24), P(25), P(26), P(27), P(28), P(29), P(30), P(31), P(32), P(33), P(34), P(35),
    P(36), P(37), P(38), P(39), P(40), P(41), P(42), P(43), P(44), P(45), P(46), P(47),
    P(48), P(49), P(50), P(51), P(52), P(53), P(54), P(55), P(56), P(57), P(58), P(59),
#undef P
};
