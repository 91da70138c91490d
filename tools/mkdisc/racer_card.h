// The card screens' pack "MC_A.PAC" of the sample disc: the three textures of the card message
// window, painted from the window's picture table. Each picture is a dark panel with a light
// border that carries its own number in light digits, so a frame of the window says which
// picture it shows; the two choices are a green and a red strip, and "memoc2.tm2" also holds the
// window box's frame. The textures are 4-bit indexed with a palette of these few colours.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkdisc/disc_tree.h"

namespace mkdisc {

// The digits' place in a picture: their top-left texel from the picture's corner, and the texels
// a glyph cell takes (each glyph is 3 x 5 cells with one empty column after it).
constexpr int32_t kCardDigitsX = 4;
constexpr int32_t kCardDigitsY = 2;
constexpr int32_t kCardDigitCell = 2;

// True when cell (x 0..2, y 0..4) of the glyph of `digit` (0..9) is lit.
bool CardDigitCellLit(int digit, int x, int y);

// The palette's colours as RGBA words (R in the low byte, 0x80 full intensity and opacity).
constexpr uint32_t kCardPanel = 0x80402010u;
constexpr uint32_t kCardBorder = 0x80604040u;
constexpr uint32_t kCardText = 0x80808080u;
constexpr uint32_t kCardChoiceYes = 0x80206020u;
constexpr uint32_t kCardChoiceNo = 0x80202060u;

// One card texture (kCardTex* of the picture table) as a TIM2 file / the pack holding all three.
std::vector<uint8_t> CardTexture(int32_t texture);
std::vector<uint8_t> CardPack();
// Adds "ZEPT\DATA\SYUHEN\MC_A.PAC".
void AddRacerCardPack(DiscTree* tree);

}  // namespace mkdisc
