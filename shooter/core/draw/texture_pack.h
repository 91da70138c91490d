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

// Places the texture pack `pack` in GS memory at gsBase and waits for the transfer. The pack is
// trusted to be whole: packs read from the disc go through the overloads that take their size.
void SendTexturePack(uint32_t gsBase, void* pack, const TavTexEntry* table);
// The same for a pack of `size` bytes read from the file `name`: a pack that would be read or
// written outside its block (nlTexPackFault) stops the program with a message naming the file.
void SendTexturePack(uint32_t gsBase, void* pack, uint32_t size, const TavTexEntry* table,
                     const char* name);

// Places the texture pack held by `texture` at *gsWord, advances the word past it and frees the
// block (the record is left empty). A record without a block sends nothing and leaves the word.
// Returns the word's value on entry: the GS base the models of the pack are prepared with. The
// pack is checked against the record's size; a damaged one stops the program naming `name`
// (the pack's path; "texture pack" when not given).
uint32_t UploadTexturePack(PackBlock* texture, uint32_t* gsWord, const TavTexEntry* table,
                           const char* name);
uint32_t UploadTexturePack(PackBlock* texture, uint32_t* gsWord, const TavTexEntry* table);

// The model at `offset` inside a model block, or null when the block is empty or the model's
// head (its tags) would not lie inside the block. A model whose head lies inside but whose size
// runs past the block (nlObjFault) stops the program naming `name` (the block's path; "model
// block" when not given).
void* PackModelAt(const PackBlock& models, uint32_t offset, const char* name);
void* PackModelAt(const PackBlock& models, uint32_t offset);
