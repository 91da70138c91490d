// The developer logo screen (scene 1): after the boot-time card load it shows the developer's
// picture between two white fades on a near-white background, then hands over to the title
// (scene 2) and leaves the view the title and the game use. It takes no input.
#pragma once

#include <cstdint>

#include "shooter/tav/nltexture.h"

// 0 load, 1 play, 3 hand over.
extern int32_t LogoState;
// Frames since the load, +1 every frame.
extern int32_t LogoTimer;
// 1 from the end of the timeline until the hand-over.
extern int32_t LogoDone;
// Where the picture is placed in GS memory (from GsTexBase, which is not advanced).
extern uint32_t LogoGsPointer;

// The picture file and its two 256 x 256 tiles, ids 41 (left half) and 42 (right half).
extern const char kLogoPicturePath[];
extern const TavTexEntry LogoImageTable[3];
constexpr int kLogoTextureLeft = 41;
constexpr int kLogoTextureRight = 42;
// The near-white background behind the picture (0xAABBGGRR).
constexpr uint32_t kLogoBackground = 0x80fbfbfb;
constexpr uint32_t kLogoBlack = 0x80000000;

// The handler of scene 1, once a frame.
void RunLogoScreen();
// Loads and uploads the picture, covers the screen, sets the logo camera and view.
void LoadLogoScreen();
// The fades at frames 60 and 301, the end at 421, and the picture every frame.
void PlayLogoTimeline();
// The view that stays in force for the title and the game.
void RestoreDefaultView();
