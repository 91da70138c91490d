// A small program for the window's tests: it reads both pads every frame and draws a 640 x 480
// picture that shows what they hold, so that input reaching the pad data changes the frames.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace windowtest {

using PadFrame = std::array<uint8_t, 64>;  // port 0's data, then port 1's

// The program's entry; runs `frames` frames and returns.
void SetPictureFrames(int frames);
void PadPicture(int argc, char** argv);
// What it read, a frame a row (row 0 is frame 1).
const std::vector<PadFrame>& PadFrames();

}  // namespace windowtest
