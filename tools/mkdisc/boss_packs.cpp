/*
 * Builds boss pack files as bytes and adds five of them to a disc tree. A routine such as
 * Boss001Objects returns finished objects in a list, and BossPackFromObjects puts list item i at
 * row i of the boss's offset table, so the order of the push_back calls is part of the layout. It
 * then fits the hierarchies' node models between those objects, lays out the model block and walks
 * the directory to add hierarchies, motions and textures. BossPackFile picks the list by kind and
 * passes other kinds to Boss2PackFile, which comes back through BossPackFromObjects.
 */
#include "tools/mkdisc/boss_packs.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "tools/mkdisc/boss_packs2.h"
#include "tools/mkdisc/kind_packs.h"
#include "tools/mkdisc/pack_layout.h"
#include "tools/mkdisc/shooter_packs.h"
#include "tools/motion/hierarchy_writer.h"
#include "tools/motion/motion_writer.h"

namespace mkdisc {

namespace {

constexpr float kTurn = 6.2831853f;
using Objects = std::vector<std::vector<uint8_t>>;

// The vertices stay where the mesh was built; just the centre in the object header is overwritten
// before the object is written.
std::vector<uint8_t> Centred(const Mesh& m, Vec3 centre) {
  tavw::Object o = m.Object();
  o.centre[0] = centre.x;
  o.centre[1] = centre.y;
  o.centre[2] = centre.z;
  return tavw::WriteObject(o);
}

// `count` boxes round a ring of radius r (a body of pieces); set 1 a shade darker.
void AddRing(Objects* out, int count, float r, float size, Rgb colour) {
  for (int i = 0; i < count; ++i) {
    // Piece 0 lies on +x and the others follow in equal steps towards +y: 22 pieces are about 16.4
    // degrees apart.
    const float a = float(i) * kTurn / float(count);
    out->push_back(BossBox({r * std::cos(a), r * std::sin(a), 0}, {size, size, size}, colour));
  }
}

// `count` boxes on a grid of `columns` columns, `cell` apart, centred on the origin.
void AddGrid(Objects* out, int count, int columns, float cell, Rgb colour) {
  // Rounds up, so a last row that is not full still counts: 20 boxes in 5 columns give (20 + 4) /
  // 5 = 4 rows.
  const int rows = (count + columns - 1) / columns;
  for (int i = 0; i < count; ++i) {
    // Half the span is taken off to centre the grid. With 5 columns and a cell of 26, x runs from
    // -52 to 52; with 4 rows, y runs from 39 down to -39.
    const float x = (float(i % columns) - float(columns - 1) / 2) * cell;
    const float y = (float(rows - 1) / 2 - float(i / columns)) * cell;
    // A half size of 0.45 cell leaves a tenth of a cell between neighbours, 2.6 units for a cell
    // of 26.
    out->push_back(BossBox({x, y, 0}, {cell * 0.45f, cell * 0.45f, cell * 0.45f}, colour));
  }
}

void AddSmall(Objects* out, int count, float size, Rgb colour) {
  for (int i = 0; i < count; ++i) out->push_back(BossBox({0, 0, 0}, {size, size, size}, colour));
}

// BOSS001: a 5 x 4 block figure about 120 units wide with a core ball.
Objects Boss001Objects() {
  // Rows 0-1 are the ball in two colours, 2-21 and 22-41 the two block sets at the same places,
  // 42-100 the small cubes: 101 objects, which the offset table has to match.
  Objects o;
  o.push_back(BossBall({0, 0, -8}, 18, BossColour(1, 0)));
  o.push_back(BossBall({0, 0, -8}, 18, {0xf8, 0xf8, 0xf8}));
  AddGrid(&o, 20, 5, 26, BossColour(1, 1));
  AddGrid(&o, 20, 5, 26, BossColour(1, 2));
  AddSmall(&o, 59, 10, BossColour(1, 3));
  return o;
}

// BOSS002: 22 pieces round a ring of 50, two core balls, the ring parts.
Objects Boss002Objects() {
  Objects o;
  o.push_back(BossBall({0, 0, 0}, 22, BossColour(2, 0)));
  o.push_back(BossBall({0, 0, 0}, 14, {0xf8, 0xf8, 0xf8}));
  AddRing(&o, 22, 50, 8, BossColour(2, 1));
  AddRing(&o, 22, 50, 8, BossColour(2, 2));
  o.push_back(BossBox({0, 0, 0}, {9, 9, 9}, BossColour(2, 3)));
  for (int look = 0; look < 5; ++look) o.push_back(BossBall({0, 0, 0}, 10, BossColour(2, look)));
  AddSmall(&o, 19, 10, BossColour(2, 4));
  return o;
}

// BOSS003: a column of 25 segments about 150 high, sixteen pulse balls, the arm looks and cap.
Objects Boss003Objects() {
  Objects o;
  // Both sets stand at the same places, in shades 1 and 2. x cycles through 0, 10 and 20 while y
  // falls by 6 from 72 to -72, so a segment of half height 3 ends at the level where the next
  // begins.
  for (int set = 0; set < 2; ++set)
    for (int i = 0; i < 25; ++i)
      o.push_back(BossBox({10.0f * float(i % 3), 72.0f - 6.0f * float(i), 0}, {9, 3, 9}, BossColour(3, 1 + set)));
  // The radius grows by 1 a step, from 8 to 23, and the colour alternates between shades 0 and 3.
  for (int i = 0; i < 16; ++i) o.push_back(BossBall({0, 0, -6}, 8.0f + float(i), BossColour(3, i % 2 == 0 ? 0 : 3)));
  for (int look = 0; look < 7; ++look) o.push_back(BossBox({-8, 0, 0}, {8, 3, 3}, BossColour(3, look % 5)));
  o.push_back(BossBall({-17, 0, 0}, 4, {0xf8, 0xf8, 0xf8}));
  return o;
}

// BOSS004: a body of 21 pieces round a ring of 40 and the chain link in five looks.
Objects Boss004Objects() {
  Objects o;
  AddRing(&o, 21, 40, 9, BossColour(4, 1));
  AddRing(&o, 21, 40, 9, BossColour(4, 2));
  for (int look = 0; look < 5; ++look) o.push_back(BossBall({0, 0, 0}, 6, BossColour(4, look)));
  return o;
}

// BOSS005: the tree's node looks (the root largest, the tips smallest), caps, a body of pieces.
Objects Boss005Objects() {
  Objects o;
  const struct {
    int looks;
    float size;
  } levels[4] = {{7, 20}, {8, 14}, {4, 10}, {2, 7}};
  // A level writes its looks, then its cap; level 0 puts two more balls between them. Level 0 so
  // takes rows 0-9 (7 looks, 2 balls, 1 cap) and level 1 starts at row 10. The look % 5 keeps the
  // shade at 4 or less.
  for (int level = 0; level < 4; ++level) {
    for (int look = 0; look < levels[level].looks; ++look)
      o.push_back(BossBall({0, 0, 0}, levels[level].size, BossColour(5, look % 5)));
    if (level == 0) {
      o.push_back(BossBall({0, 0, -10}, 8, BossColour(5, 0)));
      o.push_back(BossBall({0, 0, -10}, 8, {0xf8, 0xf8, 0xf8}));
    }
    o.push_back(BossBox({0, 0, 8}, {levels[level].size / 2, 2, 2}, BossColour(5, 4)));
  }
  AddRing(&o, 21, 60, 10, BossColour(5, 1));
  AddRing(&o, 20, 60, 10, BossColour(5, 2));
  o.push_back(BossBox({70, 30, 0}, {12, 12, 12}, BossColour(5, 3)));
  o.push_back(BossBox({70, -30, 0}, {12, 12, 12}, BossColour(5, 3)));
  AddSmall(&o, 3, 12, BossColour(5, 4));
  return o;
}

// A hierarchy's node models: a root ball and three smaller ones (the last two BOSS001's jaws).
Objects NodeModels(int n, int tree) {
  Objects o;
  o.push_back(BossBall({0, 0, 0}, 9, BossColour(n, tree % 5)));
  for (int k = 1; k < kBossHierarchyNodes; ++k) o.push_back(BossBox({0, 0, 0}, {6, 3, 3}, BossColour(n, (tree + k) % 5)));
  return o;
}

// Takes kBossHierarchyNodes offsets from `at`, starting at `first`. Node 0 is the root, its child
// is node 1, and nodes 1, 2 and 3 are linked as siblings, at rest 14 along x and at y 10, 0 and
// -10. The last node gets no sibling, which ends the chain.
std::vector<uint8_t> Hierarchy(const std::vector<uint32_t>& at, size_t first) {
  std::vector<hierarchyfile::Node> list(kBossHierarchyNodes);
  for (int k = 0; k < kBossHierarchyNodes; ++k) {
    list[size_t(k)].modelOffset = at[first + size_t(k)];
    if (k > 0) {
      list[size_t(k)].rest[0] = 14.0f;
      list[size_t(k)].rest[1] = 10.0f * float(2 - k);
      if (k + 1 < kBossHierarchyNodes) list[size_t(k)].sibling = k + 1;
    }
  }
  list[0].child = 1;
  return hierarchyfile::Write(list);
}

// 31 frames: the root nods about z.
std::vector<uint8_t> Motion(int which) {
  motionfile::Motion motion;
  motion.nodes = kBossHierarchyNodes;
  for (int f = 0; f <= 30; ++f) {
    // One full sine wave over the motion, so frames 0 and 30 both have the angle at about zero and
    // a repeat doesn't jump. A higher `which` swings further: motion 2 has an amplitude of 0xc00
    // and reaches 3055 at frame 7. The sum must stay within int16_t.
    const int16_t a = int16_t(float(0x800 + 0x200 * which) * std::sin(kTurn * float(f) / 30.0f));
    motion.frames.push_back(std::vector<motionfile::Key>(size_t(motion.nodes), {0, 0, 0}));
    motion.frames.back()[0] = {0, 0, a};
  }
  return motionfile::WriteMtb2({motion});
}

}  // namespace

std::vector<uint8_t> BossBox(Vec3 centre, Vec3 half, Rgb colour) {
  Mesh m;
  m.Box(centre, half, colour);
  return Centred(m, centre);
}

std::vector<uint8_t> BossBall(Vec3 centre, float radius, Rgb colour) {
  Mesh m;
  m.Cylinder(centre, 2, radius, radius * 0.5f, 6, colour);  // a drum facing the viewer
  return Centred(m, centre);
}

Rgb BossColour(int n, int shade) {
  // 5 and 12 share no factor, so bosses 1-12 get twelve different hues. Boss 1 stands at 5/12 of a
  // turn, which gives about {32, 128, 224}, a blue.
  const float h = float((n * 5) % 12) / 12.0f * kTurn;
  auto channel = [&](float phase) {
    const int v = 0x80 + int(0x70 * std::cos(h + phase));
    // Channels start between 16 and 240 and lose a sixth per shade: 224 at shade 2 becomes 224 * 4
    // / 6 = 149. Shade 6 would be black and a higher one would wrap, so callers stay below it.
    return uint8_t(v * (6 - shade) / 6);
  };
  return {channel(0), channel(kTurn / 3), channel(2 * kTurn / 3)};
}

std::vector<uint8_t> BossPackFromObjects(const BossResource& res, const Objects& objects) {
  const int n = res.kind - kFirstBossResourceKind + 1;
  // Checked before the pairing loop, which indexes `objects` by table row and would otherwise read
  // past a short list or drop the end of a long one.
  if (int(objects.size()) != res.objectCount)
    throw std::logic_error("BOSS" + std::to_string(n) + ": " + std::to_string(objects.size()) + " objects, its table has " +
                           std::to_string(res.objectCount));
  std::vector<Piece> pieces;
  for (int i = 0; i < res.objectCount; ++i) pieces.push_back({res.objectOffsets[i], objects[size_t(i)]});
  Objects treeModels;
  for (int h = 0; h < res.hierarchyCount; ++h)
    for (std::vector<uint8_t>& m : NodeModels(n, h)) treeModels.push_back(std::move(m));
  // The node models have no row in the offset table, so they go where the objects leave room. This
  // must come before LayOutBlock, which gets them through `pieces`; the returned offsets are what
  // the hierarchies point to.
  const std::vector<uint32_t> at = PlaceInGaps(res.entries[0].size, &pieces, treeModels, res.names[0]);
  Objects contents = {LayOutBlock(res.entries[0].size, pieces, res.names[0])};
  int tree = 0, motion = 0;
  // Entry 0, the model block, is already in `contents`, so the walk starts at 1 and keeps
  // `contents` in directory order.
  for (int e = 1; e < res.entryCount; ++e) {
    const KindEntryType type = BossEntryTypeOf(res, e);
    // The models were added tree by tree, so hierarchy 2 starts at index 2 * kBossHierarchyNodes.
    // res.hierarchyCount has to cover the hierarchy entries of the directory, or the index runs
    // past `at`.
    if (type == kEntryHierarchy) contents.push_back(Hierarchy(at, size_t(tree++) * kBossHierarchyNodes));
    else if (type == kEntryMotion) contents.push_back(Motion(motion++));
    else contents.push_back(TexturePackForTable(res.textureList, PlainPictures(res.textureList, res.textureRows, BossColour(n)), 0x1000));
  }
  return PackForDirectory(res.entries, res.names, res.entryCount, contents, res.names[res.textureEntry]);
}

std::vector<uint8_t> BossPackFile(int kind) {
  const BossResource* res = BossKindResource(kind);
  Objects objects;
  switch (kind) {
    case 35: objects = Boss001Objects(); break;
    case 36: objects = Boss002Objects(); break;
    case 37: objects = Boss003Objects(); break;
    case 38: objects = Boss004Objects(); break;
    case 39: objects = Boss005Objects(); break;
    // Leaves before `res` is dereferenced below, so a kind that has no pack ends in the exception
    // of Boss2PackFile.
    default: return Boss2PackFile(kind);  // BOSS006-BOSS012, or a logic_error
  }
  return BossPackFromObjects(*res, objects);
}

std::string BossPackPath(int kind) {
  char path[40];
  // The remainder limits the number to three digits, so the path (24 characters for BOSS001) fits
  // the buffer.
  std::snprintf(path, sizeof path, "TELVO\\BOSUBE\\BOSS%03d.BIN", (kind - kFirstBossResourceKind + 1) % 1000);
  return path;
}

void AddBossPacks(DiscTree* tree) {
  // Kinds 40-46 come from AddBoss2Packs. DiscTree::Add rejects a path given twice, so call this
  // once per tree.
  for (int kind = 35; kind <= 39; ++kind) tree->Add(BossPackPath(kind), BossPackFile(kind));
}

}  // namespace mkdisc
