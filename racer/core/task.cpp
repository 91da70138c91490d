/*
 * Runs a fixed table of update and draw callbacks in two separate passes. A record, its state and
 * its wait counter share one index in the global Tasks. Both passes read that table live, so a
 * callback that adds or frees a later slot changes what the same pass does there. A waiting slot
 * can end the update pass early, while the draw pass ignores wait counters.
 */
#include "racer/core/task.h"

#include <cstring>

#include "platform/core/machine.h"

TaskList Tasks;

namespace {

[[maybe_unused]] const int g_reset_hook =
    platform::AddResetHook([] { std::memset(&Tasks, 0, sizeof Tasks); });

bool ValidSlot(int slot) { return slot >= 0 && slot < kTaskSlots; }

}  // namespace

void Task_Reset() { std::memset(&Tasks, 0, sizeof Tasks); }

void Task_Clear() {
  Tasks.count = 0;
  std::memset(Tasks.records, 0, sizeof Tasks.records);
  std::memset(Tasks.states, 0, sizeof Tasks.states);
}

int Task_Add(const TaskRecord* record) {
  if (record == nullptr || Tasks.count >= kTaskSlots) return -1;
  for (int slot = 0; slot < kTaskSlots; ++slot) {
    if (Tasks.states[slot] != kTaskFree) continue;
    Tasks.records[slot] = *record;
    Tasks.states[slot] = kTaskRun;
    ++Tasks.count;
    return slot;
  }
  // Reached when Task_AddAt, which does not raise the count, has helped to fill every slot.
  return -1;
}

int Task_AddAt(int slot, const TaskRecord* record) {
  if (!ValidSlot(slot) || record == nullptr) return -1;
  Tasks.records[slot] = *record;
  Tasks.states[slot] = kTaskRun;
  return slot;
}

int Task_SetState(int slot, int state) {
  if (!ValidSlot(slot) || Tasks.states[slot] == kTaskFree) return 0;
  // The mask comes before the free test, so 0x100 becomes 0 and frees the slot.
  Tasks.states[slot] = state & 0xff;
  if (Tasks.states[slot] == kTaskFree) Tasks.records[slot] = TaskRecord{};
  return 1;
}

void Task_SetWait(int slot, int frames) {
  if (!ValidSlot(slot) || Tasks.states[slot] == kTaskFree) return;
  Tasks.waits[slot] = int16_t(frames);
}

void Task_UpdateAll() {
  for (int slot = 0; slot < kTaskSlots; ++slot) {
    int state = Tasks.states[slot];
    if (state != kTaskRun && state != kTaskUpdateOnly) continue;
    if (Tasks.waits[slot] != 0) {
      // A wait of 2 drops to 1, then 0, each time ending the pass; the third pass runs the update.
      // A counter of -1 drops to -2, is set to 0 and runs at once.
      --Tasks.waits[slot];
      if (Tasks.waits[slot] >= 0) return;  // this slot and every later one wait
      Tasks.waits[slot] = 0;
    }
    // Read the routine before the call: an update may free or replace its own slot.
    void (*update)(int) = Tasks.records[slot].update;
    if (update) update(slot);
  }
}

void Task_DrawAll() {
  for (int slot = 0; slot < kTaskSlots; ++slot) {
    int state = Tasks.states[slot];
    void (*draw)(int) = Tasks.records[slot].draw;
    if ((state == kTaskDrawOnly || state == kTaskRun) && draw) draw(slot);
  }
}
