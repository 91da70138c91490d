// The shooter's sound on the machine, with the sound modules loaded from a fixture disc: music
// requested, streamed and heard in the sound processor's mix, the stop sequence, the states the
// client reads back, the fade and the output modes, the loop point, effects by number, the
// effect bank's loader and its failure paths; and the pieces that need no machine (the music
// scene table, the sound-memory allocator).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/iop_memory.h"
#include "platform/core/memory.h"
#include "platform/disc/drive.h"
#include "platform/sif/modules.h"
#include "platform/sound/modules.h"
#include "platform/sound/soundkit.h"
#include "platform/sound/synth.h"
#include "platform/spu/spu.h"
#include "shooter/core/base/cdfile.h"
#include "shooter/core/base/globals.h"
#include "shooter/core/sound/bgm.h"
#include "shooter/core/sound/music.h"
#include "shooter/core/sound/se.h"
#include "shooter/core/sound/soundkit.h"
#include "shooter/core/sound/soundmem.h"
#include "shooter/core/tests/fixture/machine_fixture.h"
#include "tools/sound/sound_files.h"

namespace {

using coretest::RunOnMachine;
using coretest::WaitFrame;

const char* const kModules[] = {"LIBSD", "SDRDRV", "MODHSYN", "STRADPCM", "SKSOUND",
                                "SKSADPCM", "MODSESQ", "SKHSYNTH", "SKSESQ"};

constexpr uint32_t kBossPerChannel = 3 * kBgmChunk + 4096;  // ends inside a chunk
constexpr uint32_t kBossLoopPoint = 2 * 0x5fb0;             // file position of M_BOSS's loop
constexpr uint32_t kMenuChunks = 10;                        // M_MENU ends on a chunk boundary
constexpr uint32_t kMenuLoopPoint = 2 * 0x33c20;

// A stream whose 16-byte blocks start with their own file offset.
std::vector<uint8_t> NumberedStream(uint32_t bytes) {
  std::vector<uint8_t> v(bytes, 0);
  for (uint32_t at = 0; at + 4 <= bytes; at += 16) std::memcpy(v.data() + at, &at, 4);
  return v;
}

std::vector<coretest::DiscFile> FixtureFiles() {
  std::vector<coretest::DiscFile> files;
  for (const char* m : kModules) files.push_back({std::string("MODULES/") + m + ".IRX", {'i', 'r', 'x'}});
  for (int r = 0; r < kBgmRows; r += 2) {
    std::string path = BgmTrackTable[r].path;  // "\TELVO\SOUND\BGMn\NAME.VB;1"
    path = path.substr(1, path.size() - 3);
    for (char& c : path)
      if (c == '\\') c = '/';
    std::vector<uint8_t> data(2048, 0);
    if (r == 0) data = soundfiles::MakeToneStream(6 * kBgmChunk, 375, 750);
    if (r == 34) data = NumberedStream(2 * kBossPerChannel);
    if (r == 36) data = NumberedStream(2 * (kBgmChunk + 4096));
    if (r == 44) data = NumberedStream(2 * kMenuChunks * kBgmChunk);
    files.push_back({path, data});
  }
  soundfiles::SeBankFiles bank = soundfiles::MakeSeBank({440, 550, 660, 770, 880, 990, 1100, 1210}, 48000);
  files.push_back({"TELVO/SOUND/SE/TQ_SE.HD", bank.header});
  files.push_back({"TELVO/SOUND/SE/TQ_SE.BD", bank.body});
  files.push_back({"TELVO/SOUND/SE/TQ_SE.SQ", bank.sequence});
  files.push_back({"TELVO/SOUND/SE/C000.BD", coretest::Contents(0xc000, 3)});
  files.push_back({"TELVO/SOUND/SE/C001.BD", coretest::Contents(0xc001, 4)});
  return files;
}

class ShooterSoundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The table's paths are filled by the first run's reset; a run of nothing fills them.
    RunOnMachine([] {});
    coretest::MountDisc("sound", FixtureFiles());
  }
  void SetUp() override {
    sound::RecordCalls(true);
    sound::ClearCalls();
  }
  void TearDown() override { disc::ClearFaults(); }
};

void LoadModules() {
  sound::RegisterModules();
  for (const char* m : kModules) {
    std::string path = std::string("cdrom0:\\MODULES\\") + m + ".IRX;1";
    ASSERT_GE(sceSifLoadModule(path.c_str(), 0, nullptr), 1) << path;
  }
}

// Start-up as the program does it, as far as sound goes.
void Boot() {
  LoadModules();
  FileTableReset();
  BgmInit();
  ResetMusic();
  SoundKitDefaults();
}

// One frame of the frame loop, as far as sound goes.
void GameFrame() {
  ServiceMusic();
  BgmUpdate();
  WaitFrame();
  MusicVolumeStep();
  StartQueuedMusic();
  FileService();
}

// Frames until `done` holds (at most `limit`): the count, or -1.
template <class F>
int FramesUntil(F done, int limit = 600) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return i;
    GameFrame();
  }
  return done() ? limit : -1;
}

size_t CountCalls(int command) { return sound::CallsOf("stream", command).size(); }

// Zero crossings per second.
double Crossings(const std::vector<int16_t>& s, size_t from, size_t n) {
  int count = 0;
  for (size_t i = from + 1; i < from + n && i < s.size(); ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++count;
  return count * 48000.0 / double(n);
}

struct Mix {
  std::vector<int16_t> left, right;
  void Start() {
    left.clear();
    right.clear();
    spu::Sync();
    spu::SetOutputSink([this](const int16_t* s, size_t frames) {
      for (size_t i = 0; i < frames; ++i) {
        left.push_back(s[2 * i]);
        right.push_back(s[2 * i + 1]);
      }
    });
  }
  void Stop() {
    spu::Sync();
    spu::SetOutputSink({});
  }
};

// ---- Without the machine ---------------------------------------------------------------------

struct RowsCase {
  int id, second;
  int game_state, play_mode, country, shop, stage;
  int first_row, second_row;
};

TEST(MusicRowsTable, ScenesChooseTheirRows) {
  const RowsCase cases[] = {
      {0, 1, 2, 0, 0, 0, 0, 0, 1},       {0, 1, 2, 0, 0, 0, 5, 10, 11},   {0, 1, 19, 0, 0, 0, 5, 0, 1},
      {2, 3, 2, 0, 0, 0, 0, 28, 29},     {2, 3, 2, 1, 0, 0, 0, 30, 31},   {2, 3, 2, 2, 1, 0, 0, 50, 51},
      {4, 5, 2, 0, 0, 0, 0, 32, 33},     {4, 5, 2, 0, 0, 1, 0, 48, 49},   {6, 7, 2, 0, 0, 0, 3, 34, 35},
      {8, 9, 2, 0, 0, 0, 3, 36, 37},     {10, 11, 2, 0, 0, 0, 3, 38, 39}, {12, 13, 2, 0, 0, 0, 0, 24, 25},
      {12, 13, 2, 0, 0, 0, 7, 26, 27},   {12, 13, 2, 0, 0, 0, 3, 12, 13}, {14, 15, 2, 0, 0, 0, 3, 40, 41},
      {16, 17, 2, 0, 0, 0, 3, 42, 43},   {18, 19, 2, 0, 0, 0, 3, 44, 45}, {46, 47, 2, 0, 0, 0, 3, 46, 47},
      {26, 27, 2, 0, 0, 0, 7, 26, 27},
  };
  for (const RowsCase& c : cases) {
    GameState = c.game_state;
    PlayMode = c.play_mode;
    CountrySetting = c.country;
    ShopMusicFlag = c.shop;
    StageIndex = c.stage;
    int32_t rows[2] = {-7, -7};
    ASSERT_TRUE(MusicRows(c.id, c.second, rows)) << c.id;
    EXPECT_EQ(rows[0], c.first_row) << "id " << c.id << " stage " << c.stage;
    EXPECT_EQ(rows[1], c.second_row) << "id " << c.id << " stage " << c.stage;
  }
  // Rows outside the table are refused and nothing is stored.
  StageIndex = 0;
  int32_t rows[2] = {-7, -7};
  EXPECT_FALSE(MusicRows(51, 52, rows));
  EXPECT_FALSE(MusicRows(-3, 0, rows));
  EXPECT_EQ(rows[0], -7);
  GameState = PlayMode = CountrySetting = ShopMusicFlag = StageIndex = 0;
}

TEST(SoundMemory, FirstFitAlignedAndBoundedByTheWorkArea) {
  SoundMemBlock work[4];
  EXPECT_EQ(SoundMemAlloc(16), -1);  // not started
  ASSERT_EQ(SoundMemInit(work, 4), 0);
  int32_t a = SoundMemAlloc(100);  // rounded to 112
  int32_t b = SoundMemAlloc(16);
  int32_t c = SoundMemAlloc(32);
  EXPECT_EQ(a, int32_t(kSoundMemFirst));
  EXPECT_EQ(b, a + 112);
  EXPECT_EQ(c, b + 16);
  EXPECT_EQ(SoundMemFree(uint32_t(b)), 0);
  EXPECT_EQ(SoundMemFree(uint32_t(b)), -1);    // already free
  EXPECT_EQ(SoundMemAlloc(32), c + 32);         // does not fit the 16-byte hole
  EXPECT_EQ(SoundMemAlloc(8), b);               // fits it
  EXPECT_EQ(SoundMemAlloc(16), -1);             // all four records in use
  EXPECT_EQ(SoundMemFree(uint32_t(a)), 0);
  EXPECT_EQ(SoundMemAlloc(kSoundMemEnd), -1);   // larger than the range
  EXPECT_EQ(SoundMemAlloc(0), -1);
  SoundMemQuit();
  EXPECT_EQ(SoundMemAlloc(16), -1);
}

// ---- On the machine --------------------------------------------------------------------------

TEST_F(ShooterSoundTest, TrackIsRequestedStreamedHeardAndStopped) {
  Mix mix;
  int to_play = -1, stop_frames = -1, silent_after_stop = -1;
  std::vector<int> states;
  std::vector<int> port_states;
  bool keyed_while_playing = false, keyed_after_stop = true;
  size_t stops = 0, polls_in_stop = 0;
  int released = 0, open_after_shutdown = -1;
  double left_rate = 0, right_rate = 0;
  int peak = 0;
  auto run = RunOnMachine([&] {
    Boot();
    GameFrame();
    ASSERT_EQ(MusicDiscReady, 1);
    EXPECT_EQ(MusicSilent, 1);
    RequestMusic(0, 1);  // stage 0's music
    EXPECT_EQ(MusicRequestPending, 1);
    to_play = FramesUntil([] { return MusicStatus() == sound::kTrackPlaying; });
    EXPECT_EQ(MusicRequestPending, 0);
    EXPECT_EQ(MusicSilent, 0);
    EXPECT_EQ(Bgm.row[0], 0);
    EXPECT_EQ(Bgm.row[1], 1);
    port_states.push_back(StreamPorts[0].state);
    keyed_while_playing = spu::VoicePlaying(1, 0) && spu::VoicePlaying(1, 1);
    mix.Start();
    for (int i = 0; i < 120; ++i) GameFrame();
    mix.Stop();
    // The stop sequence.
    size_t polls_before = CountCalls(kStreamPoll);
    StopMusic();
    ServiceMusic();
    stops = CountCalls(kStreamStop);
    polls_in_stop = CountCalls(kStreamPoll) - polls_before;
    states.push_back(MusicStatus());
    port_states.push_back(StreamPorts[0].state);
    BgmUpdate();
    port_states.push_back(StreamPorts[0].state);
    WaitFrame();
    MusicVolumeStep();
    EXPECT_EQ(Bgm.active, 0u);
    stop_frames = FramesUntil([] { return MusicSilent == 1; });
    for (int i = 0; i < 10; ++i) GameFrame();
    silent_after_stop = MusicSilent;
    keyed_after_stop = spu::VoicePlaying(1, 0) || spu::VoicePlaying(1, 1);
    SoundShutdown();
    released = sound::StreamTrack(0, 0).state;
    open_after_shutdown = 0;
    for (const FileHandle& h : FileHandleTable) open_after_shutdown += h.position != -1;
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  // Three frames of stop commands, the start on the third, the first chunk read, four frames of
  // the start countdown.
  EXPECT_GE(to_play, 8) << to_play;
  EXPECT_LE(to_play, 12) << to_play;
  EXPECT_TRUE(keyed_while_playing);
  // Heard: channel 0's 375 Hz tone on the left, channel 1's 750 Hz on the right.
  ASSERT_GT(mix.left.size(), 48000u * 2 - 4800);
  left_rate = Crossings(mix.left, 4800, 48000);
  right_rate = Crossings(mix.right, 4800, 48000);
  for (size_t i = 4800; i < 52800 && i < mix.left.size(); ++i) peak = std::max(peak, std::abs(int(mix.left[i])));
  EXPECT_NEAR(left_rate, 750, 25);
  EXPECT_NEAR(right_rate, 1500, 40);
  EXPECT_GT(peak, 3000);
  EXPECT_EQ(stops, 1u);
  EXPECT_EQ(polls_in_stop, 1u);  // the first poll after the stop reports the track stopped
  EXPECT_EQ(states, std::vector<int>{kTrackStateStopped});
  EXPECT_EQ(port_states, (std::vector<int>{kPortRunning, kPortStopping, kPortIdle}));
  EXPECT_EQ(stop_frames, 1);  // the next frame's update sees nothing active
  EXPECT_EQ(silent_after_stop, 1);
  EXPECT_FALSE(keyed_after_stop);
  EXPECT_EQ(released, sound::kTrackInitialised);
  EXPECT_EQ(open_after_shutdown, 0);
}

TEST_F(ShooterSoundTest, FadeTakesSeventySixFramesAndOutputModeSwitchesWithoutRestart) {
  std::vector<uint16_t> volumes;
  int fade_frames = -1;
  uint16_t mono_right = 0, mono_left_ch1 = 0, stereo_right = 0xffff;
  size_t starts_before = 0, starts_after = 0, mono_synth = 0;
  int status_after_switch = 0, silent_later = 0;
  uint32_t active_later = 99;
  auto run = RunOnMachine([&] {
    Boot();
    GameFrame();
    RequestMusic(18, 19);  // the menu music
    ASSERT_GE(FramesUntil([] { return MusicStatus() == sound::kTrackPlaying; }), 0);
    stereo_right = spu::GetVoiceParam(1, 0, spu::VoiceParam::kVolumeRight);
    // MONAURAL: both channels on both sides at the next volume step, the stream untouched.
    starts_before = CountCalls(kStreamStart);
    SoundOutputSetting = 1;
    GameFrame();
    mono_right = spu::GetVoiceParam(1, 0, spu::VoiceParam::kVolumeRight);
    mono_left_ch1 = spu::GetVoiceParam(1, 1, spu::VoiceParam::kVolumeLeft);
    starts_after = CountCalls(kStreamStart);
    status_after_switch = MusicStatus();
    for (const auto& c : sound::CallsOf("sk", 0x1000002))
      if (c.args[0] == 0 && c.args[1] == 113 && c.args[2] == 0) ++mono_synth;
    SoundOutputSetting = 0;
    GameFrame();
    // The fade.
    FadeOutMusic();
    ServiceMusic();
    for (int i = 1; i <= 200; ++i) {
      BgmUpdate();
      volumes.push_back(BgmBlock()->tracks[0].volume_left);
      WaitFrame();
      MusicVolumeStep();
      StartQueuedMusic();
      FileService();
      if (MusicSilent == 1) {
        fade_frames = i;
        break;
      }
      ServiceMusic();
    }
    for (int i = 0; i < 5; ++i) GameFrame();
    silent_later = MusicSilent;
    active_later = Bgm.active;
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  EXPECT_EQ(stereo_right, 0);
  EXPECT_EQ(mono_right, 0x3fff);
  EXPECT_EQ(mono_left_ch1, 0x3fff);
  EXPECT_EQ(starts_after, starts_before);
  EXPECT_EQ(status_after_switch, sound::kTrackPlaying);
  EXPECT_EQ(mono_synth, 1u);
  EXPECT_EQ(fade_frames, 76);
  ASSERT_GE(volumes.size(), 2u);
  EXPECT_EQ(volumes[0], 0x3fff - 218);
  EXPECT_EQ(volumes[1], 0x3fff - 2 * 218);
  EXPECT_EQ(volumes.back(), 0);
  EXPECT_EQ(silent_later, 1);
  EXPECT_EQ(active_later, 0u);
}

struct Delivery {
  uint32_t left_offset, right_offset;  // file offsets of the chunk's first blocks
  uint64_t bytes;                      // taken by the player
};

// The chunks the player took, in order, over `frames` frames after requesting `id`.
std::vector<Delivery> Deliveries(int id, size_t most, int frames, uint32_t* finished, int row) {
  std::vector<Delivery> got;
  auto run = RunOnMachine([&] {
    Boot();
    GameFrame();
    RequestMusic(id, id + 1);
    uint64_t taken = 0;
    for (int i = 0; i < frames && got.size() < most; ++i) {
      GameFrame();
      uint64_t now = sound::StreamTrack(0, 0).taken;
      if (now != taken) {
        uint32_t l, r;
        std::memcpy(&l, BgmChannelBuffer(0), 4);
        std::memcpy(&r, BgmChannelBuffer(1), 4);
        got.push_back({l, r, now - taken});
        taken = now;
      }
    }
    *finished = BgmTrackTable[row].finished;
  });
  EXPECT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  return got;
}

void ExpectDeliveries(const std::vector<Delivery>& got, const std::vector<Delivery>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].left_offset, want[i].left_offset) << i;
    EXPECT_EQ(got[i].right_offset, want[i].right_offset) << i;
    EXPECT_EQ(got[i].bytes, want[i].bytes) << i;
  }
}

TEST_F(ShooterSoundTest, LoopingTrackDeliversThePartialChunkAndGoesOnFromTheLoopPoint) {
  uint32_t finished = 9;
  std::vector<Delivery> got = Deliveries(6, 7, 90, &finished, 34);  // the boss music
  const uint32_t tail = 2 * kBossPerChannel - (kBossLoopPoint + 2 * 2 * kBgmChunk);
  ExpectDeliveries(got, {
                            {0, 16, kBgmChunk},
                            {2 * kBgmChunk, 2 * kBgmChunk + 16, kBgmChunk},
                            {4 * kBgmChunk, 4 * kBgmChunk + 16, kBgmChunk},
                            {6 * kBgmChunk, 6 * kBgmChunk + 16, 4096},
                            {kBossLoopPoint, kBossLoopPoint + 16, kBgmChunk},
                            {kBossLoopPoint + 2 * kBgmChunk, kBossLoopPoint + 2 * kBgmChunk + 16, kBgmChunk},
                            {kBossLoopPoint + 4 * kBgmChunk, kBossLoopPoint + 4 * kBgmChunk + 16, tail / 2},
                        });
  EXPECT_EQ(finished, 0u);
}

// A file that ends exactly on a read: the read after the last chunk finds nothing, and the chunk
// read again from the loop point is the next one delivered.
TEST_F(ShooterSoundTest, LoopingTrackEndingOnAChunkBoundaryGoesOnFromTheLoopPoint) {
  uint32_t finished = 9;
  std::vector<Delivery> got = Deliveries(18, kMenuChunks + 2, 900, &finished, 44);  // the menu music
  std::vector<Delivery> want;
  for (uint32_t i = 0; i < kMenuChunks; ++i) want.push_back({2 * i * kBgmChunk, 2 * i * kBgmChunk + 16, kBgmChunk});
  want.push_back({kMenuLoopPoint, kMenuLoopPoint + 16, kBgmChunk});
  want.push_back({kMenuLoopPoint + 2 * kBgmChunk, kMenuLoopPoint + 2 * kBgmChunk + 16,
                  (2 * kMenuChunks * kBgmChunk - kMenuLoopPoint - 2 * kBgmChunk) / 2});
  ExpectDeliveries(got, want);
  EXPECT_EQ(finished, 0u);
}

TEST_F(ShooterSoundTest, TrackWithoutLoopDeliversItsEndOnceAndReadsNoMore) {
  uint32_t finished = 9;
  std::vector<Delivery> got = Deliveries(8, 10, 60, &finished, 36);  // the ship-loss music
  // The short last read still hands over a whole chunk.
  ExpectDeliveries(got, {{0, 16, kBgmChunk}, {2 * kBgmChunk, 2 * kBgmChunk + 16, kBgmChunk}});
  EXPECT_EQ(finished, 1u);
}

// The end of a stage: a stop request and an immediate stop of no channel; the stream stops at
// once and the next frame's stop request finds it stopped, so the music goes silent.
TEST_F(ShooterSoundTest, StopNowAtTheEndOfAStageSilencesTheMusic) {
  int frames = -1, status = 0;
  uint32_t active = 99;
  auto run = RunOnMachine([&] {
    Boot();
    GameFrame();
    RequestMusic(0, 1);
    ASSERT_GE(FramesUntil([] { return MusicStatus() == sound::kTrackPlaying; }), 0);
    StopMusicNow();
    status = MusicStatus();
    frames = FramesUntil([] { return MusicSilent == 1; }, 10);
    GameFrame();
    active = Bgm.active;
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  EXPECT_EQ(status, kTrackStateStopped);
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(active, 0u);
}

TEST_F(ShooterSoundTest, RequestsQueueWhilePendingAndAStopDuringTheChangeIsDropped) {
  std::vector<int32_t> queued_after_two, rows_played;
  uint32_t request_after_change = 99;
  int status = 0;
  auto run = RunOnMachine([&] {
    Boot();
    GameFrame();
    RequestMusic(0, 1);
    StopMusic();  // dropped when the change completes
    // While the request is pending, requests and queues only replace the queued pair.
    RequestMusic(6, 7);
    QueueMusic(10, 11);
    QueueMusic(8, 9);
    queued_after_two = {MusicRequests.queued[0], MusicRequests.queued[1]};
    GameFrame();
    GameFrame();
    GameFrame();
    request_after_change = MusicRequest;
    status = FramesUntil([] { return MusicStatus() == sound::kTrackPlaying; }) >= 0 ? MusicStatus() : -1;
    // Once it plays, the queued pair starts: stop frames, then its rows.
    FramesUntil([] { return Bgm.row[0] == 36 && MusicStatus() == sound::kTrackPlaying; });
    rows_played = {Bgm.row[0], Bgm.row[1], MusicRequests.queued[0]};
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  EXPECT_EQ(queued_after_two, (std::vector<int32_t>{36, 37}));
  EXPECT_EQ(request_after_change, 0u);
  EXPECT_EQ(status, sound::kTrackPlaying);
  EXPECT_EQ(rows_played, (std::vector<int32_t>{36, 37, -1}));
}

TEST_F(ShooterSoundTest, EffectsPlayByNumberFromTheLoadedBank) {
  int load = -9;
  std::vector<sound::SoundingEffect> effects;
  bool voice_on = false;
  SeBankRecord bank{};
  std::vector<uint8_t> body_in_spu, body_on_disc;
  auto run = RunOnMachine([&] {
    Boot();
    load = LoadSeBank();
    bank = SeBank;
    PlaySe(5, 9);
    ShotPlaySe(2, 0);
    effects = sound::SoundingEffects();
    for (const auto& e : effects) voice_on = voice_on || (e.voice >= 0 && spu::VoicePlaying(0, e.voice));
    body_in_spu.resize(bank.body_size);
    spu::ReadMemory(bank.body_address, body_in_spu.data(), bank.body_size);
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  EXPECT_EQ(load, 0);
  EXPECT_GT(bank.bank_handle, 0);
  EXPECT_GT(bank.synth_port, 0);
  soundfiles::SeBankFiles files = soundfiles::MakeSeBank({440, 550, 660, 770, 880, 990, 1100, 1210}, 48000);
  EXPECT_EQ(body_in_spu, files.body);
  EXPECT_EQ(bank.header_size, files.header.size());
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].effect_id, 5u);
  EXPECT_EQ(effects[0].program, 5);
  EXPECT_EQ(effects[1].effect_id, 2u);
  EXPECT_TRUE(voice_on);
}

TEST_F(ShooterSoundTest, BankLoadFailuresFreeWhatTheyTook) {
  struct Case {
    const char* hide;
    int want;
  };
  const Case cases[] = {
      {"\\TELVO\\SOUND\\SE\\TQ_SE.HD", -1},
      {"\\TELVO\\SOUND\\SE\\TQ_SE.BD", -2},
      {"\\TELVO\\SOUND\\SE\\TQ_SE.SQ", -2},
  };
  for (const Case& c : cases) {
    disc::ClearFaults();
    disc::HideFile(c.hide);
    int result = 0, played = 0;
    uint32_t iop_before = 0, iop_after = 1, spu_before = 0, spu_after = 1;
    SeBankRecord bank{};
    auto run = RunOnMachine([&] {
      Boot();
      iop_before = sceSifQueryTotalFreeMemSize();
      spu_before = SoundMemFreeBytes();
      result = LoadSeBank();
      iop_after = sceSifQueryTotalFreeMemSize();
      spu_after = SoundMemFreeBytes();
      bank = SeBank;
      PlaySe(3, 0);
      played = int(sound::SoundingEffects().size());
    });
    ASSERT_EQ(run.end, platform::RunEnd::kReturned) << c.hide << ": " << run.message;
    EXPECT_EQ(result, c.want) << c.hide;
    EXPECT_EQ(iop_after, iop_before) << c.hide;
    EXPECT_EQ(spu_after, spu_before) << c.hide;
    EXPECT_EQ(bank.header_address, 0u) << c.hide;
    EXPECT_EQ(bank.body_address, 0u) << c.hide;
    EXPECT_EQ(bank.bank_handle, -1) << c.hide;
    EXPECT_EQ(played, 0) << c.hide;
  }
}

TEST_F(ShooterSoundTest, BodyIsMovedInChunksAndAFullSoundMemoryIsRefused) {
  std::vector<std::vector<int64_t>> copies[2];
  std::vector<uint8_t> moved[2];
  int results[2] = {9, 9};
  int full = 9;
  uint32_t iop_before = 0, iop_after = 1;
  auto run = RunOnMachine([&] {
    Boot();
    uint8_t* buffer = static_cast<uint8_t*>(ee::Memalign(64, kSeChunk));
    const char* paths[2] = {"cdrom0:\\TELVO\\SOUND\\SE\\C000.BD;1", "cdrom0:\\TELVO\\SOUND\\SE\\C001.BD;1"};
    for (int i = 0; i < 2; ++i) {
      sound::ClearCalls();
      uint32_t addr = 0, size = 0;
      results[i] = LoadToSoundMemory(paths[i], buffer, 0x20000, &addr, &size);
      for (const auto& c : sound::CallsOf("sk", 0x000000a)) copies[i].push_back(c.args);
      moved[i].resize(size);
      spu::ReadMemory(addr, moved[i].data(), size);
    }
    // Sound memory taken up: the I/O block is given back and -3 returned.
    while (SoundMemAlloc(0x10000) >= 0) {
    }
    iop_before = sceSifQueryTotalFreeMemSize();
    uint32_t addr = 0, size = 0;
    full = LoadToSoundMemory(paths[1], buffer, 0x20000, &addr, &size);
    iop_after = sceSifQueryTotalFreeMemSize();
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(results[1], 0);
  ASSERT_EQ(copies[0].size(), 1u);
  EXPECT_EQ(copies[0][0][3], 0xc000);
  ASSERT_EQ(copies[1].size(), 2u);
  EXPECT_EQ(copies[1][0][3], 0xc000);
  EXPECT_EQ(copies[1][1][3], 1);
  EXPECT_EQ(copies[1][1][2], copies[1][0][2] + 0xc000);  // the second chunk follows the first
  EXPECT_EQ(moved[0], coretest::Contents(0xc000, 3));
  EXPECT_EQ(moved[1], coretest::Contents(0xc001, 4));
  EXPECT_EQ(full, -3);
  EXPECT_EQ(iop_after, iop_before);
}

TEST_F(ShooterSoundTest, ClientRefusalsAndBadCommands) {
  std::vector<int> r;
  auto run = RunOnMachine([&] {
    Boot();
    r.push_back(StreamCommand(0, kStreamPoll, nullptr, 0));        // no block
    r.push_back(StreamCommand(0, kStreamStop, BgmBlock(), 3));      // the port does not run
    r.push_back(StreamCommand(2, kStreamPoll, BgmBlock(), 0));      // no such port
    r.push_back(MusicCommand(0, 0, 3));
    r.push_back(MusicCommand(0, 4, 3));
    r.push_back(MusicCommand(0, 6, 3));
    r.push_back(MusicCommand(0, 10, 3));
    r.push_back(MusicCommand(0, 8, kBgmRows));                     // a row outside the table
    r.push_back(MusicCommand(0, 3, 3));                            // nothing active
    GameFrame();
    RequestMusic(0, 1);
    FramesUntil([] { return MusicStatus() == sound::kTrackPlaying; });
    r.push_back(StreamCommand(0, kStreamStart, BgmBlock(), 1));    // channel 0 runs already
    r.push_back(MusicCommand(0, 5, 3));                             // pause
    r.push_back(MusicStatus());
    r.push_back(MusicCommand(0, 5, 3));                             // resume
    r.push_back(MusicStatus());
  });
  ASSERT_EQ(run.end, platform::RunEnd::kReturned) << run.message;
  std::vector<int> want = {kStreamNoBlock, kStreamRefused, kStreamRefused, -1, -1, -1, -1, -1, -1,
                           kStreamRefused, 0, sound::kTrackPaused, 0, sound::kTrackPlaying};
  EXPECT_EQ(r, want);
}

}  // namespace
