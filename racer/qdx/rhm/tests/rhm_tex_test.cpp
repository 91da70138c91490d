// Textures: creation rules, the bind's fast and full paths, the registers it sends, palettes
// loaded into the GS's CLUT, mip levels, filters and render-target locking.
#include <gtest/gtest.h>

#include <cstring>

#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/tests/rhm_fixture.h"

namespace rhmtest {
namespace {

// Builds textures for the tests and counts the writes to a GS register recorded since the log was
// last cleared.
class TexTest : public RhmTest {
 protected:
  // An 8-bit texture with a 256-entry 32-bit palette, both filled.
  RhmTexture* Indexed(uint16_t w, uint16_t h) {
    RhmSurface* pal = nullptr;
    EXPECT_EQ(RhmTex_CreateClut(&pal, kRhmPsmCt32, 256, 0), QDX_OK);
    // Palette and base image get different seeds, so that one uploaded in place of the other would
    // be noticed.
    Pattern(pal->image, pal->imageBytes, 3);
    RhmTexture* t = nullptr;
    EXPECT_EQ(RhmTex_Create(&t, kRhmPsmT8, w, h, pal, 0), QDX_OK);
    Pattern(t->base->image, t->base->imageBytes, 4);
    return t;
  }
  RhmTexture* Direct(uint16_t w, uint16_t h, int mips = 0) {
    RhmTexture* t = nullptr;
    EXPECT_EQ(RhmTex_Create(&t, kRhmPsmCt32, w, h, nullptr, 0), QDX_OK);
    for (int k = 0; k < mips; ++k) {
      // Level k + 1 halves the size k + 1 times: a 256-wide base gives 128 for mip[0] and 64 for
      // mip[1].
      EXPECT_EQ(RhmSurf_Create(&t->mip[k], kRhmPsmCt32, uint16_t(w >> (k + 1)),
                               uint16_t(h >> (k + 1)), 0),
                QDX_OK);
    }
    // The levels are attached by hand, because RhmTex_Create is given no mip count. The bind goes
    // by this field.
    t->mipCount = uint8_t(mips);
    return t;
  }
  size_t Sent(uint8_t reg) const { return gs_.Values(reg).size(); }
};

// A palette of 16 entries is stored as 8 x 2, and 17 entries are refused. An indexed texture needs
// a palette and cannot be a render target.
TEST_F(TexTest, CreationKeepsAPaletteOnlyForIndexedFormats) {
  RhmSurface* pal = nullptr;
  ASSERT_EQ(RhmTex_CreateClut(&pal, kRhmPsmCt32, 16, 0), QDX_OK);
  EXPECT_EQ(pal->width, 8);
  EXPECT_EQ(pal->height, 2);
  RhmSurface* bad = nullptr;
  EXPECT_EQ(RhmTex_CreateClut(&bad, kRhmPsmCt32, 17, 0), QDX_ERR_BAD_ARG);

  // The palette already exists at this point, so the refused textures must leave the heap at this
  // level and one surface in the list.
  const int before = ee::Mallinfo().uordblks;
  RhmTexture* t = nullptr;
  EXPECT_EQ(RhmTex_Create(&t, kRhmPsmT8, 64, 64, nullptr, 0), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmTex_Create(&t, kRhmPsmT4, 64, 64, pal, kRhmSurfTarget), QDX_ERR_BAD_ARG);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(RhmSurfaces.count, 1);
  EXPECT_EQ(ee::Mallinfo().uordblks, before);

  // A palette given with a direct format is accepted but not kept. It does not become the
  // texture's, which is why it can be handed to the next texture.
  ASSERT_EQ(RhmTex_Create(&t, kRhmPsmCt32, 64, 64, pal, 0), QDX_OK);
  EXPECT_EQ(t->palette, nullptr);
  EXPECT_EQ(t->filter, 1);
  EXPECT_EQ(t->tfx, 0);
  ASSERT_EQ(RhmTex_Create(&t, kRhmPsmT4, 64, 64, pal, 0), QDX_OK);
  EXPECT_EQ(t->palette, pal);
}

// The second bind finds the texture already bound and resident. It sends no registers and no
// image, but still raises the base's age from 15 to 17, which keeps a texture in use from aging
// out.
TEST_F(TexTest, ABoundTextureSendsItsRegistersOnce) {
  RhmTexture* t = Direct(64, 64);
  ASSERT_EQ(RhmTex_Bind(t, 1), QDX_OK);
  ASSERT_EQ(RhmTex_Bind(t, 1), QDX_OK);
  EXPECT_EQ(t->base->age, 17);
  Run();
  EXPECT_EQ(Sent(gs::kTEX0_1), 1u);
  EXPECT_EQ(Sent(gs::kTEX1_1), 1u);
  EXPECT_EQ(Sent(gs::kBITBLTBUF), 1u);
  EXPECT_EQ(gs::Get().regs().ctx[0].tex0, RhmTex_Tex0(t, t->base->block->word / 64, 1, 0));
}

TEST_F(TexTest, AnIndexedTextureLoadsItsPaletteIntoTheClut) {
  RhmTexture* t = Indexed(256, 256);
  ASSERT_EQ(RhmTex_Bind(t, 1), QDX_OK);
  Run();
  const uint32_t tbp = t->base->block->word / 64;
  const uint32_t cbp = t->palette->block->word / 64;
  const uint64_t tex0 = gs_.Values(gs::kTEX0_1).at(0);
  EXPECT_EQ(tex0 & 0x3fff, tbp);
  EXPECT_EQ((tex0 >> 14) & 0x3f, 4u);     // TBW
  EXPECT_EQ((tex0 >> 20) & 0x3f, 0x13u);  // PSMT8
  // Width and height exponents: 2 to the 8th is 256.
  EXPECT_EQ((tex0 >> 26) & 0xf, 8u);
  EXPECT_EQ((tex0 >> 30) & 0xf, 8u);
  EXPECT_EQ((tex0 >> 34) & 1, 1u);        // TCC
  EXPECT_EQ((tex0 >> 37) & 0x3fff, cbp);
  EXPECT_EQ((tex0 >> 51) & 0xf, 0u);      // CPSM 32-bit
  EXPECT_EQ(tex0 >> 61, 2u);              // CLD
  // The palette went up with the base image's buffer width.
  const auto bitblt = gs_.Values(gs::kBITBLTBUF);
  ASSERT_EQ(bitblt.size(), 2u);
  // The base image goes up first and the palette second. The width 4 is 256 / 64, taken from the
  // base and not from the palette's own 16 columns.
  EXPECT_EQ(bitblt[1], uint64_t(cbp) << 32 | uint64_t(4) << 48);
  // The GS's CLUT holds the palette: entry k in CSM1 order comes from the palette image.
  const uint16_t* clut = gs::Get().clut();
  const gs::LocalMemory& mem = gs::Get().memory();
  for (uint32_t k = 0; k < 256; ++k) {
    // Entry k sits in column k % 16 of row k / 16, so entry 37 is at (5, 2). The read uses width 4
    // to match the upload.
    const uint32_t stored = mem.ReadPixel(0, cbp, 4, k % 16, k / 16);
    uint32_t buffered;
    std::memcpy(&buffered, t->palette->image + 4 * k, 4);
    ASSERT_EQ(stored, buffered) << k;
  }
  // The CLUT is an array of 16-bit halves. The low half of a 32-bit entry is at its index and the
  // high half 256 places further on.
  uint32_t first = uint32_t(clut[0]) | uint32_t(clut[256]) << 16;
  EXPECT_EQ(first, mem.ReadPixel(0, cbp, 4, 0, 0));
  // Base pixels are the 8-bit indices.
  EXPECT_EQ(mem.ReadPixel(0x13, tbp, 4, 255, 255), t->base->image[255 * 256 + 255]);
}

TEST_F(TexTest, ARenderTargetBoundWithoutRegistersNeedsABindOfNoneFirst) {
  RhmTexture* target = nullptr;
  ASSERT_EQ(RhmTex_Create(&target, kRhmPsmCt32, 320, 448, nullptr, kRhmSurfTarget), QDX_OK);
  // Binding with 0 makes the target resident and records it as bound without sending registers.
  // The bind with 1 that follows therefore takes the fast path and sends nothing either.
  ASSERT_EQ(RhmTex_Bind(target, 0), QDX_OK);
  EXPECT_EQ(target->base->state, kRhmSurfResidentLocked);
  ASSERT_EQ(RhmTex_Bind(target, 1), QDX_OK);
  Run();
  EXPECT_EQ(Sent(gs::kTEX0_1), 0u);
  EXPECT_EQ(Sent(gs::kBITBLTBUF), 0u);
  // Binding none clears the record, so the next bind of the same target is a full one and its
  // registers go out.
  ASSERT_EQ(RhmTex_Bind(nullptr, 1), QDX_OK);
  EXPECT_EQ(RhmTexBound.texture, nullptr);
  ASSERT_EQ(RhmTex_Bind(target, 1), QDX_OK);
  Run();
  EXPECT_EQ(Sent(gs::kTEX0_1), 1u);
  EXPECT_EQ(Sent(gs::kTEX1_1), 1u);
}

// A mip count with the TEX1 value expected for it and the number of MIPTBP2 writes.
struct MipCase {
  int mips;
  uint64_t tex1;
  size_t miptbp2;
};

// The first register holds levels 1 to 3 and is sent as soon as there is one level. The second is
// sent only when there are more than three.
TEST_F(TexTest, MipLevelsSendTheirBlocks) {
  const MipCase cases[] = {{0, 0x61, 0}, {2, 0x0000FFB800000124ull, 0},
                           {3, 0x0000FFB800000128ull, 0}, {5, 0x0000FFB800000130ull, 1}};
  for (const MipCase& c : cases) {
    SCOPED_TRACE(c.mips);
    gs_.writes.clear();
    RhmTexture* t = Direct(256, 256, c.mips);
    ASSERT_EQ(RhmTex_Bind(t, 1), QDX_OK);
    Run();
    ASSERT_EQ(gs_.Values(gs::kTEX1_1).size(), 1u);
    EXPECT_EQ(gs_.Values(gs::kTEX1_1)[0], c.tex1);
    EXPECT_EQ(Sent(gs::kMIPTBP1_1), c.mips > 0 ? 1u : 0u);
    EXPECT_EQ(Sent(gs::kMIPTBP2_1), c.miptbp2);
    if (c.mips > 0) {
      // Zeroed, because RhmTex_MipTbp reads three levels at a time: with five mips the sixth place
      // must count as empty.
      uint32_t tbp[6] = {}, tbw[6] = {};
      for (int k = 0; k < c.mips; ++k) {
        tbp[k] = t->mip[k]->block->word / 64;
        tbw[k] = RhmSurf_BufferWidth(t->mip[k]);
      }
      EXPECT_EQ(gs_.Values(gs::kMIPTBP1_1)[0], RhmTex_MipTbp(tbp, tbw));
      if (c.mips == 2) {
        EXPECT_EQ(gs_.Values(gs::kMIPTBP1_1)[0] >> 40, 0u);  // level 3 empty
      }
      if (c.mips > 3) {
        EXPECT_EQ(gs_.Values(gs::kMIPTBP2_1)[0], RhmTex_MipTbp(tbp + 3, tbw + 3));
      }
      // Level 1 reached GS memory.
      uint32_t v;
      // Pixel (7, 5) of the first mip, which is 128 wide: pixel 5 * 128 + 7 = 647 of its image, at
      // 4 bytes each.
      std::memcpy(&v, t->mip[0]->image + 4 * (5 * 128 + 7), 4);
      EXPECT_EQ(gs::Get().memory().ReadPixel(0, tbp[0], tbw[0], 7, 5), v);
    }
    RhmTex_Release(t);
    ASSERT_EQ(RhmTex_Bind(nullptr, 1), QDX_OK);
  }
}

// Changing the filter sends nothing by itself, and binding the texture that is already bound takes
// the fast path. The new value goes out only after a bind of none, hence two TEX1 writes and not
// three.
TEST_F(TexTest, TheFilterTakesEffectAtTheNextFullBind) {
  RhmTexture* t = Direct(32, 32);
  ASSERT_EQ(RhmTex_Bind(t, 1), QDX_OK);
  RhmTex_SetFilter(t, 0);
  ASSERT_EQ(RhmTex_Bind(t, 1), QDX_OK);
  RhmTex_Bind(nullptr, 1);
  ASSERT_EQ(RhmTex_Bind(t, 1), QDX_OK);
  Run();
  EXPECT_EQ(gs_.Values(gs::kTEX1_1), (std::vector<uint64_t>{0x61, 0x01}));
}

// Unlocking works before the target has ever been resident. Locking resets the age to 15 but gives
// no GS memory; that comes with the bind, which then yields the locked state. Unlocking a resident
// target keeps its block and lets it age.
TEST_F(TexTest, LockingARenderTarget) {
  RhmTexture* target = nullptr;
  ASSERT_EQ(RhmTex_Create(&target, kRhmPsmCt32, 64, 64, nullptr, kRhmSurfTarget), QDX_OK);
  RhmSurface* s = target->base;
  EXPECT_EQ(RhmTex_LockTarget(target, 0), QDX_OK);
  s->age = 4;
  EXPECT_EQ(RhmTex_LockTarget(target, 1), QDX_OK);
  EXPECT_EQ(s->state, kRhmSurfAbsent);
  EXPECT_EQ(s->age, 15);
  ASSERT_EQ(RhmTex_Bind(target, 0), QDX_OK);
  EXPECT_EQ(s->state, kRhmSurfResidentLocked);
  EXPECT_EQ(RhmTex_LockTarget(target, 0), QDX_OK);
  EXPECT_EQ(s->state, kRhmSurfResident);
  EXPECT_FALSE(s->flags & kRhmSurfLocked);
  // From age 15, fifteen agings reach 0 and the sixteenth evicts.
  for (int i = 0; i < 16; ++i) RhmSurf_Age();
  EXPECT_EQ(s->state, kRhmSurfAbsent);  // ages out like any surface

  RhmTexture* plain = Direct(8, 8);
  // A texture that was not created as a render target is refused, and its flags stay as they were.
  EXPECT_EQ(RhmTex_LockTarget(plain, 1), QDX_ERR_LOAD);
  EXPECT_FALSE(plain->base->flags & kRhmSurfLocked);
}

TEST_F(TexTest, ReleasingTheBoundTextureMakesTheNextBindFull) {
  RhmTexture* a = Direct(32, 32);
  ASSERT_EQ(RhmTex_Bind(a, 1), QDX_OK);
  // The binding is remembered by pointer. If the release did not clear it, a new texture allocated
  // at the same address could be taken for the bound one, and its registers would never be sent.
  RhmTex_Release(a);
  EXPECT_EQ(RhmTexBound.texture, nullptr);
  EXPECT_EQ(RhmSurfaces.count, 0);
  RhmTexture* b = Direct(32, 32);
  ASSERT_EQ(RhmTex_Bind(b, 1), QDX_OK);
  Run();
  EXPECT_EQ(Sent(gs::kTEX0_1), 2u);
}

TEST_F(TexTest, AnEvictedMipLevelComesBackOnlyAtTheNextFullBind) {
  RhmTexture* t = Direct(64, 64, 1);
  ASSERT_EQ(RhmTex_Bind(t, 1), QDX_OK);
  RhmSurf_Purge();
  ASSERT_EQ(RhmTex_Bind(t, 1), QDX_OK);  // the base is gone too: a full bind
  EXPECT_EQ(t->mip[0]->state, kRhmSurfResident);
  // Takes out the mip level alone. The base stays resident, so the next bind takes the fast path,
  // which does not look at the mip levels.
  dav::GsFree(t->mip[0]->block);
  RhmSurf_Evict(t->mip[0]);
  ASSERT_EQ(RhmTex_Bind(t, 1), QDX_OK);  // fast path
  EXPECT_EQ(t->mip[0]->state, kRhmSurfAbsent);
  RhmTex_Bind(nullptr, 1);
  ASSERT_EQ(RhmTex_Bind(t, 1), QDX_OK);
  EXPECT_EQ(t->mip[0]->state, kRhmSurfResident);
}

// While a bind is placing the palette it must not evict the base it placed just before. With a
// single page the bind fails, the base keeps its memory and no texture is recorded as bound.
TEST_F(TexTest, TheBindNeverTakesMemoryFromItsOwnSurfaces) {
  // Room for the base only: the palette must not push the base out.
  ASSERT_EQ(dav::StartGsMemory(0, 2048), 0);
  RhmTexture* t = Indexed(128, 64);  // one PSMT8 page
  const int32_t r = RhmTex_Bind(t, 1);
  EXPECT_EQ(r, QDX_ERR_NO_GS_MEMORY);
  EXPECT_EQ(t->base->state, kRhmSurfResident);
  EXPECT_EQ(t->palette->state, kRhmSurfAbsent);
  EXPECT_EQ(RhmTexBound.texture, nullptr);
  Run();
  EXPECT_EQ(Sent(gs::kTEX0_1), 0u);
  // With a second page, another texture's unlocked surfaces give way.
  ASSERT_EQ(dav::StartGsMemory(0, 2 * 2048), 0);
  // Restarting GS memory makes the old block pointer meaningless. The base is reset by hand so
  // that the next bind places it again rather than treating it as resident.
  t->base->block = nullptr;
  t->base->state = kRhmSurfAbsent;
  // Takes one of the two pages. The base then gets the free one, and the palette has to evict this
  // texture's surface.
  RhmTexture* other = Direct(64, 32, 0);
  ASSERT_EQ(RhmTex_Bind(other, 1), QDX_OK);
  ASSERT_EQ(RhmTex_Bind(t, 1), QDX_OK);
  EXPECT_EQ(other->base->state, kRhmSurfAbsent);
  EXPECT_EQ(t->palette->state, kRhmSurfResident);
}

TEST_F(TexTest, RegistersThatCannotBeQueuedGive11AndLeaveTheBindingAlone) {
  RhmTexture* t = Direct(8, 8);
  ASSERT_EQ(dav::CloseFrame(), 0);
  ASSERT_EQ(dav::StartDma(0x400), 0);
  ASSERT_EQ(dav::OpenFrame(), 0);
  // Room for the upload (192 bytes) but not for the two register packets.
  while (dav::ChainUsed() < 0x200 - 16 - 192 - 32) ASSERT_EQ(dav::AppendFlush(), 0);
  // The upload fits in the chain but the registers do not. The base therefore stays resident and
  // its transfer still runs, while the binding stays empty, so a later bind is a full one.
  EXPECT_EQ(RhmTex_Bind(t, 1), QDX_ERR_DMA);
  EXPECT_EQ(RhmTexBound.texture, nullptr);
  EXPECT_EQ(t->base->state, kRhmSurfResident);
  Run();
  EXPECT_EQ(Sent(gs::kTEX0_1), 0u);
  EXPECT_EQ(Sent(gs::kBITBLTBUF), 1u);
}

}  // namespace
}  // namespace rhmtest
