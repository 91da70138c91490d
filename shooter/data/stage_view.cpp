// Stage view rows, base kinds and lab bits: every row is fixed.
#include "shooter/data/stage_view.h"

namespace {
// Shifts bind tighter than |, so red stays in the low byte: (248, 248, 184) gives 0xb8f8f8. Each
// part must be 0-255 or it spills into the next.
constexpr uint64_t Colour(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
}  // namespace

const StageViewRow StageViewTable[kStages] = {
    {400, 216, 300, 216, 1850, 150, Colour(248, 248, 184)},  // 0
    {290, 216, 290, 216, 1850, 150, Colour(174, 232, 135)},  // 1
    {310, 216, 285, 216, 1850, 150, Colour(0, 170, 240)},    // 2
    {360, 216, 300, 216, 1850, 150, Colour(0, 248, 216)},    // 3
    {400, 150, 300, 224, 1850, 150, Colour(0, 0, 200)},      // 4
    {400, 216, 290, 216, 1850, 150, Colour(248, 184, 216)},  // 5
    {290, 216, 290, 216, 1850, 150, Colour(196, 248, 180)},  // 6
    {280, 216, 280, 216, 1850, 150, Colour(220, 210, 100)},  // 7
    {400, 150, 300, 216, 1850, 150, Colour(255, 172, 96)},   // 8
    {410, 150, 300, 216, 1850, 150, Colour(72, 56, 61)},     // 9
    {290, 216, 290, 216, 1850, 150, Colour(167, 250, 217)},  // 10
    {310, 216, 285, 216, 1850, 150, Colour(69, 127, 248)},   // 11
};

const int32_t StageBaseKindTable[kStages] = {47, 48, 49, 50, 51, 52, 53, 47, 54, 55, 56, 57};

// Stage 6 reads entry 0, value 1, and stage 10 reads entry 4, value 8; the bits are separate, so
// one word can hold several purchases.
const int32_t StageLabBitTable[8] = {1, 1, 2, 4, 8, 0, 0, 0};
