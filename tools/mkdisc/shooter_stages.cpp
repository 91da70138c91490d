#include "tools/mkdisc/shooter_stages.h"

#include <algorithm>
#include <string>

#include "shooter/data/clear_scene_data.h"
#include "shooter/data/stage_files.h"
#include "tools/image/image_writer.h"
#include "tools/mkdisc/pack_layout.h"
#include "tools/mkdisc/shapes.h"
#include "tools/mkdisc/shooter_packs.h"

namespace mkdisc {

namespace {

// The look of a stage: its ground, the near and far parallax strips, the props.
struct StageLook {
  Rgb ground, groundEdge, near, far, prop;
  int style;  // 0 hills, 1 towers, 2 trees, 3 crystals
};

const StageLook kLooks[kStages] = {
    {{0x50, 0xa0, 0x30}, {0x80, 0x60, 0x30}, {0x40, 0x80, 0x40}, {0x90, 0xb0, 0xd0}, {0xe0, 0x40, 0x40}, 0},
    {{0x90, 0x70, 0x40}, {0x60, 0x40, 0x20}, {0x30, 0x70, 0x20}, {0x70, 0x90, 0x50}, {0xf0, 0xe0, 0x40}, 2},
    {{0xe0, 0xd0, 0x90}, {0xb0, 0x90, 0x50}, {0x30, 0x50, 0xa0}, {0x80, 0x90, 0xc0}, {0xf0, 0xf0, 0xf0}, 0},
    {{0x40, 0x40, 0x50}, {0x20, 0x20, 0x30}, {0x60, 0x60, 0x80}, {0x30, 0x90, 0x90}, {0xf0, 0x80, 0x20}, 1},
    {{0x20, 0x30, 0x80}, {0x10, 0x20, 0x50}, {0x40, 0x60, 0xc0}, {0x20, 0x20, 0x60}, {0xf0, 0xf0, 0x80}, 3},
    {{0xc0, 0x40, 0x80}, {0x80, 0x20, 0x50}, {0xe0, 0x90, 0xb0}, {0x90, 0x60, 0xa0}, {0xff, 0xff, 0xc0}, 2},
    {{0x30, 0x90, 0x40}, {0x20, 0x60, 0x30}, {0x60, 0xc0, 0x60}, {0x40, 0x80, 0xa0}, {0xc0, 0x30, 0xc0}, 2},
    {{0xa0, 0x90, 0x30}, {0x70, 0x60, 0x20}, {0xc0, 0xb0, 0x50}, {0x80, 0x70, 0x40}, {0xe0, 0x20, 0x20}, 1},
    {{0xb0, 0x50, 0x10}, {0x70, 0x30, 0x10}, {0xd0, 0x80, 0x30}, {0x90, 0x40, 0x30}, {0xf0, 0xe0, 0x60}, 0},
    {{0x50, 0x50, 0x50}, {0x30, 0x30, 0x30}, {0x80, 0x30, 0x30}, {0x60, 0x50, 0x60}, {0x40, 0xf0, 0x40}, 1},
    {{0x40, 0xc0, 0xa0}, {0x20, 0x80, 0x70}, {0x80, 0xe0, 0xc0}, {0x50, 0xa0, 0xa0}, {0xf0, 0x60, 0x90}, 3},
    {{0x30, 0x60, 0xc0}, {0x20, 0x40, 0x90}, {0xa0, 0xc0, 0xf0}, {0x50, 0x70, 0xb0}, {0xf0, 0xf0, 0xf0}, 3},
};

Rgb Tint(Rgb c, int step) {
  auto t = [step](uint8_t v) { return uint8_t(std::min(255, int(v) + 12 * step)); };
  return {t(c.r), t(c.g), t(c.b)};
}

// A ground piece covering x0..x1 of the ring: a slab whose top is at y 0, with a ridge on
// every other piece; `front` gives the second ground layer of a stage, a row of low rocks in
// front of the slab instead.
std::vector<uint8_t> GroundPiece(const StageLook& look, float x0, float x1, int piece, int frame,
                                 bool front) {
  Mesh m;
  const float mid = (x0 + x1) / 2, half = (x1 - x0) / 2;
  if (front) {
    m.Box({mid, 8, 260}, {half * 0.4f, 8, 12}, Tint(look.groundEdge, frame));
  } else {
    m.Box({mid, -30, -150}, {half, 30, 450}, Tint(look.ground, frame));
    if (piece % 2 == 0) m.Box({mid, 10, -450}, {half * 0.6f, 10, 60}, look.groundEdge);
  }
  return m.Bytes();
}

// A parallax strip 256 wide from x 0, `depth` behind the play plane.
std::vector<uint8_t> Backdrop(const StageLook& look, int piece, int frame, float depth, Rgb colour) {
  Mesh m;
  const float h = 80 + float((piece * 37) % 5) * 40 + float(frame) * 10;
  switch (look.style) {
    case 1:  // towers
      m.Box({64, h / 2, depth}, {40, h / 2, 30}, colour);
      m.Box({192, h * 0.35f, depth}, {30, h * 0.35f, 30}, Tint(colour, 2));
      break;
    case 2:  // trees
      m.Cylinder({128, h * 0.3f, depth}, 1, 10, h * 0.3f, 5, look.groundEdge);
      m.Sphere({128, h * 0.75f, depth}, {70, h * 0.35f, 40}, 3, 6, colour);
      break;
    case 3:  // crystals
      m.Triangle({20, 0, depth}, {236, 0, depth}, {128, h * 1.5f, depth}, colour);
      m.Triangle({60, 0, depth + 5}, {140, 0, depth + 5}, {100, h, depth + 5}, Tint(colour, 3));
      break;
    default:  // hills
      m.Triangle({-40, 0, depth}, {296, 0, depth}, {128, h, depth}, colour);
      m.Box({128, 8, depth + 10}, {128, 8, 10}, Tint(colour, 1));
      break;
  }
  return m.Bytes();
}

std::vector<uint8_t> Prop(const StageLook& look, int piece, int frame) {
  Mesh m;
  const float r = 20 + float(piece % 4) * 8 + float(frame) * 3;
  if (look.style == 3 || piece % 2 == 1) {
    m.Box({0, 0, 0}, {r, r, r}, Tint(look.prop, frame));
  } else {
    m.Sphere({0, 0, 0}, {r, r, r}, 3, 6, Tint(look.prop, frame));
  }
  return m.Bytes();
}

// Entry `at` of the stage's clear-scene models: an obstacle box standing on y 0 (the size of its
// collision mesh), a ground tile (a slab 1024 deep from z 0 back, with a stripe across its far
// end), the backdrop (a wall of hills far behind), or a spare small box.
std::vector<uint8_t> ClearPiece(int stage, const StageLook& look, int at) {
  const ClearSceneLayout& layout = ClearSceneLayouts[stage];
  Mesh m;
  if (at < layout.obstacleModels) {
    const ClearBox box = ClearObstacleBox(at);
    m.Box({0, box.half[1], 0}, {box.half[0], box.half[1], box.half[2]},
          at % 2 ? look.prop : Tint(look.near, at % 4));
  } else if (at >= layout.groundAt && at < layout.groundAt + kClearGroundTiles) {
    // Quads 400 wide (200 in the nearest row), rows 256 deep alternating in shade.
    const float w = kClearTileHalfWidth, depth = kClearTileDepth / 4;
    for (int row = 0; row < 4; ++row) {
      const Rgb c = row % 2 ? Tint(look.ground, 1) : look.ground;
      const float z0 = -depth * float(row), z1 = z0 - depth, step = row == 0 ? 200 : 400;
      for (float x = -w; x < w; x += step)
        m.Quad({x, 0, z0}, {x + step, 0, z0}, {x + step, 0, z1}, {x, 0, z1}, c);
    }
  } else if (at == layout.backdropAt) {
    m.Box({0, 600, -200}, {6000, 600, 50}, look.far);
  } else {
    m.Box({0, 0, 0}, {16, 16, 16}, look.prop);
  }
  return m.Bytes();
}

// The models of one table, one per distinct model, in the table's order.
std::vector<std::vector<uint8_t>> TableModels(int stage, const StageModelTable& table,
                                              int groundRank, int backdropRank, int clearAt) {
  const StageLook& look = kLooks[stage];
  const int models = StageTableModels(table);
  const int perFrame = models / table.frames;
  std::vector<std::vector<uint8_t>> out;
  for (int k = 0; k < models; ++k) {
    const int piece = k % perFrame, frame = k / perFrame;
    switch (table.use) {
      case kGroundRing16:
        out.push_back(GroundPiece(look, 256.0f * float(piece - 1), 256.0f * float(piece), piece, frame,
                                  groundRank > 0));
        break;
      case kGroundRing8:
        out.push_back(GroundPiece(look, 512.0f * float(piece), 512.0f * float(piece + 1), piece, frame,
                                  groundRank > 0));
        break;
      case kBackdrop:
        out.push_back(Backdrop(look, piece, frame, -300.0f - 350.0f * float(backdropRank),
                               backdropRank % 2 ? look.far : look.near));
        break;
      case kProp:
        out.push_back(Prop(look, piece, frame));
        break;
      case kClearScene:
        out.push_back(ClearPiece(stage, look, clearAt + k));
        break;
    }
  }
  return out;
}

std::vector<uint8_t> StageModelBlock(int stage) {
  const StageFile& file = StageFiles[stage];
  std::vector<Piece> pieces;
  int grounds = 0, backdrops = 0, clears = 0;
  for (int t = 0; t < file.tableCount; ++t) {
    const StageModelTable& table = file.tables[size_t(t)];
    std::vector<std::vector<uint8_t>> models = TableModels(stage, table, grounds, backdrops, clears);
    if (table.use == kClearScene) clears += table.count;
    grounds += table.use == kGroundRing16 || table.use == kGroundRing8;
    backdrops += table.use == kBackdrop;
    // Entry i's model is the (i / period) * run + (i % period) % run -th of the table's own; the
    // first entry that shows it gives its offset.
    for (int i = 0; i < table.count; ++i) {
      const int k = (i / table.period) * table.run + (i % table.period) % table.run;
      if (i % table.period < table.run) pieces.push_back({table.offsets[i], models[size_t(k)]});
    }
  }
  return LayOutBlock(file.entries[0].size, pieces, file.names[0]);
}

std::vector<uint8_t> StageTexturePack(int stage) {
  const StageFile& file = StageFiles[stage];
  const StageLook& look = kLooks[stage];
  std::vector<tavw::Image> pictures;
  for (int i = 0; i < file.textureRows; ++i) {
    const Rgb c = Tint(look.ground, i % 4);
    pictures.push_back(imagefile::BlankPicture(
        file.textures[i], 0xff000000u | uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | c.r));
  }
  // The smallest header: the records of 34 rows and more do not fit in 0x1000 bytes.
  return TexturePackForTable(file.textures, pictures, 0);
}

}  // namespace

std::vector<uint8_t> StagePackFile(int stage) {
  const StageFile& file = StageFiles[stage];
  return PackForDirectory(file.entries, file.names, 2, {StageModelBlock(stage), StageTexturePack(stage)},
                          file.names[1]);
}

void AddShooterStages(DiscTree* tree) {
  for (int s = 0; s < kStages; ++s)
    tree->Add(std::string("TELVO\\ETC00\\") + StageFiles[s].names[1] + ".BIN", StagePackFile(s));
}

}  // namespace mkdisc
