#include "host/bench/whole_path.h"

#include <vector>

#include "host/bench/rng.h"
#include "host/tav_scene.h"
#include "platform/dma/dmac.h"
#include "platform/dma/library.h"
#include "platform/gs/regs.h"
#include "shooter/tav/nlformat.h"
#include "shooter/tav/nlmat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsprite.h"
#include "shooter/tav/nltexture.h"
#include "shooter/tav/nlview.h"
#include "tools/tav/tav_writer.h"

namespace bench {
namespace {

constexpr uint32_t kTexBase = 0x1f0000;  // the texture pack's place in GS memory
constexpr int kTriangles = 3000;
constexpr int kSprites = 300;
constexpr uint32_t kBlockTriangles = kTavMaxBlockVertices / 3;
constexpr float kNear = 20, kFar = 80;  // the triangles' distances from the camera

struct State {
  void* pack = nullptr;
  std::vector<TavTexEntry> rows;
  int imageRow = 0;
  void* object = nullptr;
  std::vector<TavSprite> sprites;
};
State g_state;

// The game frame's texture: indices in soft bands, a palette running through the colours with
// alpha from 0x40.
tavw::Image Texture() {
  tavw::Image im;
  im.format = 19;
  im.log2Width = im.log2Height = 8;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) im.pixels.push_back(uint32_t(((x / 8 + y / 8) * 7 + (x ^ y) / 32) & 0xff));
  for (uint32_t i = 0; i < 256; ++i)
    im.palette.push_back(i | (255 - i) << 8 | ((i * 37) & 0xff) << 16 | (0x40 + (i & 0x7f)) << 24);
  return im;
}

// Where the camera shows view-space points: screen = centre + scale x (x, y) / distance.
struct Lens {
  float cx, cy, kx, ky;
};

Lens Measure() {
  nlViewSetScreenMatrix();
  const float o[3] = {0, 0, -1}, px[3] = {1, 0, -1}, py[3] = {0, 1, -1};
  float so[2], sx[2], sy[2];
  nlViewProject(o, so);
  nlViewProject(px, sx);
  nlViewProject(py, sy);
  // The library draws fields: one of its lines is two lines of the 448-line screen.
  return Lens{so[0], 2 * so[1], sx[0] - so[0], 2 * (sy[1] - so[1])};
}

// The object: blocks of separate triangles, each about 25 pixels from its centre on the screen
// at one distance, with random colours and texture coordinates.
tavw::Object Triangles(const Lens& lens, int textureIndex, Rng& rng) {
  tavw::Object o;
  o.centre[2] = -(kNear + kFar) / 2;
  o.radius = kFar;
  tavw::Material m;
  m.textureIndex = textureIndex;
  m.tcc = 1;
  m.tfx = 0;                                   // modulate
  m.tex1 = uint64_t{1} << 5 | uint64_t{1} << 6;  // bilinear
  m.clamp = 0;                                 // repeat
  m.alpha = 68;                                // (Cs - Cd) x As + Cd
  tavw::Block b;
  b.prim = gs::kTriangle | 1u << 3 | 1u << 4 | 1u << 6;  // Gouraud, textured, blended
  b.flags = kTavBlockFlagUnlit;
  for (int t = 0; t < kTriangles; ++t) {
    const float cx = float(rng.Range(0, 640)), cy = float(rng.Range(0, 448));
    const float d = kNear + rng.Unit() * (kFar - kNear);
    for (int k = 0; k < 3; ++k) {
      tavw::Vertex v{};
      const float sx = cx + float(rng.Range(-25, 25)), sy = cy + float(rng.Range(-25, 25));
      const float dk = d + rng.Unit() * 0.05f;
      v.x = (sx - lens.cx) * dk / lens.kx;
      v.y = (sy - lens.cy) * dk / lens.ky;
      v.z = -dk;
      v.nz = 1;
      v.r = uint8_t(rng.Range(0x40, 0xff));
      v.g = uint8_t(rng.Range(0x40, 0xff));
      v.b = uint8_t(rng.Range(0x40, 0xff));
      v.a = uint8_t(rng.Range(0x40, 0x80));
      v.u = rng.Unit() * 2;
      v.v = rng.Unit() * 2;
      b.vertices.push_back(v);
    }
    if (b.vertices.size() == 3 * kBlockTriangles || t == kTriangles - 1) {
      m.blocks.push_back(b);
      b.vertices.clear();
    }
  }
  o.materials.push_back(m);
  return o;
}

// The sprites: 32 x 32 texels of the texture at 32 x 32 pixels, half translucent, in front.
std::vector<TavSprite> Sprites(const TavSprite& bound, Rng& rng) {
  std::vector<TavSprite> all;
  for (int i = 0; i < kSprites; ++i) {
    TavSprite s = bound;
    s.x = float(rng.Range(0, 608));
    s.y = float(rng.Range(0, 416));
    s.scaleW = s.scaleH = 32.0f / 256;
    s.uLeft = float(rng.Range(0, 200)) / 256;
    s.uRight = s.uLeft + s.scaleW;
    s.vTop = float(rng.Range(0, 200)) / 256;
    s.vBottom = s.vTop + s.scaleH;
    s.alpha = 0.5f;
    s.depth = 1 + float(i) / kSprites;
    s.flags = kTavSprColourWord | kTavSprBilinear;
    s.colour = 0x808080;
    all.push_back(s);
  }
  return all;
}

}  // namespace

void SetUpWholePath() {
  State& st = g_state;
  st = State{};
  tavscene::SetUpLibrary();
  tavw::Pack pk = tavw::WritePack({Texture()}, 0x180);
  st.rows = pk.rows;
  st.imageRow = int(pk.imageRow[0]);
  st.pack = tavscene::Place(pk.file);
  nlTexRelocate(kTexBase, st.pack, st.rows.data());
  nlTexSend(st.pack);
  dma::Sync(dma::GetChannel(dma::kGif), 0);

  Rng rng;
  st.object = tavscene::Place(tavw::WriteObject(Triangles(Measure(), st.imageRow, rng)));
  nlObjPrepare(st.object, kTexBase, st.rows.data(), nullptr, -1);
  TavSprite bound{};
  nlMdlBindTexture(&bound, kTexBase, &st.rows[size_t(st.imageRow)], -1, 0);
  st.sprites = Sprites(bound, rng);
}

void DrawWholePath() {
  State& st = g_state;
  tavscene::BeginFrame();
  nlMatPush(nullptr);
  nlMatIdentity();
  nlObjPut(st.object);
  nlMatPop(1);
  for (TavSprite& s : st.sprites) nlMdlPut(&s);
  nlObjPutFlush();
  tavscene::EndFrame();
}

}  // namespace bench
