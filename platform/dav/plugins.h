// The graphics framework's plug-in registry: the program hands the framework one row per HiP
// plug-in it uses at start-up, before the framework's other services start. A row names the
// plug-in by its id and carries the plug-in's entry routine.
//
// The HiP plug-ins are the framework's own: their entries are the routines below. The model
// layer prepares the data of each block itself; an entry here only acknowledges the block
// (returns 0), so that a registered plug-in id is all the framework needs.
#pragma once

#include <cstdint>
#include <vector>

namespace dav {

// A plug-in's entry: called with a data block of its kind; 0.
using HipPlugEntry = int32_t (*)(void* block);

// One registry row: the header bytes {1, 1, id, 0, 1, 0, 0, 1}, the entry, and a zero word.
struct HipPlugRow {
  uint8_t head[8];
  HipPlugEntry entry;
  uint32_t zero;
};

// Plug-in ids of the HiP plug-ins.
constexpr uint8_t kHipPlugShape = 9;
constexpr uint8_t kHipPlugHrchy = 3;
constexpr uint8_t kHipPlugAnime = 4;
constexpr uint8_t kHipPlugTim2 = 5;
constexpr uint8_t kHipPlugReflect = 13;
constexpr uint8_t kHipPlugSkin = 11;

// The framework's entries of the HiP plug-ins.
int32_t HipShapePlug(void* block);
int32_t HipHrchyPlug(void* block);
int32_t HipAnimePlug(void* block);
int32_t HipTim2Plug(void* block);
int32_t HipReflectPlug(void* block);
int32_t HipSkinPlug(void* block);

// Registers `count` rows (a later row of the same id replaces the earlier one). 0; 1 when a row
// has no entry or its id is 0 (nothing of that call is registered).
int32_t RegisterHipPlugs(const HipPlugRow* rows, int32_t count);
// The rows registered since the run began, in registration order.
std::vector<HipPlugRow> RegisteredHipPlugs();

}  // namespace dav
