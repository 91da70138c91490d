// A played run: the window, the players' keyboard and controllers on the pads (and a wheel on
// the wheel library), the sound processor's mix on the audio device. The machine's virtual time
// and its frames are those of a headless run with the same pad input: the window only reads the
// display, and the players' input reaches the pad library as live input at each vertical-blank
// start, where a recording of the pads finds it.
#pragma once

#include <string>
#include <vector>

#include "host/window/audio_queue.h"
#include "host/window/frontend.h"

namespace window {

struct PlaySettings {
  std::string keys;       // a key-map file ("" : the default map)
  std::string shot_dir = ".";
  bool video = true, audio = true, controllers = true;
};

// Opens the frontend and adds the machine hooks for the runs that follow. A part that cannot
// be opened is one line on standard error and the run goes on without it. False with `error`
// only for a bad key map.
bool StartPlay(const PlaySettings& settings, std::string* error);
// Closes the frontend (the end of the last run does it too).
void StopPlay();

// For tests: the open frontend (null when none) and the audio queue.
Frontend* PlayFrontend();
AudioQueue& PlayAudio();

}  // namespace window
