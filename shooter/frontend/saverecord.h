// The save record: the one store of everything that outlives a run (rankings, settings, the
// challenge bank, the lab words, the unlock masks). The same 324 bytes, in the same order, are
// the memory-card file "telvoda". There is one live instance, GameSave; every screen reads and
// writes its fields in place and the card flows move it to and from the card.
#pragma once

#include <cstddef>
#include <cstdint>

// One ranking row (12 bytes): rows of a table are in descending order of score.
struct RankingRow {
  uint32_t score;
  char name[4];    // three letters; the fourth byte 0 in the default rows
  int32_t round;   // the run's 0-based round (shown plus one)
};
static_assert(sizeof(RankingRow) == 12);

constexpr int kRankingTables = 3;  // NORMAL, ARCADE, CHALLENGE (by PlayMode)
constexpr int kRankingRows = 7;

// The settings block that the options screen edits (0x0fc..0x127 of the record).
struct GameSettings {
  uint32_t lives;         // 1..5
  uint32_t level;         // 0 HARD, 1 NORMAL, 2 EASY
  uint8_t buttonLayout;   // 0 or 1
  uint8_t country;        // 0 JAPAN, 1 USA
  uint8_t soundOutput;    // 0 STEREO, 1 MONAURAL
  uint8_t continueOn;     // 0 off, 1 on
  uint8_t inflation;      // 0 OFF, 1 ON
  uint8_t autoRapid;      // 0 off, 1 on
  uint8_t reserved0[2];   // never written; saved and loaded as they stand
  uint32_t frequency;     // 1 = 60 Hz, 0 = 50 Hz
  uint32_t reserved1[6];  // never written; saved and loaded as they stand (0x11c among them)
};
static_assert(sizeof(GameSettings) == 0x2c);

struct GameSaveRecord {
  RankingRow rankings[kRankingTables][kRankingRows];  // 0x000
  GameSettings settings;                              // 0x0fc
  uint32_t roundUnlockMask;                           // 0x128: bit n, round n+1 may be chosen
  uint32_t bank;                                      // 0x12c: the challenge bank
  uint32_t LabPurchaseMask;                           // 0x130: bit i, lab item i bought
  uint32_t labOfferMask;                              // 0x134: bit i, lab item i on offer
  uint32_t galleryMaskLow;                            // 0x138: gallery rows 0..31
  uint32_t galleryMaskHigh;                           // 0x13c: gallery rows 32..63
  uint32_t checksum;                                  // 0x140: byte sum of 0x000..0x13f
};
static_assert(sizeof(GameSaveRecord) == 324);
static_assert(offsetof(GameSaveRecord, settings) == 0x0fc);
static_assert(offsetof(GameSaveRecord, settings.frequency) == 0x10c);
static_assert(offsetof(GameSaveRecord, settings.reserved1) == 0x110);
static_assert(offsetof(GameSaveRecord, roundUnlockMask) == 0x128);
static_assert(offsetof(GameSaveRecord, LabPurchaseMask) == 0x130);
static_assert(offsetof(GameSaveRecord, checksum) == 0x140);

constexpr uint32_t kSaveRecordSize = sizeof(GameSaveRecord);  // 324
constexpr uint32_t kSaveSummedBytes = 0x140;                  // 320

// The live record (zero at load time, then the defaults at boot).
extern GameSaveRecord GameSave;
// The game level of the current run: copied from the record's level at the start of a run and
// by a successful card load. Not part of the record.
extern int32_t GameLevel;  // defined with the stage loop's words (stage_globals.h)

// Writes the defaults into the live record: rankings, settings, unlock words. The frequency
// word, the reserved bytes and words and the checksum are left as they are.
void InitSaveDefaults();
// The unsigned sum of the first 320 bytes of the live record.
uint32_t SaveChecksum();
// The same sum over any record.
uint32_t SaveChecksumOf(const GameSaveRecord& record);
// Gives every setting outside its range its default (lives 1..5, level 0..2, the flags 0 or 1,
// frequency 0 or 1). Returns the number of settings changed. The reserved bytes are untouched.
int RepairSettings(GameSaveRecord* record);
