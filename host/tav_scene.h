// The render library's test scene: one frame drawn the way the shooter draws (graphics set up,
// microprogram uploaded, a textured model through the matrix stacks, a translucent square and
// sprites through the put list, a line of debug text), shown and saved as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gs/display.h"

namespace tavscene {

// A copy of `bytes` in the static region of main memory, 16-byte aligned.
void* Place(const std::vector<uint8_t>& bytes);

// Sets the library up as the shooter's start-up does: the ring, the graphics, the put list, the
// built-in font, and the view (the camera at the origin looking down -z, one directional light).
void SetUpLibrary();
// A frame's start (the ring started, the scene cleared and begun, the put list emptied) and its
// end (the scene ended, the depth cleared, the ring stopped, the frame counted and shown).
void BeginFrame();
void EndFrame();

// Sets the library up (SetUpLibrary) and loads the scene's texture pack and
// objects into memory.
void SetUp();
// Draws the frame into the drawing buffer and shows it.
void DrawFrame();
// The scene's entry on the machine: argv[1] is the PNG path ("tav_scene.png" without one).
void SceneMain(int argc, char** argv);

// Picture landmarks (display pixels of the 640 x 448 picture), for the README and the tests.
constexpr int kCubeX = 320, kCubeY = 200;      // the cube's centre
constexpr int kSquareX = 400, kSquareY = 250;  // inside the translucent square, off the cube
constexpr int kOverlapX = 360, kOverlapY = 230;  // the translucent square over the cube

}  // namespace tavscene
