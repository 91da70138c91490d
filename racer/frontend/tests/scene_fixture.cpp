/*
 * Runs the scene manager, mode control and task list over a fake disc, while the scene routines,
 * music services and mode entry points append to one trace. SetUp saves the scene table, replaces
 * its routines and wires the link tables; TearDown puts the table back and empties the links. A
 * test steers a scene through g_results and the music through g_music_idle, steps the manager or
 * the mode control, and then checks the part of the trace written after a mark.
 */
#include "racer/frontend/tests/scene_fixture.h"

#include <algorithm>

#include "platform/core/console.h"
#include "racer/core/sound_bgm.h"
#include "racer/frontend/SceneFlow.h"
#include "racer/qdx/qdx_status.h"
#include "racer/race/model_layer.h"

namespace scenetest {

std::vector<std::string> g_trace;
int g_results[kSceneCount];
bool g_music_idle = true;

// A mark beyond the end, as after a clear of the trace, is clamped and gives an empty result
// instead of an iterator out of range.
std::vector<std::string> Since(size_t mark) {
  return {g_trace.begin() + std::ptrdiff_t(std::min(mark, g_trace.size())), g_trace.end()};
}

bool Has(const std::vector<std::string>& trace, const std::string& item) {
  return std::find(trace.begin(), trace.end(), item) != trace.end();
}

std::vector<uint8_t> Picture() {
  tools::tim2::Picture p;
  p.imageType = 3;
  p.width = 8;
  p.height = 8;
  p.levels.push_back(std::vector<uint8_t>(tools::tim2::LevelBytes(3, 8, 8, 0), 0x40));
  return tools::tim2::WritePicture(p);
}

namespace {

// Stops at the first null slot, so a name behind a gap would not reach the pack.
void AddSetNames(std::vector<std::string>& names, int set) {
  for (int slot = 0; slot < kTextureSlots && myCF_TextureSets[set][slot]; ++slot) {
    names.push_back(myCF_TextureSets[set][slot]);
  }
}

// Sorting comes first because std::unique drops only neighbouring duplicates.
void Unique(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

// The table's routines get no scene number, so the number is a template parameter and each scene
// has its own set of static functions.
template <int kScene>
struct Recorder {
  static std::string Name(const char* what) { return what + std::to_string(kScene); }
  static void Init() { g_trace.push_back(Name("i")); }
  static int32_t Draw() {
    g_trace.push_back(Name("d"));
    return 0;
  }
  static void Exit() { g_trace.push_back(Name("x")); }
  static int32_t Update(int32_t fade_active) {
    g_trace.push_back(Name("u") + ":" + std::to_string(fade_active));
    const int r = g_results[kScene];
    // A result is delivered once. The scene goes on being updated during the fade-out and must
    // then answer -1, or it would repeat its request.
    g_results[kScene] = -1;
    return r;
  }
};

// Replaces only the four routines of a row. Music, group, pack set and texture set are read from
// the old row before it is assigned, so the manager still works from the table's own data. The
// movie row is left as it is.
template <int... kScenes>
void InstallRecorders(std::integer_sequence<int, kScenes...>) {
  ((kScenes == kSceneMovie ? void()
                           : void(myCF_SceneTable[kScenes] = {Recorder<kScenes>::Init, Recorder<kScenes>::Draw,
                                                              Recorder<kScenes>::Exit, Recorder<kScenes>::Update,
                                                              myCF_SceneTable[kScenes].music,
                                                              myCF_SceneTable[kScenes].group,
                                                              myCF_SceneTable[kScenes].pack_set,
                                                              myCF_SceneTable[kScenes].texture_set})),
   ...);
}

void Nothing() {}
void Stop() {
  g_trace.push_back("stop");
  g_music_idle = true;
}
int32_t Idle() { return g_music_idle ? 1 : 0; }
// Reads the last byte of a fixed record: nonzero means the track plays once. The argument must
// therefore point at kBgmTrackBytes bytes, not just at a terminated path.
void Play(const char* track) {
  g_trace.push_back(std::string("play:") + track + (track[kBgmTrackBytes - 1] ? " once" : " loop"));
  g_music_idle = false;
}
int32_t Vblank() { return 1; }

// The model layer as the scene tests see it: the real current pack and textures, no models (every
// load fails with 1 and leaves the handle null, nothing is cached) and no course objects.
int32_t NoModel(ModelInstance**, const void*, uint32_t, const char*, RhmTexture*) { return QDX_ERR_LOAD; }
int32_t NoModelFile(ModelInstance**, const char*, RhmTexture*) { return QDX_ERR_LOAD; }
int32_t LoadTexture(RhmTexture** out, const void* data, const char* name, int32_t picture,
                    uint32_t flags) {
  return Model_LoadTexture(out, data, name, picture, flags);
}

void InstallModelLayer() {
  myCF_ModelLayerLinks = {};
  myCF_ModelLayerLinks.cur_pack_open = CurPack_Open;
  myCF_ModelLayerLinks.cur_pack_find = CurPack_Find;
  myCF_ModelLayerLinks.cur_pack_close = CurPack_Close;
  myCF_ModelLayerLinks.cache_load = NoModel;
  myCF_ModelLayerLinks.cache_load_file = NoModelFile;
  myCF_ModelLayerLinks.load_texture = LoadTexture;
  FillEmptyLinks(myCF_ModelLayerLinks);
}

void RaceEnter() {
  g_trace.push_back("enter0");
  myCF_Manager_AddSceneTask();
}
void RaceUpdate() { Task_UpdateAll(); }
// Traced before the scene's exit, so a teardown reads leave0, then x1. The scene is left before
// its task is cleared.
void RaceLeave() {
  g_trace.push_back("leave0");
  myCF_Manager_ExitScene();
  Task_Reset();
}
void FrontEnter() {
  g_trace.push_back("enter1");
  myCF_Manager_InitCurrent();
}
void FrontLeave() {
  g_trace.push_back("leave1");
  myCF_Manager_ExitCurrent();
}
void MovieEnter() { g_trace.push_back("enter2"); }

}  // namespace

void SceneTest::SetUp() {
  RhmTest::SetUp();
  platform::SetConsoleEcho(false);
  disc_ = &qdxtest::InstallFakeDisc();
  QdxCore_Init();
  PutStandardPacks();
  // Must precede InstallRecorders, which overwrites the rows that TearDown restores from this
  // copy.
  std::copy(std::begin(myCF_SceneTable), std::end(myCF_SceneTable), saved_);
  InstallRecorders(std::make_integer_sequence<int, kSceneCount>());
  g_trace.clear();
  std::fill(std::begin(g_results), std::end(g_results), -1);
  g_music_idle = true;
  myCF_ManagerLinks = {Nothing, Nothing, Stop, Idle, Play, Nothing, Vblank};
  InstallModelLayer();
  // Four entries for each mode, in the order race, front end, movie: enter, update, an unused
  // third, leave. The front end updates the manager directly, the race mode through its tasks.
  ModeCtrlLinks = {RaceEnter,  RaceUpdate, nullptr, RaceLeave,  FrontEnter, myCF_Manager_TaskUpdate,
                   nullptr,    FrontLeave, MovieEnter, nullptr, nullptr,    nullptr};
  ModeCtrl_Reset();
  Task_Reset();
  Settings_Init();
  SceneFlow_Reset();
  // Assigned directly, so pointers left by an earlier test are dropped without running that
  // scene's exit.
  myCF_Manager = {-1, -1, -1, -1, -1, 0.0f, nullptr, {nullptr, nullptr}, {0, 0}, 0};
  mCF_PackSet = {};
  mCF_MapObjSet = {};
  mCF_CardTextures = nullptr;
}

void SceneTest::TearDown() {
  std::copy(std::begin(saved_), std::end(saved_), myCF_SceneTable);
  myCF_ManagerLinks = {};
  myCF_ModelLayerLinks = {};
  ModeCtrlLinks = {};
  qdxtest::RemoveFakeDisc();
  RhmTest::TearDown();
}

std::vector<std::string> MenuPackNames() {
  std::vector<std::string> names;
  AddSetNames(names, 5);
  for (int i = 0; i < kMenuTextureCount; ++i) names.push_back(kMenuTextures[i]);
  for (int i = 0; i < kMenuModelCount; ++i) names.push_back(kMenuModels[i]);
  Unique(names);
  return names;
}

// Sets 1 to 4 are those that the race-side scenes 0 to 3 resolve to.
std::vector<std::string> RacePackNames() {
  std::vector<std::string> names;
  for (int set : {1, 2, 3, 4}) AddSetNames(names, set);
  for (const char* map : kCourseMaps) names.push_back(map);
  for (const char* const* m = kResultModels; *m; ++m) names.push_back(*m);
  names.push_back(kAttractModels[0]);
  Unique(names);
  return names;
}

void SceneTest::PutStandardPacks() {
  PutPack(kPackMenu, MenuPackNames());
  PutPack(kPackRaceSide, RacePackNames());
  PutPack(kPackCard, {"memoc.tm2", "memoc2.tm2", "memoc3.tm2"});
}

// Entries that are not textures get 64 filler bytes, which is enough because the model links fail
// every load. The ";1" is the version suffix of a disc file name.
void SceneTest::PutPack(const char* path, const std::vector<std::string>& names) {
  std::vector<qdx::PacEntry> entries;
  for (const std::string& name : names) {
    const bool texture = name.size() > 4 && (name.ends_with(".tm2") || name.ends_with(".TM2"));
    entries.push_back({name, texture ? Picture() : std::vector<uint8_t>(64, 0x11)});
  }
  disc_->files[std::string(path) + ";1"] = qdx::MakePacFile(entries);
}

// Returns the number of updates used, or -1 if no switch came. A full fade-out takes 16 updates,
// so 40 leaves room for it.
int SceneTest::UpdateUntilSwitched() {
  for (int frame = 1; frame <= 40; ++frame) {
    if (myCF_Manager_SceneUpdate() == 1 && myCF_Manager.pending_row == -1) return frame;
  }
  return -1;
}

// Sets the scene directly, without a request or a fade-out. RunMode then initialises it and also
// runs its first update.
void SceneTest::EnterMenu(myCF_SceneId scene, int play_mode) {
  Settings_SetPlayMode(play_mode);
  myCF_Manager.current = scene;
  ModeCtrl_Request(kModeFrontEnd);
  RunMode();
}

}  // namespace scenetest
