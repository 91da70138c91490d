// The platform's side of the runner's options: the disc, the memory card, the pad script and its
// recording, the window (host/window/play.h), the screenshots, the frame-hash log and the sound
// processor's WAV mix. Every program's executable calls RegisterPlatformOptions before
// host::RunMain.
#pragma once

#include <string>

namespace host {

void RegisterPlatformOptions();

// The GS's drawing threads for a run: --draw-threads `option` when given (not 0), else the
// count in GS_DRAW_THREADS (`env`, nullptr when unset), else one a core beyond the one that runs
// the machine, up to four, on a host of `cores` cores (0: unknown, one thread).
int DrawThreadsFor(int option, const char* env, unsigned cores);

// The name of a screenshot of `field` in `dir`: frame-000123.png.
std::string ShotPath(const std::string& dir, long long field);

}  // namespace host
