// VIF UNPACK into VU1 memory: every format, sign and zero extension, write cycles with skipping
// and filling, masks and write modes, against hand-computed memory images.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/core/hardware.h"
#include "platform/dma/library.h"
#include "platform/dma/registers.h"
#include "platform/dma/tests/fixture.h"

namespace dmatest {
namespace {

using vif::Code;
using vif::Unpack;
using Qw = std::array<uint32_t, 4>;
// Marks words that no UNPACK has written. No expected data uses this value, so a skipped or
// protected element can be told from one written as zero.
constexpr uint32_t kUntouched = 0xeeeeeeee;

// Each test builds a stream of VIF codes and data, sends it over the VIF1 channel with Run, and
// reads VU1 memory back with At. Tests that need the stream to stall or halt drive the channel
// themselves.
class UnpackTest : public DataPathTest {
 protected:
  void SetUp() override {
    DataPathTest::SetUp();
    // Quadwords 0 to 63 are the area the tests check, and Image copies the same range. Tests that
    // loop over cases call SetUp again to get this fill back.
    for (uint32_t q = 0; q < 64; ++q) {
      for (int e = 0; e < 4; ++e) vu::Vu1().Words(q)[e] = kUntouched;
    }
  }
  // Sends the words (padded with NOPs to whole quadwords) on the VIF1 channel in normal mode.
  void Run(std::vector<uint32_t> words) {
    while (words.size() % 4) words.push_back(0);
    uint32_t at = 0x200000;
    for (uint32_t w : words) {
      ee::Store<uint32_t>(at, w);
      at += 4;
    }
    dma::Channel* ch = dma::GetChannel(dma::kVif1);
    // The length is in quadwords. The division is exact because the padding has made the word
    // count a multiple of four.
    dma::SendNormal(ch, 0x200000, uint32_t(words.size() / 4));
    dma::Sync(ch, 0);
    // A failed ASSERT leaves only this helper, not the calling test, so the comparisons after Run
    // still execute and report.
    ASSERT_TRUE(vif::Vif1().Idle());
  }
  // Returns a copy, so one EXPECT_EQ compares and prints all four elements together.
  Qw At(uint32_t q) {
    const uint32_t* w = vu::Vu1().Words(q);
    return Qw{w[0], w[1], w[2], w[3]};
  }
};

struct FormatCase {
  const char* name;
  uint32_t format;
  // True asks for zero extension, false for sign extension: the halfword 0x8001 becomes 0x8001 or
  // 0xffff8001.
  bool usn;
  uint32_t num;
  // Whole words as they follow the UNPACK code. Sub-word vectors are packed from the low end and
  // the last word is filled up, so five S-8 vectors take two words.
  std::vector<uint32_t> data;
  std::vector<Qw> expect;
};

TEST_F(UnpackTest, EveryFormatWritesTheHandComputedImage) {
  const uint32_t m = 0xffffffff;
  // Low halves and bytes come first. In V3-8 the second vector takes its 4 from the top byte of
  // the first word and its 5 and 6 from the next. In V4-5 each 5-bit field is shifted left by
  // three and the top bit becomes 0x80: 0xffff gives 0xf8, 0xf8, 0xf8, 0x80, and 0x0421 gives 8,
  // 8, 8, 0.
  const std::vector<FormatCase> cases = {
      {"V4-32", vif::kV4_32, false, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {{1, 2, 3, 4}, {5, 6, 7, 8}}},
      {"V3-32", vif::kV3_32, false, 2, {1, 2, 3, 4, 5, 6}, {{1, 2, 3, 0}, {4, 5, 6, 0}}},
      {"V2-32", vif::kV2_32, false, 2, {1, 2, 3, 4}, {{1, 2, 0, 0}, {3, 4, 0, 0}}},
      {"S-32", vif::kS32, false, 2, {7, 9}, {{7, 7, 7, 7}, {9, 9, 9, 9}}},
      {"S-16 signed", vif::kS16, false, 3, {0xffff8001, 2},
       {{0xffff8001, 0xffff8001, 0xffff8001, 0xffff8001}, {m, m, m, m}, {2, 2, 2, 2}}},
      {"S-16 unsigned", vif::kS16, true, 3, {0xffff8001, 2},
       {{0x8001, 0x8001, 0x8001, 0x8001}, {0xffff, 0xffff, 0xffff, 0xffff}, {2, 2, 2, 2}}},
      {"S-8 signed", vif::kS8, false, 5, {0x7fff8001, 5},
       {{1, 1, 1, 1}, {0xffffff80, 0xffffff80, 0xffffff80, 0xffffff80}, {m, m, m, m},
        {0x7f, 0x7f, 0x7f, 0x7f}, {5, 5, 5, 5}}},
      {"V2-16 signed", vif::kV2_16, false, 2, {0xfffe0001, 0x80007fff},
       {{1, 0xfffffffe, 0, 0}, {0x7fff, 0xffff8000, 0, 0}}},
      {"V2-16 unsigned", vif::kV2_16, true, 2, {0xfffe0001, 0x80007fff},
       {{1, 0xfffe, 0, 0}, {0x7fff, 0x8000, 0, 0}}},
      {"V3-16", vif::kV3_16, false, 1, {0x00020001, 0x00000003}, {{1, 2, 3, 0}}},
      {"V4-16 signed", vif::kV4_16, false, 1, {0x80020001, 0xffff0003},
       {{1, 0xffff8002, 3, m}}},
      {"V4-16 unsigned", vif::kV4_16, true, 1, {0x80020001, 0xffff0003}, {{1, 0x8002, 3, 0xffff}}},
      {"V2-8", vif::kV2_8, true, 3, {0x04030201, 0x0605}, {{1, 2, 0, 0}, {3, 4, 0, 0}, {5, 6, 0, 0}}},
      {"V3-8", vif::kV3_8, true, 2, {0x04030201, 0x0605}, {{1, 2, 3, 0}, {4, 5, 6, 0}}},
      {"V4-8 signed", vif::kV4_8, false, 1, {0x80ff7f01}, {{1, 0x7f, m, 0xffffff80}}},
      {"V4-8 unsigned", vif::kV4_8, true, 1, {0x80ff7f01}, {{1, 0x7f, 0xff, 0x80}}},
      {"V4-5", vif::kV4_5, false, 2, {0x0421ffff}, {{0xf8, 0xf8, 0xf8, 0x80}, {8, 8, 8, 0}}},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the fill; otherwise quadwords written by the previous format could upset the guard
    // checks below or hide a missing write.
    SetUp();
    // CL and WL are both 4, so vectors land in consecutive quadwords. Starting at 2 leaves room
    // for a guard quadword in front.
    std::vector<uint32_t> words = {Code(vif::kStcycl, 0, 0x0404),
                                   Unpack(c.format, c.num, 2, c.usn)};
    words.insert(words.end(), c.data.begin(), c.data.end());
    Run(words);
    // Quadword 1 and the one after the last vector must keep the fill, which catches a write that
    // starts too early or runs too long.
    EXPECT_EQ(At(1), (Qw{kUntouched, kUntouched, kUntouched, kUntouched}));
    for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_EQ(At(uint32_t(2 + i)), c.expect[i]) << i;
    EXPECT_EQ(At(uint32_t(2 + c.expect.size())), (Qw{kUntouched, kUntouched, kUntouched, kUntouched}));
  }
}

TEST_F(UnpackTest, SkippingWriteLeavesTheSkippedQuadwords) {
  // CL 3, WL 2: two quadwords written, one skipped.
  Run({Code(vif::kStcycl, 0, 0x0203), Unpack(vif::kS32, 4, 0), 1, 2, 3, 4});
  EXPECT_EQ(At(0), (Qw{1, 1, 1, 1}));
  EXPECT_EQ(At(1), (Qw{2, 2, 2, 2}));
  // The skipped quadword uses up an address but no data: the third vector goes to quadword 3, not
  // 2.
  EXPECT_EQ(At(2), (Qw{kUntouched, kUntouched, kUntouched, kUntouched}));
  EXPECT_EQ(At(3), (Qw{3, 3, 3, 3}));
  EXPECT_EQ(At(4), (Qw{4, 4, 4, 4}));
  EXPECT_EQ(At(5), (Qw{kUntouched, kUntouched, kUntouched, kUntouched}));
}

// NUM counts the quadwords written, filled ones included, while data is consumed only in the first
// cycle of each group of three. The eight data words therefore cover quadwords 0 and 3.
TEST_F(UnpackTest, FillingWriteTakesOnlyClVectorsAndFillsTheRest) {
  // CL 1, WL 3: of every three quadwords one comes from the data; the rest come from the row,
  // or, masked, from the column of their cycle. Six vectors need two of data.
  Run({Code(vif::kStrow), 10, 11, 12, 13,
       Code(vif::kStcol), 20, 21, 22, 23,
       Code(vif::kStmask), 0xaa0000,  // cycle 2: every element from the column
       Code(vif::kStcycl, 0, 0x0301), Unpack(vif::kV4_32, 6, 0, false, false, true),
       1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(At(0), (Qw{1, 2, 3, 4}));
  // The mask bits of cycle 1 are 0, which would select data; with no data left for this cycle, the
  // row takes its place.
  EXPECT_EQ(At(1), (Qw{10, 11, 12, 13}));
  // The column register is chosen by the cycle, not by the element, so column 2 supplies all four
  // elements.
  EXPECT_EQ(At(2), (Qw{22, 22, 22, 22}));
  EXPECT_EQ(At(3), (Qw{5, 6, 7, 8}));
  EXPECT_EQ(At(4), (Qw{10, 11, 12, 13}));
  EXPECT_EQ(At(5), (Qw{22, 22, 22, 22}));
  EXPECT_EQ(At(6), (Qw{kUntouched, kUntouched, kUntouched, kUntouched}));
}

// Each element has two mask bits, x lowest, and each cycle has one byte: 0 is data, 1 row, 2
// column, 3 protected. 0xe4 is 3, 2, 1, 0 from w down to x; the next byte, 0x80, selects the
// column for w alone.
TEST_F(UnpackTest, MaskSelectsDataRowColumnOrProtection) {
  // Cycle 0: x data, y row, z column 0, w protected; cycle 1: w from column 1.
  Run({Code(vif::kStrow), 100, 101, 102, 103,
       Code(vif::kStcol), 200, 201, 202, 203,
       Code(vif::kStmask), 0x80e4,
       Code(vif::kStcycl, 0, 0x0404), Unpack(vif::kV4_32, 2, 0, false, false, true),
       1, 2, 3, 4, 5, 6, 7, 8});
  // The row is indexed by element, so y takes row 1 (101), while the column is indexed by cycle,
  // so z takes column 0 (200).
  EXPECT_EQ(At(0), (Qw{1, 101, 200, kUntouched}));
  EXPECT_EQ(At(1), (Qw{5, 6, 7, 201}));
  EXPECT_EQ(vif::Vif1().regs().mask, 0x80e4u);
}

// The mask protects every element, so a single element left at the fill value would show that it
// had been applied.
TEST_F(UnpackTest, MaskIsIgnoredWithoutTheMaskBit) {
  Run({Code(vif::kStmask), 0xffffffff, Code(vif::kStcycl, 0, 0x0404),
       Unpack(vif::kV4_32, 1, 0), 1, 2, 3, 4});
  EXPECT_EQ(At(0), (Qw{1, 2, 3, 4}));
}

// Mode 1 adds the row to elements that come from data: y is 2 + 200 = 202. The masked x is plain
// row, 100 rather than 200, and the row register itself keeps its value.
TEST_F(UnpackTest, OffsetModeAddsTheRowToDataOnly) {
  Run({Code(vif::kStrow), 100, 200, 300, 400,
       Code(vif::kStmask), 0x1,  // x from the row, not offset
       Code(vif::kStmod, 0, 1), Code(vif::kStcycl, 0, 0x0404),
       Unpack(vif::kV4_32, 1, 0, false, false, true), 1, 2, 3, 4});
  EXPECT_EQ(At(0), (Qw{100, 202, 303, 404}));
  EXPECT_EQ(vif::Vif1().regs().row[1], 200u);
}

// Mode 2 stores each sum back into the row, so the second vector builds on the first: x goes 10 +
// 1 = 11, then 11 + 2 = 13. The row ends equal to the last quadword written.
TEST_F(UnpackTest, DifferenceModeAccumulatesIntoTheRow) {
  Run({Code(vif::kStrow), 10, 20, 30, 40, Code(vif::kStmod, 0, 2), Code(vif::kStcycl, 0, 0x0404),
       Unpack(vif::kS8, 2, 0, true), 0x0201});
  EXPECT_EQ(At(0), (Qw{11, 21, 31, 41}));
  EXPECT_EQ(At(1), (Qw{13, 23, 33, 43}));
  const auto& row = vif::Vif1().regs().row;
  EXPECT_EQ((Qw{row[0], row[1], row[2], row[3]}), (Qw{13, 23, 33, 43}));
}

// Each mask byte 0x40 selects the row for w, which supplies 1.0 (0x3f800000) where V3-32 has no
// fourth element. With CL 5 the second vector lands at 4 + 5 = 9.
TEST_F(UnpackTest, VertexLayoutOfOneWriteAndFourSkips) {
  // Positions V3-32 with w from the row, one quadword written of every five.
  Run({Code(vif::kStrow), 0x3f800000, 0x3f800000, 0x3f800000, 0x3f800000,
       Code(vif::kStmask), 0x40404040, Code(vif::kStcycl, 0, 0x0105),
       Unpack(vif::kV3_32, 2, 4, false, false, true), 1, 2, 3, 4, 5, 6});
  EXPECT_EQ(At(4), (Qw{1, 2, 3, 0x3f800000}));
  EXPECT_EQ(At(9), (Qw{4, 5, 6, 0x3f800000}));
  EXPECT_EQ(At(5), (Qw{kUntouched, kUntouched, kUntouched, kUntouched}));
}

TEST_F(UnpackTest, MaskedByteVectorsInEveryWriteCycleShape) {
  // V4-8 of two vectors 0x80ff017f and 0x02fe8001, signed and unsigned, masked per cycle row:
  // row 0 w from the row register, row 1 x protected and y from column 1.
  struct Case {
    const char* name;
    uint32_t cycle;  // STCYCL immediate: WL << 8 | CL
    bool usn;
    uint32_t at[2];  // where the two vectors land
    Qw expect[2];
  };
  // With WL 1 each vector begins a new group, so both use mask row 0 and get w from row 3 (103).
  // With WL 2 the second vector is in cycle 1: x is protected, y is column 1 (201), and z and w
  // are data.
  const Case kCases[] = {
      {"one write and four skips, signed", 0x0105, false, {0, 5},
       {{0x7f, 1, 0xffffffff, 103}, {1, 0xffffff80, 0xfffffffe, 103}}},
      {"one write and four skips, unsigned", 0x0105, true, {0, 5},
       {{0x7f, 1, 0xff, 103}, {1, 0x80, 0xfe, 103}}},
      {"two writes and two skips, signed", 0x0204, false, {0, 1},
       {{0x7f, 1, 0xffffffff, 103}, {kUntouched, 201, 0xfffffffe, 2}}},
      {"two writes in a row, unsigned", 0x0202, true, {0, 1},
       {{0x7f, 1, 0xff, 103}, {kUntouched, 201, 0xfe, 2}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Run({Code(vif::kStrow), 100, 101, 102, 103, Code(vif::kStcol), 200, 201, 202, 203,
         Code(vif::kStmask), 0x0b40, Code(vif::kStcycl, 0, c.cycle),
         Unpack(vif::kV4_8, 2, 0, c.usn, false, true), 0x80ff017f, 0x02fe8001});
    EXPECT_EQ(At(c.at[0]), c.expect[0]);
    EXPECT_EQ(At(c.at[1]), c.expect[1]);
  }
}

TEST_F(UnpackTest, StatusShowsTheRegistersVifSet) {
  Run({Code(vif::kStcycl, 0, 0x0105), Code(vif::kMark, 0, 0x1234), Code(vif::kItop, 0, 0x3ff),
       Code(vif::kBase, 0, 0x80), Code(vif::kOffset, 0, 0xc0)});
  EXPECT_EQ(dma::ReadRegister(vif::kVif1RegBase + 0x40), 0x0105u);
  EXPECT_EQ(dma::ReadRegister(vif::kVif1RegBase + 0x30), 0x1234u);
  EXPECT_TRUE(dma::ReadRegister(vif::kVif1RegBase) & vif::kStatMrk);
  dma::WriteRegister(vif::kVif1RegBase + 0x30, 0);  // writing MARK clears MRK
  EXPECT_FALSE(dma::ReadRegister(vif::kVif1RegBase) & vif::kStatMrk);
  EXPECT_EQ(dma::ReadRegister(vif::kVif1RegBase + 0x90), 0x3ffu);
  EXPECT_EQ(dma::ReadRegister(vif::kVif1RegBase + 0xa0), 0x80u);
  EXPECT_EQ(dma::ReadRegister(vif::kVif1RegBase + 0xb0), 0xc0u);
  // The order of codes matters: OFFSET comes after BASE in the stream, so TOPS picks up the new
  // 0x80.
  EXPECT_EQ(dma::ReadRegister(vif::kVif1RegBase + 0xc0), 0x80u);  // TOPS = BASE after OFFSET
}

TEST_F(UnpackTest, InterruptBitRaisesTheCauseAndStallsUntilCancelled) {
  Put(0x200000, {Code(vif::kNop) | 0x80000000u, Code(vif::kMark, 0, 7), 0, 0});
  // Sent by hand because Run expects VIF1 to be idle afterwards, while here it has to remain
  // stalled.
  dma::SendNormal(dma::GetChannel(dma::kVif1), 0x200000, 1);
  platform::Spin();
  // The VIF interrupt comes first, then the channel's own. The channel completes although VIF1 is
  // stalled, as its single quadword has already been taken.
  EXPECT_EQ(interrupts_, (std::vector<std::pair<bool, int>>{{false, dma::kIntcVif1},
                                                            {true, dma::kVif1}}));
  uint32_t stat = dma::ReadRegister(vif::kVif1RegBase);
  EXPECT_TRUE(stat & vif::kStatVis);
  EXPECT_TRUE(stat & vif::kStatInt);
  EXPECT_EQ(vif::Vif1().regs().mark, 0u);  // the code after it waits
  dma::WriteRegister(vif::kVif1RegBase + 0x10, 8);  // FBRST STC
  platform::Spin();
  EXPECT_EQ(vif::Vif1().regs().mark, 7u);
  EXPECT_FALSE(dma::ReadRegister(vif::kVif1RegBase) & vif::kStatVis);
}

// Streams that exercise the ends of the straight UNPACK loops: vectors of 3, 4 and 2 words and
// sub-word vectors, skipping and filling cycles, masks and both write modes.
std::vector<uint32_t> PaddedStream(std::vector<uint32_t> w) {
  while (w.size() % 4) w.push_back(0);
  return w;
}

// Lengths and destinations are chosen so that vectors cross quadword boundaries and groups end
// part way, with the writes staying inside the 64 quadwords that Image copies.
std::vector<std::vector<uint32_t>> BoundaryStreams() {
  std::vector<std::vector<uint32_t>> streams;
  // Nine words precede the data, so the first vector starts at the second word of a quadword. The
  // third vector, words 15 to 17, straddles two quadwords. With CL 5 the nine vectors reach
  // quadword 4 + 8 * 5 = 44.
  std::vector<uint32_t> a = {Code(vif::kStrow), 0x3f800000, 2, 3, 4, Code(vif::kStmask),
                             0x40404040, Code(vif::kStcycl, 0, 0x0105),
                             Unpack(vif::kV3_32, 9, 4, false, false, true)};
  for (uint32_t i = 0; i < 27; ++i) a.push_back(0x100 + i);
  a.push_back(Unpack(vif::kV4_8, 9, 5, false, false, true));
  for (uint32_t i = 0; i < 9; ++i) a.push_back(0x80ff7f01 + i);
  a.push_back(Unpack(vif::kV2_32, 5, 7));
  for (uint32_t i = 0; i < 10; ++i) a.push_back(0x200 + i);
  streams.push_back(PaddedStream(a));

  // Seven quadwords with CL 1 and WL 3 take data at 0, 3 and 6, hence twelve words, and the last
  // group stops after its first cycle.
  std::vector<uint32_t> b = {Code(vif::kStcol), 20, 21, 22, 23, Code(vif::kStmask), 0xaa0019,
                             Code(vif::kStcycl, 0, 0x0301),
                             Unpack(vif::kV4_32, 7, 0, false, false, true)};
  for (uint32_t i = 0; i < 12; ++i) b.push_back(0x300 + i);
  b.push_back(Code(vif::kStmod, 0, 1));
  b.push_back(Code(vif::kStcycl, 0, 0x0203));
  // Offset mode with CL 3 and WL 2: five vectors of two words each go to 16, 17, 19, 20 and 22.
  b.push_back(Unpack(vif::kV4_16, 5, 16, true));
  for (uint32_t i = 0; i < 10; ++i) b.push_back(0xfffe0001 + i);
  streams.push_back(PaddedStream(b));

  // Eleven bytes occupy three words, leaving one byte over; the next code must start at the
  // following word. The same holds for the V3-16 data below, 30 bytes in eight words.
  std::vector<uint32_t> c = {Code(vif::kStrow), 10, 20, 30, 40, Code(vif::kStmod, 0, 2),
                             Code(vif::kStcycl, 0, 0x0404), Unpack(vif::kS8, 11, 0)};
  for (uint32_t i = 0; i < 3; ++i) c.push_back(0x7fff8001 + i);
  c.push_back(Code(vif::kStmod, 0, 0));
  c.push_back(Unpack(vif::kV3_16, 5, 12));
  for (uint32_t i = 0; i < 8; ++i) c.push_back(0x80020001 + i);
  c.push_back(Unpack(vif::kV4_5, 3, 20));
  c.push_back(0x0421ffff);
  c.push_back(0x8001);
  c.push_back(Unpack(vif::kV2_16, 3, 24));
  for (uint32_t i = 0; i < 3; ++i) c.push_back(0x80007fff - i);
  streams.push_back(PaddedStream(c));
  return streams;
}

// What VU1 memory and the VIF registers hold after the stream, fed quadword by quadword
// through the FIFO (the reference), or sent by DMA cut into two tags at quadword `cut`.
struct VifImage {
  std::vector<uint32_t> memory;
  std::vector<uint32_t> regs;
  bool operator==(const VifImage&) const = default;
};

VifImage Image() {
  VifImage im;
  im.memory.assign(vu::Vu1().Words(0), vu::Vu1().Words(0) + 4 * 64);
  // Offset 0x40 reads back the STCYCL value. Comparing registers as well as memory catches state
  // that differs after the stream even where the data came out right.
  for (uint32_t off : {0x40u, 0x50u, 0x60u, 0x70u, 0x100u, 0x110u, 0x120u, 0x130u}) {
    im.regs.push_back(dma::ReadRegister(vif::kVif1RegBase + off));
  }
  return im;
}

TEST_F(UnpackTest, AStreamCutIntoTagsAnywhereWritesWhatTheFifoWrites) {
  int n = 0;
  for (const std::vector<uint32_t>& stream : BoundaryStreams()) {
    SCOPED_TRACE("stream " + std::to_string(n++));
    const uint32_t qwords = uint32_t(stream.size() / 4);
    // The reference and every cut must begin alike: the second stream uses the row without setting
    // it and ends in a different write mode from the one it starts with.
    SetUp();
    for (uint32_t q = 0; q < qwords; ++q) {
      ASSERT_TRUE(vif::Vif1().Accept(&stream[4 * q], 0x200000 + 16 * q));
    }
    ASSERT_TRUE(vif::Vif1().Idle());
    const VifImage reference = Image();
    // Both ends are included: cut 0 makes the CNT tag empty and a cut at the full length makes the
    // END tag empty.
    for (uint32_t cut = 0; cut <= qwords; ++cut) {
      SCOPED_TRACE("cut at quadword " + std::to_string(cut));
      SetUp();
      // CNT with the first `cut` quadwords, then END with the rest.
      uint32_t at = PutTag(0x200000, dma::MakeTag(dma::kCnt, cut, 0));
      for (uint32_t i = 0; i < 4 * cut; ++i) at = Put(at, {stream[i]});
      at = PutTag(at, dma::MakeTag(dma::kEnd, qwords - cut, 0));
      for (uint32_t i = 4 * cut; i < stream.size(); ++i) at = Put(at, {stream[i]});
      dma::SendChain(dma::GetChannel(dma::kVif1), 0x200000);
      dma::Sync(dma::GetChannel(dma::kVif1), 0);
      ASSERT_TRUE(vif::Vif1().Idle());
      EXPECT_EQ(Image(), reference);
    }
  }
}

// The marked code is word 11, the last of the third quadword, so MADR must read 0x200020 during
// the interrupt even if the channel handles several quadwords in one go.
TEST_F(UnpackTest, AnInterruptCodeInsideARunSeesTheChannelAtItsQuadword) {
  std::vector<uint32_t> words = {Code(vif::kStcycl, 0, 0x0404), Unpack(vif::kV4_32, 2, 0),
                                 1, 2, 3, 4, 5, 6, 7, 8, Code(vif::kNop),
                                 Code(vif::kMark, 0, 5) | 0x80000000u, Code(vif::kStmask), 0x55,
                                 Unpack(vif::kS32, 1, 3), 9, 0, 0};
  uint32_t at = 0x200000;
  for (uint32_t w : words) at = Put(at, {w});
  std::vector<uint32_t> madr_at_interrupt;
  dma::SetInterruptObserver([&](bool is_dma, int) {
    // The channel's completion interrupt also arrives here and is left out, so the list holds MADR
    // for VIF interrupts only.
    if (!is_dma) {
      madr_at_interrupt.push_back(dma::ReadRegister(dma::kChannelBase[dma::kVif1] + dma::kMadr));
    }
  });
  dma::SendNormal(dma::GetChannel(dma::kVif1), 0x200000, 4);
  platform::Spin();
  // The code is in the third quadword; the data before it is written, the codes after it wait.
  EXPECT_EQ(madr_at_interrupt, (std::vector<uint32_t>{0x200020}));
  EXPECT_EQ(At(1), (Qw{5, 6, 7, 8}));
  // The code that carries the interrupt bit still executes; the stall begins with the code after
  // it, so STMASK has not yet taken effect.
  EXPECT_EQ(vif::Vif1().regs().mark, 5u);
  EXPECT_EQ(vif::Vif1().regs().mask, 0u);
  dma::WriteRegister(vif::kVif1RegBase + 0x10, 8);  // FBRST STC
  platform::Spin();
  EXPECT_EQ(vif::Vif1().regs().mask, 0x55u);
  EXPECT_EQ(At(3), (Qw{9, 9, 9, 9}));
}

using UnpackDeathTest = UnpackTest;

TEST_F(UnpackDeathTest, UnknownCodeHaltsNamingVifAndAddress) {
  // The NOP in front moves the bad code to the second word, so the message must give that word's
  // address and not the quadword's.
  EXPECT_DEATH(Run({Code(vif::kNop), Code(0x08, 0, 0)}), "VIF1: unknown VIF code 0x08000000 at 0x00200004");
}

TEST_F(UnpackDeathTest, Vif1OnlyCodesAreUnknownOnVif0) {
  ee::Store<uint32_t>(0x200000, Code(vif::kDirect, 0, 1));
  dma::SendNormal(dma::GetChannel(dma::kVif0), 0x200000, 1);
  // Only Spin is inside the death check, so the send must start the channel without processing the
  // code.
  EXPECT_DEATH(platform::Spin(), "VIF0: unknown VIF code 0x50000001");
}

}  // namespace
}  // namespace dmatest
