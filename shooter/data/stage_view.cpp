// Stage view rows. Rows 0, 1, 4, 6 and 10 (heights and depths) are fixed; the other rows and
// every clear colour are PLACEHOLDER content.
#include "shooter/data/stage_view.h"

namespace {
constexpr uint64_t kOwnBackground = ~uint64_t(0);
constexpr StageViewRow kFlat{290, 216, 290, 216, 1850, 150, kOwnBackground};  // placeholder
}  // namespace

const StageViewRow StageViewTable[kStages] = {
    {400, 216, 300, 216, 1850, 150, kOwnBackground},  // 0
    {290, 216, 290, 216, 1850, 150, kOwnBackground},  // 1
    kFlat,                                            // 2 placeholder
    kFlat,                                            // 3 placeholder
    {400, 150, 300, 224, 1850, 150, kOwnBackground},  // 4
    kFlat,                                            // 5 placeholder
    {290, 216, 290, 216, 1850, 150, kOwnBackground},  // 6
    kFlat,                                            // 7 placeholder
    kFlat,                                            // 8 placeholder
    kFlat,                                            // 9 placeholder
    {290, 216, 290, 216, 1850, 150, kOwnBackground},  // 10
    kFlat,                                            // 11 placeholder
};
