/*
 * Edits and draws a short name held in an editor that the caller owns. Reset comes first, then
 * each frame a step changes the name, a blink advances the flash and a draw reads the result.
 * Glyph codes double as offsets from the first alphabet item, so one number serves as cursor,
 * stored letter and picture. Once done is set, the caller stops stepping and counts end_wait down
 * itself.
 */
#include "racer/frontend/myCF_NameEdit.h"

#include <algorithm>

#include "racer/core/input.h"
#include "racer/frontend/myCF_Access.h"
#include "racer/frontend/myCF_FrontEnd.h"
#include "racer/frontend/myCF_Layout.h"
#include "racer/frontend/myCF_LayoutMenuData.h"
#include "racer/frontend/myCF_Sprite.h"

namespace {

constexpr int32_t kAlphabetItem = 31;
constexpr int32_t kNameItem = 22;
constexpr float kRepeatStep = 20.0f;
// The cursor frame (slot 5), drawn centred under the cursor glyph.
constexpr FrontSpriteRect kCursorFrame = {kNameCursorFrame.x, kNameCursorFrame.y, kNameCursorFrame.w,
                                           kNameCursorFrame.h};

// Restoring END in the freed slot keeps all slots past length blank.
void DeleteLast(myCF_NameEditor* e) {
  if (e->length == 0) return;
  e->glyph[--e->length] = kGlyphEnd;
}

// A short name is padded: A followed by END is stored as 0, 28, 28 with length 3.
void Finish(myCF_NameEditor* e) {
  for (int32_t i = e->length; i < kNameGlyphs; ++i) e->glyph[i] = kGlyphEnd;
  e->length = kNameGlyphs;
  e->end_wait = kNameEndWait;
  e->done = 1;
}

void MoveCursor(myCF_NameEditor* e, myCF_NameRepeat* r, const InputState& pad) {
  // A press fills the accumulator, so the held test below moves the cursor in the same frame. On a
  // pad the next step comes 10 frames later; at full speed 4 a step takes 5 frames.
  if (pad.pressed & (kVbLeft | kVbRight)) {
    r->accumulator = kRepeatStep;
    r->speed = 1.0f;
  }
  if (!(pad.held & (kVbLeft | kVbRight))) return;
  r->speed = std::min(r->speed + (pad.source == kInputSourceWheel ? 0.01f : 0.2f), 4.0f);
  r->accumulator += r->speed;
  if (r->accumulator < kRepeatStep) return;
  // Left and right held together cancel out.
  if (pad.held & kVbLeft) --e->cursor;
  if (pad.held & kVbRight) ++e->cursor;
  r->accumulator = 0.0f;
}

// Runs after a glyph is taken: if the third one was entered at cursor 7, the cursor jumps to END.
void KeepCursorInRange(myCF_NameEditor* e) {
  if (e->length < kNameGlyphs) {
    if (e->cursor < 0) e->cursor = kGlyphEnd;
    if (e->cursor > kGlyphEnd) e->cursor = 0;
  } else {
    if (e->cursor < kGlyphDelete) e->cursor = kGlyphEnd;
    if (e->cursor > kGlyphEnd) e->cursor = kGlyphDelete;
  }
}

void DrawGlyph(int32_t item, int32_t glyph) {
  Layout_DrawItem(item, glyph, &LayoutFullRect, kFrontNeutral, 0.0f, 0.0f, 1.0f, 1.0f);
}

}  // namespace

void myCF_NameEdit_Reset(myCF_NameEditor* e) {
  *e = {};
  // Zero is the letter A, so clearing alone would spell AAA.
  std::fill(std::begin(e->glyph), std::end(e->glyph), kGlyphEnd);
}

int32_t myCF_NameEdit_Step(myCF_NameEditor* e, myCF_NameRepeat* r, const InputState& pad,
                           int32_t has_back) {
  // Kept from before the move, so that a jump made by the range check also clicks.
  const int8_t old_cursor = e->cursor;
  MoveCursor(e, r, pad);
  if (has_back && (pad.pressed & kVbBack)) {
    myCF_PlaySe(kMenuSeBack);
    return 1;
  }
  if (pad.pressed & (kVbTriangle | kVbSquare)) {
    myCF_PlaySe(kMenuSeBack);
    DeleteLast(e);
  }
  if (pad.pressed & kVbDecide) {
    myCF_PlaySe(kMenuSeConfirm);
    // The cursor may be one step outside the alphabet here, as the range check comes later; such a
    // value matches no branch.
    if (e->cursor == kGlyphDelete) {
      DeleteLast(e);
    } else if (e->cursor == kGlyphEnd) {
      Finish(e);
    } else if (e->cursor >= 0 && e->cursor < kGlyphDelete && e->length < kNameGlyphs) {
      e->glyph[e->length++] = e->cursor;
    }
  }
  KeepCursorInRange(e);
  if (e->cursor != old_cursor) myCF_PlaySe(kMenuSeCursor);
  return -1;
}

void myCF_NameEdit_Blink(myCF_NameEditor* e) {
  e->blink_timer += 1.0f;
  // The flag flips on every third call, so a full on and off cycle takes six.
  if (e->blink_timer >= 3.0f) {
    e->blink_timer = 0.0f;
    e->blink = !e->blink;
  }
}

void myCF_NameEdit_Draw(const myCF_NameEditor* e) {
  const int32_t cursor_item = kAlphabetItem + e->cursor;
  // The placement's first value plus the glyph selects the sprite, whose halved size gives the
  // centre for the frame.
  const int32_t glyph_sprite = Layout_GetPlacement(cursor_item, 0) + e->cursor;
  const int32_t cx = Layout_GetPlacement(cursor_item, 1) + Layout_GetSprite(glyph_sprite, 3) / 2;
  const int32_t cy = Layout_GetPlacement(cursor_item, 2) + Layout_GetSprite(glyph_sprite, 4) / 2;
  const FrontSpriteRect frame{cx - kCursorFrame.w / 2, cy - kCursorFrame.h / 2, kCursorFrame.w,
                              kCursorFrame.h};
  myCF_DrawSprite(5, &kCursorFrame, &frame, kFrontNeutral);
  for (int32_t g = 0; g < kGlyphCount; ++g)
    if (g != e->cursor || e->blink) DrawGlyph(kAlphabetItem + g, g);
  if (e->done) {
    // The finished name blinks; blanks show nothing.
    if (e->blink)
      for (int32_t i = 0; i < kNameGlyphs; ++i)
        if (e->glyph[i] != kGlyphEnd) DrawGlyph(kNameItem + i, e->glyph[i]);
    return;
  }
  for (int32_t i = 0; i < e->length; ++i) DrawGlyph(kNameItem + i, e->glyph[i]);
  // A full name has no free slot for the preview.
  if (e->length < kNameGlyphs) DrawGlyph(kNameItem + e->length, e->cursor);
}
