/*
 * Builds one pack file for each small-enemy kind that has a resource description and adds it to
 * the disc tree. KindPackFile drives the work: it makes the bodies for the fixed object offsets,
 * lets PlaceInGaps find room for the hierarchy node models between them, and writes hierarchies
 * that refer to the offsets found. Motions and a texture pack follow, and PackForDirectory checks
 * the whole against the kind's directory. The contents are gathered in the order model block,
 * hierarchies, motions, textures, so the directory has to list its entries in that order.
 */
#include "tools/mkdisc/kind_packs.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "shooter/data/kind_resources.h"
#include "tools/mkdisc/pack_layout.h"
#include "tools/mkdisc/shapes.h"
#include "tools/mkdisc/shooter_packs.h"
#include "tools/image/image_writer.h"
#include "tools/motion/hierarchy_writer.h"
#include "tools/motion/motion_writer.h"

namespace mkdisc {

namespace {

// A full turn in radians (2 pi); angles below are given as fractions of it.
constexpr float kTurn = 6.2831853f;
constexpr Rgb kBlink{0xf8, 0xf8, 0xf8};

// The body of a kind's model: one of six forms, sized by the kind, turned about z by `turn` of
// a full turn (the flip-book frames turn it step by step).
std::vector<uint8_t> KindBody(int kind, float turn, Rgb colour) {
  Mesh m;
  const float a = turn * kTurn, c = std::cos(a), s = std::sin(a);
  auto at = [&](float x, float y, float z) { return Vec3{x * c - y * s, x * s + y * c, z}; };
  // Sizes run from 10 to 18. Kind 7 gets 10 + 2 x 2 = 14 and form 7 % 6 = 1, the arrowhead. As 5
  // and 6 share no factor, a pair of form and size comes back only after 30 kinds.
  const float r = 10.0f + float(kind % 5) * 2.0f;
  switch (kind % 6) {
    case 0:  // a flat diamond
      m.Quad(at(r, 0, 0), at(0, r, 0), at(-r, 0, 0), at(0, -r, 0), colour);
      // The same corners in the opposite order, giving the flat shape a face on both sides. The
      // arrowhead, cross and star below do the same.
      m.Quad(at(r, 0, 0), at(0, -r, 0), at(-r, 0, 0), at(0, r, 0), colour);
      break;
    case 1:  // an arrowhead pointing along +x
      m.Triangle(at(r, 0, 0), at(-r, r, 0), at(-r * 0.4f, 0, 0), colour);
      m.Triangle(at(r, 0, 0), at(-r * 0.4f, 0, 0), at(-r, -r, 0), colour);
      m.Triangle(at(r, 0, 0), at(-r * 0.4f, 0, 0), at(-r, r, 0), colour);
      m.Triangle(at(r, 0, 0), at(-r, -r, 0), at(-r * 0.4f, 0, 0), colour);
      break;
    case 2:  // a cross of two bars
      m.Quad(at(r, -3, 0), at(r, 3, 0), at(-r, 3, 0), at(-r, -3, 0), colour);
      m.Quad(at(3, r, 0), at(-3, r, 0), at(-3, -r, 0), at(3, -r, 0), colour);
      m.Quad(at(r, -3, 0), at(-r, -3, 0), at(-r, 3, 0), at(r, 3, 0), colour);
      m.Quad(at(3, r, 0), at(3, -r, 0), at(-3, -r, 0), at(-3, r, 0), colour);
      break;
    case 3:  // a box
      m.Box({0, 0, 0}, {r * 0.7f, r * 0.5f, r * 0.5f}, colour);
      break;
    case 4:  // a drum along x
      m.Cylinder({0, 0, 0}, 0, r * 0.6f, r * 0.8f, 6, colour);
      break;
    default:  // a star of three points
      for (int k = 0; k < 3; ++k) {
        // The turn is already in `b`, so these points do not go through `at`. The base corners lie
        // a little more than a quarter turn to either side of the tip, at radius 4.
        const float b = a + float(k) * kTurn / 3;
        const Vec3 tip{r * std::cos(b), r * std::sin(b), 0};
        const Vec3 l{4 * std::cos(b + 1.6f), 4 * std::sin(b + 1.6f), 0};
        const Vec3 rr{4 * std::cos(b - 1.6f), 4 * std::sin(b - 1.6f), 0};
        m.Triangle(tip, l, rr, colour);
        m.Triangle(tip, rr, l, colour);
      }
      break;
  }
  return m.Bytes();
}

// A hierarchy node's model: a box in the kind's colour for the root, smaller and darker below.
std::vector<uint8_t> NodeModel(int node, Rgb colour) {
  Mesh m;
  const float r = node == 0 ? 7.0f : 3.0f;
  const Rgb dark{uint8_t(colour.r / 2), uint8_t(colour.g / 2), uint8_t(colour.b / 2)};
  m.Box({0, 0, 0}, {r, r, r}, node == 0 ? colour : dark);
  return m.Bytes();
}

// The kind's hierarchies: a root and KindHierarchyNodes - 1 children in a ring around it.
std::vector<std::vector<uint8_t>> Hierarchies(int kind, int count, const std::vector<uint32_t>& models) {
  // `models` holds the node models' offsets hierarchy by hierarchy, root first. With nine nodes,
  // node 2 of hierarchy 1 reads models[1 * 9 + 2] = models[11].
  std::vector<std::vector<uint8_t>> out;
  const int nodes = KindHierarchyNodes(kind);
  for (int h = 0; h < count; ++h) {
    std::vector<hierarchyfile::Node> list(static_cast<size_t>(nodes));
    for (int n = 0; n < nodes; ++n) {
      list[size_t(n)].modelOffset = models[size_t(h * nodes + n)];
      if (n > 0) {
        // The children are spread evenly at radius 12: eight of them stand an eighth of a turn
        // apart, and a single child sits at (12, 0). The divisor is not zero, since n > 0 needs at
        // least two nodes.
        const float a = float(n - 1) * kTurn / float(nodes - 1);
        list[size_t(n)].rest[0] = 12.0f * std::cos(a);
        list[size_t(n)].rest[1] = 12.0f * std::sin(a);
        // The children form a chain: the root points to node 1, each child to the next, and the
        // last one keeps the default sibling.
        if (n + 1 < nodes) list[size_t(n)].sibling = n + 1;
      }
    }
    if (nodes > 1) list[0].child = 1;
    out.push_back(hierarchyfile::Write(list));
  }
  return out;
}

// One sine swing of the root's first value while the other nodes stay at zero. The swing grows
// with `which`: 4096 for the first motion, 6144 for the second. It fits the 16-bit value for
// `which` up to 13 (30720).
std::vector<uint8_t> Motion(int kind, int which) {
  motionfile::Motion motion;
  motion.nodes = KindHierarchyNodes(kind);
  const int frames = KindMotionFrames(kind);
  for (int f = 0; f < frames; ++f) {
    // f stops short of `frames`, so the last frame does not repeat the first when the motion
    // loops.
    const int16_t a = int16_t(float(0x1000 + 0x800 * which) * std::sin(kTurn * float(f) / float(frames)));
    motion.frames.push_back(std::vector<motionfile::Key>(size_t(motion.nodes), {0, 0, 0}));
    motion.frames.back()[0] = {a, 0, 0};
  }
  return motionfile::WriteMtb2({motion});
}

}  // namespace

std::vector<tavw::Image> PlainPictures(const TavTexEntry* list, int rows, Rgb c) {
  std::vector<tavw::Image> out;
  // Opaque, with red in the low byte: the colour {0x10, 0x20, 0x30} becomes 0xff302010.
  const uint32_t ground = 0xff000000u | uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | c.r;
  for (int i = 0; i < rows; ++i) {
    tavw::Image im = imagefile::BlankPicture(list[i], ground);
    imagefile::FillRect(im, 0, 0, 16, 1, 0xff404040u);
    out.push_back(im);
  }
  return out;
}

// One colour a kind, spread round the colour wheel.
Rgb KindColour(int kind) {
  // 7 and 34 share no factor, so 34 kinds in a row get 34 different hues, and neighbours lie 7/34
  // of the wheel apart.
  const float h = float((kind * 7) % 34) / 34.0f * kTurn;
  // Each channel stays between 16 and 240, so it fits a byte and remains below the 0xf8 of the
  // blink white. Kind 34 has hue 0: red 240, green and blue about 72.
  auto channel = [&](float phase) { return uint8_t(0x80 + int(0x70 * std::cos(h + phase))); };
  return {channel(0), channel(kTurn / 3), channel(2 * kTurn / 3)};
}

int KindHierarchyNodes(int kind) { return kind == 3 ? 9 : 2; }

int KindMotionFrames(int kind) { return kind == 14 ? 60 : 30; }

std::vector<uint8_t> KindPackFile(int kind) {
  const KindResource* res = SmallKindResource(kind);
  // A missing description is a caller's mistake here; AddKindPacks skips such kinds before
  // calling.
  if (res == nullptr) throw std::logic_error("kind " + std::to_string(kind) + " has no pack description");
  const Rgb colour = KindColour(kind);
  // Flip-book kinds: two rows of equal columns; a kind with a lone pair or more objects than
  // that (ENE014) shows its objects as frames of one turn.
  const int objects = res->objectCount;
  // With 16 objects there are 8 columns, so object 11 is row 1, column 3 and gets turn 3 / 8 x 0.5
  // = 0.1875. Row 1 takes the blink white. Kind 6 has as many columns as objects and so stays in
  // row 0.
  const int columns = kind == 6 ? objects : objects >= 2 ? objects / 2 : 1;  // ENE006: one row
  std::vector<Piece> pieces;
  for (int i = 0; i < objects; ++i) {
    const int row = objects >= 2 ? i / columns : 0;
    const float turn = float(i % columns) / float(columns) * 0.5f;
    pieces.push_back({res->objectOffsets[i], KindBody(kind, turn, row == 1 ? kBlink : colour)});
  }
  int hierarchies = 0;
  for (int e = 0; e < res->entryCount; ++e) hierarchies += KindEntryTypeOf(*res, e) == kEntryHierarchy;
  // Filled hierarchy by hierarchy and node by node, the order in which Hierarchies indexes the
  // offsets.
  std::vector<std::vector<uint8_t>> treeModels;
  for (int h = 0; h < hierarchies; ++h)
    for (int n = 0; n < KindHierarchyNodes(kind); ++n)
      treeModels.push_back(NodeModel(n, h == 1 ? kBlink : colour));
  // Besides returning the offsets, this appends the node models to `pieces`, so it must come
  // before LayOutBlock or the hierarchies would point at empty bytes.
  const std::vector<uint32_t> at =
      PlaceInGaps(res->entries[0].size, &pieces, treeModels, res->names[0]);
  std::vector<std::vector<uint8_t>> contents = {LayOutBlock(res->entries[0].size, pieces, res->names[0])};
  for (std::vector<uint8_t>& h : Hierarchies(kind, hierarchies, at)) contents.push_back(std::move(h));
  // Numbers the motions in directory order, which gives each a wider swing than the one before.
  int motions = 0;
  for (int e = 0; e < res->entryCount; ++e)
    if (KindEntryTypeOf(*res, e) == kEntryMotion) contents.push_back(Motion(kind, motions++));
  contents.push_back(TexturePackForTable(res->textureList, PlainPictures(res->textureList, res->textureRows, colour), 0x1000));
  // Adding 1000 and dropping the first digit pads the number to three digits: kind 7 gives "1007"
  // and so "ENE007".
  return PackForDirectory(res->entries, res->names, res->entryCount, contents,
                          "ENE" + std::to_string(1000 + kind).substr(1));
}

void AddKindPacks(DiscTree* tree) {
  for (int kind = 1; kind <= kSmallKindCount; ++kind) {
    if (SmallKindResource(kind) == nullptr) continue;
    char path[40];
    // Kind 20 is the last in ZAKO01 and kind 21 the first in ZAKO02. The path takes 23 characters
    // for numbers of up to three digits.
    std::snprintf(path, sizeof path, "TELVO\\%s\\ENE%03d.BIN", kind <= 20 ? "ZAKO01" : "ZAKO02", kind);
    tree->Add(path, KindPackFile(kind));
  }
}

}  // namespace mkdisc
