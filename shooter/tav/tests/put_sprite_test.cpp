// The put list (depth keys, order far to near, overflow, the alpha patch) and the sprite and
// strip packets read back as pixels.
#include <gtest/gtest.h>

#include "platform/core/halt.h"
#include "platform/gs/regs.h"
#include "shooter/tav/nlformat.h"
#include "shooter/tav/nlobject.h"
#include "shooter/tav/nlobjput.h"
#include "shooter/tav/nlsprite.h"
#include "shooter/tav/tests/scene_fixture.h"

namespace tavtest {
namespace {

// Objects built by Square are written by the writer, copied into emulated memory and prepared
// before they are put. The PutList tests look at g_tavPut itself, sorting it by hand where order
// matters, and the Sprites tests draw between BeginFrame and EndFrame and then read GS memory.
// EndFrame flushes the put list, so pixels of sorted entries exist only after it. Tests that start
// the ring themselves reset the list before stopping it.
tavw::Object Square(float z, float s, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool blended) {
  tavw::Object o;
  o.centre[2] = z;
  // The radius must reach the corners, which lie s x 1.414 from the centre: for s = 2 that is
  // 2.83, inside the radius of 3.
  o.radius = s * 1.5f;
  tavw::Material m;
  m.blocks.push_back(Quad(s, 0, r, g, b, a, gs::kTriangleStrip | (blended ? 1u << 6 : 0u)));
  o.materials.push_back(m);
  return o;
}

// The entries in the order the flush draws them.
std::vector<const TavPutEntry*> DrawOrder() {
  // Meaningful only after nlObjPutSort, which links the chains read here. Keys grow towards the
  // camera, so walking the heads upwards gives the farthest entry first.
  std::vector<const TavPutEntry*> out;
  for (int b = 0; b < 256; ++b)
    for (const TavPutEntry* e = g_tavPut.final->head[b]; e; e = e->next) out.push_back(e);
  return out;
}

class PutList : public Scene {
 protected:
  void* Obj(float z, bool blended = false, uint8_t a = 0x80) {
    tavw::Object o = Square(z, 2, 0x80, 0x40, 0x20, a, blended);
    void* p = Place(tavw::WriteObject(o));
    nlObjPrepare(p, kTexBase, nullptr, nullptr, -1);
    return p;
  }
  void At(float z) {
    nlMatIdentity();
    nlMatTranslate(0, 0, z);
  }
};

TEST_F(PutList, DepthKeys) {
  const double zmax = 268435456.0, n = 0.3, f = 9000.0;
  // These solve key = -c - s / z for key zmax at z = -n and 0 at z = -f. Here c is about 8948 and
  // s about 80533321, so z = -100 gives about 796385. f is the far value Scene passes to
  // nlViewSetZRange, not the 8000 of the perspective call.
  const double c = zmax * n / (f - n), s = zmax * n * f / (f - n);
  EXPECT_NEAR(double(nlObjPutKey(-0.3f)), zmax, 64);  // the near plane: zmax
  EXPECT_NEAR(double(nlObjPutKey(-100)), -c + s / 100, 64);
  EXPECT_EQ(nlObjPutKey(5), 0u);    // behind the camera
  EXPECT_EQ(nlObjPutKey(0), 0u);    // on the camera's plane
  // The formula would give about 8e16 here, far beyond 32 bits, so the key has to saturate instead
  // of wrapping.
  EXPECT_EQ(nlObjPutKey(-1e-9f), 0xffffffffu);  // between the camera and the near plane
  // Sprite depths are positive distances, the opposite sign of view-space z: depth 100 gets the
  // key of an object at z = -100, and zero or less means in front of everything.
  EXPECT_EQ(nlObjPutSpriteKey(0), 0xffffffffu);
  EXPECT_EQ(nlObjPutSpriteKey(-3), 0xffffffffu);
  EXPECT_NEAR(double(nlObjPutSpriteKey(100)), -c + s / 100, 64);
}

TEST_F(PutList, SortedFarToNearWithTiesInPutOrder) {
  void* a = Obj(0);
  void* b = Obj(0);
  void* c = Obj(0);
  void* d = Obj(0);
  nlDmaStartMFifo();
  nlObjPutReset();
  At(-50);
  nlObjPutAlpha(a, 0.5f);
  At(-800);
  nlObjPutAlpha(b, 0.5f);
  At(-50);
  // A tie has to keep put order, otherwise overlapping translucent objects at one depth would
  // blend differently.
  nlObjPutAlpha(c, 0.5f);  // the same key as a, put after it
  At(10);
  nlObjPutAlpha(d, 0.5f);  // behind the camera: key 0
  TavSprite s{};
  s.depth = 0;
  nlMdlPutSorted(&s, 0);   // in front of everything: key 0xffffffff
  ASSERT_EQ(g_tavPut.count, 5u);
  nlObjPutSort();
  std::vector<const TavPutEntry*> order = DrawOrder();
  ASSERT_EQ(order.size(), 5u);
  // The keys are 0 for d, about 91718 for b at 800, about 1601718 for a and c at 50, and the
  // maximum for the sprite.
  EXPECT_EQ(order[0]->object, d);
  EXPECT_EQ(order[1]->object, b);
  EXPECT_EQ(order[2]->object, a);
  EXPECT_EQ(order[3]->object, c);
  EXPECT_EQ(order[4]->kind, kTavPutSprite);
  EXPECT_EQ(order[0]->key, 0u);
  EXPECT_EQ(order[4]->key, 0xffffffffu);
  // Alpha is stored in 128ths: 0.5 x 128 = 64.
  EXPECT_EQ(order[2]->alpha128, 64);
  nlObjPutReset();
  nlDmaStopMFifo(nullptr, nullptr);
}

TEST_F(PutList, AutoPutsOnlyBlendedObjects) {
  void* opaque = Obj(0);
  void* blended = Obj(0, true);
  ee::Store<uint32_t>(ee::AddrOf(opaque) + 0, 0x1000);
  nlDmaStartMFifo();
  nlObjPutReset();
  At(-40);
  nlObjPutAuto(opaque);
  EXPECT_EQ(g_tavPut.count, 0u);
  // Scene::SetUp zeroes the statistics, so this 1 is the opaque object being drawn at once instead
  // of queued.
  EXPECT_EQ(g_tavObjStats.objects, 1u);
  nlObjPutAuto(blended);
  EXPECT_EQ(g_tavPut.count, 1u);
  EXPECT_EQ(g_tavPut.entries[0].alphaFlag, 0);
  nlObjPutReset();
  nlDmaStopMFifo(nullptr, nullptr);
}

TEST_F(PutList, OverflowDrawsAtOnceInMode1) {
  void* a = Obj(0);
  nlDmaStartMFifo();
  nlObjPutReset();
  At(-40);
  nlObjPutSetOverflow(1);
  for (uint32_t i = 0; i < kPutMax; ++i) nlObjPutAlpha(a, 1.0f);
  EXPECT_EQ(g_tavPut.count, kPutMax);
  // Filling the list draws nothing; only the put that finds it full, the 4097th, raises the object
  // count below.
  EXPECT_EQ(g_tavObjStats.objects, 0u);
  nlObjPutAlpha(a, 1.0f);
  EXPECT_EQ(g_tavPut.count, kPutMax);
  EXPECT_EQ(g_tavObjStats.objects, 1u);
  nlObjPutReset();
  nlDmaStopMFifo(nullptr, nullptr);
}

using PutListDeath = PutList;

TEST_F(PutListDeath, OverflowStopsInMode0) {
  void* a = Obj(0);
  At(-40);
  for (uint32_t i = 0; i < kPutMax; ++i) nlObjPutAlpha(a, 1.0f);
  // The death check runs its statement in a child process, so the parent's list stays at exactly
  // kPutMax entries and the sprite check below meets the same full list.
  EXPECT_EXIT(nlObjPutAlpha(a, 1.0f), ::testing::ExitedWithCode(platform::kHaltExitCode),
              "OVER MAX PUT ENTRY\\(4096\\)");
  TavSprite s{};
  EXPECT_EXIT(nlMdlPutSorted(&s, 0), ::testing::ExitedWithCode(platform::kHaltExitCode),
              "OVER MAX PUT ENTRY\\(4096\\)");
}

TEST_F(PutList, AlphaPatchBlendsTheObjectForGood) {
  tavw::Object o = Square(0, 2, 0x80, 0x00, 0x00, 0x80, false);
  o.materials[0].tfx = 1;
  void* obj = Place(tavw::WriteObject(o));
  nlObjPrepare(obj, kTexBase, nullptr, nullptr, -1);
  const uint32_t m = ee::AddrOf(obj) + kTavObjTags + 16 * 1 + kTavObjHeadBytes;
  BeginFrame(0x80008000);  // green background
  At(-40);
  nlObjPutAlpha(obj, 0.5f);
  EndFrame();
  // The patch is written into the object's own memory, so it outlasts the frame. The fixed alpha
  // below is 0.5 x 128 = 64.
  EXPECT_EQ(ee::Load<uint32_t>(m + kTavMatAlpha), 68u);
  EXPECT_EQ(ee::Load<uint32_t>(m + kTavMatFix), 64u);
  EXPECT_NE(ee::Load<uint32_t>(m + kTavMatSize + 12) & kTavBlockBlendBit, 0u);
  EXPECT_NE(ee::Load<uint32_t>(m + kTavMatSize + 16) & kTavBlockBlendBit, 0u);
  // Half red over green.
  EXPECT_EQ(Pixel(0, 320, 112) & 0xffffff, 0x004040u) << std::hex << Pixel(0, 320, 112);
  // Half side 2 at distance 40 spans about 91 pixels (2 x 5.7 / 40 of the 320 half-width), so the
  // square ends near x = 411 and this pixel is background.
  EXPECT_EQ(Pixel(0, 420, 112) & 0xffffff, 0x008000u);
  // Put with no alpha afterwards, the object now sorts as translucent.
  nlDmaStartMFifo();
  nlObjPutReset();
  // Square built this object without the blend bit, so Auto would have drawn it at once; being
  // queued shows that the patch remains.
  nlObjPutAuto(obj);
  EXPECT_EQ(g_tavPut.count, 1u);
  nlObjPutReset();
  nlDmaStopMFifo(nullptr, nullptr);
}

// ---- sprites -----------------------------------------------------------------------------------

class Sprites : public Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    // A 64 x 64 texture: left half red, right half blue; top rows white.
    tavw::Image im;
    im.format = 0;
    im.log2Width = 6;
    im.log2Height = 6;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        im.pixels.push_back(y < 8 ? 0x80ffffffu : x < 32 ? 0x800000ffu : 0x80ff0000u);
    pk_ = tavw::WritePack({im});
    pack_ = Place(pk_.file);
    // Relocation comes before the upload, so that the texels land where the rows bound by Sprite()
    // point.
    nlTexRelocate(kTexBase, pack_, pk_.rows.data());
    SendPack(pack_);
  }
  TavSprite Sprite() {
    // Fields not set below stay zero, so a test starts from position (0, 0), no flags, no rotation
    // and blend mode 0.
    TavSprite s{};
    nlMdlBindTexture(&s, kTexBase, &pk_.rows[0], -1, 0);
    s.scaleW = s.scaleH = 1;
    s.uRight = 1;
    s.vTop = 1;  // t from 0 at the top
    s.vBottom = 0;
    s.alpha = 1;
    s.depth = 10;
    return s;
  }
  // Kept as a member because Sprite() binds from its rows after SetUp has returned.
  tavw::Pack pk_;
  void* pack_ = nullptr;
};

TEST_F(Sprites, TranslucencyDecidesBetweenDrawingAndSorting) {
  // At full alpha, mode 1 leaves the choice to the texel format, and a 4-bit texture is judged by
  // its palette: cpsm 2 draws at once, cpsm 0 is sorted.
  struct Case {
    const char* name;
    float alpha;
    int blend;
    uint32_t psm, cpsm;
    bool sorted;
  } cases[] = {
      {"opaque", 1.0f, 0, 0, 0, false},
      {"alpha 0.99", 0.99f, 0, 0, 0, true},
      {"blend mode 2", 1.0f, 2, 0, 0, true},
      {"mode 1, 4-bit with 16-bit palette", 1.0f, 1, 20, 2, false},
      {"mode 1, 4-bit with 32-bit palette", 1.0f, 1, 20, 0, true},
      {"mode 1, 16-bit", 1.0f, 1, 2, 0, false},
      {"mode 4, 32-bit", 1.0f, 4, 0, 0, false},
  };
  nlDmaStartMFifo();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the list for each case makes the count below 0 or 1 for that sprite alone.
    nlObjPutReset();
    TavSprite s = Sprite();
    s.tex0 = gs::MakeTex0(0, 1, c.psm, 4, 4, 1, 0, 0, c.cpsm);
    s.alpha = c.alpha;
    s.blend = c.blend;
    nlMdlPut(&s);
    EXPECT_EQ(g_tavPut.count, c.sorted ? 1u : 0u);
  }
  nlObjPutReset();
  nlDmaStopMFifo(nullptr, nullptr);
}

TEST_F(Sprites, CentredSpriteReadBack) {
  BeginFrame();
  TavSprite s = Sprite();
  s.x = 320;
  s.y = 224;
  s.flags = 2 | 8;
  nlMdlDraw(&s);
  EndFrame();
  // 64 x 64 in the 640 x 448 space: 64 x 32 lines of the field buffer, centred on (320, 112).
  EXPECT_EQ(Pixel(0, 300, 112), 0x800000ffu) << std::hex << Pixel(0, 300, 112);
  EXPECT_EQ(Pixel(0, 340, 112), 0x80ff0000u);
  EXPECT_EQ(Pixel(0, 300, 97), 0x80ffffffu);
  EXPECT_EQ(Pixel(0, 287, 112), 0x80000000u);
  EXPECT_EQ(Pixel(0, 353, 112), 0x80000000u);
  EXPECT_EQ(Pixel(0, 300, 129), 0x80000000u);
  // Mirrored, the halves swap.
  BeginFrame();
  s.flags |= kTavSprMirrorU;
  nlMdlDraw(&s);
  EndFrame();
  EXPECT_EQ(Pixel(0, 300, 112), 0x80ff0000u);
}

TEST_F(Sprites, QuarterTurnAboutTheAnchor) {
  BeginFrame();
  TavSprite s = Sprite();
  s.x = 320;
  s.y = 224;
  s.flags = 2 | 8;
  s.scaleH = 0.25f;  // 64 wide, 16 high (8 lines)
  s.rotation = 0x4000;
  nlMdlDraw(&s);
  EndFrame();
  // Turned: 16 wide and 64 high (32 lines).
  EXPECT_NE(Pixel(0, 320, 100), 0x80000000u);
  EXPECT_NE(Pixel(0, 320, 124), 0x80000000u);
  EXPECT_EQ(Pixel(0, 300, 112), 0x80000000u);
  EXPECT_EQ(Pixel(0, 340, 112), 0x80000000u);
  EXPECT_EQ(Pixel(0, 320, 92), 0x80000000u);
}

TEST_F(Sprites, ColourSourcesAndAdditiveBlending) {
  BeginFrame(0x80000040);
  TavSprite s = Sprite();
  s.tex0 = gs::MakeTex0(kTexBase / 256 + 0, 1, 0, 6, 6, 1, 0);
  s.y = 0;
  s.flags = kTavSprColourWord;
  // The colour word has red in bits 16 to 23, but a frame pixel has it in the low byte: 0xff x
  // 0x40 / 0x80 = 0x7f reads back as 0x00007f.
  s.colour = 0x400000;  // half red
  nlMdlDraw(&s);
  s.x = 100;
  s.flags = kTavSprAdditive;
  s.alpha = 0.5f;
  s.blend = 2;
  // Alpha below 1 sends this sprite to the put list, so it is drawn by the flush in EndFrame. At x
  // = 100 it is clear of the first sprite, which ends at x = 63.
  nlMdlPut(&s);
  EndFrame();
  // The white rows at the top: modulated by the colour word (0x40 = half of 0x80).
  EXPECT_EQ(Pixel(0, 10, 1) & 0xffffff, 0x00007fu) << std::hex << Pixel(0, 10, 1);
  // Additive at half alpha over the dark red clear: 0x40 + white / 2.
  EXPECT_EQ(Pixel(0, 110, 1) & 0xffffff, 0x7f7fbfu) << std::hex << Pixel(0, 110, 1);
}

TEST_F(Sprites, StripDrawnVertexByVertex) {
  TavStripVertex v[4] = {{0x80ff0000, 100, 50, 10, 0, 0},
                         {0x80ff0000, 200, 50, 10, 0, 0},
                         {0x80ff0000, 100, 80, 10, 0, 0},
                         {0x80ff0000, 200, 80, 10, 0, 0}};
  TavStrip strip{uint32_t(gs::kTriangle), 4, v};  // forced to a strip
  BeginFrame();
  nlDrawStrip(&strip);
  EndFrame();
  EXPECT_EQ(Pixel(0, 150, 65), 0x80ff0000u) << std::hex << Pixel(0, 150, 65);
  EXPECT_EQ(Pixel(0, 105, 78), 0x80ff0000u);
  EXPECT_EQ(Pixel(0, 210, 65), 0x80000000u);
}

TEST_F(Sprites, EmbeddedSpriteTextureUploadsOnce) {
  tavw::Image im;
  im.format = 20;
  im.log2Width = 4;
  im.log2Height = 4;
  im.pixels.assign(256, 3);
  im.palette.assign(16, 0);
  im.palette[3] = 0x8000ff00u;
  im.paletteFormat = 0;
  tavw::Pack pk = tavw::WritePack({im}, 0, true);
  void* pack = Place(pk.file);
  // The texture from SetUp takes 64 x 64 x 4 = 0x4000 bytes, so an offset of 0x10000 keeps the two
  // apart.
  nlTexRelocate(kTexBase + 0x10000, pack, pk.rows.data());
  std::vector<TavSprite> recs(1);
  nlMdlBindTextures(recs.data(), kTexBase + 0x10000, pk.rows.data(), nullptr, pack);
  TavSprite s = recs[0];
  EXPECT_EQ(s.texFlags & (kTavSprTexUpload | kTavSprTexPalette), kTavSprTexUpload | kTavSprTexPalette);
  s.scaleW = s.scaleH = 2;
  s.uRight = 1;
  s.alpha = 1;
  s.depth = 10;
  BeginFrame();
  // No SendPack precedes this: the first draw uploads the texture itself, and the second finds it
  // already there and counts as skipped.
  nlMdlDraw(&s);
  nlMdlDraw(&s);
  EndFrame();
  EXPECT_EQ(g_tavTexUpload.uploaded, 1u);
  EXPECT_EQ(g_tavTexUpload.skipped, 1u);
  EXPECT_EQ(Pixel(0, 10, 5), 0x8000ff00u) << std::hex << Pixel(0, 10, 5);
}

}  // namespace
}  // namespace tavtest
