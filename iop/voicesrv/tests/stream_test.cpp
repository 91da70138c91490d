// The stream server through remote calls: what the two stream voices play, traced block by
// block to the IVB file, over the ring's refills, the final chunk and the end; starts, stops,
// stop-direct, close and the open's checks.
#include <gtest/gtest.h>

#include "iop/voicesrv/tests/voicesrv_client.h"
#include "platform/core/console.h"
#include "platform/core/hardware.h"
#include "platform/disc/drive.h"
#include "platform/sound/libsd.h"

namespace {

using namespace vstest;
using srvtest::Disc;
using srvtest::WaitFor;
using srvtest::WaitUs;
using namespace voicesrv;

constexpr const char* kPath = "cdrom0:\\ZEPT\\SOUND\\IVB\\TRACK.IVB";
constexpr const char* kFile = "ZEPT/SOUND/IVB/TRACK.IVB";
constexpr uint32_t kLeftRing = 0x5010, kRightRing = 0x9010, kRing = 0x4000;

void StartServers() {
  Boot();
  ASSERT_EQ(Vag(VAG_CMD_INIT | 0x8000), -1);
  ASSERT_EQ(Vag(VAG_CMD_SET_MASTER_VOL + 2, 0x3fff3fff), -1);
  ASSERT_EQ(Vag(VAG_CMD_SET_VOL_LATER, 0x3fff3fff), -1);
}

uint8_t FlagAt(uint32_t spu_addr) {
  uint8_t b[16];
  spu::ReadMemory(spu_addr, b, 16);
  return b[1];
}

// What the stream voices played, sampled every 2 ms (or at the next event) while the left one
// was audible. Each sample's block must be the file's block at the place that the time since
// the first sample gives (a voice plays 28 samples a block at 48 kHz), give or take a block.
struct Trace {
  std::vector<uint32_t> ids;
  std::string fault;
};

Trace Follow(int64_t usec, uint32_t blocks, bool loop) {
  Trace t;
  platform::Ticks end = platform::Now() + usec * platform::kTicksPerMicrosecond;
  platform::Ticks t0 = 0;
  int64_t first = 0, unwrapped = 0;
  constexpr int64_t kTicksPerBlock = int64_t(spu::kTicksPerSample) * 28;
  while (platform::Now() < end && t.fault.empty()) {
    WaitUs(2000);
    if (!spu::VoicePlaying(1, 22) || spu::GetVoiceParam(1, 22, spu::VoiceParam::kVolumeLeft) == 0) continue;
    uint32_t l = spu::GetVoiceAddr(1, 22, spu::VoiceAddr::kCurrent);
    uint32_t r = spu::GetVoiceAddr(1, 23, spu::VoiceAddr::kCurrent);
    if (l - kLeftRing >= kRing || r - kRightRing != l - kLeftRing) {
      t.fault = "voices out of their rings or out of step";
      break;
    }
    BlockId a = ReadId(l), b = ReadId(r);
    if (!a.valid || !b.valid || a.channel != 0 || b.channel != 1 || a.index != b.index) {
      t.fault = "a block that is not the file's, or channels apart, at ring offset " + std::to_string(l - kLeftRing);
      break;
    }
    if (t.ids.empty()) {
      t0 = platform::Now();
      first = unwrapped = a.index;
    } else {
      uint32_t prev = t.ids.back();
      if (a.index < prev) {
        if (!loop) {
          t.fault = "back from block " + std::to_string(prev) + " to " + std::to_string(a.index);
          break;
        }
        unwrapped += int64_t(a.index) + blocks - prev;
      } else {
        unwrapped += int64_t(a.index) - prev;
      }
      int64_t expected = first + (platform::Now() - t0) / kTicksPerBlock;
      if (unwrapped < expected - 1 || unwrapped > expected + 1)
        t.fault = "block " + std::to_string(a.index) + " where " + std::to_string(expected % blocks) + " should play";
    }
    t.ids.push_back(a.index);
  }
  return t;
}

TEST(VoicesrvStream, PlayOnceFollowsTheFileThroughEveryRefillAndEndsIdle) {
  constexpr uint32_t kSize = 0x10000;  // two I/O buffers a channel
  Disc disc("once", {{kFile, IdIvb(kSize)}});
  auto r = srvtest::Run(disc, [&] {
    StartServers();
    ASSERT_EQ(Open("cdrom0:/zept/sound/ivb/track.ivb"), int32_t(kSize));  // converted to the disc's form
    EXPECT_EQ(spu::GetVoiceParam(1, 22, spu::VoiceParam::kPitch), 0x1000);
    EXPECT_EQ(spu::GetVoiceParam(1, 22, spu::VoiceParam::kAdsr1), 0x000f);
    EXPECT_EQ(spu::GetVoiceParam(1, 23, spu::VoiceParam::kAdsr2), 0x1fc0);
    EXPECT_EQ(spu::GetVoiceAddr(1, 23, spu::VoiceAddr::kStart), kRightRing);
    EXPECT_EQ(Vag(VAG_CMD_START | 0x8000), -1);
    ASSERT_TRUE(WaitFor([] { return State() == VAG_STATUS_RUNNING; }, 100000));
    // The preload: the first 0x4000 bytes of each channel, one loop over the ring.
    EXPECT_EQ(ReadId(kLeftRing).index, 0u);
    EXPECT_EQ(FlagAt(kLeftRing), 6);
    EXPECT_EQ(FlagAt(kLeftRing + 16), 2);
    EXPECT_EQ(ReadId(kRightRing + kRing - 16).index, kRing / 16 - 1);
    EXPECT_EQ(FlagAt(kRightRing + kRing - 16), 3);
    EXPECT_TRUE(spu::VoicePlaying(1, 22) && spu::VoicePlaying(1, 23));
    EXPECT_EQ(spu::GetVoiceParam(1, 22, spu::VoiceParam::kVolumeLeft), 0x3fff);
    EXPECT_EQ(spu::GetVoiceParam(1, 22, spu::VoiceParam::kVolumeRight), 0);
    EXPECT_EQ(spu::GetVoiceParam(1, 23, spu::VoiceParam::kVolumeRight), 0x3fff);

    Trace t = Follow(3'000'000, kSize / 16, false);
    EXPECT_EQ(t.fault, "");
    ASSERT_FALSE(t.ids.empty());
    EXPECT_LT(t.ids.front(), 16u);
    // Play-once mutes when the last chunk has gone to the ring: the last two halves are not heard.
    EXPECT_GE(t.ids.back(), kSize / 16 - 2 * 512 - 16);
    EXPECT_TRUE(WaitFor([] { return State() == VAG_STATUS_IDLE; }, 2'000'000));
    WaitUs(50'000);
    EXPECT_FALSE(spu::VoicePlaying(1, 22));
    EXPECT_FALSE(spu::VoicePlaying(1, 23));
    // Rewound at the end: the next start plays from the top again.
    EXPECT_EQ(Vag(VAG_CMD_START), -1);
    ASSERT_TRUE(WaitFor([] { return State() == VAG_STATUS_RUNNING; }, 100000));
    Trace again = Follow(200'000, kSize / 16, false);
    EXPECT_EQ(again.fault, "");
    ASSERT_FALSE(again.ids.empty());
    EXPECT_LT(again.ids.front(), 16u);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(VoicesrvStream, LoopedFileWithAShortLastChunkWrapsWithoutAGap) {
  constexpr uint32_t kSize = 0x9000;  // the final load reads 0x1000 and wraps 0x7000 from the start
  Disc disc("loop", {{kFile, IdIvb(kSize)}});
  auto r = srvtest::Run(disc, [&] {
    StartServers();
    ASSERT_EQ(Open(kPath), int32_t(kSize));
    EXPECT_EQ(Vag(VAG_CMD_START_LOOP | 0x8000), -1);
    ASSERT_TRUE(WaitFor([] { return State() == VAG_STATUS_RUNNING; }, 100000));
    Trace t = Follow(3'000'000, kSize / 16, true);  // more than two rounds of the file
    EXPECT_EQ(t.fault, "");
    int wraps = 0;
    for (size_t i = 1; i < t.ids.size(); ++i) wraps += t.ids[i] < t.ids[i - 1];
    EXPECT_GE(wraps, 2);
    EXPECT_EQ(State(), VAG_STATUS_RUNNING);
    EXPECT_EQ(Vag(VAG_CMD_STOP), -1);
    EXPECT_EQ(spu::GetVoiceParam(1, 22, spu::VoiceParam::kVolumeLeft), 0);  // muted at once
    EXPECT_TRUE(WaitFor([] { return State() == VAG_STATUS_IDLE; }, 1'000'000));
    EXPECT_EQ(Vag(VAG_CMD_CLOSE), -1);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// Channels of at most one I/O buffer are read whole by the open and end at the first refill.
TEST(VoicesrvStream, ShortChannelsPlayOnceAndEnd) {
  for (uint32_t size : {0x1000u, 0x8000u}) {
    SCOPED_TRACE(size);
    Disc disc("short", {{kFile, IdIvb(size)}});
    auto r = srvtest::Run(disc, [&] {
      StartServers();
      ASSERT_EQ(Open(kPath), int32_t(size));
      EXPECT_EQ(Vag(VAG_CMD_START), -1);
      ASSERT_TRUE(WaitFor([] { return State() == VAG_STATUS_RUNNING; }, 100000));
      // Past the data the ring holds silence, not the other channel.
      if (size < 0x4000) {
        EXPECT_EQ(ReadId(kLeftRing + size - 16).index, size / 16 - 1);
        EXPECT_FALSE(ReadId(kLeftRing + size + 16).valid);
      }
      EXPECT_TRUE(WaitFor([] { return State() == VAG_STATUS_IDLE; }, 1'500'000));
    });
    EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  }
}

TEST(VoicesrvStream, StopDirectWhileIdleDoesNotEndTheNextStart) {
  Disc disc("direct", {{kFile, IdIvb(0x10000)}});
  auto r = srvtest::Run(disc, [&] {
    StartServers();
    EXPECT_EQ(Vag(VAG_CMD_STOP_DIRECT | 0x8000), -1);  // the racer sends it before every close
    ASSERT_EQ(Open(kPath), 0x10000);
    EXPECT_EQ(Vag(VAG_CMD_START_LOOP), -1);
    ASSERT_TRUE(WaitFor([] { return State() == VAG_STATUS_RUNNING; }, 100000));
    WaitUs(400'000);
    EXPECT_EQ(State(), VAG_STATUS_RUNNING);
    // Stop-direct while playing: idle at the next wake-up, voices off.
    EXPECT_EQ(Vag(VAG_CMD_STOP_DIRECT), -1);
    EXPECT_TRUE(WaitFor([] { return State() == VAG_STATUS_IDLE; }, 400'000));
    WaitUs(50'000);
    EXPECT_FALSE(spu::VoicePlaying(1, 22));
    EXPECT_EQ(Vag(VAG_CMD_CLOSE), -1);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(VoicesrvStream, CommandsRefusedInTheWrongState) {
  Disc disc("states", {{kFile, IdIvb(0x10000)}, {"ZEPT/SOUND/IVB/OTHER.IVB", IdIvb(0x2000)}});
  auto r = srvtest::Run(disc, [&] {
    StartServers();
    EXPECT_EQ(Vag(VAG_CMD_START), -2);  // no file
    EXPECT_EQ(Vag(VAG_CMD_STOP), -2);
    EXPECT_EQ(Vag(VAG_CMD_PAUSE), -2);
    EXPECT_EQ(Vag(VAG_CMD_REWIND), -2);
    ASSERT_EQ(Open(kPath), 0x10000);
    EXPECT_EQ(Open("cdrom0:\\ZEPT\\SOUND\\IVB\\OTHER.IVB"), 0);  // already open: untouched
    EXPECT_EQ(Vag(VAG_CMD_REWIND), -1);                            // rewound already
    EXPECT_EQ(Vag(VAG_CMD_START_LOOP), -1);
    ASSERT_TRUE(WaitFor([] { return State() == VAG_STATUS_RUNNING; }, 100000));
    EXPECT_EQ(Vag(VAG_CMD_START), -2);  // not idle
    EXPECT_EQ(Vag(VAG_CMD_CLOSE), -2);  // running
    WaitUs(300'000);
    EXPECT_EQ(State(), VAG_STATUS_RUNNING);  // the refused start left the stream playing
    EXPECT_EQ(Vag(VAG_CMD_PAUSE), -1);
    EXPECT_TRUE(WaitFor([] { return State() == VAG_STATUS_IDLE; }, 1'000'000));
    EXPECT_EQ(Vag(VAG_CMD_CLOSE | 0x8000), -1);
    // The descriptor went with the close: another file opens.
    EXPECT_EQ(Open("cdrom0:\\ZEPT\\SOUND\\IVB\\OTHER.IVB"), 0x2000);
    EXPECT_EQ(Vag(VAG_CMD_CLOSE), -1);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(VoicesrvStream, OpenRefusesWhatItCannotPlay) {
  auto not_ivb = IdIvb(0x1000);
  not_ivb[3] = 'X';
  auto huge = IdIvb(0x1000);
  huge[4] = 0x00, huge[5] = 0x00, huge[6] = 0x01;  // 64 KB a channel claimed, 4 KB there
  Disc disc("open", {{"ZEPT/SOUND/IVB/BAD.IVB", not_ivb}, {"ZEPT/SOUND/IVB/CUT.IVB", huge},
                     {"ZEPT/SOUND/IVB/TINY.IVB", {'B', 'V', 'I'}}});
  auto r = srvtest::Run(disc, [&] {
    StartServers();
    struct Case {
      std::string path;
      const char* message;
    };
    for (const Case& c : std::vector<Case>{{"cdrom0:\\ZEPT\\SOUND\\IVB\\BAD.IVB", "Not IVB File"},
                                           {"cdrom0:\\ZEPT\\SOUND\\IVB\\NONE.IVB", "OpenError"},
                                           {"cdrom0:\\ZEPT\\SOUND\\IVB\\CUT.IVB", "ReadError"},
                                           {"cdrom0:\\ZEPT\\SOUND\\IVB\\TINY.IVB", ""}}) {
      SCOPED_TRACE(c.path);
      platform::ClearConsoleLog();
      EXPECT_EQ(Open(c.path), -2);
      EXPECT_NE(platform::ConsoleLog().find(c.message), std::string::npos) << platform::ConsoleLog();
      EXPECT_EQ(Vag(VAG_CMD_START), -2);  // no file stayed open
    }
    // A path field without its NUL is refused, not read past.
    std::vector<uint8_t> full(64, 'A');
    EXPECT_EQ(VagBlock(VAG_CMD_OPEN, full.data(), 64), -2);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(VoicesrvStream, SampleRateGivesThePitch) {
  struct Case {
    uint32_t rate;
    uint16_t pitch;
  };
  const std::vector<Case> cases = {{22050, 0x780}, {24000, 0x800}, {44100, 0xeaa}, {48000, 0x1000}, {32000, 0x1000}};
  Disc disc("rates");
  for (const Case& c : cases) disc.Add("ZEPT/SOUND/IVB/R" + std::to_string(c.rate) + ".IVB", IdIvb(0x1000, c.rate));
  auto r = srvtest::Run(disc, [&] {
    StartServers();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.rate);
      ASSERT_EQ(Open("cdrom0:\\ZEPT\\SOUND\\IVB\\R" + std::to_string(c.rate) + ".IVB"), 0x1000);
      EXPECT_EQ(spu::GetVoiceParam(1, 22, spu::VoiceParam::kPitch), c.pitch);
      EXPECT_EQ(spu::GetVoiceParam(1, 23, spu::VoiceParam::kPitch), c.pitch);
      EXPECT_EQ(Vag(VAG_CMD_CLOSE), -1);
    }
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  // The header stores the rate big-endian: 00 00 AC 44 is 44100.
  auto file = IdIvb(0x10, 44100);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 8, file.begin() + 12), (std::vector<uint8_t>{0, 0, 0xac, 0x44}));
}

TEST(VoicesrvStream, SetVoiceBindsAVoiceOfCoreOneWithinRange) {
  Disc disc("voice");
  auto r = srvtest::Run(disc, [&] {
    StartServers();
    EXPECT_EQ(Vag(VAG_CMD_SET_VOICE + 0, 5), -1);
    EXPECT_EQ(spu::GetVoiceAddr(1, 5, spu::VoiceAddr::kStart), kLeftRing);
    EXPECT_EQ(spu::GetVoiceParam(1, 5, spu::VoiceParam::kAdsr2), 0x1fc0);
    EXPECT_EQ(Vag(VAG_CMD_SET_VOICE + 1, 23), -1);
    EXPECT_EQ(Vag(VAG_CMD_SET_VOICE + 2, 7), -2);   // two channels only
    EXPECT_EQ(Vag(VAG_CMD_SET_VOICE + 0, 24), -2);  // 24 voices a core
    EXPECT_EQ(spu::GetVoiceParam(1, 7, spu::VoiceParam::kAdsr2), 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(VoicesrvStream, ReadErrorWhilePlayingMutesReopensAndGoesOn) {
  Disc disc("tray", {{kFile, IdIvb(0x20000)}});
  auto r = srvtest::Run(disc, [&] {
    StartServers();
    ASSERT_EQ(Open(kPath), 0x20000);
    EXPECT_EQ(Vag(VAG_CMD_START_LOOP), -1);
    ASSERT_TRUE(WaitFor([] { return State() == VAG_STATUS_RUNNING; }, 100000));
    platform::ClearConsoleLog();
    disc::FailReads(1);
    Trace t = Follow(2'500'000, 0x20000 / 16, true);
    EXPECT_EQ(t.fault, "");
    EXPECT_NE(platform::ConsoleLog().find("_Vag_Read : Read Error"), std::string::npos);
    EXPECT_EQ(State(), VAG_STATUS_RUNNING);
    EXPECT_EQ(spu::GetVoiceParam(1, 22, spu::VoiceParam::kVolumeLeft), 0x3fff);  // the volume came back
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

}  // namespace
