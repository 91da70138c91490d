// FrontSpriteTable: the rectangles of the front end's fixed 2D elements, in texels of the
// texture slot each routine names.
#include "racer/frontend/myCF_Sprite.h"

#include <array>

namespace {

// Being constexpr with constant inputs, the table is computed at compile time, so it is ready
// before any start-up code with a dynamic initialiser reads it.
constexpr std::array<FrontSpriteRect, kFrontSpriteRows> Build() {
  // The empty braces zero the whole table; a row not assigned below, such as kFrontOptionHelp + 4,
  // stays a rectangle of no size.
  std::array<FrontSpriteRect, kFrontSpriteRows> t{};
  // The letter font, codes 65 to 93.
  for (int k = 0; k <= 28; ++k) t[std::size_t(k)] = FrontLetterRect(k);
  // A digit's row is the font's first row plus the digit. Cells are 23 apart for 20 texels of
  // glyph: digit 7 starts at 187 + 161 = 348 and ends before 368.
  for (int d = 0; d < 10; ++d) t[kFrontMediumDigits + d] = {187 + 23 * d, 82, 20, 30};
  for (int d = 0; d < 10; ++d) t[kFrontSmallDigits + d] = {3 + 18 * d, 30, 15, 24};
  // Pairs of x and width, since these glyphs vary in width. Each starts 3 texels after the last
  // one ends: digit 0 covers 3 to 32, digit 1 starts at 35.
  constexpr int large[10][2] = {{3, 29},   {35, 30},  {68, 33},  {104, 31}, {138, 31},
                                {172, 33}, {208, 33}, {244, 30}, {277, 30}, {310, 33}};
  for (int d = 0; d < 10; ++d) t[kFrontLargeDigits + d] = {large[d][0], 139, large[d][1], 40};

  t[kFrontWholeTexture] = {0, 0, 1, 1};
  t[kFrontBackdropTile] = {201, 326, 82, 112};
  // The framed box: the widths of the left and middle columns are the caller's.
  t[kFrontBoxTopLeft] = {2, 350, 0, 11};
  t[kFrontBoxTopMiddle] = {12, 350, 0, 11};
  t[kFrontBoxTopRight] = {128, 350, 126, 11};
  t[kFrontBoxMiddleLeft] = {2, 360, 0, 16};
  t[kFrontBoxMiddle] = {12, 360, 0, 16};
  t[kFrontBoxMiddleRight] = {128, 360, 126, 16};
  t[kFrontBoxBottomLeft] = {2, 389, 0, 9};
  t[kFrontBoxBottomMiddle] = {12, 389, 0, 9};
  t[kFrontBoxBottomRight] = {128, 389, 126, 9};
  t[kFrontGuideIcon1] = {182, 200, 22, 24};
  t[kFrontGuideIcon2] = {230, 200, 22, 24};
  t[kFrontGuideCaptionA] = {254, 200, 35, 24};
  t[kFrontGuideCaptionB] = {295, 200, 96, 24};
  t[kFrontGuideCaptionC] = {394, 200, 70, 24};
  t[kFrontRankingPlate] = {3, 177, 156, 29};
  t[kFrontRankingCaption] = {187, 151, 204, 35};
  t[kFrontRankingButton] = {182, 202, 22, 22};
  t[kFrontStageRoundCaption] = {357, 344, 55, 18};
  t[kFrontStagePointsCaption] = {415, 344, 60, 18};
  t[kFrontStageNumberBox] = {368, 386, 31, 20};
  t[kFrontStageTotalCaption] = {402, 386, 105, 18};
  t[kFrontTitlePlate] = {3, 303, 169, 47};
  t[kFrontSubtitle] = {0, 256, 489, 39};
  t[kFrontOptionPlate] = {344, 26, 82, 24};
  // The offset is the option row itself, so the strips at y 48, 72 and 96 belong to rows 2, 3 and
  // 5.
  t[kFrontOptionHelp + 2] = {0, 48, 456, 24};
  t[kFrontOptionHelp + 3] = {0, 72, 456, 24};
  t[kFrontOptionHelp + 5] = {0, 96, 456, 24};
  t[kFrontResultPlate] = {3, 140, 183, 31};
  t[kFrontCarSelectPlate] = {253, 392, 71, 19};
  t[kFrontCarCaption + 0] = {3, 208, 39, 19};
  t[kFrontCarCaption + 1] = {151, 414, 96, 20};
  t[kFrontCarCaption + 2] = {215, 436, 151, 19};
  t[kFrontCarCaption + 3] = {230, 205, 82, 19};
  t[kFrontCarCaption + 4] = {315, 205, 98, 19};
  t[kFrontCarCaptionLine2 + 0] = {325, 477, 74, 14};
  t[kFrontCarCaptionLine2 + 1] = {68, 458, 134, 14};
  t[kFrontCarCaptionLine2 + 2] = {205, 458, 38, 14};
  t[kFrontCarCaptionLine2 + 3] = {246, 458, 51, 14};
  t[kFrontCarCaptionLine2 + 4] = {300, 458, 88, 14};
  t[kFrontCarCaptionWord] = {437, 458, 52, 14};
  return t;
}

}  // namespace

extern const std::array<FrontSpriteRect, kFrontSpriteRows> FrontSpriteTable = Build();
