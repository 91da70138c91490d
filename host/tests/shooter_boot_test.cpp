// The shooter booted on the machine from the sample disc, as its executable runs it: the wiring,
// the start-up in its order, the frame loop, the memory card at boot and the developer logo.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/shooter/shooter_wiring.h"
#include "host/tests/soak_figures.h"
#include "platform/card/store.h"
#include "platform/core/console.h"
#include "platform/core/machine.h"
#include "platform/core/memory.h"
#include "platform/disc/cdvd.h"
#include "platform/disc/drive.h"
#include "platform/gs/display.h"
#include "platform/pad/pad.h"
#include "platform/pad/script.h"
#include "platform/sif/modules.h"
#include "platform/system/console.h"
#include "shooter/core/ship/coins.h"
#include "shooter/core/startup/frameloop.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/actors/hitshape.h"
#include "shooter/core/base/loader.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/base/pads.h"
#include "shooter/core/ship/ship.h"
#include "shooter/core/ship/effects.h"
#include "shooter/core/ship/hud.h"
#include "shooter/core/ship/shots.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/stage/stage_globals.h"
#include "shooter/core/stage/stageloop.h"
#include "shooter/core/startup/startup.h"
#include "shooter/data/boot_files.h"
#include "shooter/frontend/cardflow.h"
#include "shooter/frontend/challenge_hub.h"
#include "shooter/frontend/framerate.h"
#include "shooter/frontend/logo.h"
#include "shooter/frontend/saverecord.h"
#include "shooter/frontend/options.h"
#include "shooter/frontend/ranking.h"
#include "shooter/frontend/ending.h"
#include "tools/mkdisc/shooter_ending.h"
#include "shooter/frontend/title.h"
#include "shooter/frontend/titlelogo.h"
#include "shooter/core/actors/stage_words.h"
#include "shooter/core/sound/bgm.h"
#include "platform/spu/spu.h"
#include "shooter/tav/nldma.h"
#include "shooter/tav/nlsys.h"
#include "tools/mkdisc/sample_disc.h"
#include "tools/mkdisc/tree_output.h"
#include "tools/savecard/savecard.h"

namespace {

namespace fs = std::filesystem;

// Everything the tests write lives here and goes when the test program ends.
const fs::path& Scratch() {
  static const fs::path root = [] {
    fs::path p = fs::temp_directory_path() / ("shooter_boot_test_" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
  }();
  return root;
}

class ScratchEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { fs::remove_all(Scratch()); }
};
[[maybe_unused]] ::testing::Environment* const g_scratch =
    ::testing::AddGlobalTestEnvironment(new ScratchEnvironment);

// The sample disc, written once.
const std::string& SampleDisc() {
  static const std::string dir = [] {
    const std::string d = (Scratch() / "disc").string();
    std::string error;
    EXPECT_TRUE(mkdisc::WriteTree(mkdisc::BuildSampleDisc(), d, &error)) << error;
    return d;
  }();
  return dir;
}

// What a test does between the wiring and the start-up (replacing a provider, say).
std::function<void()>& BeforeStart() {
  static std::function<void()> before;
  return before;
}

void Entry(int argc, char** argv) {
  RegisterShooterModules();
  WireShooter();
  if (BeforeStart()) BeforeStart()();
  CheckShooterWiring();
  ShooterMain(argc, argv);
}

class ShooterBoot : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AssembleConsole();
    card_ = Scratch() / ("card-" + std::to_string(++runs_));
    fs::remove_all(card_);
    card::ResetPorts();
    card::SetStoreDirectory(card_.string());
    Mount(SampleDisc());
  }
  void TearDown() override {
    BeforeStart() = nullptr;
    disc::ClearFaults();
    card::ResetPorts();
  }
  static void Mount(const std::string& dir) {
    std::string error;
    ASSERT_TRUE(disc::Mount(dir, &error)) << error;
  }
  platform::RunResult Boot(int64_t frames, std::vector<std::string> args = {}) {
    platform::RunConfig config;
    config.echo = false;
    config.frames = frames;
    return platform::Run(config, Entry, "shooter", args);
  }
  static int runs_;
  fs::path card_;
};
int ShooterBoot::runs_ = 0;

// ---- The wiring ------------------------------------------------------------------------------

TEST(ShooterWiring, EverySlotIsFilledAfterWireShooter) {
  WireShooter();
  int slots = 0;
  for (const ShooterLinkTableSlots& table : ShooterLinkTables()) {
    for (const platform::LinkSlot& slot : table.slots) {
      EXPECT_TRUE(slot.filled) << table.table << "." << slot.name;
      ++slots;
    }
  }
  EXPECT_GT(slots, 50);
}

TEST_F(ShooterBoot, AnEmptySlotOrAProviderNotBuiltHaltsNamingIt) {
  struct Case {
    void (*act)();
    const char* message;
  } cases[] = {
      {[] { ShipLinks.playSe = nullptr; }, "wiring: ShipLinks.playSe is empty"},
      {[] { HitShapeLinks.trailCorner = nullptr; }, "wiring: HitShapeLinks.trailCorner is empty"},
  };
  for (const Case& c : cases) {
    BeforeStart() = c.act;
    platform::RunResult r = Boot(5);
    EXPECT_EQ(r.end, platform::RunEnd::kHalted) << c.message;
    EXPECT_EQ(r.message, c.message);
  }
}

// ---- The start-up ----------------------------------------------------------------------------

TEST_F(ShooterBoot, TheStartUpRunsInItsOrder) {
  BeforeStart() = [] {
    StartupLinks.initSaveDefaults = [] {
      platform::Printf("[save defaults]\n");
      InitSaveDefaults();
    };
    StartupLinks.setupFrameRate = [] {
      platform::Printf("[frame rate]\n");
      SetupFrameRate();
    };
    StartupLinks.loadBalloon = [] { platform::Printf("[balloon]\n"); };
  };
  platform::RunResult r = Boot(60);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  const std::vector<std::string> order = {
      "arean: ", "keepcost: ", "UsrInitSystem: sceSifInitIopHeap call \n",
      "UsrInitSystem: sceSifInitIopHeap() = 0\n", "[save defaults]\n", "[frame rate]\n",
      "[balloon]\n"};
  size_t at = 0;
  for (const std::string& line : order) {
    size_t found = r.log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "'" << line << "' after offset " << at << " in\n" << r.log;
    at = found + line.size();
  }
  EXPECT_EQ(sif::RebootCount(), 1);
  std::vector<std::string> expected;
  for (const char* name : IopModuleNames) expected.push_back(name);
  expected.push_back("PADMAN.IRX");
  std::vector<std::string> loaded = sif::LoadedModules();
  ASSERT_GE(loaded.size(), expected.size());
  loaded.resize(expected.size());
  EXPECT_EQ(loaded, expected);
  EXPECT_EQ(PadsReady, 1);
  EXPECT_EQ(GsTexBase, GsTexPointer) << "the stage and screen loaders start above the residents";
  EXPECT_GT(GsTexBase, 0x1f0000u);
}

TEST_F(ShooterBoot, TheMediaModeFollowsTheSixthLauncherNumber) {
  struct Case {
    std::vector<std::string> args;
    int media;
  } cases[] = {
      {{}, kCdMediaDvd},
      {{"1", "2", "3", "4", "5", "0", "00"}, kCdMediaCd},
      {{"1", "2", "3", "4", "5", "7", "00"}, kCdMediaDvd},
      {{"1", "2", "3", "4", "5"}, kCdMediaDvd},
  };
  for (const Case& c : cases) {
    platform::RunResult r = Boot(4, c.args);
    ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
    EXPECT_EQ(sceCdGetMediaMode(), c.media) << c.args.size();
  }
}

TEST_F(ShooterBoot, TheLoadingScreenShowsNowLoadingOnBlack) {
  platform::RunResult r = Boot(12);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  gs::Image image;
  gs::ReadDisplay(image);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 448);
  int lit = 0, outside = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.Pixel(x, y) & 0xffffff;
      if (p == 0) continue;
      // "NOW LOADING..." at (208, 208): fourteen 16-pixel cells of one line.
      if (x >= 208 && x < 208 + 14 * 16 && y >= 208 && y < 208 + 16)
        ++lit;
      else
        ++outside;
    }
  }
  EXPECT_GT(lit, 200);
  EXPECT_EQ(outside, 0);
}

// ---- The frame loop --------------------------------------------------------------------------

struct FrameSeen {
  int64_t field;
  uint32_t tavFrame;
  uint32_t ringOn;
  uint16_t padLatched;
  uint16_t padLive;
  int32_t musicCountdown;
};
std::vector<FrameSeen> g_handler, g_vblank;

TEST_F(ShooterBoot, AFrameLatchesThePadsRunsTheHandlerStopsTheRingServesTheMusicAndEnds) {
  g_handler.clear();
  g_vblank.clear();
  BeforeStart() = [] {
    SceneLinks.loadFlow = [] {
      const int64_t field = platform::FieldCount();
      g_handler.push_back({field, nlSysGetFrame(), uint32_t(nlDmaIsMFifoOn()),
                           GamePads[0].current, LivePads[0].current,
                           MusicRequests.change_countdown});
      if (g_handler.size() == 3) RequestMusicByNumber(0);
      // A loader body "runs" over fields 70-89 (2: the frame end does not wake anything).
      LoaderBusy = field >= 70 && field < 90 ? 2 : 0;
    };
  };
  const int hook = platform::AddFrameHook([](int64_t field) {
    if (g_handler.empty()) return;
    g_vblank.push_back({field, nlSysGetFrame(), uint32_t(nlDmaIsMFifoOn()), GamePads[0].current,
                        LivePads[0].current, MusicRequests.change_countdown});
  });
  std::string error;
  pad::Script cross;
  ASSERT_TRUE(pad::Script::Parse("0-79 p0 CROSS\n", &cross, &error)) << error;
  pad::SetScript(cross);
  platform::RunResult r = Boot(120);
  platform::RemoveHook(hook);
  pad::SetScript(pad::Script{});
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  ASSERT_GE(g_handler.size(), 10u);
  for (size_t i = 0; i + 1 < g_handler.size() && i < 9; ++i) {
    const FrameSeen& h = g_handler[i];
    EXPECT_EQ(h.ringOn, 1u) << "the ring runs while the handler draws, frame " << i;
    EXPECT_EQ(g_handler[i + 1].tavFrame, h.tavFrame + 1) << "one frame end between two handlers";
    // At the vertical blank the frame end waits for, the ring was stopped and the frame counted.
    const FrameSeen& v = g_vblank[i];
    EXPECT_EQ(v.ringOn, 0u) << i;
    EXPECT_EQ(v.tavFrame, h.tavFrame + 1) << i;
  }
  // The pads are latched before the handler, except while a loader body runs: CROSS, let go at
  // field 80, stays in the game's copy until the body ends at field 90.
  int held = 0, kept = 0, released = 0;
  for (const FrameSeen& h : g_handler) {
    const bool game = (h.padLatched & kPadCross) != 0, live = (h.padLive & kPadCross) != 0;
    if (h.field >= 60 && h.field < 80) held += game && live;
    if (h.field >= 82 && h.field < 90) kept += game && !live;
    if (h.field >= 92) {
      released += !game && !live;
      EXPECT_FALSE(game) << h.field;
    }
  }
  EXPECT_GT(held, 15);
  EXPECT_GT(kept, 6);
  EXPECT_GT(released, 10);
  // The music request of handler 3 was served before that frame ended.
  EXPECT_EQ(g_handler[2].musicCountdown, 0);
  EXPECT_EQ(g_vblank[2].musicCountdown, 2);
}

int32_t g_nextScene;
int g_sceneCalls;

TEST_F(ShooterBoot, ASceneStateWithoutAHandlerRunsEmptyFrames) {
  for (int32_t state : {4, 8, 100, -1}) {
    g_nextScene = state;
    g_sceneCalls = 0;
    BeforeStart() = [] {
      SceneLinks.loadFlow = [] {
        ++g_sceneCalls;
        SceneState = g_nextScene;
      };
    };
    platform::RunResult r = Boot(100);
    ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
    EXPECT_EQ(g_sceneCalls, 1) << state;
    EXPECT_EQ(SceneState, state);
    // The frames went on being counted and shown after the state changed.
    EXPECT_GT(nlSysGetFrame(), 40u) << state;
  }
}

TEST_F(ShooterBoot, QuittingShutsDownAndStartsTheLauncherWithStatus5) {
  BeforeStart() = [] { SceneLinks.loadFlow = [] { QuitFlag = 1; }; };
  platform::RunResult r = Boot(-1, {"1", "2", "3", "4", "5", "6", "xx"});
  ASSERT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(r.exec_path, "cdrom0:\\SCE_DD\\SCE_DD.ELF;1");
  EXPECT_EQ(r.exec_args, (std::vector<std::string>{"shooter", "1", "2", "3", "4", "5", "6", "5"}));
  EXPECT_NE(platform::Summary(r).find("cdrom0:\\SCE_DD\\SCE_DD.ELF;1"), std::string::npos)
      << platform::Summary(r);
  // The allocator's statistics close the run as they opened it.
  const size_t first = r.log.find("keepcost: ");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(r.log.find("keepcost: ", first + 1), std::string::npos);
}

// ---- The memory card at boot and the developer logo --------------------------------------------

TEST_F(ShooterBoot, ANewCardGetsTheSaveSetAndTheLogoFollows) {
  platform::RunResult r = Boot(260);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  EXPECT_EQ(SceneState, kSceneLogo);
  EXPECT_EQ(LogoState, 1) << "the logo plays its timeline";
  auto c = card::Card::Open(card_.string());
  ASSERT_TRUE(c);
  GameSaveRecord saved{};
  uint32_t got = 0;
  ASSERT_EQ(c->Read("/DUDOVA-20417/telvoda", 0, kSaveRecordSize, &saved, &got), card::Status::kOk);
  EXPECT_EQ(got, kSaveRecordSize);
  EXPECT_EQ(std::memcmp(&saved, &GameSave, sizeof saved), 0) << "the card holds the live record";
  EXPECT_EQ(saved.settings.frequency, 1u);
  EXPECT_EQ(saved.checksum, SaveChecksumOf(saved));
  for (const char* name : {"icon.sys", "orin.ico", "DUDOVA-20417"}) {
    card::Entry e;
    EXPECT_EQ(c->Stat(std::string("/DUDOVA-20417/") + name, &e), card::Status::kOk) << name;
  }
  // The logo's picture on its near-white background: the middle of the screen is not white.
  gs::Image image;
  gs::ReadDisplay(image);
  const uint32_t corner = image.Pixel(0, 0) & 0xffffff;
  const uint32_t middle = image.Pixel(320, 224) & 0xffffff;
  EXPECT_NE(corner, middle);
}

TEST_F(ShooterBoot, ACardWithASaveIsLoadedBeforeTheLogo) {
  std::string error;
  ASSERT_TRUE(savecard::WriteSaveCard(card_.string(), savecard::SampleRecord(), &error)) << error;
  platform::RunResult r = Boot(200);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  EXPECT_EQ(SceneState, kSceneLogo);
  EXPECT_EQ(GameSave.rankings[0][0].score, 50000u);
  EXPECT_STREQ(GameSave.rankings[0][0].name, "SAV");
  EXPECT_EQ(GameSave.settings.lives, 5u);
  EXPECT_EQ(GameSave.LabPurchaseMask, 0x11u);
}

TEST_F(ShooterBoot, WithoutALoaderThreadTheCardPicturesLoadOnTheMainThread) {
  BeforeStart() = [] { CardFlowLinks.startLoaderThread = [](void (*)()) { return -1; }; };
  platform::RunResult r = Boot(200);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  EXPECT_NE(r.log.find("!!!\tError Thread\t!!!\n"), std::string::npos);
  EXPECT_EQ(SceneState, kSceneLogo);
  EXPECT_EQ(LoaderBusy, 0);
}

// ---- A damaged disc --------------------------------------------------------------------------

TEST_F(ShooterBoot, AMissingModuleIsRetriedUntilTheWatchdogNamesIt) {
  disc::HideFile("\\MODULES\\SKSOUND.IRX");
  platform::RunResult r = Boot(-1);
  ASSERT_EQ(r.end, platform::RunEnd::kHalted);
  EXPECT_NE(r.message.find("SKSOUND.IRX"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("for ever"), std::string::npos) << r.message;
  EXPECT_NE(r.log.find("ERROR: loading SKSOUND.IRX;1 failed\n"), std::string::npos);
}

TEST_F(ShooterBoot, ACutShortPackIsNamedAndTheBootGoesOn) {
  const fs::path damaged = Scratch() / "damaged-disc";
  fs::remove_all(damaged);
  fs::copy(SampleDisc(), damaged, fs::copy_options::recursive);
  const fs::path pack = damaged / "TELVO" / "ETC00" / "VEXVEX.BIN";
  ASSERT_TRUE(fs::exists(pack));
  fs::resize_file(pack, 0x20000);
  Mount(damaged.string());
  platform::RunResult r = Boot(200);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  EXPECT_NE(r.log.find("LoadPack: entry POL_VEX"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("VEXVEX.BIN"), std::string::npos);
  EXPECT_EQ(SceneState, kSceneLogo);
}

// ---- The soak --------------------------------------------------------------------------------

// The shooter's own figures beside the machine's: the heap blocks its slot table tracks and the
// top of the GS memory its loaders have taken.
soak::Figures ShooterFigures() {
  soak::Figures f;
  soak::AddMachineFigures(&f);
  long tracked = 0;
  for (void* slot : HeapSlotTable) tracked += slot != nullptr;
  f.push_back({"tracked blocks", tracked});
  f.push_back({"gs texture top", long(GsTexPointer)});
  return f;
}

// The shooter booted again and again in one process, each time through the card screen to the
// logo on the same card (the first boot writes the save, the others load it). From the second
// boot on, every boot ends with the same emulated heaps (taken at its last field), and the host
// process keeps its thread and descriptor counts and its resident memory level (taken after the
// run). SHOOTER_SOAK_BOOTS sets the count (scripts/soak), else three.
TEST_F(ShooterBoot, RepeatedBootsLeaveTheHeapsThreadsAndMemoryLevel) {
  constexpr int64_t kFrames = 280;
  soak::Figures last;
  const int hook = platform::AddFrameHook([&](int64_t) { last = ShooterFigures(); });
  const long boots = soak::EnvCount("SHOOTER_SOAK_BOOTS", 3, 3);
  soak::Figures before;
  soak::AddHostFigures(&before);
  std::vector<soak::Figures> samples;
  for (long i = 0; i < boots; ++i) {
    last.clear();
    platform::RunResult r = Boot(kFrames);
    ASSERT_EQ(r.end, platform::RunEnd::kFrames) << "boot " << i << ": " << r.message;
    ASSERT_EQ(SceneState, kSceneLogo) << "boot " << i;
    ASSERT_FALSE(last.empty()) << "the frame hook saw the run";
    soak::AddHostFigures(&last);
    if (std::getenv("SHOOTER_SOAK_BOOTS")) std::printf("boot %ld: %s\n", i + 1, soak::Line(last).c_str());
    if (i > 0) samples.push_back(last);
  }
  platform::RemoveHook(hook);
  // The first boot writes the save set and is left out; the threads and descriptors are those of
  // the process before the boots.
  for (const std::string& d : soak::DeparturesFromFirst(samples, "boot", 2)) ADD_FAILURE() << d;
  for (const char* name : {"threads", "files"})
    EXPECT_EQ(soak::Value(samples[0], name), soak::Value(before, name)) << name;
}

// ---- The title -------------------------------------------------------------------------------
// The title runs through its own handler wrapped by the test: each frame is recorded after it
// ran, and the steps of a test press pad 0's buttons (through the pad script, two fields later)
// once their condition holds, one step at a time.

struct TitleSeen {
  int state, menu, logo, counter, cursor, backdrop, idle, scene;
  float x, y, z, yaw;
};
struct TitleStep {
  bool (*when)(const TitleSeen&);
  const char* buttons;
};
std::vector<TitleSeen> g_title;
std::vector<TitleStep> g_steps;
size_t g_nextStep;
int g_stepWait;
int32_t g_frameRate;
uint32_t g_labMask;

void PressSoon(const char* buttons) {
  const int64_t f = platform::FieldCount();
  pad::Script script;
  std::string error;
  const std::string line =
      std::to_string(f + 1) + "-" + std::to_string(f + 2) + " p0 " + buttons + "\n";
  ASSERT_TRUE(pad::Script::Parse(line, &script, &error)) << error;
  pad::SetScript(script);
}

void ScriptedTitle() {
  if (g_title.empty()) GameSave.LabPurchaseMask = g_labMask;
  TitleLoop();
  g_title.push_back({TitleState, TitleMenuState, LogoAnimState, TitleLogo.counter, TitleMenuCursor,
                     TitleBackdropStage, TitleIdleCounter, SceneState, TitleLogo.x, TitleLogo.y,
                     TitleLogo.z, TitleLogo.yaw});
  if (g_stepWait > 0) {
    --g_stepWait;
    return;
  }
  if (g_nextStep < g_steps.size() && g_steps[g_nextStep].when(g_title.back())) {
    PressSoon(g_steps[g_nextStep].buttons);
    ++g_nextStep;
    g_stepWait = 6;
  }
}

// The title with the steps; durations in seconds count `frameRate` frames a second.
void ScriptTitle(std::vector<TitleStep> steps, int32_t frameRate, uint32_t labMask = 0) {
  g_title.clear();
  g_steps = std::move(steps);
  g_nextStep = 0;
  g_stepWait = 0;
  g_frameRate = frameRate;
  g_labMask = labMask;
  BeforeStart() = [] {
    SceneLinks.titleLoop = ScriptedTitle;
    StartupLinks.setupFrameRate = [] {
      SetupFrameRate();
      FrameRate = g_frameRate;
    };
  };
}

// Straight to the title after the start-up, past the card and the developer logo.
void SkipToTitle() {
  const auto before = BeforeStart();
  BeforeStart() = [before] {
    before();
    SceneLinks.loadFlow = [] {
      RestoreDefaultView();
      StageIndex = 0;
      SceneState = kSceneTitle;
    };
  };
}

// The first recorded frame at or after `from` that satisfies `pred`, or -1.
template <typename Pred>
int FirstFrame(Pred pred, int from = 0) {
  for (size_t i = size_t(from); i < g_title.size(); ++i)
    if (pred(g_title[i])) return int(i);
  return -1;
}

bool Flying(const TitleSeen& t) { return t.state == 1 && t.menu == kTitleFlyIn && t.counter == 30; }
bool OnPrompt(const TitleSeen& t) { return t.state == 1 && t.menu == kTitlePrompt; }
bool InMenu(const TitleSeen& t) { return t.state == 1 && t.menu == kTitleMenu; }

TEST_F(ShooterBoot, LeftAloneTheTitleFliesInPromptsShowsBothRankingPagesAndReloads) {
  ScriptTitle({}, 6);
  SkipToTitle();
  platform::RunResult r = Boot(1400);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  ASSERT_FALSE(g_title.empty());
  EXPECT_EQ(g_title[0].state, 2) << "the first frame starts the loader and waits for it";
  const int setUp = FirstFrame([](const TitleSeen& t) { return t.state == 1; });
  ASSERT_GE(setUp, 1);
  EXPECT_EQ(g_title[size_t(setUp)].backdrop, 0) << "the first visit shows stage 0";
  // The logo settles on the animated frame whose counter is 620 (the 621st after the set-up
  // frame) and the prompt shows from then on.
  const int prompt = FirstFrame(OnPrompt);
  ASSERT_GT(prompt, setUp);
  EXPECT_EQ(prompt - setUp, 621);
  const TitleSeen& settled = g_title[size_t(prompt)];
  EXPECT_EQ(settled.logo, 4);
  EXPECT_FLOAT_EQ(settled.x, 0.0f);
  EXPECT_FLOAT_EQ(settled.y, 33.0f);
  EXPECT_FLOAT_EQ(settled.yaw, 0.0f);
  // 20 seconds on the prompt, then 10 on each ranking page, then the title loads again with the
  // next backdrop.
  const int normalPage = FirstFrame([](const TitleSeen& t) { return t.state == 3; });
  EXPECT_EQ(normalPage - prompt, 20 * 6);
  const int arcadePage = FirstFrame([](const TitleSeen& t) { return t.state == 4; });
  EXPECT_EQ(arcadePage - normalPage, 10 * 6);
  const int left = FirstFrame([](const TitleSeen& t) { return t.state == 0; });
  EXPECT_EQ(left - arcadePage, 10 * 6);
  const int again = FirstFrame([](const TitleSeen& t) { return t.state == 1; }, left);
  ASSERT_GT(again, left);
  EXPECT_EQ(g_title[size_t(again)].backdrop, 2);
  EXPECT_EQ(g_title[size_t(again)].counter, 0) << "the logo flies in again";
}

// ---- The title's cycle, soaked ----------------------------------------------------------------
// The shooter left alone from the boot: the card screen, the developer logo, then the title's
// cycle over and over (the logo flies in, the prompt, both ranking pages; the title is left and
// loads itself again with the next backdrop stage). Each cycle is sampled as the title has been
// left (its backdrop stage, scenery and logo freed): from the second cycle on, every sample
// repeats the first one's emulated heaps and the host process's level. The test runs three
// cycles at 6 frames a second (the prompt and the pages count seconds of FrameRate frames: they
// are short); SHOOTER_SOAK_MINUTES runs that many minutes of emulated time at the game's own
// rate instead (scripts/soak), with a line of figures at each cycle and each emulated minute.

struct TitleSoak {
  bool longForm = false;
  std::vector<soak::Figures> cycles;
  std::vector<int> backdrops;  // the backdrop stage of each cycle
};
TitleSoak g_titleSoak;
constexpr int kShortTitleCycles = 3;

soak::Figures TitleSoakFigures() {
  soak::Figures f = ShooterFigures();
  soak::AddHostFigures(&f);
  return f;
}

void SampledTitleLoop() {
  const int32_t was = TitleState, backdrop = TitleBackdropStage;
  TitleLoop();
  if (was != 4 || TitleState != 0) return;
  TitleSoak& t = g_titleSoak;
  t.cycles.push_back(TitleSoakFigures());
  t.backdrops.push_back(backdrop);
  if (t.longForm) {
    std::printf("title cycle %zu (backdrop stage %d): %s\n", t.cycles.size(), backdrop,
                soak::Line(t.cycles.back()).c_str());
    std::fflush(stdout);
  } else if (t.cycles.size() == size_t(kShortTitleCycles)) {
    platform::RequestStop(0);
  }
}

class TitleCycleSoak : public ShooterBoot {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    // Some 3000 frames of the title, drawn by the software GS, take many minutes here.
    GTEST_SKIP() << "too slow under the address sanitizer";
#endif
    ShooterBoot::SetUp();
  }
};

TEST_F(TitleCycleSoak, LeftAloneTheTitlesCyclesLeaveTheHeapsAtTheFirstCyclesLevel) {
  const long minutes = soak::EnvCount("SHOOTER_SOAK_MINUTES", 1, 0);
  g_titleSoak = TitleSoak{};
  g_titleSoak.longForm = minutes > 0;
  BeforeStart() = [] {
    SceneLinks.titleLoop = SampledTitleLoop;
    if (g_titleSoak.longForm) return;
    StartupLinks.setupFrameRate = [] {
      SetupFrameRate();
      FrameRate = 6;
    };
  };
  const int minuteLines = g_titleSoak.longForm ? soak::AddMinuteLines(TitleSoakFigures) : -1;
  // The short form stops after its cycles (each well under 1500 fields).
  platform::RunResult r =
      Boot(g_titleSoak.longForm ? soak::MinuteFields(minutes) : 1000 + kShortTitleCycles * 1500);
  if (minuteLines >= 0) platform::RemoveHook(minuteLines);
  ASSERT_EQ(r.end, g_titleSoak.longForm ? platform::RunEnd::kFrames : platform::RunEnd::kStopped) << r.message;
  const TitleSoak& t = g_titleSoak;
  // The long form needs two cycles to compare (a cycle takes some 55 seconds).
  ASSERT_GE(t.cycles.size(), size_t(t.longForm ? 2 : kShortTitleCycles))
      << "the title cycles over and over" << (t.longForm ? " (give more minutes)" : "");
  // A new card: no lab bits, the first four backdrops in turn.
  for (size_t i = 0; i < t.backdrops.size(); ++i)
    EXPECT_EQ(t.backdrops[i], TitleBackdropTable[i % size_t(TitleBackdropCount(0))]) << "cycle " << i + 1;
  for (const std::string& d : soak::DeparturesFromFirst(t.cycles, "title cycle")) ADD_FAILURE() << d;
}

TEST(TitleBackdrop, TheCycleFollowsTheLabBits) {
  struct Case {
    uint32_t lab;
    std::vector<int> stages;
  } cases[] = {
      {0x0, {0, 2, 4, 6, 0, 2}},
      {0x4, {0, 2, 4, 6, 0, 2}},
      {0x1, {0, 2, 4, 6, 9, 0}},
      {0x5, {0, 2, 4, 6, 9, 11, 0}},
  };
  for (const Case& c : cases) {
    std::vector<int> seen;
    for (int slot = 0; seen.size() < c.stages.size(); slot = NextTitleBackdropSlot(slot, c.lab))
      seen.push_back(TitleBackdropTable[slot]);
    EXPECT_EQ(seen, c.stages) << c.lab;
  }
}

TEST(SoundTest, TheCursorStepsPastTheNullEntriesAndWraps) {
  struct Case {
    int from, direction, to;
  } cases[] = {
      {34, 1, 36}, {54, 1, 57}, {62, 1, 0}, {0, 1, 1}, {25, 1, 26},
      {36, -1, 34}, {57, -1, 54}, {0, -1, 62}, {26, -1, 25},
  };
  for (const Case& c : cases) EXPECT_EQ(StepSoundTest(c.from, c.direction), c.to) << c.from;
  EXPECT_STREQ(SoundTestTitles[35], "NULL");
  EXPECT_STREQ(SoundTestTitles[26 + 19], "LASER BEAM");
}

TEST_F(ShooterBoot, CrossSkipsTheFlyInAndTheMenuStartsNormalPlayOnStage1) {
  ScriptTitle(
      {
          {Flying, "SELECT"},  // nothing during the fly-in
          {[](const TitleSeen& t) { return t.state == 1 && t.counter == 60; }, "CROSS"},
          {OnPrompt, "START"},
          {InMenu, "SELECT"},  // nothing in the menu
          {InMenu, "DOWN"},
          {InMenu, "DOWN"},
          {InMenu, "UP"},
          {InMenu, "UP"},
          {InMenu, "UP"},
          {InMenu, "DOWN"},
          {InMenu, "CROSS"},
      },
      60);
  SkipToTitle();
  platform::RunResult r = Boot(1200);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  EXPECT_EQ(SceneState, kSceneGame);
  EXPECT_EQ(PlayMode, 0);
  EXPECT_EQ(StageIndex, 0);
  EXPECT_EQ(TitleState, 0) << "the title was left";
  EXPECT_EQ(TitleModelBlock, nullptr);
  // The skip: the frame after the press puts the logo in place and shows the prompt.
  const int skipped = FirstFrame([](const TitleSeen& t) { return t.counter == 621; });
  ASSERT_GT(skipped, 0);
  EXPECT_EQ(g_title[size_t(skipped)].menu, kTitlePrompt);
  EXPECT_FLOAT_EQ(g_title[size_t(skipped)].y, 33.0f);
  EXPECT_FLOAT_EQ(g_title[size_t(skipped)].z, 0.0f);
  ASSERT_GE(skipped, 2);
  EXPECT_EQ(g_title[size_t(skipped) - 1].counter, 620) << "the press frame jumps to the settle frame";
  EXPECT_LT(g_title[size_t(skipped) - 2].counter, 100);
  // The cursor wraps both ways and the menu has no way back to the prompt.
  std::vector<int> cursor;
  for (const TitleSeen& t : g_title)
    if (t.menu == kTitleMenu && (cursor.empty() || cursor.back() != t.cursor)) cursor.push_back(t.cursor);
  EXPECT_EQ(cursor, (std::vector<int>{0, 1, 2, 1, 0, 4, 0}));
}

TEST_F(ShooterBoot, SelectOnThePromptEndsTheRunWithTheLauncherAtStatus5) {
  ScriptTitle({{Flying, "CROSS"}, {OnPrompt, "SELECT"}}, 60);
  SkipToTitle();
  platform::RunResult r = Boot(-1, {"1", "2", "3", "4", "5", "6", "xx"});
  ASSERT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(r.exec_path, "cdrom0:\\SCE_DD\\SCE_DD.ELF;1");
  EXPECT_EQ(r.exec_args.back(), "5");
  EXPECT_EQ(QuitFlag, 1);
  EXPECT_EQ(g_title.back().menu, kTitlePrompt);
}

TEST_F(ShooterBoot, StartOnARankingPageReplaysTheFlyInWithoutReloading) {
  ScriptTitle({{Flying, "CROSS"},
               {[](const TitleSeen& t) { return t.state == 3 && t.idle == 20; }, "START"}},
              6);
  SkipToTitle();
  platform::RunResult r = Boot(900);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  const int page = FirstFrame([](const TitleSeen& t) { return t.state == 3; });
  ASSERT_GT(page, 0);
  const int back = FirstFrame([](const TitleSeen& t) { return t.state == 1; }, page);
  ASSERT_GT(back, page);
  EXPECT_EQ(g_title[size_t(back)].menu, kTitleFlyIn);
  EXPECT_EQ(g_title[size_t(back)].counter, 0);
  EXPECT_EQ(g_title[size_t(back)].backdrop, 0);
  EXPECT_EQ(FirstFrame([](const TitleSeen& t) { return t.state == 0 || t.state == 4; }, page), -1)
      << "nothing is reloaded";
}

// The sound test's music reaches the SPU mix: the mix's energy while a track is active.
double g_musicEnergy;

TEST_F(ShooterBoot, TheOptionsChangeEverySettingPlayASoundTestTrackAndSaveToTheCard) {
  ScriptTitle(
      {
          {Flying, "CROSS"},
          {OnPrompt, "START"},
          {InMenu, "UP"},
          {InMenu, "CROSS"},  // OPTIONS
          {[](const TitleSeen& t) { return t.menu == kTitleOptions; }, "RIGHT"},  // lives + 1
          {[](const TitleSeen&) { return true; }, "DOWN"},
          {[](const TitleSeen&) { return true; }, "RIGHT"},  // NORMAL -> HARD
          {[](const TitleSeen&) { return true; }, "DOWN"},
          {[](const TitleSeen&) { return true; }, "RIGHT"},  // button layout 1
          {[](const TitleSeen&) { return true; }, "DOWN"},
          {[](const TitleSeen&) { return true; }, "RIGHT"},  // USA
          {[](const TitleSeen&) { return true; }, "DOWN"},
          {[](const TitleSeen&) { return true; }, "RIGHT"},  // MONAURAL
          {[](const TitleSeen&) { return true; }, "R1"},     // page 2, CONTINUE
          {[](const TitleSeen&) { return true; }, "RIGHT"},  // continue on
          {[](const TitleSeen&) { return true; }, "DOWN"},
          {[](const TitleSeen&) { return true; }, "RIGHT"},  // auto rapid on
          {[](const TitleSeen&) { return true; }, "DOWN"},
          {[](const TitleSeen&) { return true; }, "RIGHT"},  // inflation on
          {[](const TitleSeen&) { return true; }, "DOWN"},   // SOUND TEST
          {[](const TitleSeen&) { return true; }, "CROSS"},  // entry 0: music
          {[](const TitleSeen&) { return Bgm.active != 0; }, "DOWN"},  // EXIT
          {[](const TitleSeen&) { return true; }, "CROSS"},
      },
      60, 0xf0);
  SkipToTitle();
  std::string error;
  ASSERT_TRUE(savecard::WriteSaveCard(card_.string(), savecard::SampleRecord(), &error)) << error;
  g_musicEnergy = 0;
  const auto before = BeforeStart();
  BeforeStart() = [before] {
    before();
    spu::SetOutputSink([](const int16_t* samples, size_t frames) {
      if (Bgm.active == 0) return;
      for (size_t i = 0; i < 2 * frames; ++i) g_musicEnergy += std::abs(int(samples[i]));
    });
  };
  platform::RunResult r = Boot(1500);
  spu::SetOutputSink(nullptr);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  EXPECT_EQ(g_nextStep, g_steps.size()) << "every step was taken";
  EXPECT_GT(g_musicEnergy, 1e6) << "the track plays in the mix";
  // The save flow stored the edited settings and returned to the title.
  EXPECT_EQ(SceneState, kSceneTitle);
  auto c = card::Card::Open(card_.string());
  ASSERT_TRUE(c);
  GameSaveRecord saved{};
  uint32_t got = 0;
  ASSERT_EQ(c->Read("/DUDOVA-20417/telvoda", 0, kSaveRecordSize, &saved, &got), card::Status::kOk);
  GameSaveRecord defaults{};
  std::swap(defaults, GameSave);
  InitSaveDefaults();
  std::swap(defaults, GameSave);
  EXPECT_EQ(saved.settings.lives, defaults.settings.lives + 1);
  EXPECT_EQ(saved.settings.level, 0u);
  EXPECT_EQ(saved.settings.buttonLayout, 1);
  EXPECT_EQ(saved.settings.country, 1);
  EXPECT_EQ(saved.settings.soundOutput, 1);
  EXPECT_EQ(saved.settings.continueOn, 1);
  EXPECT_EQ(saved.settings.autoRapid, 1);
  EXPECT_EQ(saved.settings.inflation, 1);
  EXPECT_EQ(saved.checksum, SaveChecksumOf(saved));
}

}  // namespace

// ---- Stage play from the boot ------------------------------------------------------------------
// A game started with --stage's wiring: the boot's logo leads into stage 1 (index 0), its loading
// scene, the fly-in and wave play, with the stand-in stage routines of the wiring (kinds are not
// built yet, so the waves' groups have no members).

struct StageFrame {
  int64_t field;
  int32_t state;
  int32_t pause;
  int32_t spawnClock;
  int32_t playerShots;
};
std::vector<StageFrame> g_stage;
// The display as it was shown at one field (-1: none), and at 120 fields into the fly-in.
int64_t g_shotField = -1;
gs::Image g_shot, g_flyInShot;

class StagePlay : public ShooterBoot {
 protected:
  void SetUp() override {
    ShooterBoot::SetUp();
    g_stage.clear();
    g_shotField = -1;
    g_shot = g_flyInShot = gs::Image{};
    // The pixel checks read text over the stage's plain fill colour: the scenery is left out.
    BeforeStart() = [] {
      WireStageStart(0);
      StageLoopLinks.stageDraw = [] {};
    };
    hook_ = platform::AddFrameHook([](int64_t field) {
      if (field == g_shotField) gs::ReadDisplay(g_shot);
      if (SceneState != kSceneGame) return;
      g_stage.push_back({field, GameState, PauseState, SpawnClock, PlayerShots.count});
      if (GameState == kFlyIn && FirstField(kFlyIn) == field - 120) gs::ReadDisplay(g_flyInShot);
    });
  }
  void TearDown() override {
    platform::RemoveHook(hook_);
    pad::SetScript(pad::Script{});
    ShooterBoot::TearDown();
  }
  static void Pads(const char* script) {
    std::string error;
    pad::Script s;
    ASSERT_TRUE(pad::Script::Parse(script, &s, &error)) << error;
    pad::SetScript(s);
  }
  // The first field at which the stage loop was in `state`, -1 when never.
  static int64_t FirstField(int32_t state) {
    for (const StageFrame& f : g_stage)
      if (f.state == state) return f.field;
    return -1;
  }
  static const StageFrame* At(int64_t field) {
    for (const StageFrame& f : g_stage)
      if (f.field == field) return &f;
    return nullptr;
  }
  int hook_ = -1;
};

// Pixels of the display inside a rectangle that differ from `ground`.
int LitPixels(const gs::Image& image, int x0, int y0, int x1, int y1, uint32_t ground) {
  int lit = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) lit += (image.Pixel(x, y) & 0xffffff) != ground ? 1 : 0;
  return lit;
}

TEST_F(StagePlay, TheStageLoadsFliesInAndReleasesItsWavesOnSchedule) {
  platform::RunResult r = Boot(1500);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  const int64_t loading = FirstField(kLoading), fly = FirstField(kFlyIn), waves = FirstField(kWavePlay);
  ASSERT_GE(loading, 0);
  EXPECT_GT(fly, loading);
  EXPECT_GT(waves, fly + 250) << "the ship follows its entry path first";
  EXPECT_EQ(r.log.find("not built yet"), std::string::npos) << "its kinds, bases and boss load";
  // Stage 1's first rows: 1.0 s, 5.0 s, 5.5 s and 8.0 s of wave play.
  size_t at = 0;
  for (const char* line : {"wave 0.0: kind 4, 2 groups at frame 60\n",
                           "wave 0.1: kind 3, 2 groups at frame 300\n",
                           "wave 0.2: kind 3, 2 groups at frame 330\n",
                           "wave 0.3: kind 5, 1 groups at frame 480\n"}) {
    const size_t found = r.log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << r.log.substr(at);
    at = found;
  }
  // The HUD's top line ("TOP", "GOLD", "WEAPON") and the round and lives line are drawn over the
  // stage's sky; the sky is the stage's fill colour.
  gs::Image image;
  gs::ReadDisplay(image);
  const uint32_t sky = image.Pixel(320, 300) & 0xffffff;
  EXPECT_GT(LitPixels(image, 20, 10, 70, 26, sky), 40) << "TOP";
  EXPECT_GT(LitPixels(image, 268, 10, 332, 26, sky), 40) << "GOLD";
  EXPECT_GT(LitPixels(image, 460, 420, 580, 436, sky), 40) << "R.01";
  // During the fly-in the stage caption shows the stage name on its banner across the middle.
  ASSERT_EQ(g_flyInShot.width, 640);
  EXPECT_GT(LitPixels(g_flyInShot, 200, 240, 520, 290, sky), 1000) << "the stage caption";
  EXPECT_NE(FlameObject, nullptr) << "the built-in models are prepared";
}

TEST_F(StagePlay, StartPausesAndResumesWavePlayAndTheShipFires) {
  // Fire from field 1250, START at 1300 (pause) and 1360 (resume).
  Pads("1250-1280 p0 SQUARE\n1300 p0 START\n1360 p0 START\n");
  g_shotField = 1330;
  platform::RunResult r = Boot(1400);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  ASSERT_LT(FirstField(kWavePlay), 1250) << "wave play has begun before the script";
  int shots = 0;
  for (int64_t f = 1250; f < 1290; ++f)
    if (const StageFrame* s = At(f)) shots = std::max(shots, s->playerShots);
  EXPECT_GT(shots, 0) << "the main shot flies";
  const StageFrame *before = At(1310), *late = At(1350), *after = At(1390);
  ASSERT_TRUE(before && late && after);
  EXPECT_EQ(before->pause, 1);
  EXPECT_EQ(late->spawnClock, before->spawnClock) << "the clocks stand while paused";
  EXPECT_EQ(after->pause, 0);
  EXPECT_GT(after->spawnClock, late->spawnClock);
  // "PAUSE" at (280, 216) while paused.
  ASSERT_EQ(g_shot.width, 640);
  const uint32_t sky = g_shot.Pixel(320, 300) & 0xffffff;
  EXPECT_GT(LitPixels(g_shot, 280, 216, 360, 232, sky), 100) << "PAUSE";
}

TEST_F(StagePlay, ALostShipRespawnsThenTheLastLifeContinuesAndEndsInTheGameOver) {
  // Two lives: the ship is lost at 1250 (a respawn) and at 1700 (the last life: the continue
  // screen takes YES with CROSS, two lives again), at 2300 (a respawn) and at 2700 (the continue
  // screen takes NO with RIGHT and CROSS) into the game over.
  const int loss = platform::AddFrameHook([](int64_t field) {
    if (SceneState != kSceneGame || GameState != kWavePlay) return;
    if (field == 1250) {
      GameSave.settings.continueOn = 1;
      GameSave.settings.lives = 2;
      Lives = 2;
    }
    if (field == 1250 || field == 1700 || field == 2300 || field == 2700) {
      // As the ship's loss does.
      GameState = kShipLost;
      StateTimer = 0;
    }
  });
  Pads("2000 p0 CROSS\n3000 p0 RIGHT\n3020 p0 CROSS\n");
  platform::RunResult r = Boot(3800);
  platform::RemoveHook(loss);
  EXPECT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  std::vector<int32_t> states;
  for (const StageFrame& f : g_stage)
    if (f.field >= 1250 && (states.empty() || states.back() != f.state)) states.push_back(f.state);
  const std::vector<int32_t> want = {kWavePlay, kShipLost, kShipExplosion, kRespawn, kWavePlay,
                                     kShipLost, kShipExplosion, kContinue, kRespawn, kWavePlay,
                                     kShipLost, kShipExplosion, kRespawn, kWavePlay,
                                     kShipLost, kShipExplosion, kContinue, kGameOver};
  EXPECT_EQ(states, want);
}

// The player shot kinds seen in the list at the fields' ends, and whether the laser's sound ran
// (laser segments live within their frame only).
uint32_t g_shotKinds = 0;
int g_laserSounded = 0;

TEST_F(StagePlay, EveryWeaponFiresInWavePlay) {
  // Thirty fields a weapon from 1250: weapons 0-5 on SQUARE (the laser held), then bombs 6-12
  // on CROSS.
  g_shotKinds = 0;
  g_laserSounded = 0;
  std::string script;
  for (int k = 0; k < 6; ++k) {
    const int at = 1252 + 30 * k;
    script += std::to_string(at) + (k == 1 ? "-" + std::to_string(at + 20) : "") + " p0 SQUARE\n";
  }
  for (int k = 6; k < 13; ++k) script += std::to_string(1252 + 30 * k) + " p0 CROSS\n";
  Pads(script.c_str());
  const int arm = platform::AddFrameHook([](int64_t field) {
    if (SceneState != kSceneGame || field < 1250) return;
    // The waves are cleared away, so that no shot meets an enemy in the frame it is made.
    FreeNonBaseGroups();
    for (ShotNode* s = PlayerShots.head; s != nullptr; s = s->next) g_shotKinds |= 1u << s->kind;
    // The bases and the enemies they launch stand aside: no shot ends on one in the frame it is
    // fired.
    for (EnemyGroup* g = EnemyGroupHead; g != nullptr; g = g->next)
      for (EnemyMember* m = g->firstMember; m != nullptr; m = m->next) m->hitShape = 0;
    g_laserSounded |= LaserSoundOn;
    // Each weapon with time and bombs in stock, as the equip menu leaves it (the stock's upkeep
    // puts a spent one back to the default).
    const int k = int(field - 1250) / 30;
    if (k < 6) {
      Ship.weapon1 = k;
      Ship.weaponTime = 20 * FrameRate;
    } else if (k < 13) {
      Ship.weapon2 = k;
      Ship.weaponStock[k] = 5;
    }
  });
  platform::RunResult r = Boot(1250 + 30 * 13 + 10);
  platform::RemoveHook(arm);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  ASSERT_LT(FirstField(kWavePlay), 1250);
  EXPECT_EQ(g_laserSounded, 1) << "LASER";
  // 7 WAY and 14WAY make shots of kind 3, mS.BOMB one of kind 9.
  for (int kind : {0, 2, 3, 4, 6, 7, 8, 9, 10, 11}) {
    EXPECT_NE(g_shotKinds & (1u << kind), 0u) << WeaponNameTable[kind];
  }
}

// ---- The ranking at game over and the ending from the boot --------------------------------------

namespace {

// The sample font's colour of glyphs in colour row 3 (the ranking's columns) and row 4 (the staff
// roll's names), as the frame holds them.
constexpr uint32_t kTableRowColour = 0x40f840;
// Pixels of the display's rectangle [x0, x1) x [y0, y1) of one colour.
int RowColourPixels(const gs::Image& image, int x0, int y0, int x1, int y1, uint32_t colour) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += (image.Pixel(x, y) & 0xf8f8f8) == colour ? 1 : 0;
  return n;
}

// The game-over ranking, scripted: the name is entered letter by letter while the screen runs.
const char* const kNameKeys[] = {"RIGHT", "CROSS", "RIGHT", "CROSS", "LEFT", "LEFT", "CROSS"};
size_t g_nameKey = 0;
int g_nameWait = 0;
int g_rankingFrames = 0;
bool g_sawSave = false;
gs::Image g_rankingShot;

void ScriptedRanking() {
  RankingScreen();
  ++g_rankingFrames;
  if (g_rankingFrames == 60) gs::ReadDisplay(g_rankingShot);
  if (RankingScreenState.state != 1 || NameEntryState.position >= kNameFinished) return;
  if (g_nameWait > 0) {
    --g_nameWait;
    return;
  }
  if (g_nameKey < std::size(kNameKeys)) {
    PressSoon(kNameKeys[g_nameKey++]);
    g_nameWait = 6;
  }
}

}  // namespace

TEST_F(StagePlay, GameOverEntersTheScoreAndTheNameInTheRankingThenSaves) {
  // The last life is lost at 1250 with CONTINUE off: the game over, then the ranking, then the
  // save scene (after which this wiring's title starts the next game).
  g_nameKey = 0;
  g_nameWait = 0;
  g_rankingFrames = 0;
  g_sawSave = false;
  g_rankingShot = gs::Image{};
  const auto before = BeforeStart();
  BeforeStart() = [before] {
    before();
    StageLoopLinks.runRanking = ScriptedRanking;
  };
  const int loss = platform::AddFrameHook([](int64_t field) {
    if (SceneState == kSceneSave) g_sawSave = true;
    if (SceneState != kSceneGame || GameState != kWavePlay || field != 1250) return;
    GameSave.settings.continueOn = 0;
    Lives = 1;
    Score = 123450;
    GameState = kShipLost;
    StateTimer = 0;
  });
  platform::RunResult r = Boot(1250 + 1200);
  platform::RemoveHook(loss);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  EXPECT_EQ(g_nameKey, std::size(kNameKeys)) << "the name was entered";
  EXPECT_TRUE(g_sawSave) << "the save scene ran after the ranking";
  EXPECT_EQ(RankingScreenState.state, 0) << "the ranking finished";
  // The ranking's rows are drawn over the stage.
  ASSERT_EQ(g_rankingShot.width, 640);
  EXPECT_GT(RowColourPixels(g_rankingShot, 152, 136, 200, 136 + 7 * 32, kTableRowColour), 7 * 20)
      << "the seven row labels in colour row 3";
  // The card holds the score with its round and the name "AB ".
  auto c = card::Card::Open(card_.string());
  ASSERT_TRUE(c);
  GameSaveRecord saved{};
  uint32_t got = 0;
  ASSERT_EQ(c->Read("/DUDOVA-20417/telvoda", 0, kSaveRecordSize, &saved, &got), card::Status::kOk);
  bool found = false;
  for (const RankingRow& row : saved.rankings[kNormalPlay]) {
    if (row.score != 123450u) continue;
    found = true;
    EXPECT_EQ(std::string(row.name, 3), "AB ");
    EXPECT_EQ(row.round, 0);
  }
  EXPECT_TRUE(found) << "the score is in the saved NORMAL table";
  EXPECT_EQ(saved.checksum, SaveChecksumOf(saved));
}

namespace {

// The ending's moments seen from the boot: the display at each, once.
struct EndingShot {
  const char* what;
  bool (*when)();
  gs::Image image;
};
std::vector<EndingShot> g_endingShots;
int64_t g_endingLeft = -1;  // the field at which the save scene began
bool g_picturesFreed = false;

// The roll is long: once scene 1 has shown its names, it goes on at scene 10 with the slideshow
// about to leave position 7; once scene 10 is over, at scene 18 with the ship where scene 17
// leaves it.
void SkipThroughTheRoll() {
  if (SceneState != kSceneGame || GameState != kEnding) return;
  if (RollScene == 2 && RollClock == 0) {
    RollScene = 10;
    RollNameBase = 1 + 2 + 3 + 1 + 1 + 4 + 5 + 1 + 4;
    SlideState = 1;
    SlideIndex = 7;
    SlideFrame = kSlideFrames - 20;
  } else if (RollScene == 11 && RollClock == 0) {
    // As scene 17 leaves it: the ship beyond the left edge.
    RollScene = 18;
    Ship.x = -1200.0f;
    ShipFlying = 0;
  }
}

}  // namespace

// (This wiring's title starts the ending again after the save.)
TEST_F(ShooterBoot, TheEndingRollsTheStaffOverTheSlideshowThenSaves) {
  g_endingLeft = -1;
  g_picturesFreed = false;
  g_endingShots = {
      {"END_01 alone", [] { return SlideState == 1 && SlideIndex == 1 && SlideFrame == 100; }, {}},
      {"position 8, END_09, alone",
       [] { return SlideState == 3 && SlideIndex == 8 && SlideFrame == 100; }, {}},
      {"scene 10's second page", [] { return RollScene == 10 && RollPage == 1 && RollClock == 240; }, {}},
      {"the letters of THE END", [] { return RollScene == 22 && RollEndCounter == 7 * 60; }, {}},
  };
  BeforeStart() = [] {
    WireEndingStart();
    // A mark in the save record, to find it on the card afterwards.
    static void (*s_start)() = nullptr;
    s_start = SceneLinks.titleLoop;
    SceneLinks.titleLoop = [] {
      GameSave.rankings[kArcadePlay][6].name[0] = 'Q';
      s_start();
    };
  };
  const int hook = platform::AddFrameHook([](int64_t field) {
    SkipThroughTheRoll();
    for (EndingShot& s : g_endingShots)
      if (s.image.width == 0 && SceneState == kSceneGame && GameState == kEnding && s.when())
        gs::ReadDisplay(s.image);
    if (g_endingLeft < 0 && SceneState == kSceneSave) {
      g_endingLeft = field;
      g_picturesFreed = std::all_of(std::begin(EndingPictureBlocks), std::end(EndingPictureBlocks),
                                    [](void* b) { return b == nullptr; });
    }
  });
  platform::RunResult r = Boot(4000);
  platform::RemoveHook(hook);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  ASSERT_GT(g_endingLeft, 0) << "the ending ended in the save scene";
  EXPECT_TRUE(g_picturesFreed) << "the pictures are freed on leaving";
  for (const EndingShot& shot : g_endingShots) ASSERT_EQ(shot.image.width, 640) << shot.what;
  // The slides in their order, in the middle of the picture area.
  for (const auto& [shot, nn] : {std::pair{0, 1}, std::pair{1, 9}}) {
    EXPECT_EQ(g_endingShots[size_t(shot)].image.Pixel(320, 72) & 0xf8f8f8,
              mkdisc::EndingPictureGround(nn) & 0xf8f8f8)
        << g_endingShots[size_t(shot)].what;
  }
  // Scene 10's second page: names 10-14 on the left, 15-17 on the right (each name twice, in
  // colour rows 4 and 3, over the roll's near-white).
  const gs::Image& page = g_endingShots[2].image;
  const auto drawn = [&page](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += (page.Pixel(x, y) & 0xf8f8f8) != 0xf0f0f0 ? 1 : 0;
    return n;
  };
  const int top = 350 - 40;
  for (int row = 0; row < 5; ++row) {
    const int y = top + 22 * row;
    EXPECT_GT(drawn(8, y, 320, y + 16), 100) << "left, row " << row;
    if (row < 3) {
      EXPECT_GT(drawn(328, y, 640, y + 16), 100) << "right, row " << row;
    } else {
      EXPECT_EQ(drawn(328, y, 640, y + 16), 0) << "right, row " << row;
    }
  }
  // The six letters stand turned towards the camera around the middle, under the two closing
  // lines at 352 and 368.
  const gs::Image& end = g_endingShots[3].image;
  int letters = 0;
  for (int y = 180; y < 290; ++y)
    for (int x = 180; x < 480; ++x) letters += (end.Pixel(x, y) & 0xf8f8f8) != 0xf0f0f0 ? 1 : 0;
  EXPECT_GT(letters, 500);
  EXPECT_GT(RowColourPixels(end, 168, 352, 640, 384, 0xf8c040 & 0xf8f8f8), 100) << "the closing lines";
  // The save scene wrote the record to the card.
  auto c = card::Card::Open(card_.string());
  ASSERT_TRUE(c);
  GameSaveRecord saved{};
  uint32_t got = 0;
  ASSERT_EQ(c->Read("/DUDOVA-20417/telvoda", 0, kSaveRecordSize, &saved, &got), card::Status::kOk);
  EXPECT_EQ(saved.rankings[kArcadePlay][6].name[0], 'Q');
  EXPECT_EQ(saved.checksum, SaveChecksumOf(saved));
}

// ---- CHALLENGE play: a round chosen in the hub ----------------------------------------------------
// The boot hands straight over to CHALLENGE play; the hub loads its packs behind the loading
// scene, round 2 is chosen on the shelf (as a press over its label would), the screen and the
// music fade, and the round's stage loads and flies in with the bank as money and one life.

struct HubFrameSeen {
  int64_t field;
  int32_t scene, game, hub, stage;
};
std::vector<HubFrameSeen> g_hub;
bool g_roundChosen;

TEST_F(ShooterBoot, ARoundChosenInTheChallengeHubIsPlayed) {
  g_hub.clear();
  g_roundChosen = false;
  BeforeStart() = [] {
    SceneLinks.loadFlow = [] {
      GameSave.bank = 4321;
      PlayMode = kChallengePlay;
      GameState = kGameStart;
      SceneState = kSceneChallenge;
    };
    StageLoopLinks.runChallengeHub = [] {
      if (!g_roundChosen && HubState == kHubShelf && HubFrame >= FrameRate) {
        ChooseRound(1);
        g_roundChosen = true;
      }
      RunChallengeHub();
    };
  };
  const int hook = platform::AddFrameHook([](int64_t field) {
    g_hub.push_back({field, SceneState, GameState, HubState, StageIndex});
  });
  platform::RunResult r = Boot(700);
  platform::RemoveHook(hook);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;
  ASSERT_TRUE(g_roundChosen) << "the hub reached its shelf";
  const auto first = [](auto pred) {
    for (const HubFrameSeen& f : g_hub)
      if (pred(f)) return f.field;
    return int64_t(-1);
  };
  const int64_t shelf = first([](const HubFrameSeen& f) { return f.hub == kHubShelf; });
  const int64_t start = first([](const HubFrameSeen& f) { return f.game == kStageStart; });
  const int64_t fly = first([](const HubFrameSeen& f) { return f.game == kFlyIn; });
  ASSERT_GT(shelf, 0);
  ASSERT_GT(start, shelf);
  ASSERT_GT(fly, start) << "the round's stage loaded";
  for (const HubFrameSeen& f : g_hub) {
    if (f.field < start) continue;
    EXPECT_EQ(f.scene, kSceneChallenge) << f.field;
  }
  EXPECT_EQ(StageIndex, 1);
  EXPECT_EQ(Lives, 1);
  EXPECT_EQ(Money, 4321);
  EXPECT_EQ(HubModelBlock, nullptr) << "the hub's models go when the round starts";
}
