// The pack writer: layout, bytes, directory and its source text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/pack/pack_writer.h"

namespace {

// Test data that steps by 7 and wraps at 256: size 3 with seed 1 gives 1, 8, 15. Different seeds
// give different bytes at the same index, so swapped entries show up.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
  return v;
}

// Uses the default options. The first entry ends at 0x40 + 0x2ca00 = 0x2ca40, already a multiple
// of 0x10, so the second follows without a gap.
TEST(PackWriter, LaysTheEndingPackOutAsTheProgramDescribesIt) {
  packtool::Pack pack;
  std::string error;
  ASSERT_TRUE(packtool::BuildPack({{"POL_END", Bytes(0x2ca00, 1)}, {"THEEND", Bytes(0x180, 2)}},
                                  "THEEND", {}, &pack, &error))
      << error;
  ASSERT_EQ(pack.entries.size(), 2u);
  EXPECT_EQ(pack.entries[0].offset, 0x40u);
  EXPECT_EQ(pack.entries[0].size, 0x2ca00u);
  EXPECT_EQ(pack.entries[1].offset, 0x2ca40u);
  EXPECT_EQ(pack.entries[1].size, 0x180u);
  ASSERT_EQ(pack.file.size(), 0x2ca40u + 0x180u);
  for (int i = 0; i < 0x40; ++i) EXPECT_EQ(pack.file[i], 0) << i;
  EXPECT_EQ(0, std::memcmp(pack.file.data() + 0x40, Bytes(0x2ca00, 1).data(), 0x2ca00));
  EXPECT_EQ(0, std::memcmp(pack.file.data() + 0x2ca40, Bytes(0x180, 2).data(), 0x180));
  ASSERT_EQ(pack.names.size(), 3u);
  // Comparing as C strings works here because these names are shorter than 32 characters and so
  // end in zeros.
  EXPECT_STREQ(pack.names[0].data(), "POL_END");
  EXPECT_STREQ(pack.names[1].data(), "THEEND");
  EXPECT_STREQ(pack.names[2].data(), "THEEND_LS");
}

// Uses a fill other than zero, so that a gap can be told from bytes that were simply zeroed.
TEST(PackWriter, AlignsEntriesAndFillsTheGaps) {
  packtool::Pack pack;
  std::string error;
  packtool::Options options;
  options.first_offset = 0x80;
  options.align = 0x40;
  options.fill = 0xee;
  ASSERT_TRUE(packtool::BuildPack({{"A", Bytes(3, 1)}, {"B", Bytes(0x41, 2)}, {"C", {}}, {"D", Bytes(1, 3)}},
                                  "P", options, &pack, &error));
  // A ends at 0x83 and rounds up to 0xc0; B ends at 0x101 and rounds up to 0x140. C is empty and
  // does not move the offset, so D shares its start.
  const uint32_t offsets[] = {0x80, 0xc0, 0x140, 0x140};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pack.entries[i].offset, offsets[i]) << i;
  // D's single byte at 0x140 ends the file; nothing rounds the length up to the alignment.
  EXPECT_EQ(pack.file.size(), 0x141u);
  EXPECT_EQ(pack.file[0], 0xee);
  // The first byte after A's three.
  EXPECT_EQ(pack.file[0x83], 0xee);
  EXPECT_EQ(pack.file[0x140], Bytes(1, 3)[0]);
}

TEST(PackWriter, RefusesBadNamesAndLayouts) {
  packtool::Pack pack;
  std::string error;
  // One character over the limit.
  EXPECT_FALSE(packtool::BuildPack({{std::string(33, 'N'), {}}}, "P", {}, &pack, &error));
  EXPECT_FALSE(packtool::BuildPack({{"", {}}}, "P", {}, &pack, &error));
  packtool::Options odd;
  // A multiple of 8 but not a power of two: 24 & 23 is 16, not 0.
  odd.align = 24;
  EXPECT_FALSE(packtool::BuildPack({{"A", {}}}, "P", odd, &pack, &error));
  packtool::Options misplaced;
  // A multiple of 4 but not of the alignment: 0x44 % 0x10 is 4.
  misplaced.first_offset = 0x44;
  misplaced.align = 0x10;
  EXPECT_FALSE(packtool::BuildPack({{"A", {}}}, "P", misplaced, &pack, &error));
  // The longest name allowed is accepted, and an entry without data is no error.
  EXPECT_TRUE(packtool::BuildPack({{std::string(32, 'N'), {}}}, "P", {}, &pack, &error));
}

// Pairs a short name with one of exactly 32 characters, so both forms of name output are covered.
TEST(PackWriter, DirectorySourceListsEntriesNamesAndOutputs) {
  packtool::Pack pack;
  std::string error;
  ASSERT_TRUE(packtool::BuildPack({{"POL_END", Bytes(0x20, 1)}, {std::string(32, 'X'), Bytes(4, 2)}},
                                  "THEEND", {}, &pack, &error));
  std::string src = packtool::DirectorySource(pack, "ThemEnd");
  // The second offset is 0x40 + 0x20; its size of 4 is printed as it is, not rounded up.
  EXPECT_NE(src.find("PackEntry ThemEndEntries[2] = {\n    {0x40, 0x20},\n    {0x60, 0x4},\n};"),
            std::string::npos)
      << src;
  // The full-length name appears as a list of characters, since a string literal would need a 33rd
  // byte.
  EXPECT_NE(src.find("PackName ThemEndNames[3] = {\n    \"POL_END\",\n    {'X', "), std::string::npos)
      << src;
  // The tail name must come last, directly before the closing brace.
  EXPECT_NE(src.find("    \"THEEND_LS\",\n};"), std::string::npos) << src;
  EXPECT_NE(src.find("void* ThemEndOutputs[2];"), std::string::npos) << src;
}

}  // namespace
