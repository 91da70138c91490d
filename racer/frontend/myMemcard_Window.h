// The card message window: the window in which the card operations talk to the player. It has
// no text of its own: every message is a picture cut from one of the three card textures
// ("memoc.tm2", "memoc2.tm2", "memoc3.tm2"), chosen by the operation, its state and its error
// code; two-way questions add a strip of two choices and a pulsing cursor square. The window also
// paces the sequencer: a change requested "later" waits until the current message has been on
// screen for 80 frames.
#pragma once

#include <cstdint>

struct RhmTexture;

constexpr int32_t kMcMessageNone = -1;
constexpr int32_t kMcMessageByError = 999;
constexpr int32_t kMcMessageFrames = 80;

struct myMemcard_WindowRec {
  RhmTexture* textures[3];  // memoc.tm2, memoc2.tm2, memoc3.tm2
  int32_t message;          // -1 none, else a picture 0-35
  int32_t visible;
  int32_t frames;           // frames since the current message began
  float pulse;              // cursor pulse 0..1
  int32_t falling;          // pulse direction: 0 rising, 1 falling
};

// The message of an operation (1-6) in a state (0-9), and of an operation with an error code
// (0-6): a picture, -1 none, or 999 (state table only) for the error table. -1 outside the tables.
int32_t myMemcard_StateMessage(int32_t op, int32_t state);
int32_t myMemcard_ErrorMessage(int32_t op, int32_t error);

// Allocates the record when there is none and loads the three textures; then, new or not:
// no message, visible, frame counter 80, pulse 0 rising.
void myMemcard_WindowInit();
// Frees the textures and the record.
void myMemcard_WindowFree();
// The frame's step: the message chosen; 1 when a pending state change may be applied now.
int32_t myMemcard_WindowStep();
void myMemcard_WindowPulse();
// The screen dim and, when visible, the message with its box (and its choices).
void myMemcard_WindowDraw();
// The current message (-1 without a record).
int32_t myMemcard_WindowMessage();
// The record, null when there is none.
myMemcard_WindowRec* myMemcard_Window();
