// The machine's own demonstration program: threads of different priorities on both processors,
// a vertical-blank handler, a hardware timer and a semaphore hand-off, with one log line a frame.
#pragma once

#include <cstdint>

namespace demo {

// The frames the demonstration runs before it starts the launcher (10 unless set); -1 runs until
// the machine stops it.
void SetFrames(int64_t frames);

// The program's entry: argv[1..6] are the launcher's numbers, passed back at the end with the
// exit status in argv[7].
void DemoMain(int argc, char** argv);

}  // namespace demo
