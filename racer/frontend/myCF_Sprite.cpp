// The routines over FrontSpriteTable.
#include "racer/frontend/myCF_Sprite.h"

#include <cstddef>

#include "racer/core/settings.h"
#include "racer/frontend/myCF_Manager.h"
#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/rhm_pkt.h"
#include "racer/qdx/rhm/rhm_tex.h"

namespace {


// The index is not checked, so callers have to keep it within the table.
const FrontSpriteRect& Row(int32_t row) { return FrontSpriteTable[std::size_t(row)]; }

// A row at its texel size with its top left at (x, y).
void Put(int32_t slot, int32_t row, int32_t x, int32_t y, const uint8_t* colour) {
  const FrontSpriteRect& r = Row(row);
  const FrontSpriteRect screen{x, y, r.w, r.h};
  myCF_DrawSprite(slot, &r, &screen, colour);
}

// The remainder of a negative number is negative in C++; adding 10 keeps the digit in 0-9, so -3
// gives 7 and not an index before the digit rows.
int32_t Mod10(int32_t value) { return ((value % 10) + 10) % 10; }

// An untextured shaded quad into the active overlay list; alphas top left, bottom left, top
// right, bottom right. The packet routine draws it at half the given height.
void ShadedQuad(float x, float y, int32_t w, int32_t h, const float alpha[4]) {
  // Red, green and blue stay 0 and only the alphas are filled in, so the quad darkens what is
  // behind it.
  uint8_t colours[4][4] = {};
  for (int i = 0; i < 4; ++i) colours[i][3] = uint8_t(int32_t(alpha[i]));
  myCF_BindTexture(nullptr);
  RhmPktList* list = myCF_Manager_ActiveOverlayList();
  // Without an active list nothing is queued, but the null texture has been bound by then.
  if (!list) return;
  const FrontSpriteRect& whole = Row(kFrontWholeTexture);
  const RhmTexRect uv{whole.x, whole.y, whole.w, whole.h};
  // The position is passed in 16.16 fixed point (21.0 becomes 1376256), the size in whole pixels.
  RhmPkt_AddGradQuad(list, {int32_t(x * 65536.0f), int32_t(y * 65536.0f)}, {w, h}, colours, &uv);
}

// Draws into overlay list `n` (or at once for 0) and restores the choice when it goes.
struct OverlayScope {
  // Saved before the constructor body changes the choice, so scopes can nest, and the destructor
  // restores it on early returns as well.
  uint8_t saved;
  explicit OverlayScope(uint8_t n) : saved(myCF_Manager_GetOverlay()) { myCF_Manager_SetOverlay(n); }
  ~OverlayScope() { myCF_Manager_SetOverlay(saved); }
};

// The letter-font row of a character, -1 for one the font does not have.
int32_t GlyphRow(char c) {
  // 'A' to 'Z' give rows 0-25 and the three characters after 'Z' give 26-28. Lower-case letters
  // and figures fall outside, so numbers need the digit routines.
  const int32_t k = int32_t(static_cast<unsigned char>(c)) - 65;
  return k >= 0 && k <= 28 ? k : -1;
}

}  // namespace

// ---- Digits and text ---------------------------------------------------------------------------

void myCF_Sprite_DrawDigitLarge(int32_t value, int32_t x, int32_t y, const uint8_t* colour) {
  Put(5, kFrontLargeDigits + Mod10(value), x, y, colour);
}
void myCF_Sprite_DrawDigitMedium(int32_t value, int32_t x, int32_t y, const uint8_t* colour) {
  // Only the last digit of the value is drawn, so a caller showing a longer number makes one call
  // per digit.
  Put(5, kFrontMediumDigits + Mod10(value), x, y, colour);
}
void myCF_Sprite_DrawDigitSmall(int32_t value, int32_t x, int32_t y, const uint8_t* colour) {
  Put(0, kFrontSmallDigits + Mod10(value), x, y, colour);
}

// Must advance exactly as myCF_Sprite_DrawText does, or centred text shifts: 12 for a space, glyph
// width plus 2 for a letter, nothing for a character the font lacks. The gap after the last letter
// is counted too, and null text has width 0.
int32_t myCF_Sprite_TextWidth(const char* text) {
  int32_t width = 0;
  for (const char* p = text; p && *p; ++p) {
    if (*p == ' ') {
      width += 12;
    } else if (const int32_t k = GlyphRow(*p); k >= 0) {
      width += Row(k).w + 2;
    }
  }
  return width;
}

void myCF_Sprite_DrawText(const char* text, int32_t x, int32_t y, const uint8_t* colour,
                          int32_t centre) {
  if (!text) return;
  if (centre) x -= myCF_Sprite_TextWidth(text) / 2;
  float running = float(x);
  for (const char* p = text; *p; ++p) {
    if (*p == ' ') {
      running += 12.0f;
      continue;
    }
    const int32_t k = GlyphRow(*p);
    if (k < 0) continue;  // not in the font
    // The letters are the table's first rows, so the glyph number serves directly as the row.
    Put(5, k, int32_t(running), y, colour);
    running += float(Row(k).w) + 2.0f;
  }
}

// ---- Panels and frames -------------------------------------------------------------------------

void myCF_Sprite_DrawPanel(float x, float y, float w, float h, float a0, float a1, float a2,
                           float a3) {
  const float alpha[4] = {a0, a1, a2, a3};
  ShadedQuad(x, y, int32_t(w), int32_t(h), alpha);
}

void myCF_Sprite_DrawBackdrop() {
  // The backdrop is drawn at once even when the caller has chosen an overlay list; the scope then
  // gives the caller its list back.
  OverlayScope at_once(0);
  myCF_BindSlotTexture(2);
  const FrontSpriteRect& tile = Row(kFrontBackdropTile);
  const RhmTexRect texels{tile.x, tile.y, tile.w, tile.h};
  // Eight columns from 0 to 574 reach 656, past the 640 edge. The five rows have their tops at
  // 336, 226, 116, 6 and -104; tiles are 112 high but step by 110, so neighbours overlap by two
  // pixels.
  for (int32_t x = 0; x < 640; x += 82) {
    for (int32_t b = 448; b >= 0; b -= 110) {
      RhmDraw_Sprite(&texels, kFrontNeutral, float(x), float(b - 112), 82.0f, 112.0f);
    }
  }
}

void myCF_Sprite_DrawFramedBox(RhmTexture* texture, int32_t x, int32_t y, int32_t c, int32_t n) {
  RhmTex_Bind(texture, 1);
  // The layout drawing must bind its slot again after this.
  if (myCF_SceneContext* context = myCF_Manager_GetContext()) context->bound_slot = -1;
  // Draws three neighbouring pieces, the first two cut to width c and the last at its full table
  // width. The texels are cut to the same width as the screen area, so nothing is stretched.
  const auto row = [&](int32_t first, int32_t top) {
    const int32_t lefts[3] = {194, 194 + c, 194 + 2 * c};
    for (int i = 0; i < 3; ++i) {
      const FrontSpriteRect& r = Row(first + i);
      const int32_t w = i < 2 ? c : r.w;
      const RhmTexRect texels{r.x, r.y, w, r.h};
      RhmDraw_Sprite(&texels, kFrontNeutral, float(x + lefts[i]), float(y + top), float(w), float(r.h));
    }
  };
  // The box is built from the bottom edge upwards, n being the distance from the first middle
  // strip's top to the bottom edge.
  row(kFrontBoxBottomLeft, 176 + n);
  int32_t s = n;
  // Strips climb by 16 and the last is clamped to 0: n = 40 draws at 24, 8 and 0. The test comes
  // at the end, so even n = 0 gets one strip.
  do {
    s -= 16;
    if (s < 0) s = 0;
    row(kFrontBoxMiddleLeft, 176 + s);
  } while (s != 0);
  row(kFrontBoxTopLeft, 166);
}

void myCF_Sprite_DrawButtonGuide(int32_t style, const uint8_t* colour) {
  // Each style's pair holds the caption beside the first icon, then the one beside the second.
  static constexpr int32_t kCaptions[4][2] = {
      {kFrontGuideCaptionA, kFrontGuideCaptionB},
      {kFrontGuideCaptionA, kFrontGuideCaptionC},
      {kFrontGuideCaptionA, kFrontGuideCaptionA},
      {kFrontGuideCaptionC, kFrontGuideCaptionC},
  };
  OverlayScope list(1);
  Put(4, kFrontGuideIcon1, 395, 409, kFrontNeutral);
  Put(4, kFrontGuideIcon2, 496, 408, kFrontNeutral);
  // The icons are already queued, so an unknown style shows them without captions, and the table
  // is never read out of range.
  if (style < 0 || style > 3) return;
  Put(4, kCaptions[style][0], 422, 408, colour);
  Put(4, kCaptions[style][1], 521, 408, colour);
}

void myCF_Sprite_DrawRankingFrame(const uint8_t* colour) {
  OverlayScope list(1);
  // Alphas of 128 on the left and 0 on the right fade the header sideways; the footer's fade from
  // top to bottom.
  const float header[4] = {128, 128, 0, 0};
  ShadedQuad(0, 16, 503, 50, header);
  Put(8, kFrontRankingPlate, 15, 45, colour);
  const float footer[4] = {128, 0, 128, 0};
  ShadedQuad(401, 195, 204, 35, footer);
  Put(7, kFrontRankingCaption, 401, 391, colour);
  Put(4, kFrontRankingButton, 470, 397, colour);
}

void myCF_Sprite_DrawStagePoints() {
  // Only the low byte of the play mode is compared. Outside stage mode nothing is drawn and the
  // links are not called.
  if ((Settings_GetPlayMode() & 0xff) != kPlayStage) return;
  OverlayScope at_once(0);
  const int32_t p = myCF_FrontEndLinks.round_points(0);
  Put(0, kFrontStageRoundCaption, 40, 240, kFrontNeutral);
  Put(0, kFrontStagePointsCaption, 100, 240, kFrontNeutral);
  Put(0, kFrontStageNumberBox, 110, 264, kFrontNeutral);
  // The tens digit is left out below 10, so 7 shows as a lone digit at 85 and 17 as a 1 at 64 and
  // a 7 at 85.
  if (p >= 10) myCF_Sprite_DrawDigitSmall((p / 10) % 10, 64, 260, kFrontNeutral);
  myCF_Sprite_DrawDigitSmall(p % 10, 85, 260, kFrontNeutral);

  const int32_t s = myCF_FrontEndLinks.sum_stage_rounds(0);
  Put(0, kFrontStageTotalCaption, 40, 300, kFrontNeutral);
  Put(0, kFrontStagePointsCaption, 147, 300, kFrontNeutral);
  Put(0, kFrontStageNumberBox, 110, 324, kFrontNeutral);
  if (s >= 100) myCF_Sprite_DrawDigitSmall((s / 100) % 10, 43, 320, kFrontNeutral);
  // Tested against the whole total and not the digit, so 105 keeps its middle zero.
  if (s >= 10) myCF_Sprite_DrawDigitSmall((s / 10) % 10, 64, 320, kFrontNeutral);
  myCF_Sprite_DrawDigitSmall(s % 10, 85, 320, kFrontNeutral);
}

// ---- Fixed plates and captions -----------------------------------------------------------------

void myCF_Sprite_DrawTitlePlate() { Put(1, kFrontTitlePlate, 21, 16, kFrontNeutral); }
void myCF_Sprite_DrawSubtitle(int32_t dx, int32_t dy) {
  Put(1, kFrontSubtitle, dx + 228, dy + 56, kFrontNeutral);
}
void myCF_Sprite_DrawOptionPlate(const uint8_t* colour) { Put(9, kFrontOptionPlate, 101, 334, colour); }

void myCF_Sprite_DrawOptionHelp(int32_t row, const uint8_t* colour) {
  if (row < 0 || row > 5) return;
  const FrontSpriteRect& r = Row(kFrontOptionHelp + row);
  // An empty table row marks an option without help; drawing it would stretch nothing over the
  // help line.
  if (r.w == 0 || r.h == 0) return;  // rows without help
  // The help line has a fixed screen size, so texels of another size are scaled to it, unlike in
  // Put.
  const FrontSpriteRect screen{88, 368, 456, 24};
  myCF_DrawSprite(18, &r, &screen, colour);
}

void myCF_Sprite_DrawResultPlate(const uint8_t* colour) { Put(14, kFrontResultPlate, 228, 208, colour); }
void myCF_Sprite_DrawCarSelectPlate(const uint8_t* colour) {
  Put(6, kFrontCarSelectPlate, 120, 115, colour);
}

void myCF_Sprite_DrawCarSelectCaption(int32_t i, const uint8_t* colour) {
  static constexpr int32_t kCaptionY[5] = {114, 113, 114, 114, 114};
  static constexpr int32_t kLine2X[5] = {255, 226, 248, 270, 251};
  if (i < 0 || i > 4) return;
  const FrontSpriteRect& caption = Row(kFrontCarCaption + i);
  // Centred on x 320 with the fraction cut off after the subtraction: a width of 101 gives 269.5
  // and so 269, where whole-number halving would give 270.
  Put(6, kFrontCarCaption + i, int32_t(320.0f - float(caption.w) / 2.0f), kCaptionY[i], colour);
  Put(6, kFrontCarCaptionLine2 + i, kLine2X[i] + 25, 136, colour);
  // Caption 2 has one more word on its second line, drawn at a fixed 52 by 13 and not at its table
  // size.
  if (i == 2) {
    const FrontSpriteRect screen{314, 136, 52, 13};
    myCF_DrawSprite(6, &Row(kFrontCarCaptionWord), &screen, colour);
  }
}
