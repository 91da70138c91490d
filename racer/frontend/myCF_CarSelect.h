// Scene 12, car select (its four scene routines are declared with the others in myCF_Scenes.h):
// the player, or both players one after the other, choose the course (two players and the
// one-car race), the car and its colour, the transmission, and confirm. The choices are in the
// settings at every moment; the course is stored when the last page is reached.
#pragma once

#include <cstdint>

// The current page; -1 when the player left backwards. 0 after every init.
extern int32_t myCF_CarSelectPage;

struct myCF_CarSelectState {
  int32_t wait;          // frames before the page changes (15 after a decision)
  int32_t confirm;       // the confirm page's choice, 1 yes
  int32_t direction;     // the pending change: 0 forward, 1 back
  int32_t dim_request;
  float dim;             // the dark veil, 0..1
  uint8_t step;          // 0 choosing, 1 change page next frame, 2 wait, then change
  float flash;           // the white veil, 0..1
  float fade_in;         // 2.0 after the init, down 0.02 a frame
  int32_t new_car;       // the current player's car was not presented before
  int32_t pulse_direction;
  float pulse;           // 0..1 and back, 30 frames a cycle
  float blink;           // 0..12
  int32_t left_held, right_held, l1_held, r1_held;
  int32_t want_course, want_car, want_transmission, want_confirm, want_colour;
};

// The live state, null outside the scene.
myCF_CarSelectState* myCF_CarSelect_State();

// The panels of the draw.
void myCF_CarSelect_DrawCoursePanel(int32_t position);
void myCF_CarSelect_DrawCarPanel(int32_t car, int32_t player);
void myCF_CarSelect_DrawColourPanel(int32_t player, int32_t colour, int32_t first_colour);
