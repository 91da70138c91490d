/*
 * Builds the shop's two disc files: a pack with the item, cursor and curtain models, the curtain's
 * node tree, its motion and its textures, and a sheet of framed label windows. Simple shapes
 * become model bytes, which are laid out in one block at the offsets the program fixes, with the
 * curtain's node models fitted into the gaps. The offsets found for those go into the tree, so the
 * block has to be built first. Node models, tree and motion must all keep the same node order.
 */
#include "tools/mkdisc/shooter_shop.h"

#include <cmath>

#include "shooter/data/shop_tables.h"
#include "tools/image/image_writer.h"
#include "tools/mkdisc/pack_layout.h"
#include "tools/mkdisc/shapes.h"
#include "tools/mkdisc/shooter_packs.h"
#include "tools/motion/hierarchy_writer.h"
#include "tools/motion/motion_writer.h"

namespace mkdisc {

namespace {

constexpr float kTurn = 6.2831853f;
constexpr Rgb kCurtainRed{0xb0, 0x18, 0x20}, kDrapeRed{0x80, 0x10, 0x18}, kGold{0xf0, 0xc0, 0x30},
    kCursor{0xf8, 0xf8, 0x40};
// The colours of the 18 items' models by shop model 0-17.
constexpr Rgb kItemColour[18] = {
    {0x60, 0xa0, 0xf0}, {0x50, 0xd0, 0xd0}, {0x40, 0xf0, 0x80}, {0xf0, 0x90, 0x30},
    {0xf0, 0x50, 0x50}, {0xe0, 0x60, 0xe0}, {0x90, 0x70, 0xf0}, {0xf0, 0xf0, 0x70},
    {0xf0, 0x80, 0x40}, {0x60, 0x90, 0xf0}, {0x70, 0x70, 0x70}, {0xf8, 0xf8, 0xf8},
    {0x40, 0xe0, 0xf8}, {0x90, 0x30, 0xc0}, {0x50, 0xf0, 0x50}, {0xf0, 0x40, 0x90},
    {0x80, 0x50, 0x30}, {0xf0, 0xf0, 0xf0}};

// Shop model m: engines (0-4 and 13) wings round a body, shot weapons (4-6, 14, 15) a barrel on
// a grip, bombs (7-10, 16, 17) balls, the barrier (12) a ring, the extra ship (11) a small ship.
enum class Look { kEngine, kShot, kBomb, kBarrier, kShip };
// Model 4 counts as a shot weapon. Whatever the tests leave over, 7 to 10, 16 and 17 among the
// items, is a bomb.
Look LookOf(int model) {
  if (model <= 3 || model == 13) return Look::kEngine;
  if ((model >= 4 && model <= 6) || model == 14 || model == 15) return Look::kShot;
  if (model == 12) return Look::kBarrier;
  if (model == 11) return Look::kShip;
  return Look::kBomb;
}

// model indexes an array of 18 colours without a check, so it must be 0 to 17.
std::vector<uint8_t> ItemModel(int model) {
  Mesh m;
  const Rgb c = kItemColour[model];
  switch (LookOf(model)) {
    case Look::kEngine:
      m.Box({0, 0, 0}, {36, 4, 14}, c);
      m.Cylinder({0, 0, 0}, 0, 9, 20, 8, kGold);
      break;
    case Look::kShot:
      m.Cylinder({6, 4, 0}, 0, 7, 26, 8, c);
      m.Box({-10, -12, 0}, {6, 12, 5}, kGold);
      break;
    case Look::kBomb:
      m.Sphere({0, 0, 0}, {20, 20, 20}, 5, 8, c);
      m.Cylinder({0, 22, 0}, 1, 4, 5, 6, kGold);
      break;
    case Look::kBarrier:
      // Eight boxes stand 45 degrees apart on a circle of radius 30: k = 0 lies at (30, 0) and k =
      // 2 at about (0, 30).
      for (int k = 0; k < 8; ++k) {
        const float a = kTurn * float(k) / 8.0f;
        m.Box({30 * std::cos(a), 30 * std::sin(a), 0}, {7, 7, 4}, c);
      }
      break;
    case Look::kShip:
      m.Box({0, 0, 0}, {26, 7, 9}, c);
      m.Box({-6, 0, 0}, {8, 3, 28}, kGold);
      break;
  }
  return m.Bytes();
}

std::vector<uint8_t> CursorModel() {
  Mesh m;
  m.Sphere({0, 0, 0}, {10, 10, 10}, 3, 6, kCursor);
  return m.Bytes();
}

// Curtain piece j (0-8 fanned, 9 every falling piece): a scrap of the curtain.
std::vector<uint8_t> PieceModel(int j) {
  Mesh m;
  // The fanned pieces repeat the widths 10, 12 and 14, so piece 4 gets 12; piece 9 would get 10 by
  // that rule and is set to 14 instead.
  const float w = j == 9 ? 14.0f : 10.0f + 2.0f * float(j % 3);
  m.Box({0, 0, 0}, {w, w * 0.6f, 2}, j % 2 == 0 ? kCurtainRed : kDrapeRed);
  return m.Bytes();
}

// The curtain: the panel over the shelf (root) and two side drapes that sway.
std::vector<std::vector<uint8_t>> CurtainNodeModels() {
  Mesh panel, left, right;
  panel.Box({0, 30, 0}, {330, 215, 3}, kCurtainRed);
  panel.Box({0, 240, 4}, {340, 14, 4}, kGold);
  // The drapes are set 100 below their own origin, so turning the node swings them from above
  // instead of spinning them about their middle.
  left.Box({0, -100, 0}, {36, 110, 5}, kDrapeRed);
  right.Box({0, -100, 0}, {36, 110, 5}, kDrapeRed);
  // This is the node order: CurtainHierarchy gives entry n to node n, so the panel must come first
  // to be the root.
  return {panel.Bytes(), left.Bytes(), right.Bytes()};
}

// Needs at least three offsets, in the order of CurtainNodeModels.
std::vector<uint8_t> CurtainHierarchy(const std::vector<uint32_t>& models) {
  std::vector<hierarchyfile::Node> nodes(3);
  for (size_t n = 0; n < 3; ++n) nodes[n].modelOffset = models[n];
  // The root points to node 1 and node 1 to its sibling 2, which hangs both drapes from the panel.
  // Their rest positions then put them 300 to either side.
  nodes[0].child = 1;
  nodes[1].sibling = 2;
  nodes[1].rest[0] = -300.0f;
  nodes[1].rest[1] = 230.0f;
  nodes[1].rest[2] = 8.0f;
  nodes[2].rest[0] = 300.0f;
  nodes[2].rest[1] = 230.0f;
  nodes[2].rest[2] = 8.0f;
  return hierarchyfile::Write(nodes);
}

// The drapes swing out and back over the curtain's 2.4 seconds.
std::vector<uint8_t> CurtainMotion() {
  motionfile::Motion motion;
  motion.nodes = 3;
  constexpr int kFrames = 144;
  for (int f = 0; f < kFrames; ++f) {
    // One full sine wave: the swing starts at 0, peaks near 0x900 at frame 36 and passes 0 again
    // at frame 72. Frame 144 would equal frame 0 and is left out, so a repeat has no doubled key.
    const int16_t a = int16_t(0x900 * std::sin(kTurn * float(f) / float(kFrames)));
    // One entry per node, in node order: the panel stays still and the drapes take opposite signs
    // to mirror each other.
    motion.frames.push_back({{0, 0, 0}, {0, 0, int16_t(-a)}, {0, 0, a}});
  }
  return motionfile::WriteMtb2({motion});
}

// Makes one picture per row up to the end row, the count TexturePackForTable insists on.
std::vector<tavw::Image> ShopTextures() {
  std::vector<tavw::Image> out;
  for (const TavTexEntry* row = ShopTextureTable; !nlTexIsEndRow(*row); ++row)
    out.push_back(imagefile::BlankPicture(*row, 0xff3050a0u));
  return out;
}

// The pieces with fixed offsets go in first, since PlaceInGaps can only fit the curtain's node
// models round what is already listed. Their offsets come back through treeModels, in node order.
std::vector<uint8_t> ShopModelBlock(std::vector<uint32_t>* treeModels) {
  std::vector<Piece> pieces;
  for (int m = 0; m < kShopModels - 1; ++m) pieces.push_back({ShopModelOffsets[m], ItemModel(m)});
  pieces.push_back({ShopModelOffsets[kShopModels - 1], CursorModel()});
  // Curtain model 10 shares shop model 15's place.
  for (int j = 0; j < kCurtainModels - 1; ++j) pieces.push_back({CurtainModelOffsets[j], PieceModel(j)});
  *treeModels = PlaceInGaps(ShopPackEntries[0].size, &pieces, CurtainNodeModels(), "POL_SHOP");
  return LayOutBlock(ShopPackEntries[0].size, pieces, "POL_SHOP");
}

}  // namespace

std::vector<uint8_t> ShopPackFile() {
  std::vector<uint32_t> treeModels;
  std::vector<uint8_t> block = ShopModelBlock(&treeModels);
  // The contents must follow the order of the pack's directory: models, tree, motion, textures.
  return PackForDirectory(ShopPackEntries, ShopPackNames, kShopPackEntries,
                          {block, CurtainHierarchy(treeModels), CurtainMotion(),
                           TexturePackForTable(ShopTextureTable, ShopTextures())},
                          "SHOP");
}

std::vector<tavw::Image> ShopLabelPictures() {
  // Four 64 x 64 quarters: engines and the rest (top right), shot weapons (top left), bombs
  // (bottom left); each a framed window.
  tavw::Image im = imagefile::BlankPicture(ShopLabelImageTable[0], 0);
  // The bottom right quarter is not listed and keeps the blank ground.
  const struct {
    int x, y;
    uint32_t frame, ground;
  } quarters[3] = {{64, 0, 0xff40c0f0u, 0xff603010u},
                   {0, 0, 0xff40f040u, 0xff104010u},
                   {0, 64, 0xff4040f0u, 0xff101050u}};
  for (const auto& q : quarters) {
    // The frame fills the whole quarter first; the ground, inset by 2, then leaves a border 2
    // pixels wide. In the other order the frame would cover the ground.
    imagefile::FillRect(im, q.x, q.y, q.x + 64, q.y + 64, q.frame);
    imagefile::FillRect(im, q.x + 2, q.y + 2, q.x + 62, q.y + 62, q.ground);
  }
  return {im};
}

void AddShooterShop(DiscTree* tree) {
  tree->Add(DiscPathOf(kShopPackPath), ShopPackFile());
  tree->Add(DiscPathOf(kShopLabelPath), imagefile::Write(ShopLabelImageTable, ShopLabelPictures()));
}

}  // namespace mkdisc
