// The music stream driver against voicesrv's stream server: a stream started and heard (the
// voices play the file's blocks from sound memory), a change of file while playing, stops,
// failed opens, volumes, and the race-music layer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/spu/spu.h"
#include "racer/core/tests/sound_fixture.h"

namespace {

class RacerMusic : public sndtest::SoundLinksTest {};

using namespace voicesrv;
using sndtest::Frame;
using sndtest::FramesUntil;

constexpr uint32_t kBytes = 0x40000;  // about 9 s a channel at 48 kHz
constexpr uint8_t kFirst = 0xa5, kSecond = 0x5a;

srvtest::Disc MusicDisc(const std::string& tag) {
  return sndtest::MakeDisc(tag, {{"ZEPT/SOUND/IVB/ZP01S.IVB", vstest::IdIvb(kBytes, 48000, kFirst)},
                                 {"ZEPT/SOUND/IVB/ZP03S.IVB", vstest::IdIvb(kBytes, 48000, kSecond)},
                                 {"ZEPT/SOUND/IVB/ZP24S.IVB", vstest::IdIvb(kBytes, 48000, kFirst)}});
}

void Boot() {
  Sound_LoadModules();
  Sound_Init();
}

// The file the stream voices play now: its signature, or 0 when they play nothing of a file.
uint8_t Heard() {
  if (!spu::VoicePlaying(1, 22) || !spu::VoicePlaying(1, 23)) return 0;
  for (uint8_t sig : {kFirst, kSecond}) {
    vstest::BlockId l = vstest::ReadId(spu::GetVoiceAddr(1, 22, spu::VoiceAddr::kCurrent), sig);
    vstest::BlockId r = vstest::ReadId(spu::GetVoiceAddr(1, 23, spu::VoiceAddr::kCurrent), sig);
    if (l.valid && r.valid && l.channel == 0 && r.channel == 1) return sig;
  }
  return 0;
}

uint32_t VoiceVolumes() {
  return uint32_t(spu::GetVoiceParam(1, 22, spu::VoiceParam::kVolumeLeft)) << 16 |
         spu::GetVoiceParam(1, 23, spu::VoiceParam::kVolumeRight);
}

// Frames of the driver with its phase after each.
std::vector<int> Phases(int frames) {
  std::vector<int> p;
  for (int i = 0; i < frames; ++i) {
    Frame();
    p.push_back(BgmDriver.phase);
  }
  return p;
}

// The phases in order of first appearance, repeats dropped.
std::vector<int> Walk(const std::vector<int>& p) {
  std::vector<int> w;
  for (int x : p)
    if (w.empty() || w.back() != x) w.push_back(x);
  return w;
}

TEST_F(RacerMusic, AStreamIsStartedHeardChangedAndStopped) {
  srvtest::Disc disc = MusicDisc("play");
  auto r = srvtest::Run(disc, [] {
    Boot();
    EXPECT_EQ(Bgm_Play(0, 0x2000, 0, 0, 0, Bgm_GetTrack(0)), -1);
    EXPECT_EQ(BgmDriver.fade_length[0], 1);
    std::vector<int> p = Phases(1);
    EXPECT_EQ(p[0], kBgmOpen);
    p = Phases(1);
    EXPECT_EQ(p[0], kBgmWaitOpen);  // the open is queued
    EXPECT_EQ(SoundHandleTable[BgmDriver.handle], kSoundPending);
    std::vector<int> rest = Phases(10);
    EXPECT_EQ(Walk(rest), (std::vector<int>{kBgmWaitOpen, kBgmSetVolume, kBgmStart, kBgmPlaying}));
    ASSERT_GE(FramesUntil([] { return Heard() == kFirst; }, 60), 0);
    EXPECT_EQ(Bgm_GetVolume(), 0x2000);
    EXPECT_EQ(VoiceVolumes(), 0x20002000u);
    EXPECT_GE(FramesUntil([] { return Bgm_Status() != 0; }, kBgmPollFrames + 1), 0);

    // Volume changes reach both voices.
    EXPECT_EQ(Sound_SetBgmVolume(3), -7);
    Phases(2);
    EXPECT_EQ(VoiceVolumes(), 0x15551555u);
    EXPECT_EQ(Bgm_SetVolume(0x1555), -2);
    EXPECT_EQ(Sound_QueueCount(0), 0);

    // Another file while playing: stop, idle, close, and only then the new open.
    Bgm_Play(0, 0x3fff, 0, 0, 0, Bgm_GetTrack(2));
    EXPECT_EQ(BgmDriver.phase, kBgmStop);
    std::vector<int> change = Phases(90);
    std::vector<int> walk = Walk(change);
    ASSERT_GE(walk.size(), 8u);
    EXPECT_EQ(std::vector<int>(walk.begin(), walk.begin() + 8),
              (std::vector<int>{kBgmWaitStop, kBgmClose, kBgmWaitClose, kBgmOpen, kBgmWaitOpen,
                                kBgmSetVolume, kBgmStart, kBgmPlaying}));
    int idle = 0;
    for (int x : change) idle += x == kBgmWaitStop;
    EXPECT_GE(idle, kBgmIdleFrames);
    ASSERT_GE(FramesUntil([] { return Heard() == kSecond; }, 60), 0);
    EXPECT_EQ(VoiceVolumes(), 0x3fff3fffu);

    // A stop ends in phase 0 with the voices off and the file closed.
    Bgm_Stop();
    ASSERT_GE(FramesUntil([] { return BgmDriver.phase == kBgmIdle; }, 120), 0);
    EXPECT_FALSE(spu::VoicePlaying(1, 22));
    ASSERT_GE(FramesUntil([] { return Bgm_Status() == 0 && SoundClient.status == 0; }, 20), 0);
    uint8_t path[64] = {};
    std::memcpy(path, Bgm_GetTrack(0), 40);
    int h = Sound_Queue(0, Sound_AllocHandle(-2), kSoundBlock64, VAG_CMD_OPEN | kSoundMark, 0, path);
    Sound_Flush(0);
    EXPECT_EQ(Sound_TakeResult(h), int(kBytes));  // nothing was left open
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(RacerMusic, StopWhileTheOpenIsPendingNeverReadsItsReply) {
  srvtest::Disc disc = MusicDisc("stopopen");
  auto r = srvtest::Run(disc, [] {
    Boot();
    Bgm_Play(1, 0x3fff, 0, 1, 1, Bgm_GetTrack(0));
    Phases(2);
    ASSERT_EQ(BgmDriver.phase, kBgmWaitOpen);
    int open_handle = BgmDriver.handle;
    Bgm_Stop();
    EXPECT_EQ(BgmDriver.phase, kBgmStop);
    std::vector<int> walk = Walk(Phases(80));
    EXPECT_EQ(walk, (std::vector<int>{kBgmWaitStop, kBgmClose, kBgmWaitClose, kBgmIdle}));
    EXPECT_EQ(SoundHandleTable[open_handle], kSoundFree);
    EXPECT_EQ(Heard(), 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

// A missing file is opened again through a stop and close cycle until a stop replaces it.
TEST_F(RacerMusic, AFailedOpenIsRetriedUntilStopped) {
  srvtest::Disc disc = MusicDisc("missing");
  auto r = srvtest::Run(disc, [] {
    Boot();
    Bgm_Play(1, 0x3fff, 0, 1, 1, "cdrom0:\\ZEPT\\SOUND\\IVB\\NONE.IVB");
    std::vector<int> p = Phases(200);
    int opens = 0;
    for (int x : Walk(p)) opens += x == kBgmWaitOpen;
    EXPECT_GE(opens, 2);
    for (int x : p) EXPECT_NE(x, kBgmStart);
    Bgm_Stop();
    ASSERT_GE(FramesUntil([] { return BgmDriver.phase == kBgmIdle; }, 120), 0);
    Phases(5);
    EXPECT_EQ(BgmDriver.phase, kBgmIdle);
    // A path that does not fit the open's request is refused.
    std::string longer(64, 'A');
    EXPECT_EQ(Bgm_Play(1, 0x3fff, 0, 1, 1, longer.c_str()), -2);
    EXPECT_EQ(BgmDriver.request, 0);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

TEST_F(RacerMusic, VolumeForOptions) {
  struct Case {
    int option;
    uint16_t volume;
  } cases[] = {{0, 0}, {1, 3276}, {2, 4095}, {3, 5461}, {4, 8191}, {5, 16383}, {6, 5461}, {-1, 5461}};
  for (const Case& c : cases) EXPECT_EQ(Sound_BgmVolumeOf(c.option), c.volume) << c.option;
}

TEST_F(RacerMusic, TrackList) {
  EXPECT_STREQ(Bgm_GetTrack(0), "cdrom0:\\ZEPT\\SOUND\\IVB\\ZP01S.IVB");
  EXPECT_STREQ(Bgm_GetTrack(19), "cdrom0:\\ZEPT\\SOUND\\IVB\\ZP20S.IVB");
  EXPECT_STREQ(Bgm_GetTrack(20), "cdrom0:\\ZEPT\\SOUND\\IVB\\ERROR");
  EXPECT_STREQ(Bgm_GetTrack(21), "cdrom0:\\ZEPT\\SOUND\\IVB\\ZP22S.IVB");
  EXPECT_STREQ(Bgm_GetTrack(25), "cdrom0:\\ZEPT\\SOUND\\IVB\\ZP26S.IVB");
  EXPECT_EQ(Bgm_GetTrack(21)[63], 1);
  EXPECT_EQ(Bgm_GetTrack(22)[63], 0);
  EXPECT_STREQ(Bgm_GetTrack(0x100 + 3), Bgm_GetTrack(3));  // taken as a byte
  EXPECT_STREQ(Bgm_GetTrack(26), "");
}

int g_option = 3;

TEST_F(RacerMusic, RaceMusicByNumberPausedAndRepeated) {
  srvtest::Disc disc = MusicDisc("race");
  auto r = srvtest::Run(disc, [] {
    SoundLinks.bgm_volume = [] { return g_option; };
    Boot();
    Music_Reset();
    Music_Request(18);
    EXPECT_EQ(Music.requested, 0);
    Music_Request(2);  // track index 3, ZP04S: not on the disc
    Music_Request(0);  // cancelled before it started
    EXPECT_EQ(Music.requested, 0);

    // Paused first: the start is followed by silence on the next frame.
    Music_Pause(1);
    Music_Request(1);  // track index 2, ZP03S
    auto step = [] {
      Music_Service();
      Music_Update();
      Frame();
    };
    step();
    EXPECT_EQ(Music.current, 1);
    EXPECT_EQ(BgmDriver.volume, 5461);
    bool restored = false, silenced = false;
    for (int i = 0; i < 40 && !silenced; ++i) {
      step();
      if (Bgm_GetVolume() == 5461) restored = true;
      if (restored && Bgm_GetVolume() == 0) silenced = true;
    }
    EXPECT_TRUE(silenced);
    for (int i = 0; i < 60 && Heard() != kSecond; ++i) step();
    EXPECT_EQ(Heard(), kSecond);
    EXPECT_EQ(VoiceVolumes(), 0u);
    Music_Pause(0);
    step();
    step();
    EXPECT_EQ(VoiceVolumes(), 0x15551555u);
    EXPECT_GE(FramesUntil([] { return Music_IsIdle() == 0; }, kBgmPollFrames + 1), 0);

    // The play-once track ends; the race music starts it again once the stream is idle.
    Music_Stop();
    for (int i = 0; i < 200 && BgmDriver.phase != kBgmIdle; ++i) Frame();
    ASSERT_EQ(BgmDriver.phase, kBgmIdle);
    for (int i = 0; i < 20 && Bgm_Status() != 0; ++i) Frame();
    Music.countdown = 0;
    step();
    EXPECT_EQ(Music.countdown, 60);
    EXPECT_EQ(BgmDriver.request, 1);
    EXPECT_STREQ(BgmDriver.path, "cdrom0:\\ZEPT\\SOUND\\IVB\\ZP03S.IVB");
    EXPECT_EQ(BgmDriver.play_once, 1);
  });
  EXPECT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
}

}  // namespace
