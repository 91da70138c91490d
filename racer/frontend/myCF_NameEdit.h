// The three-glyph name editor that the name input (scene 13) and the record name entry
// (scene 14) share: an on-screen alphabet of 29 entries, glyphs 0-26 characters (0-25 the
// letters A to Z), 27 DELETE and 28 END (a blank in a stored name). LEFT and RIGHT move the
// cursor (a press at once, holding ever faster), decide takes the glyph under the cursor,
// TRIANGLE or SQUARE deletes the last glyph. With three glyphs entered the cursor stands only on
// DELETE or END. END finishes the name; 90 frames later the scene stores it.
#pragma once

#include <cstdint>

struct InputState;

constexpr int8_t kGlyphDelete = 27;
constexpr int8_t kGlyphEnd = 28;
constexpr int32_t kGlyphCount = 29;
constexpr int32_t kNameGlyphs = 3;
constexpr int32_t kNameEndWait = 90;

struct myCF_NameEditor {
  int8_t glyph[kNameGlyphs];  // 28 where nothing is entered
  int8_t cursor;              // the glyph under the cursor
  int32_t length;             // 0-3
  int32_t done;
  float blink_timer;
  int32_t blink;  // period 3 frames
  int32_t end_wait;
};

// The key repeat of the cursor: speed and accumulator (one pair per scene).
struct myCF_NameRepeat {
  float speed, accumulator;
};

// A fresh editor: blank name, cursor on A.
void myCF_NameEdit_Reset(myCF_NameEditor* editor);
// One frame of input while the name is not done: moves, deletes, takes glyphs and plays the
// menu sounds. With `has_back` the back button returns 1; else -1.
int32_t myCF_NameEdit_Step(myCF_NameEditor* editor, myCF_NameRepeat* repeat, const InputState& pad,
                           int32_t has_back);
// The blink of the cursor glyph and of a finished name, every frame.
void myCF_NameEdit_Blink(myCF_NameEditor* editor);
// The alphabet (items 31-59, frame = glyph) with the cursor frame under the cursor glyph, the
// entered glyphs (items 22-24) followed by the cursor glyph as a preview, or once done the three
// glyphs blinking.
void myCF_NameEdit_Draw(const myCF_NameEditor* editor);
