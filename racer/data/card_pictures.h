// The card message window's pictures: the three textures of the card screens' pack, and for each
// of the 36 pictures the texture and the texel rectangle it is cut from and whether it carries the
// strip of two choices. The window draws from these rows; the sample disc's card pack is painted
// from them.
#pragma once

#include <cstdint>

constexpr int32_t kCardPictureTextures = 3;
constexpr int32_t kCardPictureCount = 36;

// Texture numbers.
constexpr int32_t kCardTexMemoc = 0;   // "memoc.tm2"
constexpr int32_t kCardTexMemoc2 = 1;  // "memoc2.tm2" (also the window box)
constexpr int32_t kCardTexMemoc3 = 2;  // "memoc3.tm2"

extern const char* const CardTextureNames[kCardPictureTextures];
// The size of each texture in texels.
extern const int32_t CardTextureSize[kCardPictureTextures][2];

struct CardRect {
  int32_t x, y, w, h;
};

struct CardPicture {
  int32_t texture;  // kCardTex*
  CardRect rect;
  int32_t choices;  // 1: the two-choice strip is drawn under the picture
};
extern const CardPicture CardPictures[kCardPictureCount];

// The choice strip, both halves in "memoc.tm2": the left answer and the right answer.
extern const CardRect kCardChoiceLeft;
extern const CardRect kCardChoiceRight;
