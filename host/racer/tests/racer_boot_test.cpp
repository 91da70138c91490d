// The racer's start-up and frame loop on a machine with the racer's modules and voicesrv: the
// order of the boot as the debug console shows it, the loop's modes, and the end of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/racer/racer_wiring.h"
#include "host/racer/tests/racer_disc.h"
#include "iop/voicesrv/tests/server_fixture.h"
#include "platform/core/console.h"
#include "platform/core/timer.h"
#include "platform/dav/plugins.h"
#include "platform/sif/modules.h"
#include "racer/core/modectrl.h"
#include "racer/core/settings.h"
#include "racer/core/sound.h"
#include "racer/core/sysmain.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_OptionValues.h"
#include "racer/frontend/myCF_Records.h"
#include "racer/frontend/myCF_SetUpValues.h"

namespace {

using racertest::RacerDisc;

// The front end's part of the boot, marked on the debug console.
void MarkFrontEnd() {
  SysMainLinks.init_front_end = [] { platform::Printf("<front-end defaults>\n"); };
  SysMainLinks.boot_card_check = [] { platform::Printf("<boot card check>\n"); };
  SysMainLinks.change_scene = [](int32_t scene) { platform::Printf("<scene %d>\n", scene); };
  SysMainLinks.logo_show = [] {
    platform::Printf("<logo>\n");
    return 0;
  };
}

class RacerBootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRacerModules();
    WireRacer();
    MarkFrontEnd();
  }
  void TearDown() override { UnwireRacer(); }
};

// Each line in turn, from where the one before it was found.
void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "\"" << line << "\" not found in order in:\n" << log;
    at = found + line.size();
  }
}

struct BootSeen {
  std::vector<std::string> modules;
  uint32_t timer_mode = 0;
  std::vector<uint8_t> plug_ids;
  int play_mode = -1;
  bool servers_bound = false;
};

TEST_F(RacerBootTest, TheBootRunsInItsOrderWithVoicesrvBound) {
  srvtest::Disc disc = RacerDisc("racer_boot");
  BootSeen seen;
  char arg0[] = "racer";
  char* argv[] = {arg0, nullptr};
  platform::RunResult r = srvtest::Run(disc, [&] {
    Sys_Boot(1, argv);
    seen.modules = sif::LoadedModules();
    seen.timer_mode = ee::T0Mode();
    for (const dav::HipPlugRow& row : dav::RegisteredHipPlugs()) seen.plug_ids.push_back(row.head[2]);
    seen.play_mode = Settings_GetPlayMode();
    seen.servers_bound = SoundClient.bind[0].server != 0 && SoundClient.bind[1].server != 0;
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  ExpectInOrder(r.log, {
      "= Heap information =======\n", " stack_size = 1052672\n", " heap_size  = ",
      "Compile status.\n", "CD_PATH  = [cdrom0:\\ZEPT\\DATA\\].\n",
      "HD_PATH  = [host0:d:\\ZEPT\\DATA\\].\n", "DATA_DIR = [cdrom0:\\ZEPT\\DATA\\].\n",
      "Hello.\n", "PS2 system initialize...\n", "PS2 iop initialize...\n",
      "PS2 FrameBuffer initialize... Ok\n", "IOP Memory Size = ", "IOP Memory Size = ", " Ok\n",
      "PS2 pad initialize...\n", " Ok.\n", "PS2 DaV initialize...\n", " Ok.\n",
      "PS2 QDX-lib initialize...\n", "Ok.\n",
      "<front-end defaults>\n", "<boot card check>\n", "<scene 0>\n", "<logo>\n"});
  EXPECT_EQ(seen.modules,
            (std::vector<std::string>{"SIO2MAN.IRX", "MCMAN.IRX", "MCSERV.IRX", "PADMAN.IRX",
                                      "USBD.IRX", "LGDEV.IRX", "LIBSD.IRX", "SDRDRV.IRX",
                                      "MODSEIN.IRX", "MODMIDI.IRX", "MODHSYN.IRX",
                                      "CDVDSTM.IRX", "VOICESRV.IRX"}));
  EXPECT_TRUE(seen.servers_bound);
  EXPECT_EQ(seen.timer_mode, 0x82u);
  EXPECT_EQ(seen.plug_ids, (std::vector<uint8_t>{9, 3, 4, 5, 13, 11}));
  EXPECT_EQ(seen.play_mode, kPlayAttract);
}

TEST_F(RacerBootTest, TheFrontEndDefaultsSetTheStoresAtBoot) {
  SysMainLinks.init_front_end = myCF_InitFrontEnd;
  srvtest::Disc disc = RacerDisc("racer_defaults");
  myCF_OptionValues options{};
  int32_t setup[kSetUpValues] = {};
  Settings settings{};
  int32_t player = -1, race_time = 0;
  char arg0[] = "racer";
  char* argv[] = {arg0, nullptr};
  platform::RunResult r = srvtest::Run(disc, [&] {
    myCF_Options.vibration = 0;  // changed before the boot: the defaults put it back
    Sys_Boot(1, argv);
    options = myCF_Options;
    std::copy(std::begin(myCF_SetUpValues), std::end(myCF_SetUpValues), setup);
    Settings_Get(&settings);
    player = myCF_GetPlayer();
    race_time = myCF_Record_GetRaceTime(1, 24);
  });
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_EQ(options.vibration, 1);
  EXPECT_EQ(options.bgm_volume, 3);
  EXPECT_EQ(options.level[2], 4);
  EXPECT_EQ(std::vector<int32_t>(setup, setup + kSetUpValues),
            (std::vector<int32_t>{1, 0, 4, 4, 0, 0, 0, 0}));
  EXPECT_EQ(settings.ints[kSetCourse], 0);
  EXPECT_EQ(settings.ints[kSetCar0], 0);
  EXPECT_EQ(settings.ints[kSetCar1], 0);
  EXPECT_EQ(settings.ints[kSetPlayMode], kPlayAttract);
  EXPECT_EQ(player, 1);  // the second player stays current
  EXPECT_EQ(race_time, 415000);
}

// The race task's stand-in: marks each routine; its third update sets the exit flag and asks for
// no mode, as the attract demo does when select is held.
int g_updates = 0;
void MarkRaceMode() {
  g_updates = 0;
  ModeCtrlLinks.race_enter = [] { platform::Printf("<enter>\n"); };
  ModeCtrlLinks.race_update = [] {
    platform::Printf("<update %d>\n", ++g_updates);
    if (g_updates == 3) {
      SysExitFlag = 1;
      ModeCtrl_Request(-1);
    }
  };
  ModeCtrlLinks.race_draw = [] { platform::Printf("<draw>\n"); };
  ModeCtrlLinks.race_leave = [] { platform::Printf("<leave>\n"); };
}

TEST_F(RacerBootTest, TheLoopRunsTheModeUntilItIsLeftThenStartsTheLauncher) {
  MarkRaceMode();
  // The title request asks the scene manager for the race task.
  SysMainLinks.change_scene = [](int32_t) { ModeCtrl_Request(kModeRace); };
  srvtest::Disc disc = RacerDisc("racer_loop");
  char a[8][8] = {"racer", "1", "2", "3", "4", "5", "6", "0000"};
  char* argv[8];
  for (int i = 0; i < 8; ++i) argv[i] = a[i];
  platform::RunResult r = srvtest::Run(disc, [&] { Sys_Main(8, argv); });
  ASSERT_EQ(r.end, platform::RunEnd::kExec) << r.message;
  EXPECT_EQ(r.exec_path, "cdrom0:\\SCE_DD\\SCE_DD.ELF;1");
  ASSERT_EQ(r.exec_args.size(), 8u);
  EXPECT_EQ(r.exec_args[7], "5");
  // Each frame polls the input before the mode runs (the pad controller's first poll reports the
  // pad it finds); the frame in which the flag is set still draws; the next frame leaves the
  // mode, and the loop ends only then.
  const size_t logo = r.log.find("<logo>\n");
  ASSERT_NE(logo, std::string::npos);
  EXPECT_EQ(r.log.substr(logo + 7),
            "Check pad kind of port 0\n<enter>\n<update 1>\n<draw>\n<update 2>\n<draw>\n<update 3>\n<draw>\n<leave>\n");
}

}  // namespace

namespace {

TEST(RacerPathTest, FileNamesAndExtensions) {
  const struct {
    const char* path;
    const char* name;
  } names[] = {
      {"cdrom0:\\ZEPT\\DATA\\C01.PAC", "C01.PAC"}, {"C01.PAC", "C01.PAC"}, {"A\\", ""},
  };
  for (const auto& c : names) {
    char out[32] = "x";
    EXPECT_STREQ(Path_FileName(out, c.path), c.name) << c.path;
    EXPECT_STREQ(out, c.name) << c.path;
    EXPECT_STREQ(Path_FileName(nullptr, c.path), c.name) << c.path;
  }
  const struct {
    const char* src;
    const char* ext;
    const char* result;  // null: no extension to replace
    const char* dest;
  } exts[] = {
      {"C01.PAC", "GRD", "C01.GRD", "C01.GRD"},
      {"A.B.C", "X", "A.B.X", "A.B.X"},
      {"NOEXT", "GRD", nullptr, "NOEXT"},
      {".PAC", "GRD", nullptr, ".PAC"},
  };
  for (const auto& c : exts) {
    char dest[32];
    char* r = Path_ReplaceExt(dest, c.src, c.ext);
    if (c.result == nullptr) EXPECT_EQ(r, nullptr) << c.src;
    else EXPECT_STREQ(r, c.result) << c.src;
    EXPECT_STREQ(dest, c.dest) << c.src;
  }
  char in_place[32] = "CAR.TM2";
  EXPECT_STREQ(Path_ReplaceExt(in_place, nullptr, "PAC"), "CAR.PAC");
}

}  // namespace
