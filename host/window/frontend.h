// The host side of a played run: one thread of its own does everything SDL does (the window, the
// keyboard, game controllers and a wheel, the audio device), and the machine's frame hook trades
// with it once a frame: the picture and the motors go out, what the players hold comes back.
//
// Keys: the key map's controls; F11 full screen on/off, F10 integer scaling on/off, F12 saves
// the picture as a PNG. Closing the window asks the run to stop (as Ctrl-C does).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/window/audio_queue.h"
#include "host/window/controls.h"
#include "host/window/keymap.h"
#include "host/window/layout.h"
#include "platform/gs/display.h"

namespace window {

// A wheel that SDL sees (a joystick of the wheel type).
struct WheelState {
  bool present = false;
  int steering = 128, accelerator = 0, brake = 0;  // 0..255
  uint32_t buttons = 0;
};

// What the players did since the last frame.
struct HostInput {
  std::vector<int32_t> keys;          // held now, or pressed since the last frame
  ControllerState controllers[2];     // the first controller on port 0, the second on port 1
  WheelState wheel;
  int plug[2] = {0, 0};               // presses of a port's "plug" key
  int analog[2] = {0, 0};             // presses of a port's "analog" key
  bool close = false;                 // the window was closed
};

struct FrontendSettings {
  std::string title = "dudova";
  KeyMap keys = DefaultKeyMap();
  std::string shot_dir = ".";         // where F12 saves "window-000123.png"
  bool video = true, audio = true, controllers = true;
};

class Frontend {
 public:
  explicit Frontend(AudioQueue* audio);
  ~Frontend();
  Frontend(const Frontend&) = delete;
  Frontend& operator=(const Frontend&) = delete;

  // Starts the thread and opens what it can; each part that cannot be opened is one line in
  // `notes` ("window: no display ..."), and the rest goes on. False when nothing opened.
  bool Open(const FrontendSettings& settings, std::vector<std::string>* notes);
  void Close();

  // From the machine, once a frame: hands over the picture of `field` and the motors of both
  // ports (six bytes each), and takes what the players did. The thread handles every event
  // that came before the call (SDL_PushEvent included) before it answers, and draws the picture
  // while the machine goes on.
  HostInput Trade(const gs::Image& picture, int64_t field, const uint8_t* motors0,
                  const uint8_t* motors1);

  // What the window shows now, read back from it (the picture handed over last is drawn
  // first), and where the picture lies in it. False without a window.
  bool ReadWindow(gs::Image* out, Rect* picture);

  struct Impl;  // the state the machine's thread and the SDL thread share, and SDL's own

 private:
  void Loop();
  AudioQueue* audio_;
  std::unique_ptr<Impl> impl_;
  std::thread thread_;
};

}  // namespace window
