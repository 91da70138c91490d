/*
 * Builds a small scene in code and runs it through the render library once, from library start-up
 * to a saved picture. SetUp writes a texture pack and two objects with the tavw writer, places
 * them in machine memory and prepares them there. DrawFrame then queues and draws them between
 * BeginFrame and EndFrame. Both share g_state, so SetUp has to run before DrawFrame. SceneMain
 * runs the two in that order and reads back the picture shown.
 */
#include "host/tav_scene.h"

#include <cstring>
#include <vector>

#include "host/runner.h"
#include "platform/core/console.h"
#include "platform/core/memory.h"
#include "platform/dma/dmac.h"
#include "platform/dma/library.h"
#include "platform/gs/display.h"
#include "platform/gs/regs.h"
#include "shooter/tav/nldma.h"
#include "shooter/tav/nllight.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsprite.h"
#include "shooter/tav/nlsys.h"
#include "shooter/tav/nltext.h"
#include "shooter/tav/nlview.h"
#include "tools/tav/tav_writer.h"

namespace tavscene {
namespace {

constexpr uint32_t kRingSize = 0x10000;
// The upper half of the 16 KB scratchpad: 0x70002000 plus 0x2000 ends exactly at 0x70004000.
constexpr uint32_t kSpr = 0x70002000;
constexpr uint32_t kSprSize = 0x2000;
// Relocating the pack, preparing the objects and binding the sprite all take this same base and
// have to agree on it.
constexpr uint32_t kTexBase = 0x1f0000;
constexpr uint32_t kPutMax = 0x1000;

struct State {
  void* pack = nullptr;
  std::vector<TavTexEntry> rows;
  void* cube = nullptr;
  void* square = nullptr;
  TavSprite sprite{};
  std::vector<TavPutEntry> put;
};
State g_state;

// A 64 x 64 checkerboard of 8 x 8 squares, orange and pale blue.
tavw::Image Checker() {
  tavw::Image im;
  im.format = 0;
  im.log2Width = 6;
  im.log2Height = 6;
  // The parity of the square's column plus row picks the colour: pixel (0,0) gives 0 and is
  // orange, pixel (8,0) gives 1 and is pale blue.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      im.pixels.push_back(((x / 8 + y / 8) & 1) ? 0x80ffd0a0u : 0x802080ffu);
  return im;
}

// A cube of side 2s, one textured, lit strip per face.
tavw::Object Cube(float s) {
  tavw::Object o;
  // Has to enclose the corners, which lie s times the root of 3 (about 1.73) from the centre: for
  // s = 6, 10.8 against 10.39.
  o.radius = s * 1.8f;
  tavw::Material m;
  m.textureIndex = 0;
  m.tcc = 1;
  const float faces[6][3][3] = {
      // normal, right, up
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  for (const auto& f : faces) {
    tavw::Block b;
    b.prim = gs::kTriangleStrip | 1u << 4;  // textured
    const float cu[4] = {-1, 1, -1, 1}, cv[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
      tavw::Vertex v{};
      for (int k = 0; k < 3; ++k) {
        // Normal plus or minus right and up gives a corner: on the first face i = 1 gives (1, -1,
        // 1), times 6 is (6, -6, 6). The order bottom left, bottom right, top left, top right
        // makes two strip triangles fill the face.
        float p = (f[0][k] + f[1][k] * cu[i] + f[2][k] * cv[i]) * s;
        (k == 0 ? v.x : k == 1 ? v.y : v.z) = p;
      }
      v.nx = f[0][0];
      v.ny = f[0][1];
      v.nz = f[0][2];
      v.r = v.g = v.b = v.a = 0x80;
      v.u = (cu[i] + 1) / 2;
      // v runs against the up direction: the lower edge (cv = -1) gets 1 and the upper edge gets
      // 0.
      v.v = (1 - cv[i]) / 2;
      b.vertices.push_back(v);
    }
    m.blocks.push_back(b);
  }
  o.materials.push_back(m);
  return o;
}

// A flat red square facing the camera, side 2s, drawn translucent by the put list.
tavw::Object Square(float s) {
  tavw::Object o;
  o.radius = s * 1.5f;
  tavw::Material m;
  tavw::Block b;
  b.prim = gs::kTriangleStrip;
  b.flags = 1;  // unlit
  const float xs[4] = {-s, s, -s, s}, ys[4] = {-s, -s, s, s};
  for (int i = 0; i < 4; ++i) b.vertices.push_back({xs[i], ys[i], 0, 0, 0, 1, 0xc0, 0x10, 0x10, 0x80, 0, 0});
  m.blocks.push_back(b);
  o.materials.push_back(m);
  return o;
}

void SetUpView() {
  nlLightInit();
  float amb[4] = {0, 0.3f, 0.3f, 0.3f};
  nlLightSetAmbient(amb);
  nlLightSetType(0, 2);
  nlLightEnable(0, 1);
  float col[4] = {0, 0.7f, 0.7f, 0.7f};
  nlLightSetColor(0, col);
  nlLightSetDir(0, -0.4f, -0.5f, -0.77f);
  nlFogReset();
  nlMatInitStacks(nullptr, 128);
  nlMatSelectStack(3);
  nlMatIdentity();  // the camera at the origin, looking down -z
  nlViewSetZRange(0.3f, 9000.0f);
  nlViewSetPerspective(0x2000, 4.0f / 3.0f, 0.3f, 8000.0f);
  // Stack 1 stays selected from here on; DrawFrame selects none itself and relies on it.
  nlMatSelectStack(1);
  nlMatIdentity();
}

}  // namespace

void* Place(const std::vector<uint8_t>& bytes) {
  void* p = ee::Static(uint32_t(bytes.size() + 16), 16);
  std::memcpy(p, bytes.data(), bytes.size());
  return p;
}

void SetUpLibrary() {
  // Aligned to its own size because the DMA controller wraps ring addresses by masking them.
  void* ring = ee::Static(kRingSize, kRingSize);
  sceGsResetPath();  // as the shooter's start-up does before the library starts
  nlSysInit(8, 0, 2, 0x30, 1, ee::AddrOf(ring), kRingSize, kSpr, kSprSize, 1);
  g_state.put.resize(kPutMax);
  // The library gets a raw pointer, so the vector must not be resized or freed while the put list
  // is in use.
  nlObjPutInit(g_state.put.data(), kPutMax);
  nlSysFontInit();
  SetUpView();
}

void BeginFrame() {
  nlDmaStartMFifo();
  nlSceneClear(0x80301010, 0x80301010, 0x80100830);
  nlSceneBegin(nullptr, 0);
  nlObjPutReset();
}

void EndFrame() {
  nlSceneEnd();
  nlSceneClearZ();
  nlDmaStopMFifo(nullptr, nullptr);
  nlSysCountFrame();
  nlSysFlip();
}

void SetUp() {
  State& st = g_state;
  // Cleared before SetUpLibrary, which sizes the put buffer in this same state; clearing later
  // would free it under the library.
  st = State{};
  SetUpLibrary();

  tavw::Pack pk = tavw::WritePack({Checker()}, 0x180);
  st.rows = pk.rows;
  st.pack = Place(pk.file);
  nlTexRelocate(kTexBase, st.pack, st.rows.data());
  nlTexSend(st.pack);
  // Waits for the texture transfer to finish before the set-up goes on.
  dma::Sync(dma::GetChannel(dma::kGif), 0);

  st.cube = Place(tavw::WriteObject(Cube(6)));
  nlObjPrepare(st.cube, kTexBase, st.rows.data(), nullptr, -1);
  st.square = Place(tavw::WriteObject(Square(3)));
  nlObjPrepare(st.square, kTexBase, nullptr, nullptr, -1);

  nlMdlBindTexture(&st.sprite, kTexBase, &st.rows[0], -1, 0);
}

void DrawFrame() {
  State& st = g_state;
  BeginFrame();

  // The cube, turned, 40 units in front of the camera.
  nlMatPush(nullptr);
  nlMatIdentity();
  // The move comes before the turns, so the cube turns about its own centre and not about the
  // camera.
  nlMatTranslate(0, 0, -40);
  nlMatRotX(0x0c00);
  nlMatRotY(0x1800);
  nlLightUpdate();
  nlObjPut(st.cube);
  nlMatPop(1);

  // The translucent square, nearer and to the lower right.
  nlMatPush(nullptr);
  nlMatIdentity();
  nlMatTranslate(5, -4, -30);
  nlObjPutAlpha(st.square, 0.5f);
  nlMatPop(1);

  // Sprites: two opaque corners tinted by their colour words, one translucent, sorted.
  TavSprite s = st.sprite;
  s.scaleW = s.scaleH = 1;
  s.uRight = 1;
  s.vTop = 1;
  s.vBottom = 0;
  s.alpha = 1;
  s.depth = 5;
  s.flags = kTavSprColourWord;
  s.colour = 0x808080;
  s.x = 16;
  s.y = 360;
  nlMdlPut(&s);
  s.x = 624;
  s.flags = kTavSprColourWord | 3;  // right edge at x
  s.colour = 0x80ff40;
  s.rotation = 0x1000;
  nlMdlPut(&s);
  // The three puts share one sprite, so a field left unchanged carries over; without this the
  // third would be turned too.
  s.rotation = 0;
  s.x = 320;
  s.y = 392;
  s.flags = kTavSprColourWord | 2 | 8;
  s.colour = 0x808080;
  s.scaleW = 4;
  s.scaleH = 0.5f;
  s.alpha = 0.5f;
  nlMdlPut(&s);

  // The put list: far to near.
  nlObjPutFlush();

  // A line of debug text with the built-in font.
  nlSysFontLocate(2, 2);
  nlSysFontPrint("TAV TEST SCENE 1", 0xffff40);
  EndFrame();
}

void SceneMain(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "tav_scene.png";
  SetUp();
  DrawFrame();
  gs::Image image;
  // Reads the displayed picture, so it has to follow the flip in EndFrame.
  gs::ReadDisplay(image);
  std::string error;
  if (gs::WritePng(path, image, &error))
    platform::Printf("tav_scene: %dx%d picture saved to %s\n", image.width, image.height, path.c_str());
  else
    host::ReportOutputFailure(error);
}

}  // namespace tavscene
