#include "tools/mkdisc/shooter_packs.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "shooter/core/ship/coins.h"
#include "shooter/data/coin_tables.h"
#include "shooter/data/ending_tables.h"
#include "shooter/data/ship_tables.h"
#include "shooter/frontend/balloon.h"
#include "shooter/frontend/balloon_tables.h"
#include "tools/image/image_writer.h"
#include "tools/mkdisc/pack_layout.h"
#include "tools/mkdisc/shapes.h"
#include "tools/motion/hierarchy_writer.h"
#include "tools/motion/motion_writer.h"

namespace mkdisc {

namespace {

constexpr Rgb kWhite{0xc0, 0xc0, 0xc8}, kGrey{0x70, 0x74, 0x80}, kBlue{0x30, 0x60, 0xe0},
    kRed{0xe0, 0x30, 0x30}, kOrange{0xf0, 0x90, 0x20}, kGreen{0x40, 0xd0, 0x50},
    kPurple{0xb0, 0x50, 0xe0}, kYellow{0xf8, 0xd8, 0x40}, kBrown{0x90, 0x60, 0x30},
    kCyan{0x40, 0xd0, 0xe0};

// ---- the ship ----------------------------------------------------------------------------------
// The ship flies along +x: a hull with a nose cone and a cockpit, a tail fin; engines, wings,
// drives and legs as their own objects, about 40 units from nose to tail.

void Hull(Mesh& m) {
  m.Cylinder({-4, 0, 0}, 0, 5, 12, 6, kWhite);
  // The nose cone from the hull's front ring to the tip.
  for (int s = 0; s < 6; ++s) {
    const float a0 = 6.2831853f * float(s) / 6, a1 = 6.2831853f * float(s + 1) / 6;
    m.Triangle({8, 5 * std::cos(a0), 5 * std::sin(a0)}, {8, 5 * std::cos(a1), 5 * std::sin(a1)},
               {20, -1, 0}, s % 2 ? kWhite : kGrey);
  }
  m.Sphere({4, 4, 0}, {6, 3, 3.5f}, 4, 6, kBlue);  // cockpit
  m.Triangle({-16, 4, 0}, {-8, 4, 0}, {-17, 13, 0}, kRed);  // tail fin
  m.Triangle({-16, 4, 0}, {-17, 13, 0}, {-8, 4, 0}, kRed);
}

std::vector<uint8_t> ShipBody() {
  Mesh m;
  Hull(m);
  return m.Bytes();
}

std::vector<uint8_t> Wings() {
  Mesh m;
  // Swept wings either side of the hull, with a little thickness so they show from the side.
  m.Quad({4, 0, 4}, {-10, 0, 22}, {-14, 0, 22}, {-8, 0, 4}, kGrey);
  m.Quad({4, 0, -4}, {-8, 0, -4}, {-14, 0, -22}, {-10, 0, -22}, kGrey);
  m.Box({-12, 1.5f, 22}, {2.5f, 3, 0.6f}, kRed);
  m.Box({-12, 1.5f, -22}, {2.5f, 3, 0.6f}, kRed);
  return m.Bytes();
}

std::vector<uint8_t> Legs() {
  Mesh m;
  for (float x : {6.0f, -10.0f}) {
    m.Box({x, -8, 0}, {0.8f, 4, 0.8f}, kGrey);
    m.Box({x, -12.5f, 0}, {3, 0.6f, 2}, kYellow);
  }
  return m.Bytes();
}

std::vector<uint8_t> Pods(Rgb colour, float radius, float length) {
  Mesh m;
  for (float z : {-7.0f, 7.0f}) m.Cylinder({-12, -2, z}, 0, radius, length, 6, colour);
  m.Cylinder({-16 - length, -2, 0}, 0, radius * 0.6f, 1, 6, kOrange);  // the nozzle glow
  return m.Bytes();
}

std::vector<uint8_t> SwingPart() {
  Mesh m;
  m.Box({-4, -9, 0}, {10, 1, 1}, kCyan);
  m.Box({6, -9, 0}, {1.5f, 3, 3}, kCyan);
  return m.Bytes();
}

std::vector<uint8_t> Barrier(Rgb colour) {
  Mesh m(0x30);
  m.Sphere({0, 0, 0}, {26, 18, 18}, 5, 8, colour);
  return m.Bytes();
}

// POL_VEX: the eight objects at their fixed offsets, the hierarchies' models (wings, legs, the
// drives of engines 1 and 5, the legs with engine 5) in the gaps; gives the models' offsets.
std::vector<uint8_t> ShipModelBlock(std::vector<uint32_t>* tree_models) {
  std::vector<Piece> pieces = {
      {ShipObjectOffsets[0], ShipBody()},
      {ShipObjectOffsets[1], SwingPart()},
      {ShipObjectOffsets[2], Barrier(kBlue)},
      {ShipObjectOffsets[3], Barrier(kGreen)},
      {ShipObjectOffsets[4], Barrier(kRed)},
      {ShipObjectOffsets[5], Pods(kOrange, 2.5f, 5)},
      {ShipObjectOffsets[6], Pods(kGreen, 3, 6)},
      {ShipObjectOffsets[7], Pods(kPurple, 3.5f, 7)},
  };
  *tree_models = PlaceInGaps(ShipPackEntries[0].size, &pieces,
                             {Wings(), Legs(), Pods(kGrey, 2, 4), Pods(kCyan, 4, 8), Legs()},
                             "POL_VEX");
  return LayOutBlock(ShipPackEntries[0].size, pieces, "POL_VEX");
}

std::vector<uint8_t> OneNodeTree(uint32_t model) {
  std::vector<hierarchyfile::Node> nodes(1);
  nodes[0].modelOffset = model;
  return hierarchyfile::Write(nodes);
}

// A one-node motion that swings about one axis: `frames` keys of a sine of `amplitude`.
std::vector<uint8_t> SwingMotion(int frames, int axis, int amplitude) {
  motionfile::Motion motion;
  motion.nodes = 1;
  for (int f = 0; f < frames; ++f) {
    const int16_t a = int16_t(float(amplitude) * std::sin(6.2831853f * float(f) / float(frames)));
    motion.frames.push_back({{int16_t(axis == 0 ? a : 0), int16_t(axis == 1 ? a : 0),
                              int16_t(axis == 2 ? a : 0)}});
  }
  return motionfile::WriteMtb2({motion});
}

// A picture of panel lines: a light ground with a darker grid.
tavw::Image PanelPicture(const TavTexEntry& row, uint32_t ground, uint32_t line) {
  tavw::Image im = imagefile::BlankPicture(row, ground);
  const int w = 1 << row.log2Width, h = 1 << row.log2Height;
  for (int x = 0; x < w; x += 8) imagefile::FillRect(im, x, 0, x + 1, h, line);
  for (int y = 0; y < h; y += 8) imagefile::FillRect(im, 0, y, w, y + 1, line);
  return im;
}

// ---- coins ---------------------------------------------------------------------------------
// A coin is a disc facing the viewer, larger and of a warmer metal as its value grows; the item
// coin (kind 9) is a cyan diamond.

const Rgb kCoinColours[kCoinKinds] = {
    {0xa0, 0x60, 0x30}, {0xb0, 0x70, 0x40}, {0xc0, 0xc0, 0xc8}, {0xd0, 0xd0, 0xe0}, {0xe0, 0xb0, 0x30},
    {0xf0, 0xc8, 0x30}, {0xf8, 0xd8, 0x40}, {0xf8, 0xe8, 0x80}, {0xf0, 0x50, 0x50}, kCyan};

std::vector<uint8_t> CoinModel(int kind) {
  Mesh m;
  if (kind == kCoinKinds - 1) {
    const Vec3 top{0, 9, 0}, bottom{0, -9, 0};
    const Vec3 ring[4] = {{7, 0, 0}, {0, 0, 3}, {-7, 0, 0}, {0, 0, -3}};
    for (int i = 0; i < 4; ++i) {
      m.Triangle(top, ring[(i + 1) % 4], ring[i], kCyan);
      m.Triangle(bottom, ring[i], ring[(i + 1) % 4], kCyan);
    }
  } else {
    m.Cylinder({0, 0, 0}, 2, 5 + 0.4f * float(kind), 1, 8, kCoinColours[kind]);
  }
  return m.Bytes();
}

std::vector<uint8_t> CoinModelBlock() {
  std::vector<Piece> pieces;
  for (int k = 0; k < kCoinKinds; ++k) pieces.push_back({uint32_t(CoinModelOffsets[k]), CoinModel(k)});
  return LayOutBlock(CoinPackEntries[0].size, pieces, "POL_COIN");
}

// ---- the balloon and the path objects ---------------------------------------------------------

std::vector<uint8_t> BalloonBody(Rgb colour) {
  Mesh m;
  m.Sphere({0, 0, 0}, {30, 36, 30}, 6, 10, colour);
  return m.Bytes();
}

std::vector<uint8_t> Basket() {
  Mesh m;
  m.Box({0, -50, 0}, {8, 5, 8}, kBrown);
  return m.Bytes();
}

std::vector<uint8_t> Ropes() {
  Mesh m;
  m.Box({0, -40, 0}, {6, 6, 0.3f}, kBrown);
  return m.Bytes();
}

// A letter of a path-object word, and the small shadow bar drawn with it.
std::vector<uint8_t> LetterModel(char c, Rgb colour) {
  Mesh m;
  if (c == '*') {
    m.Sphere({0, 0, 0}, {10, 10, 4}, 3, 5, kYellow);
  } else {
    m.Letter(c, {0, 0, 0}, 3, 4, colour);
  }
  return m.Bytes();
}

std::vector<uint8_t> ShadowBar() {
  Mesh m(0x40);
  m.Quad({-12, -14, 3}, {12, -14, 3}, {12, -13, 3}, {-12, -13, 3}, {0x20, 0x20, 0x20});
  return m.Bytes();
}

const char kGameOverWord[] = "GAMEOVER";
const char kClearWord[] = "STAGE*CLEAR!";
static_assert(sizeof(kGameOverWord) - 1 == kGameOverObjects);
static_assert(sizeof(kClearWord) - 1 == kClearObjects);

std::vector<uint8_t> BalloonModelBlock() {
  std::vector<Piece> pieces = {
      {BalloonModelOffsets[kBalloonShopBody], BalloonBody(kRed)},
      {BalloonModelOffsets[kBalloonEquipBody], BalloonBody(kBlue)},
      {BalloonModelOffsets[kBalloonBasket], Basket()},
      {BalloonModelOffsets[kBalloonFourth], Ropes()},
  };
  for (int i = 0; i < kGameOverObjects; ++i) {
    pieces.push_back({GameOverModelOffsets[0][i], LetterModel(kGameOverWord[i], kRed)});
    pieces.push_back({GameOverModelOffsets[1][i], ShadowBar()});
  }
  for (int i = 0; i < kClearObjects; ++i) {
    pieces.push_back({ClearModelOffsets[0][i], LetterModel(kClearWord[i], kYellow)});
    pieces.push_back({ClearModelOffsets[1][i], ShadowBar()});
  }
  return LayOutBlock(BalloonPackEntries[0].size, pieces, "POL_BAL");
}

// ---- the ending ------------------------------------------------------------------------------

const char kEndingWord[] = "THEEND";
static_assert(sizeof(kEndingWord) - 1 == kEndingModels);

std::vector<uint8_t> EndingModelBlock() {
  std::vector<Piece> pieces;
  for (int i = 0; i < kEndingModels; ++i)
    pieces.push_back({EndingModelOffsets[i], LetterModel(kEndingWord[i], kWhite)});
  return LayOutBlock(EndingPackEntries[0].size, pieces, "POL_END");
}

std::vector<tavw::Image> TablePictures(const TavTexEntry* table, uint32_t ground, uint32_t line) {
  std::vector<tavw::Image> out;
  for (const TavTexEntry* row = table; !nlTexIsEndRow(*row); ++row)
    out.push_back(PanelPicture(*row, ground, line));
  return out;
}

}  // namespace

std::vector<uint8_t> TexturePackForTable(const TavTexEntry* table,
                                         const std::vector<tavw::Image>& pictures, uint32_t header) {
  const tavw::Pack pack = tavw::WritePack(pictures, header);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const TavTexEntry& want = table[i];
    const TavTexEntry& got = pack.rows[i];
    if (nlTexIsEndRow(want) || got.bufferWidth != want.bufferWidth || got.format != want.format ||
        got.log2Width != want.log2Width || got.log2Height != want.log2Height ||
        got.imageOffset != want.imageOffset || got.blockOffset != want.blockOffset)
      throw std::logic_error("texture pack record " + std::to_string(i) +
                             " does not match the program's texture table");
  }
  if (!nlTexIsEndRow(table[pictures.size()]))
    throw std::logic_error("the texture table has more rows than pictures");
  return pack.file;
}

std::vector<uint8_t> ShipPackFile() {
  std::vector<uint32_t> trees;
  std::vector<std::vector<uint8_t>> contents = {ShipModelBlock(&trees)};
  for (uint32_t model : trees) contents.push_back(OneNodeTree(model));
  contents.insert(contents.end(), {
      SwingMotion(60, 0, 0x800),   // wings: a slow roll
      SwingMotion(40, 2, 0x400),   // legs: a small sway
      SwingMotion(30, 0, 0x1000),  // drive: a spin back and forth
      TexturePackForTable(ShipTextureTable,
                          TablePictures(ShipTextureTable, 0xffc0c0c0u, 0xff606060u)),
  });
  return PackForDirectory(ShipPackEntries, ShipPackNames, kShipPackEntries, contents, "VEXVEX");
}

namespace {

// A pack of a model block and a texture pack of panel pictures for the texture table.
std::vector<uint8_t> ModelAndTexturePack(const PackEntry* entries, const PackName* names,
                                         std::vector<uint8_t> models, const TavTexEntry* table,
                                         uint32_t ground, uint32_t header, const std::string& name) {
  const uint32_t line = ground & 0xff7f7f7fu;  // a darker grid
  return PackForDirectory(
      entries, names, 2,
      {std::move(models), TexturePackForTable(table, TablePictures(table, ground, line), header)},
      name);
}

}  // namespace

std::vector<uint8_t> CoinPackFile() {
  return ModelAndTexturePack(CoinPackEntries, CoinPackNames, CoinModelBlock(), CoinTextureTable,
                             0xff40d0f8u, 0x1000, "COIN");
}

std::vector<uint8_t> BalloonPackFile() {
  return ModelAndTexturePack(BalloonPackEntries, BalloonPackNames, BalloonModelBlock(),
                             BalloonTextureTable, 0xfff8f8f8u, 0x1000, "BALOON");
}

std::vector<uint8_t> EndingPackFile() {
  // The ending's texture pack is only 0x180 bytes: the smallest header.
  return ModelAndTexturePack(EndingPackEntries, EndingPackNames, EndingModelBlock(),
                             EndingTextureTable, 0xfff8f8f8u, 0, "THEEND");
}

void AddShooterPacks(DiscTree* tree) {
  tree->Add("TELVO\\ETC00\\VEXVEX.BIN", ShipPackFile());
  tree->Add("TELVO\\ETC00\\COIN.BIN", CoinPackFile());
  tree->Add("TELVO\\ETC00\\BALOON.BIN", BalloonPackFile());
  tree->Add("TELVO\\ETC00\\THEEND.BIN", EndingPackFile());
}

}  // namespace mkdisc
