// The sound kit as the shooter drives it: the modules loaded from the disc, the command packets
// through the remote sound library, and the stream player under the stream-control client's
// commands (transfer collection, completion poll, stop sequence), with the music reaching the
// sound processor's mix.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <numbers>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/iop_memory.h"
#include "platform/core/memory.h"
#include "platform/disc/drive.h"
#include "platform/sif/dma.h"
#include "platform/sif/modules.h"
#include "platform/sif/rpc.h"
#include "platform/sound/libsd.h"
#include "platform/sound/modules.h"
#include "platform/sound/sdr.h"
#include "platform/sound/soundkit.h"
#include "platform/sound/synth.h"
#include "platform/sound/tests/sound_test_util.h"
#include "platform/spu/spu.h"
#include "tools/adpcm/adpcm_encoder.h"

namespace {

using sound_test::RunOnEe;
using sound_test::WaitFrame;

const char* const kModules[] = {"LIBSD", "SDRDRV", "MODHSYN", "STRADPCM", "SKSOUND",
                                "SKSADPCM", "MODSESQ", "SKHSYNTH", "SKSESQ"};

// The suite builds one small disc tree in the temporary directory and every test mounts it afresh,
// so root_ must outlive all tests of the suite.
class SoundKitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time from sharing, and deleting,
    // one another's tree.
    root_ = new std::string((fs::temp_directory_path() / ("sound_kit_" + std::to_string(::getpid()))).string());
    fs::create_directories(fs::path(*root_) / "MODULES");
    for (const char* m : kModules) std::ofstream(fs::path(*root_) / "MODULES" / (std::string(m) + ".IRX")) << "irx";
    sound::RegisterModules();
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*root_);
    delete root_;
  }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(disc::Mount(*root_, &error)) << error;
    sound::RecordCalls(true);
    sound::ClearCalls();
  }
  void TearDown() override { disc::Unmount(); }
  static std::string* root_;
};
std::string* SoundKitTest::root_ = nullptr;

// Loads each module by its disc path, for instance cdrom0:\MODULES\LIBSD.IRX;1, and takes a result
// below 1 as failure. A failed ASSERT leaves this function only; the calling test body carries on.
void LoadSoundModules() {
  for (const char* m : kModules) {
    std::string path = std::string("cdrom0:\\MODULES\\") + m + ".IRX;1";
    ASSERT_GE(sceSifLoadModule(path.c_str(), 0, nullptr), 1) << path;
  }
}

// ---- The client's packet senders ----------------------------------------------------------------

uint32_t* g_packet = nullptr;

// Sends one command as a 64-byte packet: module in word 0, function in word 1, arguments from word
// 2, so at most 14 arguments fit. Returns what the remote call returns.
int Packet(uint32_t module, uint32_t function, std::vector<int32_t> args) {
  if (!g_packet) g_packet = static_cast<uint32_t*>(ee::Memalign(64, 64));
  // The buffer is reused, so arguments left by a longer packet are cleared first.
  std::memset(g_packet, 0, 64);
  g_packet[0] = module;
  g_packet[1] = function;
  for (size_t i = 0; i < args.size(); ++i) g_packet[2 + i] = uint32_t(args[i]);
  return sceSdRemote(1, kSdrUserCommand, g_packet, 64);
}

// ---- The stream-control client, as the shooter's sound layer runs it ---------------------------

constexpr int kChunk = 24576;

// Client-side state of one stream port. state goes from 0 to 20 when 0xe5 succeeds, to 30 when a
// poll's reply holds zero at byte 16, and back to 0 at the next 0xec or 0xee with no transfer
// pending. running and stopped hold one bit per track.
struct PortRecord {
  int state = 0;
  uint32_t running = 0, stopped = 0;
  int pending = 0;
  uint32_t dma = 0;
  sceSifDmaData list[32];
};

// block is the request and keeps its track and status records from one command to the next; reply
// is overwritten by each call that is sent.
struct Client {
  sceSifClientData cd;
  uint8_t* block = nullptr;
  uint8_t* reply = nullptr;
  PortRecord port;
  std::vector<uint32_t> polls;  // poll results sent with 0xed
};

uint32_t W(const uint8_t* b, int off) {
  uint32_t v;
  std::memcpy(&v, b + off, 4);
  return v;
}
void PutW(uint8_t* b, int off, uint32_t v) { std::memcpy(b + off, &v, 4); }
void PutH(uint8_t* b, int off, uint16_t v) { std::memcpy(b + off, &v, 2); }
uint8_t* Track(uint8_t* b, int i) { return b + sound::kTrackRecordOffset + i * sound::kTrackRecordBytes; }
uint8_t* Status(uint8_t* b, int i) { return b + sound::kStatusRecordOffset + i * sound::kStatusRecordBytes; }

// Runs one command in three steps: bring the block up to date, send it whole by remote call, then
// take over the parts of the reply the command needs. Returns the reply's first word, or -299 when
// the client refuses the command itself; nothing is sent then and reply keeps its earlier
// contents.
int StreamCommand(Client& c, int portno, int cmd, uint32_t arg) {
  PortRecord& p = c.port;
  uint8_t* b = c.block;
  uint32_t poll = 0;
  int count = 0;
  switch (cmd) {
    case 0xe0:
      for (int i = 0; i < 8; ++i) {
        std::memset(Track(b, i), 0, sound::kTrackRecordBytes);
        // State 255 marks a track that has not been set up.
        PutW(Track(b, i), 0, 255);
        std::memset(Status(b, i), 0, sound::kStatusRecordBytes);
      }
      break;
    case 0xec:
    case 0xee:
      // New transfers are gathered only while the port runs, none is in flight and byte 20 of the
      // block is zero. One batch has one transfer id, so a second batch must wait for the first.
      if (p.state == 20 && p.pending == 0 && W(b, 20) == 0) {
        for (int i = 0; i < 8; ++i) {
          uint32_t st = W(Track(b, i), 0);
          uint8_t* s = Status(b, i);
          if ((st == 11 || st == 22 || st == 30 || st == 31) && W(s, 8) && W(s, 12) && !(W(s, 0) & sound::kStatusTaken)) {
            p.list[count] = sceSifDmaData{W(s, 4), W(Track(b, i), 44), int32_t(W(s, 8)), 0};
            ++count;
            // Marked before the transfer starts, so the next update does not queue the same chunk
            // twice.
            PutW(s, 0, W(s, 0) | sound::kStatusTaken);
          }
        }
      } else if (p.state == 30 && p.pending == 0) {
        p.state = 0;
      }
      break;
    case 0xed:
      if (p.state == 20) {
        // A negative status means the transfer has ended. The poll value goes to the player: 1 for
        // a transfer just finished, 2 for none in flight, 0 while one still runs, and 3 for a port
        // in state 30 with nothing left in flight.
        if (p.pending && sceSifDmaStat(p.dma) < 0) {
          p.pending = 0;
          poll = 1;
        } else if (!p.pending) {
          poll = 2;
        }
      } else if (p.state == 30) {
        if (p.pending && sceSifDmaStat(p.dma) < 0) {
          p.pending = 0;
          for (int i = 0; i < 8; ++i)
            if (p.running >> i & 1) std::memset(Status(b, i), 0, sound::kStatusRecordBytes);
        }
        if (!p.pending) poll = 3;
      }
      c.polls.push_back(poll);
      break;
    case 0xe5:
      // Any overlap refuses the start: with tracks 0 and 1 running (mask 3), arg 2 returns -299.
      if (arg & p.running) return -299;
      break;
    case 0x01:
    case 0x07:
    case 0x81:
    case 0x89:
      // These commands carry their track mask at byte 16. For 0xe5 and 0xef arg only serves the
      // client's own running and stopped masks.
      PutW(b, 16, arg);
      break;
    case 0xef:
      if (p.state != 20) return -299;
      break;
    default:
      break;
  }
  PutW(b, 0, 0x6000000);
  PutW(b, 4, 2);
  PutW(b, 8, uint32_t(portno));
  // The poll value shares the word with the command: 0xed with poll 1 is sent as 0x100ed.
  PutW(b, 12, uint32_t(cmd) | poll << 16);
  EXPECT_EQ(sceSifCallRpc(&c.cd, sound::kStreamFunction, kSifRpcWait, b, sound::kStreamBlockBytes, c.reply,
                          sound::kStreamBlockBytes, nullptr, nullptr), 0);
  int result = int(W(c.reply, 0));
  switch (cmd) {
    case 0xe1:
      std::memcpy(b, c.reply, 960);
      break;
    case 0xe5:
      if (result == 0) {
        // Only the states are taken over, which keeps buffer addresses and sizes as the client has
        // them in the block.
        for (int i = 0; i < 8; ++i) PutW(Track(b, i), 0, W(Track(c.reply, i), 0));
        p.state = 20;
        p.running |= arg;
      }
      break;
    case 0xec:
    case 0xee:
      if (count) {
        // Queued after the player has answered this command; a later 0xed reports the finished
        // transfer.
        p.dma = sceSifSetDma(p.list, count);
        ++p.pending;
      }
      break;
    case 0xed:
      for (int i = 0; i < 8; ++i) {
        uint8_t* s = Status(b, i);
        if (W(s, 0) & sound::kStatusTaken) PutW(s, 0, W(s, 0) | sound::kStatusDone);
      }
      // Stopped tracks leave the running mask at the next poll, not when 0xef is answered.
      p.running &= ~p.stopped;
      if (W(c.reply, 16) == 0) p.state = 30;
      break;
    case 0xef:
      if (result == 0) p.stopped |= arg;
      break;
    default:
      break;
  }
  return result;
}

int TrackState(const Client& c, int i) { return int(W(c.reply + sound::kTrackRecordOffset + i * sound::kTrackRecordBytes, 0)); }

// A stereo ADPCM stream of `chunks` chunks per channel: a 375 Hz tone on the left channel, a
// 750 Hz one on the right.
std::vector<uint8_t> Tone(int hz, int chunks) {
  // Each 16-byte block holds 28 samples, so a 24576-byte chunk is 1536 blocks or 43008 samples; 12
  // chunks make 516096 samples, 10.75 seconds at 48000 a second.
  size_t samples = size_t(chunks) * kChunk / 16 * 28;
  std::vector<int16_t> pcm(samples);
  for (size_t i = 0; i < samples; ++i) pcm[i] = int16_t(8000 * std::sin(2 * std::numbers::pi * hz * double(i) / 48000.0));
  return adpcm::Encode(pcm.data(), pcm.size());
}

// Zero crossings per second of a stretch of samples.
double Crossings(const std::vector<int16_t>& s, size_t from, size_t n) {
  // A sine changes sign twice per cycle, so 375 Hz counts about 750 a second; zero counts as
  // positive.
  int count = 0;
  for (size_t i = from + 1; i < from + n; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++count;
  return count * 48000.0 / double(n);
}

TEST_F(SoundKitTest, PacketsRegisterHandlesAndPlayEffects) {
  std::vector<int> r;
  auto run = RunOnEe([&] {
    LoadSoundModules();
    ASSERT_EQ(sceSdRemoteInit(), 0);
    r.push_back(Packet(0x0000000, 2, {0, 143, 0, 0, 0}));
    r.push_back(Packet(0x0000000, 2, {3, 131, 261, 0, 0}));
    // A bank body copied into sound memory by the kit's transfer.
    uint32_t iop_block = sceSifAllocIopHeap(4096);
    std::memset(iop::HostPtr<uint8_t>(iop_block), 0x42, 4096);
    r.push_back(Packet(0x0000000, 10, {1, int32_t(iop_block), 0x30000, 4096}));
    r.push_back(Packet(0x0000000, 10, {1, int32_t(iop_block), 0x1fff00, 4096}));  // past sound memory
    // Each handle feeds a later packet: the synthesizer into its port, then port and sequence into
    // the bank that the effect is started on.
    int synth = Packet(0x1000000, 0, {3, -1, 0x100000, 0x800, 0x30000, 4096, 0});
    int synth_port = Packet(0x1000000, 0, {5, -1, synth, 0});
    int seq = Packet(0x4000000, 0, {0, -1, 0x101000, 0x400});
    int bank = Packet(0x4000000, 0, {5, synth_port, seq});
    r.push_back(synth);
    r.push_back(synth_port);
    r.push_back(seq);
    r.push_back(bank);
    r.push_back(Packet(0x4000000, 2, {bank, 0, 10, 0, 7}));
    r.push_back(Packet(0x4000000, 2, {-1, 0, 10, 0, 8}));  // a bank that failed to load
    int handle = Packet(0x6000000, 0, {10, -1});
    r.push_back(handle);
    r.push_back(Packet(0x6000000, 0, {5, -1, handle}));
    r.push_back(Packet(0x6000000, 0, {5, -1, handle}));
    r.push_back(Packet(0x6000000, 0, {5, -1, handle}));
    r.push_back(Packet(0x7000000, 0, {}));
    uint8_t body[16];
    // The last 16 of the 4096 bytes; finding 0x42 in the final one shows the transfer ran to its
    // full length.
    spu::ReadMemory(0x30000 + 4080, body, 16);
    r.push_back(body[15]);
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  std::vector<int> want = {0, 0, 0, -1, 1, 2, 1, 1, 0, -1, 1, 0, 1, -1, -1, 0x42};
  EXPECT_EQ(r, want);
  // Effect 7 sounds until stopped, on the bank's port.
  auto effects = sound::SoundingEffects();
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].effect_id, 7u);
  EXPECT_EQ(effects[0].program, 7);
  EXPECT_EQ(sound::CallsOf("sk", 0x0000002).size(), 2u);
}

// The whole stream sequence: set-up, start, play, the player asking for data, stop.
TEST_F(SoundKitTest, StreamPlayerFollowsTheClientsCommands) {
  const int kChunks = 12;
  std::vector<uint8_t> left = Tone(375, kChunks), right = Tone(750, kChunks);
  sound_test::Capture cap;
  std::vector<int> states;
  std::vector<int> results;
  int waits = 0, stop_polls = 0, ports_after_stop = -1, port_idle = -1;
  platform::Ticks play_time = 0;
  sound::TrackView tv0, tv1;
  auto run = RunOnEe([&] {
    LoadSoundModules();
    sceSdRemoteInit();
    sceSdRemote(1, kSdrInit, 0);
    Packet(0x0000000, 2, {3, 128, 127, 127, 0});  // the kit's output level: full
    Client c;
    c.block = static_cast<uint8_t*>(ee::Memalign(64, sound::kStreamBlockBytes));
    c.reply = static_cast<uint8_t*>(ee::Memalign(64, sound::kStreamBlockBytes));
    std::memset(c.block, 0, sound::kStreamBlockBytes);
    // A bind can return 0 with cd.server still null because no server is registered under that
    // number yet, so it is repeated.
    sceSifInitRpc(0);
    while (sceSifBindRpc(&c.cd, sound::kStreamServer, kSifRpcWait) != 0 || !c.cd.server) platform::Spin();
    int handle = Packet(0x6000000, 0, {10, -1});
    int port = Packet(0x6000000, 0, {5, -1, handle});
    ASSERT_EQ(port, 0);
    results.push_back(StreamCommand(c, port, 0xe0, 0));
    states.push_back(TrackState(c, 0));
    uint8_t* ee_buf[2];
    // Channel 0 gets volume on the left only and channel 1 on the right only, so each tone can be
    // checked on its own side. The ring at bytes 32 and 36 holds 0x30000 bytes, eight chunks; the
    // transfer buffer at 44 holds one.
    for (int ch = 0; ch < 2; ++ch) {
      uint8_t* t = Track(c.block, ch);
      t[5] = uint8_t(ch);
      t[6] = 0;
      t[7] = 3;
      PutH(t, 8, ch == 0 ? 0x3fff : 0);
      PutH(t, 10, ch == 0 ? 0 : 0x3fff);
      PutH(t, 12, 4096);
      PutH(t, 16, 255);
      PutH(t, 18, 0xdfca);
      PutW(t, 20, 0x10000 + uint32_t(ch) * 0x8000);
      PutW(t, 24, kChunk);
      PutW(t, 32, sceSifAllocIopHeap(0x30000));
      PutW(t, 36, 0x30000);
      PutW(t, 44, sceSifAllocIopHeap(kChunk));
      PutW(t, 48, kChunk);
      ee_buf[ch] = static_cast<uint8_t*>(ee::Memalign(64, kChunk));
      uint8_t* s = Status(c.block, ch);
      PutW(s, 4, ee::AddrOf(ee_buf[ch]) | 0x20000000);
      PutW(s, 8, kChunk);
      // Zero bytes filled keeps 0xec from collecting the buffer until deliver runs.
      PutW(s, 12, 0);
    }
    results.push_back(StreamCommand(c, port, 0xe1, 3));
    states.push_back(int(W(Track(c.block, 0), 0)));

    int next = 0;  // next chunk to deliver
    // Copies chunk next of both channels into their buffers, clears the taken and done marks and
    // sets the filled size, which makes both ready for the next 0xec. One counter serves both
    // channels, so they stay in step.
    auto deliver = [&] {
      for (int ch = 0; ch < 2; ++ch) {
        std::memcpy(ee_buf[ch], (ch == 0 ? left : right).data() + size_t(next) * kChunk, kChunk);
        uint8_t* s = Status(c.block, ch);
        PutW(s, 0, 0);
        PutW(s, 12, kChunk);
      }
      ++next;
    };
    // Priming: the first chunk in place, then start.
    deliver();
    results.push_back(StreamCommand(c, port, 0xe5, 3));
    states.push_back(int(W(Track(c.block, 0), 0)));
    cap.Start();
    // At most 900 frames, about 15 seconds at 60 a second, for 10.75 seconds of sound; the break
    // at the end leaves once the ring has drained.
    for (int frame = 0; frame < 60 * 15; ++frame) {
      // The volume step's completion poll, then the refill and the update.
      StreamCommand(c, port, 0xed, 0);
      // Zero in the reply means the player has room for another chunk. A refill needs that and a
      // buffer marked done; done without room counts as a wait.
      bool asked = W(Status(c.reply, 0), 12) == 0;
      bool done = (W(Status(c.block, 0), 0) & sound::kStatusDone) != 0;
      if (done && next < kChunks) {
        if (asked) deliver();
        else ++waits;
      }
      StreamCommand(c, port, 0xec, 0);
      // Playback starts only after five rounds of polling and collecting, frames 0 to 4, which
      // give the ring time to fill.
      if (frame == 4) {
        StreamCommand(c, port, 0x07, 3);
        results.push_back(StreamCommand(c, port, 0x01, 3));
        states.push_back(TrackState(c, 0));
        play_time = platform::Now();
      }
      WaitFrame();
      if (frame > 4 && next == kChunks && sound::StreamTrack(0, 0).ring_fill == 0) break;
    }
    tv0 = sound::StreamTrack(0, 0);
    tv1 = sound::StreamTrack(0, 1);
    // The stop sequence: stop, then poll until channel 0 reports stopped.
    results.push_back(StreamCommand(c, port, 0xef, 3));
    do {
      StreamCommand(c, port, 0xed, 0);
      ++stop_polls;
    } while (TrackState(c, 0) != 11 && stop_polls < 100);
    states.push_back(TrackState(c, 0));
    ports_after_stop = c.port.state;
    // The last poll left the port in state 30; this update finds nothing in flight and returns it
    // to 0.
    StreamCommand(c, port, 0xec, 0);
    port_idle = c.port.state;
    results.push_back(StreamCommand(c, port, 0xe2, 0));
    results.push_back(StreamCommand(c, 0, 0xff, 0));
    cap.Stop();
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  std::vector<int> want_states = {255, 11, 22, 31, 11};
  EXPECT_EQ(states, want_states);
  for (int r : results) EXPECT_EQ(r, 0);
  EXPECT_EQ(stop_polls, 1);
  EXPECT_EQ(ports_after_stop, 30);
  EXPECT_EQ(port_idle, 0);
  // Every chunk was taken, none dropped; the player made the client wait while its ring was full.
  EXPECT_EQ(tv0.taken, uint64_t(kChunks) * kChunk);
  EXPECT_EQ(tv1.taken, uint64_t(kChunks) * kChunk);
  EXPECT_EQ(tv0.dropped, 0u);
  EXPECT_GT(waits, 0);
  EXPECT_EQ(tv0.voice, 0);
  EXPECT_EQ(tv1.voice, 1);
  // The music reached the mix: the left channel's tone on the left, the right's on the right.
  size_t from = cap.IndexAfter(play_time) + 4800;
  ASSERT_GT(cap.left.size(), from + 48000 * 8);
  for (double t : {0.0, 3.0, 7.0}) {
    size_t at = from + size_t(t * 48000);
    EXPECT_NEAR(Crossings(cap.left, at, 24000), 750, 20) << t;
    EXPECT_NEAR(Crossings(cap.right, at, 24000), 1500, 30) << t;
  }
  int peak = 0;
  for (size_t i = from; i < from + 48000; ++i) peak = std::max(peak, std::abs(int(cap.left[i])));
  EXPECT_GT(peak, 5000);
}

// The player's answers to commands outside the client's usual sequence, called directly.
TEST_F(SoundKitTest, StreamPlayerPausesRefusesAndCountsOverruns) {
  std::vector<int> results;
  std::vector<int> states;
  std::vector<uint16_t> pitches;
  sound::TrackView overrun;
  auto run = sound_test::RunOnIop([&] {
    iop::sceSdInit(0);
    std::vector<uint8_t> q(sound::kStreamBlockBytes, 0), r(sound::kStreamBlockBytes, 0);
    // Fills in the header words only; the track and status records written into q stay in place
    // between calls.
    auto call = [&](int port, int cmd, uint32_t arg) {
      PutW(q.data(), 0, 0x6000000);
      PutW(q.data(), 4, 2);
      PutW(q.data(), 8, uint32_t(port));
      PutW(q.data(), 12, uint32_t(cmd));
      PutW(q.data(), 16, arg);
      return sound::StreamPlayerCall(q.data(), r.data());
    };
    results.push_back(call(0, 0xe0, 0));
    uint32_t ring = iop::AllocSysMemory(iop::kAllocLow, 8192), xfer = iop::AllocSysMemory(iop::kAllocLow, 4096);
    uint8_t* t = Track(q.data(), 0);
    PutH(t, 8, 0x3fff);
    PutH(t, 10, 0x3fff);
    PutH(t, 12, 0x800);
    PutW(t, 20, 0x20000);
    PutW(t, 24, 4096);
    PutW(t, 32, ring);
    PutW(t, 36, 8192);
    PutW(t, 44, xfer);
    PutW(t, 48, 4096);
    uint8_t* bad = Track(q.data(), 1);  // a ring outside I/O memory: not set up
    PutW(bad, 20, 0x30000);
    PutW(bad, 24, 4096);
    // 0x1ff000 + 0x10000 is 0x20f000, beyond the I/O processor's 2 MB; the set-up still returns 0
    // and track 1 stays at 255.
    PutW(bad, 32, 0x1ff000);
    PutW(bad, 36, 0x10000);
    PutW(bad, 44, xfer);
    PutW(bad, 48, 4096);
    results.push_back(call(0, 0xe1, 3));
    states.push_back(int(W(Track(r.data(), 0), 0)));
    states.push_back(int(W(Track(r.data(), 1), 0)));
    results.push_back(call(0, 0xe5, 0));
    // Three chunks of 4096 bytes into a ring of 8192: the third does not fit.
    uint8_t* st = Status(q.data(), 0);
    for (int i = 0; i < 3; ++i) {
      PutW(st, 0, sound::kStatusTaken);
      PutW(st, 8, 4096);
      PutW(st, 12, 4096);
      PutW(q.data(), 12, 0xed | 1u << 16);
      sound::StreamPlayerCall(q.data(), r.data());
      // The reply asks for more only while a whole chunk still fits.
      results.push_back(int(W(Status(r.data(), 0), 12)));
    }
    overrun = sound::StreamTrack(0, 0);
    results.push_back(call(0, 0x01, 1));
    states.push_back(int(W(Track(r.data(), 0), 0)));
    // Playing gives the track's pitch of 0x800, the pause by 0x81 gives pitch 0, and 0x89 brings
    // 0x800 back.
    pitches.push_back(spu::GetVoiceParam(1, 0, spu::VoiceParam::kPitch));
    results.push_back(call(0, 0x81, 1));
    states.push_back(int(W(Track(r.data(), 0), 0)));
    pitches.push_back(spu::GetVoiceParam(1, 0, spu::VoiceParam::kPitch));
    results.push_back(call(0, 0x89, 1));
    states.push_back(int(W(Track(r.data(), 0), 0)));
    pitches.push_back(spu::GetVoiceParam(1, 0, spu::VoiceParam::kPitch));
    results.push_back(call(2, 0xe5, 0));   // no such port
    results.push_back(call(0, 0x55, 0));   // no such command
    PutW(q.data(), 0, 0x4000000);          // another module's word
    PutW(q.data(), 12, 0xe5);
    results.push_back(sound::StreamPlayerCall(q.data(), r.data()));
    results.push_back(call(0, 0xef, 0));
    states.push_back(int(W(Track(r.data(), 0), 0)));
    // Expected 0: after the stop the voice is either no longer playing or has no left volume.
    results.push_back(spu::VoicePlaying(1, 0) && spu::GetVoiceParam(1, 0, spu::VoiceParam::kVolumeLeft) != 0);
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  std::vector<int> want = {0, 0, 0, 0, 4096, 4096, 0, 0, 0, -1, -1, -1, 0, 0};
  EXPECT_EQ(results, want);
  EXPECT_EQ(states, (std::vector<int>{11, 255, 31, 30, 31, 11}));
  EXPECT_EQ(pitches, (std::vector<uint16_t>{0x800, 0, 0x800}));
  EXPECT_EQ(overrun.taken, 8192u);
  EXPECT_EQ(overrun.dropped, 4096u);
}

}  // namespace
