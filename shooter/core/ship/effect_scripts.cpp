// The scripts and tracks of the nine effect rows, and the constant shape of each row (first
// slot, pool size, tracks, duration).
//
// A script row is {command, float argument, int argument, first frame, last frame}; the rows of
// one script run in order on every frame inside their range.
#include "shooter/core/ship/particles.h"

namespace {

// A track stores just a pointer to its first row, without a row count, so this null command marks
// where a script stops. Each script needs it as its last row.
constexpr EffectScriptRow End() { return {nullptr, 0.0f, 0, 0, 0}; }

// ---- Rows 0 and 1: small burst and explosion, four tracks of one pattern -------------------
struct BurstTrack {
  // The named scale steps cover frames 2-3 (s1), 11-17 (s3) and 18-45 (s4). Frames 4-10 use a
  // fixed 0.1 inside Burst, so they have no field here.
  int image;
  float a, s;
  int g;
  float x, y, da, s1, s3, s4;
};

// The array sits in a struct because a function can't return a bare array. Its size is exact:
// fourteen commands and the End row, so a new command in Burst needs a larger count.
struct BurstScript {
  EffectScriptRow rows[15];
};

// The first track of row 0 shows the growth: scale 0.3, plus 2 x 0.6, 7 x 0.1, 7 x 0.063 and 28 x
// 0.03, comes to about 3.48 at frame 45. Its alpha steps use up the starting 0.9 after 20 frames.
// EffectPut stands last so that it follows the frame's changes.
constexpr BurstScript Burst(const BurstTrack& t) {
  return {{
      {EffectInitSlot, 0.0f, 10, 1, 1},
      {EffectBind, 0.0f, t.image, 1, 1},
      {EffectSetAlpha, t.a, 0, 1, 1},
      {EffectSetScale, t.s, 0, 1, 1},
      {EffectSetAngle, 0.0f, t.g, 1, 1},
      {EffectSetX, t.x, 0, 1, 1},
      {EffectSetY, t.y, 0, 1, 1},
      {EffectSetZ, 0.0f, 0, 1, 1},
      {EffectAddAlpha, t.da, 0, 1, 45},
      {EffectAddScale, t.s1, 0, 2, 3},
      {EffectAddScale, 0.1f, 0, 4, 10},
      {EffectAddScale, t.s3, 0, 11, 17},
      {EffectAddScale, t.s4, 0, 18, 45},
      {EffectPut, 0.0f, 0, 1, 45},
      End(),
  }};
}

constexpr BurstScript kRow0Scripts[4] = {
    Burst({1, 0.9f, 0.3f, 0, 0.0f, 0.0f, -0.045f, 0.6f, 0.063f, 0.03f}),
    Burst({2, 0.89f, 0.3f, 0, 40.0f, 10.0f, -0.028f, 0.5f, 0.04f, 0.025f}),
    Burst({1, 0.85f, 0.2f, 0, -20.0f, 12.0f, -0.027f, 0.5f, 0.08f, 0.029f}),
    Burst({2, 0.9f, 0.0f, 32768, 4.0f, -3.0f, -0.022f, 0.5f, 0.08f, 0.027f}),
};
// The numbers repeat those of row 0 apart from the image, so a change to the motion of one burst
// has to be made in both tables to keep them alike.
constexpr BurstScript kRow1Scripts[4] = {
    Burst({5, 0.9f, 0.3f, 0, 0.0f, 0.0f, -0.045f, 0.6f, 0.063f, 0.03f}),
    Burst({4, 0.89f, 0.3f, 0, 40.0f, 10.0f, -0.028f, 0.5f, 0.04f, 0.025f}),
    Burst({4, 0.85f, 0.2f, 0, -20.0f, 12.0f, -0.027f, 0.5f, 0.08f, 0.029f}),
    Burst({4, 0.9f, 0.0f, 32768, 4.0f, -3.0f, -0.022f, 0.5f, 0.08f, 0.027f}),
};

// The tracks point into the script arrays above, which works because namespace-scope constants
// live for the whole program. Each track must name its own script index.
constexpr EffectTrack kRow0Tracks[4] = {
    {0, 0, kRow0Scripts[0].rows},
    {-1, 0, kRow0Scripts[1].rows},
    {-2, 0, kRow0Scripts[2].rows},
    {-1, 0, kRow0Scripts[3].rows},
};
constexpr EffectTrack kRow1Tracks[4] = {
    {0, 0, kRow1Scripts[0].rows},
    {-1, 0, kRow1Scripts[1].rows},
    {-2, 0, kRow1Scripts[2].rows},
    {-1, 0, kRow1Scripts[3].rows},
};

// ---- Row 2: the large burst, nine rays ----------------------------------------------------
constexpr EffectScriptRow kRow2Script[] = {
    {EffectInitSlot, 0.0f, 14, 1, 1},
    {EffectBind, 0.0f, 3, 1, 1},
    {EffectSetAlpha, 1.0f, 0, 1, 1},
    {EffectSetScaleX, 0.0f, 0, 1, 1},
    {EffectSetScaleY, 0.0f, 0, 1, 1},
    {EffectAddScaleX, 0.1f, 0, 2, 20},
    {EffectAddScaleY, 0.6f, 0, 2, 45},
    {EffectAddScaleX, -0.07f, 0, 1, 45},
    {EffectAddAlpha, -0.02f, 0, 1, 45},
    {EffectPut, 0.0f, 0, 1, 45},
    End(),
};
// All nine tracks share one script, so an edit to it changes every ray. The two x-scale rows
// overlap: frame 1 gives -0.07, frames 2-20 add a net 0.03 each up to 0.5, then 0.07 a frame comes
// off and the value passes zero on frame 28. Meanwhile y gains 44 x 0.6 = 26.4.
constexpr EffectTrack kRow2Tracks[9] = {
    {-10, 35, kRow2Script},     {-5, 8316, kRow2Script},   {-14, 13810, kRow2Script},
    {-12, 20488, kRow2Script},  {-3, 24571, kRow2Script},  {-5, 36857, kRow2Script},
    {-14, 40954, kRow2Script},  {-3, 49159, kRow2Script},  {-9, 53258, kRow2Script},
};

// ---- Rows 3 and 4: the engine trail (row 4 also scales x by the particle's extra) ----------
constexpr EffectScriptRow kRow3Script[] = {
    {EffectInitSlot, 0.0f, 32778, 1, 1},
    {EffectBind, 0.0f, 0, 1, 1},
    {EffectSetAlpha, 0.2f, 0, 1, 1},
    {EffectSetScale, 0.75f, 0, 1, 1},
    {EffectAddX, -2.5f, 0, 1, 60},
    {EffectAddAngle, 0.0f, 16384, 1, 60},
    {EffectAddScale, 0.075f, 0, 1, 40},
    {EffectAddScale, -0.075f, 0, 41, 60},
    {EffectAddAlpha, -0.00275f, 0, 1, 60},
    {EffectPutOdd, 0.0f, 0, 1, 80},
    End(),
};
// Apart from EffectMulX the rows equal those of kRow3Script, so shared changes belong in both.
// EffectMulX has to stay ahead of EffectPutOdd to count in the same frame. The scale climbs from
// 0.75 to 3.75 by frame 40 and falls back to 2.25 by frame 60; frames 61-80 only put.
constexpr EffectScriptRow kRow4Script[] = {
    {EffectInitSlot, 0.0f, 32778, 1, 1},
    {EffectBind, 0.0f, 0, 1, 1},
    {EffectSetAlpha, 0.2f, 0, 1, 1},
    {EffectSetScale, 0.75f, 0, 1, 1},
    {EffectAddX, -2.5f, 0, 1, 60},
    {EffectAddAngle, 0.0f, 16384, 1, 60},
    {EffectAddScale, 0.075f, 0, 1, 40},
    {EffectAddScale, -0.075f, 0, 41, 60},
    {EffectAddAlpha, -0.00275f, 0, 1, 60},
    {EffectMulX, 0.0f, 0, 1, 60},
    {EffectPutOdd, 0.0f, 0, 1, 80},
    End(),
};
constexpr EffectTrack kRow3Tracks[8] = {
    {-35, 0, kRow3Script}, {-30, 0, kRow3Script}, {-25, 0, kRow3Script}, {-20, 0, kRow3Script},
    {-15, 0, kRow3Script}, {-10, 0, kRow3Script}, {-5, 0, kRow3Script},  {0, 0, kRow3Script},
};
constexpr EffectTrack kRow4Tracks[8] = {
    {-35, 0, kRow4Script}, {-30, 0, kRow4Script}, {-25, 0, kRow4Script}, {-20, 0, kRow4Script},
    {-15, 0, kRow4Script}, {-10, 0, kRow4Script}, {-5, 0, kRow4Script},  {0, 0, kRow4Script},
};

// ---- Row 5: the spark ring ----------------------------------------------------------------
constexpr EffectScriptRow kRow5Script[] = {
    {EffectInitSlot, 0.0f, 10, 1, 1},
    {EffectBind, 0.0f, 17, 1, 1},
    {EffectSetScale, 1.05f, 0, 1, 1},
    {EffectSetPolar, 1.0f, 0, 1, 1},
    {EffectAddScale, -0.0013f, 0, 1, 480},
    {EffectAddAlpha, -0.0035f, 0, 210, 480},
    {EffectNop, 0.0f, 0, 1, 480},
    {EffectPutOdd, 0.0f, 0, 1, 480},
    End(),
};
// The script sets no alpha by an EffectSetAlpha row, and its alpha steps wait until frame 210: 271
// steps of 0.0035 take off about 0.95 by frame 480. The scale shrinks from 1.05 to about 0.43 over
// the same 480 frames.
constexpr EffectTrack kRow5Tracks[1] = {{0, 0, kRow5Script}};

// ---- Row 6: the laser flash, an animation of images 9 to 12 -------------------------------
constexpr EffectScriptRow kRow6Script[] = {
    {EffectInitSlot, 0.0f, 10, 1, 1},
    {EffectPutAnim, 8.0f, 15, 1, 8},
    End(),
};
// This script has no bind, alpha or scale rows; the single EffectPutAnim row covers all eight
// frames of the row's duration.
constexpr EffectTrack kRow6Tracks[1] = {{0, 0, kRow6Script}};

// ---- Row 7: the bomb blast ----------------------------------------------------------------
constexpr EffectScriptRow kRow7Script[] = {
    {EffectInitSlot, 0.0f, 10, 1, 1},
    {EffectBind, 0.0f, 6, 1, 1},
    {EffectSetAlpha, 0.7f, 0, 1, 1},
    {EffectSetScale, 0.75f, 0, 1, 1},
    {EffectAddScale, 0.0125f, 0, 1, 30},
    {EffectAddAlpha, -0.03f, 0, 10, 50},
    {EffectPut, 0.0f, 0, 1, 50},
    End(),
};
// Both tracks use one script and differ in their two numbers. Alpha holds at 0.7 through frame 9,
// then loses 0.03 a frame and is used up on frame 33, while the scale stops growing at 1.125 on
// frame 30.
constexpr EffectTrack kRow7Tracks[2] = {{-5, 8192, kRow7Script}, {0, 0, kRow7Script}};

// ---- Row 8: smoke over a destroyed base ---------------------------------------------------
constexpr EffectScriptRow kRow8Script0[] = {
    {EffectInitSlot, 0.0f, 10, 1, 1},
    {EffectBind, 0.0f, 1, 1, 1},
    {EffectSetAlpha, 0.7f, 0, 1, 1},
    {EffectSetScale, 0.1f, 0, 1, 1},
    {EffectAddXRandom, -0.15f, 0, 1, 50},
    {EffectAddY, -0.6f, 0, 1, 50},
    {EffectAddAngle, 0.0f, 32768, 1, 50},
    {EffectAddAlpha, -0.011f, 0, 1, 50},
    {EffectAddAlpha, -0.003f, 0, 1, 20},
    {EffectAddScale, 0.007f, 0, 4, 10},
    {EffectAddScale, 0.007f, 0, 11, 19},
    {EffectAddScale, 0.007f, 0, 20, 50},
    {EffectAddScaleX, 0.004f, 0, 20, 50},
    {EffectPut, 0.0f, 0, 1, 50},
    End(),
};
// It differs from the first smoke script in image, starting alpha and a starting x of -2. The two
// alpha rows overlap, so frames 1-20 lose 0.014 each and frames 21-50 lose 0.011, 0.61 in all,
// which uses up the 0.6 by the end.
constexpr EffectScriptRow kRow8Script1[] = {
    {EffectInitSlot, 0.0f, 10, 1, 1},
    {EffectBind, 0.0f, 2, 1, 1},
    {EffectSetAlpha, 0.6f, 0, 1, 1},
    {EffectSetScale, 0.1f, 0, 1, 1},
    {EffectSetX, -2.0f, 0, 1, 1},
    {EffectAddXRandom, -0.15f, 0, 1, 50},
    {EffectAddY, -0.6f, 0, 1, 50},
    {EffectAddAngle, 0.0f, 32768, 1, 50},
    {EffectAddAlpha, -0.011f, 0, 1, 50},
    {EffectAddAlpha, -0.003f, 0, 1, 20},
    {EffectAddScale, 0.007f, 0, 4, 10},
    {EffectAddScale, 0.007f, 0, 11, 19},
    {EffectAddScale, 0.007f, 0, 20, 50},
    {EffectAddScaleX, 0.004f, 0, 20, 50},
    {EffectPut, 0.0f, 0, 1, 50},
    End(),
};
constexpr EffectTrack kRow8Tracks[2] = {{0, 0, kRow8Script0}, {0, 0, kRow8Script1}};

}  // namespace

// The index is the effect kind. A row takes pool size x tracks slots from its first slot: row 0
// takes 16 x 4 = 64, so row 1 starts at 64, and row 7 takes 32 from 346, so row 8 starts at 378.
// Enlarging a pool means moving the rows after it. Rows 3 and 4 both start at slot 137 and so
// share their slots.
const EffectRowShape EffectRowShapes[kEffectRows] = {
    {0, 16, 4, kRow0Tracks, 45},
    {64, 16, 4, kRow1Tracks, 45},
    {128, 1, 9, kRow2Tracks, 45},
    {137, 1, 8, kRow3Tracks, 80},
    {137, 1, 8, kRow4Tracks, 80},
    {225, 1, 1, kRow5Tracks, 480},
    {345, 1, 1, kRow6Tracks, 8},
    {346, 16, 2, kRow7Tracks, 50},
    {378, 24, 2, kRow8Tracks, 70},
};
