/*
 * Decides whether two moving objects touch, working in whole screen pixels with vertical values
 * doubled. TestShapes looks up the boxes of both shape ids, Place projects each box at its
 * position and at its position plus velocity, and PairOverlaps compares the end positions and then
 * the swept paths. HitEnemy and TestShipHits apply this to the ship, the enemy members and the
 * lists reached through HitShapeLinks, and turn the outcome into result codes. Two shapes can have
 * a rectangle built at run time: it must be built just before its test and freed right after,
 * because while it exists it replaces the table entry. Besides reporting, the tests change state:
 * they set hit flags, use up shots and can push the ship back.
 */
#include "shooter/core/actors/hitshape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/machine.h"
#include "shooter/core/actors/actors.h"
#include "shooter/core/base/heap.h"
#include "shooter/core/base/ship_record.h"
#include "shooter/tav/nlmath.h"
#include "shooter/tav/nlview.h"

// A writable copy of the constant box data; the entries of HitShapeTable point into it.
HitBox HitBoxPool[kHitBoxPoolSize];
HitShape HitShapeTable[kHitShapes];
// These two are null except while a run-time rectangle is in use. A non-null pointer overrides the
// table boxes of its shape in ShapeBoxes.
HitBox* LaserHitBox;
HitBox* TrailHitBox;
// Index and position of the trail piece that was hit, written when HitEnemy returns -1.
int32_t TrailHitIndex;
float TrailHitX;
float TrailHitY;
// Walk calls these functions without checking them, so the links must be filled before a hit test
// reads a list. The reset hook does not clear them.
HitShapeLinkTable HitShapeLinks;

namespace {

// All boxes of all shapes, in shape order: {form, offset x, y, z, radius, half width, half
// height}. Ids without boxes of their own (0, 50, 51, 97, 98, 113, 117) are one circle of radius
// 0 at the origin; 108 is replaced at run time. Shape 68's two side circles carry offset z 20,
// which the test does not read.
constexpr HitBox kHitBoxData[kHitBoxPoolSize] = {
    {0, 0, 0, 0, 0, 0, 0},  // 0
    {0, 0, 0, 0, 9, 0, 0},  // 1
    {0, 0, 0, 0, 17, 0, 0},  // 2
    {0, -1, 1, 0, 21, 0, 0},  // 3
    {0, 0, 0, 0, 22, 0, 0},  // 4
    {1, -18.5f, 0, 0, 0, 6.5f, 5},  // 5
    {0, -1, 4, 0, 11, 0, 0},
    {0, -8.5f, -7.5f, 0, 5, 0, 0},
    {0, 14, -2, 0, 5, 0, 0},
    {0, 19.5f, -4.5f, 0, 2.5f, 0, 0},
    {0, 0, 0, 0, 21, 0, 0},  // 6
    {1, 1, 0, 0, 0, 17.5f, 23},  // 7
    {0, 0, 0, 0, 19, 0, 0},  // 8
    {0, 0, 0, 0, 18.5f, 0, 0},  // 9
    {0, 10, -1.5f, 0, 16, 0, 0},  // 10
    {1, -12, -3, 0, 0, 11, 0.5f},
    {0, 0, -11, 0, 8, 0, 0},  // 11
    {0, 0, 0, 0, 8, 0, 0},
    {0, 0, 11, 0, 8, 0, 0},
    {1, 0, 24, 0, 0, 18, 24},  // 12
    {1, 0, 4, 0, 0, 22, 15},  // 13
    {0, 0, 0, 0, 20, 0, 0},  // 14
    {0, 0, 10.5f, 0, 8.8f, 0, 0},  // 15
    {1, 0, -4, 0, 0, 12, 15},
    {0, 0, 0, 0, 15, 0, 0},  // 16
    {1, 0, 0, 0, 0, 20, 11},  // 17
    {1, 0, 0, 0, 0, 16, 16},  // 18
    {0, -5, 0, 0, 16, 0, 0},  // 19
    {1, 0, 0, 0, 0, 16, 14},  // 20
    {1, 0, 0, 0, 0, 19, 19},  // 21
    {1, 0, 0, 0, 0, 28, 11},  // 22
    {0, 0, 1, 0, 15, 0, 0},  // 23
    {1, 0, -5.5f, 0, 0, 15, 7},
    {0, 0, 0, 0, 18, 0, 0},  // 24
    {0, 0, 0, 0, 18, 0, 0},  // 25
    {0, 0, 0, 0, 20, 0, 0},  // 26
    {0, 0, 0, 0, 16, 0, 0},  // 27
    {0, 10.8f, 0, 0, 7.8f, 0, 0},  // 28
    {1, 0, 0, 0, 0, 10.8f, 13.5f},
    {1, -16, 0, 0, 0, 6, 8},
    {0, 0, 0, 0, 14, 0, 0},  // 29
    {0, -0.5f, 19, 0, 6.5f, 0, 0},
    {0, 0.8f, -18.7f, 0, 6.5f, 0, 0},
    {1, 5, 7, 0, 0, 14, 12.8f},  // 30
    {1, -5, -7, 0, 0, 14, 12.8f},
    {0, 0, 0, 0, 23.3f, 0, 0},  // 31
    {0, 0, 0, 0, 18.5f, 0, 0},  // 32
    {0, 0, 0, 0, 19.2f, 0, 0},  // 33
    {1, 0, 0, 0, 0, 24, 21},  // 34
    {1, 0, 0, 0, 0, 15, 19},  // 35
    {0, 0, 14, 0, 15, 0, 0},  // 36
    {0, 11, 1, 0, 19, 0, 0},
    {0, -11, 1, 0, 19, 0, 0},
    {0, 0, 14, 0, 15, 0, 0},  // 37
    {0, 11, 1, 0, 19, 0, 0},
    {0, -11, 1, 0, 19, 0, 0},
    {0, 29, -13, 0, 5, 0, 0},
    {0, -29, -13, 0, 5, 0, 0},
    {1, 0, 15, 0, 0, 24, 15},  // 38
    {1, 0, 36, 0, 0, 24, 8},
    {1, 0, 15, 0, 0, 24, 15},  // 39
    {1, 0, 16, 0, 0, 51, 15},  // 40
    {1, 0, 34, 0, 0, 35, 6},
    {1, 0, 45, 0, 0, 27, 5},
    {1, 0, 16, 0, 0, 51, 15},  // 41
    {1, 0, 34, 0, 0, 35, 6},
    {1, 0, 45, 0, 0, 27, 5},
    {0, 0, 0, 0, 45, 0, 0},  // 42
    {0, 0, 46, 0, 10, 0, 0},
    {0, 0, -26, 0, 59, 0, 0},  // 43
    {0, 0, 2, 0, 28, 0, 0},  // 44
    {0, 12, 14, 0, 15, 0, 0},
    {0, -12, 14, 0, 15, 0, 0},
    {1, 0, 6, 0, 0, 29, 7.5f},
    {0, 12, 14, 0, 15, 0, 0},  // 45
    {0, -12, 14, 0, 15, 0, 0},
    {1, 0, 6, 0, 0, 29, 7.5f},
    {1, -7, -1, 0, 0, 0, 0},  // 46
    {0, 7, -1, 0, 24, 0, 0},
    {0, 0, 0, 0, 30, 0, 0},  // 47
    {0, -29, -3, 0, 7.5f, 0, 0},
    {0, 29, -3, 0, 7.5f, 0, 0},
    {0, 0, -5, 0, 0, 0, 0},
    {1, 0, 27.5f, 0, 0, 38, 4.2f},  // 48
    {0, 0, 0, 0, 30, 0, 0},
    {0, -15, -9, 0, 18.5f, 0, 0},
    {0, 15, -9, 0, 18.5f, 0, 0},
    {1, 0, 27.5f, 0, 0, 38, 4.2f},  // 49
    {1, 0, 2, 0, 0, 33, 18},
    {0, 0, 8, 0, 22.2f, 0, 0},
    {0, 0, 0, 0, 0, 0, 0},  // 50
    {0, 0, 0, 0, 0, 0, 0},  // 51
    {0, 0, 0, 0, 28, 0, 0},  // 52
    {0, -7, 9, 0, 19, 0, 0},  // 53
    {0, 7, 9, 0, 19, 0, 0},
    {1, 0, -9, 0, 0, 38, 10},
    {0, 0, 32, 0, 31, 0, 0},  // 54
    {0, -27, 0, 0, 20, 0, 0},
    {0, 27, 0, 0, 20, 0, 0},
    {0, 0, 57, 0, 31, 0, 0},  // 55
    {0, 0, 32, 0, 31, 0, 0},
    {0, -27, 0, 0, 20, 0, 0},
    {0, 27, 0, 0, 20, 0, 0},
    {0, -2.1f, 1.6f, 0, 26, 0, 0},  // 56
    {0, 2.1f, 1.6f, 0, 26, 0, 0},
    {0, -17.4f, 13.5f, 0, 10, 0, 0},
    {0, 17.4f, 13.5f, 0, 10, 0, 0},
    {0, -2.1f, 1.6f, 0, 26, 0, 0},  // 57
    {0, 2.1f, 1.6f, 0, 26, 0, 0},
    {0, -17.4f, 13.5f, 0, 10, 0, 0},
    {0, 17.4f, 13.5f, 0, 10, 0, 0},
    {0, 0, 38.3f, 0, 26, 0, 0},
    {0, 0, 31.5f, 0, 32, 0, 0},  // 58
    {0, 0, 43.5f, 0, 32, 0, 0},  // 59
    {0, 0, 15.5f, 0, 32, 0, 0},
    {1, 0, 49, 0, 0, 70, 40},  // 60
    {1, 9.5f, -4, 0, 0, 60.5f, 13},
    {1, 0, -42.5f, 0, 0, 70, 25.5f},
    {1, 0, -73.2f, 0, 0, 70, 5.2f},
    {1, 0, -83.8f, 0, 0, 59, 5.2f},
    {1, 0, -4, 0, 0, 70, 13},  // 61
    {1, 0, -4, 0, 0, 20, 20},  // 62
    {0, 0, 0, 0, 54, 0, 0},  // 63
    {1, 0, 70, 0, 0, 20, 18},
    {0, 0, 0, 0, 22, 0, 0},  // 64
    {0, 0, 0, 0, 20, 0, 0},  // 65
    {0, 0, 0, 0, 64, 0, 0},  // 66
    {1, 12, 0, 0, 0, 19, 86},
    {1, -13.5f, 0, 0, 0, 13.5f, 4.5f},  // 67
    {1, -39, 0, 0, 0, 14, 8},
    {0, 0, 0, 0, 75, 0, 0},  // 68
    {0, -74, 0, 20, 18.5f, 0, 0},
    {0, 74, 0, 20, 18.5f, 0, 0},
    {0, -48.5f, 61, 0, 8.6f, 0, 0},
    {0, 48.5f, 61, 0, 8.6f, 0, 0},
    {0, -48.5f, -61, 0, 8.6f, 0, 0},
    {0, 48.5f, -61, 0, 8.6f, 0, 0},
    {0, 0, 0, 0, 22.5f, 0, 0},  // 69
    {0, 6, 0, 0, 20.5f, 0, 0},  // 70
    {0, -24, 10, 0, 20.5f, 0, 0},
    {1, 0, 0, 0, 0, 13, 11},  // 71
    {0, 0, 10, 0, 10, 0, 0},  // 72
    {0, 0, -6.5f, 0, 13.5f, 0, 0},
    {0, 0, 20, 0, 18.5f, 0, 0},  // 73
    {0, 0, -5.8f, 0, 25, 0, 0},
    {0, -7.5f, -19.5f, 0, 18.8f, 0, 0},
    {0, 7.5f, -19.5f, 0, 18.8f, 0, 0},
    {1, -20, 21, 0, 0, 3, 2.5f},
    {0, 0, 40.5f, 0, 35, 0, 0},  // 74
    {0, 0, -11, 0, 48, 0, 0},
    {0, -19, -41, 0, 34, 0, 0},
    {0, 19, -41, 0, 34, 0, 0},
    {1, -35.5f, 42, 0, 0, 7.5f, 6.5f},
    {0, 0, 0, 0, 14, 0, 0},  // 75
    {0, 0, 0, 0, 14, 0, 0},  // 76
    {0, 0, 0, 0, 18, 0, 0},  // 77
    {1, 0, 0, 0, 0, 122, 93},  // 78
    {0, 0, 0, 0, 16, 0, 0},  // 79
    {0, 0, 13, 0, 37, 0, 0},  // 80
    {1, 0, -2.5f, 0, 0, 42, 46},
    {0, -31.5f, 0, 0, 17, 0, 0},
    {0, 31.5f, 0, 0, 17, 0, 0},
    {1, 0, 32.5f, 0, 0, 44, 9},  // 81
    {1, 0, -32.5f, 0, 0, 44, 9},
    {1, 0, 0, 0, 0, 25, 23.5f},  // 82
    {0, 0, 0, 0, 23, 0, 0},  // 83
    {1, 0, 0, 0, 0, 45, 4.5f},  // 84
    {0, 0, 0, 0, 62, 0, 0},  // 85
    {0, 23.5f, 57, 0, 25, 0, 0},  // 86
    {0, 44, 61, 0, 15, 0, 0},
    {0, 12, 74, 0, 15, 0, 0},
    {0, -27.5f, 66, 0, 31, 0, 0},  // 87
    {0, -52, 72.5f, 0, 15, 0, 0},
    {0, -14.5f, 87.5f, 0, 15, 0, 0},
    {0, 0, 0, 0, 52, 0, 0},  // 88
    {0, 0, 0, 0, 28, 0, 0},  // 89
    {0, 0, 0, 0, 16, 0, 0},  // 90
    {1, 0, 0, 0, 0, 80, 20},  // 91
    {1, 0, 0, 0, 0, 60, 70},
    {1, 0, 85, 0, 0, 70, 10},
    {1, 0, -65, 0, 0, 80, 10},
    {0, 0, 0, 0, 26, 0, 0},  // 92
    {0, 0, 0, 0, 0, 0, 0},  // 93
    {1, 0, 0, 0, 0, 8, 5},  // 94
    {1, 0, 0, 0, 0, 0, 0},  // 95
    {1, 0, 0, 0, 0, 20, 32},  // 96
    {0, 0, 0, 0, 0, 0, 0},  // 97
    {0, 0, 0, 0, 0, 0, 0},  // 98
    {1, 0, 0, 0, 0, 21, 11.5f},  // 99
    {1, 0, 0, 0, 0, 320, 224},  // 100
    {0, 0, 0, 0, 7, 0, 0},  // 101
    {0, 0, 0, 0, 7, 0, 0},  // 102
    {0, 0, 3, 0, 5, 0, 0},  // 103
    {0, 0, -3, 0, 5, 0, 0},
    {0, 0, 0, 0, 7, 0, 0},  // 104
    {0, 0, 0, 0, 5, 0, 0},  // 105
    {1, 0, -2.2f, 0, 0, 5.8f, 3},
    {0, 0, 0, 0, 10, 0, 0},  // 106
    {0, 0, 0, 0, 8, 0, 0},  // 107
    {1, 0, 0, 0, 0, 128, 5},  // 108
    {0, 0, 0, 0, 6, 0, 0},  // 109
    {0, 0, 0, 0, 7, 0, 0},  // 110
    {0, 0, 0, 0, 7.8f, 0, 0},  // 111
    {0, 0, 0, 0, 9.8f, 0, 0},  // 112
    {0, 0, 0, 0, 0, 0, 0},  // 113
    {0, 0, 0, 0, 5.7f, 0, 0},  // 114
    {0, 0, 0, 0, 7.2f, 0, 0},  // 115
    {0, 0, 0, 0, 4.9f, 0, 0},  // 116
    {0, 0, 0, 0, 0, 0, 0},  // 117
    {0, 0, 0, 0, 8, 0, 0},  // 118
    {1, -0.1f, 0, 0, 0, 22.9f, 8.6f},  // 119
    {0, -3.8f, -3.4f, 0, 24, 0, 0},  // 120
    {0, 0, 0, 0, 6.2f, 0, 0},  // 121
    {1, 0, 0, 0, 0, 20, 80},  // 122
    {1, 0, 56, 0, 0, 20, 80},
    {1, 0, 112, 0, 0, 20, 80},
    {1, 0, -56, 0, 0, 20, 80},
    {1, 0, -112, 0, 0, 20, 80},
    {0, 0, 0, 0, 9, 0, 0},  // 123
    {0, 0, 0, 0, 10.2f, 0, 0},  // 124
    {0, 0, 0, 0, 10.8f, 0, 0},  // 125
    {0, 0, 0, 0, 11.4f, 0, 0},  // 126
    {0, 0, 0, 0, 12, 0, 0},  // 127
    {0, 0, 0, 0, 12.6f, 0, 0},  // 128
    {0, 0, 0, 0, 13.2f, 0, 0},  // 129
    {0, 0, 0, 0, 13.8f, 0, 0},  // 130
    {0, 0, 0, 0, 15, 0, 0},  // 131
    {0, 0, 14, 0, 19, 0, 0},  // 132
    {0, 0, 12, 0, 17.5f, 0, 0},  // 133
};

// First box and box count of each shape id.
constexpr int kShapeBoxes[kHitShapes][2] = {
    {0, 1},  // 0
    {1, 1},  // 1
    {2, 1},  // 2
    {3, 1},  // 3
    {4, 1},  // 4
    {5, 5},  // 5
    {10, 1},  // 6
    {11, 1},  // 7
    {12, 1},  // 8
    {13, 1},  // 9
    {14, 2},  // 10
    {16, 3},  // 11
    {19, 1},  // 12
    {20, 1},  // 13
    {21, 1},  // 14
    {22, 2},  // 15
    {24, 1},  // 16
    {25, 1},  // 17
    {26, 1},  // 18
    {27, 1},  // 19
    {28, 1},  // 20
    {29, 1},  // 21
    {30, 1},  // 22
    {31, 2},  // 23
    {33, 1},  // 24
    {34, 1},  // 25
    {35, 1},  // 26
    {36, 1},  // 27
    {37, 3},  // 28
    {40, 3},  // 29
    {43, 2},  // 30
    {45, 1},  // 31
    {46, 1},  // 32
    {47, 1},  // 33
    {48, 1},  // 34
    {49, 1},  // 35
    {50, 3},  // 36
    {53, 5},  // 37
    {58, 2},  // 38
    {60, 1},  // 39
    {61, 3},  // 40
    {64, 3},  // 41
    {67, 2},  // 42
    {69, 1},  // 43
    {70, 4},  // 44
    {74, 3},  // 45
    {77, 2},  // 46
    {79, 4},  // 47
    {83, 4},  // 48
    {87, 3},  // 49
    {90, 1},  // 50
    {91, 1},  // 51
    {92, 1},  // 52
    {93, 3},  // 53
    {96, 3},  // 54
    {99, 4},  // 55
    {103, 4},  // 56
    {107, 5},  // 57
    {112, 1},  // 58
    {113, 2},  // 59
    {115, 5},  // 60
    {120, 1},  // 61
    {121, 1},  // 62
    {122, 2},  // 63
    {124, 1},  // 64
    {125, 1},  // 65
    {126, 2},  // 66
    {128, 2},  // 67
    {130, 7},  // 68
    {137, 1},  // 69
    {138, 2},  // 70
    {140, 1},  // 71
    {141, 2},  // 72
    {143, 5},  // 73
    {148, 5},  // 74
    {153, 1},  // 75
    {154, 1},  // 76
    {155, 1},  // 77
    {156, 1},  // 78
    {157, 1},  // 79
    {158, 4},  // 80
    {162, 2},  // 81
    {164, 1},  // 82
    {165, 1},  // 83
    {166, 1},  // 84
    {167, 1},  // 85
    {168, 3},  // 86
    {171, 3},  // 87
    {174, 1},  // 88
    {175, 1},  // 89
    {176, 1},  // 90
    {177, 4},  // 91
    {181, 1},  // 92
    {182, 1},  // 93
    {183, 1},  // 94
    {184, 1},  // 95
    {185, 1},  // 96
    {186, 1},  // 97
    {187, 1},  // 98
    {188, 1},  // 99
    {189, 1},  // 100
    {190, 1},  // 101
    {191, 1},  // 102
    {192, 2},  // 103
    {194, 1},  // 104
    {195, 2},  // 105
    {197, 1},  // 106
    {198, 1},  // 107
    {199, 1},  // 108
    {200, 1},  // 109
    {201, 1},  // 110
    {202, 1},  // 111
    {203, 1},  // 112
    {204, 1},  // 113
    {205, 1},  // 114
    {206, 1},  // 115
    {207, 1},  // 116
    {208, 1},  // 117
    {209, 1},  // 118
    {210, 1},  // 119
    {211, 1},  // 120
    {212, 1},  // 121
    {213, 5},  // 122
    {218, 1},  // 123
    {219, 1},  // 124
    {220, 1},  // 125
    {221, 1},  // 126
    {222, 1},  // 127
    {223, 1},  // 128
    {224, 1},  // 129
    {225, 1},  // 130
    {226, 1},  // 131
    {227, 1},  // 132
    {228, 1},  // 133
};

// Each row of kShapeBoxes is a first index and a count into the pool. Shape 5 is {5, 5}, so it
// owns boxes 5 to 9 and shape 6 starts at box 10. Adding a box to one shape therefore shifts the
// first index of all later shapes.
void InstallShapes() {
  std::memcpy(HitBoxPool, kHitBoxData, sizeof HitBoxPool);
  for (int i = 0; i < kHitShapes; ++i)
    HitShapeTable[i] = {kShapeBoxes[i][1], &HitBoxPool[kShapeBoxes[i][0]]};
}

// Fills the tables during static initialisation, so shapes are available even before the first
// reset.
[[maybe_unused]] const bool g_installed = (InstallShapes(), true);

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  // Restores the pool from the constants, undoing changes made to boxes during the last run.
  InstallShapes();
  // The run-time boxes are forgotten, not freed, just as the group list is on a reset.
  LaserHitBox = nullptr;
  TrailHitBox = nullptr;
  TrailHitIndex = 0;
  TrailHitX = 0.0f;
  TrailHitY = 0.0f;
});

// Piece numbers from this value up are not passed to the trail functions.
constexpr int kTrailPieces = 200;
// Limits of the quick x-distance checks, in world units, which spare far objects the projection
// work.
constexpr float kPrecheckMembers = 100.0f;
constexpr float kPrecheckEnemyShots = 150.0f;

// Truncation to an integer that stays defined for any float: NaN gives 0, and values are held
// inside +-2^30 so that sums and products of screen values cannot overflow.
int Trunc(float v) {
  // NaN is the one value that differs from itself. The remaining range is cut towards zero, so
  // -3.7 gives -3.
  if (!(v == v)) return 0;
  if (v > 1073741824.0f) return 1 << 30;
  if (v < -1073741824.0f) return -(1 << 30);
  return static_cast<int>(v);
}

// |truncated (a - b)| < limit.
bool Near(float a, float b, float limit) { return std::fabs(float(Trunc(a - b))) < limit; }

// One box of one object as the test sees it: screen start S, end E = S + D and size, with every
// vertical value already doubled.
struct ScreenBox {
  // 0 is a circle, using r; other values are a rectangle, using hx and hy.
  int form;
  double sx, sy;   // S
  double ex, ey;   // E
  double r;        // circle radius
  double hx, hy;   // rectangle half extents (hy doubled)
  double extentX, extentY;  // the bounding widening
};

// Uses the matrix that TestShapes sets beforehand. Rounding to whole pixels happens here, so the
// later comparisons start from integers.
void Project(const float* p, int out[2]) {
  float s[2];
  nlViewProject(p, s);
  out[0] = Trunc(s[0]);
  out[1] = Trunc(s[1]);
}

ScreenBox Place(const HitBox& box, const float* pos, int mirror, int rot, float vx, float vy) {
  float ox = box.offsetX;
  float oy = box.offsetY;
  // Mirroring takes precedence: a mirrored object ignores its rotation.
  if (mirror != 0) {
    ox = -ox;
  } else if (rot != 0) {
    float sn, cs;
    nlSinCos(rot, &sn, &cs);
    // Turns the offset counter-clockwise: at a quarter turn (10, 0) becomes (0, 10). Just the box
    // centre moves; the sides of a rectangle stay parallel to the axes.
    float rx = ox * cs - oy * sn;
    float ry = ox * sn + oy * cs;
    ox = rx;
    oy = ry;
  }
  // The box's own z offset is left out, so all boxes lie at the depth of their object.
  const float p[3] = {pos[0] + ox, pos[1] + oy, pos[2]};
  int s[2];
  Project(p, s);
  // The end of the sweep is one velocity step beyond the given position.
  const float moved[3] = {p[0] + vx, p[1] + vy, p[2]};
  int e[2];
  Project(moved, e);
  ScreenBox b{};
  b.form = box.form;
  b.sx = s[0];
  b.sy = 2.0 * s[1];
  b.ex = e[0];
  b.ey = 2.0 * e[1];
  if (box.form == 0) {
    // The radius is measured on screen by projecting a point on the circle's right edge, so it
    // follows the camera's scale.
    const float edge[3] = {p[0] + box.radius, p[1], p[2]};
    int q[2];
    Project(edge, q);
    double dx = double(q[0]) - s[0];
    double dy = double(q[1]) - s[1];
    b.r = std::trunc(std::sqrt(dx * dx + dy * dy));
    b.extentX = b.r;
    b.extentY = b.r;
  } else {
    const float corner[3] = {p[0] + box.halfWidth, p[1] + box.halfHeight, p[2]};
    int q[2];
    Project(corner, q);
    // Absolute values make the half sizes independent of the direction in which screen coordinates
    // grow.
    b.hx = std::fabs(double(q[0]) - s[0]);
    // Doubled like the positions: a corner 5 pixels above or below the centre gives a half height
    // of 10.
    b.hy = 2.0 * std::fabs(double(q[1]) - s[1]);
    b.extentX = b.hx;
    b.extentY = b.hy;
  }
  return b;
}

bool BoundsOverlap(const ScreenBox& a, const ScreenBox& b) {
  // A sweep may run either way, so its smaller and larger ends are sorted out before widening by
  // the extent.
  double ax0 = std::min(a.sx, a.ex) - a.extentX, ax1 = std::max(a.sx, a.ex) + a.extentX;
  double ay0 = std::min(a.sy, a.ey) - a.extentY, ay1 = std::max(a.sy, a.ey) + a.extentY;
  double bx0 = std::min(b.sx, b.ex) - b.extentX, bx1 = std::max(b.sx, b.ex) + b.extentX;
  double by0 = std::min(b.sy, b.ey) - b.extentY, by1 = std::max(b.sy, b.ey) + b.extentY;
  // Boxes that merely touch still pass, which leaves the decision to the finer tests.
  return ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
}

struct Point {
  double x, y;
};

// The quadrilateral around the sweep S..E, offset by w to both sides along the sweep's unit
// normal. A zero sweep has a zero normal: the quad is the point S.
void SweptQuad(const ScreenBox& b, double w, Point q[4]) {
  double dx = b.ex - b.sx;
  double dy = b.ey - b.sy;
  double len = std::sqrt(dx * dx + dy * dy);
  double nx = 0.0, ny = 0.0;
  // Guards the division for an object that does not move.
  if (len > 0.0) {
    nx = -dy / len;
    ny = dx / len;
  }
  // The corners run around the outline, an order that Inside and the edge loop rely on. For a
  // sweep from (0, 0) to (10, 0) with w 3 they are (0, 3), (10, 3), (10, -3) and (0, -3). The band
  // ends flat at S and E.
  q[0] = {b.sx + nx * w, b.sy + ny * w};
  q[1] = {b.ex + nx * w, b.ey + ny * w};
  q[2] = {b.ex - nx * w, b.ey - ny * w};
  q[3] = {b.sx - nx * w, b.sy - ny * w};
}

// The sign tells on which side of the line a-b the point c lies; 0 means it is on the line.
double Cross(const Point& a, const Point& b, const Point& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Each segment must have its ends strictly on opposite sides of the other. Edges that touch at an
// end, lie on one line or have no length do not count as crossing.
bool ProperCross(const Point& p1, const Point& p2, const Point& q1, const Point& q2) {
  return Cross(p1, p2, q1) * Cross(p1, p2, q2) < 0.0 && Cross(q1, q2, p1) * Cross(q1, q2, p2) < 0.0;
}

bool Inside(const Point& p, const Point q[4]) {
  int positive = 0, negative = 0;
  for (int i = 0; i < 4; ++i) {
    double c = Cross(q[i], q[(i + 1) % 4], p);
    positive += c > 0.0;
    negative += c < 0.0;
  }
  // Accepts both directions of winding. A point on an edge gives a zero and is outside, and so is
  // every point for a quad that has collapsed to a point.
  return positive == 4 || negative == 4;
}

// Catches objects that pass through each other within one step. If neither moves, both quads are
// points and this returns false, leaving the decision to the end positions.
bool SweptBands(const ScreenBox& a, double wa, const ScreenBox& b, double wb) {
  Point qa[4], qb[4];
  SweptQuad(a, wa, qa);
  SweptQuad(b, wb, qb);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (ProperCross(qa[i], qa[(i + 1) % 4], qb[j], qb[(j + 1) % 4])) return true;
  // Needed when one band lies wholly within the other and no edges cross. It also finds a
  // motionless object, reduced to a point, inside the other's band.
  for (int i = 0; i < 4; ++i)
    if (Inside(qa[i], qb) || Inside(qb[i], qa)) return true;
  return false;
}

// A circle c against a rectangle t, both at their end positions (y doubled).
bool CircleRect(const ScreenBox& c, const ScreenBox& t) {
  double cx = c.ex, cy = c.ey, rx = t.ex, ry = t.ey;
  // If the circle's centre is level with the rectangle along one axis, the distance along the
  // other axis decides. Otherwise the nearest corner does.
  if (cx > rx - t.hx && cx < rx + t.hx) {
    if (std::fabs(cy - ry) < c.r + t.hy) return true;
  } else if (cy > ry - t.hy && cy < ry + t.hy) {
    if (std::fabs(cx - rx) < c.r + t.hx) return true;
  } else {
    double nx = cx < rx ? rx - t.hx : rx + t.hx;
    double ny = cy < ry ? ry - t.hy : ry + t.hy;
    // The distance is cut to a whole number. A circle of radius 5 at (0, 0) and a corner at (4, 4)
    // are 5.66 apart, which becomes 5 and is no hit; a corner at (3, 3) gives 4 and is one.
    double d = std::trunc(std::sqrt((cx - nx) * (cx - nx) + (cy - ny) * (cy - ny)));
    if (d < c.r) return true;
  }
  // The smaller half size keeps the band inside the rectangle's reach whatever the direction of
  // the sweep.
  return SweptBands(c, c.r, t, std::min(t.hx, t.hy));
}

bool PairOverlaps(const ScreenBox& a, const ScreenBox& b) {
  // Rejects distant pairs before the costlier tests.
  if (!BoundsOverlap(a, b)) return false;
  if (a.form == 0 && b.form == 0) {
    double dx = a.ex - b.ex, dy = a.ey - b.ey, rr = a.r + b.r;
    // Compares squares, so no root is needed. The test is strict: radii 3 and 4 with centres 7
    // apart give 49 < 49, which is no overlap.
    if (dx * dx + dy * dy < rr * rr) return true;
    return SweptBands(a, a.r, b, b.r);
  }
  if (a.form != 0 && b.form != 0) {
    if (std::fabs(a.ex - b.ex) < a.hx + b.hx && std::fabs(a.ey - b.ey) < a.hy + b.hy) return true;
    return SweptBands(a, std::min(a.hx, a.hy), b, std::min(b.hx, b.hy));
  }
  // CircleRect expects the circle first; overlap is symmetric, so swapping the pair is harmless.
  return a.form == 0 ? CircleRect(a, b) : CircleRect(b, a);
}

// The boxes of a shape id: the run-time rectangle for 108 and 113 when one is built.
bool ShapeBoxes(int shape, const HitBox** boxes, int* count) {
  // Shape 0 has an entry in the table but is refused here, so setting a shape to 0 switches an
  // object's hits off.
  if (shape <= 0 || shape >= kHitShapes) return false;
  // Applies to every lookup of this shape while the box exists, whichever object is being tested.
  // Without one, the table entry below is used.
  if (shape == kLaserShape && LaserHitBox != nullptr) {
    *boxes = LaserHitBox;
    *count = 1;
    return true;
  }
  if (shape == kTrailShape && TrailHitBox != nullptr) {
    *boxes = TrailHitBox;
    *count = 1;
    return true;
  }
  const HitShape& s = HitShapeTable[shape];
  if (s.boxes == nullptr || s.count <= 0) return false;
  *boxes = s.boxes;
  *count = s.count;
  return true;
}

// Sizes are half extents. The box comes from the heap and has to be released through
// FreeRunTimeBox.
HitBox* NewRectangle(float ox, float oy, float hw, float hh) {
  auto* box = static_cast<HitBox*>(MyMalloc(sizeof(HitBox)));
  *box = HitBox{1, ox, oy, 0.0f, 0.0f, hw, hh};
  return box;
}

// Walks one of the lists the hit code reads; `visit` returns false to stop.
struct HitListRow {
  void* (*first)();
  void* (*next)(void* node);
  void (*view)(void* node, HitBody* out);
};

HitListRow ListRow(HitList list) {
  const HitShapeLinkTable& l = HitShapeLinks;
  switch (list) {
    case kHitPlayerShots: return {l.playerShotFirst, l.playerShotNext, l.playerShotView};
    case kHitEnemyShots: return {l.enemyShotFirst, l.enemyShotNext, l.enemyShotView};
    case kHitCoins: return {l.coinFirst, l.coinNext, l.coinView};
    // The balloon list is the fallback for values not named above.
    default: return {l.balloonFirst, l.balloonNext, l.balloonView};
  }
}

// The next node is fetched after the visit, so a visitor must not remove the current node. It
// marks a hit through the body's pointers instead.
template <typename F>
void Walk(HitList list, F visit) {
  const HitListRow row = ListRow(list);
  for (void* node = row.first(); node != nullptr; node = row.next(node)) {
    // Cleared for each node, so fields that the view function leaves alone read as 0 or null.
    HitBody body{};
    row.view(node, &body);
    // Nodes without a position are passed over silently, so visitors that number their calls do
    // not count them.
    if (body.position == nullptr) continue;
    if (!visit(body)) return;
  }
}

// A missing shape pointer becomes shape 0, which ShapeBoxes refuses, so such a body is never hit.
int ShapeOf(const HitBody& body) { return body.shape != nullptr ? *body.shape : 0; }

void SetFlag(const HitBody& body) {
  if (body.flag != nullptr) *body.flag = 1;
}

// The ship against one thing of the lists.
int ShipAgainst(const HitBody& body, int shape) {
  // The ship's facing mirrors its boxes and barrierSpin turns them; the listed things are tested
  // unmirrored and unturned. Place reads three floats from the address of Ship.x.
  return TestShapes(&Ship.x, Ship.facing, Ship.barrierSpin, Ship.hitShape, body.position, 0, 0,
                    shape, Ship.velocityX, Ship.velocityY, body.velocityX, body.velocityY);
}


}  // namespace

// Returns 1 as soon as one box of A overlaps one of B, and 0 for a null position or a shape
// without boxes. It does not say which boxes met, so the order of the loops has no effect on the
// result.
int TestShapes(const float* posA, int mirrorA, int rotA, int shapeA, const float* posB,
               int mirrorB, int rotB, int shapeB, float velAX, float velAY, float velBX,
               float velBY) {
  const HitBox* boxesA = nullptr;
  const HitBox* boxesB = nullptr;
  int countA = 0, countB = 0;
  if (posA == nullptr || posB == nullptr) return 0;
  if (!ShapeBoxes(shapeA, &boxesA, &countA) || !ShapeBoxes(shapeB, &boxesB, &countB)) return 0;
  // Project depends on this matrix, so it is set once before the first box is placed.
  nlViewSetScreenMatrix();
  for (int i = countA - 1; i >= 0; --i) {
    ScreenBox a = Place(boxesA[i], posA, mirrorA, rotA, velAX, velAY);
    for (int j = countB - 1; j >= 0; --j) {
      ScreenBox b = Place(boxesB[j], posB, mirrorB, rotB, velBX, velBY);
      if (PairOverlaps(a, b)) return 1;
    }
  }
  return 0;
}

void BuildLaserBox(const HitBody* shot) {
  // The previous box goes first, since overwriting the pointer would lose it.
  FreeRunTimeBox(LaserHitBox);
  float length = shot != nullptr ? shot->length : 0.0f;
  // Centred on the shot: a length of 200 gives a half width of 100. A null shot gives a rectangle
  // of zero width.
  LaserHitBox = NewRectangle(0.0f, 0.0f, length / 2.0f, 8.0f);
}

int BuildTrailBox(int index) {
  FreeRunTimeBox(TrailHitBox);
  int direction = -1;
  float l = 0.0f;
  // An index outside the range asks the links nothing and ends in the default case.
  if (index >= 0 && index < kTrailPieces) {
    direction = HitShapeLinks.trailDirection(index);
    l = HitShapeLinks.trailLength(index);
  }
  // The rectangle starts at the piece's position and extends 16 units per unit of length in its
  // direction: 0 is -x, 1 is -y, 2 is +x and 3 is +y. With length 3, direction 0 covers x from -48
  // to 0 and direction 2 from 0 to 48, both 8 units to either side in y.
  switch (direction) {
    case 0:
      TrailHitBox = NewRectangle(-8.0f * l, 0.0f, 8.0f * l, 8.0f);
      return 0;
    case 1:
      TrailHitBox = NewRectangle(0.0f, -8.0f * l, 8.0f, 8.0f * l);
      return 1;
    case 2:
      TrailHitBox = NewRectangle(8.0f * l, 0.0f, 8.0f * l, 8.0f);
      return 2;
    case 3:
      TrailHitBox = NewRectangle(0.0f, 8.0f * l, 8.0f, 8.0f * l);
      return 3;
    default:
      TrailHitBox = NewRectangle(0.0f, 0.0f, 16.0f, 8.0f);
      return -1;
  }
}

void FreeRunTimeBox(HitBox* box) {
  if (box == nullptr) return;
  // The box arrives as a copy of the pointer, so the global that still refers to it is cleared
  // here. Otherwise ShapeBoxes would go on using freed memory.
  if (box == LaserHitBox) LaserHitBox = nullptr;
  if (box == TrailHitBox) TrailHitBox = nullptr;
  MyFree(box);
}

// Gives 0 for no hit, 1 for the ship, 2 plus the shot's kind for a player shot and -1 for a trail
// piece. The ship is tested first and a ship hit skips the shots. The trail test runs regardless
// and its -1 replaces an earlier result.
int HitEnemy(EnemyMember* member) {
  if (member == nullptr) return 0;
  const float* mpos = &member->x;
  int result = 0;
  if (Near(Ship.x, member->x, kPrecheckMembers) &&
      TestShapes(&Ship.x, Ship.facing, Ship.barrierSpin, Ship.hitShape, mpos, member->facing,
                 member->yawOffset, member->hitShape, Ship.velocityX, Ship.velocityY,
                 member->velocityX, member->velocityY)) {
    result = 1;
  }
  // Members with this shape can still touch the ship but let player shots through.
  if (member->hitShape != kNoShotShape && result == 0) {
    Walk(kHitPlayerShots, [&](const HitBody& shot) {
      if (!Near(shot.position[0], member->x, kPrecheckMembers)) return true;
      if (!TestShapes(shot.position, 0, 0, ShapeOf(shot), mpos, member->facing,
                      member->yawOffset, member->hitShape, shot.velocityX, shot.velocityY,
                      member->velocityX, member->velocityY)) {
        return true;
      }
      // A shot of kind 0 is used up: with shape 0 it cannot hit a second member. Other kinds keep
      // their shape and can go on to hit more members.
      if (shot.kind == 0 && shot.shape != nullptr) *shot.shape = 0;
      SetFlag(shot);
      // Kind 0 gives 2 and kind 3 gives 5. Returning false ends the walk, so one call reports at
      // most one shot, the first in list order.
      result = 2 + shot.kind;
      return false;
    });
  }
  if (member->hitShape == kTrailHeadShape) {
    // The head's own heading is the direction of the current piece.
    int c = HitShapeLinks.trailCurrent();
    int d = HitShapeLinks.trailDirection(c);
    bool horizontal = d == 0 || d == 2;
    bool vertical = d == 1 || d == 3;
    int i = 0;
    Walk(kHitEnemyShots, [&](const HitBody& shot) {
      int index = i++;
      // The current piece and the two before it are left out because they lie right behind the
      // head. With c at 10, pieces 8, 9 and 10 are skipped.
      if (index == c || index == c - 1 || index == c - 2 || index >= kTrailPieces) return true;
      int e = HitShapeLinks.trailDirection(index);
      if (HitShapeLinks.trailCorner(index) != 0) return true;
      // Only straight pieces at right angles to the heading are tested.
      bool across = (horizontal && (e == 1 || e == 3)) || (vertical && (e == 0 || e == 2));
      if (!across) return true;
      float sx = shot.position[0], sy = shot.position[1];
      // Keeps pieces on the side the head is moving towards. With direction 0, which is -x, the
      // piece must have a smaller x than the head.
      bool ahead = (d == 0 && member->x > sx) || (d == 2 && member->x < sx) ||
                   (d == 1 && member->y > sy) || (d == 3 && member->y < sy);
      if (!ahead) return true;
      int side = BuildTrailBox(index);
      if (TestShapes(mpos, member->facing, member->yawOffset, kTrailHeadShape, shot.position, 0,
                     side, kTrailShape, member->velocityX, member->velocityY, shot.velocityX,
                     shot.velocityY)) {
        // The walk goes on after a hit, so with several crossed pieces the last one in the list is
        // kept.
        TrailHitIndex = index;
        TrailHitX = sx;
        TrailHitY = sy;
        result = -1;
      }
      // Freed after a hit and a miss alike, so that no later test of this shape picks up the
      // rectangle of this piece.
      FreeRunTimeBox(TrailHitBox);
      return true;
    });
  }
  return result;
}

// Tests members, enemy shots, coins and the balloon in that order and stops at the first non-zero
// result, so a coin is not collected in a call that reports an enemy hit. The trail case can move
// and stop the ship even when the result stays 0.
int TestShipHits() {
  int result = 0;
  for (EnemyGroup* g = EnemyGroupHead; g != nullptr && result == 0; g = g->next) {
    for (EnemyMember* m = g->firstMember; m != nullptr && result == 0; m = m->next) {
      if (!Near(Ship.x, m->x, kPrecheckMembers)) continue;
      // Members with these two shapes never affect the ship here.
      if (m->hitShape == kShipSafeShapeA || m->hitShape == kShipSafeShapeB) continue;
      if (!TestShapes(&Ship.x, Ship.facing, Ship.barrierSpin, Ship.hitShape, &m->x, m->facing,
                      m->yawOffset, m->hitShape, Ship.velocityX, Ship.velocityY, m->velocityX,
                      m->velocityY)) {
        continue;
      }
      if (m->hitShape == kPushShape) {
        result = -1;
      } else if (m->hitShape == kSideShape) {
        // Tells the caller the side: with the ship at 100 and the member at 120 the result is -2,
        // and with the ship further right it is -3. Equal x counts as left.
        result = Ship.x <= m->x ? -2 : -3;
      } else {
        result = 1;
      }
    }
  }
  if (result == 0) {
    int piece = 0;
    Walk(kHitEnemyShots, [&](const HitBody& shot) {
      int shape = ShapeOf(shot);
      if (shape == kTrailShape) {
        // The piece number advances for each shot with the trail shape, hit or not, because it
        // selects the direction and length to read.
        int side = BuildTrailBox(piece++);
        if (ShipAgainst(shot, kTrailShape)) {
          // A piece running along y blocks the ship in x. Moving right into a piece at 500, the
          // ship is set back to 481 and loses its x velocity; its y movement continues.
          if (side == 1 || side == 3) {
            if (Ship.velocityX > 0.0f) {
              Ship.x = shot.position[0] - 19.0f;
            } else if (Ship.velocityX < 0.0f) {
              Ship.x = shot.position[0] + 19.0f;
            }
            Ship.velocityX = 0.0f;
            // -1 is reported only when the ship has no movement left. Until then the walk
            // continues with the corrected position and velocity, so a second piece at right
            // angles can stop the other axis and give -1.
            if (Ship.velocityY == 0.0f) result = -1;
          } else if (side == 0 || side == 2) {
            if (Ship.velocityY > 0.0f) {
              Ship.y = shot.position[1] - 17.5f;
            } else if (Ship.velocityY < 0.0f) {
              Ship.y = shot.position[1] + 17.5f;
            }
            Ship.velocityY = 0.0f;
            if (Ship.velocityX == 0.0f) result = -1;
          }
        }
        FreeRunTimeBox(TrailHitBox);
      } else if (shape == kLaserShape) {
        // The rectangle depends on this shot's length, so it is rebuilt for each one. No
        // x-distance check comes first, as a long shot can reach the ship from far away.
        BuildLaserBox(&shot);
        if (ShipAgainst(shot, kLaserShape)) {
          SetFlag(shot);
          result = 2;
        }
        FreeRunTimeBox(LaserHitBox);
      } else if (Near(Ship.x, shot.position[0], kPrecheckEnemyShots) &&
                 ShipAgainst(shot, shape)) {
        SetFlag(shot);
        result = 2;
      }
      // Stops the walk at the first shot that gives a result.
      return result == 0;
    });
  }
  if (result == 0) {
    // Reached only if nothing above gave a result. One coin is taken per call, the first in list
    // order; others that overlap wait for a later call.
    Walk(kHitCoins, [&](const HitBody& coin) {
      if (!ShipAgainst(coin, ShapeOf(coin))) return true;
      SetFlag(coin);
      result = 3;
      return false;
    });
  }
  if (result == 0) {
    // Tested last, so a balloon is reported only when the ship touched nothing else in this call.
    Walk(kHitBalloon, [&](const HitBody& balloon) {
      if (!ShipAgainst(balloon, ShapeOf(balloon))) return true;
      SetFlag(balloon);
      result = 4;
      return false;
    });
  }
  return result;
}
