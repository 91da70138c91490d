/*
 * Checks the tables of routine and data pointers that PLATFORM_LINK_TABLE builds from an X-macro
 * list. LinkSlots turns a table into named slots, filled or empty, and FirstEmptyLink and
 * CheckLinks search those for a gap. The other tests cover the fillers for unset routines: one
 * kind does nothing, the other halts with the slot's name.
 */
#include "platform/core/links.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

int g_sum = 0;
int Add(int a, int b) {
  g_sum += a + b;
  return a + b;
}
void Tick() { ++g_sum; }
int32_t g_word = 0;

// Entry order matters: the tests initialize the table by position and expect the slots in this
// same order, so with only add and tick set the first gap is name.
#define SAMPLE_LINKS(X)            \
  X(add, int (*)(int, int))        \
  X(tick, void (*)())              \
  X(name, const char* (*)(int))    \
  X(word, int32_t*)
PLATFORM_LINK_TABLE(SampleLinkTable, SAMPLE_LINKS);

TEST(LinksTest, ATableStartsWithEveryFieldEmpty) {
  SampleLinkTable table;
  EXPECT_EQ(table.add, nullptr);
  EXPECT_EQ(table.tick, nullptr);
  EXPECT_EQ(table.name, nullptr);
  EXPECT_EQ(table.word, nullptr);
  EXPECT_STREQ(platform::FirstEmptyLink(LinkSlots(table)), "add");
}

TEST(LinksTest, TheSlotListNamesEveryFieldInOrder) {
  SampleLinkTable table;
  table.tick = &Tick;
  table.word = &g_word;
  const std::vector<platform::LinkSlot> slots = LinkSlots(table);
  ASSERT_EQ(slots.size(), 4u);
  const struct { const char* name; bool filled; } expected[] = {
      {"add", false}, {"tick", true}, {"name", false}, {"word", true}};
  for (size_t i = 0; i < slots.size(); ++i) {
    EXPECT_STREQ(slots[i].name, expected[i].name);
    EXPECT_EQ(slots[i].filled, expected[i].filled) << expected[i].name;
  }
}

TEST(LinksTest, TheCheckReturnsWhenEverySlotIsFilled) {
  SampleLinkTable table{&Add, &Tick, platform::DoNothing{}, &g_word};
  EXPECT_EQ(platform::FirstEmptyLink(LinkSlots(table)), nullptr);
  platform::CheckLinks("SampleLinks", LinkSlots(table));
  // Add contributes 2 + 3 = 5 and Tick one more, giving 6; the reset drops whatever other tests
  // left in the shared counter.
  g_sum = 0;
  EXPECT_EQ(table.add(2, 3), 5);
  table.tick();
  EXPECT_EQ(g_sum, 6);
}

TEST(LinksDeathTest, TheCheckHaltsNamingTheFirstEmptySlot) {
  SampleLinkTable table{&Add, &Tick, nullptr, nullptr};
  EXPECT_EXIT(platform::CheckLinks("SampleLinks", LinkSlots(table)),
              testing::ExitedWithCode(platform::kHaltExitCode),
              "wiring: SampleLinks\\.name is empty");
}

TEST(LinksDeathTest, ANotBuiltRoutineHaltsNamingItsSlotWhenCalled) {
  SampleLinkTable table;
  table.add = platform::NotBuilt<"SampleLinks.add">{};
  // The halt text expected for tick starts with the table's name, so the macro is given an object
  // called SampleLinks.
  SampleLinkTable& SampleLinks = table;
  PLATFORM_LINK_NOT_BUILT(SampleLinks, tick);
  EXPECT_NE(table.add, nullptr);
  EXPECT_EXIT(table.add(1, 2), testing::ExitedWithCode(platform::kHaltExitCode),
              "SampleLinks\\.add: not built yet");
  EXPECT_EXIT(table.tick(), testing::ExitedWithCode(platform::kHaltExitCode),
              "SampleLinks\\.tick: not built yet");
}

TEST(LinksTest, FillEmptyLinksQuietsOnlyTheEmptyRoutines) {
  SampleLinkTable table;
  table.add = &Add;
  FillEmptyLinks(table);
  EXPECT_EQ(table.add, &Add);
  ASSERT_NE(table.tick, nullptr);
  ASSERT_NE(table.name, nullptr);
  EXPECT_EQ(table.word, nullptr);  // data stays for the test to point
  // A sum still at 0 after the call shows that the filler ran, not Tick.
  g_sum = 0;
  table.tick();
  EXPECT_EQ(table.name(7), nullptr);
  EXPECT_EQ(g_sum, 0);
}

}  // namespace
