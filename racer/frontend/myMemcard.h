// The card operation sequencer: every memory-card action the player sees runs as one card
// operation, a small state machine stepped once a frame while the card message window shows what
// is happening and asks two-way questions. It checks the card and the save, watches the card for
// removal, exchange and missing format while the operation runs, drives the queued save and load
// plans one card command a frame, applies a loaded record, and ends in a done state that the
// caller polls.
//
// Calling order: myMemcard_Begin, myMemcard_Start (op), then every frame myMemcard_Step and
// myMemcard_Draw until myMemcard_IsDone, then myMemcard_Close and myMemcard_End.
//
// Errors are not fatal: each leads to the error state, where the player chooses to retry or to
// go on without the card; the boot check ends at once on an unformatted card and the load ends
// after its message when there is no save.
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "racer/core/mcctrl.h"

// Operations.
constexpr int32_t kMcOpNone = 0;
constexpr int32_t kMcOpBootCheck = 1;   // load the save when a valid one is found
constexpr int32_t kMcOpLoad = 2;
constexpr int32_t kMcOpSave = 3;
constexpr int32_t kMcOpFormat = 4;      // format, then create the save
constexpr int32_t kMcOpCreate = 5;      // create the save after a format
constexpr int32_t kMcOpAutoSave = 6;
constexpr int32_t kMcOps = 7;

// States.
constexpr int32_t kMcStStart = 0;
constexpr int32_t kMcStDone = 1;
constexpr int32_t kMcStCheck = 2;
constexpr int32_t kMcStLoadWait = 3;
constexpr int32_t kMcStAsk1 = 4;   // first question (or go on)
constexpr int32_t kMcStAsk2 = 5;   // second question
constexpr int32_t kMcStAct = 6;    // apply a loaded record, save, or format
constexpr int32_t kMcStActDone = 7;
constexpr int32_t kMcStError = 8;
constexpr int32_t kMcStates = 10;  // the window's table has a column 9, which no state reaches

// Error codes.
constexpr int32_t kMcErrNone = 0;
constexpr int32_t kMcErrNoCard = 1;       // no memory card of this console in the slot
constexpr int32_t kMcErrUnformatted = 2;
constexpr int32_t kMcErrExchanged = 3;    // another card than the one of the last get-info, or none
constexpr int32_t kMcErrNoSave = 4;
constexpr int32_t kMcErrNoSpace = 5;
constexpr int32_t kMcErrAccess = 6;       // a transfer or a format failed, or the card went wrong
constexpr int32_t kMcErrors = 7;

// Transitions of a requested state change.
constexpr int8_t kMcTransNone = 0;
constexpr int8_t kMcTransLater = 1;  // once the current message has been shown 80 frames
constexpr int8_t kMcTransAtOnce = 2;

// The frames of message 10 in which nothing acts, and in which the card is not watched.
constexpr int32_t kMcCheckHoldFrames = 51;
constexpr int32_t kMcWatchHoldFrames = 39;

// The message shown while the card and the save are examined and read.
constexpr int32_t kMcMessageChecking = 10;

// The sequencer's words and its context.
struct myMemcard_Sequencer {
  int8_t op;
  uint16_t state;
  uint16_t sub_step;       // 0 on every state change
  int16_t next_state;
  int8_t transition;       // kMcTrans* of the requested change
  int8_t error;
  uint8_t access;          // 1 while a format, a save or a loaded record's application runs
  int32_t port;            // always 0
  int32_t checking_frames; // frames message 10 has been shown
  McPortStatus status;     // the port's status, refreshed from the access layer
  uint8_t cursor;          // 1 the left choice, 0 the right
  uint8_t valid_save;      // 1 when this operation's check found a valid save
};
extern myMemcard_Sequencer myMemcard;

// What the sequencer asks of the sound layer: a menu sound effect (0 decide, 2 cursor move).
#define MY_MEMCARD_LINKS(X) X(play_se, void (*)(int32_t effect))
PLATFORM_LINK_TABLE(myMemcardLinkTable, MY_MEMCARD_LINKS);
extern myMemcardLinkTable myMemcardLinks;

// Preloads the window's three textures from the card screens' pack / frees them.
void myMemcard_Begin();
void myMemcard_End();
// Begins the operation (its first change may be applied at once) and creates or resets the
// message window.
void myMemcard_Start(int32_t op);
// The per-frame step.
void myMemcard_Step();
// 1 when the operation is done.
int32_t myMemcard_IsDone();
// Draws the message window.
void myMemcard_Draw();
// No operation any more; the window is freed.
void myMemcard_Close();
int32_t myMemcard_GetError();

// Internal steps, for the window and the tests.
void myMemcard_BeginOp(int32_t op, int32_t at_once);
void myMemcard_RequestState(int32_t state, int32_t at_once);
void myMemcard_SetError(int32_t code);
void myMemcard_ApplyState();
