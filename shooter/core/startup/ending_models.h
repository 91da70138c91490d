// The ending's six models, resident from the boot on: the pack "THEEND.BIN" is read once by the
// resident assets; its model entry stays (kept), its texture pack is placed at GsTexPointer,
// sent and freed.
#pragma once

#include "shooter/data/ending_tables.h"

extern const char kEndingPackPath[];
// Pointers into the kept model entry (null when the pack did not hold it).
extern void* EndingModelTable[kEndingModels];

// Loads the pack, relocates and sends its texture pack at GsTexPointer (advanced by the pack's
// size rounded down to 8 bytes), prepares the six models against it and keeps the model entry.
void LoadEndingModels();
