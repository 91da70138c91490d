// The task list: up to 32 processes of {update, draw}, run in slot order once a frame by the
// race task. Slots are taken lowest free first, so registration order is run order.
#pragma once

#include <cstdint>

constexpr int kTaskSlots = 32;

// Slot states.
constexpr int kTaskFree = 0;
constexpr int kTaskDrawOnly = 2;    // update suspended
constexpr int kTaskRun = 3;         // update and draw
constexpr int kTaskUpdateOnly = 4;

// A process, copied whole into its slot. Both routines take the slot index; either may be null.
// The two zero words are copied and cleared with the record, never read.
struct TaskRecord {
  uint32_t zero0;
  void (*update)(int slot);
  void (*draw)(int slot);
  uint32_t zero1;
};

struct TaskList {
  int32_t count;  // records added since the last clear (freeing a slot does not lower it)
  TaskRecord records[kTaskSlots];
  int32_t states[kTaskSlots];
  int16_t waits[kTaskSlots];
};

extern TaskList Tasks;

// Count, records, states and wait counters cleared.
void Task_Reset();
// Count, records and states cleared; wait counters kept.
void Task_Clear();
// Lowest free slot, state 3: the slot, or -1 when full or 32 records were added since the clear.
int Task_Add(const TaskRecord* record);
// Slot 0..31 takes the record whatever it held, state 3; count unchanged: the slot, or -1.
int Task_AddAt(int slot, const TaskRecord* record);
// The state's low byte for a slot in use: 1; 0 (nothing done) for a free or bad slot. State 0
// frees the slot.
int Task_SetState(int slot, int state);
// The wait counter of a slot in use; otherwise nothing.
void Task_SetWait(int slot, int frames);
// The update pass: slots in state 3 or 4; a waiting slot holds itself and every later slot.
void Task_UpdateAll();
// The draw pass: slots in state 2 or 3.
void Task_DrawAll();
