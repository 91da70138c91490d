// The mode manager: one of three top-level modes runs at a time (0 the race task, 1 the
// front-end task, 2 the ending movie). A requested change happens at the next ModeCtrl_Run:
// the old mode is left, the new one entered, and the new one's update and draw run in that
// same call.
#pragma once

#include <cstdint>

#include "platform/core/links.h"

constexpr int kModeNone = -1;
constexpr int kModeRace = 0;
constexpr int kModeFrontEnd = 1;
constexpr int kModeMovie = 2;
constexpr int kModeCount = 3;

// The table of the three modes, four routines each: enter, update, draw, leave. The program's
// wiring fills it with the race task, the front-end task and the movie; a null entry is skipped.
#define MODE_CTRL_LINKS(X)                                                                    \
  X(race_enter, void (*)())                                                                   \
  X(race_update, void (*)())                                                                  \
  X(race_draw, void (*)())                                                                    \
  X(race_leave, void (*)())                                                                   \
  X(front_end_enter, void (*)())                                                              \
  X(front_end_update, void (*)())                                                             \
  X(front_end_draw, void (*)())                                                               \
  X(front_end_leave, void (*)())                                                              \
  X(movie_enter, void (*)())                                                                  \
  X(movie_update, void (*)())                                                                 \
  X(movie_draw, void (*)())                                                                   \
  X(movie_leave, void (*)())
PLATFORM_LINK_TABLE(ModeCtrlLinkTable, MODE_CTRL_LINKS);
extern ModeCtrlLinkTable ModeCtrlLinks;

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
