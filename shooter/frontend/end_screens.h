// The screens after the final boss: the THE END screen (the epilogue typed out, the six letters
// of THE END turning into view, then the ranking) and the alternative end ("WRONG END" and its
// typed text). Also the parts the ending's staff roll shares with them: the six letters and the
// typed-text grid.
//
// The screens are per-frame routines called from the final boss's defeat; they keep their state
// in the globals below and return 1 while running, 0 on the frame they finish.
#pragma once

#include <cstdint>

// ---- The letters of THE END -----------------------------------------------------------------
// One record per letter in reading order; letter k is drawn with the ending's model k.
struct TheEndLetterRecord {
  float x, y, z;
  int32_t angle;  // Angle16; -0x8000 (half a turn) at the start, 0 when it faces the camera
  float alpha;
};
constexpr int kTheEndLetters = 6;
extern TheEndLetterRecord TheEndLetter[kTheEndLetters];
// The letters' rest positions.
extern const float TheEndLetterLayout[kTheEndLetters][3];
// What a letter's alpha rises by each frame while it fades in.
constexpr float kLetterAlphaStep = 0.00986842f;

// Every letter at its rest position moved by (dx, dy, dz), turned away (-0x8000), alpha 0.
void PlaceTheEndLetters(float dx, float dy, float dz);
// One frame of the turn: letter 0 turns by 0x333; letter k (1-5) only while letter k - 1 has
// turned a quarter (its angle at -0x4000 or above); an angle reaching 0 stays at 0.
void TurnTheEndLetters();
// Puts the six letters: each translated to its position, turned about y, scaled 2.5 and put
// with its alpha (a letter without a model is left out).
void DrawTheEndLetters();

// ---- Texts ----------------------------------------------------------------------------------
// DrawText at (x, y) in colour row `row` with alpha and scale (inset 0).
void DrawEndText(const char* text, float x, float y, int row, float alpha, float scaleX = 1.0f,
                 float scaleY = 1.0f);
// Entries 0..last of a typed text in the 16 x 16 grid from (x0, y0): "/" starts a new row and
// takes its first cell without being drawn; every other entry is drawn in the colour row that
// `rowOf` gives for its index, with alpha 1.
void DrawTypedText(const char* text, int last, float x0, float y0, int (*rowOf)(int entry));

// ---- THE END screen -------------------------------------------------------------------------
extern int32_t TheEndState;   // 0 start, 1 epilogue and letters, 2 ranking
extern int32_t TheEndFrame;   // starts at the elapsed count given to the screen
extern int32_t TheEndSpeed;   // the epilogue's typing delay
extern int32_t TheEndElapsed; // the elapsed count the screen began with
extern int16_t EpilogueCount; // the last epilogue entry shown
extern int16_t EpilogueDelay;

// One frame of the THE END screen; `elapsed` is the frames the final boss's defeat counted
// before the screen began (the count of the first call is kept for the whole screen). Each frame
// starts by filling the screen with the end colour (red 248, green 248, blue 128). 1 while
// running, 0 once the ranking screen is done.
int RunTheEndScreen(int elapsed);
void StartTheEndScreen(int elapsed);
void DrawTheEndScreen(int elapsed);
// EpilogueCount := 0, EpilogueDelay := 2.
void ResetEpilogue();
// One frame of the epilogue at (x0, y0): the entries shown so far, then a new entry every
// delay + 1 frames. Gives 0.
int TypeEpilogue(int delay, float x0, float y0);
// The epilogue's colour row of entry i: 4 for entries 0-7, 0 for a quoted passage with both
// its quotation marks, else 2.
int EpilogueRowOf(int entry);

// ---- The alternative end --------------------------------------------------------------------
extern int16_t WrongEndCount;
extern int16_t WrongEndDelay;
extern int32_t WrongEndFrame;

// WrongEndCount := 0, WrongEndFrame := 0, WrongEndDelay := 2.
void ResetWrongEnd();
// One frame: "WRONG END" large, the text typed at (x0, y0) with a delay that shrinks as
// `elapsed` (the caller's own count) grows. 0 once WrongEndFrame + elapsed passes 25 seconds.
int DrawWrongEnd(int elapsed, float x0, float y0);
// The alternative end's colour row of entry i: 0 for entries 1-9, 12-16 and 150-155, else 3.
int WrongEndRowOf(int entry);
