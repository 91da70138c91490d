/*
 * Ties the frontend to the machine through three hooks that share one Play object. The reset hook
 * sets the ports' state and points the sound output at the audio queue, the frame hook trades
 * picture and motors for the players' input and passes that on to the pads and the wheel, and the
 * end hook detaches the sound and closes the window. The hooks use the object without a null
 * check, so it must exist for as long as they are registered.
 */
#include "host/window/play.h"

#include <signal.h>

#include <cstdio>
#include <memory>

#include "platform/core/machine.h"
#include "platform/gs/display.h"
#include "platform/pad/pad.h"
#include "platform/spu/spu.h"
#include "platform/wheel/lgdev.h"

namespace window {
namespace {

// About 85 ms of sound at most between the machine and the device.
constexpr size_t kAudioLimit = 4096;

struct Play {
  KeyMap keys;
  AudioQueue audio{kAudioLimit};
  // Declared after the queue it holds a pointer to, so it is destroyed before it.
  Frontend frontend{&audio};
  // Per run: whether each port holds a controller because of the players, and the wheel.
  bool plugged[2] = {true, false};
  // Set only when a controller's arrival did the plugging. Port 0 starts plugged in, so it stays
  // so when its controller goes, as does a port the key plugged in.
  bool by_controller[2] = {false, false};
  int wheel = -1;
};

std::unique_ptr<Play> g_play;
std::vector<int> g_hooks;

// The end hook takes the sink away, so each run has to set it again here.
void OnReset() {
  g_play->plugged[0] = true;
  g_play->plugged[1] = false;
  g_play->by_controller[0] = g_play->by_controller[1] = false;
  spu::SetOutputSink([](const int16_t* samples, size_t frames) {
    if (g_play) g_play->audio.Push(samples, frames);
  });
}

void SetPlugged(int port, bool plugged) {
  // Connects or disconnects only on a change, so callers may repeat a state.
  if (g_play->plugged[port] == plugged) return;
  g_play->plugged[port] = plugged;
  if (plugged)
    pad::Connect(port, pad::Kind::kDualShock2);
  else
    pad::Disconnect(port);
}

void ApplyWheel(const WheelState& w) {
  if (w.present && g_play->wheel < 0) g_play->wheel = wheel::Plug();
  if (!w.present && g_play->wheel >= 0) {
    wheel::Unplug(g_play->wheel);
    g_play->wheel = -1;
  }
  if (g_play->wheel >= 0)
    wheel::SetControls(g_play->wheel, wheel::Controls{w.steering, w.accelerator, w.brake, w.buttons});
}

void OnFrame(int64_t field) {
  Play& p = *g_play;
  gs::Image picture;
  gs::ReadDisplay(picture);
  HostInput in = p.frontend.Trade(picture, field, pad::Motors(0), pad::Motors(1));
  for (int port = 0; port < 2; ++port) {
    // Presses within one frame cancel in pairs: two change nothing, three act as one.
    if (in.plug[port] % 2) SetPlugged(port, !p.plugged[port]);
    // A controller that comes on port 1 plugs it in, and pulls it out when it goes.
    bool has = in.controllers[port].present;
    if (has && !p.plugged[port]) {
      SetPlugged(port, true);
      p.by_controller[port] = true;
    } else if (!has && p.by_controller[port]) {
      SetPlugged(port, false);
      p.by_controller[port] = false;
    }
    // Each press is passed on singly, leaving it to the pad library what several in one frame come
    // to.
    for (int k = 0; k < in.analog[port]; ++k) pad::PressAnalogButton(port);
    pad::SetLiveInput(port, InputFor(p.keys, in.keys, port, in.controllers[port]));
  }
  ApplyWheel(in.wheel);
  spu::Sync();  // this field's sound goes out now
  if (in.close) platform::RequestStop(SIGINT);
}

}  // namespace

bool StartPlay(const PlaySettings& settings, std::string* error) {
  StopPlay();
  KeyMap keys = DefaultKeyMap();
  // A bad key map returns before anything is opened or hooked, but an earlier play has already
  // been stopped.
  if (!settings.keys.empty() && !LoadKeyMap(settings.keys, &keys, error)) return false;
  g_play = std::make_unique<Play>();
  g_play->keys = keys;
  FrontendSettings fs;
  fs.keys = keys;
  fs.shot_dir = settings.shot_dir;
  fs.video = settings.video;
  fs.audio = settings.audio;
  fs.controllers = settings.controllers;
  std::vector<std::string> notes;
  g_play->frontend.Open(fs, &notes);
  for (const std::string& line : notes) std::fprintf(stderr, "%s\n", line.c_str());
  g_hooks.push_back(platform::AddResetHook(OnReset));
  g_hooks.push_back(platform::AddFrameHook(OnFrame));
  // The window goes when the run ends.
  g_hooks.push_back(platform::AddEndHook([](const platform::RunResult&) {
    spu::SetOutputSink({});
    g_play->frontend.Close();
  }));
  return true;
}

void StopPlay() {
  // The hooks go first, since they would dereference g_play after the reset below.
  for (int id : g_hooks) platform::RemoveHook(id);
  g_hooks.clear();
  if (!g_play) return;
  spu::SetOutputSink({});
  g_play->frontend.Close();
  g_play.reset();
}

Frontend* PlayFrontend() { return g_play ? &g_play->frontend : nullptr; }

// Needs a started play; unlike PlayFrontend it has no null answer.
AudioQueue& PlayAudio() { return g_play->audio; }

}  // namespace window
