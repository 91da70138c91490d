// The mode manager: one of three top-level modes runs at a time (0 the race task, 1 the
// front-end task, 2 the ending movie). A requested change happens at the next ModeCtrl_Run:
// the old mode is left, the new one entered, and the new one's update and draw run in that
// same call.
#pragma once

#include <cstdint>

constexpr int kModeNone = -1;
constexpr int kModeRace = 0;
constexpr int kModeFrontEnd = 1;
constexpr int kModeMovie = 2;
constexpr int kModeCount = 3;

// One ModeTable row; a null entry is skipped.
struct ModeRow {
  void (*enter)();
  void (*update)();
  void (*draw)();
  void (*leave)();
};

// The table of the three modes. The rows start empty; the program's start-up fills them with
// the race task, the front-end task and the movie (ModeCtrl_SetRow) before the first run.
extern ModeRow ModeTable[kModeCount];
// Installs the row of mode 0..2 (null clears it); other modes are ignored.
void ModeCtrl_SetRow(int mode, const ModeRow* row);

// No mode current or requested, no change pending.
void ModeCtrl_Reset();
// Requests mode -1..2 for the next run (a later request replaces it); other values are ignored.
void ModeCtrl_Request(int mode);
// The current mode, -1 when none.
int ModeCtrl_Current();
// Once a frame: a pending change, then the current mode's update and draw.
void ModeCtrl_Run();

// Debug hooks of this build: they do nothing.
void Debug_Init();
void Debug_SetTask();
void Debug_FrameEnd();
void Debug_PrintAt(int column, int row, const char* format, ...);
