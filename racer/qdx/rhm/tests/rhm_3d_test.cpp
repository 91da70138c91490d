// Lights, view and projection, the VU1 program table, primitive sets and drawable objects: values
// read back from VU1 memory and the object blocks, the batches the GS received, and pixels drawn
// through the VU1 programs into render targets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/dav/object_chain.h"
#include "platform/dma/vu.h"
#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/rhm_light.h"
#include "racer/qdx/rhm/rhm_obj.h"
#include "racer/qdx/rhm/rhm_prim.h"
#include "racer/qdx/rhm/rhm_view.h"
#include "racer/qdx/rhm/rhm_vu1.h"
#include "racer/qdx/rhm/tests/rhm_3d_fixture.h"

namespace rhmtest {
namespace {

// Checks the 3D layer from its setters down to drawn pixels, with this helper reading one float of
// a VU1 quadword. Most tests set state through the library's calls, queue a draw and call
// EndAndRun; values reach VU1 memory, the GS write list and the render targets only when that runs
// the chain. A program is therefore selected before the draw that uses it, and the write list is
// cleared before a draw whose output is counted. Tests that close the frame to provoke errors open
// it again at their end.
float Vu1(uint32_t q, int c) { return vu::Vu1().Floats(q)[c]; }

// Follows light and material values from the setters into the state and then into VU1 quadwords 24
// to 43. Colours are divided by 255 but alphas by 128, so an alpha of 128 arrives as 1.0 and 64 as
// 0.5.
TEST_F(Rhm3dTest, LightValuesAndTheLightBlockInVu1) {
  const RhmVec4 dir{1, 2, 3, 9};
  RhmLight_SetDirection(0, &dir);
  // The length of (1, 2, 3) is the root of 14; the 9 in w takes no part and is stored as 0. In the
  // stored direction x and z are negated while y keeps its sign.
  const float r = std::sqrt(14.0f);
  EXPECT_FLOAT_EQ(RhmState.lights[0].direction.x, -1 / r);
  EXPECT_FLOAT_EQ(RhmState.lights[0].direction.y, 2 / r);
  EXPECT_FLOAT_EQ(RhmState.lights[0].direction.z, -3 / r);
  EXPECT_EQ(RhmState.lights[0].direction.w, 0.0f);
  RhmVec4 back{};
  RhmLight_GetDirection(0, &back);
  // The getter turns the sign of the stored y, so 2 / r comes back as -2 / r.
  EXPECT_FLOAT_EQ(back.y, -2 / r);
  const RhmVec4 pos{4, 5, 6, 7};
  RhmLight_SetPosition(1, &pos);
  EXPECT_EQ(RhmState.lights[1].position.y, -5.0f);
  EXPECT_EQ(RhmState.lights[1].position.w, 7.0f);
  const uint8_t amb[4] = {255, 0, 128, 128};
  RhmLight_SetAmbient(amb);
  EXPECT_EQ(RhmState.lights[0].last.x, 1.0f);
  EXPECT_FLOAT_EQ(RhmState.lights[0].last.z, 128.0f / 255.0f);
  EXPECT_EQ(RhmState.lights[0].last.w, 1.0f);
  const uint8_t col[3] = {0, 51, 255};
  RhmLight_SetColor(2, col);
  const uint8_t m0[4] = {255, 255, 255, 64}, m3[3] = {0, 255, 0};
  RhmColor_Set0(m0);
  RhmColor_Set3(m3);

  EXPECT_EQ(RhmLight_Update(), 0);
  EXPECT_EQ(RhmColor_Send(), 0);
  EndAndRun();
  EXPECT_FLOAT_EQ(Vu1(32, 0), -1 / r);  // direction rows: x of each light
  EXPECT_FLOAT_EQ(Vu1(34, 0), -3 / r);
  // Light 1's position is sent with y negated, as stored, but with w = 0 in place of the 7 that
  // the state keeps.
  EXPECT_EQ(Vu1(37, 0), 4.0f);
  EXPECT_EQ(Vu1(37, 1), -5.0f);
  EXPECT_EQ(Vu1(37, 2), 6.0f);
  EXPECT_EQ(Vu1(37, 3), 0.0f);
  // 51 / 255 = 0.2, the green of light 2.
  EXPECT_FLOAT_EQ(Vu1(42, 1), 0.2f);
  EXPECT_EQ(Vu1(42, 3), 0.0f);
  EXPECT_FLOAT_EQ(Vu1(43, 2), 128.0f / 255.0f);
  EXPECT_EQ(Vu1(43, 3), 1.0f);
  EXPECT_EQ(Vu1(24, 3), 0.5f);  // alpha of material 0 by 128
  EXPECT_EQ(Vu1(27, 1), 1.0f);

  // Outside an open frame the puts fail and the calls still report success.
  ASSERT_EQ(dav::CloseFrame(), 0);
  EXPECT_EQ(RhmLight_Update(), 0);
  EXPECT_EQ(RhmColor_Send(), 0);
  ASSERT_EQ(dav::OpenFrame(), 0);
}

TEST_F(Rhm3dTest, CameraDerivesTheRigidInverse) {
  // Row 0 is filled with 5s, yet the world-view matrix comes out with a clean x axis: it is
  // derived from the other two axes, (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
  const RhmVec4 camera[4] = {{5, 5, 5, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -10, 1}};
  RhmView_SetCamera(camera);
  const RhmMatrix lw = {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {1, 2, 3, 1}}};
  RhmView_SetLocalWorld(&lw);
  RhmView_Update();
  const RhmMatrix& wv = RhmState.worldView;
  EXPECT_EQ(wv.row[0].x, 1.0f);
  EXPECT_EQ(wv.row[1].y, 1.0f);
  EXPECT_EQ(wv.row[2].z, 1.0f);
  EXPECT_EQ(wv.row[3].x, 0.0f);
  EXPECT_EQ(wv.row[3].y, 0.0f);
  // The inverse moves the camera position (0, 0, -10) to the origin, hence +10.
  EXPECT_EQ(wv.row[3].z, 10.0f);
  EXPECT_EQ(wv.row[3].w, 1.0f);
  // The local-world matrix scales y by 3, but the normal matrix holds 1 here: the scale is not
  // carried into it, and neither is the translation checked below.
  EXPECT_EQ(RhmState.normal.row[1].y, 1.0f);
  EXPECT_EQ(RhmState.normal.row[3].x, 0.0f);
  EXPECT_EQ(RhmState.normal.row[3].w, 1.0f);
  EXPECT_EQ(RhmState.objectWorld.row[3].y, 2.0f);
  RhmMatrix copy{};
  // The getter both fills the copy and returns the address of the camera in the state.
  EXPECT_EQ(RhmView_GetCamera(&copy), &RhmState.camera);
  EXPECT_EQ(copy.row[3].z, -10.0f);
}

TEST_F(Rhm3dTest, ProjectionFollowsTheScreenOrTheTarget) {
  RhmProj_SetScreenDist(1728);
  // Clip x is (far - near) / (width + screen distance): 299 / (640 + 1728). Clip y uses a height
  // of 224 in the same way.
  EXPECT_FLOAT_EQ(RhmState.projection.clipX, 299.0f / 2368.0f);
  EXPECT_FLOAT_EQ(RhmState.projection.clipY, 299.0f / 1952.0f);
  // Near 1 and far 300 give the middle 301 / 2 and the half-range 299 / 2.
  EXPECT_EQ(RhmState.projection.depthMiddle, 150.5f);
  EXPECT_EQ(RhmState.projection.depthHalfRange, 149.5f);
  RhmTexture* t = Target(kRhmPsmCt32, 320, 448);
  ASSERT_EQ(RhmTarget_Set(t, nullptr), 0);
  // Changing the far plane derives the projection again, now with the 320 x 448 target: 399 / (320
  // + 1728) and 399 / (448 + 1728).
  RhmProj_SetFar(400);
  EXPECT_EQ(RhmProj_GetFar(), 400.0f);
  EXPECT_FLOAT_EQ(RhmState.projection.clipX, 399.0f / 2048.0f);
  EXPECT_FLOAT_EQ(RhmState.projection.clipY, 399.0f / 2176.0f);
}

TEST_F(Rhm3dTest, ProgramSelectionUploadsOnlyOnChange) {
  const uint32_t grows = Grows([] {
    // The second 14 repeats the current program and appends nothing; the other three calls each
    // append one 16-byte tag.
    for (int8_t p : {14, 14, 1, 14}) EXPECT_EQ(RhmVu1_SelectProgram(p), 0);
  });
  EXPECT_EQ(grows, 3u * 16u);  // three CALL tags
  EXPECT_EQ(RhmState.microprogram, 14);
  // An unknown program number is refused before anything changes, so program 14 is still the one
  // found in micro memory after the run.
  EXPECT_EQ(RhmVu1_SelectProgram(22), QDX_ERR_BAD_ARG);
  EndAndRun();
  EXPECT_EQ(std::memcmp(vu::Vu1().Micro(), RhmVu1_Image(14), 369 * 8), 0);
  // A failed append keeps the current program.
  ASSERT_EQ(dav::CloseFrame(), 0);
  // The state may take the new number only once the append has succeeded. Otherwise a later
  // request for program 0 would be skipped as already loaded.
  EXPECT_EQ(RhmVu1_SelectProgram(0), QDX_ERR_DMA);
  EXPECT_EQ(RhmState.microprogram, 14);
  ASSERT_EQ(dav::OpenFrame(), 0);
}

// Checks the packets that a CALL tag runs: one RET tag whose data are MPG codes, each followed by
// up to 256 instructions of 8 bytes.
TEST_F(Rhm3dTest, ProgramPacketsHoldTheirChunks) {
  RhmVu1_Setup();
  for (int p = 0; p < kRhmVu1Programs; ++p) {
    const uint32_t* w = reinterpret_cast<const uint32_t*>(ee::Translate(RhmVu1Program[p], 16));
    EXPECT_EQ(w[0] & 0xffff, RhmVu1_PacketQwc(kRhmVu1Instructions[p])) << p;
    EXPECT_EQ((w[0] >> 28) & 7, 6u) << p;  // RET
  }
  // The first code pair sits in the upper half of the tag and is not counted. 1155 instructions
  // make 5 chunks, so 4 x 8 + 1155 x 8 = 9272 bytes, rounded up to 580 quadwords. The next two
  // sizes fill their last quadword exactly: 228 x 8 / 16 = 114 and (32 + 1076 x 8) / 16 = 540.
  EXPECT_EQ(RhmVu1_PacketQwc(1155), 580u);
  EXPECT_EQ(RhmVu1_PacketQwc(228), 114u);
  EXPECT_EQ(RhmVu1_PacketQwc(1076), 540u);
  // Program 9: chunks of 256, 256, 256, 256, 131 at 0, 256, 512, 768, 1024, then NOP padding.
  const uint8_t* pkt = ee::Translate(RhmVu1Program[9], 16 + 580 * 16);
  // Starts at 8, behind the DMA half of the tag, where the first NOP and MPG pair lies.
  uint32_t off = 8;
  const uint32_t counts[5] = {256, 256, 256, 256, 131};
  for (uint32_t c = 0; c < 5; ++c) {
    uint32_t codes[2];
    std::memcpy(codes, pkt + off, 8);
    EXPECT_EQ(codes[0], 0u);
    // The count field has eight bits, so a full chunk of 256 is written as 0. The load address
    // counts instructions, not bytes.
    EXPECT_EQ(codes[1], (0x4au << 24) | (counts[c] & 0xff) << 16 | c * 256) << c;
    off += 8 + counts[c] * 8;
  }
  // The walk must stop exactly 8 bytes before the end, which leaves room for the padding pair.
  EXPECT_EQ(off, 16u + 580u * 16u - 8u);
  uint64_t pad;
  std::memcpy(&pad, pkt + off, 8);
  EXPECT_EQ(pad, 0u);
}

TEST_F(Rhm3dTest, PrimitiveSetsAndBounds) {
  // Kind 1 is rejected before the null result pointer is looked at; with the valid kind 0 on the
  // next line the null pointer is what gets reported.
  EXPECT_EQ(RhmPrim_Create(nullptr, 3, 1, 10), QDX_ERR_BAD_PRIM);
  EXPECT_EQ(RhmPrim_Create(nullptr, 3, 0, 10), QDX_ERR_BAD_ARG);
  RhmPrim* six = Set(3, 6, 10);
  EXPECT_EQ(ee::AddrOf(six->elements) % 128, 0u);
  // Bounds cannot be computed for kinds 5 and 6.
  EXPECT_EQ(RhmPrim_ComputeBounds(six), QDX_ERR_BAD_PRIM);
  EXPECT_EQ(RhmPrim_ComputeBounds(Set(3, 5, 1)), QDX_ERR_BAD_PRIM);

  RhmPrim* two = Set(3, 4, 2);
  const float a[4] = {1, 2, 3, 1}, b[4] = {-1, 5, 0, 1};
  std::memcpy(two->elements, a, 16);
  std::memcpy(two->elements + 80, b, 16);  // kind 4 elements are 80 bytes
  EXPECT_EQ(RhmPrim_ResetBounds(two), 0);
  const RhmVec4* c = two->bounds;
  // Corner 0 takes the minimum of each axis over both elements and corner 7 the maximum. In
  // corners 3 and 4 the y maximum goes with the upper four indices: corner 3 has y = 2, corner 4
  // has y = 5.
  EXPECT_EQ((std::vector<float>{c[0].x, c[0].y, c[0].z, c[0].w}), (std::vector<float>{-1, 2, 0, 1}));
  EXPECT_EQ((std::vector<float>{c[3].x, c[3].y, c[3].z}), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ((std::vector<float>{c[7].x, c[7].y, c[7].z}), (std::vector<float>{1, 5, 3}));
  EXPECT_EQ((std::vector<float>{c[4].x, c[4].y, c[4].z}), (std::vector<float>{-1, 5, 0}));

  RhmPrim* empty = Set(3, 0, 0);
  EXPECT_EQ(RhmPrim_ComputeBounds(empty), 0);
  // With no elements the minimum and maximum keep their starting values, the largest float and its
  // negative, so the box is inside out.
  EXPECT_EQ(empty->bounds[0].x, 3.4028235e38f);
  EXPECT_EQ(empty->bounds[7].y, -3.4028235e38f);
}

// One draw and the number of vertices expected after each PRIM write.
struct BatchCase {
  uint8_t kind, type;
  int32_t count;
  std::vector<int> batches;
};

TEST_F(Rhm3dTest, ObjectsAreSentInBatches) {
  // A buffer half holds (202 - 2) / 4 = 50 elements of kind 0 or (197 - 2) / 5 = 39 of kind 4.
  // Lists are split at whole primitives, so triangles of kind 0 stop at 48. A strip repeats its
  // last two elements in the next batch: 40 of kind 4 go out as 0-35 and 34-39. Leftover elements
  // that make no full triangle are still sent.
  const BatchCase cases[] = {
      {0, 3, 100, {48, 48, 4}},     // triangle list
      {0, 4, 100, {48, 48, 8}},     // strip: 0-47, 46-93, 92-99
      {0, 5, 100, {48, 48, 8}},     // fan: 0-47, centre + 47-93, centre + 93-99
      {0, 6, 120, {50, 50, 20}},    // sprites
      {4, 3, 80, {39, 39, 2}},
      {4, 4, 40, {36, 6}},
  };
  LookAtOrigin();
  for (const BatchCase& c : cases) {
    RhmPrim* set = Set(c.type, c.kind, c.count);
    RhmObject* o = Object(set);
    ASSERT_EQ(RhmVu1_SelectProgram(0), 0);
    gs_.writes.clear();
    ASSERT_EQ(RhmObject_Draw(o), 0);
    EndAndRun();
    EXPECT_EQ(Batches(), c.batches) << int(c.kind) << " " << int(c.type);
  }
}

// Checks which elements a split fan sends, by giving each element its index as its x position.
TEST_F(Rhm3dTest, FanBatchesRepeatTheCentre) {
  LookAtOrigin();
  RhmPrim* set = Set(5, 0, 100);
  for (int i = 0; i < 100; ++i) {
    float* e = reinterpret_cast<float*>(set->elements + 64 * i);
    // The camera is 10 units away and the view-screen scale is 10, so an x of i lands i pixels
    // right of the centre.
    e[0] = float(i);  // x tells the element apart
    e[3] = 1;
  }
  RhmObject* o = Object(set);
  ASSERT_EQ(RhmVu1_SelectProgram(0), 0);
  gs_.writes.clear();
  ASSERT_EQ(RhmObject_Draw(o), 0);
  EndAndRun();
  std::vector<int> xs;
  for (const auto& [reg, value] : gs_.writes) {
    if (reg == kXyzf2 || reg == kXyzf3) xs.push_back(int((value & 0xffff) / 16) - 2048);
  }
  // 48 + 48 + 8 vertices. Each later batch starts with the centre and the last rim element of the
  // batch before, without which the triangle across the split would be missing.
  ASSERT_EQ(xs.size(), 104u);
  EXPECT_EQ(xs[47], 47);
  EXPECT_EQ(xs[48], 0);  // the centre again
  EXPECT_EQ(xs[49], 47);
  EXPECT_EQ(xs[95], 93);
  EXPECT_EQ(xs[96], 0);
  EXPECT_EQ(xs[97], 93);
  EXPECT_EQ(xs[103], 99);
}

// Follows the depth quadword and PRIM flags from the state into the object's staging block, and
// from there into VU1 at the end of the frame.
TEST_F(Rhm3dTest, DrawFillsTheStagingBlock) {
  RhmProj_SetScreenDist(1728);
  LookAtOrigin();
  RhmPrim* set = Set(3, 0, 3);
  RhmObject* o = Object(set);
  EXPECT_EQ(o->working[kRhmObjDepth].hi, 0u);  // still zero before the first frame end
  EXPECT_EQ(uint32_t(o->staging[kRhmObjDepth].hi), 0x48u);
  ASSERT_EQ(RhmVu1_SelectProgram(7), 0);
  RhmState_SetFog(0);
  RhmState_SetShading(1);
  RhmState_SetAlphaBlend(1);
  ASSERT_EQ(RhmObject_Draw(o), 0);
  float f[4];
  std::memcpy(f, &o->staging[kRhmObjDepth], 8);
  // The fixture's depth range runs from -100916 to 1917588, so the scale is 1 / 2018504.
  EXPECT_EQ(f[0], 1.0f / 2018504.0f);
  EXPECT_EQ(f[1], -100916.0f);
  // 0x40 is blending and 0x08 shading; with fog on and shading off the second draw gives 0x40 +
  // 0x20 = 0x60.
  EXPECT_EQ(uint32_t(o->staging[kRhmObjDepth].hi), 0x48u);
  RhmState_SetFog(1);
  RhmState_SetShading(0);
  ASSERT_EQ(RhmObject_Draw(o), 0);
  EXPECT_EQ(uint32_t(o->staging[kRhmObjDepth].hi), 0x60u);
  // Both draws are queued, but they share one staging block, so after the run VU1 holds the flags
  // of the later draw.
  EXPECT_EQ(RhmDrawQueue.count, 2);
  EndAndRun();
  // The object's values reached VU1.
  EXPECT_EQ(Vu1(28, 2), -10.0f);
  EXPECT_FLOAT_EQ(Vu1(30, 0), 299.0f / 2368.0f);
  EXPECT_EQ(vu::Vu1().Words(29)[2], 0x60u);
  EXPECT_EQ(Vu1(46, 0), 2048.0f);  // view-screen row 2
  EXPECT_EQ(vu::Vu1().Words(10)[0], 202u);

  // The count is forced to the limit without any draws behind it, so it has to go back to 0
  // afterwards.
  RhmDrawQueue.count = kRhmDrawListMax;
  EXPECT_EQ(RhmObject_Draw(o), QDX_ERR_LIST_FULL);
  RhmDrawQueue.count = 0;
}

// Asks for 64 matrices and checks that 32 are packed, each as three quadwords.
TEST_F(Rhm3dTest, PaletteIsClampedToThirtyTwo) {
  RhmPrim* set = Set(3, 4, 3);
  set->matrixCount = 64;
  for (int i = 0; i < 64; ++i) {
    RhmMatrix& m = set->palette[i];
    for (int r = 0; r < 4; ++r) m.row[r] = RhmVec4{float(i), float(r), float(i + r), 9};
  }
  RhmObject* o = Object(set);
  float q[4];
  // Reads the second quadword of matrix 31. It holds row 1's x, y and z, while its w is taken from
  // the translation row, so the 9 in row 1's w is dropped.
  std::memcpy(q, &o->staging[kRhmObjPalette + 3 * 31 + 1], 16);
  EXPECT_EQ(q[0], 31.0f);
  EXPECT_EQ(q[1], 1.0f);
  EXPECT_EQ(q[3], 3.0f);  // row 3's y
  // With the palette at 44, 32 matrices fill 44 to 139, so 140 is where a 33rd would begin.
  EXPECT_EQ(o->staging[140].lo, 0u);
  EXPECT_EQ(o->staging[140].hi, 0u);
  EXPECT_EQ(o->working[0].lo, 0u);
  // Creations that fail must leave no chain behind.
  const uint32_t before = dav::ObjectChainCount();
  RhmObject* other = nullptr;
  EXPECT_EQ(RhmObject_Create(&other, nullptr), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmObject_Create(nullptr, set), QDX_ERR_BAD_ARG);
  EXPECT_EQ(dav::ObjectChainCount(), before);
}

// Pixels: a triangle through the unlit and the lit program, and a textured one.
TEST_F(Rhm3dTest, LitTriangleDrawsThroughVu1) {
  RhmTexture* t = Target(kRhmPsmCt32, 64, 64);
  ASSERT_EQ(RhmTex_Bind(nullptr, 1), 0);
  ASSERT_EQ(RhmTarget_Set(t, nullptr), 0);
  const uint8_t black[4] = {0, 0, 0, 0x80};
  ASSERT_EQ(RhmScreen_Clear(black, 0, 1), 0);
  ASSERT_EQ(RhmState_SetTest(1, 1, 0, 1, 0, 0, 1), 0);
  RhmState_SetAlphaBlend(0);
  LookAtOrigin();
  const RhmVec4 dir{0, 0, 1, 0};  // stored as (0, 0, -1): towards the light the -z normal faces
  RhmLight_SetDirection(0, &dir);
  const uint8_t red[3] = {255, 0, 0}, none[3] = {0, 0, 0}, amb[4] = {0, 0, 64, 128};
  RhmLight_SetColor(0, red);
  // Lights 1 and 2 are set to black so that only light 0 and the ambient colour count.
  RhmLight_SetColor(1, none);
  RhmLight_SetColor(2, none);
  RhmLight_SetAmbient(amb);
  // The lights are sent once, in the first frame; the lit draw in the second frame does not send
  // them again.
  ASSERT_EQ(RhmLight_Update(), 0);
  RhmPrim* set = Set(3, 0, 3);
  Triangle(set, 0);
  RhmObject* o = Object(set);

  ASSERT_EQ(RhmVu1_SelectProgram(0), 0);
  ASSERT_EQ(RhmObject_Draw(o), 0);
  EndAndRun();
  EXPECT_EQ(Pixel(t, 32, 32) & 0xffffff, Rgba(128, 128, 128, 0) & 0xffffff);
  // The triangle reaches 20 pixels from the centre at (32, 32), so this corner keeps the clear
  // colour.
  EXPECT_EQ(Pixel(t, 2, 2) & 0xffffff, 0u);

  ASSERT_EQ(RhmVu1_SelectProgram(13), 0);
  ASSERT_EQ(RhmObject_Draw(o), 0);
  EndAndRun();
  // Red light full on, blue ambient 64/255 of 128.
  EXPECT_EQ(Pixel(t, 32, 32) & 0xffffff, Rgba(128, 0, 32, 0) & 0xffffff);
  EXPECT_EQ(Pixel(t, 32, 10) & 0xffffff, 0u);  // above the apex
}

TEST_F(Rhm3dTest, TexturedTriangleDrawsThroughVu1) {
  // The texture is itself a render target, filled with green by a clear while it is the current
  // target and bound for sampling only afterwards.
  RhmTexture* tex = Target(kRhmPsmCt32, 16, 16);
  RhmTexture* t = Target(kRhmPsmCt32, 64, 64);
  ASSERT_EQ(RhmTex_Bind(nullptr, 1), 0);
  ASSERT_EQ(RhmTarget_Set(tex, nullptr), 0);
  const uint8_t green[4] = {0, 200, 0, 0x80}, black[4] = {0, 0, 0, 0x80};
  ASSERT_EQ(RhmScreen_Clear(green, 0, 1), 0);
  ASSERT_EQ(RhmTarget_Set(t, nullptr), 0);
  ASSERT_EQ(RhmScreen_Clear(black, 0, 1), 0);
  ASSERT_EQ(RhmState_SetTest(1, 1, 0, 1, 0, 0, 1), 0);
  RhmState_SetAlphaBlend(0);
  ASSERT_EQ(RhmTex_Bind(tex, 1), 0);
  LookAtOrigin();
  RhmPrim* set = Set(3, 0, 3);
  // All three vertices use the coordinate 0.5, and every texel is the same green. A vertex colour
  // of 128 leaves the texel unchanged, so 200 is expected in the target.
  Triangle(set, 0.5f);
  RhmObject* o = Object(set);
  ASSERT_EQ(RhmVu1_SelectProgram(1), 0);
  ASSERT_EQ(RhmObject_Draw(o), 0);
  // The draw records the bound texture as flag 0x10, so the binding has to come before it.
  EXPECT_EQ(uint32_t(o->staging[kRhmObjDepth].hi) & 0x10u, 0x10u);
  EndAndRun();
  EXPECT_EQ(Pixel(t, 32, 32) & 0xffffff, Rgba(0, 200, 0, 0) & 0xffffff);
  EXPECT_EQ(Pixel(t, 1, 1) & 0xffffff, 0u);
}

TEST_F(Rhm3dTest, FreeReleasesTheChain) {
  RhmPrim* set = Set(3, 0, 9);
  // Created without the fixture's Object helper, which would make the tear-down free it a second
  // time.
  RhmObject* o = nullptr;
  ASSERT_EQ(RhmObject_Create(&o, set), 0);
  const uint32_t n = dav::ObjectChainCount();
  EXPECT_EQ(RhmObject_Free(o), 0);
  EXPECT_EQ(dav::ObjectChainCount(), n - 1);
}

}  // namespace
}  // namespace rhmtest
