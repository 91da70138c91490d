#include "racer/core/modectrl.h"

#include "platform/core/machine.h"

ModeRow ModeTable[kModeCount] = {};

namespace {

int8_t g_current = kModeNone;
int8_t g_requested = kModeNone;
int g_pending = 0;

[[maybe_unused]] const int g_reset_hook = platform::AddResetHook([] {
  g_current = g_requested = kModeNone;
  g_pending = 0;
});

}  // namespace

void ModeCtrl_SetRow(int mode, const ModeRow* row) {
  if (mode < 0 || mode >= kModeCount) return;
  ModeTable[mode] = row ? *row : ModeRow{};
}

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
    if (g_current != kModeNone && ModeTable[g_current].leave) ModeTable[g_current].leave();
    if (next != kModeNone && ModeTable[next].enter) ModeTable[next].enter();
    g_current = next;
  }
  if (g_current == kModeNone) return;
  // The draw is the one of the mode that ran the update, even when that update asked for a
  // change: the change waits for the next frame.
  const ModeRow& row = ModeTable[g_current];
  void (*draw)() = row.draw;
  if (row.update) row.update();
  if (draw) draw();
}

void Debug_Init() {}

void Debug_SetTask() {}

void Debug_FrameEnd() {}

void Debug_PrintAt(int, int, const char*, ...) {}
