// What the loaders take out of a loaded pack for drawing: texture packs placed in GS memory, and
// the models that lie at fixed offsets inside a model block.
//
// A texture pack goes to GS memory in one sequence: the data cache is written back, the pack's
// records are relocated to their GS base by the texture table, the pack is sent through the GIF
// channel and the channel is waited for. A loader that keeps the pack nowhere else then advances
// its GS word past the pack (the pack's size rounded down to a multiple of 8) and frees it.
#pragma once

#include <cstdint>

#include "shooter/core/base/pack.h"
#include "shooter/tav/nltexture.h"

// Places the texture pack `pack` in GS memory at gsBase and waits for the transfer.
void SendTexturePack(uint32_t gsBase, void* pack, const TavTexEntry* table);

// Places the texture pack held by `texture` at *gsWord, advances the word past it and frees the
// block (the record is left empty). A record without a block sends nothing and leaves the word.
// Returns the word's value on entry: the GS base the models of the pack are prepared with.
uint32_t UploadTexturePack(PackBlock* texture, uint32_t* gsWord, const TavTexEntry* table);

// The model at `offset` inside a model block, or null when the block is empty or the model's
// head (its tags) would not lie inside the block.
void* PackModelAt(const PackBlock& models, uint32_t offset);
