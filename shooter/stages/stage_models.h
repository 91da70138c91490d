// A stage's file: its pack read whole into a model block (POL_Snn) and a texture block
// (STGnnn), the stage's model tables turned into model pointers, the texture pack placed in GS
// memory at StageTexStart (raised past it) and every model prepared against it. The texture
// block stays in main memory until the stage is unloaded.
#pragma once

#include "shooter/core/base/pack.h"
#include "shooter/data/stage_files.h"

// The tracked-heap blocks the load keeps, per stage: null while the stage is not loaded.
extern void* StageModelBlock[kStages];
extern void* StageTextureBlock[kStages];

// The pointer table of model table `table` (load order, single model words counted) of
// `stage`: entry i is the model block + offset i. Stale after an unload until the next load.
void* const* StageModels(int stage, int table);
// A single model word (entry 0 of its table).
void* StageSingleModel(int stage, int table);

// Fills the stage's pointer tables from a model block (a model whose head would not lie inside
// the block gives null).
void BindStageModels(int stage, const PackBlock& models);
// nlObjPrepare of the tables' models against StageTexStart and the stage's texture list.
void PrepareStageModels(int stage);

// Steps of the stage file load: LoadPack with the stage's directory, the pointer tables, the
// texture pack relocated and sent at StageTexStart, the models prepared as the tables say,
// StageTexStart raised by the texture entry's size rounded down to a multiple of 8. The caller
// builds the scenery.
void LoadStagePack(int stage);
// MyFree of the model block and then of the texture block; both words null. Twice is harmless.
void UnloadStagePack(int stage);
