// Surfaces: sizes, uploads read back from GS memory, aging, and how blocks are found when GS
// memory is full.
#include <gtest/gtest.h>

#include <cstring>

#include "racer/qdx/qdx_status.h"
#include "racer/qdx/rhm/tests/rhm_fixture.h"

namespace rhmtest {
namespace {

// One surface to create and what must come out of it: the image size in bytes, the buffer width in
// units of 64 pixels, and the exponents of width and height rounded up to powers of two.
struct CreateCase {
  int32_t psm;
  uint16_t w, h;
  uint32_t flags;
  uint32_t imageBytes;
  uint32_t tbw;
  uint8_t tw, th;
};

// Sizes round up to whole pages of 8192 bytes. An 8-bit 64 x 64 image has 4096 bytes but takes a
// page, and its buffer width is 2 because such a page is 128 pixels wide. A 32-bit page is 64 x
// 32, so the 640 x 224 target needs 10 * 7 = 70 pages.
TEST_F(RhmTest, SurfacesTakeWholePagesAndKnowTheirBufferWidth) {
  const CreateCase cases[] = {
      {kRhmPsmCt32, 32, 32, 0, 8192, 1, 5, 5},
      {kRhmPsmT8, 256, 256, 0, 8 * 8192, 4, 8, 8},
      {kRhmPsmT8, 64, 64, 0, 8192, 2, 6, 6},
      {kRhmPsmT4, 200, 100, 0, 2 * 8192, 4, 8, 7},
      {kRhmPsmCt16, 100, 1, 0, 2 * 8192, 2, 7, 0},
      {kRhmPsmCt24, 640, 224, kRhmSurfTarget, 70 * 8192, 10, 10, 8},
      {kRhmPsmZ24, 320, 448, kRhmSurfTarget, 70 * 8192, 5, 9, 9},
  };
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "psm " << c.psm << " " << c.w << "x" << c.h);
    RhmSurface* s = nullptr;
    ASSERT_EQ(RhmSurf_Create(&s, c.psm, c.w, c.h, c.flags), QDX_OK);
    EXPECT_EQ(s->imageBytes, c.imageBytes);
    EXPECT_EQ(RhmSurf_BufferWidth(s), c.tbw);
    EXPECT_EQ(s->log2Width, c.tw);
    EXPECT_EQ(s->log2Height, c.th);
    EXPECT_EQ(s->state, kRhmSurfAbsent);
    EXPECT_EQ(s->age, 15);
    EXPECT_EQ(s->pixelCount, int32_t(c.w) * c.h);
    // A render target has no image in main memory and starts out locked. Its alignment of 2048
    // words is one page, against 64 words, one block, for an ordinary surface.
    if (c.flags & kRhmSurfTarget) {
      EXPECT_EQ(s->image, nullptr);
      EXPECT_EQ(s->align, 2048u);
      EXPECT_TRUE(s->flags & kRhmSurfLocked);
    } else {
      EXPECT_NE(s->image, nullptr);
      EXPECT_EQ(ee::AddrOf(s->image) % 128, 0u);
      EXPECT_EQ(s->align, 64u);
    }
  }
  // The surfaces of the seven cases are not released in the loop, so the list must hold them
  // together.
  EXPECT_EQ(RhmSurfaces.count, 7);
}

// A refused creation must leave the caller's pointer, the surface list and the heap as they were.
TEST_F(RhmTest, CreationRefusesBadArgumentsAndLeavesNothing) {
  RhmSurface* s = nullptr;
  // Heap bytes in use are noted first, so that the comparison at the end shows anything a failed
  // creation kept, above all the one that runs out of memory.
  const int before = ee::Mallinfo().uordblks;
  EXPECT_EQ(RhmSurf_Create(nullptr, kRhmPsmCt32, 8, 8, 0), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmSurf_Create(&s, 0x03, 8, 8, 0), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmSurf_Create(&s, kRhmPsmCt32, 0, 8, 0), QDX_ERR_BAD_ARG);
  EXPECT_EQ(RhmSurf_Create(&s, kRhmPsmCt32, 4096, 4096, 0), QDX_ERR_NO_MEMORY);  // 64 MB
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(RhmSurfaces.count, 0);
  EXPECT_EQ(ee::Mallinfo().uordblks, before);
}

struct UploadCase {
  int32_t psm;
  uint16_t w, h;
};

// The value the GS stores for pixel i of an image buffer of format psm.
uint32_t BufferPixel(int32_t psm, const uint8_t* b, uint32_t i) {
  switch (psm) {
    case kRhmPsmCt32: case kRhmPsmZ32: {
      uint32_t v;
      std::memcpy(&v, b + 4 * i, 4);
      return v;
    }
    case kRhmPsmCt24: case kRhmPsmZ24:
      // Three packed bytes, lowest first, with nothing in the top byte of the result.
      return uint32_t(b[3 * i]) | uint32_t(b[3 * i + 1]) << 8 | uint32_t(b[3 * i + 2]) << 16;
    case kRhmPsmCt16: case kRhmPsmCt16S: case kRhmPsmZ16: case kRhmPsmZ16S:
      return uint32_t(b[2 * i]) | uint32_t(b[2 * i + 1]) << 8;
    case kRhmPsmT8: case kRhmPsmT8H:
      return b[i];
    default:
      // Two 4-bit pixels share a byte, the even one in the low half. Pixel 5 is in byte 2, shifted
      // down by 4.
      return (b[i / 2] >> (4 * (i & 1))) & 15;
  }
}

TEST_F(RhmTest, AnUploadedImageLandsAtItsBlockInEveryFormat) {
  const UploadCase cases[] = {
      {kRhmPsmCt32, 64, 32}, {kRhmPsmCt24, 64, 32}, {kRhmPsmCt16, 64, 64},
      {kRhmPsmCt16S, 64, 64}, {kRhmPsmT8, 128, 64}, {kRhmPsmT4, 128, 128},
      {kRhmPsmT8H, 64, 32}, {kRhmPsmT4HL, 64, 32}, {kRhmPsmT4HH, 64, 32},
      {kRhmPsmZ32, 64, 32}, {kRhmPsmZ24, 64, 32}, {kRhmPsmZ16, 64, 64},
      {kRhmPsmZ16S, 64, 64}, {kRhmPsmT8, 256, 256}, {kRhmPsmCt32, 96, 40},
  };
  // A surface uploaded first moves the others off block 0.
  RhmSurface* first = nullptr;
  // Without this an upload that ignored its destination and wrote at block 0 could still pass.
  ASSERT_EQ(RhmSurf_Create(&first, kRhmPsmCt32, 8, 8, 0), QDX_OK);
  ASSERT_EQ(RhmSurf_MakeResident(first, nullptr, nullptr), QDX_OK);
  for (const UploadCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "psm " << c.psm << " " << c.w << "x" << c.h);
    RhmSurface* s = nullptr;
    ASSERT_EQ(RhmSurf_Create(&s, c.psm, c.w, c.h, 0), QDX_OK);
    // The seed varies with format and width, so pixels left in GS memory by an earlier case are
    // unlikely to pass for this one's.
    Pattern(s->image, s->imageBytes, uint32_t(c.psm) + c.w);
    uint32_t tbp = 0, tbw = 0;
    ASSERT_EQ(RhmSurf_MakeResident(s, &tbp, &tbw), QDX_OK);
    EXPECT_EQ(s->state, kRhmSurfResident);
    // Blocks are kept in words, while the GS registers take base addresses in units of 64 words.
    EXPECT_EQ(tbp, s->block->word / 64);
    EXPECT_EQ(tbw, RhmSurf_BufferWidth(s));
    // Making a surface resident only queues the transfer. GS memory has to be read after the chain
    // has run.
    Run();
    const gs::LocalMemory& mem = gs::Get().memory();
    for (uint32_t y = 0; y < c.h; ++y) {
      for (uint32_t x = 0; x < c.w; ++x) {
        // Reading through the GS's own pixel addressing for the format checks the swizzled layout
        // as well as the data. The image buffer itself is linear, with rows exactly c.w pixels
        // long.
        ASSERT_EQ(mem.ReadPixel(uint32_t(c.psm), tbp, tbw, x, y),
                  BufferPixel(c.psm, s->image, y * c.w + x))
            << x << "," << y;
      }
    }
  }
}

TEST_F(RhmTest, TheHalfSizeModeSendsIndexedImagesAs32BitPixels) {
  const UploadCase cases[] = {{kRhmPsmT8, 128, 64}, {kRhmPsmT4, 128, 128}};
  for (const UploadCase& c : cases) {
    SCOPED_TRACE(c.psm);
    // The recorded writes are cleared per case, because the checks below expect exactly one
    // transfer and its own count of image data.
    gs_.writes.clear();
    gs_.imageWords = 0;
    RhmSurface* s = nullptr;
    ASSERT_EQ(RhmSurf_Create(&s, c.psm, c.w, c.h, 0), QDX_OK);
    // The mode has to be set before the surface becomes resident, since that call queues the
    // upload.
    s->uploadMode = 1;
    Pattern(s->image, s->imageBytes, 7);
    uint32_t tbp = 0, tbw = 0;
    ASSERT_EQ(RhmSurf_MakeResident(s, &tbp, &tbw), QDX_OK);
    Run();
    // The same bytes are described as fewer 32-bit pixels. 128 x 64 at 8 bits and 128 x 128 at 4
    // bits are both 8192 bytes, and both go up as 64 x 32.
    const uint32_t sw = c.w / 2, sh = c.psm == kRhmPsmT8 ? c.h / 2 : c.h / 4;
    const uint32_t dbw = (sw + 63) / 64;
    ASSERT_EQ(gs_.Values(gs::kBITBLTBUF).size(), 1u);
    // The destination address and width sit in the upper half. The format bits stay zero, which
    // means 32-bit pixels.
    EXPECT_EQ(gs_.Values(gs::kBITBLTBUF)[0], uint64_t(tbp) << 32 | uint64_t(dbw) << 48);
    EXPECT_EQ(gs_.Values(gs::kTRXREG)[0], sw | uint64_t(sh) << 32);
    // Image data is counted in units of 8 bytes, two pixels each: 64 * 32 / 2 = 1024.
    EXPECT_EQ(gs_.imageWords, size_t(sw) * sh / 2);
    const gs::LocalMemory& mem = gs::Get().memory();
    for (uint32_t y = 0; y < sh; ++y) {
      for (uint32_t x = 0; x < sw; ++x) {
        uint32_t v;
        std::memcpy(&v, s->image + 4 * (y * sw + x), 4);
        ASSERT_EQ(mem.ReadPixel(0, tbp, dbw, x, y), v) << x << "," << y;
      }
    }
    EXPECT_EQ(tbw, RhmSurf_BufferWidth(s));  // TEX0 still takes the indexed buffer width
    RhmSurf_Release(s);
  }
}

// For a format that is not indexed, this mode queues no transfer but still marks the surface
// resident, so the block keeps whatever GS memory held there.
TEST_F(RhmTest, ADirectImageInTheHalfSizeModeSendsNothingAndSucceeds) {
  RhmSurface* s = nullptr;
  ASSERT_EQ(RhmSurf_Create(&s, kRhmPsmCt32, 32, 32, 0), QDX_OK);
  s->uploadMode = 1;
  ASSERT_EQ(RhmSurf_MakeResident(s, nullptr, nullptr), QDX_OK);
  EXPECT_EQ(s->state, kRhmSurfResident);
  Run();
  EXPECT_TRUE(gs_.Values(gs::kBITBLTBUF).empty());
  EXPECT_EQ(gs_.imageWords, 0u);
}

TEST_F(RhmTest, ARenderTargetGetsAPageAlignedBlockAndIsNeverUploaded) {
  RhmSurface* small = nullptr;
  RhmSurface* target = nullptr;
  ASSERT_EQ(RhmSurf_Create(&small, kRhmPsmCt32, 8, 8, 0), QDX_OK);
  ASSERT_EQ(RhmSurf_Create(&target, kRhmPsmCt32, 320, 448, kRhmSurfTarget), QDX_OK);
  // The small surface goes in first, so the target cannot land on a page boundary merely because
  // memory was empty.
  ASSERT_EQ(RhmSurf_MakeResident(small, nullptr, nullptr), QDX_OK);
  uint32_t tbp = 0;
  ASSERT_EQ(RhmSurf_MakeResident(target, &tbp, nullptr), QDX_OK);
  EXPECT_EQ(target->state, kRhmSurfResidentLocked);
  EXPECT_EQ(target->block->word % 2048, 0u);
  Run();
  EXPECT_EQ(gs_.Values(gs::kBITBLTBUF).size(), 1u);  // only the small one
}

// A surface starts at age 15, and making it resident the first time adds nothing. Each later bind
// adds 2; each aging takes 1 off and caps the result at 15. An aging that finds the age at 0
// evicts the surface.
TEST_F(RhmTest, AgesRiseByBindsAndFallByFrames) {
  RhmSurface* s = nullptr;
  ASSERT_EQ(RhmSurf_Create(&s, kRhmPsmCt32, 32, 32, 0), QDX_OK);
  ASSERT_EQ(RhmSurf_MakeResident(s, nullptr, nullptr), QDX_OK);
  // Fifteen agings bring the age down to 0 with the surface still resident; the sixteenth, after
  // the loop, removes it.
  for (int frame = 1; frame <= 15; ++frame) {
    RhmSurf_Age();
    ASSERT_EQ(s->state, kRhmSurfResident) << frame;
    ASSERT_EQ(s->age, 15 - frame);
  }
  const uint32_t freeBefore = dav::GsFreeWords();
  RhmSurf_Age();
  EXPECT_EQ(s->state, kRhmSurfAbsent);
  EXPECT_EQ(s->block, nullptr);
  EXPECT_EQ(s->age, 0);
  // A 32 x 32 surface of 32-bit pixels occupies one page, so 2048 words come back.
  EXPECT_EQ(dav::GsFreeWords(), freeBefore + 2048);

  // Two binds take 15 to 19, and the aging then gives 15 rather than 18. From 5, one bind gives 7
  // and the aging 6. From 0, with no bind, the aging evicts.
  struct { int16_t start; int binds; int16_t peak; int16_t after; } cases[] = {
      {15, 2, 19, 15}, {5, 1, 7, 6}, {15, 1, 17, 15}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(RhmSurf_MakeResident(s, nullptr, nullptr), QDX_OK);
    // Set by hand after the surface is resident, so the outcome does not depend on what that call
    // did to the age.
    s->age = c.start;
    for (int i = 0; i < c.binds; ++i) ASSERT_EQ(RhmSurf_MakeResident(s, nullptr, nullptr), QDX_OK);
    EXPECT_EQ(s->age, c.peak);
    RhmSurf_Age();
    EXPECT_EQ(s->age, c.after);
    EXPECT_EQ(s->state, c.start == 0 ? kRhmSurfAbsent : kRhmSurfResident);
  }
}

TEST_F(RhmTest, LockedSurfacesAreNotAgedOrPurged) {
  RhmSurface* target = nullptr;
  RhmSurface* plain = nullptr;
  ASSERT_EQ(RhmSurf_Create(&target, kRhmPsmCt32, 64, 32, kRhmSurfTarget), QDX_OK);
  ASSERT_EQ(RhmSurf_Create(&plain, kRhmPsmCt32, 64, 32, 0), QDX_OK);
  ASSERT_EQ(RhmSurf_MakeResident(target, nullptr, nullptr), QDX_OK);
  ASSERT_EQ(RhmSurf_MakeResident(plain, nullptr, nullptr), QDX_OK);
  // Forty agings are well past the sixteen that remove an unlocked surface.
  for (int i = 0; i < 40; ++i) RhmSurf_Age();
  EXPECT_EQ(target->state, kRhmSurfResidentLocked);
  EXPECT_EQ(target->age, 15);
  EXPECT_EQ(plain->state, kRhmSurfAbsent);
  ASSERT_EQ(RhmSurf_MakeResident(plain, nullptr, nullptr), QDX_OK);
  EXPECT_EQ(RhmSurf_Purge(), QDX_OK);
  EXPECT_EQ(plain->state, kRhmSurfAbsent);
  EXPECT_EQ(plain->age, 0);
  EXPECT_EQ(target->state, kRhmSurfResidentLocked);
  // The one block left is the target's.
  EXPECT_EQ(dav::GsBlockCount(), 1u);
}

// GS memory of `pages` pages, filled by resident surfaces of the given page counts (in list
// order), all aged to `age`.
class FullMemoryTest : public RhmTest {
 protected:
  // The sizes must add up to `pages`; otherwise a later surface would push out an earlier one, or
  // free room would remain.
  std::vector<RhmSurface*> Fill(uint32_t pages, std::initializer_list<int> sizes, int16_t age) {
    EXPECT_EQ(dav::StartGsMemory(0, pages * 2048), 0);
    std::vector<RhmSurface*> made;
    for (int n : sizes) {
      RhmSurface* s = nullptr;
      // 64 * n by 32 pixels of 32 bits are n * 2048 words, which is n pages.
      EXPECT_EQ(RhmSurf_Create(&s, kRhmPsmCt32, uint16_t(64 * n), 32, 0), QDX_OK);
      EXPECT_EQ(RhmSurf_MakeResident(s, nullptr, nullptr), QDX_OK);
      s->age = age;
      made.push_back(s);
    }
    // With free words left, a request could be met without evicting anything, and the tests would
    // prove nothing.
    EXPECT_EQ(dav::GsFreeWords(), 0u);
    return made;
  }
  // Creates the surface without making it resident, so the test decides when the search for a
  // block begins.
  RhmSurface* Request(int pages) {
    RhmSurface* s = nullptr;
    EXPECT_EQ(RhmSurf_Create(&s, kRhmPsmCt32, uint16_t(64 * pages), 32, 0), QDX_OK);
    return s;
  }
};

// The first two surfaces both match the request in size. The second wins although it stands later
// in the list, because its age is 2 against 5.
TEST_F(FullMemoryTest, AYoungEqualBlockIsReusedFirst) {
  auto t = Fill(4, {1, 1, 2}, 5);
  t[1]->age = 2;
  // Kept now, because the eviction takes the block away from this surface.
  const uint32_t word = t[1]->block->word;
  RhmSurface* s = Request(1);
  ASSERT_EQ(RhmSurf_MakeResident(s, nullptr, nullptr), QDX_OK);
  EXPECT_EQ(s->block->word, word);
  EXPECT_EQ(t[1]->state, kRhmSurfAbsent);
  EXPECT_EQ(t[1]->age, 0);
  EXPECT_EQ(t[0]->state, kRhmSurfResident);
}

// Every resident surface has age 9 here, so list order and size decide. A larger block standing
// first is freed even when equal ones follow, and smaller ones are passed over while a big enough
// one exists. Failing that, surfaces are freed from the front until the request fits: two pages of
// four in the last case.
TEST_F(FullMemoryTest, TheWalksTakeOverAnEqualBlockOrFreeALargerOneOrFreeInOrder) {
  struct Case {
    const char* name;
    std::initializer_list<int> sizes;
    int request;
    std::vector<bool> evicted;
  };
  const Case cases[] = {
      {"equal block first in the list", {1, 2, 1}, 1, {true, false, false}},
      {"larger block first in the list", {2, 1, 1}, 1, {true, false, false}},
      {"smaller blocks are passed over", {1, 1, 2}, 2, {false, false, true}},
      {"only smaller blocks: freed in order", {1, 1, 1, 1}, 2, {true, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the surface list over for each case, since the walks would otherwise meet surfaces
    // left from the case before.
    ASSERT_EQ(RhmSurf_Init(), QDX_OK);
    uint32_t pages = 0;
    for (int n : c.sizes) pages += uint32_t(n);
    auto t = Fill(pages, c.sizes, 9);
    RhmSurface* s = Request(c.request);
    ASSERT_EQ(RhmSurf_MakeResident(s, nullptr, nullptr), QDX_OK);
    for (size_t i = 0; i < t.size(); ++i) {
      EXPECT_EQ(t[i]->state == kRhmSurfAbsent, c.evicted[i]) << i;
    }
    EXPECT_EQ(s->state, kRhmSurfResident);
  }
}

// The locked target fills both pages. Its age is set to 0 to make it the most tempting victim, yet
// the request must fail, and the caller's tbp keeps its 77.
TEST_F(FullMemoryTest, LockedSurfacesAreNeverTakenAndNoRoomGives6) {
  EXPECT_EQ(dav::StartGsMemory(0, 2 * 2048), 0);
  RhmSurface* target = nullptr;
  ASSERT_EQ(RhmSurf_Create(&target, kRhmPsmCt32, 128, 32, kRhmSurfTarget), QDX_OK);
  ASSERT_EQ(RhmSurf_MakeResident(target, nullptr, nullptr), QDX_OK);
  target->age = 0;
  RhmSurface* s = Request(1);
  uint32_t tbp = 77;
  EXPECT_EQ(RhmSurf_MakeResident(s, &tbp, nullptr), QDX_ERR_NO_GS_MEMORY);
  EXPECT_EQ(tbp, 77u);
  EXPECT_EQ(s->state, kRhmSurfAbsent);
  EXPECT_EQ(target->state, kRhmSurfResidentLocked);
}

TEST_F(RhmTest, AnUploadThatCannotBeQueuedGivesTheBlockBack) {
  RhmSurface* s = nullptr;
  ASSERT_EQ(RhmSurf_Create(&s, kRhmPsmCt32, 32, 32, 0), QDX_OK);
  // Fill the chain up to a few quadwords.
  ASSERT_EQ(dav::CloseFrame(), 0);
  // The chain is restarted small, between closing and reopening the frame. The loop below then
  // fills it until at most 80 bytes remain below 0x200, too few for the upload's packets.
  ASSERT_EQ(dav::StartDma(0x400), 0);
  ASSERT_EQ(dav::OpenFrame(), 0);
  while (dav::ChainUsed() < 0x200 - 5 * 16) ASSERT_EQ(dav::AppendFlush(), 0);
  const uint32_t used = dav::ChainUsed();
  const uint32_t freeWords = dav::GsFreeWords();
  EXPECT_EQ(RhmSurf_MakeResident(s, nullptr, nullptr), QDX_ERR_LOAD);
  EXPECT_EQ(s->state, kRhmSurfAbsent);
  EXPECT_EQ(s->block, nullptr);
  EXPECT_EQ(dav::GsFreeWords(), freeWords);
  EXPECT_EQ(dav::ChainUsed(), used);  // nothing half-sent left in the chain
  Run();
  EXPECT_TRUE(gs_.Values(gs::kBITBLTBUF).empty());
  // The GIF must not be left waiting for the rest of a packet.
  EXPECT_TRUE(gif::Unit().Idle());
}

// Removal does not keep the list order: releasing index 1 of four puts the last surface there and
// clears the freed slot. An index held across a release may therefore point to another surface.
// The block of the resident surface is given back too.
TEST_F(RhmTest, RemovingFromTheMiddleMovesTheLastIntoItsPlace) {
  RhmSurface* s[4] = {};
  for (RhmSurface*& p : s) ASSERT_EQ(RhmSurf_Create(&p, kRhmPsmCt32, 8, 8, 0), QDX_OK);
  ASSERT_EQ(RhmSurf_MakeResident(s[1], nullptr, nullptr), QDX_OK);
  EXPECT_EQ(RhmSurf_Release(s[1]), QDX_OK);
  EXPECT_EQ(dav::GsBlockCount(), 0u);
  ASSERT_EQ(RhmSurfaces.count, 3);
  EXPECT_EQ(RhmSurfaces.items[0], s[0]);
  EXPECT_EQ(RhmSurfaces.items[1], s[3]);
  EXPECT_EQ(RhmSurfaces.items[2], s[2]);
  EXPECT_EQ(RhmSurfaces.items[3], nullptr);
}

// Filling the capacity of 280 does not yet grow the list. The next creation does, by a single
// slot, and the new surface lands at index 280.
TEST_F(RhmTest, AFullListGrowsByOneSlot) {
  for (int i = 0; i < kRhmSurfListCapacity; ++i) {
    RhmSurface* s = nullptr;
    ASSERT_EQ(RhmSurf_Create(&s, kRhmPsmCt32, 8, 8, 0), QDX_OK);
  }
  EXPECT_EQ(RhmSurfaces.capacity, 280);
  RhmSurface* extra = nullptr;
  ASSERT_EQ(RhmSurf_Create(&extra, kRhmPsmCt32, 8, 8, 0), QDX_OK);
  EXPECT_EQ(RhmSurfaces.capacity, 281);
  EXPECT_EQ(RhmSurfaces.count, 281);
  EXPECT_EQ(RhmSurfaces.items[280], extra);
}

}  // namespace
}  // namespace rhmtest
