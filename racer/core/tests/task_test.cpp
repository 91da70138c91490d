/*
 * Checks the fixed list of task slots: how an addition chooses its slot, which states take part in
 * the update and draw passes, and how wait counters hold back the update pass. The callbacks
 * append a pass letter and their slot number to a shared log, so comparing the log proves both who
 * ran and in what order. The task list is global too, so the fixture resets it together with the
 * log and the self-freeing slot before each test.
 */
#include "racer/core/task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;
int g_free_self_slot = -1;  // the slot whose update frees itself

void Update(int slot) {
  g_calls.push_back("u" + std::to_string(slot));
  // This runs while Task_UpdateAll is still walking the list, after the call has been logged.
  if (slot == g_free_self_slot) Task_SetState(slot, kTaskFree);
}
void Draw(int slot) { g_calls.push_back("d" + std::to_string(slot)); }

constexpr TaskRecord kProcess = {0, Update, Draw, 0};

class TaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A reset also zeroes the wait counters, which a clear would leave for the next test.
    Task_Reset();
    g_calls.clear();
    g_free_self_slot = -1;
  }
  // The slots updated in one update pass.
  std::vector<int> UpdatedSlots() {
    // Drops what was logged before, so a test that needs older entries must compare them first.
    // Only the update pass runs here, so cutting off the letter loses nothing.
    g_calls.clear();
    Task_UpdateAll();
    std::vector<int> slots;
    for (const std::string& c : g_calls) slots.push_back(std::stoi(c.substr(1)));
    return slots;
  }
  // Both ends are included: Range(0, 4) is five slots.
  static std::vector<int> Range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
  }
};

TEST_F(TaskTest, SlotsFillInOrderAndRunInSlotOrder) {
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Task_Add(&kProcess), i);
  EXPECT_EQ(Tasks.count, 5);
  EXPECT_EQ(Task_SetState(2, kTaskFree), 1);
  EXPECT_EQ(Tasks.records[2].update, nullptr);
  EXPECT_EQ(Tasks.records[2].draw, nullptr);
  EXPECT_EQ(Task_Add(&kProcess), 2);  // the lowest free slot
  // The count is of additions, not of slots in use: 5 + 1 = 6 while only slots 0 to 4 are taken.
  EXPECT_EQ(Tasks.count, 6);  // freeing did not lower the count
  EXPECT_EQ(Task_Add(&kProcess), 5);
  EXPECT_EQ(UpdatedSlots(), Range(0, 5));
  g_calls.clear();
  Task_DrawAll();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"d0", "d1", "d2", "d3", "d4", "d5"}));
}

TEST_F(TaskTest, ThirtyTwoAdditionsFillTheListUntilClearedEvenWithFreedSlots) {
  for (int i = 0; i < kTaskSlots; ++i) EXPECT_EQ(Task_Add(&kProcess), i);
  EXPECT_EQ(Task_Add(&kProcess), -1);
  Task_SetState(7, kTaskFree);
  Task_SetState(20, kTaskFree);
  // Slots 7 and 20 are free, but the count still stands at 32 and that alone refuses the addition.
  EXPECT_EQ(Task_Add(&kProcess), -1);
  Task_SetWait(3, 9);
  Task_Clear();
  EXPECT_EQ(Tasks.waits[3], 9);  // a clear keeps the wait counters
  EXPECT_EQ(Task_Add(&kProcess), 0);
  Task_Reset();
  EXPECT_EQ(Tasks.waits[3], 0);
  EXPECT_EQ(Task_Add(&kProcess), 0);
  EXPECT_EQ(Task_Add(nullptr), -1);
}

TEST_F(TaskTest, AddAtReplacesASlotWithoutCounting) {
  Task_Add(&kProcess);
  Task_Add(&kProcess);
  constexpr TaskRecord kUpdateOnly = {0, Update, nullptr, 0};
  EXPECT_EQ(Task_AddAt(1, &kUpdateOnly), 1);
  EXPECT_EQ(Task_AddAt(9, &kProcess), 9);  // an empty slot is taken too
  // Three slots are in use now, yet only the two Task_Add calls were counted.
  EXPECT_EQ(Tasks.count, 2);
  EXPECT_EQ(Task_AddAt(32, &kProcess), -1);
  EXPECT_EQ(Task_AddAt(-1, &kProcess), -1);
  g_calls.clear();
  Task_DrawAll();
  // Slot 1 is missing because its new record has no draw function, which the pass skips.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"d0", "d9"}));
  EXPECT_EQ(Task_Add(&kProcess), 2);  // slot 9 is in use now
}

TEST_F(TaskTest, StatesChooseThePasses) {
  struct Case {
    int state;
    bool updated, drawn;
  } cases[] = {{kTaskDrawOnly, false, true}, {kTaskRun, true, true},
               {kTaskUpdateOnly, true, false}, {1, false, false}, {5, false, false},
               {0x103, true, true}};  // the low byte counts
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Task_Reset();
    Task_Add(&kProcess);
    // Succeeds even for states 1 and 5, which take part in neither pass.
    EXPECT_EQ(Task_SetState(0, c.state), 1);
    g_calls.clear();
    Task_UpdateAll();
    Task_DrawAll();
    std::vector<std::string> expected;
    if (c.updated) expected.push_back("u0");
    if (c.drawn) expected.push_back("d0");
    EXPECT_EQ(g_calls, expected);
  }
}

TEST_F(TaskTest, BadSlotsAndFreeSlotsAreLeftAlone) {
  EXPECT_EQ(Task_SetState(4, kTaskRun), 0);  // a free slot is not reactivated
  EXPECT_EQ(Tasks.states[4], kTaskFree);
  EXPECT_EQ(Task_SetState(-1, kTaskRun), 0);
  EXPECT_EQ(Task_SetState(32, kTaskRun), 0);
  Task_SetWait(4, 3);
  Task_SetWait(40, 3);
  Task_SetWait(-5, 3);
  // A wait set on a free slot is discarded, so it cannot hold up a task added there later.
  EXPECT_EQ(Tasks.waits[4], 0);
  Task_Add(&kProcess);
  Task_SetState(0, 0x100);  // low byte 0: freed
  EXPECT_EQ(Tasks.states[0], kTaskFree);
  EXPECT_EQ(Tasks.records[0].update, nullptr);
}

TEST_F(TaskTest, AWaitHoldsItsSlotAndEveryLaterOne) {
  for (int i = 0; i < kTaskSlots; ++i) Task_Add(&kProcess);
  Task_SetWait(5, 2);
  // The wait of 2 costs two passes, in which slots 0 to 4 still run; the third pass reaches all
  // 32.
  EXPECT_EQ(UpdatedSlots(), Range(0, 4));
  EXPECT_EQ(UpdatedSlots(), Range(0, 4));
  EXPECT_EQ(UpdatedSlots(), Range(0, 31));
  // Drawing ignores waits.
  Task_SetWait(0, 1);
  g_calls.clear();
  Task_DrawAll();
  EXPECT_EQ(g_calls.size(), 32u);
  // The draw pass did not use up the wait of 1: slot 0 still holds the whole list for one update
  // pass.
  EXPECT_EQ(UpdatedSlots(), std::vector<int>{});
  EXPECT_EQ(UpdatedSlots(), Range(0, 31));
}

TEST_F(TaskTest, ANegativeWaitIsClearedAndHoldsNothing) {
  for (int i = 0; i < 4; ++i) Task_Add(&kProcess);
  Task_SetWait(2, -3);
  EXPECT_EQ(UpdatedSlots(), Range(0, 3));
  EXPECT_EQ(Tasks.waits[2], 0);
}

TEST_F(TaskTest, ASuspendedSlotsWaitDoesNotHoldLaterSlots) {
  for (int i = 0; i < 4; ++i) Task_Add(&kProcess);
  Task_SetWait(1, 5);
  Task_SetState(1, kTaskDrawOnly);
  // A draw-only slot is passed over before its wait counts, so the 5 on slot 1 does not stop slots
  // 2 and 3.
  EXPECT_EQ(UpdatedSlots(), (std::vector<int>{0, 2, 3}));
}

TEST_F(TaskTest, AnUpdateMayFreeItsOwnSlot) {
  for (int i = 0; i < 3; ++i) Task_Add(&kProcess);
  g_free_self_slot = 1;
  // Slot 1 is logged before it frees itself, and the pass goes on to slot 2. From the next pass
  // on, slot 1 is skipped.
  EXPECT_EQ(UpdatedSlots(), Range(0, 2));
  EXPECT_EQ(Tasks.states[1], kTaskFree);
  g_calls.clear();
  Task_DrawAll();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"d0", "d2"}));
  EXPECT_EQ(UpdatedSlots(), (std::vector<int>{0, 2}));
}

}  // namespace
