/*
 * Paints three lamp pictures and a two-sided board, packs them and adds the pack to the disc tree.
 * The board names SIGNAL0.TM2 as its texture, so that entry name must agree in Board and
 * RacerSignalPack.
 */
#include "tools/mkdisc/racer_signal.h"

#include <string>

#include "tools/mkdisc/racer_files.h"
#include "tools/model/model_writer.h"
#include "tools/qdx/pac_writer.h"

namespace mkdisc {

const uint32_t kSignalLampColour[3] = {0x800000E0u, 0x8000A0E0u, 0x8000E000u};

namespace {

namespace mw = tools::model;
using Bytes = std::vector<uint8_t>;

// A lit lamp in the middle of a dark housing.
Bytes Lamp(int32_t lamp) {
  const uint32_t lit = kSignalLampColour[lamp];
  return RacerPicture(16, 16, [lit](uint32_t x, uint32_t y) {
    // Doubling the coordinates puts the centre between pixels 7 and 8. The limit of 100 is then a
    // radius of 10 half pixels, a lamp 10 pixels wide.
    const int32_t dx = int32_t(x) * 2 - 15, dy = int32_t(y) * 2 - 15;
    return dx * dx + dy * dy <= 100 ? lit : 0x80101010u;
  });
}

// A 1.2 x 1.2 board facing both ways, the whole texture on each face.
Bytes Board() {
  const float h = 0.6f;
  const float corner[4][4] = {{-h, -h, 0, 0}, {h, -h, 1, 0}, {h, h, 1, 1}, {-h, h, 0, 1}};
  std::vector<mw::Vertex> v;
  for (float side : {-1.0f, 1.0f}) {
    // The second order reverses the first, so the +z face winds opposite to the -z face over the
    // same corners.
    const int order[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
    for (int i : order[side < 0 ? 0 : 1]) {
      mw::Vertex x;
      x.position = {corner[i][0], corner[i][1], 0, 1};
      x.normal = {0, 0, side, 0};
      x.uv = {corner[i][2], corner[i][3], 1, 0};
      v.push_back(x);
    }
  }
  return mw::Write(mw::Triangles(v, "SIGNAL0.TM2"));
}

}  // namespace

Bytes RacerSignalPack() {
  std::vector<qdx::PacEntry> pack;
  for (int32_t lamp = 0; lamp < 3; ++lamp)
    pack.push_back({"SIGNAL" + std::to_string(lamp) + ".TM2", Lamp(lamp)});
  pack.push_back({"SIGNAL.BIN", Board()});
  return qdx::MakePacFile(pack);
}

void AddRacerSignal(DiscTree* tree) {
  tree->Add(DiscPathOf("cdrom0:\\ZEPT\\DATA\\SIGNAL\\SIGNAL.PAC"), RacerSignalPack());
}

}  // namespace mkdisc
