// The card steps of the save and load flows: each is one short piece of work per call over the
// shooter's card library, keeping its progress in the card layer's shared words, returning -1
// while it still works. A failed request is sent again up to five times; the sixth failure
// reaches the flow.
#pragma once

#include <cstdint>

#include "platform/card/mc2.h"
#include "shared/card_icons/save_icons.h"
#include "shooter/frontend/saverecord.h"

constexpr int kCardMaxRetries = 5;
constexpr int kCardListMax = 16;
constexpr int32_t kNewSaveKb = 95;  // what a new save set needs on the card
constexpr int kStepRunning = -1;

// The save set.
extern const char kSaveDir[];        // "/DUDOVA-20417"
extern const char kSaveDirPattern[]; // "/DUDOVA-20417/*"

// The card layer, shared by both flows (one runs at a time).
struct CardLayerState {
  int32_t flowState;   // 0..16 save, 0..18 load
  int32_t socket;      // the library socket, -1 when none
  int32_t phase;       // 0 issue, 1 poll
  int32_t retries;
  int32_t sequence;    // the position inside a step of several requests
  int32_t listCount;
  int32_t usedKb;      // what the save directory already takes
  mc2::DirEntry list[kCardListMax];
  mc2::CardInfo info;
  mc2::SocketParam param;
  alignas(16) uint8_t work[mc2::kWorkAreaSize];
  alignas(16) uint8_t iconSys[kIconSysSize];
  GameSaveRecord scratch;  // the record read from the card before it is checked
};
extern CardLayerState CardLayer;

// 0 card present and formatted; otherwise the code once the retries are spent (0x13 no card,
// 0x2f unformatted, 0x86 or 0x9001 card error, or another code).
int GetCardInfo();
// 0 done; a code after the last retry.
int FormatCard();
// 1 a complete set with "telvoda"; 0 no save directory, or a set that lacks only "telvoda";
// 2 the directory lacks "icon.sys", "orin.ico" or the marker; 0x9002 the listing reports the
// directory damaged; -99 the card went away or changed. Leaves the KB the directory takes in
// CardLayer.usedKb.
int CheckSaveDirectory();
// 0 when the free KB of the last card information is at least 95 minus the KB used; else -1.
int CheckFreeSpace();
// -2 finished (the set is then written anew); a code after the last retry.
int DeleteSaveFiles();
// 0 done; a code after the last retry.
int WriteSaveFiles();
// 0 done; the negative library result after the last retry.
int WriteSaveRecord();
// 0 read and valid (copied over the live record, its level into GameLevel); -2 wrong size or bad
// checksum (the live record stays); the negative library result after the last retry.
int ReadSaveRecord();
// Copies the icon.sys template into the write buffer.
void BuildIconSys();
// Collects a request still in flight and resets the step words (a flow that leaves a question
// while its card check runs).
void AbandonCardStep();
