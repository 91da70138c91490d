// SaveData: the racer's save set in the card directory "/DUDOVA-20417" (shared with the
// shooter), its validity check, and the plans that create, rewrite and load it. A plan is a
// queue of file chunks; SaveData_Step turns it into one asynchronous card command per call.
// Every card access goes through McCtrl on port 0.
//
// Calling order: queue a plan; then, each frame in which McCtrl_Sync (1) does not report a
// running command, call SaveData_Step once until it returns 1 (done) or -1 (failed). The step
// does not look at the outcome of what it issues: the caller watches each completed command's
// result. The save plans empty each file they open, so a file holds exactly what was written
// (a longer file left on the card loses its tail).
#pragma once

#include <cstdint>

#include "platform/core/links.h"
#include "racer/core/saveimage.h"

constexpr const char* kSaveDirectory = "/DUDOVA-20417";
constexpr int kSaveFiles = 4;
constexpr int kSaveFileNameBytes = 128;
// File numbers.
constexpr int kSaveFileIconSys = 0;
constexpr int kSaveFileIcon = 1;
constexpr int kSaveFileRecord = 2;
constexpr int kSaveFileMarker = 3;

constexpr int kIconSysBytes = 964;
constexpr int kSaveNeededClusters = 95;
constexpr int kSaveChunks = 32;
constexpr int kSaveCheckEntries = 16;  // listed by the check

constexpr int kSaveLoad = 0;
constexpr int kSaveSave = 1;

extern const char SaveFileNames[kSaveFiles][kSaveFileNameBytes];

// Kept in memory; its file on the card is the marker, always written with 0 bytes.
struct SaveHeader {
  int16_t mark;
  int16_t counter;
  int16_t spare;
};

struct SaveChunk {
  uint32_t used;
  void* buffer;  // null: a seek to `length`
  int32_t length;
  SaveChunk* next;
};

struct SaveQueue {
  int32_t direction;   // kSaveLoad or kSaveSave
  int32_t file;        // -1 before the first
  int32_t descriptor;  // -1 none, -2 open issued and not yet taken
  SaveChunk* chunk;    // null before a file's first chunk
  SaveChunk* head[kSaveFiles];
  int32_t create[kSaveFiles];
  SaveChunk chunks[kSaveChunks];
};

// The sound effect the card test operations play when they finish.
#define SAVE_DATA_LINKS(X) X(play_se, void (*)(int effect))
PLATFORM_LINK_TABLE(SaveDataLinkTable, SAVE_DATA_LINKS);
extern SaveDataLinkTable SaveDataLinks;

// Synchronous check of the save directory: -1 it cannot be entered, 0 not a valid save (a file
// missing or of the wrong size, a non-empty marker, a failed listing), 1 valid.
int SaveData_Check();
// 95.
int SaveData_NeededClusters();
// Issues the make-directory without waiting and queues the whole save set; returns 1. Halts
// before touching the card when an accessor of the save image is missing.
int SaveData_PlanCreate();
// Advances the save counter and packs the game state into the record.
void SaveData_PackSlot();
// Queues a rewrite of the record (from offset 0) and the marker.
void SaveData_PlanSave();
// Queues a load of the record and the marker.
void SaveData_PlanLoad();
// Unpacks the loaded record into the game state.
void SaveData_ApplySlot();
// Header counter 0, record counter -1.
void SaveData_ResetHeader();
// 0 a command was issued or a file finished, 1 all files done, -1 failed.
int SaveData_Step();
void SaveData_BeginQueue(int direction);
// Appends a chunk to a file's list: 0, or -1 for a bad file number or with every chunk in use.
int SaveData_AddChunk(int file, void* buffer, int length);
// Test operations of the card test menu, n 0..5 (others do nothing).
void SaveData_DebugOp(int n);

// The record, the header, the queue and the icon.sys template held in memory.
McSaveRecord* SaveData_Record();
SaveHeader* SaveData_Header();
const SaveQueue* SaveData_Queue();
const uint8_t* SaveData_IconSys();
