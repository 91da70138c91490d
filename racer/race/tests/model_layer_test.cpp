// The model layer on the machine's GS: models loaded by name from fixture packs and disc files,
// the cache's references and sharing, the current pack, hierarchies, skins and animation built
// from model data, and instances drawn into a render target and read back as pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/core/memory.h"
#include "platform/dav/object_chain.h"
#include "racer/qdx/qdx.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_light.h"
#include "racer/qdx/rhm/rhm_view.h"
#include "racer/qdx/rhm/rhm_vu1.h"
#include "racer/qdx/rhm/tests/rhm_gfx_fixture.h"
#include "racer/race/tests/model_fixture.h"
#include "racer/qdx/tests/fake_disc.h"
#include "racer/race/model_data.h"
#include "racer/race/model_layer.h"
#include "racer/race/model_material.h"
#include "tools/model/model_writer.h"
#include "tools/qdx/pac_writer.h"
#include "tools/tim2/tim2_writer.h"

namespace {

namespace mw = tools::model;
using Bytes = std::vector<uint8_t>;

// A quad of two triangles, half-size `h`, centred on (x, y), in one colour.
std::vector<mw::Vertex> Quad(float x, float y, float h, mw::V4 colour = {128, 128, 128, 128}) {
  // Two separate triangles of three vertices each; the corners (h, -h) and (-h, h) appear in both
  // because the list has no indices.
  const float c[6][2] = {{-h, -h}, {h, -h}, {-h, h}, {h, -h}, {h, h}, {-h, h}};
  std::vector<mw::Vertex> v(6);
  for (int i = 0; i < 6; ++i) {
    v[i].position = {x + c[i][0], y + c[i][1], 0, 1};
    // Every corner samples the middle of the texture, so a texture adds one even colour and the
    // pixels depend on the vertex colour and the position alone.
    v[i].uv = {0.5f, 0.5f, 1, 0};
    v[i].colour = colour;
  }
  return v;
}

// Makes an 8 x 8 picture with one level of 64 RGBA pixels. The alpha of 0x80 is the GS's value for
// 1.0.
Bytes SolidTim2(uint8_t r, uint8_t g, uint8_t b) {
  tools::tim2::Picture p;
  p.imageType = 3;
  p.width = p.height = 8;
  Bytes level;
  for (int i = 0; i < 64; ++i) level.insert(level.end(), {r, g, b, 0x80});
  p.levels.push_back(level);
  return tools::tim2::WritePicture(p);
}

// Both shapes are the same quad at the origin, so only the node matrices can tell them apart. Node
// 1 hangs under node 0, which puts it at (16, 0) + (0, -16) = (16, -16) in model space.
mw::Model TwoNodes() {
  mw::Model m = mw::Triangles(Quad(0, 0, 4));
  m.shapes.push_back(m.shapes[0]);
  m.hierarchy = true;
  m.nodes.resize(2);
  m.nodes[0].shape = 0;
  m.nodes[0].transform.translation = {16, 0, 0, 0};
  m.nodes[1].parent = 0;
  m.nodes[1].shape = 1;
  m.nodes[1].transform.translation = {0, -16, 0, 0};
  return m;
}

// Adds packs, cached loading and a small scene to the base fixture. The base resets the cache
// before each test, so slot indices and counts in the tests start from 0.
class ModelLayerTest : public racetest::ModelTest {
 protected:
  // Puts a pack on the disc as "cdrom0:\DATA\<name>" and returns its path.
  std::string PutPack(const std::string& name, const std::vector<qdx::PacEntry>& entries) {
    // The disc holds its files under names with the version suffix ";1", while callers open them
    // without it, so the key and the returned path differ.
    disc_->files["cdrom0:\\DATA\\" + name + ";1"] = qdx::MakePacFile(entries);
    return "cdrom0:\\DATA\\" + name;
  }
  // Loads through the cache from the current pack.
  int32_t Load(ModelInstance** out, const char* path, RhmTexture* texture = nullptr) {
    // An entry that the pack lacks gives null data, which the cache accepts only for a name it has
    // already built.
    uint32_t size = 0;
    const uint8_t* data = CurPack_Find(path, &size);
    return ModelCache_Load(out, data, size, path, texture);
  }
  // A 64 x 64 target cleared black, viewed so that world (x, y, 0) lands on pixel
  // (32 + x, 32 + y), drawn with the unlit program.
  RhmTexture* Scene() {
    RhmTexture* t = Target(kRhmPsmCt32, 64, 64);
    EXPECT_EQ(RhmTex_Bind(nullptr, 1), 0);
    EXPECT_EQ(RhmTarget_Set(t, nullptr), 0);
    const uint8_t black[4] = {0, 0, 0, 0x80};
    EXPECT_EQ(RhmScreen_Clear(black, 0, 1), 0);
    EXPECT_EQ(RhmState_SetTest(1, 1, 0, 1, 0, 0, 1), 0);
    RhmState_SetAlphaBlend(0);
    // The camera stands at z = -10, so everything drawn at z = 0 has a depth of 10.
    const RhmVec4 camera[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -10, 1}};
    RhmView_SetCamera(camera);
    // With w equal to the depth of 10, the scale of 10 cancels in the division: x = 16 gives (160
    // + 20480) / 10 = 2064, which is 16 right of the GS centre at 2048 and so pixel 48. Objects
    // must stay at z = 0 for world units to equal pixels.
    const RhmMatrix vs = {{{10, 0, 0, 0}, {0, 10, 0, 0}, {2048, 2048, 0, 1}, {0, 0, 1e6f, 0}}};
    RhmView_SetViewScreen(&vs);
    const RhmMatrix id = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    RhmView_SetLocalWorld(&id);
    // The matrices set above are combined here, so this has to come after all of them.
    RhmView_Update();
    EXPECT_EQ(RhmVu1_SelectProgram(0), 0);
    return t;
  }
  // Alpha is masked off here and in Colour alike, so tests compare the three colour channels only.
  uint32_t Rgb(const RhmTexture* t, uint32_t x, uint32_t y) { return Pixel(t, x, y) & 0xffffff; }
};

uint32_t Colour(uint8_t r, uint8_t g, uint8_t b) { return rhmtest::Rgba(r, g, b, 0) & 0xffffff; }

// ---- Current pack ------------------------------------------------------------------------------

TEST_F(ModelLayerTest, CurrentPackFindsEntriesByFileName) {
  EXPECT_EQ(CurPack_Find("BOX.DAV", nullptr), nullptr);  // no pack open
  EXPECT_EQ(CurPack_Close(), 0);                          // nothing to close
  const std::string path = PutPack("A.PAC", {{"BOX.DAV", {1, 2, 3}}});
  ASSERT_EQ(CurPack_Open(path.c_str()), 0);
  ASSERT_NE(CurrentPack, nullptr);
  uint32_t size = 0;
  // The look-up uses only the part after the last backslash and ignores letter case, so any
  // directory in front does no harm.
  const uint8_t* d = CurPack_Find("cdrom0:\\ANY\\DIR\\box.dav", &size);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(d[2], 3);
  EXPECT_EQ(CurPack_Find("DIR/BOX.DAV", &size), nullptr);  // a forward slash is no separator
  // A miss clears the size as well; it still held 3 from the hit before.
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(CurPack_Close(), 0);
  EXPECT_EQ(CurrentPack, nullptr);
  EXPECT_EQ(CurPack_Find("BOX.DAV", nullptr), nullptr);
  // A damaged pack file: the open fails and no pack is current.
  disc_->files["cdrom0:\\DATA\\BAD.PAC;1"] = Bytes(40, 0xEE);
  // The file is 40 bytes of 0xEE, found on the disc but not a pack, so it is the contents that
  // make the open fail.
  EXPECT_EQ(CurPack_Open("cdrom0:\\DATA\\BAD.PAC"), int32_t(0x80000000u));
  EXPECT_EQ(CurrentPack, nullptr);
}

// ---- Cache -------------------------------------------------------------------------------------

TEST_F(ModelLayerTest, CacheSharesOneBuildByFileName) {
  const Bytes box = mw::Write(mw::Triangles(Quad(0, 0, 4), "BOX.TM2"));
  ASSERT_EQ(CurPack_Open(PutPack("A.PAC", {{"BOX.DAV", box}, {"BOX.TM2", SolidTim2(9, 9, 9)}}).c_str()), 0);
  ModelInstance *a = nullptr, *b = nullptr, *c = nullptr;
  ASSERT_EQ(Load(&a, "cdrom0:\\ONE\\BOX.DAV"), 0);  // the first build sets up the library
  Model_Free(a);
  // Freeing an instance does not tell the cache, whose slot would go on naming the freed owner.
  // The cache is emptied before the same name is loaded again and before the heap level is taken.
  ModelCache_Reset();
  const int before = InUse();
  ASSERT_EQ(Load(&a, "cdrom0:\\ONE\\BOX.DAV"), 0);
  EXPECT_EQ(ModelCache_RefCount("BOX.DAV"), 1);
  ASSERT_EQ(Load(&b, "cdrom0:\\TWO\\BOX.DAV"), 0);  // another directory, the same name
  EXPECT_EQ(ModelCache_RefCount("X\\BOX.DAV"), 2);
  EXPECT_EQ(ModelCache.count, 1u);
  EXPECT_EQ(ModelCache.slots[0].owner, a);
  EXPECT_STREQ(ModelCache.slots[0].name, "BOX.DAV");
  // The first load builds and owns the data; later loads of the name are clones, marked as shared.
  EXPECT_EQ(a->flags & kModelShared, 0u);
  EXPECT_EQ(b->flags & kModelShared, kModelShared);
  ASSERT_EQ(a->partCount, 1u);
  ASSERT_EQ(b->partCount, 1u);
  // A clone points at the owner's primitives and textures and gets only a draw object of its own.
  EXPECT_EQ(b->parts[0].primitives, a->parts[0].primitives);
  EXPECT_EQ(b->parts[0].texture, a->parts[0].texture);
  EXPECT_NE(b->parts[0].object, a->parts[0].object);
  ASSERT_NE(a->parts[0].texture, nullptr);  // loaded from the pack
  EXPECT_EQ(a->parts[0].drawTexture, a->parts[0].texture);
  EXPECT_EQ(a->parts[0].blendMode, -1);
  EXPECT_EQ(RhmTexMgr.banks[0].count, 1);
  // Letter case makes another slot; the pack look-up ignores it.
  ASSERT_EQ(Load(&c, "box.dav"), 0);
  EXPECT_EQ(ModelCache.count, 2u);
  EXPECT_EQ(ModelCache_RefCount("box.dav"), 1);
  EXPECT_EQ(c->flags & kModelShared, 0u);
  EXPECT_EQ(c->parts[0].texture, a->parts[0].texture);  // the texture manager shares it
  // The clone is freed before the owner, because its primitives belong to the owner.
  Model_Free(b);
  Model_Release(a);
  Model_Free(c);
  EXPECT_EQ(RhmTexMgr.banks[0].count, 0);
  EXPECT_EQ(InUse(), before);
  EXPECT_EQ(ModelCache_RefCount("BOX.DAV"), 2);  // the cache owns nothing and counts on
}

TEST_F(ModelLayerTest, FailedBuildsKeepTheirSlotAndBuildAgain) {
  const Bytes good = mw::Write(mw::Triangles(Quad(0, 0, 4)));
  Bytes bad = good;
  // One wrong byte at the start is enough for the data to be refused.
  bad[0] = 'X';
  ModelInstance* m = nullptr;
  // Without data and without a cached build the load fails before it takes a slot, so the count
  // stays 0.
  EXPECT_EQ(ModelCache_Load(&m, nullptr, 0, "GONE.DAV", nullptr), QDX_ERR_LOAD);
  EXPECT_EQ(ModelCache.count, 0u);
  // With data at hand the slot is claimed and named first and the build fails afterwards, which
  // leaves a named slot with no references.
  EXPECT_EQ(ModelCache_Load(&m, bad.data(), uint32_t(bad.size()), "A.DAV", nullptr), QDX_ERR_LOAD);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(ModelCache.count, 1u);
  EXPECT_STREQ(ModelCache.slots[0].name, "A.DAV");
  EXPECT_EQ(ModelCache_RefCount("A.DAV"), 0);
  EXPECT_EQ(ModelCache_Load(&m, nullptr, 0, "A.DAV", nullptr), QDX_ERR_LOAD);  // no owner, no data
  // The retry finds its name in the slot left by the failure and builds into it, so the count does
  // not grow.
  ASSERT_EQ(ModelCache_Load(&m, good.data(), uint32_t(good.size()), "A.DAV", nullptr), 0);
  EXPECT_EQ(ModelCache.count, 1u);
  EXPECT_EQ(ModelCache.slots[0].owner, m);
  EXPECT_EQ(ModelCache_RefCount("A.DAV"), 1);
  Model_Free(m);
}

TEST_F(ModelLayerTest, NamesAreBoundedAndNeverEmpty) {
  const Bytes good = mw::Write(mw::Triangles(Quad(0, 0, 4)));
  ModelInstance* m = nullptr;
  // The part after the last backslash must have 1 to 15 characters. The name of 16 is refused and
  // the one of 15 loads, while a path that ends in a backslash leaves an empty name.
  struct Case {
    const char* path;
    int32_t status;
  } cases[] = {{"DIR\\SEVENTEEN_CHARS.D", QDX_ERR_BAD_ARG},
               {"SIXTEEN_CHARS.DA", QDX_ERR_BAD_ARG},
               {"DIR\\", QDX_ERR_BAD_ARG},
               {"", QDX_ERR_BAD_ARG},
               {"FIFTEEN_CHAR.DA", QDX_OK}};
  for (const Case& c : cases) {
    m = nullptr;
    EXPECT_EQ(ModelCache_Load(&m, good.data(), uint32_t(good.size()), c.path, nullptr), c.status)
        << c.path;
    // No such file is on the disc. For the good name this still succeeds, because the build just
    // made is cloned without reading anything.
    EXPECT_EQ(ModelCache_LoadFile(&m, c.path, nullptr), c.status == QDX_OK ? QDX_OK : c.status)
        << c.path;
    if (c.status == QDX_OK) {
      EXPECT_EQ(ModelCache_RefCount(c.path), 2);
      Model_Free(m);
      // The second load overwrote m with the clone, so the owner can only be reached through its
      // slot. It goes after the clone, which uses its data.
      Model_Free(ModelCache.slots[0].owner);
    }
  }
  // The refused names took no slot; only the good one did.
  EXPECT_EQ(ModelCache.count, 1u);
  EXPECT_EQ(ModelCache_Load(nullptr, good.data(), 1, "A.DAV", nullptr), QDX_ERR_BAD_ARG);
  EXPECT_EQ(ModelCache_Load(&m, good.data(), 1, nullptr, nullptr), QDX_ERR_BAD_ARG);
  EXPECT_EQ(ModelCache_RefCount(nullptr), 0);
}

TEST_F(ModelLayerTest, FullTableAndClearedNames) {
  const Bytes good = mw::Write(mw::Triangles(Quad(0, 0, 4)));
  const Bytes bad(16, 0);
  ModelInstance* m = nullptr;
  ASSERT_EQ(ModelCache_Load(&m, good.data(), uint32_t(good.size()), "KEEP.DAV", nullptr), 0);
  // Clearing the names hides the builds from look-up but gives no slot back: the count and the
  // references stay, and the same name is built anew in slot 1.
  ModelCache_ClearNames();
  EXPECT_EQ(ModelCache_RefCount("KEEP.DAV"), 0);
  EXPECT_EQ(ModelCache.count, 1u);
  EXPECT_EQ(ModelCache.slots[0].references, 1);  // kept
  ModelInstance* again = nullptr;
  ASSERT_EQ(ModelCache_Load(&again, good.data(), uint32_t(good.size()), "KEEP.DAV", nullptr), 0);
  EXPECT_EQ(ModelCache.count, 2u);  // built again in a new slot
  EXPECT_EQ(ModelCache.slots[1].owner, again);
  EXPECT_EQ(again->flags & kModelShared, 0u);
  EXPECT_EQ(ModelCache_RefCount("KEEP.DAV"), 1);
  // Failed builds claim slots too; after 128 names every new name fails with 1.
  for (int i = 2; i < kModelCacheSlots; ++i) {
    const std::string name = "N" + std::to_string(i);
    EXPECT_EQ(ModelCache_Load(&m, bad.data(), uint32_t(bad.size()), name.c_str(), nullptr), QDX_ERR_LOAD);
  }
  EXPECT_EQ(ModelCache.count, 128u);
  ModelInstance* none = nullptr;
  EXPECT_EQ(ModelCache_Load(&none, good.data(), uint32_t(good.size()), "NEW.DAV", nullptr), QDX_ERR_LOAD);
  EXPECT_EQ(ModelCache_LoadFile(&none, "NEW.DAV", nullptr), QDX_ERR_LOAD);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(disc_->opened.size(), 0u);  // nothing was read for it
  // A cached name still clones.
  ASSERT_EQ(ModelCache_Load(&none, nullptr, 0, "KEEP.DAV", nullptr), 0);
  EXPECT_EQ(ModelCache_RefCount("KEEP.DAV"), 2);
  // This is a clone of the second build, so it is freed before that owner.
  Model_Free(none);
  Model_Free(again);
  Model_Free(m);
  // Unlike clearing the names, a reset gives the slots back.
  ModelCache_Reset();
  EXPECT_EQ(ModelCache.count, 0u);
  EXPECT_EQ(ModelCache_RefCount("KEEP.DAV"), 0);
}

TEST_F(ModelLayerTest, DiscFilesAreReadOnceAndTexturesComeFromTheDisc) {
  // No pack is open in this test, so the texture named by the model is read from this directory on
  // the disc.
  ASSERT_EQ(RhmTexMgr_SetDir("cdrom0:\\TEX"), 0);
  disc_->files["cdrom0:\\TEX\\WALL.TM2;1"] = SolidTim2(1, 2, 3);
  disc_->files["cdrom0:\\MDL\\WALL.DAV;1"] = mw::Write(mw::Triangles(Quad(0, 0, 4), "WALL.TM2"));
  ModelInstance *a = nullptr, *b = nullptr;
  ASSERT_EQ(ModelCache_LoadFile(&a, "cdrom0:\\MDL\\WALL.DAV", nullptr), 0);
  ASSERT_NE(a->parts[0].texture, nullptr);
  const size_t opens = disc_->opened.size();
  EXPECT_EQ(opens, 2u);  // the model and its texture
  // The second load finds the cached build, so the list of opened files must not grow.
  ASSERT_EQ(ModelCache_LoadFile(&b, "cdrom0:\\MDL\\WALL.DAV", nullptr), 0);
  EXPECT_EQ(disc_->opened.size(), opens);
  EXPECT_EQ(b->parts[0].primitives, a->parts[0].primitives);
  Model_Free(b);
  Model_Free(a);
  EXPECT_EQ(RhmTexMgr.banks[0].count, 0);
}

TEST_F(ModelLayerTest, CallersTextureReplacesEveryDrawTexture) {
  mw::Model two = mw::Triangles(Quad(0, 0, 4), "OWN.TM2");
  // Each material becomes a part, so the copy gives the model a second part with the same quad.
  two.shapes[0].materials.push_back(two.shapes[0].materials[0]);
  two.shapes[0].materials[1].texture = 5;  // outside the table: no texture
  const Bytes data = mw::Write(two);
  ASSERT_EQ(CurPack_Open(PutPack("B.PAC", {{"TWO.DAV", data}, {"OWN.TM2", SolidTim2(1, 1, 1)}}).c_str()), 0);
  ModelInstance* plain = nullptr;
  // The last argument decides about the model's own textures: 0 loads them and 1 leaves them out,
  // as the second build below shows.
  ASSERT_EQ(ModelCache_Build(&plain, data.data(), uint32_t(data.size()), 0), 0);
  ASSERT_EQ(plain->partCount, 2u);
  EXPECT_NE(plain->parts[0].texture, nullptr);
  EXPECT_EQ(plain->parts[1].texture, nullptr);
  EXPECT_EQ(plain->parts[1].drawTexture, nullptr);
  Model_Free(plain);
  ASSERT_EQ(ModelCache_Build(&plain, data.data(), uint32_t(data.size()), 1), 0);
  EXPECT_EQ(plain->parts[0].texture, nullptr);
  Model_Free(plain);

  // The texture is empty, since only its address is compared and nothing is drawn with it.
  RhmTexture mine{};
  ModelInstance *a = nullptr, *b = nullptr;
  ASSERT_EQ(Load(&a, "TWO.DAV", &mine), 0);
  ASSERT_EQ(Load(&b, "TWO.DAV", &mine), 0);
  // The caller's texture goes into drawTexture alone, for the owner and the clone alike. The
  // texture field stays null, which keeps it apart from textures the model loaded itself.
  for (const ModelInstance* m : {a, b}) {
    for (uint32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(m->parts[i].drawTexture, &mine);
      EXPECT_EQ(m->parts[i].texture, nullptr);
    }
  }
  EXPECT_EQ(RhmTexMgr.banks[0].count, 0);  // the model's own textures were not loaded
  Model_Free(b);
  Model_Free(a);
}

// ---- Data and failures -------------------------------------------------------------------------

TEST_F(ModelLayerTest, DamagedOrIncompleteDataFailsWithNothingLeft) {
  // The model has every kind of block, so that each case below can take one away and nothing else
  // is wrong with it.
  mw::Model full = TwoNodes();
  full.tim2 = true;
  full.textures = {"NONE.TM2"};
  // Index 3 lies outside the table of one name, so the intact model builds without a texture, and
  // NONE.TM2 need not exist.
  full.shapes[0].materials[0].texture = 3;  // no texture to load
  full.shapes[1].materials[0].texture = 3;
  full.skin = true;
  full.weights.push_back({});
  full.anime = true;
  full.tracks.push_back({0, {{0, {}}, {10, {}}}});
  {
    const Bytes ok = mw::Write(full);
    ModelInstance* m = nullptr;
    // The intact model must build, or the failures below would prove nothing. This build also gets
    // the library's first-time set-up done before the heap level is taken.
    ASSERT_EQ(Model_Build(&m, ok.data(), uint32_t(ok.size()), nullptr, 0), 0);
    Model_Free(m);
  }
  struct Case {
    const char* what;
    std::vector<uint64_t> items;
    std::vector<std::string> blocks;
  } cases[] = {
      {"no Shape block", {}, {"Shape"}},
      {"no shape item", {davmodel::kShapeItem}, {}},
      {"Tim2 without its table", {davmodel::kTim2Item}, {}},
      {"Skin without weights", {davmodel::kSkinWeights}, {}},
      {"Hrchy without nodes", {davmodel::kHrchyNodes}, {}},
      {"Hrchy without transforms", {davmodel::kHrchyTransforms}, {}},
      {"Anime without entries", {davmodel::kAnimeEntries}, {}},
      {"Anime without keys", {davmodel::kAnimeKeys}, {}},
      {"Anime without values", {davmodel::kAnimeValues}, {}},
  };
  const int before = InUse();
  const uint32_t chains = dav::ObjectChainCount();
  for (const Case& c : cases) {
    mw::Model m = full;
    m.omitItems = c.items;
    m.omitBlocks = c.blocks;
    const Bytes d = mw::Write(m);
    ModelInstance* out = nullptr;
    // A failed build leaves the caller's pointer as null, whatever was missing.
    EXPECT_EQ(Model_Build(&out, d.data(), uint32_t(d.size()), nullptr, 1), QDX_ERR_LOAD) << c.what;
    EXPECT_EQ(out, nullptr);
  }
  // Cut short anywhere, or with a record pointing outside: refused.
  const Bytes ok = mw::Write(full);
  // The sizes run from nothing at all to 16 bytes short of the whole, so the end of the data falls
  // in different places.
  for (uint32_t size : {0u, 8u, 16u, 40u, uint32_t(ok.size() / 2), uint32_t(ok.size() - 16)}) {
    ModelInstance* out = nullptr;
    EXPECT_EQ(Model_Build(&out, ok.data(), size, nullptr, 0), QDX_ERR_LOAD) << size;
  }
  mw::Model wild = full;
  // A node that is its own parent has no root above it from which a world matrix could be worked
  // out.
  wild.nodes[1].parent = 1;  // its own parent
  Bytes d = mw::Write(wild);
  ModelInstance* out = nullptr;
  EXPECT_EQ(Model_Build(&out, d.data(), uint32_t(d.size()), nullptr, 0), QDX_ERR_LOAD);
  wild = full;
  wild.shapes[0].materials[0].geometries[0].type = 7;  // not a primitive type
  d = mw::Write(wild);
  // An unknown primitive type gives a different status from damaged data: the bad argument and not
  // the load error.
  EXPECT_EQ(Model_Build(&out, d.data(), uint32_t(d.size()), nullptr, 0), QDX_ERR_BAD_ARG);
  // Heap and object chains must be back at their levels after all the failures together, so a
  // build that gives up has to release what it had made until then.
  EXPECT_EQ(InUse(), before);
  EXPECT_EQ(dav::ObjectChainCount(), chains);
  EXPECT_EQ(Model_Build(nullptr, ok.data(), uint32_t(ok.size()), nullptr, 0), QDX_ERR_BAD_ARG);
}

TEST_F(ModelLayerTest, HierarchyNodesGetTheirMatricesAndIdentityBases) {
  mw::Model m = TwoNodes();
  m.nodes[1].flags = 5;  // z, y, x
  m.nodes[1].transform.scale = {2, 2, 2, 0};
  // The z angle carries a full turn too much and must be wrapped to 0.25. The y angle is 0, which
  // is why the expected matrix below has no y rotation.
  m.nodes[1].transform.rotation = {0.5f, 0, 0.25f + 2 * 3.14159265f, 0};
  // Element 12 is the x of the fourth row in the node's second matrix, found again below as the
  // offset's translation.
  m.nodes[1].second[12] = 7;
  const Bytes d = mw::Write(m);
  ModelInstance* inst = nullptr;
  ASSERT_EQ(Model_Build(&inst, d.data(), uint32_t(d.size()), nullptr, 0), 0);
  ASSERT_NE(inst->hierarchy, nullptr);
  EXPECT_EQ(inst->animation, nullptr);
  const RhmHrchy* h = inst->hierarchy;
  ASSERT_EQ(h->count, 2);
  EXPECT_EQ(h->nodes[0].parent, -1);
  EXPECT_EQ(h->nodes[1].parent, 0);
  EXPECT_EQ(int8_t(h->nodes[1].tag), 1);
  EXPECT_EQ(inst->parts[1].shape, 1);
  Mat4 expect;
  // The base matrices must be the exact identity, as neither node was given one, so they are
  // compared byte for byte.
  Mat4_Identity(expect);
  for (int i = 0; i < 2; ++i) {
    for (int r = 0; r < 4; ++r) {
      EXPECT_EQ(std::memcmp(&h->nodes[i].base.row[r], &expect.row[r], sizeof(Vec4)), 0);
    }
  }
  // Scale, then z, then y, then x, then the translation; the angle wrapped into -pi..pi.
  expect.row[0].x = expect.row[1].y = expect.row[2].z = 2;
  Mat4_RotZ(expect, expect, 0.25f);
  Mat4_RotX(expect, expect, 0.5f);
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(h->nodes[1].local.row[r].x, expect.row[r].x, 1e-5f) << r;
    EXPECT_NEAR(h->nodes[1].local.row[r].y, expect.row[r].y, 1e-5f) << r;
    EXPECT_NEAR(h->nodes[1].local.row[r].z, expect.row[r].z, 1e-5f) << r;
  }
  // The translation is applied last and is not scaled: it stays -16 although the scale is 2.
  EXPECT_EQ(h->nodes[1].local.row[3].y, -16.0f);
  EXPECT_EQ(h->nodes[1].offset.row[3].x, 7.0f);
  // Never animated, the child's world is its local matrix moved by its parent's.
  RhmHrchy_Update(inst->hierarchy);
  Mat4 world;
  RhmHrchy_GetWorldMatrix(h, 1, &world);
  EXPECT_EQ(world.row[3].x, 16.0f);
  EXPECT_EQ(world.row[3].y, -16.0f);
  EXPECT_EQ(world.row[3].w, 1.0f);
  // A clone gets its own copy of the hierarchy.
  ModelInstance* clone = nullptr;
  ASSERT_EQ(Model_Clone(&clone, inst), 0);
  ASSERT_NE(clone->hierarchy, nullptr);
  // The animation writes into the local matrices of a hierarchy, so instances that shared one
  // could not move separately.
  EXPECT_NE(clone->hierarchy, inst->hierarchy);
  EXPECT_EQ(clone->hierarchy->nodes[1].local.row[3].y, -16.0f);
  Model_Free(clone);
  Model_Free(inst);
}

// A single node without animation gets no hierarchy, so the model is drawn by the plain call. The
// hierarchy draw then succeeds without queuing anything.
TEST_F(ModelLayerTest, OneNodeWithoutAnimationHasNoHierarchy) {
  mw::Model m = mw::Triangles(Quad(0, 0, 4));
  m.hierarchy = true;
  m.nodes.resize(1);
  m.nodes[0].shape = 0;
  const Bytes d = mw::Write(m);
  ModelInstance* inst = nullptr;
  ASSERT_EQ(Model_Build(&inst, d.data(), uint32_t(d.size()), nullptr, 0), 0);
  EXPECT_EQ(inst->hierarchy, nullptr);
  // The queue is emptied so that its count shows exactly what the two draws add.
  RhmDrawQueue.count = 0;
  EXPECT_EQ(Model_DrawHierarchy(inst), 0);
  EXPECT_EQ(RhmDrawQueue.count, 0);
  EXPECT_EQ(Model_Draw(inst), 0);
  EXPECT_EQ(RhmDrawQueue.count, 1);
  Model_Free(inst);
}

TEST_F(ModelLayerTest, AnimationTracksHoldTheKeys) {
  mw::Model m = TwoNodes();
  m.anime = true;
  // Two keys at times 0 and 30 give a period of 30, the time of the last key. The first key keeps
  // its default value, which becomes an identity matrix.
  mw::Key k0{0, {}}, k1{30, {}};
  k1.value.translation = {5, 6, 7, 0};
  m.tracks.push_back({1, {k0, k1}});
  const Bytes d = mw::Write(m);
  ModelInstance* inst = nullptr;
  ASSERT_EQ(Model_Build(&inst, d.data(), uint32_t(d.size()), nullptr, 0), 0);
  ASSERT_NE(inst->animation, nullptr);
  ASSERT_EQ(inst->animation->channels, 1);
  const RhmTrack* t = inst->animation->tracks[0];
  ASSERT_EQ(t->count, 2);
  EXPECT_EQ(t->period, 30);
  EXPECT_EQ(t->target, 1);
  EXPECT_EQ(t->keys[1].time, 30u);
  EXPECT_EQ(t->keys[1].matrix.row[3].z, 7.0f);
  EXPECT_EQ(t->keys[1].matrix.row[3].w, 1.0f);
  EXPECT_EQ(t->keys[0].matrix.row[0].x, 1.0f);
  ModelInstance* clone = nullptr;
  ASSERT_EQ(Model_Clone(&clone, inst), 0);
  ASSERT_NE(clone->animation, nullptr);
  EXPECT_EQ(clone->animation->clone, 1);
  // The clone uses the owner's tracks, so the owner has to outlive it; only the animation object
  // around them is new.
  EXPECT_EQ(clone->animation->tracks[0], t);
  // Time 15 is halfway between the keys, so x is half of 5. The result goes into the clone's own
  // hierarchy.
  EXPECT_EQ(RhmAnim_Update(clone->animation, clone->hierarchy, 15), kRhmAnimRunning);
  EXPECT_FLOAT_EQ(clone->hierarchy->nodes[1].local.row[3].x, 2.5f);
  Model_Free(clone);
  Model_Free(inst);
}

TEST_F(ModelLayerTest, SkinWeightsBonesAndBaseMatrices) {
  mw::Model m = TwoNodes();
  m.skin = true;
  mw::Weight w;
  w.shape = 1;
  w.vertex = 2;
  w.weights = {0.5f, 0.25f, 0.125f, 0.125f};
  // Bone 1 is plain, 40 and -3 are out of range. They are brought to 31 and 0, as the addresses
  // below show.
  w.bones = {1, 40, -3, 0};
  m.weights.push_back(w);
  mw::M4 base{};
  base[0] = 3;
  // Three base matrices are given for two nodes; the palette follows the number of nodes, so the
  // third is left out.
  m.baseMatrices = {base, base, base};
  m.boneNodes = {1, 0};  // bone 0 drives node 1, bone 1 node 0
  const Bytes d = mw::Write(m);
  ModelInstance* inst = nullptr;
  ASSERT_EQ(Model_Build(&inst, d.data(), uint32_t(d.size()), nullptr, 0), 0);
  ASSERT_EQ(inst->partCount, 2u);
  const RhmPrim* set = inst->parts[1].primitives;
  ASSERT_EQ(set->kind, 4);
  // An element is 80 bytes and this is vertex 2. The first two weights fill the fourth floats of
  // its first two quadwords, and the other two sit at the end of the third.
  const float* e = reinterpret_cast<const float*>(set->elements + 2 * 80);
  EXPECT_EQ(e[3], 0.5f);
  EXPECT_EQ(e[7], 0.25f);
  EXPECT_EQ(e[10], 0.125f);
  EXPECT_EQ(e[11], 0.125f);
  uint32_t addr[4];
  std::memcpy(addr, e + 16, sizeof addr);
  // Bone addresses start at 44 and a matrix takes three quadwords: bone 1 is at 44 + 3 = 47, and
  // bone 40, held at 31, is at 44 + 93.
  EXPECT_EQ(addr[0], 47u);
  EXPECT_EQ(addr[1], 44u + 3 * 31);
  EXPECT_EQ(addr[2], 44u);
  EXPECT_EQ(addr[3], 44u);
  std::memcpy(addr, set->elements + 16 * 4 + 80, sizeof addr);  // vertex 1: no record
  EXPECT_EQ(addr[0] | addr[1] | addr[2] | addr[3], 0u);
  EXPECT_EQ(set->matrixCount, 2);  // two nodes
  EXPECT_EQ(set->palette[1].row[0].x, 3.0f);
  EXPECT_EQ(inst->hierarchy->nodes[1].slot, 0);
  EXPECT_EQ(inst->hierarchy->nodes[0].slot, 1);
  // Applying the nodes puts their world matrices into the bone slots of every part.
  RhmHrchy_Update(inst->hierarchy);
  EXPECT_EQ(Model_ApplyNodes(inst), 0);
  for (uint32_t p = 0; p < 2; ++p) {
    float q[12];
    // A slot holds three quadwords with the translation in the fourth float of each, so q[3], q[7]
    // and q[11] are x, y and z. Node 1 lies at (16, -16, 0). q[0] is 1 and not 3, so the base
    // matrix is not multiplied in here.
    std::memcpy(q, inst->parts[p].object->staging + kRhmObjPalette, sizeof q);  // slot 0, node 1
    EXPECT_EQ(q[0], 1.0f);
    EXPECT_EQ(q[3], 16.0f);
    EXPECT_EQ(q[7], -16.0f);
    EXPECT_EQ(q[11], 0.0f);
    std::memcpy(q, inst->parts[p].object->staging + kRhmObjPalette + 3, sizeof q);  // node 0
    EXPECT_EQ(q[3], 16.0f);
    EXPECT_EQ(q[7], 0.0f);
  }
  Model_Free(inst);
}

// ---- Drawing -----------------------------------------------------------------------------------

TEST_F(ModelLayerTest, TintedModelDrawsItsColour) {
  mw::Model m = mw::Triangles(Quad(0, 0, 8));
  // The second quad becomes a part of its own, centred on pixel 32 - 20 = 12, well away from the
  // first, so that hiding it can be seen.
  m.shapes[0].materials[0].geometries.push_back({3, Quad(-20, -20, 4)});
  const Bytes d = mw::Write(m);
  ASSERT_EQ(CurPack_Open(PutPack("C.PAC", {{"TINT.DAV", d}}).c_str()), 0);
  ModelInstance *owner = nullptr, *clone = nullptr;
  ASSERT_EQ(Load(&owner, "TINT.DAV"), 0);
  ASSERT_EQ(ModelCache_RefCount("TINT.DAV"), 1);  // the owner: tint the shared vertices once
  // Each channel is multiplied by its factor and the offset is taken away: from 128, red gives 64,
  // green 128 - 8 = 120 and blue 32.
  const float factor[4] = {0.5f, 1, 0.25f, 1}, offset[4] = {0, 8, 0, 0};
  Model_TintVertexColor(owner, offset, factor);
  ASSERT_EQ(Load(&clone, "TINT.DAV"), 0);
  EXPECT_EQ(CurPack_Close(), 0);  // instances keep no pointer into the pack
  // Hiding is kept in the instance's own part, so the owner still draws this quad below although
  // both share the vertices.
  clone->parts[1].hidden = 1;
  RhmTexture* t = Scene();
  ASSERT_EQ(Model_Draw(clone), 0);
  EndAndRun();
  EXPECT_EQ(Rgb(t, 32, 32), Colour(64, 120, 32));
  EXPECT_EQ(Rgb(t, 12, 12), 0u);  // the hidden part
  EXPECT_EQ(Rgb(t, 50, 50), 0u);
  ASSERT_EQ(Model_Draw(owner), 0);
  EndAndRun();
  EXPECT_EQ(Rgb(t, 12, 12), Colour(64, 120, 32));
  Model_Free(clone);
  Model_Free(owner);
}

TEST_F(ModelLayerTest, HierarchyDrawPlacesEachShapeAtItsNode) {
  const Bytes d = mw::Write(TwoNodes());
  ModelInstance* inst = nullptr;
  ASSERT_EQ(Model_Build(&inst, d.data(), uint32_t(d.size()), nullptr, 0), 0);
  // Nothing is animated here, but the draw needs the nodes' world matrices, so they are worked out
  // first.
  RhmHrchy_Update(inst->hierarchy);
  RhmTexture* t = Scene();
  const RhmMatrix shift = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-8, 0, 0, 1}}};
  RhmView_SetLocalWorld(&shift);
  ASSERT_EQ(Model_DrawHierarchy(inst), 0);
  EndAndRun();
  // The quad covers 4 pixels either side of its centre at 32 + 16 - 8 = 40, so it does not reach
  // pixel 32.
  EXPECT_EQ(Rgb(t, 32 + 8, 32), Colour(128, 128, 128));       // node 0: +16, then the caller's -8
  EXPECT_EQ(Rgb(t, 32 + 8, 32 - 16), Colour(128, 128, 128));  // node 1 below it
  EXPECT_EQ(Rgb(t, 32, 32), 0u);
  // A draw that used the caller's matrix but ignored the nodes would put both quads here.
  EXPECT_EQ(Rgb(t, 32 - 8, 32), 0u);
  Model_Free(inst);
}

TEST_F(ModelLayerTest, PartStateIsSentOnlyWhenSet) {
  mw::Model m = mw::Triangles(Quad(0, 0, 4));
  m.shapes[0].materials[0].geometries.push_back({3, Quad(0, 0, 2)});
  const Bytes d = mw::Write(m);
  ModelInstance* inst = nullptr;
  ASSERT_EQ(Model_Build(&inst, d.data(), uint32_t(d.size()), nullptr, 0), 0);
  // Only part 0 gets state of its own. Part 1 keeps the blend mode -1, which means that the
  // current mode is left alone.
  inst->parts[0].blendMode = 1;
  inst->parts[0].testRegister = 0x5000du;
  Scene();
  EndAndRun();  // the scene's own set-up reaches the GS first
  // The writes of the scene's set-up are dropped, so the values read below come from the model's
  // draw.
  gs_.writes.clear();
  ASSERT_EQ(Model_Draw(inst), 0);
  EXPECT_EQ(RhmState.blendMode, 1);  // part 1 (-1) left it as part 0 set it
  EndAndRun();
  const auto tests = gs_.Values(gs::kTEST_1);
  ASSERT_FALSE(tests.empty());
  // The last test value is still the one of part 0, so part 1, drawn after it, sent none.
  EXPECT_EQ(tests.back(), 0x5000du);
  const auto alphas = gs_.Values(gs::kALPHA_1);
  // Exactly one blend write for two parts shows that part 1 did not send the mode again.
  ASSERT_EQ(alphas.size(), 1u);
  EXPECT_EQ(alphas[0], RhmBlendTable[1]);
  Model_Free(inst);
}

}  // namespace
