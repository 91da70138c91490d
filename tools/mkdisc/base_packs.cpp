#include "tools/mkdisc/base_packs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "shooter/data/base_resources.h"
#include "tools/image/image_writer.h"
#include "tools/mkdisc/pack_layout.h"
#include "tools/mkdisc/shapes.h"
#include "tools/mkdisc/shooter_packs.h"
#include "tools/motion/hierarchy_writer.h"
#include "tools/motion/motion_writer.h"

namespace mkdisc {

namespace {

constexpr float kTurn = 6.2831853f;
constexpr int kMotionFrames = 60;  // the four-player bases wait for frame 45
constexpr Rgb kScorch{0x18, 0x14, 0x10};
constexpr Rgb kLight{0xf8, 0xf0, 0x60};
constexpr Rgb kFlame{0xf8, 0x70, 0x10};

// What an object of a base's model is, by the base's object order.
enum class Role { kBody, kWreck, kLid, kLook, kHatch, kLamp, kFire, kRuinFrame, kTop, kExtra };
struct RoleRun {
  Role role;
  int count;
};

std::vector<RoleRun> Roles(int module) {
  using enum Role;
  switch (module) {
    case 1: return {{kBody, 1}, {kWreck, 1}, {kLook, 6}, {kHatch, 27}};
    case 3: return {{kBody, 1}, {kWreck, 1}, {kLid, 1}, {kLook, 6}, {kLamp, 15}};
    case 4: return {{kTop, 1}, {kLid, 1}, {kBody, 1}, {kLook, 6}};
    case 5: return {{kBody, 1}, {kWreck, 1}, {kLook, 6}, {kFire, 10}, {kRuinFrame, 2}};
    case 7: return {{kBody, 1}, {kWreck, 1}, {kLid, 1}, {kLook, 6}, {kHatch, 20}};
    case 10: return {{kBody, 1}, {kWreck, 1}};
    case 11: return {{kBody, 1}, {kExtra, 1}, {kWreck, 1}, {kLook, 6}};
    case 12: return {};
    default: return {{kBody, 1}, {kWreck, 1}, {kLook, 6}};  // 2, 6, 9
  }
}

// One colour a base, spread round the colour wheel away from the small kinds' hues.
Rgb BaseColour(int module) {
  const float h = (float(module) * 5.0f + 1.5f) / 13.0f * kTurn;
  auto channel = [&](float phase) { return uint8_t(0x78 + int(0x60 * std::cos(h + phase))); };
  return {channel(0), channel(kTurn / 3), channel(2 * kTurn / 3)};
}

Rgb Dark(Rgb c) { return {uint8_t(c.r / 3), uint8_t(c.g / 3), uint8_t(c.b / 3)}; }

// A flat piece seen from both sides.
void Both(Mesh* m, Vec3 a, Vec3 b, Vec3 c, Rgb colour) {
  m->Triangle(a, b, c, colour);
  m->Triangle(a, c, b, colour);
}
void BothQuad(Mesh* m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Rgb colour) {
  Both(m, a, b, c, colour);
  Both(m, a, c, d, colour);
}
// The scorch marks of look 0-5 on the front face: (look + 1) / 2 marks, larger with the look.
void Scorch(Mesh* m, int look) {
  const float size = 5.0f + 2.0f * float(look);
  for (int k = 0; k < (look + 1) / 2; ++k) {
    const float x = -20.0f + 14.0f * float(k);
    Both(m, {x, 4, -21}, {x + size, 5, -21}, {x + size / 2, 4 + size, -21}, kScorch);
  }
}

// The standing base: a solid of its own for each module, about 50 units across.
void AddBody(Mesh* m, int module, Rgb c) {
  switch (module % 5) {
    case 0:  // a drum standing on the ground
      m->Cylinder({0, 12, 0}, 1, 22, 12, 6, c);
      break;
    case 1:  // a squat block with a tower
      m->Box({0, 8, 0}, {26, 8, 14}, c);
      m->Box({0, 24, 0}, {8, 10, 8}, c);
      break;
    case 2:  // a dome on a plinth
      m->Box({0, 4, 0}, {24, 4, 16}, c);
      m->Sphere({0, 10, 0}, {18, 14, 12}, 3, 6, c);
      break;
    case 3:  // a pyramid of four faces
      Both(m, {-24, 0, -16}, {24, 0, -16}, {0, 34, 0}, c);
      Both(m, {24, 0, -16}, {24, 0, 16}, {0, 34, 0}, c);
      Both(m, {24, 0, 16}, {-24, 0, 16}, {0, 34, 0}, c);
      Both(m, {-24, 0, 16}, {-24, 0, -16}, {0, 34, 0}, c);
      break;
    default:  // a long hangar with a ridge
      m->Box({0, 10, 0}, {30, 10, 12}, c);
      Both(m, {-30, 20, -12}, {30, 20, -12}, {0, 28, 0}, c);
      Both(m, {30, 20, 12}, {-30, 20, 12}, {0, 28, 0}, c);
      break;
  }
}

std::vector<uint8_t> ObjectBytes(Role role, int index, int count, int module, Rgb c) {
  Mesh m;
  const float t = count > 1 ? float(index) / float(count - 1) : 0.0f;
  switch (role) {
    case Role::kBody:
      if (module == 6 || module == 4) m.Box({0, 6, 0}, {22, 6, 14}, c);  // small slots
      else AddBody(&m, module, c);
      break;
    case Role::kWreck:  // a low dark heap
      m.Box({0, 3, 0}, {24, 3, 12}, Dark(c));
      Both(&m, {-20, 6, -12}, {6, 6, -12}, {-6, 14, -12}, Dark(c));
      break;
    case Role::kLid:  // a flat cap over the body
      m.Box({0, 2, 0}, {18, 2, 10}, Dark(c));
      break;
    case Role::kLook:  // scorch marks on the front face (none on look 0)
      m.Triangle({-1, 8, -20}, {1, 8, -20}, {0, 9, -20}, c);
      Scorch(&m, index);
      break;
    case Role::kHatch: {  // two doors on the front that slide apart as the frames go on
      const float gap = 12.0f * t;
      BothQuad(&m, {-12 - gap, 18, -16}, {-gap, 18, -16}, {-gap, 32, -16}, {-12 - gap, 32, -16}, kLight);
      BothQuad(&m, {gap, 18, -16}, {12 + gap, 18, -16}, {12 + gap, 32, -16}, {gap, 32, -16}, kLight);
      break;
    }
    case Role::kLamp: {  // a lamp that sweeps along the front
      const float x = -18.0f + 36.0f * t;
      BothQuad(&m, {x - 3, 20, -22}, {x + 3, 20, -22}, {x + 3, 26, -22}, {x - 3, 26, -22}, kLight);
      break;
    }
    case Role::kFire: {  // a flame of changing height
      const float h = 8.0f + 10.0f * std::fabs(std::sin(float(index) * 1.3f));
      Both(&m, {-6, 0, -4}, {6, 0, -4}, {float(index % 3) - 1, h, -4}, kFlame);
      Both(&m, {-3, 0, -5}, {3, 0, -5}, {0, h * 0.6f, -5}, kLight);
      break;
    }
    case Role::kRuinFrame:  // embers that alternate
      Both(&m, {-12.0f + 10 * float(index), 0, -14}, {-4.0f + 10 * float(index), 0, -14},
           {-8.0f + 10 * float(index), 8, -14}, kFlame);
      break;
    case Role::kTop:  // a rotor of two crossed bars
      m.Box({0, 34, 0}, {20, 1.5f, 3}, kLight);
      m.Box({0, 34, 0}, {3, 1.5f, 20}, kLight);
      break;
    case Role::kExtra:  // an antenna mast
      m.Box({14, 30, 0}, {1.5f, 12, 1.5f}, kLight);
      break;
  }
  return m.Bytes();
}

// A part of a hierarchy: the root a small turret, the children arms (BASE012's and BASE010's
// look hierarchies carry the whole base and its marks).
std::vector<uint8_t> NodeBytes(int module, int tree, int node, Rgb c) {
  Mesh m;
  const bool wholeBase = (module == 12 && tree <= 6) || (module == 10 && tree >= 3);
  if (wholeBase && node == 0) {
    const int look = module == 12 ? tree : tree - 3;
    if (module == 12 && tree == 6) {
      m.Box({0, 3, 0}, {22, 3, 12}, Dark(c));
    } else if (module == 12) {
      AddBody(&m, module, c);
    } else {
      m.Box({0, 2, -18}, {1, 1, 1}, c);
    }
    if (tree != 6) Scorch(&m, look);
    return m.Bytes();
  }
  const Rgb part = node == 0 ? Rgb{uint8_t(0xf0 - c.r / 4), uint8_t(0xf0 - c.g / 4), uint8_t(0xf0 - c.b / 4)} : Dark(c);
  if (node == 0) m.Box({0, 0, 0}, {6, 4, 6}, part);
  else m.Box({8, 0, 0}, {8, 1.5f, 1.5f}, part);
  return m.Bytes();
}

// The hierarchy that each motion of a base poses (its first, for a motion shared by several).
std::vector<int> MotionTrees(int module) {
  switch (module) {
    case 3: case 5: case 11: return {0};
    case 6: case 10: return {0, 1, 2, 3};
    case 12: return {0, 6};
    default: return {0, 1};  // 1, 2, 7, 9
  }
}

// A motion of `nodes` nodes: the root swings open (turns up to a third of a turn about z) over
// the frames and the children spin once, so forwards opens and backwards closes. As many frames
// as the entry holds, at most 60.
std::vector<uint8_t> MotionBytes(int nodes, uint32_t size, int which) {
  for (int frames = kMotionFrames; frames > 1; --frames) {
    motionfile::Motion motion;
    motion.nodes = nodes;
    for (int f = 0; f < frames; ++f) {
      const float t = float(f) / float(frames - 1);
      std::vector<motionfile::Key> keys(size_t(nodes), {0, 0, 0});
      keys[0] = {0, int16_t(0x1000 * which * t), int16_t(0x3000 * t)};
      for (int n = 1; n < nodes; ++n) keys[size_t(n)] = {int16_t(0x7fff * t), 0, 0};
      motion.frames.push_back(std::move(keys));
    }
    std::vector<uint8_t> bytes = motionfile::WriteMtb2({motion});
    if (bytes.size() <= size) return bytes;
  }
  throw std::logic_error("a base motion of " + std::to_string(size) + " bytes holds no frames");
}

std::vector<tavw::Image> BasePictures(const KindResource& res, Rgb c) {
  std::vector<tavw::Image> out;
  const uint32_t ground = 0xff000000u | uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | c.r;
  for (int i = 0; i < res.textureRows; ++i) {
    tavw::Image im = imagefile::BlankPicture(res.textureList[i], ground);
    for (int y = 0; y < 16; y += 4) imagefile::FillRect(im, 0, y, 16, y + 1, 0xff202020u);
    out.push_back(im);
  }
  return out;
}

}  // namespace

int BaseHierarchyNodes(uint32_t size) {
  return std::clamp(int(size / hierarchyfile::kNodeSize), 1, 3);
}

std::vector<uint8_t> BasePackFile(int kind) {
  const KindResource* res = BaseKindResource(kind);
  if (res == nullptr) throw std::logic_error("kind " + std::to_string(kind) + " is not a base");
  const int module = BaseModuleNumber(kind);
  const Rgb colour = BaseColour(module);
  std::vector<Piece> pieces;
  int at = 0;
  for (const RoleRun& run : Roles(module))
    for (int i = 0; i < run.count; ++i, ++at)
      pieces.push_back({res->objectOffsets[at], ObjectBytes(run.role, i, run.count, module, colour)});
  if (at != res->objectCount) throw std::logic_error(std::string(res->names[0]) + ": object count");

  // The hierarchies' node models go in the model block's gaps.
  std::vector<int> treeNodes;
  std::vector<std::vector<uint8_t>> nodeModels;
  for (int e = 0; e < res->entryCount; ++e) {
    if (KindEntryTypeOf(*res, e) != kEntryHierarchy) continue;
    const int tree = int(treeNodes.size());
    treeNodes.push_back(BaseHierarchyNodes(res->entries[e].size));
    for (int n = 0; n < treeNodes.back(); ++n) nodeModels.push_back(NodeBytes(module, tree, n, colour));
  }
  const std::vector<uint32_t> models = PlaceInGaps(res->entries[0].size, &pieces, nodeModels, res->names[0]);
  std::vector<std::vector<uint8_t>> contents = {LayOutBlock(res->entries[0].size, pieces, res->names[0])};
  size_t model = 0;
  for (int nodes : treeNodes) {
    std::vector<hierarchyfile::Node> list(static_cast<size_t>(nodes));
    for (int n = 0; n < nodes; ++n) {
      list[size_t(n)].modelOffset = models[model++];
      if (n > 0) {
        list[size_t(n)].rest[0] = n == 1 ? 10.0f : -10.0f;
        list[size_t(n)].rest[1] = 4.0f;
        if (n + 1 < nodes) list[size_t(n)].sibling = n + 1;
      }
    }
    list[0].rest[1] = 30.0f;
    if (nodes > 1) list[0].child = 1;
    contents.push_back(hierarchyfile::Write(list));
  }
  const std::vector<int> posed = MotionTrees(module);
  int motion = 0;
  for (int e = 0; e < res->entryCount; ++e) {
    if (KindEntryTypeOf(*res, e) != kEntryMotion) continue;
    const int tree = posed.at(size_t(motion));
    contents.push_back(MotionBytes(treeNodes.at(size_t(tree)), res->entries[e].size, motion));
    ++motion;
  }
  contents.push_back(TexturePackForTable(res->textureList, BasePictures(*res, colour), 0));
  char name[16];
  std::snprintf(name, sizeof name, "BASE%03d", module);
  return PackForDirectory(res->entries, res->names, res->entryCount, contents, name);
}

void AddBasePacks(DiscTree* tree) {
  for (int kind = kBaseKindFirst; kind <= kBaseKindLast; ++kind) {
    char path[40];
    std::snprintf(path, sizeof path, "TELVO\\BOSUBE\\BASE%03d.BIN", BaseModuleNumber(kind));
    tree->Add(path, BasePackFile(kind));
  }
}

}  // namespace mkdisc
