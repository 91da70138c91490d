/*
 * Builds, wraps and draws the scenery of the stages from small constant tables. A builder fills
 * numbered layer slots with strips, a wrap hands the stage's table to the shared wrapping routine,
 * and a draw wraps first, then pairs the strips of each slot with models of the stage. A slot's
 * strip count therefore has to agree in the builder, the wrap table and the draw. Spin angles,
 * frames, sparkles and the pulse live in globals that the draws advance, so their speed follows
 * the number of draws.
 */
#include "shooter/stages/stage_layers.h"

#include "platform/core/crt.h"
#include "platform/core/machine.h"
#include "shooter/core/base/globals.h"
#include "shooter/stages/scenery.h"
#include "shooter/stages/stage_models.h"
#include "shooter/tav/nlmat.h"

int32_t SpinAngle02;
int32_t SpinAngle04;
SparkleEntry SparkleState[kSparkles];
int32_t LayerFrame[5];
int32_t LayerFrameTick;
float PulseAlpha = 0.8f;
int32_t PulseDirection = 1;

namespace {

// Gives each animation word the value it has at program start. A word added above needs its line
// here too, or it would keep its old value over a reset. The constant exists only so that its
// initialiser registers the hook.
[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  SpinAngle02 = SpinAngle04 = 0;
  for (SparkleEntry& e : SparkleState) e = {};
  for (int32_t& f : LayerFrame) f = 0;
  LayerFrameTick = 0;
  PulseAlpha = 0.8f;
  PulseDirection = 1;
});

constexpr ScenerySort G = kSceneryGround, D = kSceneryDrift, F = kSceneryFixed;

void* const* Models(int stage, int table) { return StageModels(stage, table); }
SceneryStrip* Layer(int slot) { return StageScenery[slot]; }

// Angles count 65536 to a turn. After 720 draws the angle is 65520; the next step passes 0x10000
// and restarts at 0, so a turn takes 721 draws.
void Spin(int32_t* angle) {
  *angle += 91;
  if (*angle > 0x10000) *angle = 0;
}

// Strip i of a framed layer of `strips` strips in the current frame.
void* FramedModel(int stage, int table, int frame, int strips, int i) {
  // A table holds the strips of frame 0, then those of frame 1 and so on: with 16 strips, strip 3
  // in frame 1 is entry 19. It needs frames x strips entries.
  return Models(stage, table)[frame * strips + i];
}

// Tick 0 counts as a multiple, so the first draw shows frame 0 and moves on at once. With 2 frames
// every 6 ticks, frame 1 then shows on ticks 1-6 and frame 0 on ticks 7-12. A zero in every would
// divide by zero.
void AdvanceFrame(int32_t* frame, int frames, int every) {
  if (LayerFrameTick % every != 0) return;
  if (++*frame >= frames) *frame = 0;
}

// ---- stage 0 -----------------------------------------------------------------------------------
constexpr SceneryLayer kWrap01[] = {{5, 16, G, 0, 3}, {4, 16, D, 4, 6}, {3, 16, D, 3, 6}};

// ---- stage 1 -----------------------------------------------------------------------------------
constexpr SceneryLayer kWrap02[] = {{6, 8, G, 0, 3}, {4, 16, D, 4, 3}, {3, 26, D, 3, 3},
                                    {2, 16, F, 0, 3}};
// Thirteen points, but the layer is wrapped and drawn with 26 strips. The builder passes true for
// this list and for the others whose strip count is twice their points.
constexpr SceneryPoint kListP1[13] = {
    {46.4f, 376.7f, -680}, {158.7f, 248.6f, -680}, {303, 345, -680},       {470, 384, -680},
    {607, 248.6f, -680},   {686, 344.6f, -680},    {806.9f, 319.7f, -680}, {1006, 335.6f, -680},
    {1182.6f, 392, -680},  {1438.4f, 345, -680},   {1654.4f, 353, -680},   {1749.9f, 254.6f, -680},
    {1917.3f, 391.5f, -680}};

// ---- stage 2 -----------------------------------------------------------------------------------
constexpr SceneryLayer kWrap03[] = {{5, 16, G, 0, 3}, {4, 16, D, 4, 3}, {3, 16, D, 3, 3},
                                    {2, 12, D, 2, 3}};
constexpr SceneryPoint kListP2[6] = {{224, 314, -725},  {490, 272, -780},  {910, 360, -700},
                                     {1290, 305, -770}, {1560, 305, -730}, {1935, 360, -680}};

// ---- stage 3 -----------------------------------------------------------------------------------
constexpr SceneryLayer kWrap04[] = {{5, 16, G, 0, 3}, {4, 16, D, 3, 3}, {3, 4, D, 3, 3}};
// Entries 2 and 3 are entries 0 and 1 again at x + 2048, so the list already holds its own repeat
// and is built with false.
constexpr SceneryPoint kProps04[4] = {
    {15, 420, -1500}, {1230, 400, -1500}, {2063, 420, -1500}, {3278, 400, -1500}};

// ---- stage 4 -----------------------------------------------------------------------------------
constexpr SceneryLayer kWrap05[] = {{5, 16, G, 0, 3}, {4, 16, D, 4, 3}, {3, 10, D, 4, 3},
                                    {2, 50, D, 4, 3}, {1, 16, D, 3, 3}};
// Shared by two layers: the first five points make layer 3 and all 25 make layer 2, so changing
// one of the first five moves props in both.
constexpr SceneryPoint kListP3[25] = {
    {75, 396, -700},   {1300, 325, -545}, {1828, 445, -594}, {1828, 395, -595}, {1756, 330, -638},
    {188, 305, -800},  {276, 325, -800},  {380, 410, -815},  {444, 330, -800},  {572, 445, -800},
    {646, 300, -800},  {839, 385, -750},  {837, 380, -750},  {1052, 500, -800}, {1084, 365, -800},
    {1064, 300, -800}, {1402, 425, -750}, {137, 300, -800},  {1532, 315, -800}, {1556, 380, -800},
    {1644, 415, -800}, {1972, 315, -800}, {500, 520, -800},  {1677, 525, -800}, {240, 525, -800}};
constexpr int kAnimSequence[4] = {0, 1, 0, 2};

// ---- stage 5 -----------------------------------------------------------------------------------
constexpr SceneryLayer kWrap06[] = {{5, 16, G, 0, 3}, {1, 16, G, 0, 3}, {4, 16, D, 4, 3},
                                    {3, 10, D, 3, 3}, {2, 200, D, 2, 3}, {0, 16, F, 0, 3}};
constexpr SceneryPoint kListP4[10] = {
    {423, 195, -1600},  {950, 100, -1600},  {1200, 270, -1600}, {1640, 170, -1600},
    {1950, 120, -1600}, {2471, 195, -1600}, {2998, 100, -1600}, {3248, 270, -1600},
    {3688, 170, -1600}, {3998, 120, -1600}};

// ---- stage 6 -----------------------------------------------------------------------------------
constexpr SceneryLayer kWrap07[] = {{6, 7, F, 0, 3},  {5, 16, G, 0, 3}, {0, 16, G, 0, 3},
                                    {4, 16, D, 4, 3}, {3, 5, D, 4, 3},  {2, 16, D, 4, 3},
                                    {1, 16, D, 4, 3}};
constexpr SceneryPoint kListP5[7] = {
    {360.43f, 372.01f, -451.93f},  {733.90f, 165.83f, -255.25f},  {1274.29f, 124.33f, -279.56f},
    {2116.16f, 266.27f, -472.37f}, {2402.28f, 251.70f, -522.54f}, {3473.47f, 108.14f, -222.88f},
    {3842.93f, 77.22f, -132.68f}};
constexpr SceneryPoint kPlaces07[5] = {{0, 0, 0}, {256, 0, 0}, {768, 0, 0}, {1024, 0, 0},
                                       {1792, 0, 0}};
enum { kF1, kF2, kF3, kF4, kF5 };

// ---- stage 8 -----------------------------------------------------------------------------------
constexpr SceneryLayer kWrap09[] = {{5, 16, G, 0, 3}, {4, 16, D, 4, 3}, {2, 16, D, 2, 3},
                                    {1, 16, D, 2, 3}};

// ---- stage 9 -----------------------------------------------------------------------------------
constexpr SceneryLayer kWrap10[] = {{6, 16, G, 0, 3}, {4, 16, D, 4, 3}, {3, 16, D, 3, 3},
                                    {2, 5, D, 2.5f, 3}, {1, 16, D, 2, 3}};
constexpr SceneryPoint kProps10[5] = {
    {343, 468, -1430}, {1030, 334, -1430}, {1652, 460, -1430}, {2250, 590, -1430}, {3300, 338, -1430}};
// Entry i scales the prop at kProps10[i], so the two arrays must keep the same order.
constexpr float kScale10[5] = {1.7f, 0.7f, 1.0f, 1.4f, 1.0f};

// ---- stage 10, 11 ------------------------------------------------------------------------------
constexpr SceneryLayer kWrap11[] = {{5, 16, G, 0, 3}, {4, 16, D, 4, 3}};
constexpr SceneryLayer kWrap12[] = {{5, 16, G, 0, 3}, {4, 16, D, 4, 3}, {3, 16, D, 4, 3},
                                    {2, 16, D, 3, 3}, {1, 16, D, 2, 3}};

template <size_t N>
void Wrap(const SceneryLayer (&layers)[N]) {
  WrapSceneryLayers(layers, int(N));
}

}  // namespace

// ---- builders ----------------------------------------------------------------------------------
void BuildScenery01() {
  // Ground layers, here and in the other builders, are only allocated and get no places, unlike
  // the regular and listed layers.
  AllocSceneryLayer(5, 16);
  BuildRegularLayer(4, 16, 256, 0, 0);
  BuildRegularLayer(3, 16, 256, 0, 0);
}

void BuildScenery02() {
  AllocSceneryLayer(6, 8);
  BuildRegularLayer(4, 16, 256, 0, -50);
  BuildListedLayer(3, kListP1, 13, true);
  BuildRegularLayer(2, 16, 512, 0, -800);
}

void BuildScenery03() {
  AllocSceneryLayer(5, 16);
  BuildRegularLayer(4, 16, 256, 0, 0);
  BuildRegularLayer(3, 16, 256, 0, 0);
  BuildListedLayer(2, kListP2, 6, true);
}

void BuildScenery04() {
  AllocSceneryLayer(5, 16);
  BuildRegularLayer(4, 16, 256, 0, 0);
  BuildListedLayer(3, kProps04, 4, false);
}

void BuildScenery05() {
  AllocSceneryLayer(5, 16);
  BuildRegularLayer(4, 16, 256, 0, -50);
  BuildListedLayer(3, kListP3, 5, true);
  BuildListedLayer(2, kListP3, 25, true);
  BuildRegularLayer(1, 16, 256, 0, 0);
}

void BuildScenery06() {
  AllocSceneryLayer(5, 16);
  AllocSceneryLayer(1, 16);
  BuildRegularLayer(4, 16, 256, 0, 0);
  BuildListedLayer(3, kListP4, 10, false);
  // Random places: x from 0 to 4095, y from -100 to 549, all at one depth. kSparkles must stay
  // equal to the 200 in kWrap06.
  SceneryStrip* sparkles = AllocSceneryLayer(2, kSparkles);
  for (int i = 0; i < kSparkles; ++i) {
    sparkles[i].x = float(ee::Rand() % 4096);
    sparkles[i].y = float(ee::Rand() % 650 - 100);
    sparkles[i].z = -1670;
  }
  // First countdowns of 10 to 39 draws put the sparkles out of step with one another. framesModel1
  // can start at 0 because the switch to model 1 sets it.
  for (SparkleEntry& e : SparkleState) e = {0, 10 + ee::Rand() % 30, 0};
  BuildRegularLayer(0, 16, 256, 0, 0);
}

void BuildScenery07() {
  BuildListedLayer(6, kListP5, 7, false);
  AllocSceneryLayer(5, 16);
  AllocSceneryLayer(0, 16);
  BuildRegularLayer(4, 16, 256, 0, 0);
  BuildListedLayer(3, kPlaces07, 5, false);
  BuildRegularLayer(2, 16, 256, 0, 0);
  BuildRegularLayer(1, 16, 256, 0, 0);
}

void BuildScenery09() {
  AllocSceneryLayer(5, 16);
  BuildRegularLayer(4, 16, 256, 0, 0);
  BuildRegularLayer(2, 16, 256, 0, 0);
  BuildRegularLayer(1, 16, 256, 0, 0);
}

void BuildScenery10() {
  AllocSceneryLayer(6, 16);
  BuildRegularLayer(4, 16, 256, 0, 0);
  BuildRegularLayer(3, 16, 256, 0, 0);
  BuildListedLayer(2, kProps10, 5, false);
  BuildRegularLayer(1, 16, 256, 0, 0);
}

void BuildScenery11() {
  AllocSceneryLayer(5, 16);
  BuildRegularLayer(4, 16, 256, 0, 0);
}

void BuildScenery12() {
  AllocSceneryLayer(5, 16);
  for (int slot = 4; slot >= 1; --slot) BuildRegularLayer(slot, 16, 256, 0, 0);
}

// ---- wraps -------------------------------------------------------------------------------------
void WrapScenery01() { Wrap(kWrap01); }
void WrapScenery02() { Wrap(kWrap02); }
void WrapScenery03() { Wrap(kWrap03); }
void WrapScenery04() { Wrap(kWrap04); }
void WrapScenery05() { Wrap(kWrap05); }
void WrapScenery06() { Wrap(kWrap06); }
void WrapScenery07() { Wrap(kWrap07); }
void WrapScenery09() { Wrap(kWrap09); }
void WrapScenery10() { Wrap(kWrap10); }
void WrapScenery11() { Wrap(kWrap11); }
void WrapScenery12() { Wrap(kWrap12); }

// ---- draws -------------------------------------------------------------------------------------
void DrawStage01() {
  WrapScenery01();
  DrawSceneryLayer(3, 16, false, Models(0, 2));
  DrawSceneryLayer(4, 16, false, Models(0, 1));
  DrawSceneryLayer(5, 16, true, Models(0, 0));
}

void DrawStage02() {
  WrapScenery02();
  void* single = StageSingleModel(1, 3);
  const SceneryStrip* fixed = Layer(2);
  for (int i = 0; i < 16; ++i) DrawStrip(fixed[i], false, single);
  Spin(&SpinAngle02);
  const SceneryStrip* props = Layer(3);
  void* const* models = Models(1, 2);
  for (int i = 0; i < 26; ++i) {
    nlMatPush(nullptr);
    PlaceStrip(props[i], false);
    // Strips i and i + 13 fall in the same case, so both halves of the doubled list turn alike: 7
    // and 20 about X, 9 and 22 about Z, 11 and 24 not at all.
    switch (i % 13) {
      case 7: nlMatRotX(SpinAngle02); break;
      case 9: nlMatRotZ(SpinAngle02); break;
      case 11: break;
      default: nlMatRotY(SpinAngle02); break;
    }
    PutStripModel(models[i]);
    nlMatPop(1);
  }
  DrawSceneryLayer(4, 16, false, Models(1, 1));
  DrawSceneryLayer(6, 8, true, Models(1, 0));
}

void DrawStage03() {
  WrapScenery03();
  DrawSceneryLayer(2, 12, false, Models(2, 3));
  DrawSceneryLayer(3, 16, false, Models(2, 2));
  DrawSceneryLayer(4, 16, false, Models(2, 1));
  DrawSceneryLayer(5, 16, true, Models(2, 0));
}

void DrawStage04() {
  WrapScenery04();
  Spin(&SpinAngle04);
  const SceneryStrip* props = Layer(3);
  for (int i = 0; i < 4; ++i) {
    nlMatPush(nullptr);
    PlaceStrip(props[i], false);
    nlMatRotZ(SpinAngle04);
    // Strips 0 and 2 get model 2, strips 1 and 3 model 3, so points 2048 apart carry the same
    // prop.
    PutStripModel(StageSingleModel(3, 2 + i % 2));
    nlMatPop(1);
  }
  DrawSceneryLayer(4, 16, false, Models(3, 1));
  DrawSceneryLayer(5, 16, true, Models(3, 0));
}

namespace {

// A strip of stage 4's listed layers, drawn 50 units deeper than its place.
void DrawDeeper(const SceneryStrip& strip, void* model) {
  // The shift goes to a copy because the layer's strip lasts between draws; subtracting from it
  // would push the prop 50 further back each time.
  SceneryStrip deeper = strip;
  deeper.z -= 50;
  DrawStrip(deeper, false, model);
}

}  // namespace

void DrawStage05() {
  WrapScenery05();
  SceneryStrip* animated = Layer(1);
  void* const* frames = Models(4, 4);
  for (int i = 0; i < 16; ++i) {
    SceneryStrip& s = animated[i];
    // The steps show frames 0, 1, 0, 2, and the mask keeps the index inside those four entries. A
    // tick count reaches 31 before it is cleared, so a step lasts 31 draws and the cycle 124. Each
    // strip keeps its own tick and step.
    DrawStrip(s, false, frames[kAnimSequence[int(s.step) & 3]]);
    s.tick += 1;
    if (s.tick > 30) {
      s.tick = 0;
      s.step += 1;
    }
    if (s.step > 3) s.step = 0;
  }
  const SceneryStrip* many = Layer(2);
  for (int i = 0; i < 50; ++i) DrawDeeper(many[i], Models(4, 3)[i]);
  // Layer 4 in two passes from strip 15 down: those not left of strip 0, then those left of it.
  const SceneryStrip* row = Layer(4);
  void* const* rowModels = Models(4, 1);
  // This keeps the drawing order right to left after strips have wrapped. With strips 256 apart,
  // strip 0 at x 0 and strips 14 and 15 wrapped to -512 and -256, the first pass draws 13 down to
  // 0 and the second 15, then 14.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 15; i >= 0; --i)
      if ((row[i].x < row[0].x) == (pass == 1)) DrawStrip(row[i], false, rowModels[i]);
  const SceneryStrip* few = Layer(3);
  for (int i = 0; i < 10; ++i) DrawDeeper(few[i], Models(4, 2)[i]);
  DrawSceneryLayer(5, 16, true, Models(4, 0));
}

void DrawStage06() {
  WrapScenery06();
  DrawSceneryLayer(0, 16, false, Models(5, 6));
  DrawSceneryLayer(1, 16, true, Models(5, 5));
  const SceneryStrip* sparkles = Layer(2);
  void* const sparkleModels[2] = {StageSingleModel(5, 3), StageSingleModel(5, 4)};
  // Half a second of frames, 30 at a FrameRate of 60. After its random first countdown a sparkle
  // shows each model for this many draws.
  const int32_t half = int32_t(float(FrameRate) * 0.5f);
  for (int i = 0; i < kSparkles; ++i) {
    SparkleEntry& e = SparkleState[i];
    DrawStrip(sparkles[i], false, sparkleModels[e.model != 0]);
    if (e.model == 0) {
      if (--e.framesModel0 <= 0) {
        e.model = 1;
        e.framesModel1 = half;
      }
    } else if (--e.framesModel1 <= 0) {
      e.model = 0;
      e.framesModel0 = half;
    }
  }
  DrawSceneryLayer(3, 10, false, Models(5, 2));
  DrawSceneryLayer(4, 16, false, Models(5, 1));
  DrawSceneryLayer(5, 16, true, Models(5, 0));
}

namespace {

// A framed layer of stage 6: strip i with its table's entry frame x strips + i.
void DrawFramed(int slot, int strips, bool ground, int table, int frame, float alpha = -1.0f) {
  const SceneryStrip* layer = Layer(slot);
  for (int i = 0; i < strips; ++i) {
    nlMatPush(nullptr);
    PlaceStrip(layer[i], ground);
    PutStripModel(FramedModel(6, table, frame, strips, i), alpha);
    nlMatPop(1);
  }
}

// Moves between 0.8 and 0.5 by 0.01 a draw. From the starting 0.8, rising, the first step reaches
// 0.81, is put back to 0.8 and turns the direction; the fall then takes about 30 draws.
void StepPulse() {
  PulseAlpha += 0.01f * float(PulseDirection);
  if (PulseDirection > 0 && PulseAlpha > 0.8f) {
    PulseAlpha = 0.8f;
    PulseDirection = -1;
  } else if (PulseDirection < 0 && PulseAlpha < 0.5f) {
    PulseAlpha = 0.5f;
    PulseDirection = 1;
  }
}

}  // namespace

void DrawStage07() {
  WrapScenery07();
  DrawSceneryLayer(4, 16, false, Models(6, 2));
  DrawFramed(1, 16, false, 5, LayerFrame[kF1]);
  // Each layer is drawn before its frame moves, and LayerFrameTick goes up only at the end, so all
  // five layers judge the same tick. An earlier increment would shift the layers after it by one
  // draw.
  AdvanceFrame(&LayerFrame[kF1], 2, 6);
  DrawFramed(2, 16, false, 4, LayerFrame[kF2], PulseAlpha);
  AdvanceFrame(&LayerFrame[kF2], 2, 6);
  StepPulse();
  DrawFramed(3, 5, false, 3, LayerFrame[kF3]);
  AdvanceFrame(&LayerFrame[kF3], 6, 4);
  DrawSceneryLayer(5, 16, true, Models(6, 1));
  DrawFramed(0, 16, true, 6, LayerFrame[kF4]);
  AdvanceFrame(&LayerFrame[kF4], 2, 6);
  // Layer 6 is drawn last although it leads the wrap table; the two orders are independent.
  DrawFramed(6, 7, false, 0, LayerFrame[kF5]);
  AdvanceFrame(&LayerFrame[kF5], 6, 4);
  ++LayerFrameTick;
}

void DrawStage09() {
  WrapScenery09();
  DrawSceneryLayer(1, 16, false, Models(8, 3), true);
  DrawSceneryLayer(2, 16, false, Models(8, 2), true);
  DrawSceneryLayer(4, 16, false, Models(8, 1));
  DrawSceneryLayer(5, 16, true, Models(8, 0));
}

void DrawStage10() {
  WrapScenery10();
  DrawSceneryLayer(1, 16, false, Models(9, 4));
  const SceneryStrip* props = Layer(2);
  for (int i = 0; i < 5; ++i) {
    nlMatPush(nullptr);
    PlaceStrip(props[i], false);
    // The scale follows PlaceStrip, so only the model changes size and its place stays as listed.
    nlMatScale(kScale10[i], kScale10[i], kScale10[i]);
    PutStripModel(Models(9, 3)[i]);
    nlMatPop(1);
  }
  DrawSceneryLayer(3, 16, false, Models(9, 2));
  DrawSceneryLayer(4, 16, false, Models(9, 1));
  DrawSceneryLayer(6, 16, true, Models(9, 0));
}

void DrawStage11() {
  WrapScenery11();
  // The ground goes before slot 4 here; the other stages draw slot 4 ahead of their table 0 or
  // table 1 ground in slot 5 or 6.
  DrawSceneryLayer(5, 16, true, Models(10, 0));
  DrawSceneryLayer(4, 16, false, Models(10, 1));
}

void DrawStage12() {
  WrapScenery12();
  DrawSceneryLayer(1, 16, false, Models(11, 4));
  DrawSceneryLayer(2, 16, false, Models(11, 3));
  // Slot 4 comes ahead of slot 3, a break in the otherwise falling order of model tables in this
  // draw.
  DrawSceneryLayer(4, 16, false, Models(11, 1), true);
  DrawSceneryLayer(3, 16, false, Models(11, 2));
  DrawSceneryLayer(5, 16, true, Models(11, 0));
}
