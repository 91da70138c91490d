// PLACEHOLDER content: the effect pack is taken to hold eighteen 32 x 32 32-bit images, SSOTHER
// one; the exhaust flame is an untextured stand-in (a two-sided diamond) written in the render
// library's object layout. The stage-clear scene's shadow and timer digits are in
// clear_models.cpp.
#include "shooter/data/common_assets.h"

#include <iterator>

#include "shooter/data/clear_models.h"

// Each 32 x 32 32-bit image takes 32 x 32 x 4 = 0x1000 bytes, which is 0x10 blocks of 256 bytes.
// Row k therefore has image offset k x 0x1000, block k x 0x10 and texture id k; row 17 has
// 0x11000, 0x110 and 17. A new image needs its row before the end row and a higher kEffectImages.
const TavTexEntry EffectTextureTable[kEffectImages + 1] = {
    {1, 0, 0, 0, 5, 5, 0x0, 0x0, 0, 0, 0},
    {1, 0, 0, 0, 5, 5, 0x1000, 0x10, 1, 0, 0},
    {1, 0, 0, 0, 5, 5, 0x2000, 0x20, 2, 0, 0},
    {1, 0, 0, 0, 5, 5, 0x3000, 0x30, 3, 0, 0},
    {1, 0, 0, 0, 5, 5, 0x4000, 0x40, 4, 0, 0},
    {1, 0, 0, 0, 5, 5, 0x5000, 0x50, 5, 0, 0},
    {1, 0, 0, 0, 5, 5, 0x6000, 0x60, 6, 0, 0},
    {1, 0, 0, 0, 5, 5, 0x7000, 0x70, 7, 0, 0},
    {1, 0, 0, 0, 5, 5, 0x8000, 0x80, 8, 0, 0},
    {1, 0, 0, 0, 5, 5, 0x9000, 0x90, 9, 0, 0},
    {1, 0, 0, 0, 5, 5, 0xa000, 0xa0, 10, 0, 0},
    {1, 0, 0, 0, 5, 5, 0xb000, 0xb0, 11, 0, 0},
    {1, 0, 0, 0, 5, 5, 0xc000, 0xc0, 12, 0, 0},
    {1, 0, 0, 0, 5, 5, 0xd000, 0xd0, 13, 0, 0},
    {1, 0, 0, 0, 5, 5, 0xe000, 0xe0, 14, 0, 0},
    {1, 0, 0, 0, 5, 5, 0xf000, 0xf0, 15, 0, 0},
    {1, 0, 0, 0, 5, 5, 0x10000, 0x100, 16, 0, 0},
    {1, 0, 0, 0, 5, 5, 0x11000, 0x110, 17, 0, 0},
    {0, -1, 0, 0, 0, 0, 0x0, 0x0, 0, 0, 0},
};

// The single image has the same size and format as an effect image and also uses texture id 0, so
// the id alone does not tell this texture from the first row of EffectTextureTable.
const TavTexEntry BuiltInTextureTable[2] = {
    {1, 0, 0, 0, 5, 5, 0x0, 0x0, 0, 0, 0},
    {0, -1, 0, 0, 0, 0, 0x0, 0x0, 0, 0, 0},
};

namespace {

// The image is 192 words, 768 bytes, and is aligned to 16 bytes as the object layout expects of
// every image. Its length is a multiple of four words, and an edit has to keep it so, or an image
// placed straight after it would lose its alignment.
alignas(16) const uint32_t kFlameImage[] = {
    0x00001000, 0x00000300, 0x00000001, 0x00000000, 0x00000000, 0x00000000,
    0x41600000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000001,
    0x3000002b, 0x00000040, 0x00000000, 0x00000000, 0x30000000, 0x3f800000,
    0x3f800000, 0x3f800000, 0x3f800000, 0x6c018000, 0x00000000, 0x00000000,
    0x00000000, 0x41600000, 0x14000000, 0x00000000, 0x6c0d8000, 0x00000000,
    0x00000000, 0xffffffff, 0xffffffff, 0x00000000, 0x00000000, 0x00000000,
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000004,
    0x00000000, 0x00000000, 0x0000002a, 0x00000000, 0x00000000, 0x00000080,
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x80808080,
    0x00000000, 0x00000000, 0x00000000, 0x14000002, 0x000001a0, 0x00000000,
    0x60048000, 0x0000000c, 0x00000001, 0x0021c000, 0x0021c000, 0x01000105,
    0x20000000, 0x00000040, 0x00000000, 0x780c8004, 0x00000000, 0x00000000,
    0x00000000, 0xc0c00000, 0x40400000, 0x00000000, 0xc1600000, 0x00000000,
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0xc1600000, 0x00000000,
    0x00000000, 0xc0c00000, 0xc0400000, 0x00000000, 0x00000000, 0x00000000,
    0x00000000, 0xc1600000, 0x00000000, 0x00000000, 0xc0c00000, 0x40400000,
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0xc0c00000, 0xc0400000,
    0x00000000, 0xc1600000, 0x00000000, 0x00000000, 0x7e0c8005, 0x007f0000,
    0x007f0000, 0x007f0000, 0x007f0000, 0x007f0000, 0x007f0000, 0x00810000,
    0x00810000, 0x00810000, 0x00810000, 0x00810000, 0x00810000, 0x6e0cc006,
    0x8031a8c1, 0x8031a8c1, 0x8031a8c1, 0x801870ba, 0x801870ba, 0x801870ba,
    0x8031a8c1, 0x8031a8c1, 0x8031a8c1, 0x801870ba, 0x801870ba, 0x801870ba,
    0x640c8007, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,
    0x00000000, 0x00000000, 0x01000404, 0x14000004, 0x00000000, 0x00000000,
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,
};


#define IMAGE(words) BuiltInModelImage{words, uint32_t(std::size(words))}
// Stops the build when an image outgrows the 448-word limit. Digit 8 stands for the digits because
// it is the longest at 420 words; the others run from 192 to 360. The shadow has 360, so 28 words
// are left above the largest image.
static_assert(std::size(kFlameImage) <= kBuiltInModelWords && std::size(ClearShadowWords) <= kBuiltInModelWords &&
              std::size(TimerDigit8Words) <= kBuiltInModelWords);

}  // namespace

// The flame, the shadow, then the digits 9, 0, 1, ..., 9.
const BuiltInModelImage BuiltInModelImages[kBuiltInModels] = {
    IMAGE(kFlameImage),       IMAGE(ClearShadowWords), IMAGE(TimerDigit9Words), IMAGE(TimerDigit0Words),
    IMAGE(TimerDigit1Words),  IMAGE(TimerDigit2Words), IMAGE(TimerDigit3Words), IMAGE(TimerDigit4Words),
    IMAGE(TimerDigit5Words),  IMAGE(TimerDigit6Words), IMAGE(TimerDigit7Words), IMAGE(TimerDigit8Words),
    IMAGE(TimerDigit9Words),
};
#undef IMAGE
