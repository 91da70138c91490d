// The register builders: each field lands at its place and width, and values the render
// libraries write come out as the bits the GS reads.
#include "platform/gs/regs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One expected field: the `width` bits from bit `pos` upward (bit 0 is the lowest) must read back
// as `value`, given as it stands after any cut to that width.
struct Field {
  int pos;
  int width;
  uint32_t value;
};

struct BuilderCase {
  const char* name;
  uint64_t value;
  std::vector<Field> fields;  // every field of the register; the other bits are 0
};

// Reads each listed field back through gs::Bits, then checks the bits outside them. The case with
// oversized arguments shows that a builder drops excess high bits instead of letting them spill
// into the next field: 9 in a 3-bit field gives 1.
TEST(GsRegsTest, BuildersPlaceEachFieldAndNothingElse) {
  const std::vector<BuilderCase> cases = {
      {"TEX1", gs::MakeTex1(1, 5, 1, 4, 1, 2, 0xabc),
       {{0, 1, 1}, {2, 3, 5}, {5, 1, 1}, {6, 3, 4}, {9, 1, 1}, {19, 2, 2}, {32, 12, 0xabc}}},
      {"TEX1 fields past their width", gs::MakeTex1(3, 9, 2, 9, 2, 5, 0x1fff),
       {{0, 1, 1}, {2, 3, 1}, {5, 1, 0}, {6, 3, 1}, {9, 1, 0}, {19, 2, 1}, {32, 12, 0xfff}}},
      {"CLAMP", gs::MakeClamp(2, 3, 0x3ff, 0x155, 0x2aa, 0x001),
       {{0, 2, 2}, {2, 2, 3}, {4, 10, 0x3ff}, {14, 10, 0x155}, {24, 10, 0x2aa}, {34, 10, 1}}},
      {"TEXA", gs::MakeTexa(0x12, true, 0x34), {{0, 8, 0x12}, {15, 1, 1}, {32, 8, 0x34}}},
      {"MIPTBP", gs::MakeMiptbp(0x3fff, 0x3f, 0x1234, 0x15, 0x2345, 0x2a),
       {{0, 14, 0x3fff}, {14, 6, 0x3f}, {20, 14, 0x1234}, {34, 6, 0x15}, {40, 14, 0x2345},
        {54, 6, 0x2a}}},
      {"SMODE2", gs::MakeSmode2(1, 1, 3), {{0, 1, 1}, {1, 1, 1}, {2, 2, 3}}},
  };
  for (const BuilderCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t covered = 0;
    for (const Field& f : c.fields) {
      EXPECT_EQ(gs::Bits(c.value, f.pos, f.width), f.value) << "bit " << f.pos;
      // Gathers the mask for the check after the loop: TEXA's fields at 0, 15 and 32 give
      // 0xff000080ff, so a stray bit 8 would fail. The 1 must be 64 bits wide to reach fields
      // above bit 31.
      covered |= ((uint64_t{1} << f.width) - 1) << f.pos;
    }
    EXPECT_EQ(c.value & ~covered, 0u);
  }
}

// Compares whole registers with literals, so these checks do not rest on gs::Bits. TEXA, for
// instance, is 0x80 + (1 << 15) + (0x80 << 32) = 0x8000008080.
TEST(GsRegsTest, TheLibrariesSettingsComeOutAsTheirRegisterValues) {
  const struct {
    const char* name;
    uint64_t built;
    uint64_t bits;
  } cases[] = {
      {"TEXA: 16-bit black clear, others opaque", gs::MakeTexa(0x80, true, 0x80), 0x8000008080},
      {"TEX1: bilinear both ways by K", gs::MakeTex1(1, 0, 1, 1, 0), 0x61},
      {"CLAMP: clamp both ways", gs::MakeClamp(1, 1), 5},
      {"TEST: alpha never, frame only, depth always", gs::MakeTest(1, 0, 0, 1, 0, 0, 1, 1),
       0x31001},
      {"ALPHA: (Cs - Cd) x As + Cd, FIX 0x80", gs::MakeAlpha(0, 1, 0, 1, 0x80), 0x8000000044},
      {"ZBUF: no depth writes", gs::MakeZbuf(0, 0, true), 0x100000000},
  };
  for (const auto& c : cases) EXPECT_EQ(c.built, c.bits) << c.name;
}

}  // namespace
