// tunesrv through remote calls from the main CPU: what the block-transfer input reads, traced
// sample by sample to the WAVE file, through the halves' refills, the end of the data, the
// loop modes and a stop; the channel checks, QUIT under a running transfer and INIT twice, and
// a buffer given up while the stream thread's refill read waits for the disc.
#include <gtest/gtest.h>

#include "iop/tunesrv/tunesrv.h"
#include "iop/tunesrv/tunesrv_internal.h"
#include "iop/voicesrv/tests/server_fixture.h"
#include "platform/core/hardware.h"
#include "platform/core/iop_kernel.h"
#include "platform/core/iop_memory.h"
#include "platform/spu/spu.h"
#include "tools/music/music_writer.h"

namespace {

using namespace tunesrv;
using srvtest::Disc;
using srvtest::WaitFor;
using srvtest::WaitUs;

sceSifClientData g_cd;

int32_t Cmd(uint32_t fno, uint32_t value = 0) { return srvtest::CallValue(&g_cd, fno, value); }

void Boot() {
  g_cd = sceSifClientData{};
  srvtest::LoadModule("LIBSD.IRX");
  srvtest::LoadModule("TUNESRV.IRX");
  srvtest::Bind(&g_cd, kTuneServer);
  Cmd(TUNE_CMD_SD_INIT);
}

// Frame i of a fixture: left i & 0x7fff, right its complement (negative), so that a sample
// names its frame and its side.
std::vector<uint8_t> Wave(uint32_t frames, uint16_t channels) {
  std::vector<int16_t> s;
  for (uint32_t i = 0; i < frames; ++i) {
    s.push_back(int16_t(i & 0x7fff));
    if (channels == 2) s.push_back(int16_t(~(i & 0x7fff)));
  }
  return music::MakeWave(s, channels, 48000);
}

// Sets channel 0 up as a client must and starts it: the reply of the open.
int32_t Start(uint32_t size, const char* path, uint32_t loop_mode = 0, uint32_t loop_start = 0, uint32_t loop_end = 0) {
  EXPECT_GT(Cmd(TUNE_CMD_INIT, size), 0);
  auto b = srvtest::NameBlock(path);
  int32_t open = srvtest::Call(&g_cd, TUNE_CMD_OPEN, b.data(), 64);
  Cmd(TUNE_CMD_SET_MODE, (open & 1) ? 0 : kTuneMono);
  if (loop_mode) {
    uint32_t w[4] = {loop_mode, loop_start, loop_end, 0};
    srvtest::Call(&g_cd, TUNE_CMD_SET_LOOP, w, 16);
  }
  Cmd(TUNE_CMD_SET_MASTER_VOL, 0x3fff3fff);
  Cmd(TUNE_CMD_SET_VOL_LATER, 0x3fff3fff);
  EXPECT_EQ(Cmd(TUNE_CMD_PRELOAD), 0);
  Cmd(TUNE_CMD_START);
  return open;
}

// The frame the input reads next, from the transfer area in I/O memory; -1 outside it, -2 for
// a sample on the wrong side.
int64_t FrameNow(bool mono) {
  const TuneChannel& c = Tune().ch[0];
  uint32_t status = spu::BlockTransferStatus(0);
  if (status == 0) return -1;
  uint32_t a = status & 0xffffff;
  if (a < c.buffer || a >= c.buffer + 2 * c.t) return -1;
  bool right = ((a - c.buffer) % 1024) >= 512;
  int16_t v = iop::Load<int16_t>(a & ~1u);
  if (mono) return v >= 0 ? v : -2;
  if (right != (v < 0)) return -2;
  return v >= 0 ? v : (~v) & 0x7fff;
}

struct Trace {
  std::vector<int64_t> frames;
  std::string fault;
};

// Follows the input for `usec`: each frame must be where the time since the first sample puts
// it (48000 a second), give or take two, with the play order given by `next` (the frame that
// follows a frame).
Trace Follow(int64_t usec, bool mono, const std::function<int64_t(int64_t)>& next) {
  Trace t;
  platform::Ticks end = platform::Now() + usec * platform::kTicksPerMicrosecond;
  platform::Ticks t0 = 0;
  int64_t expect_at = 0, expect = 0;
  while (platform::Now() < end && t.fault.empty()) {
    WaitUs(1000);
    int64_t f = FrameNow(mono);
    if (f == -1) continue;
    if (f == -2) {
      t.fault = "a sample on the wrong side";
      break;
    }
    if (t.frames.empty()) {
      t0 = platform::Now();
      expect_at = 0;
      expect = f;
    } else {
      int64_t steps = (platform::Now() - t0) / spu::kTicksPerSample;
      while (expect_at < steps) {
        expect = next(expect);
        ++expect_at;
      }
      bool ok = false;
      for (int64_t x = expect, i = 0; i < 3 && !ok; ++i, x = next(x)) ok = x == f;
      for (int64_t d = 1; d <= 2 && !ok; ++d) ok = next(f) == expect || (d == 2 && next(next(f)) == expect);
      if (!ok) t.fault = "frame " + std::to_string(f) + " where " + std::to_string(expect) + " should play";
    }
    t.frames.push_back(f);
  }
  return t;
}

TEST(Tunesrv, StereoPlaysThroughItsRefillsAndStopsTwoHalvesAfterTheEnd) {
  constexpr uint32_t kFrames = 20000;  // ends inside a half
  Disc disc("tune", {{"TUNE/SONG.WAV", Wave(kFrames, 2)}});
  auto r = srvtest::Run(disc, [&] {
    Boot();
    EXPECT_EQ(Cmd(TUNE_CMD_GET_STATUS), 0);  // a channel never set up
    EXPECT_EQ(Start(0x8000, "cdrom0:\\TUNE\\SONG.WAV;1"), int32_t(kFrames * 4 + 1));
    EXPECT_EQ(uint32_t(Cmd(TUNE_CMD_GET_STATUS)) & kTuneRunning, kTuneRunning);
    Trace t = Follow(300'000, false, [](int64_t f) { return f + 1; });
    EXPECT_EQ(t.fault, "");
    ASSERT_FALSE(t.frames.empty());
    EXPECT_LT(t.frames.front(), 1000);
    ASSERT_TRUE(WaitFor([] { return (uint32_t(Cmd(TUNE_CMD_GET_STATUS)) & kTuneEnd) != 0; }, 1'000'000));
    platform::Ticks end_seen = platform::Now();
    ASSERT_TRUE(WaitFor([] { return (uint32_t(Cmd(TUNE_CMD_GET_STATUS)) & kTuneRunning) == 0; }, 1'000'000));
    // Two more halves of 2048 frames played after the end was reached, then the stop.
    double halves = double(platform::Now() - end_seen) / double(2048 * spu::kTicksPerSample);
    EXPECT_GE(halves, 1.5);  // seen at the next status poll
    EXPECT_LE(halves, 3.1);
    EXPECT_EQ(spu::BlockTransferStatus(0), 0u);
    EXPECT_EQ(spu::GetCoreParam(0, spu::CoreParam::kInputLeft), 0);
    Cmd(TUNE_CMD_CLOSE);
    Cmd(TUNE_CMD_QUIT);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(Tunesrv, LoopModesContinueWithoutAGap) {
  constexpr uint32_t kFrames = 10000;  // the preload needs 8192; the end falls inside a half
  Disc disc("loops", {{"TUNE/LOOP.WAV", Wave(kFrames, 2)}, {"TUNE/POINTS.WAV", Wave(12000, 2)}});
  auto r = srvtest::Run(disc, [&] {
    Boot();
    // Mode 1: at the end of the data reading goes on from its start.
    Start(0x8000, "cdrom0:\\TUNE\\LOOP.WAV", 1);
    Trace t = Follow(400'000, false, [](int64_t f) { return (f + 1) % kFrames; });
    EXPECT_EQ(t.fault, "");
    int32_t status = Cmd(TUNE_CMD_GET_STATUS);
    EXPECT_EQ(Cmd(TUNE_CMD_STOP), status);  // STOP leaves the reply word
    EXPECT_NE(uint32_t(Cmd(TUNE_CMD_GET_STATUS)) & kTuneStopAsked, 0u);
    EXPECT_TRUE(WaitFor([] { return (uint32_t(Cmd(TUNE_CMD_GET_STATUS)) & kTuneRunning) == 0; }, 200'000));
    Cmd(TUNE_CMD_CLOSE);
    Cmd(TUNE_CMD_QUIT);
    // Mode 4: between loop points given in data bytes (frames 2048 to 9216).
    Start(0x8000, "cdrom0:\\TUNE\\POINTS.WAV", 4, 0x2000, 0x9000);
    Trace p = Follow(600'000, false, [](int64_t f) { return f + 1 == 9216 ? 2048 : f + 1; });
    EXPECT_EQ(p.fault, "");
    int wraps = 0;
    for (size_t i = 1; i < p.frames.size(); ++i) wraps += p.frames[i] < p.frames[i - 1];
    EXPECT_GE(wraps, 2);
    Cmd(TUNE_CMD_STOP);
    Cmd(TUNE_CMD_CLOSE);
    Cmd(TUNE_CMD_QUIT);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(Tunesrv, MonoFeedsBothSidesWithTheSameSamples) {
  Disc disc("mono", {{"TUNE/MONO.WAV", Wave(30000, 1)}});
  auto r = srvtest::Run(disc, [&] {
    Boot();
    EXPECT_EQ(Start(0x6000, "cdrom0:\\TUNE\\MONO.WAV"), 60000);  // bit 0 clear: mono
    const TuneChannel& c = Tune().ch[0];
    EXPECT_EQ(c.t, 0x2000u);
    EXPECT_EQ(c.f, 0x1000u);
    Trace t = Follow(200'000, true, [](int64_t f) { return f + 1; });
    EXPECT_EQ(t.fault, "");
    for (uint32_t u = 0; u < 2 * c.t / 1024; ++u)
      EXPECT_EQ(std::memcmp(iop::Translate(c.buffer + 1024 * u, 512), iop::Translate(c.buffer + 1024 * u + 512, 512), 512), 0);
    Cmd(TUNE_CMD_STOP);
    Cmd(TUNE_CMD_CLOSE);
    Cmd(TUNE_CMD_QUIT);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST(Tunesrv, ChannelsMemoryAndReplies) {
  Disc disc("chk", {{"TUNE/SONG.WAV", Wave(40000, 2)}});
  auto r = srvtest::Run(disc, [&] {
    Boot();
    uint32_t free0 = iop::QueryTotalFreeMemSize();
    for (uint32_t cmd : {TUNE_CMD_INIT, TUNE_CMD_QUIT, TUNE_CMD_OPEN, TUNE_CMD_START, TUNE_CMD_GET_STATUS,
                         TUNE_CMD_SET_MASTER_VOL, TUNE_CMD_SET_MODE})
      EXPECT_EQ(Cmd(cmd + 2, 0x1000), -2) << cmd;  // two channels only
    EXPECT_EQ(Cmd(0x0100), -2);                    // another number: the reply stays
    EXPECT_EQ(spu::GetCoreParam(0, spu::CoreParam::kMasterLeft), 0);
    int32_t thread = Cmd(TUNE_CMD_INIT, 0x8000);
    EXPECT_GT(thread, 0);
    EXPECT_EQ(Cmd(TUNE_CMD_INIT, 0x8000), thread);  // again: the buffer is replaced, not leaked
    uint32_t one = iop::QueryTotalFreeMemSize();
    EXPECT_EQ(Cmd(TUNE_CMD_INIT + 1, 0x4000), thread);
    EXPECT_EQ(Cmd(TUNE_CMD_QUIT + 1), thread);
    EXPECT_EQ(iop::QueryTotalFreeMemSize(), one);
    EXPECT_EQ(Cmd(TUNE_CMD_INIT + 1, 0x40000000), -1);  // no memory for it
    auto none = srvtest::NameBlock("cdrom0:\\TUNE\\NONE.WAV");
    EXPECT_EQ(srvtest::Call(&g_cd, TUNE_CMD_OPEN, none.data(), 64), -1);
    std::vector<uint8_t> unterminated(64, 'a');
    EXPECT_EQ(srvtest::Call(&g_cd, TUNE_CMD_OPEN, unterminated.data(), 64), -1);
    // QUIT of a running channel stops its transfer before the buffer goes.
    Cmd(TUNE_CMD_QUIT);
    Start(0x8000, "cdrom0:\\TUNE\\SONG.WAV");
    WaitUs(100'000);
    EXPECT_NE(spu::BlockTransferStatus(0), 0u);
    Cmd(TUNE_CMD_QUIT);
    EXPECT_EQ(spu::BlockTransferStatus(0), 0u);
    Cmd(TUNE_CMD_CLOSE);
    WaitUs(100'000);
    EXPECT_EQ(iop::QueryTotalFreeMemSize(), free0);
    EXPECT_LT(Tune().thread, 0);  // the last QUIT ended the stream thread
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// The stream thread waits only for its semaphore and, inside a refill read, for the disc.
bool StreamThreadReading() {
  iop::ThreadInfo info;
  int thread = Tune().thread;
  return thread > 0 && iop::ReferThreadStatus(thread, &info) == iop::THS_WAIT && info.wait_type == iop::kWaitDelay;
}

// A second INIT or a QUIT of a streaming channel frees its buffer; a refill read of the stream
// thread that waits for the disc at that moment must not land in the freed memory afterwards,
// when the allocator may have given it to anyone.
TEST(Tunesrv, ABufferGivenUpDuringARefillReadIsNotWrittenAfterwards) {
  struct Case {
    const char* what;
    bool quit;
  };
  const Case kCases[] = {{"INIT again with a smaller buffer", false}, {"QUIT while channel 1 keeps the thread", true}};
  Disc disc("freed", {{"TUNE/SONG.WAV", Wave(200000, 2)}});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    auto r = srvtest::Run(disc, [&] {
      Boot();
      if (c.quit) {
        EXPECT_GT(Cmd(TUNE_CMD_INIT + 1, 0x1000), 0);
      }
      Start(0x8000, "cdrom0:\\TUNE\\SONG.WAV");
      const uint32_t old = Tune().ch[0].buffer, old_size = Tune().ch[0].size;
      ASSERT_NE(old, 0u);
      ASSERT_TRUE(WaitFor(StreamThreadReading, 500'000)) << c.what;
      if (c.quit) {
        Cmd(TUNE_CMD_QUIT);
      } else {
        EXPECT_GT(Cmd(TUNE_CMD_INIT, 0x1000), 0);
      }
      // Every byte of the old buffer outside the channels' buffers now is nobody's: marked, it
      // stays as marked.
      auto owned = [](uint32_t a) {
        for (const TuneChannel& ch : Tune().ch)
          if (ch.buffer != 0 && a >= ch.buffer && a < ch.buffer + ch.size) return true;
        return false;
      };
      std::vector<uint32_t> marked;
      for (uint32_t a = old; a < old + old_size; ++a) {
        if (owned(a)) continue;
        iop::Translate(a, 1)[0] = 0xa5;
        marked.push_back(a);
      }
      ASSERT_FALSE(marked.empty());
      WaitUs(20'000);
      size_t changed = 0;
      for (uint32_t a : marked) changed += iop::Translate(a, 1)[0] != 0xa5;
      EXPECT_EQ(changed, 0u) << c.what;
      EXPECT_EQ(spu::BlockTransferStatus(0), 0u) << c.what;
      Cmd(TUNE_CMD_CLOSE);
      Cmd(TUNE_CMD_QUIT);
      if (c.quit) Cmd(TUNE_CMD_QUIT + 1);
    });
    EXPECT_EQ(r.end, platform::RunEnd::kReturned) << c.what << ": " << r.message;
  }
}

}  // namespace
