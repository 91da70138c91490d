#include "racer/core/modectrl.h"

#include "platform/core/machine.h"

ModeCtrlLinkTable ModeCtrlLinks;

namespace {

int8_t g_current = kModeNone;
int8_t g_requested = kModeNone;
int g_pending = 0;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  g_current = g_requested = kModeNone;
  g_pending = 0;
});

// The four routines of each mode's row, in the table.
using ModeRoutine = void (*)();
struct ModeRow {
  ModeRoutine ModeCtrlLinkTable::*enter;
  ModeRoutine ModeCtrlLinkTable::*update;
  ModeRoutine ModeCtrlLinkTable::*draw;
  ModeRoutine ModeCtrlLinkTable::*leave;
};
constexpr ModeRow kModeRows[kModeCount] = {
    {&ModeCtrlLinkTable::race_enter, &ModeCtrlLinkTable::race_update,
     &ModeCtrlLinkTable::race_draw, &ModeCtrlLinkTable::race_leave},
    {&ModeCtrlLinkTable::front_end_enter, &ModeCtrlLinkTable::front_end_update,
     &ModeCtrlLinkTable::front_end_draw, &ModeCtrlLinkTable::front_end_leave},
    {&ModeCtrlLinkTable::movie_enter, &ModeCtrlLinkTable::movie_update,
     &ModeCtrlLinkTable::movie_draw, &ModeCtrlLinkTable::movie_leave},
};

void Call(ModeRoutine routine) {
  if (routine) routine();
}

}  // namespace

void ModeCtrl_Reset() {
  g_current = g_requested = kModeNone;
  g_pending = 0;
}

void ModeCtrl_Request(int mode) {
  if (mode < kModeNone || mode >= kModeCount) return;
  g_requested = int8_t(mode);
  g_pending = 1;
}

int ModeCtrl_Current() { return g_current; }

void ModeCtrl_Run() {
  if (g_pending) {
    // A request made by a leave or enter routine waits for the next run.
    g_pending = 0;
    int8_t next = g_requested;
    if (g_current != kModeNone) Call(ModeCtrlLinks.*kModeRows[g_current].leave);
    if (next != kModeNone) Call(ModeCtrlLinks.*kModeRows[next].enter);
    g_current = next;
  }
  if (g_current == kModeNone) return;
  // The draw is the one of the mode that ran the update, even when that update asked for a
  // change: the change waits for the next frame.
  const ModeRow& row = kModeRows[g_current];
  ModeRoutine draw = ModeCtrlLinks.*row.draw;
  Call(ModeCtrlLinks.*row.update);
  Call(draw);
}

void Debug_Init() {}

void Debug_SetTask() {}

void Debug_FrameEnd() {}

void Debug_PrintAt(int, int, const char*, ...) {}
