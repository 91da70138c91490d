// Pack sets on a fixture disc: which scene changes load and release a set, what a set holds,
// the course objects' models with their one-time tint, and the memory-card window textures.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "racer/frontend/myCF_Load.h"
#include "racer/frontend/tests/scene_fixture.h"
#include "racer/qdx/rhm/rhm_texmgr.h"
#include "racer/race/model_layer.h"

namespace scenetest {
namespace {

// A model layer over the default pack and texture routines whose models are records of the
// name and the data they were built from, with a cache counted by file name.
struct FakeModel {
  // The full path the loader was given, which lets tests check the directory as well as the name.
  std::string path;
  // True when the loader got a non-null data pointer, that is, when the bytes came from memory and
  // not from a read by path.
  bool had_data;
};
// Models loaded and not yet released, in load order; the checks on the first and last path depend
// on that order.
std::vector<FakeModel*> g_live;
// Loads per file name since the last reset or name clear. Releasing a model does not lower the
// count, so a name stays known after its models are gone.
std::map<std::string, int> g_refs;
std::vector<std::string> g_tinted;
int g_resets, g_clears;

// Keeps what follows the last backslash, so "cdrom0:\ZEPT\DATA\SYUHEN\ac.bin" gives "ac.bin"; a
// path without a backslash comes back whole.
std::string FilePart(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Hands out a FakeModel behind a ModelInstance pointer. It has none of the real type's contents,
// so only the fakes here may look inside it, which is why release and tint are replaced together
// with the load.
int32_t FakeLoad(ModelInstance** out, const void* data, uint32_t, const char* path, RhmTexture*) {
  auto* model = new FakeModel{path, data != nullptr};
  g_live.push_back(model);
  ++g_refs[FilePart(path)];
  *out = reinterpret_cast<ModelInstance*>(model);
  return 0;
}
// A name not seen before is inserted with a count of 0, so an unknown model reads as having no
// references.
int32_t FakeRefCount(const char* path) { return g_refs[FilePart(path)]; }
// Has the same effect on the names as FakeClearNames; the separate counters let a test tell which
// of the two was called.
void FakeReset() {
  ++g_resets;
  g_refs.clear();
}
void FakeClearNames() {
  ++g_clears;
  g_refs.clear();
}
// The instance must be one that FakeLoad returned and that is still in g_live, because the erase
// needs a found element. g_refs is left alone on purpose: the course object test relies on names
// outliving their models.
int32_t FakeRelease(ModelInstance* instance) {
  auto* model = reinterpret_cast<FakeModel*>(instance);
  g_live.erase(std::find(g_live.begin(), g_live.end(), model));
  delete model;
  return 0;
}
// The expected colours are the ones the course object test passes to mCF_PackLoad_LoadMapObj, so
// this also checks that they arrive unchanged and in the right order.
void FakeTint(ModelInstance* instance, uint32_t multiply, uint32_t subtract) {
  EXPECT_EQ(multiply, 0x11223344u);
  EXPECT_EQ(subtract, 0x01020304u);
  g_tinted.push_back(FilePart(reinterpret_cast<FakeModel*>(instance)->path));
}

// Runs the scene fixture with the model entries of the link table pointing at the fakes above, and
// clears their globals before each test so that counts start at zero.
class PackSetTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    g_live.clear();
    g_refs.clear();
    g_tinted.clear();
    g_resets = g_clears = 0;
    myCF_ModelLayerLinkTable& layer = myCF_ModelLayerLinks;
    layer.cache_load = FakeLoad;
    layer.cache_ref_count = FakeRefCount;
    layer.cache_reset = FakeReset;
    layer.cache_clear_names = FakeClearNames;
    layer.release = FakeRelease;
    layer.tint = FakeTint;
  }
  // Deletes models that a test leaves loaded, such as the 18 of a menu set it never exits.
  void TearDown() override {
    for (FakeModel* m : g_live) delete m;
    g_live.clear();
    SceneTest::TearDown();
  }
  // Counts the opened paths that contain the file part anywhere, so a directory or a ";1" suffix
  // does not matter. The count covers the disc's whole open list; to check a single step, compare
  // it with the count taken before that step.
  static int Opens(const qdxtest::FakeDisc& disc, const char* path) {
    return int(std::count_if(disc.opened.begin(), disc.opened.end(), [&](const std::string& p) {
      return p.find(FilePart(path)) != std::string::npos;
    }));
  }
  static std::vector<std::string> LivePaths() {
    std::vector<std::string> paths;
    for (const FakeModel* m : g_live) paths.push_back(m->path);
    return paths;
  }
};

TEST_F(PackSetTest, AMenuSetHoldsTheSceneTexturesTheMenuTexturesAndModels) {
  EnterMenu(kSceneModeSelect, 0);
  EXPECT_EQ(Opens(*disc_, kPackMenu), 1);
  EXPECT_EQ(CurrentPack, nullptr);  // closed again
  EXPECT_EQ(mCF_PackSet.menu_set, 1);
  EXPECT_EQ(g_resets, 1);
  ASSERT_EQ(mCF_PackSet.scene_texture_count, 21);
  ASSERT_EQ(mCF_PackSet.common_texture_count, 22);
  ASSERT_EQ(mCF_PackSet.model_count, 18);
  for (int i = 0; i < 21; ++i) EXPECT_NE(mCF_PackSet.scene_textures[i], nullptr) << i;
  for (int i = 0; i < 22; ++i) EXPECT_NE(mCF_PackSet.common_textures[i], nullptr) << i;
  // Models come from the open pack by their path in the scene directory.
  const std::vector<std::string> paths = LivePaths();
  ASSERT_EQ(paths.size(), 18u);
  EXPECT_EQ(paths.front(), "cdrom0:\\ZEPT\\DATA\\SYUHEN\\ac_sele.bin");
  EXPECT_EQ(paths.back(), "cdrom0:\\ZEPT\\DATA\\SYUHEN\\ac.bin");
  for (const FakeModel* m : g_live) EXPECT_TRUE(m->had_data) << m->path;
  // The scene's own loads by name share the set's textures.
  myCF_SceneContext* context = myCF_Manager_GetContext();
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(context->texture_count, 21);
  // Equal pointers show that the scene got the set's own textures and not second copies.
  for (int i = 0; i < 21; ++i) EXPECT_EQ(context->textures[i], mCF_PackSet.scene_textures[i]) << i;
  EXPECT_EQ(context->textures[0]->filter, 1);
}

TEST_F(PackSetTest, MenusCardScreensAndBackShareOneSet) {
  EnterMenu(kSceneModeSelect, 0);
  // The array's address serves as the set's identity: it is compared after each scene change, and
  // the open count below confirms that nothing was read again.
  RhmTexture** textures = mCF_PackSet.common_textures;
  for (myCF_SceneId scene : {kSceneCourseSelect, kSceneCardTest, kSceneModeSelect, kSceneOption}) {
    myCF_Manager_ChangeScene(scene);
    ASSERT_GT(UpdateUntilSwitched(), 0) << int(scene);
    EXPECT_EQ(myCF_Manager_GetScene(), scene);
    EXPECT_EQ(mCF_PackSet.common_textures, textures) << int(scene);
  }
  EXPECT_EQ(Opens(*disc_, kPackMenu), 1);
  EXPECT_EQ(g_live.size(), 18u);
  // Clearing the cache names goes with releasing a set, so none may have happened while the set
  // was shared.
  EXPECT_EQ(g_clears, 0);
  // The card screen does not become the return scene.
  EXPECT_EQ(myCF_Manager_GetReturnScene(), kSceneModeSelect);
}

TEST_F(PackSetTest, ARaceReleasesTheMenuSetAndLoadsTheRaceSide) {
  Settings settings;
  Settings_Get(&settings);
  // The course is chosen before the race side loads, since it decides which map texture is picked:
  // 2 gives Cmap02.tm2.
  settings.ints[kSetCourse] = 2;
  Settings_Put(&settings);
  EnterMenu(kSceneSetUp, 0);
  const int menu_textures = RhmTexMgr.banks[0].count;
  EXPECT_GT(menu_textures, 30);
  // The set-up scene now answers 0, which leads on to the race.
  g_results[kSceneSetUp] = 0;
  ASSERT_GT(UpdateUntilSwitched(), 0);
  // Left: every texture and model of the menu set is freed, the cache forgets its names.
  EXPECT_EQ(g_live.size(), 0u);
  EXPECT_EQ(g_clears, 1);
  EXPECT_EQ(mCF_PackSet.menu_set, 0);
  RunMode();
  ASSERT_EQ(myCF_Manager_GetScene(), kSceneRace);
  EXPECT_EQ(mCF_PackSet.menu_set, 0);
  EXPECT_EQ(mCF_PackSet.scene_texture_count, 17);
  ASSERT_EQ(mCF_PackSet.common_texture_count, 1);  // the course map of course 2
  RhmTexture* map = nullptr;
  ASSERT_EQ(RhmTexMgr_Find("Cmap02.tm2", &map), 0);
  EXPECT_EQ(map, mCF_PackSet.common_textures[0]);
  // The find above took a reference of its own, and this gives it back. The set still holds the
  // map, so it remains among the four textures counted below.
  RhmTex_Free(map);
  std::vector<std::string> paths = LivePaths();
  const std::vector<std::string> want = {
      "cdrom0:\\ZEPT\\DATA\\SYUHEN\\goal.bin", "cdrom0:\\ZEPT\\DATA\\SYUHEN\\over.bin",
      "cdrom0:\\ZEPT\\DATA\\SYUHEN\\next.bin", "cdrom0:\\ZEPT\\DATA\\SYUHEN\\time.bin"};
  EXPECT_EQ(paths, want);
  // race.tm2, rank_1.tm2, rank_2.tm2 and the map.
  EXPECT_EQ(RhmTexMgr.banks[0].count, 4);
  // The ranking screen after the race keeps the set; a menu after it releases it.
  myCF_Manager_ChangeScene(kSceneRanking);
  RunMode();
  ASSERT_EQ(myCF_Manager_GetScene(), kSceneRanking);
  EXPECT_EQ(g_live.size(), 4u);
  // The release happens inside the scene change itself: the lists are checked as empty before
  // RunMode lets the menu load its own set.
  myCF_Manager_ChangeScene(kSceneModeSelect);
  EXPECT_EQ(g_live.size(), 0u);
  EXPECT_EQ(RhmTexMgr.banks[0].count, 0);
  RunMode();
  EXPECT_EQ(myCF_Manager_GetScene(), kSceneModeSelect);
  EXPECT_EQ(g_live.size(), 18u);
  // One open for the first menu and one for this return, because the race had released the set in
  // between.
  EXPECT_EQ(Opens(*disc_, kPackMenu), 2);
}

TEST_F(PackSetTest, TheAttractRaceLoadsItsOneModelAndTwoPlayersNoMap) {
  struct Case {
    int mode;
    std::vector<std::string> models;
    int maps;
  };
  // Both modes expect no map, unlike the single race above, and differ in their models: one for
  // the attract race, four for two players.
  const Case cases[] = {{kPlayAttract, {"cdrom0:\\ZEPT\\DATA\\SYUHEN\\orin.bin"}, 0},
                        {kPlayTwoPlayer,
                         {"cdrom0:\\ZEPT\\DATA\\SYUHEN\\goal.bin", "cdrom0:\\ZEPT\\DATA\\SYUHEN\\over.bin",
                          "cdrom0:\\ZEPT\\DATA\\SYUHEN\\next.bin", "cdrom0:\\ZEPT\\DATA\\SYUHEN\\time.bin"},
                         0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ModeCtrl_Reset();
    myCF_Manager_ResetState();
    Settings_SetPlayMode(c.mode);
    // Sets the current scene directly, so each case enters the race without passing through a menu
    // that would load a set first.
    myCF_Manager.current = kSceneRace;
    ModeCtrl_Request(kModeRace);
    RunMode();
    // The same race request ends in a different scene depending on the play mode.
    EXPECT_EQ(myCF_Manager_GetScene(), c.mode == kPlayAttract ? kSceneTitleDemo : kSceneVsRace);
    EXPECT_EQ(LivePaths(), c.models);
    EXPECT_EQ(mCF_PackSet.common_texture_count, c.maps);
    // The models must be gone before the next case, which compares the whole live list with its
    // own.
    myCF_Manager_ExitCurrent();
    EXPECT_TRUE(g_live.empty());
    Task_Reset();
  }
}

TEST_F(PackSetTest, ASetUpSceneWithoutTexturesEmptiesTheCacheAndLoadsNothing) {
  EnterMenu(kSceneSetUp, kPlayStage);
  EXPECT_EQ(myCF_Manager_TextureSetIndex(), 0);
  EXPECT_EQ(g_resets, 1);
  // The set is marked as the menu's even though no pack was opened and no model loaded, so this
  // mark alone does not mean that the lists are filled.
  EXPECT_EQ(mCF_PackSet.menu_set, 1);
  EXPECT_EQ(Opens(*disc_, kPackMenu), 0);
  EXPECT_TRUE(g_live.empty());
  EXPECT_EQ(myCF_Manager_GetContext()->texture_count, 0);
}

TEST_F(PackSetTest, ADamagedPackLeavesTheSetUnloadedAndScenesReadTheDirectory) {
  disc_->files[std::string(kPackMenu) + ";1"] = {1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f};
  // Puts every texture of the menu pack on the disc as a loose file as well, which gives the scene
  // something to find when the pack cannot be used.
  for (const std::string& name : MenuPackNames()) {
    std::string upper = name;
    // The loose files are stored under upper-case names. The cast keeps the argument within the
    // range toupper accepts.
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    disc_->files["cdrom0:\\ZEPT\\DATA\\SYUHEN\\" + upper + ";1"] = Picture();
  }
  EnterMenu(kSceneModeSelect, 0);
  EXPECT_EQ(mCF_PackSet.scene_textures, nullptr);
  EXPECT_EQ(mCF_PackSet.models, nullptr);
  EXPECT_TRUE(g_live.empty());
  // The scene's textures then come from the scene directory by name.
  myCF_SceneContext* context = myCF_Manager_GetContext();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->texture_count, 21);
  for (int i = 0; i < 21; ++i) EXPECT_NE(context->textures[i], nullptr) << i;
  EXPECT_EQ(context->textures[11], context->textures[14]);  // race.tm2 twice, one copy
  EXPECT_STREQ(RhmTexMgr_GetDir(), "cdrom0:\\ZEPT\\DATA\\SYUHEN\\");
  myCF_Manager_ExitCurrent();
}

TEST_F(PackSetTest, CourseObjectModelsAreTintedOnceAndCourseFiveHasNone) {
  std::vector<std::string> names;
  for (int course = 0; course < kCourseCount; ++course) {
    // Each course's list of model names ends with a null pointer.
    for (const char* const* n = kMapObjModels[course]; *n; ++n) names.push_back(*n);
  }
  // Courses share models, so the names are sorted to bring equal ones together and then reduced to
  // one each before the pack is built.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  PutPack(kPackMapObj, names);
  Settings settings;
  Settings_Get(&settings);
  settings.ints[kSetCourse] = 1;
  Settings_Put(&settings);
  EXPECT_EQ(mCF_PackLoad_LoadMapObj(0x11223344u, 0x01020304u), 0);
  ASSERT_EQ(mCF_MapObjSet.count, 15);
  EXPECT_EQ(LivePaths().front(), "cdrom0:\\ZEPT\\DATA\\MAPOBJ\\tori00a.bin");
  // No name was known to the cache yet, so all 15 models are tinted on this first load.
  EXPECT_EQ(g_tinted.size(), 15u);
  mCF_PackLoad_FreeMapObjModels();
  EXPECT_TRUE(g_live.empty());
  EXPECT_EQ(mCF_MapObjSet.models, nullptr);
  // Course 2 shares five names with course 1 that the cache still knows: those are not tinted.
  g_tinted.clear();
  settings.ints[kSetCourse] = 2;
  Settings_Put(&settings);
  mCF_PackLoad_LoadMapObj(0x11223344u, 0x01020304u);
  // Nine models are loaded but only 9 - 5 = 4 are tinted: the five shared names still have a count
  // in g_refs, although their models were freed.
  EXPECT_EQ(mCF_MapObjSet.count, 9);
  const std::vector<std::string> want = {"yot00.bin", "yot01.bin", "yot02.bin", "yot03.bin"};
  EXPECT_EQ(g_tinted, want);
  mCF_PackLoad_FreeMapObjModels();
  // Course 5: no pack opened, nothing loaded; freeing finds an empty list.
  const int opens = Opens(*disc_, kPackMapObj);
  settings.ints[kSetCourse] = 5;
  Settings_Put(&settings);
  mCF_PackLoad_LoadMapObj(0x11223344u, 0x01020304u);
  EXPECT_EQ(Opens(*disc_, kPackMapObj), opens);
  EXPECT_EQ(mCF_MapObjSet.count, 0);
  // Freeing after a load that produced nothing must be harmless and leave the count at 0.
  mCF_PackLoad_FreeMapObjModels();
  EXPECT_EQ(mCF_MapObjSet.count, 0);
}

TEST_F(PackSetTest, CardWindowTexturesArePreloadedAndShared) {
  mCF_PackLoad_LoadCardTextures();
  ASSERT_NE(mCF_CardTextures, nullptr);
  for (int i = 0; i < 3; ++i) ASSERT_NE(mCF_CardTextures[i], nullptr);
  // The window's own load by name finds the cached texture.
  RhmTexture* window = nullptr;
  myTM2Load(&window, "memoc2.tm2", 0, 0);
  EXPECT_EQ(window, mCF_CardTextures[1]);
  myTM2Free(&window);
  EXPECT_EQ(window, nullptr);
  // The first free set the pointer to null; freeing again is allowed and answers 1.
  EXPECT_EQ(myTM2Free(&window), 1);
  mCF_PackLoad_FreeCardTextures();
  EXPECT_EQ(mCF_CardTextures, nullptr);
  // An empty bank shows that the window's extra reference was given back too, and not just the
  // three preloaded ones.
  EXPECT_EQ(RhmTexMgr.banks[0].count, 0);
  // Without a readable pack nothing is preloaded.
  disc_->files[std::string(kPackCard) + ";1"] = {1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f};
  mCF_PackLoad_LoadCardTextures();
  EXPECT_EQ(mCF_CardTextures, nullptr);
}

}  // namespace
}  // namespace scenetest
