// voicesrv's set-up through server 0x12345: the protocol's reply words, the sound processor
// after VAG_CMD_INIT, master and effect volumes, the staged reverb change over the ticks, and
// disc path conversion.
#include <gtest/gtest.h>

#include "iop/voicesrv/tests/voicesrv_client.h"
#include "iop/voicesrv/voicesrv.h"
#include "platform/core/console.h"
#include "platform/core/hardware.h"

namespace {

using namespace vstest;
using namespace voicesrv;
using srvtest::Disc;
using srvtest::WaitFor;
using srvtest::WaitUs;

constexpr int64_t kTickUs = 4167;

TEST(VoicesrvSetup, ReplyWordsOfTheStreamServer) {
  Disc disc("replies");
  auto r = srvtest::Run(disc, [] {
    Boot();
    platform::ClearConsoleLog();
    for (uint32_t v : {0u, 1u, 0x12345678u, 0xfffffffeu, 0xffffffffu}) EXPECT_EQ(uint32_t(Vag(VAG_CMD_TEST, v)), v);
    EXPECT_NE(platform::ConsoleLog().find("TEST_FUNC_OK\n"), std::string::npos);
    EXPECT_EQ(Vag(0x810, 7), -1);     // another command of the test group
    EXPECT_EQ(Vag(0x8800, 9), 9);     // bits 12-15 are ignored
    EXPECT_EQ(Vag(0x1f0, 3), -1);     // a command of the stream group that does nothing
    platform::ClearConsoleLog();
    EXPECT_EQ(Vag(0x300, 3), -1);     // another group
    EXPECT_NE(platform::ConsoleLog().find("VAG driver error: unknown command 768 \n"), std::string::npos);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(VoicesrvSetup, InitSetsTheSoundProcessorUp) {
  Disc disc("init");
  auto r = srvtest::Run(disc, [] {
    Boot();
    EXPECT_EQ(Vag(VAG_CMD_INIT | 0x8000), -1);
    EXPECT_EQ(spu::GetEffectAttr(0).mode, 3);
    EXPECT_EQ(spu::GetCoreAttr(0, spu::CoreAttr::kEffectEnable), 1);
    EXPECT_EQ(spu::GetCoreAddr(0, spu::CoreAddr::kEffectEnd), 0x1fffffu);
    EXPECT_EQ(spu::GetCoreParam(0, spu::CoreParam::kEffectReturnLeft), 0x3fff);
    EXPECT_EQ(spu::GetCoreParam(0, spu::CoreParam::kEffectReturnRight), 0x3fff);
    EXPECT_EQ(Vag(VAG_CMD_GET_STATUS), 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(VoicesrvSetup, MasterAndEffectVolumes) {
  Disc disc("volumes");
  auto r = srvtest::Run(disc, [] {
    Boot();
    Vag(VAG_CMD_INIT);
    auto master = [](int core) {
      return uint32_t(spu::GetCoreParam(core, spu::CoreParam::kMasterLeft)) << 16 |
             spu::GetCoreParam(core, spu::CoreParam::kMasterRight);
    };
    EXPECT_EQ(Vag(VAG_CMD_SET_MASTER_VOL + 2, 0x3fff3fff), -1);
    EXPECT_EQ(master(0), 0x3fff3fffu);
    EXPECT_EQ(master(1), 0x3fff3fffu);
    EXPECT_EQ(Vag(VAG_CMD_SET_MASTER_VOL + 0, 0x12340567), -1);
    EXPECT_EQ(master(0), 0x12340567u);
    EXPECT_EQ(master(1), 0x3fff3fffu);
    EXPECT_EQ(Vag(VAG_CMD_SET_MASTER_VOL + 1, 0x00010002), -1);
    EXPECT_EQ(master(1), 0x00010002u);
    EXPECT_EQ(Vag(VAG_CMD_SET_MASTER_VOL + 3, 0), -2);  // no core 3
    EXPECT_EQ(master(0), 0x12340567u);
    EXPECT_EQ(master(1), 0x00010002u);
    EXPECT_EQ(Vag(VAG_CMD_SET_EFFECT_VOL + 1, 0x01000200), -1);
    EXPECT_EQ(spu::GetCoreParam(0, spu::CoreParam::kEffectReturnLeft), 0x0100);
    EXPECT_EQ(spu::GetCoreParam(0, spu::CoreParam::kEffectReturnRight), 0x0200);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

SndDrvReverbParam Record(uint32_t mode, int16_t depth, uint16_t volume) {
  SndDrvReverbParam p;
  p.mode = mode;
  p.depth_left = depth;
  p.depth_right = int16_t(depth + 1);
  p.volume_left = volume;
  p.volume_right = uint16_t(volume + 1);
  p.delay = 3;
  p.feedback = 4;
  return p;
}

// The reverb's stages as the tick thread walks them, seen from the sound processor.
struct Stages {
  platform::Ticks effect_off = -1, effect_on = -1, volume = -1, status_clear = -1;
};

Stages Watch(uint16_t volume_left, int64_t usec) {
  Stages s;
  platform::Ticks start = platform::Now();
  platform::Ticks end = start + usec * platform::kTicksPerMicrosecond;
  while (platform::Now() < end) {
    WaitUs(1000);
    platform::Ticks t = platform::Now() - start;
    int on = spu::GetCoreAttr(0, spu::CoreAttr::kEffectEnable);
    if (s.effect_off < 0 && on == 0) s.effect_off = t;
    if (s.effect_off >= 0 && s.effect_on < 0 && on == 1) s.effect_on = t;
    if (s.volume < 0 && spu::GetCoreParam(0, spu::CoreParam::kEffectReturnLeft) == volume_left) s.volume = t;
    if (s.status_clear < 0 && (uint32_t(Vag(VAG_CMD_GET_STATUS)) & kVagReverbMask) == 0) s.status_clear = t;
  }
  return s;
}

TEST(VoicesrvSetup, ReverbChangeRunsItsStagesOverTheTicks) {
  Disc disc("reverb");
  auto r = srvtest::Run(disc, [] {
    Boot();
    Vag(VAG_CMD_INIT);
    SndDrvReverbParam a = Record(0x106, 0x1000, 0x2000);
    // Before the effect server is enabled the tick work is off: the change waits.
    EXPECT_EQ(VagBlock(VAG_CMD_SET_REVERB + 0, &a, 16), -1);
    EXPECT_EQ(uint32_t(Vag(VAG_CMD_GET_STATUS)) & kVagReverbMask, kVagReverbBusy);
    WaitUs(100'000);
    EXPECT_EQ(spu::GetEffectAttr(0).mode, 3);
    EXPECT_EQ(SeSq(SESQ_CMD_INIT | 0x8000), -1);
    EXPECT_EQ(SeSq(SESQ_CMD_ENABLE | 0x8000), -1);
    platform::Ticks t0 = platform::Now();
    // A second change while one runs is refused and changes nothing.
    SndDrvReverbParam b = Record(0x104, 0x0100, 0x0300);
    EXPECT_EQ(VagBlock(VAG_CMD_SET_REVERB + 1, &b, 16), -2);
    EXPECT_EQ(Vag(VAG_CMD_REVERB_DEFAULT), -2);
    Stages s = Watch(0x2000, 400'000);
    int64_t tick = kTickUs * platform::kTicksPerMicrosecond;
    (void)t0;
    // Stage 1 turns the effect off and sets mode and depths, stage 2 starts the clean of the
    // work area, stage 3 turns the effect on once the clean has ended, and the return volume
    // follows fifty ticks later: 53 ticks at least.
    EXPECT_GE(s.effect_off, 0);
    EXPECT_LE(s.effect_off, 2 * tick);
    EXPECT_GE(s.effect_on, 2 * tick);
    EXPECT_LE(s.effect_on, 8 * tick);
    EXPECT_GE(s.volume, s.effect_on + 49 * tick);
    EXPECT_LE(s.volume, s.effect_on + 51 * tick);
    EXPECT_GE(s.volume, 52 * tick);
    EXPECT_GE(s.status_clear, s.volume);
    spu::EffectAttr e = spu::GetEffectAttr(0);
    EXPECT_EQ(e.mode, 6);
    EXPECT_EQ(e.depth_left, 0x1000);
    EXPECT_EQ(e.depth_right, 0x1001);
    EXPECT_EQ(e.delay, 3);
    EXPECT_EQ(e.feedback, 4);
    EXPECT_EQ(spu::GetCoreParam(0, spu::CoreParam::kEffectReturnRight), 0x2001);

    // Flag 1 leaves the default record; REVERB_DEFAULT brings it back.
    EXPECT_EQ(VagBlock(VAG_CMD_SET_REVERB + 1, &b, 16), -1);
    Watch(0x0300, 300'000);
    EXPECT_EQ(spu::GetEffectAttr(0).mode, 4);
    EXPECT_EQ(Vag(VAG_CMD_REVERB_DEFAULT), -1);
    Watch(0x2000, 300'000);
    EXPECT_EQ(spu::GetEffectAttr(0).mode, 6);
    EXPECT_EQ(spu::GetCoreParam(0, spu::CoreParam::kEffectReturnLeft), 0x2000);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(VoicesrvSetup, DiscPathConversion) {
  struct Case {
    const char* in;
    const char* out;
    int result;
  };
  const std::vector<Case> cases = {
      {"cdrom0:\\ZEPT\\SOUND\\SE00.bd", "cdrom0:\\ZEPT\\SOUND\\SE00.BD;1", 1},
      {"cdrom0:/zept/sound/ivb/zp01s.ivb", "cdrom0:\\ZEPT\\SOUND\\IVB\\ZP01S.IVB;1", 1},
      {"cdrom0:\\A.IVB;1", "cdrom0:\\A.IVB;1", 1},
      {"host0:/music/a.ivb", "host0:/music/a.ivb", 0},
      {"CDROM0:\\a", "CDROM0:\\a", 0},
  };
  for (const Case& c : cases) {
    char buf[80] = {};
    std::strcpy(buf, c.in);
    EXPECT_EQ(_MakeISOName(buf, sizeof(buf)), c.result) << c.in;
    EXPECT_STREQ(buf, c.out);
  }
  EXPECT_EQ(_ChecngeISO(nullptr), -1);
  char tight[10] = "cdrom0:\\A";  // no room for ";1"
  EXPECT_EQ(_MakeISOName(tight, sizeof(tight)), -1);
  EXPECT_STREQ(tight, "cdrom0:\\A");
}

}  // namespace
