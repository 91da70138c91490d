// The front end's fixed 2D elements: three digit fonts, a capital-letter font for strings, a
// shaded panel, a tiled backdrop, a framed box with a stretchable middle, the button guide of the
// bottom right corner, the ranking screen's header and footer, the stage-mode points board, and
// the fixed plates and captions of particular scenes. Their rectangles are rows of one constant
// table; each routine is called once a frame by a scene's draw and keeps no state.
//
// Colours are pointers to RGBA bytes (128 full intensity and opacity).
#pragma once

#include <array>
#include <cstdint>

#include "racer/frontend/myCF_FrontEnd.h"

struct RhmTexture;

// Full intensity and opacity (128) in every channel: a sprite drawn in it keeps its texels.
inline constexpr uint8_t kFrontNeutral[4] = {128, 128, 128, 128};

// The rows of FrontSpriteTable.
enum FrontSpriteRow : int32_t {
  kFrontLetterFirst = 0,    // 29 glyphs of the codes 65.. (slot 5)
  kFrontMediumDigits = 29,  // 20 x 30 (slot 5)
  kFrontSmallDigits = 39,   // 15 x 24 (slot 0)
  kFrontLargeDigits = 49,   // 40 high (slot 5)
  kFrontFontRows = 59,
  kFrontWholeTexture = 59,  // (0, 0, 1, 1): the uv rectangle of the shaded quads
  kFrontBackdropTile,
  kFrontBoxTopLeft, kFrontBoxTopMiddle, kFrontBoxTopRight,
  kFrontBoxMiddleLeft, kFrontBoxMiddle, kFrontBoxMiddleRight,
  kFrontBoxBottomLeft, kFrontBoxBottomMiddle, kFrontBoxBottomRight,
  kFrontGuideIcon1, kFrontGuideIcon2, kFrontGuideCaptionA, kFrontGuideCaptionB, kFrontGuideCaptionC,
  kFrontRankingPlate, kFrontRankingCaption, kFrontRankingButton,
  kFrontStageRoundCaption, kFrontStagePointsCaption, kFrontStageNumberBox, kFrontStageTotalCaption,
  kFrontTitlePlate, kFrontSubtitle, kFrontOptionPlate,
  kFrontOptionHelp,  // six rows, one per option row; rows 0, 1 and 4 are empty
  kFrontResultPlate = kFrontOptionHelp + 6,
  kFrontCarSelectPlate,
  kFrontCarCaption,       // five rows
  kFrontCarCaptionLine2 = kFrontCarCaption + 5,  // five rows
  kFrontCarCaptionWord = kFrontCarCaptionLine2 + 5,
  kFrontSpriteRows
};
extern const std::array<FrontSpriteRect, kFrontSpriteRows> FrontSpriteTable;

// The letter font's glyph k (0..28, the code 65 + k) in texels of slot 5: 20 x 30, 'I' 14 wide.
constexpr FrontSpriteRect FrontLetterRect(int k) {
  if (k <= 7) return {3 + 23 * k, 49, 20, 30};
  if (k == 8) return {190, 49, 14, 30};
  if (k <= 21) return {210 + 23 * (k - 9), 49, 20, 30};
  return {3 + 23 * (k - 22), 82, 20, 30};
}

// Digits and text.
void myCF_Sprite_DrawDigitLarge(int32_t value, int32_t x, int32_t y, const uint8_t* colour);
void myCF_Sprite_DrawDigitMedium(int32_t value, int32_t x, int32_t y, const uint8_t* colour);
void myCF_Sprite_DrawDigitSmall(int32_t value, int32_t x, int32_t y, const uint8_t* colour);
// Capital letters and spaces; other characters are skipped.
void myCF_Sprite_DrawText(const char* text, int32_t x, int32_t y, const uint8_t* colour,
                          int32_t centre);
// The width DrawText gives a string (12 a space, glyph width + 2 a letter).
int32_t myCF_Sprite_TextWidth(const char* text);

// Panels and frames.
void myCF_Sprite_DrawPanel(float x, float y, float w, float h, float a0, float a1, float a2,
                           float a3);
void myCF_Sprite_DrawBackdrop();
void myCF_Sprite_DrawFramedBox(RhmTexture* texture, int32_t x, int32_t y, int32_t c, int32_t n);
void myCF_Sprite_DrawButtonGuide(int32_t style, const uint8_t* colour);
void myCF_Sprite_DrawRankingFrame(const uint8_t* colour);
void myCF_Sprite_DrawStagePoints();

// Fixed plates and captions.
void myCF_Sprite_DrawTitlePlate();
void myCF_Sprite_DrawSubtitle(int32_t dx, int32_t dy);
void myCF_Sprite_DrawOptionPlate(const uint8_t* colour);
void myCF_Sprite_DrawOptionHelp(int32_t row, const uint8_t* colour);
void myCF_Sprite_DrawResultPlate(const uint8_t* colour);
void myCF_Sprite_DrawCarSelectPlate(const uint8_t* colour);
void myCF_Sprite_DrawCarSelectCaption(int32_t index, const uint8_t* colour);
