// A played run without a display: keys and a virtual game controller (SDL fed with events)
// reaching the pad data the program reads, the pad input recorded and replayed to the same
// frames, closing the window stopping the run, and the sound going out without gaps.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "host/window/play.h"
#include "host/window/tests/pad_picture.h"
#include "platform/core/kernel.h"
#include "platform/core/memory.h"
#include "platform/core/machine.h"
#include "platform/core/tests/temp_dir.h"
#include "platform/gs/display.h"
#include "platform/pad/pad.h"
#include "platform/spu/spu.h"
#include "platform/wheel/lgdev.h"
#include "platform/system/console.h"
#include "tools/adpcm/adpcm_encoder.h"

namespace {

using windowtest::PadFrames;

void Key(SDL_EventType type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}
void Tap(SDL_Keycode key) {
  Key(SDL_KEYDOWN, key);
  Key(SDL_KEYUP, key);
}

// The first frame whose data shows port 0's controller (it is searched for until then).
constexpr int kFound = int(pad::kSearchFrames);

bool Held(const windowtest::PadFrame& d, int port, int byte, uint8_t bit) {
  return (d[32 * port + byte] & bit) == 0;  // active low
}

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AssembleConsole();
    window::PlaySettings settings;
    settings.video = false;
    settings.audio = false;
    std::string error;
    ASSERT_TRUE(window::StartPlay(settings, &error)) << error;
  }
  void TearDown() override {
    if (hook_ >= 0) platform::RemoveHook(hook_);
    window::StopPlay();
    pad::SetScript(pad::Script());
  }
  // Runs the pad picture for `frames` frames with `player` acting at each field (after the
  // window took the input of that field), and the picture's hash of every field.
  platform::RunResult Play(int frames, std::function<void(int64_t)> player,
                           std::vector<uint64_t>* hashes = nullptr) {
    hook_ = platform::AddFrameHook([player, hashes](int64_t field) {
      if (hashes) {
        gs::Image image;
        gs::ReadDisplay(image);
        hashes->push_back(gs::HashImage(image));
      }
      if (player) player(field);
    });
    windowtest::SetPictureFrames(frames);
    platform::RunConfig config;
    config.echo = false;
    config.frames = frames + 1;
    platform::RunResult r = platform::Run(config, windowtest::PadPicture, "pad_picture", {});
    platform::RemoveHook(hook_);
    hook_ = -1;
    return r;
  }
  int hook_ = -1;
};

// A key the player presses at one field is in the pad data from the next frame on: held, let
// go, tapped within one frame, a stick key once the mode key has made the pad analog.
TEST_F(PlayTest, KeysReachThePadData) {
  Play(16, [](int64_t field) {
    if (field == 1) Tap(SDLK_F5);  // analog
    if (field == 3) Key(SDL_KEYDOWN, SDLK_x);
    if (field == 5) Key(SDL_KEYDOWN, SDLK_j);
    if (field == 8) Key(SDL_KEYUP, SDLK_x);
    if (field == 12) Tap(SDLK_c);
  });
  const auto& d = PadFrames();
  ASSERT_EQ(d.size(), 16u);
  for (int f = kFound; f <= 16; ++f) {
    const auto& row = d[f - 1];
    EXPECT_EQ(Held(row, 0, 3, 0x40), f >= 4 && f <= 8) << "cross, frame " << f;
    EXPECT_EQ(Held(row, 0, 3, 0x20), f == 13) << "circle, frame " << f;
    EXPECT_EQ(row[1], 0x73) << "analog, frame " << f;
    EXPECT_EQ(row[6], f >= 6 ? 0 : 128) << "left x, frame " << f;
    EXPECT_EQ(row[32], 0xff) << "port 1 stays empty";
  }
}

// SDL's virtual controllers as players' game controllers: the first works port 0 with its
// buttons, sticks and triggers; the second plugs port 1 in, and pulls it out when it goes.
TEST_F(PlayTest, AVirtualControllerReachesThePadData) {
  SDL_Joystick* first = nullptr;
  int second = -1;
  Play(30, [&](int64_t field) {
    if (field == 1) {
      Tap(SDLK_F5);
      int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
      ASSERT_GE(index, 0) << SDL_GetError();
      first = SDL_JoystickOpen(index);
      ASSERT_NE(first, nullptr) << SDL_GetError();
    }
    if (field == 4) {
      SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
      SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
      SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTX, -32768);
      SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_RIGHTY, 32767);
      SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    }
    if (field == 10) second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    if (field == 20) SDL_JoystickDetachVirtual(second);
  });
  if (first) SDL_JoystickClose(first);
  SDL_JoystickDetachVirtual(0);
  const auto& d = PadFrames();
  ASSERT_EQ(d.size(), 30u);
  const auto& row = d[7];  // frame 8
  EXPECT_TRUE(Held(row, 0, 3, 0x40)) << "cross";
  EXPECT_TRUE(Held(row, 0, 2, 0x80)) << "left";
  EXPECT_TRUE(Held(row, 0, 3, 0x02)) << "R2";
  EXPECT_EQ(row[6], 0) << "left x";
  EXPECT_EQ(row[5], 255) << "right y";
  EXPECT_EQ(row[4], 128) << "right x at rest";
  EXPECT_EQ(d[9][32], 0xff) << "port 1 empty before the second controller";
  EXPECT_EQ(d[17][32], 0) << "port 1 found";
  EXPECT_EQ(d[17][33], 0x41);
  EXPECT_EQ(d[25][32], 0xff) << "port 1 empty once it went";
}

TEST_F(PlayTest, ClosingTheWindowStopsTheRunAsCtrlCDoes) {
  platform::RunResult r = Play(100, [](int64_t field) {
    if (field == 5) {
      SDL_Event e{};
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
    }
  });
  EXPECT_EQ(r.end, platform::RunEnd::kStopped);
  EXPECT_EQ(r.stop_signal, SIGINT);
  EXPECT_EQ(r.frames, 6);
}

// The pad's motors rumble the controller on its port (the small motor on or off, the large one
// by its level), and a wheel that SDL sees reaches the wheel library.
struct Rumbled {
  uint16_t low = 0, high = 0;
  int calls = 0;
};
Rumbled g_rumbled;
uint8_t g_wheel_reading[kLgReadingSize];
int g_wheel_read = -100;

// Keeps the first rumble asked for (SDL stops it again when the controller closes).
int OnRumble(void*, Uint16 low, Uint16 high) {
  if (g_rumbled.calls++ == 0) {
    g_rumbled.low = low;
    g_rumbled.high = high;
  }
  return 0;
}

void MotorsAndWheel(int, char**) {
  auto* buf = static_cast<uint8_t*>(ee::Memalign(64, kPadDmaBufferSize));
  scePadInit(0);
  scePadPortOpen(0, 0, buf);
  lgDevInit();
  for (int f = 1; f <= 20; ++f) {
    while (platform::FieldCount() < f) platform::Spin();
    if (f == 8) {
      const uint8_t motors[6] = {1, 200, 0, 0, 0, 0};
      scePadSetActDirect(0, 0, motors);
    }
    if (f == 12) {
      int handle = -1;
      g_wheel_read = lgDevOpen(0, &handle);
      if (g_wheel_read == kLgOk) g_wheel_read = lgDevRead(handle, kLgReadFormat, g_wheel_reading);
    }
  }
}

TEST_F(PlayTest, MotorsRumbleTheControllerAndAWheelReachesTheWheelLibrary) {
  g_rumbled = Rumbled{};
  SDL_VirtualJoystickDesc pad{};
  pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  pad.naxes = 6;
  pad.nbuttons = 15;
  pad.Rumble = OnRumble;
  SDL_VirtualJoystickDesc wheel_desc{};
  wheel_desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  wheel_desc.type = SDL_JOYSTICK_TYPE_WHEEL;
  wheel_desc.naxes = 3;
  wheel_desc.nbuttons = 4;
  int pad_index = -1, wheel_index = -1;
  SDL_Joystick* wheel = nullptr;
  hook_ = platform::AddFrameHook([&](int64_t field) {
    if (field == 1) {
      pad_index = SDL_JoystickAttachVirtualEx(&pad);
      wheel_index = SDL_JoystickAttachVirtualEx(&wheel_desc);
      wheel = SDL_JoystickOpen(wheel_index);
      ASSERT_NE(wheel, nullptr) << SDL_GetError();
      SDL_JoystickSetVirtualAxis(wheel, 0, -32768);  // full left
      SDL_JoystickSetVirtualAxis(wheel, 1, 32767);   // accelerator down
      SDL_JoystickSetVirtualAxis(wheel, 2, -32768);  // brake released
      SDL_JoystickSetVirtualButton(wheel, 1, SDL_PRESSED);
    }
  });
  platform::RunConfig config;
  config.echo = false;
  platform::RunResult r = platform::Run(config, MotorsAndWheel, "motors", {});
  platform::RemoveHook(hook_);
  hook_ = -1;
  if (wheel) SDL_JoystickClose(wheel);
  ASSERT_EQ(r.end, platform::RunEnd::kReturned) << r.message;
  EXPECT_GE(g_rumbled.calls, 1);
  EXPECT_EQ(g_rumbled.low, 200 * 257) << "the large motor";
  EXPECT_EQ(g_rumbled.high, 0xffff) << "the small motor";
  ASSERT_EQ(g_wheel_read, kLgOk);
  EXPECT_EQ(g_wheel_reading[1], 0) << "steering";
  EXPECT_EQ(g_wheel_reading[7], 255) << "accelerator";
  EXPECT_EQ(g_wheel_reading[8], 0) << "brake";
  EXPECT_EQ(g_wheel_reading[12] & 0x2, 0x2) << "right paddle";
  SDL_JoystickDetachVirtual(wheel_index);
  SDL_JoystickDetachVirtual(pad_index);
}

// What a player did, recorded as a pad script, replayed headless: the same picture every frame.
TEST_F(PlayTest, RecordedPadsReplayToTheSameFrames) {
  std::vector<uint64_t> played, replayed;
  platform::RunResult r = Play(40, [](int64_t field) {
    if (field == 2) Tap(SDLK_F5);
    if (field == 3) Key(SDL_KEYDOWN, SDLK_l);
    if (field == 9) Key(SDL_KEYDOWN, SDLK_RETURN);
    if (field == 12) Tap(SDLK_F6);  // port 1 plugged in
    if (field == 14) Key(SDL_KEYUP, SDLK_l);
    if (field == 20) Key(SDL_KEYDOWN, SDLK_KP_0);
    if (field == 22) Key(SDL_KEYDOWN, SDLK_i);
    if (field == 30) Key(SDL_KEYUP, SDLK_RETURN);
  }, &played);
  std::string script_text = pad::RecordedScript(r.frames);
  window::StopPlay();
  const auto& d = PadFrames();
  ASSERT_EQ(d.size(), 40u);
  EXPECT_TRUE(Held(d[25], 1, 3, 0x40)) << "port 1's cross from the keypad";
  EXPECT_TRUE(Held(d[25], 0, 2, 0x08)) << "start";

  pad::Script script;
  std::string error;
  ASSERT_TRUE(pad::Script::Parse(script_text, &script, &error)) << error << "\n" << script_text;
  pad::SetScript(script);
  Play(40, nullptr, &replayed);
  EXPECT_EQ(replayed, played);
}

// A tone on one voice for a minute of emulated time, taken by a device that plays at 48 kHz
// behind the machine by its buffer: every sample the mix made is played, in order, and none is
// missing or dropped.
void Tone(int, char**) {
  std::vector<int16_t> pcm(28 * 40);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = int16_t(8000 * std::sin(2 * M_PI * double(i) / 112));
  adpcm::EncodeOptions loop;
  loop.loop = true;
  std::vector<uint8_t> blocks = adpcm::Encode(pcm.data(), pcm.size(), loop);
  spu::WriteMemory(0x5000, blocks.data(), uint32_t(blocks.size()));
  spu::SetCoreParam(0, spu::CoreParam::kMasterLeft, 0x3fff);
  spu::SetCoreParam(0, spu::CoreParam::kMasterRight, 0x3fff);
  spu::SetVoiceParam(0, 0, spu::VoiceParam::kVolumeLeft, 0x3fff);
  spu::SetVoiceParam(0, 0, spu::VoiceParam::kVolumeRight, 0x2000);
  spu::SetVoiceParam(0, 0, spu::VoiceParam::kPitch, 0x1000);
  spu::SetVoiceParam(0, 0, spu::VoiceParam::kAdsr1, 0x0000);  // the fastest attack
  spu::SetVoiceAddr(0, 0, spu::VoiceAddr::kStart, 0x5000);
  spu::SetSwitch(0, spu::Switch::kKeyOn, 1);
  for (;;) ee::SleepThread();
}

TEST_F(PlayTest, TheSoundIsFedWithoutGapsOverAMinute) {
  platform_test::TempDir dir("window-audio");
  std::string wav = dir / "mix.wav";
  int reset = platform::AddResetHook([&] { ASSERT_TRUE(spu::OpenWav(wav.c_str())); });
  constexpr int64_t kFields = 3597;  // a minute at 59.94 Hz
  constexpr size_t kCallback = 512, kBehind = 2048;
  std::vector<int16_t> heard;
  uint64_t pulled = 0;
  int frame_hook = platform::AddFrameHook([&](int64_t field) {
    // The device's clock: 48000 samples a second of the run, its buffer behind.
    uint64_t due = uint64_t(field) * 48000 * 1001 / 60000;
    while (pulled + kCallback + kBehind <= due) {
      int16_t out[kCallback * 2];
      window::PlayAudio().Pull(out, kCallback);
      heard.insert(heard.end(), out, out + kCallback * 2);
      pulled += kCallback;
    }
  });
  platform::RunConfig config;
  config.echo = false;
  config.frames = kFields;
  config.deadlock_limit = 0;  // the program only sleeps while its voice plays
  platform::RunResult r = platform::Run(config, Tone, "tone", {});
  EXPECT_TRUE(spu::CloseWav());
  platform::RemoveHook(frame_hook);
  platform::RemoveHook(reset);
  ASSERT_EQ(r.end, platform::RunEnd::kFrames) << r.message;

  window::AudioQueue::Counts c = window::PlayAudio().counts();
  EXPECT_EQ(c.silent, 0u);
  EXPECT_EQ(c.dropped, 0u);
  EXPECT_GE(c.played, uint64_t(59 * 48000));
  EXPECT_EQ(c.played, pulled);
  EXPECT_EQ(c.pushed, spu::SamplesProduced());
  // What was heard is the mix itself, sample for sample.
  std::FILE* f = std::fopen(wav.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<int16_t> written(heard.size());
  std::fseek(f, 44, SEEK_SET);
  size_t got = std::fread(written.data(), 2, written.size(), f);
  std::fclose(f);
  ASSERT_EQ(got, written.size());
  EXPECT_TRUE(written == heard);
  size_t loud = 0;
  for (int16_t s : heard) loud += std::abs(s) > 1000;
  EXPECT_GT(loud, heard.size() / 4) << "the tone is heard";
}

}  // namespace
