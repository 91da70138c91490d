// The ending sequence after the last round of NORMAL play (GameState 19): the staff roll,
// carried across the screen by the player's ship, over a slideshow of twelve pictures, then the
// closing line typed letter by letter, two closing text lines and the six letters of THE END.
// It ends in the memory-card save scene.
//
// The roll runs scenes 0 (the STAFF caption) to 22: scenes 1-17 each show a heading and its
// names, 18 lets the slideshow finish its last picture, 19 types the closing line, 20-22 bring in
// the closing lines and the letters; the closing fade follows 7 seconds after the letters came.
#pragma once

#include <cstdint>

#include "shooter/core/base/pack.h"
#include "shooter/data/ending_slides.h"

// ---- State ----------------------------------------------------------------------------------
extern int16_t EndingState;   // 0 start, 1 running, 2 leaving
extern int32_t RollScene;     // 0..22
extern int32_t RollClock;     // the scene's clock in frames
extern float RollAlpha;       // the names' alpha
extern float RollHeadingY;
extern float RollNameOffset;  // 0..24: how far apart the two copies of each name are drawn
extern int32_t RollNameBase;  // the scene's first name
extern int32_t RollPage;      // 0 or 1 (the second page of a long scene)
extern int32_t ShipFlying;    // 1 while the ship flies across
extern float ShipScreenX;     // the ship's projected screen x
extern int32_t RollEndCounter;
extern int32_t RollFadeState; // 0, 1 once the closing fade has started
extern int32_t SlideState;    // 0..6
extern int32_t SlideFrame;
extern uint8_t SlideIndex;    // the picture position shown, 1..12
// The GS areas of the odd and the even slideshow positions.
extern uint32_t PictureAreaA;
extern uint32_t PictureAreaB;
// The twelve picture blocks of the ending pack, from the start of the ending until it ends.
extern void* EndingPictureBlocks[kEndingPictures];

// Frames each slideshow state lasts.
constexpr int kSlideFrames = 316;

// ---- Routines -------------------------------------------------------------------------------
// One frame of the ending; called by the game loop while GameState is 19.
void EndingScreen();
// The roll's words, the camera, the ship's start, the picture pack (its first picture placed in
// area A), the letters and the slideshow.
void StartEnding();
// The ship's projection, and its flight across the screen while ShipFlying is 1.
void FlyEndingShip();
// The roll's drawing pass: clear, closing fade, heading, ship, scene, texts, letters.
void DrawStaffRoll();
// {block, size} of entry n (1-12) of the picture pack; {null, 0} for any other n.
PackBlock GetEndingPicture(int n);
void ResetSlideshow();
// One frame of the slideshow (scenes 1-18 call it).
void RunSlideshow();
