// 2D draws, packet lists, render targets, the render-state setters and the frame cycle, looked
// at in the packets the GS received and in the pixels it drew.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/memory.h"
#include "racer/qdx/qdx_math.h"
#include "racer/qdx/rhm/rhm_draw.h"
#include "racer/qdx/rhm/rhm_pkt.h"
#include "racer/qdx/rhm/tests/rhm_gfx_fixture.h"

namespace rhmtest {
namespace {

using DrawTest = RhmGfxTest;

// Positions become GS coordinates in 1/16 pixel, centred on 2048, so the origin depends on the
// size of the surface: first the screen's fields, later the bound target.
TEST_F(DrawTest, CoordinatesFollowTheScreenOrTheTarget) {
  RhmScreen.width = 640;
  RhmScreen.height = 448;
  const RhmTexRect texels{0, 0, 64, 32};
  const uint8_t white[4] = {0x80, 0x80, 0x80, 0x80};
  ASSERT_EQ(RhmDraw_Sprite(&texels, white, 0, 0, 640, 448), 0);
  ASSERT_EQ(RhmDraw_Rect(white, 10.5f, 0, 1, 1), 0);
  Run();
  const auto xyz = gs_.Values(gs::kXYZ2);
  const auto uv = gs_.Values(gs::kUV);
  ASSERT_EQ(xyz.size(), 4u);
  // The left edge is (2048 - 640 / 2) * 16 = 27648 and the top (2048 - 448 / 2) * 16 = 29184. The
  // second corner adds the full size: (1728 + 640) * 16 = 37888 and (1824 + 448) * 16 = 36352.
  EXPECT_EQ(xyz[0], 27648u | 29184u << 16 | uint64_t{0xFFFF28} << 32);
  EXPECT_EQ(xyz[1], 37888u | 36352u << 16 | uint64_t{0xFFFF28} << 32);
  EXPECT_EQ(xyz[2] & 0xffff, 168u + 27648u);  // 1/16 pixel kept
  ASSERT_EQ(uv.size(), 2u);
  // Texel coordinates are also in 1/16 steps and shifted by half a texel: 0 * 16 + 8 = 8, 64 * 16
  // + 8 = 1032 and 32 * 16 + 8 = 520.
  EXPECT_EQ(uv[0], 8u | 8u << 16);
  EXPECT_EQ(uv[1], 1032u | 520u << 16);
  // Both are sprites (6) with blending (0x40). The textured one adds the texture bit (0x10) and
  // the UV-coordinates bit (0x100), the plain rectangle neither.
  EXPECT_EQ(gs_.Values(gs::kPRIM), (std::vector<uint64_t>{0x156, 0x46}));

  RhmTexture* t = Target(kRhmPsmCt32, 128, 128);
  ASSERT_EQ(RhmTarget_Set(t, nullptr), 0);
  // With a 128-pixel target bound the origin moves to (2048 - 64) * 16 = 31744 on both axes.
  EXPECT_EQ(RhmDraw_ScreenX(0), 31744u);
  EXPECT_EQ(RhmDraw_ScreenY(0), 31744u);
}

TEST_F(DrawTest, RectanglesAndGradientQuadsLandInTheTarget) {
  RhmTexture* t = Target(kRhmPsmCt32, 128, 128);
  const uint8_t blue[4] = {0, 0, 0xff, 0x80};
  ASSERT_EQ(RhmTarget_Set(t, nullptr), 0);
  ASSERT_EQ(RhmScreen_Clear(blue, 0, 1), 0);
  // The alpha test is set to never pass and its fail action to write the frame buffer only, which
  // is how depth stays untouched; the last argument makes the depth test pass for any depth.
  ASSERT_EQ(RhmState_SetTest(1, 0, 0, 1, 0, 0, 1), 0);  // the 2D setting: colour only
  const uint8_t dark[4] = {0x40, 0x90, 0x10, 0x80};
  ASSERT_EQ(RhmDraw_RectDouble(dark, 8, 8, 16, 16), 0);
  EXPECT_EQ(dark[0], 0x40);  // the caller's colour stays
  const uint8_t corners[4][4] = {{0xff, 0, 0, 0x80}, {0, 0xff, 0, 0x80}, {0, 0, 0xff, 0x80},
                                 {0xff, 0xff, 0xff, 0x80}};
  const RhmTexRect texels{0, 0, 1, 1};
  ASSERT_EQ(RhmTex_Bind(nullptr, 1), 0);
  const uint32_t grows = Grows([&] { ASSERT_EQ(RhmDraw_GradQuad(corners, &texels, 64, 64, 32, 32), 0); });
  EXPECT_EQ(grows, 15u * 16u);  // a DMA tag and 14 quadwords
  Run();
  // Triangle strip (4), Gouraud (8), blending (0x40) and UV coordinates (0x100). The texture bit
  // 0x10 is absent because a null texture was bound.
  EXPECT_EQ(gs_.Values(gs::kPRIM).back(), 0x14Cu);
  // Colour channels are doubled modulo 256 and alpha is kept: 0x40 becomes 0x80, 0x90 becomes
  // 0x120 and so 0x20, and 0x10 becomes 0x20.
  EXPECT_EQ(Pixel(t, 8, 8), Rgba(0x80, 0x20, 0x20, 0x80));
  EXPECT_EQ(Pixel(t, 23, 23), Rgba(0x80, 0x20, 0x20, 0x80));
  EXPECT_EQ(Pixel(t, 24, 24), Rgba(0, 0, 0xff, 0x80));  // the end corner is not filled
  EXPECT_EQ(Pixel(t, 100, 30), Rgba(0, 0, 0xff, 0x80));
  // Gouraud: near each corner its own colour dominates.
  const uint32_t tl = Pixel(t, 64, 64), bl = Pixel(t, 64, 95), tr = Pixel(t, 95, 64);
  // The corner colours are in strip order: top left red, bottom left green, top right blue, bottom
  // right white. Swapping the middle two would exchange the green and blue checks below.
  EXPECT_GT(tl & 0xff, 0xe0u);
  EXPECT_LT((tl >> 8) & 0xff, 0x20u);
  EXPECT_GT((bl >> 8) & 0xff, 0xe0u);
  EXPECT_GT((tr >> 16) & 0xff, 0xe0u);
}

TEST_F(DrawTest, SpriteShowsTheBoundTexture) {
  RhmTexture* target = Target(kRhmPsmCt32, 64, 64);
  RhmTexture* tex = nullptr;
  ASSERT_EQ(RhmTex_Create(&tex, kRhmPsmCt32, 16, 16, nullptr, 0), 0);
  Pattern(tex->base->image, tex->base->imageBytes, 7);
  ASSERT_EQ(RhmTarget_Set(target, nullptr), 0);
  // Mode 4 outputs the source colour alone, so the target's earlier contents cannot leak into the
  // comparison.
  ASSERT_EQ(RhmState_SetBlend(4), 0);
  ASSERT_EQ(RhmTex_Bind(tex, 1), 0);
  const RhmTexRect texels{0, 0, 16, 16};
  // 0x80 is the GS's factor of one when a vertex colour modulates a texel, so texels should arrive
  // unchanged.
  const uint8_t neutral[4] = {0x80, 0x80, 0x80, 0x80};
  ASSERT_EQ(RhmDraw_Sprite(&texels, neutral, 4, 4, 16, 16), 0);
  Run();
  // The first and last rows and columns are sampled because a half-texel error in the coordinates
  // would show there first.
  for (uint32_t y : {0u, 7u, 15u}) {
    for (uint32_t x : {0u, 9u, 15u}) {
      uint32_t texel;
      std::memcpy(&texel, tex->base->image + 4 * (y * 16 + x), 4);
      // Alpha is masked out; only the three colour bytes are compared.
      EXPECT_EQ(Pixel(target, 4 + x, 4 + y) & 0xffffff, texel & 0xffffff) << x << "," << y;
    }
  }
}

TEST_F(DrawTest, TargetsSetTheirRegistersAndTheViewport) {
  RhmTexture* t = Target(kRhmPsmCt32, 320, 448);
  ASSERT_EQ(RhmTarget_Set(t, nullptr), 0);
  Run();
  EXPECT_EQ(gs_.Values(gs::kTEST_1).front(), 0x31001u);
  // Bit 32 masks depth writes, as there is no depth target.
  EXPECT_EQ(gs_.Values(gs::kZBUF_1).back(), 0x100000000u);
  // The buffer width in FRAME is counted in units of 64 pixels: 320 / 64 = 5.
  EXPECT_EQ((gs_.Values(gs::kFRAME_1).back() >> 16) & 0x3f, 5u);
  // Half the target size in 1/16 pixel is taken from 2048 * 16 = 32768: 160 * 16 = 2560 and 224 *
  // 16 = 3584.
  EXPECT_EQ(gs_.Values(gs::kXYOFFSET_1).back(),
            uint64_t(32768 - 2560) | uint64_t(32768 - 3584) << 32);
  EXPECT_EQ(RhmScreen.viewportWidth, 320);
  EXPECT_EQ(RhmScreen.viewportHeight, 448);

  ASSERT_EQ(RhmTarget_Reset(), 0);
  EXPECT_EQ(RhmState.colourTarget, nullptr);
  EXPECT_EQ(RhmScreen.viewportWidth, 640);
  EXPECT_EQ(RhmScreen.viewportHeight, 224);

  ASSERT_EQ(RhmScreen_SetViewport(0, 0, 640, 224), 0);
  Run();
  // Scissor bounds are inclusive, hence 639 and 223 for a 640 by 224 viewport. The offsets are
  // 2048 - 320 = 1728 and 2048 - 112 = 1936.
  EXPECT_EQ(gs_.Values(gs::kSCISSOR_1).back(), 639u << 16 | uint64_t(223) << 48);
  EXPECT_EQ(gs_.Values(gs::kXYOFFSET_1).back(), uint64_t(1728 * 16) | uint64_t(1936 * 16) << 32);

  // A texture that is not a resident target is refused; the targets stay.
  RhmTexture* plain = nullptr;
  ASSERT_EQ(RhmTex_Create(&plain, kRhmPsmCt32, 16, 16, nullptr, 0), 0);
  EXPECT_EQ(RhmTarget_Set(plain, nullptr), 8);
  EXPECT_EQ(RhmState.colourTarget, nullptr);
}

TEST_F(DrawTest, DepthClearWritesOnlyDepth) {
  RhmTexture* colour = Target(kRhmPsmCt32, 64, 64);
  RhmTexture* depth = Target(kRhmPsmZ24, 64, 64);
  const uint8_t red[4] = {0xff, 0, 0, 0x80};
  const uint8_t green[4] = {0, 0xff, 0, 0x80};
  // The last argument of the clears below is a bit mask: 1 for colour, 2 for depth. The second
  // clear passes green with mask 2, so any green in the colour target would mean the mask was
  // ignored.
  ASSERT_EQ(RhmTarget_Set(colour, depth), 0);
  ASSERT_EQ(RhmScreen_Clear(red, 0, 3), 0);
  ASSERT_EQ(RhmScreen_Clear(green, 0x123456, 2), 0);
  Run();
  EXPECT_EQ(Pixel(colour, 10, 10), Rgba(0xff, 0, 0, 0x80));
  EXPECT_EQ(Pixel(depth, 10, 10), 0x123456u);
  EXPECT_EQ(Pixel(depth, 63, 63), 0x123456u);
  // A clear leaves blend mode 0 and a depth test of greater-or-equal behind (0x50003), whatever it
  // used while drawing.
  EXPECT_EQ(RhmState.blendMode, 0);
  EXPECT_EQ(gs_.Values(gs::kTEST_1).back(), 0x50003u);
  // 4 lies outside the two mask bits and is refused with 8.
  EXPECT_EQ(RhmScreen_Clear(red, 0, 4), 8);
}

TEST_F(DrawTest, BlendCacheSendsOnlyChanges) {
  EXPECT_GT(Grows([] { EXPECT_EQ(RhmState_SetBlend(1), 0); }), 0u);
  EXPECT_EQ(Grows([] { EXPECT_EQ(RhmState_SetBlend(1), 0); }), 0u);
  const uint8_t black[4] = {0, 0, 0, 0x80};
  ASSERT_EQ(RhmScreen_Clear(black, 0xffffff, 3), 0);
  // The clear has already left the cache at mode 0, so asking for mode 0 queues nothing.
  EXPECT_EQ(Grows([] { EXPECT_EQ(RhmState_SetBlend(0), 0); }), 0u);
  EXPECT_GT(Grows([] { EXPECT_EQ(RhmState_SetBlend(4), 0); }), 0u);
  ASSERT_EQ(RhmState_SetTest(1, 1, 0x80, 0, 0, 0, 2), 0);
  ASSERT_EQ(RhmState_SetClamp(1, 1), 0);
  Run();
  // 0x48 adds the source times its alpha to the destination, 0x44 is the usual alpha mix and 0x2A
  // is the source alone. The two calls that queued nothing add no entry.
  EXPECT_EQ(gs_.Values(gs::kALPHA_1),
            (std::vector<uint64_t>{0x8000000048, 0x800000002A, 0x8000000044, 0x800000002A}));
  // Alpha test on and always passing (3), reference 0x80 in bits 4 to 11, depth test on with
  // greater-or-equal (0x50000).
  EXPECT_EQ(gs_.Values(gs::kTEST_1).back(), 0x50803u);
  // Register 0x08 is CLAMP_1; 5 is clamp mode 1 for both directions, 1 | 1 << 2.
  EXPECT_EQ(gs_.Values(0x08).back(), 5u);

  // A failed send keeps the cache, so the same mode is tried again.
  ASSERT_EQ(dav::CloseFrame(), 0);
  EXPECT_EQ(RhmState_SetBlend(2), 11);
  EXPECT_EQ(RhmState.blendMode, 4);
  ASSERT_EQ(dav::OpenFrame(), 0);
  EXPECT_GT(Grows([] { EXPECT_EQ(RhmState_SetBlend(2), 0); }), 0u);
}

// --- packet lists ---

using PktTest = RhmGfxTest;

TEST_F(PktTest, CapacityGroupsAndSwap) {
  RhmPktList* l = nullptr;
  ASSERT_EQ(RhmPkt_Create(&l, 64), 0);
  EXPECT_EQ(l->used, 1);
  EXPECT_EQ(l->groupCount, 1);
  EXPECT_EQ(l->depth, 0xFFFF28u);
  const uint8_t c[4] = {1, 2, 3, 4};
  const RhmTexRect r{0, 0, 8, 8};
  for (int i = 0; i < 8; ++i) ASSERT_EQ(RhmPkt_AddSprite(l, {0, 0}, 8, 8, c, &r), 0);
  // One quadword is in use from the start and a sprite takes seven: 1 + 8 * 7 = 57. A ninth would
  // end at 64, exactly the capacity, and is already refused; a refused add leaves the list
  // unchanged.
  EXPECT_EQ(l->used, 57);
  EXPECT_EQ(RhmPkt_AddSprite(l, {0, 0}, 8, 8, c, &r), 7);
  EXPECT_EQ(l->used, 57);

  RhmTexture *a = nullptr, *b = nullptr;
  ASSERT_EQ(RhmTex_Create(&a, kRhmPsmCt32, 8, 8, nullptr, 0), 0);
  ASSERT_EQ(RhmTex_Create(&b, kRhmPsmCt32, 8, 8, nullptr, 0), 0);
  ASSERT_EQ(RhmPkt_Reset(l), 0);
  ASSERT_EQ(RhmPkt_SetTexture(l, a), 0);
  ASSERT_EQ(RhmPkt_SetTexture(l, a), 0);
  EXPECT_EQ(l->groupCount, 2);
  ASSERT_EQ(RhmPkt_SetTexture(l, b), 0);
  ASSERT_EQ(RhmPkt_SetTexture(l, a), 0);
  // A new group opens only when the texture differs from the current one. Returning to the first
  // texture after the second opens another group instead of rejoining the earlier one, which keeps
  // the drawing order.
  EXPECT_EQ(l->groupCount, 4);

  // A nonzero second argument swaps to the other buffer and starts it as an empty list.
  ASSERT_EQ(RhmPkt_Flush(l, 1), 0);
  EXPECT_EQ(l->bufferIndex, 1);
  EXPECT_EQ(l->used, 1);
  EXPECT_EQ(l->groupCount, 1);
  EXPECT_EQ(RhmPkt_Free(l), 0);
}

TEST_F(PktTest, EmptyListSendsNothing) {
  RhmPktList* l = nullptr;
  ASSERT_EQ(RhmPkt_Create(&l, 16), 0);
  EXPECT_EQ(Grows([&] { EXPECT_EQ(RhmPkt_Flush(l, 0), 0); }), 0u);
  RhmPkt_Free(l);
}

TEST_F(PktTest, PrimBitsFollowTextureAndBlendSwitch) {
  RhmPktList* l = nullptr;
  ASSERT_EQ(RhmPkt_Create(&l, 256), 0);
  RhmTexture* tex = nullptr;
  ASSERT_EQ(RhmTex_Create(&tex, kRhmPsmCt32, 8, 8, nullptr, 0), 0);
  const uint8_t c[4] = {0x80, 0x80, 0x80, 0x80};
  const uint8_t quad[4][4] = {};
  const RhmTexRect r{0, 0, 8, 8};
  ASSERT_EQ(RhmPkt_AddSprite(l, {0, 0}, 8, 8, c, &r), 0);  // no texture yet
  ASSERT_EQ(RhmPkt_SetTexture(l, tex), 0);
  ASSERT_EQ(RhmPkt_AddSprite(l, {0, 0}, 8, 8, c, &r), 0);
  // The switch is read when a primitive is added, not at the flush: everything here goes out in
  // one flush, yet the sprites before this call keep their blend bit.
  RhmState_SetAlphaBlend(0);
  ASSERT_EQ(RhmPkt_AddSprite(l, {0, 0}, 8, 8, c, &r), 0);
  ASSERT_EQ(RhmPkt_AddGradQuad(l, {0, 0}, {8, 8}, quad, &r), 0);
  ASSERT_EQ(RhmPkt_SetTexture(l, nullptr), 0);
  ASSERT_EQ(RhmPkt_AddGradQuad(l, {0, 0}, {8, 8}, quad, &r), 0);
  ASSERT_EQ(RhmPkt_AddRotSprite(l, {0, 0}, {0, 0}, c, &r, 0, 1), 0);
  ASSERT_EQ(RhmPkt_Flush(l, 0), 0);
  Run();
  EXPECT_EQ(gs_.Values(gs::kPRIM),
            (std::vector<uint64_t>{0x146, 0x156, 0x116, 0x11C, 0x10C, 0x155}));
  RhmPkt_Free(l);
}

TEST_F(PktTest, QuadHeightIsHalvedAndDrawn) {
  RhmTexture* t = Target(kRhmPsmCt32, 128, 64);
  ASSERT_EQ(RhmTarget_Set(t, nullptr), 0);
  const uint8_t black[4] = {0, 0, 0, 0x80};
  ASSERT_EQ(RhmScreen_Clear(black, 0, 1), 0);
  ASSERT_EQ(RhmState_SetTest(1, 0, 0, 1, 0, 0, 1), 0);
  RhmPktList* l = nullptr;
  ASSERT_EQ(RhmPkt_Create(&l, 64), 0);
  uint8_t quad[4][4];
  for (auto& q : quad) std::memcpy(q, "\x20\x40\x60\x80", 4);
  const RhmTexRect r{0, 0, 1, 1};
  // Height 50 covers 25 rows, 0 to 24, while width 100 stays whole and covers columns 0 to 99. The
  // pixels checked below sit on both sides of those edges.
  ASSERT_EQ(RhmPkt_AddGradQuad(l, {0, 0}, {100, 50}, quad, &r), 0);
  ASSERT_EQ(RhmPkt_Flush(l, 1), 0);
  Run();
  EXPECT_EQ(Pixel(t, 50, 0), Rgba(0x20, 0x40, 0x60, 0x80));
  EXPECT_EQ(Pixel(t, 50, 24), Rgba(0x20, 0x40, 0x60, 0x80));
  EXPECT_EQ(Pixel(t, 50, 25), Rgba(0, 0, 0, 0x80));
  EXPECT_EQ(Pixel(t, 99, 10), Rgba(0x20, 0x40, 0x60, 0x80));
  EXPECT_EQ(Pixel(t, 100, 10), Rgba(0, 0, 0, 0x80));
  RhmPkt_Free(l);
}

TEST_F(PktTest, SpritesThroughTheListMatchImmediateOnes) {
  RhmTexture* t = Target(kRhmPsmCt32, 64, 64);
  RhmTexture* tex = nullptr;
  ASSERT_EQ(RhmTex_Create(&tex, kRhmPsmCt32, 16, 16, nullptr, 0), 0);
  Pattern(tex->base->image, tex->base->imageBytes, 11);
  ASSERT_EQ(RhmTarget_Set(t, nullptr), 0);
  ASSERT_EQ(RhmState_SetBlend(4), 0);
  RhmPktList* l = nullptr;
  ASSERT_EQ(RhmPkt_Create(&l, 64), 0);
  const uint8_t c[4] = {0x80, 0x80, 0x80, 0x80};
  const RhmTexRect r{0, 0, 16, 16};
  ASSERT_EQ(RhmPkt_SetTexture(l, tex), 0);
  // List positions are 16.16 fixed point, so this is pixel (2, 3). Unlike a gradient quad, the
  // sprite keeps its full height: texel (6, 5) lands at (8, 8).
  ASSERT_EQ(RhmPkt_AddSprite(l, {2 << 16, 3 << 16}, 16, 16, c, &r), 0);
  ASSERT_EQ(RhmPkt_Flush(l, 0), 0);
  Run();
  uint32_t texel;
  std::memcpy(&texel, tex->base->image + 4 * (5 * 16 + 6), 4);
  EXPECT_EQ(Pixel(t, 2 + 6, 3 + 5) & 0xffffff, texel & 0xffffff);
  // Without a swap the same packets go again at the next flush.
  const uint32_t again = Grows([&] { ASSERT_EQ(RhmPkt_Flush(l, 0), 0); });
  EXPECT_GT(again, 0u);
  RhmPkt_Free(l);
}

TEST_F(PktTest, RotatedSpriteCorners) {
  QdxMath_InitSin();
  RhmPktList* l = nullptr;
  ASSERT_EQ(RhmPkt_Create(&l, 64), 0);
  const uint8_t c[4] = {0x80, 0x80, 0x80, 0x80};
  const RhmTexRect r{0, 0, 32, 32};
  const int32_t px = 100 << 16, py = 50 << 16;
  struct Case {
    RhmFix2 pivot;
    int32_t corners[4][2];
  } cases[] = {
      {{0, 0}, {{0, 0}, {32, 0}, {32, 16}, {0, 16}}},
      {{16 << 16, 16 << 16}, {{-16, -8}, {16, -8}, {16, 8}, {-16, 8}}},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(RhmPkt_Reset(l), 0);
    ASSERT_EQ(RhmPkt_AddRotSprite(l, {px, py}, k.pivot, c, &r, 0.0f, 1.0f), 0);
    // The first quadword is the one every list starts with, so the sprite begins at index 1. Its
    // four positions sit in every second quadword from 4, with X in the low 16 bits and Y in the
    // next 16.
    const RhmQw* q = &l->current[1];
    for (int i = 0; i < 4; ++i) {
      const uint64_t xyz = q[4 + 2 * i].lo;
      EXPECT_EQ(xyz & 0xffff, RhmPkt_ScreenX(px + (k.corners[i][0] << 16))) << i;
      EXPECT_EQ((xyz >> 16) & 0xffff, RhmPkt_ScreenY(py + (k.corners[i][1] << 16))) << i;
    }
  }
  RhmPkt_Free(l);
}

// --- frame cycle ---

using FrameTest = RhmGfxTest;

TEST_F(FrameTest, ChainIsDrawnAtTheNextBegin) {
  // A chain is already open when the test starts, and RhmFrame_Begin returns 11 in that case, so
  // it is closed first.
  ASSERT_EQ(dav::CloseFrame(), 0);
  ASSERT_EQ(RhmFrame_Begin(), 0);
  RhmTexture* t = Target(kRhmPsmCt32, 64, 64);
  ASSERT_EQ(RhmTarget_Set(t, nullptr), 0);
  const uint8_t red[4] = {0xff, 0, 0, 0x80};
  ASSERT_EQ(RhmScreen_Clear(red, 0, 1), 0);
  const int16_t age = t->base->age;
  ASSERT_EQ(RhmFrame_End(), 0);
  EXPECT_FALSE(dav::FrameOpen());
  EXPECT_EQ(t->base->age, age);  // locked targets are not aged
  EXPECT_NE(Pixel(t, 1, 1), Rgba(0xff, 0, 0, 0x80));  // closed, not yet sent
  ASSERT_EQ(RhmFrame_Begin(), 0);
  EXPECT_EQ(Pixel(t, 1, 1), Rgba(0xff, 0, 0, 0x80));
  ASSERT_EQ(RhmFrame_End(), 0);
  EXPECT_EQ(RhmFrame_Begin(), 0);
  EXPECT_EQ(RhmFrame_Begin(), 11);  // a chain is open already
}

TEST_F(FrameTest, SyncDrawsEverythingAndLeavesNoChainOpen) {
  ASSERT_EQ(dav::CloseFrame(), 0);
  ASSERT_EQ(RhmFrame_Begin(), 0);
  RhmTexture* t = Target(kRhmPsmCt32, 64, 64);
  ASSERT_EQ(RhmTarget_Set(t, nullptr), 0);
  const uint8_t green[4] = {0, 0xff, 0, 0x80};
  ASSERT_EQ(RhmScreen_Clear(green, 0, 1), 0);
  ASSERT_EQ(RhmFrame_End(), 0);
  // Unlike RhmFrame_End alone, the sync gets the closed chain drawn without waiting for the next
  // begin.
  ASSERT_EQ(RhmFrame_Sync(), 0);
  EXPECT_FALSE(dav::FrameOpen());
  EXPECT_EQ(Pixel(t, 63, 63), Rgba(0, 0xff, 0, 0x80));
  EXPECT_EQ(RhmFrame_Begin(), 0);
}

TEST_F(FrameTest, EndCommitsTheLastStagingOfEachObject) {
  auto* working = static_cast<RhmQw*>(ee::Memalign(16, kRhmObjectBlockQwords * 16));
  auto* staging = static_cast<RhmQw*>(ee::Memalign(16, kRhmObjectBlockQwords * 16));
  std::memset(working, 0, kRhmObjectBlockQwords * 16);
  RhmObjectBlocks obj{working, staging};
  ASSERT_EQ(dav::CloseFrame(), 0);
  ASSERT_EQ(RhmFrame_Begin(), 0);
  staging[0].lo = 1;
  ASSERT_EQ(RhmFrame_Queue(&obj), 0);
  staging[0].lo = 2;
  staging[140].hi = 7;
  ASSERT_EQ(RhmFrame_Queue(&obj), 0);
  // Queueing leaves the working block alone; the copy happens at the end of the frame. That is why
  // the second staging values win although the object was queued twice.
  EXPECT_EQ(working[0].lo, 0u);
  ASSERT_EQ(RhmFrame_End(), 0);
  EXPECT_EQ(working[0].lo, 2u);
  EXPECT_EQ(working[140].hi, 7u);
  EXPECT_EQ(RhmDrawQueue.count, 0);
  // The count is forced to the limit to reach the full-queue result without filling it, then set
  // back to 0 so that no later frame walks entries that were never queued.
  RhmDrawQueue.count = kRhmDrawListMax;
  EXPECT_EQ(RhmFrame_Queue(&obj), 4);
  RhmDrawQueue.count = 0;
}

}  // namespace
}  // namespace rhmtest
